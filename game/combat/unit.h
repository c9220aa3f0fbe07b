#pragma once
// The base of everything that fights or can be hit: the robot, monsters, pets, skill objects, the
// ranked guardian and traps. It holds what every fighter shares and the shared operations: the point
// others aim at, the base hit display, knockback, instant and smooth facing, flat (XZ-plane) distances
// and directions, and per-object animation clips.
#include <map>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "game/combat/damage_info.h"

namespace engine {
class Animator;
class AnimationClip;
class Rigidbody;
class Transform;
}  // namespace engine

class Unit : public engine::Behaviour {
    KORVANE_COMPONENT(Unit, engine::Behaviour)

public:
    // Knockback runs in ticks of this much real time, so its total push is the same at any frame rate.
    static constexpr float kKnockbackTick = 1.0f / 60.0f;
    static constexpr int kKnockbackTicks = 12;  // 0.2 s

    Unit();
    static void DeclareFields(engine::FieldTable<Unit>& f);

    engine::Vector3 startPos;
    Infos::ElementType myElementType = Infos::ElementType::None;
    Infos::ObjectType myType = Infos::ObjectType::None;
    bool destroyed = false;
    bool isStop = false;
    bool ignoreTarget = false;  // automatic targeting passes over it; monsters ignore hits meanwhile
    float moveSpeed = 0;        // world units per second

    // ---- the overridable slots ----
    // What others aim at and where damage texts appear.
    virtual engine::Transform* GetTargetTransform();
    // One hit arrives. The base shows it (head-shot text, or the amount against this unit's element);
    // subclasses apply the damage first.
    virtual void SetHit(const Infos::DamageInfoPtr& damageInfo);
    void OnStart() override;       // caches the rigid body
    void OnLateUpdate() override {}
    // Pushes the unit along the flat part of dir (its length scales the push); replaces a running push.
    virtual void Knockback(const engine::Vector3& dir, float power);

    engine::Routine KnockbackRoutine(engine::Vector3 dir, float power);

    // ---- flat geometry ----
    // From this unit to target in the XZ plane, of unit length; zero for no target or one straight above.
    engine::Vector3 GetTargetDir(const engine::Transform* target) const;
    float GetTargetDist(const engine::Transform* target) const;  // 0 for no target
    float GetTargetDist(const engine::Vector3& target) const;
    static engine::Vector3 GetForwardDir(const engine::Transform* tr);
    engine::Vector3 GetForwardBulletDir2D() const;  // not normalised

    // ---- facing ----
    // Looks along dir at once (a zero dir keeps the rotation).
    void LookAt_Dir(const engine::Vector3& dir);
    // Turns smoothly toward dir over about 1 / timeRatio s of game time, re-aiming at updateTarget (through
    // the robot's choice of aim when it is the robot) on every physics step. A new turn stops the old.
    void LookAt_Slerp(const engine::Vector3& dir, bool playerAggro, float timeRatio,
                      engine::Transform* updateTarget);
    engine::Routine LookAt_Slerp_Routine(engine::Vector3 dir, bool playerAggro, float timeRatio,
                                         engine::Ref<engine::Transform> updateTarget);

    // Plays this object's own clips in place of the controller's (base clip name -> clip), through a new
    // override controller; an empty map leaves the controller as it is.
    void SetUpAnimation(engine::Animator* animator,
                        const std::map<std::string, const engine::AnimationClip*>& aniClips);
    // Called by name from animation clips; does nothing.
    void BlockAnimationEvent() {}

    engine::RoutineHandle knockBackHandle() const { return knockBackRoutine; }

protected:
    float unitTimer = 1;
    engine::Ref<engine::Rigidbody> rigid;
    engine::RoutineHandle knockBackRoutine;
    engine::RoutineHandle lookAtSlerpRoutine;
};
