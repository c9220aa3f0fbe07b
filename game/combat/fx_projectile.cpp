/*
 * Copies effect projectiles from a template, moves them on the physics step and removes them by
 * wall contact, by lifetime or, for the clinging kind, once its cling time is spent. The straight
 * kind leaves hits to the callback stored in its ColliderCheck; its own trigger handler looks at
 * walls alone. The clinging kind replaces both the trigger handler and the step: touching the
 * robot sets clinging_, and from then on the step follows the head point and sends damage records
 * instead of flying. OnStart reads the direction, so Clone must have filled it in by then.
 */
#include "game/combat/fx_projectile.h"

#include "engine/assets/asset_ref.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/combat/collider_check.h"
#include "game/combat/combat_math.h"
#include "game/robot/robo_player.h"

using engine::Vector3;

void FxProjectile::DeclareFields(engine::FieldTable<FxProjectile>& f) {
    f.Add("hitEffect", &FxProjectile::hitEffect).Add("colliderCheck", &FxProjectile::colliderCheck);
}

FxProjectile* FxProjectile::Clone(const FxProjectile* prototype, const Vector3& dir, const Vector3& position,
                                  float speed, float projectileDeadTime,
                                  std::function<bool(engine::Collider*)> enterAction) {
    if (!prototype) {
        engine::Debug::LogError("An effect projectile fired without a template");
        return nullptr;
    }
    auto* driver = Managers::PlayManager::FindExisting();
    engine::Transform* parent = driver ? driver->bulletParent.get() : nullptr;
    if (!parent)
        engine::Debug::LogWarning("The effect projectile " + prototype->sceneObject()->name() +
                                  " has no bullet parent; it is placed at the scene root");
    FxProjectile* made = engine::Instantiate(prototype, parent);
    if (!made) return nullptr;
    made->direction = dir;
    made->speed = speed;
    made->transform()->SetPosition(position);
    if (made->colliderCheck) made->colliderCheck->enterTriggerAction = std::move(enterAction);
    // The lifetime runs from launch and covers clinging too: a FxProjectile_Patch still on the
    // robot when it ends is removed, whatever patchTimer has left.
    engine::Destroy(made->sceneObject(), projectileDeadTime);
    return made;
}

void FxProjectile::OnStart() {
    transform()->SetRotation(combat::LookRotationOr(direction, transform()->rotation()));
}

void FxProjectile::OnPhysicsStep() { transform()->Translate(direction * speed * combat::ScaledPhysicsStep()); }

void FxProjectile::SpawnHitEffect() {
    const engine::Template* effect = engine::AssetRefs::Load(hitEffect);
    if (!effect) return;
    // The burst hangs beside the projectile, not under it, so it survives the projectile's
    // removal.
    engine::SceneObject* burst = engine::Instantiate(*effect, transform()->parent());
    burst->transform()->SetPosition(transform()->position());
}

void FxProjectile::OnTriggerEnter(engine::Collider* other) {
    // A projectile without a hit effect passes through walls and lasts until its lifetime ends.
    if (!other || other->sceneObject()->layer() != engine::LayerMask::NameToLayer("Wall") || hitEffect.empty())
        return;
    SpawnHitEffect();
    engine::Destroy(sceneObject());
}

void FxProjectile_Patch::DeclareFields(engine::FieldTable<FxProjectile_Patch>& f) {
    f.Add("loopEffect", &FxProjectile_Patch::loopEffect).Add("projecttileEffect", &FxProjectile_Patch::projecttileEffect);
}

FxProjectile_Patch* FxProjectile_Patch::Clone_Patch(const FxProjectile_Patch* prototype, const Vector3& dir,
                                                    const Vector3& position, float speed, float projectileDeadTime,
                                                    engine::Transform* target, float patchTimer, float patchCycle,
                                                    float patchDmg) {
    // The cast holds because the copy has the prototype's class. No entry callback is given: this
    // kind handles the touch in its own OnTriggerEnter.
    auto* made = static_cast<FxProjectile_Patch*>(
        FxProjectile::Clone(prototype, dir, position, speed, projectileDeadTime, nullptr));
    if (!made) return nullptr;
    made->targetTr = target;
    made->patchTimer = patchTimer;
    made->patchCycle = patchCycle;
    made->patchDamage = patchDmg;
    return made;
}

void FxProjectile_Patch::OnTriggerEnter(engine::Collider* other) {
    // The first touch is final, and walls are ignored, as the base handler is not called.
    if (clinging_ || !other || !other->sceneObject()->CompareTag("Player")) return;
    // Only the robot has the head point it sits on.
    auto* robot = other->sceneObject()->GetComponent<RoboPlayer>();
    if (!robot || !robot->headPoint) return;
    clinging_ = true;
    patchUnit = robot;
    headPoint = robot->headPoint;
    if (loopEffect) loopEffect->SetActive(true);
    if (projecttileEffect) projecttileEffect->SetActive(false);
}

void FxProjectile_Patch::OnPhysicsStep() {
    const float step = combat::ScaledPhysicsStep();
    if (!clinging_) {
        // Aims afresh on every step; once the target is gone, the last direction is kept.
        if (targetTr) direction = (targetTr->position() - transform()->position()).normalized();
        transform()->SetRotation(combat::LookRotationOr(direction, transform()->rotation()));
        transform()->Translate(direction * speed * step, true);
        return;
    }
    if (!patchUnit || !headPoint) {  // the robot or its head went away
        engine::Destroy(sceneObject());
        return;
    }
    transform()->SetPosition(headPoint->position());
    patchCycleTmp -= step;
    patchTimer -= step;
    // Expiry is tested first, so the step that uses up the time deals no damage. With steps of
    // 0.1, patchCycle 0.45 and patchTimer 1.25, damage falls on steps 1, 6 and 11, and step 13
    // removes the object.
    if (patchTimer <= 0) {
        engine::Destroy(sceneObject());
    } else if (patchCycleTmp < 0) {
        patchCycleTmp = patchCycle;
        auto tick = Infos::DamageInfo::Create();
        tick->AtkType = Infos::AtkType::Melee;
        tick->Damage = patchDamage;
        patchUnit->SetHit(tick);
        SpawnHitEffect();
    }
}
