#pragma once
// The player's robot. The robot work builds its parts, stats, movement and firing on this base; what
// other fighters already need of it is here.
#include "engine/core/transform.h"
#include "game/combat/unit.h"

class RoboPlayer : public Unit {
    KORVANE_COMPONENT(RoboPlayer, Unit)

public:
    // Where things that cling to the robot sit.
    engine::Ref<engine::Transform> headPoint;

    // What a monster, trap or turning unit standing at dst aims at (aggro: it insists on the robot
    // itself). The robot's own transform until the robot work adds its decoys.
    virtual engine::Transform* GetPlayerTransform(engine::Transform* dst, bool aggro) {
        (void)dst;
        (void)aggro;
        return transform();
    }
    // Slows the robot's movement to ratio for timer seconds, replacing a running slow. The robot work
    // fills this in.
    virtual void SetSlowBeam(float ratio, float timer) {
        (void)ratio;
        (void)timer;
    }
};
