#pragma once
// The base of the robot's weapons. The stat model hands every new rate of fire to the weapon in hand; the
// weapon work builds firing and the attack clip on this base.
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

class Weapon : public engine::Behaviour {
    KORVANE_COMPONENT(Weapon, engine::Behaviour)

public:
    engine::Ref<engine::Transform> bulletPoint;  // where shots leave the weapon
    // Plays the attack clip at clip length / cycle, so that one play is one shot at atkSpd rounds a minute.
    virtual void SetUpAttackSpeedAnimator(float atkSpd) { (void)atkSpd; }
};
