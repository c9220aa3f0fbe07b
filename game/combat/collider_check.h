#pragma once
// The standard contact relay of attacks, lasers, beams and skill areas: it hands one collider's trigger
// entries, repeated stays and collisions to callbacks set by its owner, shakes the camera when a callback
// reports a hit, can follow the robot or a transform, hold rotation axes, and switch its collider on for
// a timed window each time it is enabled. ColliderCheckCtrl lists a group of them.
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

namespace engine {
class Collider;
struct Collision;
class Transform;
}  // namespace engine
class CamShakeCaller;

class ColliderCheck : public engine::Behaviour {
    KORVANE_COMPONENT(ColliderCheck, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<ColliderCheck>& f);

    // Return true when they hit something.
    std::function<bool(engine::Collider*)> enterTriggerAction;
    std::function<bool(engine::Collider*)> stayTriggerAction;  // at entry, then once per stayTriggerCycle
    std::function<bool(const engine::Collision&)> enterCollisionAction;
    engine::Ref<engine::Collider> targetCollider;  // the object's own collider when unset
    float stayTriggerCycle = 0.5f;
    bool updatePlayerPos = false;
    bool updateTransformPos = false;
    engine::Ref<engine::Transform> updateTransformParent;
    bool ignoreRotationX = false;
    bool ignoreRotationY = false;
    bool ignoreRotationZ = false;
    bool offsetLifeTime = false;
    float colliderStartOffset = 0;  // seconds of game time before the collider comes on
    float colliderEndOffset = 0;    // seconds it then stays on
    engine::Ref<CamShakeCaller> camShake;
    engine::Vector3 fixEuler;

    void ColliderEnable(bool flag);

    void OnStart() override;
    void OnEnabled() override;
    void OnLateUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Collider* TargetCollider();
    void ShakeIf(bool hit);

    // Each collider inside counts down to its own next stay call, so one more standing in the area
    // changes nobody else's rhythm.
    std::unordered_map<int, float> stayCountdowns_;
    engine::RoutineHandle windowRoutine_;
};

class ColliderCheckCtrl : public engine::Behaviour {
    KORVANE_COMPONENT(ColliderCheckCtrl, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<ColliderCheckCtrl>& f);
    std::vector<engine::Ref<ColliderCheck>> colliderChecks;
    const std::vector<engine::Ref<ColliderCheck>>& GetColliderChecks() const { return colliderChecks; }
};
