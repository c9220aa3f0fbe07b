#pragma once
// The battle scene's registry of one prototype per implemented skill row, owned by the battle driver.
// The skill work builds the registry and the offer roll; what the driver and the battle interface call
// of it is here.
#include <string>

#include "game/data/skill_infos.h"

class SkillDataSetter {
public:
    virtual ~SkillDataSetter() = default;

    // Builds the registry from the skill table.
    virtual void Init() {}
    // The registered row of that name; none when there is none.
    virtual Infos::SkillInfo* FindSkill(const std::string& name) {
        (void)name;
        return nullptr;
    }
    // A random offerable skill of that drop kind for the chapter; none when none is left.
    virtual Infos::SkillInfo* GetSelectDropRandSkill(Infos::SkillDropType dropType, int chapter) {
        (void)dropType;
        (void)chapter;
        return nullptr;
    }
};
