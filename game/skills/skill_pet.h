#pragma once
// The short-lived gun pets some kills bring: placed at a random point of the arena under the bullet
// parent, they shoot at monsters for their life time. The pet work builds them; until then the two makers
// go through the hooks below, and unset they make no pet, which is said once in the log.
#include <functional>

#include "engine/core/log.h"
#include "game/combat/unit.h"

class SkillPet : public Unit {
    KORVANE_COMPONENT(SkillPet, Unit)

public:
    static constexpr const char* path_Machinegun = "Prefabs/Effect/A_Skill_Machinegun_Pet_1";
    static constexpr const char* path_Laser = "Prefabs/Effect/A_Skill_Laser_Pet_1";

    struct Hooks {
        std::function<SkillPet*(float lifeTime, float damage)> create_Machinegun;
        std::function<SkillPet*(float lifeTime, float damage)> create_Laser;
    };
    inline static Hooks hooks;

    static SkillPet* Create_Machinegun(float lifeTime, float damage) {
        return hooks.create_Machinegun ? hooks.create_Machinegun(lifeTime, damage) : NotBuiltYet();
    }
    static SkillPet* Create_Laser(float lifeTime, float damage) {
        return hooks.create_Laser ? hooks.create_Laser(lifeTime, damage) : NotBuiltYet();
    }

    float damage = 10;
    float lifeTime = 10;

private:
    static SkillPet* NotBuiltYet() {
        static bool said = false;
        if (!said) {
            said = true;
            engine::Debug::Log("gun pets are not in the game yet: none is made");
        }
        return nullptr;
    }
};
