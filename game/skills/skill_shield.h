#pragma once
// A shield circling the robot; each one takes one hit for it (the shield spell).
#include "engine/core/engine.h"
#include "game/skills/skill_orbiter.h"

class SkillShield : public SkillOrbit {
    KORVANE_COMPONENT(SkillShield, SkillOrbit)

public:
    static SkillShield* Create(engine::Transform* parent, float offset) {
        return Place<SkillShield>("SkillShield", parent, offset);
    }
    // Goes at the end of the frame; from now on it no longer counts.
    void Die() { engine::Destroy(sceneObject()); }
};
