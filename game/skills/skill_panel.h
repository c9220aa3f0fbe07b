/*
 * Makes panels through the shared orbit helper, which creates the scene object, parents it if a
 * parent is given, and stores element, damage and action.
 */
#pragma once
// A panel circling the robot (the panel spells).
#include "game/skills/skill_orbiter.h"

class SkillPanel : public SkillElementOrbit {
    KORVANE_COMPONENT(SkillPanel, SkillElementOrbit)

public:
    static SkillPanel* Create(engine::Transform* parent, Infos::ElementType element, float damage, float offset,
                              std::function<void(Monster*)> action) {
        return Make<SkillPanel>("SkillPanel", parent, element, damage, offset, std::move(action));
    }
};
