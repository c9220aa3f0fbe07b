/*
 * Registers the HUD's widget references by name, shows one of two skill gauges at start, and
 * builds a grid of skill icons from a list. The icon object is a template: OnStart hides it, and
 * each rebuild copies it under the grid and switches the copies on. The template must not itself
 * be a child of the grid, because a rebuild destroys every child there.
 */
#include "game/battle_ui/ui_battle_ui.h"

#include "engine/core/engine.h"
#include "engine/core/template.h"
#include "game/battle_ui/skill_element.h"
#include "game/data/robo_static.h"
#include "game/skills/skill.h"

// Each key is a plain string beside a member pointer, so renaming a member leaves its key as it
// was, and a new widget needs an entry here as well as a declaration.
void UIBattleUI::DeclareFields(engine::FieldTable<UIBattleUI>& f) {
    f.Add("uiSkillGage_Right", &UIBattleUI::uiSkillGage_Right)
        .Add("uiSkillGage_Left", &UIBattleUI::uiSkillGage_Left)
        .Add("globalSkill_Grid", &UIBattleUI::globalSkill_Grid)
        .Add("globalSkill_Icon", &UIBattleUI::globalSkill_Icon)
        .Add("globalBattleUI", &UIBattleUI::globalBattleUI)
        .Add("globalBattleTimeIcon", &UIBattleUI::globalBattleTimeIcon)
        .Add("globalBattleTimeLimitIcon", &UIBattleUI::globalBattleTimeLimitIcon)
        .Add("globalGoldText", &UIBattleUI::globalGoldText)
        .Add("globalWaveCurText", &UIBattleUI::globalWaveCurText)
        .Add("globalWaveMaxText", &UIBattleUI::globalWaveMaxText)
        .Add("globalRcoinText", &UIBattleUI::globalRcoinText)
        .Add("globalScoreText", &UIBattleUI::globalScoreText)
        .Add("globalStageText", &UIBattleUI::globalStageText)
        .Add("globalTimerText", &UIBattleUI::globalTimerText)
        .Add("rCoinAnimUI", &UIBattleUI::rCoinAnimUI)
        .Add("rCoinTransform", &UIBattleUI::rCoinTransform)
        .Add("chapterBattleUI", &UIBattleUI::chapterBattleUI)
        .Add("goldPanel", &UIBattleUI::goldPanel)
        .Add("goldText", &UIBattleUI::goldText)
        .Add("sliderPanel", &UIBattleUI::sliderPanel)
        .Add("sliderAnimator", &UIBattleUI::sliderAnimator)
        .Add("levelBarSlider", &UIBattleUI::levelBarSlider)
        .Add("levelBarText", &UIBattleUI::levelBarText)
        .Add("stageText", &UIBattleUI::stageText)
        .Add("stageMaxText", &UIBattleUI::stageMaxText)
        .Add("timerText", &UIBattleUI::timerText)
        .Add("waveText", &UIBattleUI::waveText)
        .Add("menuPanel", &UIBattleUI::menuPanel)
        .Add("coinAnimUI", &UIBattleUI::coinAnimUI)
        .Add("coinTransform", &UIBattleUI::coinTransform)
        .Add("popUpParent", &UIBattleUI::popUpParent);
}

void UIBattleUI::OnStart() {
    // The pilot gauge stands on the side the player chose, away from the thumb on the stick.
    const bool left = RoboStatic::GetLeftRightMode() == 1;
    // Both sides are written, so exactly one gauge is chosen whatever state the scene gave them;
    // any mode other than 1 picks the right.
    ui_support::SetShown(uiSkillGage_Right.get(), !left);
    ui_support::SetShown(uiSkillGage_Left.get(), left);
    ui_support::SetShown(globalSkill_Icon.get(), false);
}

// A full rebuild, with no comparison against the old icons: an empty list leaves an empty grid.
// Without a grid or a template it returns before destroying anything, so the old icons stay.
void UIBattleUI::Refresh_GlobalBattle_SkillInfos(const std::vector<std::shared_ptr<Skill>>& skills) {
    engine::Transform* grid = globalSkill_Grid.get();
    engine::SceneObject* icon = globalSkill_Icon.get();
    if (!grid || !icon) return;
    // Counting down keeps the indices still to be visited valid even if a destroyed child leaves
    // the list at once.
    for (int i = grid->childCount() - 1; i >= 0; --i) engine::Destroy(grid->GetChild(i)->sceneObject());
    for (const std::shared_ptr<Skill>& skill : skills) {
        if (!skill) continue;
        engine::SceneObject* made = engine::Instantiate(icon, grid);
        // The template was hidden in OnStart, so each copy is switched on explicitly.
        made->SetActive(true);
        ui_support::AttachAt(made->transform(), grid);
        if (auto* image = made->GetComponent<engine::Image>()) {
            const Infos::SkillInfo* record = battle_ui::FindSkillRecord(skill->SkillName);
            image->sprite = record ? ui_support::SpriteName(record->sprite.path) : "";
        }
        // The first child is the count label; a template without children gives an icon alone, and
        // GetChild(0) is not reached.
        if (made->transform()->childCount() == 0) continue;
        engine::SceneObject* count = made->transform()->GetChild(0)->sceneObject();
        // A counting skill with SkillCount 3 reads "x3"; for other skills the whole label object
        // is switched off, so the template's own text does not show.
        if (skill->overlapType == Skill::OverlapType::Counting) {
            if (auto* text = count->GetComponent<engine::Text>())
                text->text = "x" + std::to_string(skill->SkillCount);
        } else {
            count->SetActive(false);
        }
    }
}
