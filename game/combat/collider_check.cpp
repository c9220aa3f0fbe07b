/*
 * Turns physics contacts into calls on the owner's callbacks. An entry runs the enter action, then
 * the stay action, and starts a countdown for that collider; later stay steps lower it and call
 * again when it runs out, and the exit forgets it. Apart from that, enabling can start a routine
 * that switches the target collider, and the late update places the object and restores held
 * rotation axes from the angles stored at start.
 */
#include "game/combat/collider_check.h"

#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/battle/play_manager.h"
#include "game/combat/combat_math.h"
#include "game/framework/camera_screen.h"

void ColliderCheck::DeclareFields(engine::FieldTable<ColliderCheck>& f) {
    f.Add("targetCollider", &ColliderCheck::targetCollider)
        .Add("stayTriggerCycle", &ColliderCheck::stayTriggerCycle)
        .Add("updatePlayerPos", &ColliderCheck::updatePlayerPos)
        .Add("updateTransformPos", &ColliderCheck::updateTransformPos)
        .Add("updateTransformParent", &ColliderCheck::updateTransformParent)
        .Add("ignoreRotationX", &ColliderCheck::ignoreRotationX)
        .Add("ignoreRotationY", &ColliderCheck::ignoreRotationY)
        .Add("ignoreRotationZ", &ColliderCheck::ignoreRotationZ)
        .Add("offsetLifeTime", &ColliderCheck::offsetLifeTime)
        .Add("colliderStartOffset", &ColliderCheck::colliderStartOffset)
        .Add("colliderEndOffset", &ColliderCheck::colliderEndOffset)
        .Add("camShake", &ColliderCheck::camShake);
}

engine::Collider* ColliderCheck::TargetCollider() {
    // Looked up on first need, so the window routine can use it whether or not OnStart has run. A
    // failed lookup is tried again on the next call.
    if (!targetCollider) targetCollider = GetComponent<engine::Collider>();
    return targetCollider.get();
}

void ColliderCheck::ColliderEnable(bool flag) {
    if (engine::Collider* collider = TargetCollider()) collider->SetEnabled(flag);
}

void ColliderCheck::OnStart() {
    TargetCollider();
    fixEuler = transform()->eulerAngles();
}

void ColliderCheck::OnEnabled() {
    if (!offsetLifeTime) return;
    // Every enabling runs the window from its start, also when the last one had not ended.
    StopRoutine(windowRoutine_);
    // The lambda captures nothing and takes self as a parameter: a coroutine keeps its parameters
    // in its own frame, while captures would die with the lambda object at the end of this
    // statement.
    windowRoutine_ = StartRoutine(
        [](ColliderCheck* self) -> engine::Routine {
            self->ColliderEnable(false);
            // With a start offset of 0.5 and an end offset of 0.2, the collider is on from about
            // 0.5 to 0.7 seconds after enabling.
            co_await engine::WaitForSeconds(self->colliderStartOffset);
            self->ColliderEnable(true);
            co_await engine::WaitForSeconds(self->colliderEndOffset);
            self->ColliderEnable(false);
        }(this),
        "ColliderWindow");
}

void ColliderCheck::OnLateUpdate() {
    auto* driver = Managers::PlayManager::FindExisting();
    // The robot takes precedence; the other transform is followed only when updatePlayerPos is off
    // or there is no robot to follow.
    if (updatePlayerPos && driver && driver->RoboPlayer)
        transform()->SetPosition(driver->RoboPlayer->transform()->position());
    else if (updateTransformPos && updateTransformParent)
        transform()->SetPosition(updateTransformParent->position());
    if (ignoreRotationX || ignoreRotationY || ignoreRotationZ) {
        const engine::Vector3 now = transform()->eulerAngles();
        transform()->SetEulerAngles({ignoreRotationX ? fixEuler.x : now.x, ignoreRotationY ? fixEuler.y : now.y,
                                     ignoreRotationZ ? fixEuler.z : now.z});
    }
}

void ColliderCheck::ShakeIf(bool hit) {
    if (hit && camShake) camShake->OnPlay();
}

void ColliderCheck::OnTriggerEnter(engine::Collider* other) {
    if (enterTriggerAction) ShakeIf(enterTriggerAction(other));
    if (stayTriggerAction) {
        stayTriggerAction(other);
        stayCountdowns_[other->GetInstanceID()] = stayTriggerCycle;
    }
}

void ColliderCheck::OnTriggerStay(engine::Collider* other) {
    if (!stayTriggerAction) return;
    auto [entry, fresh] = stayCountdowns_.try_emplace(other->GetInstanceID(), stayTriggerCycle);
    if (fresh) return;  // entered while the action was unset: its rhythm starts now
    // The step is 0 while the game stands still, so the countdown holds. With a cycle of 0.5 and a
    // step of 0.125, the action runs on every fourth step.
    entry->second -= combat::ScaledPhysicsStep();
    if (entry->second > 0) return;
    // Restarted before the callback, so entry is not touched afterwards; a callback that led to
    // this collider's exit would have erased it.
    entry->second = stayTriggerCycle;
    ShakeIf(stayTriggerAction(other));
}

void ColliderCheck::OnTriggerExit(engine::Collider* other) { stayCountdowns_.erase(other->GetInstanceID()); }

void ColliderCheck::OnCollisionEnter(const engine::Collision& collision) {
    if (enterCollisionAction) enterCollisionAction(collision);
}

void ColliderCheckCtrl::DeclareFields(engine::FieldTable<ColliderCheckCtrl>& f) {
    f.Add("colliderChecks", &ColliderCheckCtrl::colliderChecks);
}
