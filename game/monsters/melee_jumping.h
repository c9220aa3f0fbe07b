#pragma once
// Melee kinds whose movement leaves the ground, each striking through its attack volume:
// - MeleeJumping drops into the arena from the air, gliding forward while it falls, then chases by agent;
// - MeleeJumpingNoneTarget ignores the robot and hops about in straight hops toward open space, each hop
//   after a wall hit taking the bounce;
// - MeleeJumpingRush wanders in straight lines off the walls until the robot is in reach, then leaps in an
//   arc onto where the robot stood, lands and strikes.
#include "game/monsters/melee_monster.h"

class Motion;

class MeleeJumping : public MeleeMonster {
    KORVANE_COMPONENT(MeleeJumping, MeleeMonster)

public:
    // The fall per physics step is this times the step's monster-clock time squared.
    static constexpr float kFallFactor = 294;
    // It has landed when the floor is less than this below it.
    static constexpr float kLandingGap = 0.1f;
    // The floor ray starts this far above the monster, so one standing on the floor still finds it.
    static constexpr float kRayLift = 1;
    // With no floor found for this long (monster clock) it lands where it is.
    static constexpr float kNoFloorLimit = 3;

    static void DeclareFields(engine::FieldTable<MeleeJumping>& f);

    bool landing = false;  // has reached the floor; never cleared

    void OnStart() override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;

private:
    // The distance from p down to the first collider below that is not the monster's own; none when
    // nothing is below.
    std::optional<float> FloorDistance(const engine::Vector3& p);
    void Land(const engine::Vector3& p);
    float noFloorTime_ = 0;
};

class MeleeJumpingNoneTarget : public MeleeMonster {
    KORVANE_COMPONENT(MeleeJumpingNoneTarget, MeleeMonster)

public:
    static void DeclareFields(engine::FieldTable<MeleeJumpingNoneTarget>& f);

    bool collWall = false;  // a wall was hit in this hop; the next one takes nextMoveDir
    engine::Vector3 nextMoveDir;

    void OnStart() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    engine::Routine Normal() override;
    engine::Routine AttackRange() override;
};

class MeleeJumpingRush : public MeleeMonster {
    KORVANE_COMPONENT(MeleeJumpingRush, MeleeMonster)

public:
    static void DeclareFields(engine::FieldTable<MeleeJumpingRush>& f);

    bool freeMove = true;        // wander while the robot is out of reach, bouncing off walls
    engine::Ref<Motion> motion;  // flies the leap
    float jumpSpeed = 6;         // the arc takes 2 / jumpSpeed seconds
    float collTimer = 0;         // time against a wall since the last bounce
    bool landing = false;        // the leap has come down

    void OnStart() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;

private:
    bool loggedNoMotion_ = false;
};
