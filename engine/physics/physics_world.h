#pragma once
// The one physics world over Bullet. Colliders and bodies sign themselves in when made and out when
// freed; each step the world brings its copies in line with their objects (active state, enabled flag,
// layer, pose, shape sizes), simulates, writes dynamic bodies' poses back to their objects and then sends
// the step's trigger and collision callbacks to the behaviours of the objects involved.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    // Makes Bullet's world afresh: every collider and body comes back at the next step if its object still
    // lives; gravity and forgotten pairs are as at the start. The engine does this when it is reset, and
    // steps the world at every physics step of its frame loop.
    void Reset();

    // One step of dt seconds of game time, callbacks included.
    void Step(float dt);
    // Brings the simulation in line with the objects. Every step does it first; a query does it when a
    // step or frame has passed since, or when colliders or bodies were made, freed or changed through
    // their setters (an object moved or put on another layer by game code is seen from the next frame).
    void Sync();
    void NoteChange();

    // ---- which layers touch: the project's layer collision matrix (engine/core/layers.h) ----
    bool LayersCollide(int layer1, int layer2) const;
    // Switches a pair in the project's matrix and looks again at the shapes on those layers.
    void SetLayersCollide(int layer1, int layer2, bool collide);
    void SetIgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool IsIgnoringCollision(const Collider* a, const Collider* b) const;

    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);

    // ---- what the last step reported ----
    enum class ContactKind {
        TriggerEnter,
        TriggerStay,
        TriggerExit,
        CollisionEnter,
        CollisionStay,
        CollisionExit
    };
    struct ContactEvent {
        ContactKind kind;
        Ref<Collider> first;
        Ref<Collider> second;
        int contactSet;  // where they touch (solid pairs that touch this step), else -1
    };
    const std::vector<ContactEvent>& lastStepEvents() const;

    // ---- queries (see Physics) ----
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                      const Quaternion& orientation, int layerMask,
                                      QueryTriggerInteraction triggers);

    // ---- used by colliders and bodies ----
    void Track(Collider* collider);
    void Untrack(Collider* collider);
    void Track(Rigidbody* body);
    void Untrack(Rigidbody* body);

private:
    PhysicsWorld();
    ~PhysicsWorld();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
