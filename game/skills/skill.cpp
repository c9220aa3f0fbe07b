/*
 * Gives skills their shared groundwork: taking a stack off, reading row values by position,
 * finding the battle's robot and loading an effect template. Missing or out-of-range input is
 * logged and answered with a fallback or null, so callers of RobotInPlay and SkillEffectTemplate
 * must check for null.
 */
#include "game/skills/skill.h"

#include "engine/core/log.h"
#include "engine/assets/asset.h"
#include "game/battle/play_manager.h"
#include "game/framework/robo_resources.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_data_setter.h"

bool Skill::IsReleaseSkill() {
    --SkillCount;
    // The row's offer count follows the stacks released; it never goes below 0.
    if (SkillDataSetter* registry = SkillDataSetter::Current())
        if (Infos::SkillInfo* row = registry->FindRegistered(SkillName)) row->CallCount = std::max(0, row->CallCount - 1);
    // With 3 stacks this leaves 2 and returns false; the last one leaves 0 and returns true, on
    // which SkillCtrl drops the skill.
    return SkillCount < 1;
}

float Skill::Data(const std::vector<Infos::SkillData>& datas, size_t index, float fallback) const {
    if (index < datas.size()) return datas[index].data;
    engine::Debug::LogError(SkillName + "_Data 없음");
    return fallback;
}

float Skill::DataAbove(const std::vector<Infos::SkillData>& datas, size_t index, float fallback, float floor,
                       const char* field) const {
    const float value = Data(datas, index, fallback);
    // The bound itself is refused: with a floor of 0, a value of 0 gives fallback. The fallback is
    // returned unchecked, so it must lie above floor itself.
    if (value > floor) return value;
    engine::Debug::LogError(SkillName + ": " + field + " " + std::to_string(value) + " is out of range; " +
                            std::to_string(fallback) + " is kept");
    return fallback;
}

RoboPlayer* Skill::RobotInPlay() const {
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    RoboPlayer* robot = battle ? battle->RoboPlayer.get() : nullptr;
    if (robot && robot->Status) return robot;
    if (!robotGoneSaid_) {
        robotGoneSaid_ = true;
        engine::Debug::LogWarning(SkillName + ": no robot in play; the skill does nothing");
    }
    return nullptr;
}

engine::SceneObject* SkillEffectTemplate(const char* path, const std::string& skillName) {
    if (auto* found = RoboResources::Load<engine::TemplateAsset>(path, "effect")) return found->root();
    engine::Debug::LogError(skillName + ": no template \"" + path + "\" in the bundle effect");
    return nullptr;
}
