/*
 * Four independent behaviours act on engine events: one exempts a pair of colliders from colliding
 * at start, one replaces a body's built-in gravity with a force added each physics step, and two
 * look for the robot or a monster on whatever enters their trigger. Objects without the component
 * they need are passed over, in the first two cases with a log entry.
 */
#include "game/combat/collider_helpers.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"

void CollisionBlocker::OnStart() {
    // Only the direct parent is asked for a Unit, so this object must sit right beneath it in the
    // hierarchy.
    engine::Transform* parent = transform()->parent();
    Unit* unit = parent ? parent->sceneObject()->GetComponent<Unit>() : nullptr;
    if (!unit) {
        engine::Debug::Log("CollisionBlocker : unit이 없음!");
        return;
    }
    auto* unitCollider = unit->GetComponent<engine::Collider>();
    auto* ownCollider = GetComponent<engine::Collider>();
    if (!unitCollider || !ownCollider) {
        engine::Debug::LogWarning("CollisionBlocker on " + sceneObject()->name() + " lacks a collider to separate");
        return;
    }
    engine::Physics::IgnoreCollision(unitCollider, ownCollider);
}

void CustomGravity::DeclareFields(engine::FieldTable<CustomGravity>& f) {
    f.Add("gravityScale", &CustomGravity::gravityScale);
}

void CustomGravity::OnEnabled() {
    m_rb = GetComponent<engine::Rigidbody>();
    if (!m_rb) {
        engine::Debug::LogWarning("CustomGravity on " + sceneObject()->name() + " has no rigid body");
        return;
    }
    // OnPhysicsStep supplies the pull instead; with both active the body would fall under their
    // sum.
    m_rb->SetUseGravity(false);
}

void CustomGravity::OnPhysicsStep() {
    // Acceleration mode leaves mass out. At the default globalGravity a gravityScale of 2 pulls
    // down at 19.62 whatever the body weighs, and 0 lets it float.
    if (m_rb) m_rb->AddForce(engine::Vector3::up() * (globalGravity * gravityScale), engine::ForceMode::Acceleration);
}

void HitAction_SlowTarget::DeclareFields(engine::FieldTable<HitAction_SlowTarget>& f) {
    f.Add("ratio", &HitAction_SlowTarget::ratio).Add("timer", &HitAction_SlowTarget::timer);
}

void HitAction_SlowTarget::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return;
    if (auto* robot = other->sceneObject()->GetComponent<RoboPlayer>()) robot->SetSlowBeam(ratio, timer);
}

void ExistObjectManager::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    auto* monster = other->sceneObject()->GetComponent<Monster>();
    if (!monster) return;
    engine::Debug::Log("<color=#FF0000>" + monster->sceneObject()->name() + "</color>");
    monster->Die_Immediate();
}
