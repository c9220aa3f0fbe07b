/*
 * Runs the pause menu of a battle: it stops game time, lists the robot's skills with their counts,
 * and shows a tooltip for a clicked one. Create fills the stage text and keeps the caller's
 * closeAction; OnStart then pauses and builds the icons from a hidden prototype. The play button
 * resumes time and closes, while the home button asks first and then tears the battle down and
 * loads the lobby. The name, description and record lookups are shared with the skill buttons
 * through battle_ui.
 */
#include "game/battle_ui/ui_battle_option.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/skill_element.h"
#include "game/framework/game_manager.h"
#include "game/framework/sound_manager.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_spell.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

void UIBattleOption::DeclareFields(engine::FieldTable<UIBattleOption>& f) {
    f.Add("hasSkillParent", &UIBattleOption::hasSkillParent)
        .Add("skillElement", &UIBattleOption::skillElement)
        .Add("toolTip", &UIBattleOption::toolTip)
        .Add("toolTipTitleText", &UIBattleOption::toolTipTitleText)
        .Add("toolTipContentText", &UIBattleOption::toolTipContentText)
        .Add("currentStageText", &UIBattleOption::currentStageText)
        .Add("playButton", &UIBattleOption::playButton)
        .Add("homeButton", &UIBattleOption::homeButton)
        .Add("soundButton", &UIBattleOption::soundButton);
}

UIBattleOption* UIBattleOption::Create(int stage, Action closeAction) {
    UIBattleOption* menu = CreateStretched<UIBattleOption>(path, nullptr);
    // When the template does not load, closeAction is dropped without being run, so callers must
    // check for null. Nothing has been paused by then, as that waits for OnStart.
    if (!menu) return nullptr;
    if (menu->currentStageText)
        menu->currentStageText->text =
            UITextTool::Get().GetUIText(Infos::UIText::CURRENT_STAGE) + " : " + std::to_string(stage - 1);
    menu->closeAction = std::move(closeAction);
    battlePopup = menu;
    return menu;
}

void UIBattleOption::OnCreated() {
    if (Qelt_Button* button = playButton.get()) button->onClick.AddListener([this] { OnClickPlayButton(); });
    if (Qelt_Button* button = homeButton.get()) button->onClick.AddListener([this] { OnClickHomeButton(); });
    if (Qelt_Button* button = soundButton.get())
        button->onClick.AddListener([this] { OnClickSoundButton(); });
    // The prototype stays hidden; AddSkillIcon makes each copy active.
    ui_support::SetShown(skillElement.get(), false);
    ui_support::SetShown(toolTip.get(), false);
}

void UIBattleOption::OnStart() {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    if (!driver) return;
    // Pauses before looking for the robot, so the menu stops the game even when there are no
    // skills to list.
    driver->SetPauseTime(true);
    const SkillCtrl* skills = driver->RoboPlayer ? driver->RoboPlayer->skillCtrl.get() : nullptr;
    if (!skills) return;
    for (const std::shared_ptr<Skill>& skill : skills->GetHasAllSkillDatas())
        if (skill) AddSkillIcon(*skill);
}

void UIBattleOption::AddSkillIcon(const Skill& skill) {
    engine::SceneObject* prototype = skillElement.get();
    engine::Transform* parent = hasSkillParent.get();
    if (!prototype || !parent) {
        engine::Debug::LogError("UIBattleOption has no skill icon or no grid for " + skill.SkillName);
        return;
    }
    engine::SceneObject* icon = engine::Instantiate(prototype, parent);
    icon->SetActive(true);
    ui_support::AttachAt(icon->transform(), parent);
    const Infos::SkillInfo* record = battle_ui::FindSkillRecord(skill.SkillName);
    if (auto* image = icon->GetComponent<engine::Image>())
        image->sprite = record ? ui_support::SpriteName(record->sprite.path) : "";
    if (auto* count = icon->GetComponentInChildren<engine::Text>())
        count->text = "X " + std::to_string(skill.SkillCount);
    auto* button = icon->GetComponent<engine::Button>();
    auto* rect = dynamic_cast<engine::RectTransform*>(icon->transform());
    // The icon and its count stay on show, only without a tooltip.
    if (!button || !rect) return;
    engine::Ref<engine::RectTransform> iconRef(rect);
    // The name is copied because skill is only a reference for this call, and the icon is held by
    // a Ref that is tested on the click, in case it is gone by then.
    button->onClick.AddListener([this, iconRef, name = skill.SkillName] {
        if (iconRef) ShowToolTip(iconRef.get(), name);
    });
}

