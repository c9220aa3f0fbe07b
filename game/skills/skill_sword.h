/*
 * Makes swords the same way panels are made, differing only in component type and object name; the
 * returned pointer is not an owning one.
 */
#pragma once
// A sword circling the robot (the sword spells).
#include "game/skills/skill_orbiter.h"

class SkillSword : public SkillElementOrbit {
    KORVANE_COMPONENT(SkillSword, SkillElementOrbit)

public:
    static SkillSword* Create(engine::Transform* parent, Infos::ElementType element, float damage, float offset,
                              std::function<void(Monster*)> action) {
        return Make<SkillSword>("SkillSword", parent, element, damage, offset, std::move(action));
    }
};
