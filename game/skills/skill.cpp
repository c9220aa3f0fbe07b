#include "game/skills/skill.h"

#include "engine/core/log.h"
#include "game/skills/skill_data_setter.h"

bool Skill::IsReleaseSkill() {
    --SkillCount;
    // The row's offer count follows the stacks released; it never goes below 0.
    if (SkillDataSetter* registry = SkillDataSetter::Current())
        if (Infos::SkillInfo* row = registry->FindRegistered(SkillName)) row->CallCount = std::max(0, row->CallCount - 1);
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
    if (value > floor) return value;
    engine::Debug::LogError(SkillName + ": " + field + " " + std::to_string(value) + " is out of range; " +
                            std::to_string(fallback) + " is kept");
    return fallback;
}
