/*
 * Static front for the physics world: calls go to the single PhysicsWorld, which holds the state,
 * and nothing is kept here. Ray, sweep and overlap queries first bring the world in line with the
 * scene if something may have changed, so callers need not sync. Hits and collisions carry plain
 * collider pointers, good only while the collider exists.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// Looked up when called, so it gives the body the collider belongs to now, not at the time of the
// hit.
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

SceneObject* Collision::sceneObject() const {
    return collider ? collider->sceneObject() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? collider->transform() : nullptr;
}

// The direction is normalized, so its length does not stretch maxDistance. A zero direction or a
// distance of 0 or less finds nothing, and hit is left as it was on a miss.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

// The distance in hit is how far the centre travelled: radius 1 moving straight at a wall 5 away
// gives 4. A radius of 0 or less finds nothing.
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

// A negative radius gives an empty list; the colliders come in no set order.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers);
}

// Negative half extents count as 0.
std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().OverlapBox(center, halfExtents, orientation, layerMask, triggers);
}

// The world stores which layers do touch, hence the negation here and in the getter. Layers
// outside 0 to 31 are logged and change nothing.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Get().SetLayersCollide(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

// Order does not matter: ids 7 and 3 make the same key as 3 and 7. Null or twice the same collider
// does nothing, and a world reset forgets these pairs.
void Physics::IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore) {
    PhysicsWorld::Get().SetIgnoreCollision(collider1, collider2, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* collider1, const Collider* collider2) {
    return PhysicsWorld::Get().IsIgnoringCollision(collider1, collider2);
}

Vector3 Physics::gravity() {
    return PhysicsWorld::Get().gravity();
}
// Reaches existing bodies that use gravity at once; a world reset brings back the default.
void Physics::SetGravity(const Vector3& gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}

}  // namespace engine
