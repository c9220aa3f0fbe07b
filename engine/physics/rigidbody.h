#pragma once
// A body that the physics world moves: dynamic (gravity, forces, contacts push it) or kinematic (moved
// only by code, pushing dynamic bodies aside). Its shape is the first enabled collider on its own object;
// colliders of child objects move with it and report their contacts to it as well.
#include <memory>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class btRigidBody;

namespace engine {

class Collider;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes the solver may not move or turn the body along.
struct RigidbodyConstraints {
    static constexpr int None = 0;
    static constexpr int FreezePositionX = 1 << 1;
    static constexpr int FreezePositionY = 1 << 2;
    static constexpr int FreezePositionZ = 1 << 3;
    static constexpr int FreezeRotationX = 1 << 4;
    static constexpr int FreezeRotationY = 1 << 5;
    static constexpr int FreezeRotationZ = 1 << 6;
    static constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
    static constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
    static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

class Rigidbody : public Component {
    KORVANE_COMPONENT(Rigidbody, Component)

public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass) { mass_ = mass > 0 ? mass : 1e-7f; }
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic) { isKinematic_ = kinematic; }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use) { useGravity_ = use; }
    float drag() const { return drag_; }
    void SetDrag(float drag) { drag_ = drag; }
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { angularDrag_ = drag; }
    int constraints() const { return constraints_; }
    void SetConstraints(int constraints) { constraints_ = constraints; }
    // Mass-normalised kinetic energy below which the body may fall asleep.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float threshold) { sleepThreshold_ = threshold; }

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // The body's pose in the world (its object's pose until the body is in the world).
    Vector3 position() const;
    Quaternion rotation() const;
    // Places the body at the next physics step; a kinematic body travels there during the step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    static void DeclareFields(FieldTable<Rigidbody>& f);

    // The world looks again at the next query or step whenever the body's life changes.
    void OnLive() override;
    void OnNotLive() override;

private:
    friend class PhysicsWorld;

    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    int constraints_ = RigidbodyConstraints::None;
    float sleepThreshold_ = 0.005f;

    // Kept for a body not in the world yet, handed over when it enters.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    Vector3 pendingForce_;
    Vector3 pendingImpulse_;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;

    // Kept by the physics world.
    uint32_t id_ = 0;
    std::unique_ptr<btRigidBody> body_;
    Collider* shapeCollider_ = nullptr;  // the collider whose shape the body uses
    bool inWorld_ = false;
    float appliedMass_ = -1;
    bool appliedKinematic_ = false;
    bool appliedGravity_ = true;
    int appliedConstraints_ = -1;
    float appliedDrag_ = -1, appliedAngularDrag_ = -1, appliedSleep_ = -1;
    Vector3 placedPosition_;
    Quaternion placedRotation_;
};

}  // namespace engine
