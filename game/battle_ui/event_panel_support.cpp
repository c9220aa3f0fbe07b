/*
 * Gives the event panels small helpers that tolerate missing objects: the lookups step from
 * container to robot to skills and yield null at the first gap, and null targets are skipped. The
 * helpers keep no state between calls, and the ad helper passes both callbacks on to the ad
 * service.
 */
#include "game/battle_ui/event_panel_support.h"

#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/skill_element.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/robot/robo_player.h"
#include "game/services/google_admob.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"
#include "game/ui/ui_base.h"

namespace battle_ui {

SkillCtrl* RobotSkills(const UIBattleEvent* container) {
    const RoboPlayer* robot = container ? container->player.get() : nullptr;
    return robot ? robot->skillCtrl.get() : nullptr;
}

bool ShowSkill(const std::string& name, engine::Image* icon, engine::Text* label) {
    // Looked up quietly: a skill not built yet still shows its name; the caller says what it lacks.
    const Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    const SkillDataSetter* skills = driver ? driver->SkillDataSetter.get() : nullptr;
    const Infos::SkillInfo* record = skills ? skills->FindRegistered(name) : nullptr;
    // An unregistered name clears the sprite, so an image that showed another skill before does
    // not keep the old picture.
    if (icon) icon->sprite = record ? ui_support::SpriteName(record->sprite.path) : "";
    if (label) label->text = SkillNameText(record, name);
    return record != nullptr;
}

void CloseContainer(UIBattleEvent* container, float delay) {
    if (container) container->Close(delay);
}

void ShowRewardedAd(std::function<void()> reward, std::function<void()> close) {
    GoogleAdmob* ads = Infos::PlayerInfo::Get().googleAdmob.get();
    if (!ads) {
        engine::Debug::LogError("No rewarded-ad service: the ad counts as closed");
        // Without a service, close runs before this call returns, so a caller has to finish its
        // own state changes first.
        if (close) close();
        return;
    }
    ads->AdsShow(std::move(reward), std::move(close), true);
}

}  // namespace battle_ui
