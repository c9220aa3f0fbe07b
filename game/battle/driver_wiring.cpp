/*
 * Connects a PlayManager to the battle scene by filling its hooks with small lambdas. WireDriver
 * first fetches the touch area, stick and display into the driver's own fields, then three
 * functions install the hooks for input, display, and robot with screens. The lambdas that need
 * scene parts hold the driver's address and read its fields at each call, so a part assigned later
 * is picked up without wiring again. Texts and groups of the display are addressed by name through
 * two constant tables.
 */
#include "game/battle/driver_wiring.h"

#include <string>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_setter.h"
#include "game/battle_ui/joy_stick_ctrl.h"
#include "game/battle_ui/touch_area.h"
#include "game/battle_ui/ui_battle_fade.h"
#include "game/battle_ui/ui_battle_option.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_reward_panel.h"
#include "game/battle_ui/ui_timer_popup.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_ctrl.h"

namespace Managers {

namespace {

using engine::Ref;

// The heads-up display's texts and groups by the names the driver writes them under.
struct HudText {
    // Compared with the name given to SetHudText letter for letter, case included; a mismatch
    // shows only at run time, as a logged error.
    const char* name;
    // A pointer to member, not to a text: the table can be constant because the field is looked up
    // in whichever display the driver holds at the time of the call.
    Ref<engine::Text> UIBattleUI::*field;
};
// A text the driver writes needs a row here. The order is free, but names must be unique because
// the first match is taken.
constexpr HudText kHudTexts[] = {
    {"stageText", &UIBattleUI::stageText},
    {"stageMaxText", &UIBattleUI::stageMaxText},
    {"waveText", &UIBattleUI::waveText},
    {"timerText", &UIBattleUI::timerText},
    {"levelBarText", &UIBattleUI::levelBarText},
    {"goldText", &UIBattleUI::goldText},
    {"globalGoldText", &UIBattleUI::globalGoldText},
    {"globalWaveCurText", &UIBattleUI::globalWaveCurText},
    {"globalWaveMaxText", &UIBattleUI::globalWaveMaxText},
    {"globalRcoinText", &UIBattleUI::globalRcoinText},
    {"globalScoreText", &UIBattleUI::globalScoreText},
    {"globalStageText", &UIBattleUI::globalStageText},
    {"globalTimerText", &UIBattleUI::globalTimerText},
};

// The same scheme for whole scene objects. It is a type of its own because a member pointer to a
// Ref of another type cannot share the field above.
struct HudGroup {
    const char* name;
    Ref<engine::SceneObject> UIBattleUI::*field;
};
// These rows are switched on and off as a whole by ShowHudGroup, while the texts table also
// carries content.
constexpr HudGroup kHudGroups[] = {
    {"chapterBattleUI", &UIBattleUI::chapterBattleUI},
    {"globalBattleUI", &UIBattleUI::globalBattleUI},
    {"goldPanel", &UIBattleUI::goldPanel},
    {"sliderPanel", &UIBattleUI::sliderPanel},
    {"menuPanel", &UIBattleUI::menuPanel},
    {"globalBattleTimeIcon", &UIBattleUI::globalBattleTimeIcon},
    {"globalBattleTimeLimitIcon", &UIBattleUI::globalBattleTimeLimitIcon},
};

// Searches from the first row and returns a pointer into the constant table, so the result stays
// valid and is not to be freed. "goldText" is found at the sixth comparison; an unknown name gives
// null. The array size is deduced, so a new row needs no count changed.
template <class Entry, size_t N>
const Entry* Named(const Entry (&table)[N], const std::string& name) {
    for (const Entry& entry : table)
        if (name == entry.name) return &entry;
    return nullptr;
}

// The event panels that exist: the skill choice, the start roulette, the characters' panels, and the
// reinforcement, which closes at once. The others are empty children of the container until their screens
// are built; opening one would leave the battle paused with nothing to close it.
bool HasPanel(UIBattleEvent::EventType type) {
    switch (type) {
        case UIBattleEvent::EventType::SelectSkill:
        case UIBattleEvent::EventType::Reinforce:
        case UIBattleEvent::EventType::BattleRoulette:
        case UIBattleEvent::EventType::Operator:
        case UIBattleEvent::EventType::Management:
        case UIBattleEvent::EventType::Broker:
        case UIBattleEvent::EventType::Secretary:
        case UIBattleEvent::EventType::Supply:
            return true;
        // A new event type lands here until it is listed above, and CreateBattleEvent then lets
        // play go on without a panel.
        default:
            return false;
    }
}

// Searches the scene only for an empty field, so a part assigned beforehand wins. If the search
// leaves the field empty, the hooks that use it skip their work or answer with a neutral value.
template <class T>
void TakeFromScene(Ref<T>& field) {
    if (!field) field = engine::FindObjectOfType<T>();
}

void TakeSceneParts(PlayManager& driver) {
    TakeFromScene(driver.touchArea);
    // The touch area must be fetched before this line, since its own stick is preferred. The
    // scene-wide search on the next line runs only if that gave none.
    if (!driver.joyStick && driver.touchArea) driver.joyStick = driver.touchArea->joyStick;
    TakeFromScene(driver.joyStick);
    TakeFromScene(driver.uiBattleUI);
}

void WireInput(PlayManager& driver) {
    PlayManager::Hooks& h = driver.hooks;
    // The lambdas copy this address and use it after this function has returned, so the hooks may
    // be called only while the driver is alive.
    PlayManager* d = &driver;
    if (!h.SetRayCast)
        h.SetRayCast = [d](bool on) {
            if (d->touchArea) d->touchArea->SetRayCast(on);
        };
    // Answers the zero vector when there is no stick, so the caller needs no check of its own.
    if (!h.JoystickVector)
        h.JoystickVector = [d] { return d->joyStick ? d->joyStick->Value : engine::Vector2::zero(); };
    if (!h.ResetJoystick)
        h.ResetJoystick = [d] {
            // This only raises a flag on the stick; its Value is not changed here.
            if (d->joyStick) d->joyStick->reset = true;
        };
}

void WireHud(PlayManager& driver) {
    PlayManager::Hooks& h = driver.hooks;
    PlayManager* d = &driver;
    // A missing value hides the text object, a present one shows it and replaces its content. An
    // empty string is still a value, so it leaves the object shown.
    if (!h.SetHudText)
        h.SetHudText = [d](const std::string& name, const std::optional<std::string>& value) {
            // A missing display is passed over silently, while a name that a present display
            // cannot serve is logged below.
            if (!d->uiBattleUI) return;
            const HudText* entry = Named(kHudTexts, name);
            // The member pointer picks the Ref out of the display and get() yields the text behind
            // it. An unknown name and an unassigned field both end as null here and share one
            // error.
            engine::Text* text = entry ? (d->uiBattleUI.get()->*entry->field).get() : nullptr;
            if (!text) {
                engine::Debug::LogError("The battle display has no text " + name);
                return;
            }
            text->sceneObject()->SetActive(value.has_value());
            if (value) text->text = *value;
        };
    if (!h.ShowHudGroup)
        h.ShowHudGroup = [d](const std::string& name, bool shown) {
            if (!d->uiBattleUI) return;
            const HudGroup* entry = Named(kHudGroups, name);
            engine::SceneObject* group = entry ? (d->uiBattleUI.get()->*entry->field).get() : nullptr;
            if (!group) {
                engine::Debug::LogError("The battle display has no group " + name);
                return;
            }
            group->SetActive(shown);
        };
    if (!h.SetSliderTrigger)
        h.SetSliderTrigger = [d](const std::string& trigger) {
            if (d->uiBattleUI && d->uiBattleUI->sliderAnimator) d->uiBattleUI->sliderAnimator->SetTrigger(trigger);
        };
    // Looks at animation layer 0. Without a display or animator the answer is false, the same as
    // for being in another state.
    if (!h.SliderInState)
        h.SliderInState = [d](const std::string& state) {
            return d->uiBattleUI && d->uiBattleUI->sliderAnimator &&
                   d->uiBattleUI->sliderAnimator->GetCurrentAnimatorStateInfo(0).IsName(state);
        };
    if (!h.SetLevelBar)
        h.SetLevelBar = [d](float min, float max, float value) {
            if (!d->uiBattleUI || !d->uiBattleUI->levelBarSlider) return;
            // The range goes first so that the value is set against the new limits rather than the
            // previous ones.
            d->uiBattleUI->levelBarSlider->SetRange(min, max);
            d->uiBattleUI->levelBarSlider->SetValue(value);
        };
}

void WireRobotAndScreens(PlayManager& driver) {
    PlayManager::Hooks& h = driver.hooks;
    PlayManager* d = &driver;
    if (!h.CreateRobot)
        // The robot starts at the loaded stage's player point; without a stage, at the point asked for.
        h.CreateRobot = [d](engine::Transform* parent, const engine::Vector3& point) -> ::RoboPlayer* {
            // Read when the robot is created, not when the hook is wired, so a stage loaded in
            // between counts. A stage whose player point is empty is handled like no stage.
            engine::Transform* start = d->StageSetter ? d->StageSetter->playerPoint.get() : nullptr;
            ::RoboPlayer* robot = ::RoboPlayer::Create(parent, start);
            if (robot && !start) robot->transform()->SetPosition(point);
            return robot;
        };
    if (!h.AddSkill)
        h.AddSkill = [](::RoboPlayer& robot, const std::string& skill) {
            // A robot without a skill controller ignores the request, as it does in the two hooks
            // that follow.
            if (robot.skillCtrl) robot.skillCtrl->AddSkill(skill);
        };
    if (!h.AddDropSkill)
        h.AddDropSkill = [](::RoboPlayer& robot, const std::string& skill) {
            if (robot.skillCtrl) robot.skillCtrl->AddDropSkill(skill);
        };
    if (!h.ReleaseSkill)
        h.ReleaseSkill = [](::RoboPlayer& robot, const std::string& skill) {
            if (robot.skillCtrl) robot.skillCtrl->ReleaseSkill(skill);
        };
    if (!h.HealRobot)
        h.HealRobot = [](::RoboPlayer& robot, int hp, bool levelHeal) {
            robot.SetUpHealingHeart(static_cast<float>(hp), levelHeal);
        };
    if (!h.SetUpHpBooster)
        h.SetUpHpBooster = [](::RoboPlayer& robot, float ratio) { robot.SetUpHpBooster(ratio); };
    if (!h.CreateBattleEvent)
        h.CreateBattleEvent = [](engine::Transform* parent, UIBattleEvent::EventType type, ::RoboPlayer* robot,
                                 PlayManager::Action after) {
            // HasPanel is tested first so that Create is not called for a type without a panel.
            // Once a panel exists it has been given the action, and returning here keeps the
            // action from also running below. If Create yields nothing, control falls through as
            // for an unlisted type.
            if (HasPanel(type) && UIBattleEvent::Create(parent, type, robot, after)) return;
            engine::Debug::Log("Battle event " + std::to_string(static_cast<int>(type)) +
                               " has no panel: play goes on at once");
            // The action may be empty, and calling an empty std::function throws.
            if (after) after();
        };
    if (!h.CreateNpc)
        h.CreateNpc = [](Npc::NpcType type, engine::Transform* parent, engine::Transform* reference,
                         const engine::Vector3& point) { return Npc::Create(type, parent, reference, point); };
    if (!h.CreateSupplyJackie) h.CreateSupplyJackie = [](engine::Transform* parent) { Npc::CreateSupplyJackie(parent); };
    if (!h.CreateRewardPanel)
        h.CreateRewardPanel = [](int chapter, int stage, PlayType playType, bool allClear) {
            UIRewardPanel::Create(chapter, stage, playType, allClear);
        };
    if (!h.CreateBattleFade)
        h.CreateBattleFade = [](PlayManager::Action after, bool allClear) { UIBattleFade::Create(after, allClear); };
    if (!h.CreateTimerPopUp)
        h.CreateTimerPopUp = [](PlayManager::Action ok, PlayManager::Action cancel) { UITimerPopUp::Create(ok, cancel); };
    if (!h.CreateBattleOption)
        h.CreateBattleOption = [](int stage, PlayManager::Action after) { return UIBattleOption::Create(stage, after); };
    if (!h.SetBattleOptionClose)
        h.SetBattleOptionClose = [](UIBattleOption* menu, PlayManager::Action after) {
            // Replaces whatever close action the menu had; an empty action therefore removes it.
            if (menu) menu->closeAction = std::move(after);
        };
}

}  // namespace

// Calling this again keeps every field and hook already filled and only retries the empty ones.
void WireDriver(PlayManager& driver) {
    TakeSceneParts(driver);
    WireInput(driver);
    WireHud(driver);
    WireRobotAndScreens(driver);
}

}  // namespace Managers
