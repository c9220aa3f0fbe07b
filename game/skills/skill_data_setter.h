#pragma once
// The battle scene's registry of one prototype per implemented skill row. The skill work builds it;
// what the battle interface looks up is here.
#include <string>

#include "game/data/skill_infos.h"

class SkillDataSetter {
public:
    virtual ~SkillDataSetter() = default;

    // The registered row of that name; none when there is none.
    virtual Infos::SkillInfo* FindSkill(const std::string& name) {
        (void)name;
        return nullptr;
    }
};