void UIBattleOption::ShowToolTip(engine::RectTransform* icon, const std::string& skillName) {
    engine::SceneObject* tip = toolTip.get();
    if (!tip || !icon) return;
    engine::Transform* tipTransform = tip->transform();
    // Placed on the icon first, so that the local position read below starts from there and not
    // from the icon clicked before.
    tipTransform->SetPosition(icon->position());
    const auto* tipRect = dynamic_cast<const engine::RectTransform*>(tipTransform);
    // Half of each width sets the two side by side when both have centred pivots: an icon 100 wide
    // and a tip 300 wide give a shift of 200.
    const float shift = icon->rect().width / 2 + (tipRect ? tipRect->rect().width / 2 : 0);
    // The remainder is the icon's column, counted from 0: in a grid of five columns, index 7 would
    // be column 2. Columns below kRightOpeningColumns open the tip to the right, the others to the
    // left.
    const bool opensRight = icon->GetSiblingIndex() % kGridColumns < kRightOpeningColumns;
    engine::Vector3 local = tipTransform->localPosition();
    local.x += opensRight ? shift : -shift;
    tipTransform->SetLocalPosition(local);

    const Infos::SkillInfo* record = battle_ui::FindSkillRecord(skillName);
    const std::string name = battle_ui::SkillNameText(record, skillName);
    const std::string description = battle_ui::SkillDescText(record, skillName);
    tip->SetActive(true);
    // The tip's own Text takes the description after two line breaks, which leave two lines free
    // above it; the title and content texts are filled separately.
    if (auto* sizing = tip->GetComponent<engine::Text>()) sizing->text = "\n\n" + description;
    if (toolTipTitleText) toolTipTitleText->text = name;
    if (toolTipContentText) toolTipContentText->text = description;
}

void UIBattleOption::OnUpdate() {
    engine::SceneObject* tip = toolTip.get();
    // A press hides the tip wherever it lands, on the tip itself too.
    if (tip && tip->activeSelf() && engine::Input::GetMouseButtonDown(0)) tip->SetActive(false);
}

void UIBattleOption::OnClickPlayButton() {
    if (Managers::PlayManager* driver = Managers::PlayManager::FindExisting()) driver->SetPauseTime(false);
    Close();
}

void UIBattleOption::Close() {
    // Keeps a second call from closing again and from running closeAction twice. Game time is not
    // resumed here: the play button does that before it calls, and any other caller has to see to
    // it.
    if (isClosed()) return;
    UIBase::Close();
    if (Action action = std::move(closeAction)) action();
}

void UIBattleOption::OnClickHomeButton() {
    UITextTool& texts = UITextTool::Get();
    // Nothing is torn down until the popup is confirmed. The action captures nothing, so it does
    // not depend on this menu still being there.
    UIPopUp::Create(texts.GetUIText(Infos::UIText::OK), texts.GetUIText(Infos::UIText::LOSTREWARD), "",
                    [] {
                        Skill_Spell::ClearList();
                        Managers::SoundManager::GetManager()->StopSFX();
                        Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
                        // Copied before DestoryAll, so the bundle name for the lobby does not
                        // depend on what that call leaves in the driver.
                        const std::string bundle = driver ? driver->LoadBundle : std::string();
                        if (driver) {
                            // The pause set in OnStart is lifted before the level changes, so the
                            // lobby is not entered with it still on.
                            driver->SetPauseTime(false);
                            driver->DestoryAll();
                        }
                        Managers::GameManager::GetManager()->LoadLevel("LobbyScene", bundle);
                    },
                    {});
}
