#pragma once
// Light effect projectiles. FxProjectile flies straight, hands contacts to its ColliderCheck and bursts
// on walls. FxProjectile_Patch homes on a target, clings to the robot when it touches it and deals its
// damage at intervals until its cling time runs out.
#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/fields.h"
#include "engine/core/template.h"
#include "engine/math/vector3.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class ColliderCheck;
class Unit;

class FxProjectile : public engine::Behaviour {
    KORVANE_COMPONENT(FxProjectile, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<FxProjectile>& f);

    engine::AssetRef<engine::Template> hitEffect;
    engine::Ref<ColliderCheck> colliderCheck;
    engine::Vector3 direction;
    float speed = 0;

    // A copy of prototype under the battle's bullet parent at position, flying along dir, removed after
    // projectileDeadTime seconds; its ColliderCheck reports entries to enterAction.
    static FxProjectile* Clone(const FxProjectile* prototype, const engine::Vector3& dir,
                               const engine::Vector3& position, float speed, float projectileDeadTime,
                               std::function<bool(engine::Collider*)> enterAction);

    void OnStart() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnPhysicsStep() override;

protected:
    void SpawnHitEffect();
};

class FxProjectile_Patch : public FxProjectile {
    KORVANE_COMPONENT(FxProjectile_Patch, FxProjectile)

public:
    static void DeclareFields(engine::FieldTable<FxProjectile_Patch>& f);

    engine::Ref<engine::SceneObject> loopEffect;         // shown while clinging
    engine::Ref<engine::SceneObject> projecttileEffect;  // shown while flying
    engine::Ref<Unit> patchUnit;
    engine::Ref<engine::Transform> headPoint;
    engine::Ref<engine::Transform> targetTr;
    float patchTimer = 0;  // seconds of clinging left
    float patchCycle = 0;  // seconds between damage ticks
    float patchDamage = 0;
    float patchCycleTmp = 0;  // 0: the first tick comes on the first step after clinging

    static FxProjectile_Patch* Clone_Patch(const FxProjectile_Patch* prototype, const engine::Vector3& dir,
                                           const engine::Vector3& position, float speed, float projectileDeadTime,
                                           engine::Transform* target, float patchTimer, float patchCycle,
                                           float patchDmg);

    bool clinging() const { return clinging_; }

    void OnTriggerEnter(engine::Collider* other) override;
    void OnPhysicsStep() override;

private:
    bool clinging_ = false;
};
