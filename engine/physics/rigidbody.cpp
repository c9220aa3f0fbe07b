/*
 * Passes game code's velocities, forces and sleep requests to a Bullet body once the physics world
 * has put it in, and stores velocities and forces until then. The velocity and force methods
 * branch on inWorld_ and appliedKinematic_, which the world maintains: they write to Bullet only
 * while the body is in the world as a dynamic one. isKinematic_ is just the requested mode and can
 * differ from the applied one. Moves are left as targets for the world to pick up.
 */
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"

namespace engine {

Rigidbody::Rigidbody() {
    PhysicsWorld::Get().Track(this);
}
Rigidbody::~Rigidbody() {
    // Members are freed after this body has run, so body_ still exists while the world lets go of
    // it.
    PhysicsWorld::Get().Untrack(this);
}

void Rigidbody::OnLive() {
    PhysicsWorld::Get().NoteChange();
}
void Rigidbody::OnNotLive() {
    PhysicsWorld::Get().NoteChange();
}

void Rigidbody::DeclareFields(FieldTable<Rigidbody>& f) {
    f.Add("mass", &Rigidbody::mass_)
        .Add("isKinematic", &Rigidbody::isKinematic_)
        .Add("useGravity", &Rigidbody::useGravity_)
        .Add("drag", &Rigidbody::drag_)
        .Add("angularDrag", &Rigidbody::angularDrag_)
        .Add("constraints", &Rigidbody::constraints_)
        .Add("sleepThreshold", &Rigidbody::sleepThreshold_);
}

// A body in the world answers from Bullet; before that, from what was asked of it.
Vector3 Rigidbody::velocity() const {
    if (inWorld_ && !appliedKinematic_) return FromBullet(body_->getLinearVelocity());
    // In the world as kinematic, the body answers with Bullet's interpolation velocity, so a value
    // stored by SetVelocity does not show here.
    if (inWorld_) return FromBullet(body_->getInterpolationLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    velocity_ = velocity;
    if (inWorld_ && !appliedKinematic_) {
        body_->setLinearVelocity(ToBullet(velocity));
        // Bullet does not wake a sleeping body when its velocity is set; a zero velocity leaves it
        // asleep.
        if (velocity.sqrMagnitude() > 0) body_->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (inWorld_ && !appliedKinematic_) return FromBullet(body_->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    angularVelocity_ = velocity;
    if (inWorld_ && !appliedKinematic_) {
        body_->setAngularVelocity(ToBullet(velocity));
        if (velocity.sqrMagnitude() > 0) body_->activate(true);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic_) return;
    // Everything becomes a force over the coming step or an impulse now.
    Vector3 asForce, asImpulse;
    switch (mode) {
        case ForceMode::Force:
            asForce = force;
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying first cancels it: acceleration 3 at mass 2
            // becomes force 6.
            asForce = force * mass_;
            break;
        case ForceMode::Impulse:
            asImpulse = force;
            break;
        case ForceMode::VelocityChange:
            asImpulse = force * mass_;
            break;
    }
    // A body already switched to dynamic but still applied as kinematic takes the pending path
    // below, as does one outside the world.
    if (inWorld_ && !appliedKinematic_) {
        body_->applyCentralForce(ToBullet(asForce));
        body_->applyCentralImpulse(ToBullet(asImpulse));
        body_->activate(true);
        return;
    }
    pendingForce_ += asForce;
    pendingImpulse_ += asImpulse;
    velocity_ += asImpulse / mass_;
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    // Torque has no pending store: outside the world it is dropped, unlike a force.
    if (!inWorld_ || appliedKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(ToBullet(torque));
            break;
        case ForceMode::Acceleration:
            body_->applyTorque(ToBullet(torque * mass_));
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(ToBullet(torque));
            break;
        case ForceMode::VelocityChange:
            // Added straight to the spin, so neither mass nor inertia scales it.
            body_->setAngularVelocity(body_->getAngularVelocity() + ToBullet(torque));
            break;
    }
    body_->activate(true);
}

Vector3 Rigidbody::position() const {
    // A waiting move is answered at once, before the object's transform has followed.
    if (hasMovePosition_) return movePosition_;
    return transform() ? transform()->position() : Vector3::zero();
}

Quaternion Rigidbody::rotation() const {
    if (hasMoveRotation_) return moveRotation_;
    return transform() ? transform()->rotation() : Quaternion::identity();
}

void Rigidbody::MovePosition(const Vector3& position) {
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    moveRotation_ = rotation.normalized();
    hasMoveRotation_ = true;
}

bool Rigidbody::IsSleeping() const {
    return inWorld_ && !body_->isActive();
}

void Rigidbody::Sleep() {
    if (inWorld_ && !appliedKinematic_) {
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        // Forcing sets the state even where setActivationState would refuse, as with
        // DISABLE_DEACTIVATION.
        body_->forceActivationState(ISLAND_SLEEPING);
    }
    velocity_ = angularVelocity_ = Vector3::zero();
}

void Rigidbody::WakeUp() {
    if (inWorld_ && !appliedKinematic_) body_->activate(true);
}

}  // namespace engine
