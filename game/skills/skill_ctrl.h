#pragma once
// The robot's held skills, by family in order of acquisition. The skill work builds the container's
// operations on this; what others read of it is here.
#include <map>
#include <memory>
#include <vector>

#include "game/skills/skill.h"

class SkillCtrl {
public:
    using SkillList = std::vector<std::shared_ptr<Skill>>;

    std::map<SkillType, SkillList> skillMap{
        {SkillType::BulletTransform, {}}, {SkillType::Spell, {}}, {SkillType::DeadAfter, {}}};

    // The held list of one family (empty for a family it does not hold).
    const SkillList& GetSkillDatas(SkillType skillType) const {
        static const SkillList none;
        auto it = skillMap.find(skillType);
        return it == skillMap.end() ? none : it->second;
    }
};
