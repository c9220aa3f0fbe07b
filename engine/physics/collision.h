#pragma once
// What a collision callback receives: the other collider and where the two touch.
#include <array>

#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points out of the other collider toward this one, so reflecting a direction about it bounces off.
    Vector3 normal;
    float separation = 0;  // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    Vector3 relativeVelocity;        // the other's velocity minus this one's
    int contactCount = 0;
    std::array<ContactPoint, kMaxContacts> contacts{};

    const ContactPoint& GetContact(int index) const { return contacts[index]; }
    // The other collider's object and transform.
    SceneObject* sceneObject() const;
    Transform* transform() const;
};

}  // namespace engine
