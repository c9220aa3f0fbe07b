#pragma once
// Melee kinds that go after the robot with their navigation agent:
// - MeleeRush chases, and once in reach charges by agent, much faster, at the spot where the robot stood,
//   then strikes there;
// - MeleeTracking chases and strikes in reach, standing or still following the robot, and may split into
//   smaller monsters when it dies;
// - MeleeTrackingRush wanders until the robot is in reach, then charges it (steering after it for a while,
//   then straight on) until its body hits the robot or a wall, and fights on at close range with a second
//   attack while the robot stays near.
#include "engine/assets/asset_slot.h"
#include "engine/core/template.h"
#include "game/monsters/melee_monster.h"

namespace engine {
class AnimationClip;
struct Collision;
}  // namespace engine

class MeleeRush : public MeleeMonster {
    KORVANE_COMPONENT(MeleeRush, MeleeMonster)

public:
    // A charge that has not reached its destination after this long (monster clock) strikes where it is:
    // a blocked or unreachable destination would hold it for ever.
    static constexpr float kChargeLimit = 3;

    static void DeclareFields(engine::FieldTable<MeleeRush>& f);

    float suddenAttackRatio = 5;  // factor on the agent's speed and acceleration during the charge

    void OnStart() override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
};

class MeleeTracking : public MeleeMonster {
    KORVANE_COMPONENT(MeleeTracking, MeleeMonster)

public:
    static void DeclareFields(engine::FieldTable<MeleeTracking>& f);

    bool split = false;  // on death it leaves splitCnt pieces of splitObject
    engine::AssetRef<engine::Template> splitObject;
    int splitCnt = 1;
    bool trackingAttack = false;  // keeps following the robot during a strike

    void OnStart() override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
    // The pieces are placed when the death begins, before any of the death routine runs.
    engine::Routine Die() override;

private:
    void Split();
};

class MeleeTrackingRush : public MeleeMonster {
    KORVANE_COMPONENT(MeleeTrackingRush, MeleeMonster)

public:
    // A charge that meets nothing ends this long (monster clock) after it stops steering, as a wall hit
    // would: otherwise a charge across open floor would run on for ever.
    static constexpr float kStraightChargeLimit = 3;
    // The recovery after a charge's impact (monster clock).
    static constexpr float kImpactRecovery = 1;

    static void DeclareFields(engine::FieldTable<MeleeTrackingRush>& f);

    float targetTrackingTime = 2;  // monster-clock time the charge steers after the robot
    float attackRange2 = 5;        // ground-plane reach of the close fight after a charge
    float attack2_CoolTime = 2;
    float attack2_Damage = 180;
    engine::AssetSlot<engine::AnimationClip> attack2_clip;  // its length is the wait after each swing
    bool collTarget = false;                                // the current charge has hit something

    // The close fight's cool-down, counted down once per pass of its loop however long the pass took.
    float attack2Cool = 0;
    bool attack2Ready = false;

    // The second attack's hit through the attack volume: no lightning freeze.
    bool Attack2Enter(engine::Collider* other);

    void OnStart() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
    engine::Routine AttackRange2() override;
};
