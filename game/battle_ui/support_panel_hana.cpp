/*
 * Draws one skill from each of two lists, shows them side by side and adds the picked one to the
 * robot. OnStart fills skill_1 and skill_2, the left and right offers, and both buttons lead to
 * Pick, which reads them by side. The robot comes from the container, so its player must be set
 * before OnStart. When an offer cannot be made or shown, the container is closed at once.
 */
#include "game/battle_ui/support_panel_hana.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/battle_ui/event_panel_support.h"
#include "game/battle_ui/skill_element.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/skills/skill_ctrl.h"
#include "game/ui/ui_base.h"

void SupportPanel_Hana::DeclareFields(engine::FieldTable<SupportPanel_Hana>& f) {
    f.Add("uiParent", &SupportPanel_Hana::uiParent)
        .Add("selectImg_1", &SupportPanel_Hana::selectImg_1)
        .Add("selectText_1", &SupportPanel_Hana::selectText_1)
        .Add("selectImg_2", &SupportPanel_Hana::selectImg_2)
        .Add("selectText_2", &SupportPanel_Hana::selectText_2)
        .Add("buttons", &SupportPanel_Hana::buttons)
        .Add("closePanel", &SupportPanel_Hana::closePanel)
        .Add("closeText", &SupportPanel_Hana::closeText)
        .Add("hanaText", &SupportPanel_Hana::hanaText)
        .Add("closePanelShowTime", &SupportPanel_Hana::closePanelShowTime)
        .Add("slot1_SkillNames", &SupportPanel_Hana::slot1_SkillNames)
        .Add("slot2_SkillNames", &SupportPanel_Hana::slot2_SkillNames);
}

void SupportPanel_Hana::OnCreated() {
    // Side 0 is the left button and 1 the right; further entries get no listener. The index is
    // captured by value, so each button keeps its own side.
    for (size_t side = 0; side < buttons.size() && side < 2; ++side)
        if (buttons[side]) buttons[side]->onClick.AddListener([this, side] { Pick(static_cast<int>(side)); });
}

void SupportPanel_Hana::OnStart() {
    ui_support::SetShown(closePanel.get(), false);
    skillCtrl = battle_ui::RobotSkills(uiParent.get());
    if (!skillCtrl || slot1_SkillNames.empty() || slot2_SkillNames.empty()) {
        engine::Debug::LogError("The operator's panel has no robot or an empty slot list: it closes");
        battle_ui::CloseContainer(uiParent.get());
        return;
    }
    engine::Random& random = engine::Random::Game();
    // The upper bound is exclusive: a list of three gives an index from 0 to 2. The empty lists
    // were turned away above, so there is something to draw.
    const std::string& first = slot1_SkillNames[random.Range(0, static_cast<int>(slot1_SkillNames.size()))];
    const std::string& second = slot2_SkillNames[random.Range(0, static_cast<int>(slot2_SkillNames.size()))];
    // One draw settles both sides, so they always show opposite slots. A draw of 51 puts the first
    // slot's skill on the left, a draw of 50 on the right.
    const int c = random.Range(0, 100);
    skill_1 = FirstSlotOnLeft(c) ? first : second;
    skill_2 = FirstSlotOnLeft(c) ? second : first;
    // Both results are taken before the test, so a failure on the left does not keep the right
    // side from being filled.
    const bool left = battle_ui::ShowSkill(skill_1, selectImg_1.get(), selectText_1.get());
    const bool right = battle_ui::ShowSkill(skill_2, selectImg_2.get(), selectText_2.get());
    if (!left || !right) {
        engine::Debug::LogError("The operator's panel offers a skill that is not registered: it closes");
        battle_ui::CloseContainer(uiParent.get());
    }
}

void SupportPanel_Hana::Pick(int side) {
    // The first pick locks both offers; a second tap before the close takes nothing.
    if (picked_ || !skillCtrl || skill_1.empty()) return;
    picked_ = true;
    skillCtrl->AddSkill(side == 0 ? skill_1 : skill_2);
    for (const engine::Ref<engine::Button>& button : buttons)
        if (button) button->interactable = false;
    // Checked again because OnClickSkill_2 passes side 1 however many buttons there are; the skill
    // is added even without a button to animate.
    if (side < static_cast<int>(buttons.size()) && buttons[side]) {
        engine::Button* chosen = buttons[side].get();
        chosen->transform()->SetAsLastSibling();
        if (auto* animator = chosen->sceneObject()->GetComponent<engine::Animator>())
            animator->SetTrigger("Start");
    }
    ui_support::SetShown(closePanel.get(), true);
    ui_support::SetShown(closeText.get(), false);
    ui_support::SetShown(hanaText.get(), false);
    // The delay, half a second by default, leaves the chosen button's animation time to be seen.
    battle_ui::CloseContainer(uiParent.get(), closePanelShowTime);
}
