#pragma once
// A laser trap: its beam switches on for laserTimer seconds and off for laserCycle seconds, and while it
// is on the robot standing in it is hurt every colliderHitCycle seconds. Laser traps of one battle take
// turns: each waits laserCycle seconds for every laser trap counted when it starts, itself included.
#include "engine/animation/animator.h"
#include "game/battle/trap.h"

class ColliderCheck;

class LaserTrap : public Trap {
    KORVANE_COMPONENT(LaserTrap, Trap)

public:
    static void DeclareFields(engine::FieldTable<LaserTrap>& f);

    engine::Ref<engine::Animator> animator;
    float laserTimer = 2;   // seconds the laser is on
    float laserCycle = 10;  // seconds it is off, and the stagger step
    engine::Ref<ColliderCheck> colliderCheck;  // the beam's contact relay
    float colliderHitCycle = 1;                // seconds between beam ticks

    // The laser traps started in this battle and not yet removed.
    inline static int laserTrapCount = 0;
    // A battle starts counting from 0; traps of an earlier battle no longer lower the count.
    static void ResetLaserTrapCount();

    void OnStart() override;
    void StartTrapRoutine() override;
    void OnDestroyed() override;

    // One beam tick on the collider: a hit on the robot standing in the beam.
    bool BeamTick(engine::Collider* other);

private:
    engine::Routine LaserLoop();

    inline static int battle_ = 0;  // which battle the count belongs to
    int countedInBattle_ = -1;      // the battle whose count this trap raised; -1: none
    bool loopStarted_ = false;
};
