#pragma once
// The player's robot. The robot work builds its parts, stats, movement and firing on this base; what
// other fighters already need of it is here.
#include "game/combat/unit.h"

class RoboPlayer : public Unit {
    KORVANE_COMPONENT(RoboPlayer, Unit)

public:
    // What a monster, trap or turning unit standing at dst aims at (aggro: it insists on the robot
    // itself). The robot's own transform until the robot work adds its decoys.
    virtual engine::Transform* GetPlayerTransform(engine::Transform* dst, bool aggro) {
        (void)dst;
        (void)aggro;
        return transform();
    }
};
