#pragma once
// Melee kinds that do not simply chase with their navigation agent:
// - MeleeFly moves in glides: it aims at the robot, pushes off at its move speed and slows down until it
//   nearly stops, then decides again; it strikes in reach and may hurt the robot by flying into it;
// - MeleeNoneTarget never attacks: it wanders in straight lines off the walls (and, if wanted, off other
//   monsters), pausing now and then to turn, and hurts the robot only by touching it; as the healing-heart
//   drone it drops hearts for the robot when it is destroyed;
// - MeleeProjectile wanders while its attack cools down, then fires a homing projectile that clings to the
//   robot and hurts it at intervals, and while that projectile lives closes in with its agent and strikes.
#include "engine/assets/asset_slot.h"
#include "engine/core/template.h"
#include "game/monsters/melee_monster.h"

namespace engine {
class AnimationClip;
struct Collision;
}  // namespace engine
class FxProjectile_Patch;

class MeleeFly : public MeleeMonster {
    KORVANE_COMPONENT(MeleeFly, MeleeMonster)

public:
    // A glide ends once its speed is this or less.
    static constexpr float kGlideEndSpeed = 0.1f;

    static void DeclareFields(engine::FieldTable<MeleeFly>& f);

    float moveDeltaSpeed = 5;    // a glide's deceleration, speed units per second of monster clock
    bool monsterAttack = true;   // strikes when the robot is in reach; without it, it only glides
    bool triggerAttack = false;  // flying into the robot hurts it

    void OnStart() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
};

class MeleeNoneTarget : public MeleeMonster {
    KORVANE_COMPONENT(MeleeNoneTarget, MeleeMonster)

public:
    // Hearts of the drone heal this much each.
    static constexpr int kDroneHeartHealing = 300;

    static void DeclareFields(engine::FieldTable<MeleeNoneTarget>& f);

    bool boundingMove = false;     // moves without pauses
    bool monsterBounding = false;  // bounces off other monsters as well as walls
    bool lookAtSlerp = false;
    float slerpTimeRatio = 1;
    bool isHealingHeartDrone = false;
    float timer = 0;  // time touching a wall since the last bounce

    void OnStart() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    // The drone's hearts are dropped when the death begins, before its ordinary drops.
    engine::Routine Die() override;

private:
    bool Bounces(const engine::Collision& collision) const;
    void DropDroneHearts();
};

class MeleeProjectile : public MeleeMonster {
    KORVANE_COMPONENT(MeleeProjectile, MeleeMonster)

public:
    static void DeclareFields(engine::FieldTable<MeleeProjectile>& f);

    float attack2_Damage = 180;                             // each tick of the clinging projectile
    engine::AssetSlot<engine::AnimationClip> attack2_clip;  // the shot; its first event is the moment of it
    engine::AssetRef<engine::Template> projectile;  // its root holds the projectile's FxProjectile_Patch
    float projectile_Speed = 6;
    float projectile_DeadTimer = 6;                   // lifetime, scaled seconds
    float projectile_PatchTimer = 6;                  // how long it clings and ticks
    float projectile_PatchCycle = 6;                  // time between ticks
    engine::Ref<engine::Transform> attack2_Point;     // where the projectile leaves the model
    float attack2_dealy = 0;                          // the first event's time in attack2_clip
    engine::Ref<FxProjectile_Patch> shot_Projectile;  // this monster's projectile while it lives

    // The strike's hit: the melee hit without the lightning freeze.
    bool MeleeEnter(engine::Collider* other);

    void OnStart() override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;

private:
    engine::Routine Shoot();
    engine::Routine FollowUp();
    bool loggedNoShot_ = false;
};
