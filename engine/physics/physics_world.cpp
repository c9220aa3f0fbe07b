#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/object_liveness.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Two shapes this close count as touching (as the usual contact offset of a game engine).
constexpr float kContactOffset = 0.01f;
// A ray "without limit" still needs an end point; arenas are far smaller than this.
constexpr float kLongestRay = 10000;
constexpr Vector3 kDefaultGravity{0, -9.81f, 0};

bool Simulated(const SceneObject* object) {
    return IsLiveInScene(object);
}

Collider* ColliderOf(const btCollisionObject* object) {
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

float RayLength(float maxDistance) {
    return std::isfinite(maxDistance) ? std::min(maxDistance, kLongestRay) : kLongestRay;
}

// Where a collider's shape sits: its object's pose moved by the centre offset (scaled with the object).
void ShapePose(const Collider* c, Vector3& position, Quaternion& rotation) {
    const Transform* t = c->transform();
    rotation = t->rotation();
    position = t->position();
    if (c->center().sqrMagnitude() > 0) position = t->TransformPoint(c->center());
}

// Exactly the same numbers: anything else means game code moved the object.
bool SamePose(const Vector3& p, const Quaternion& q, const Vector3& placedP, const Quaternion& placedQ) {
    return p.x == placedP.x && p.y == placedP.y && p.z == placedP.z && q.x == placedQ.x && q.y == placedQ.y &&
           q.z == placedQ.z && q.w == placedQ.w;
}

bool IsIdentity(const btMatrix3x3& m) {
    return m[0].x() == 1 && m[0].y() == 0 && m[0].z() == 0 && m[1].x() == 0 && m[1].y() == 1 &&
           m[1].z() == 0 && m[2].x() == 0 && m[2].y() == 0 && m[2].z() == 1;
}

// Bullet's world with two shortcuts for kinematic bodies (bullets and other triggers moved by game code
// every step); both give exactly the numbers Bullet's own code would.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // The world has already placed this kinematic body's box in the broadphase for the coming step.
    void MarkAabbPlaced(btCollisionObject* object) { object->setUserIndex3(aabbPass_); }

protected:
    // A kinematic body's pose does not change between the world placing it and the step, so its box
    // placed then is still right. Shapes without a body of their own (static ones, and those moving
    // with a body on another object) are placed by the world whenever they move, so they are left
    // alone: Bullet would place them again every step, which also takes static shapes out of the
    // broadphase's tree of still shapes.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (object->getInternalType() != btCollisionObject::CO_RIGID_BODY) continue;
            if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
            if (object->isKinematicObject() && object->getUserIndex3() == aabbPass_) continue;
            updateSingleAabb(object);
        }
        ++aabbPass_;
    }

    // Kinematic bodies that never turn (the common case) get their speed without the general
    // rotation difference, which is zero for them.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject())
                continue;
            const btTransform& from = body->getInterpolationWorldTransform();
            const btTransform& to = body->getWorldTransform();
            if (timeStep == 0 || body->getMotionState() || !IsIdentity(from.getBasis()) ||
                !IsIdentity(to.getBasis())) {
                body->saveKinematicState(timeStep);
                continue;
            }
            const btVector3 linear = (to.getOrigin() - from.getOrigin()) / timeStep;
            const btVector3 angular(0, 0, 0);
            body->setLinearVelocity(linear);
            body->setAngularVelocity(angular);
            body->setInterpolationLinearVelocity(linear);
            body->setInterpolationAngularVelocity(angular);
            body->setInterpolationWorldTransform(to);
        }
    }

private:
    int aabbPass_ = 1;
};

// Bullet's pair cache asks the pair filter about every overlap the broadphase finds, each step, also
// for pairs it already holds, and then keeps those whatever the answer; this one looks the pair up
// first. (Pairs whose answer may have changed are taken out when the world refilters their shapes.)
class PairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override {
        if (btBroadphasePair* kept = findPair(proxy0, proxy1)) return kept;
        return btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    }
};

}  // namespace

// ---- the world's state ------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // Decides which pairs of shapes Bullet looks at: layer rules, forgotten pairs, and which kinds of
    // collider report anything to each other.
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            Collider* a = ColliderOf(static_cast<btCollisionObject*>(p0->m_clientObject));
            Collider* b = ColliderOf(static_cast<btCollisionObject*>(p1->m_clientObject));
            return a && b && impl->ShouldTouch(a, b);
        }
    };

    // Where two solid colliders touch, as the first of them sees it.
    struct ContactSet {
        Vector3 relativeVelocity;  // second's minus first's
        int count;
        std::array<ContactPoint, Collision::kMaxContacts> points;  // normals point toward first
    };
    struct Pair {
        uint64_t key;
        Ref<Collider> first, second;  // first has the lower id
        bool trigger;
        int contactSet;  // in the contact list of the same step; -1 for triggers
    };

    // Bullet's world, made afresh on Reset so a run never depends on what came before it.
    struct Simulation {
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher{&configuration};
        PairCache pairs;
        btDbvtBroadphase broadphase{&pairs};
        btSequentialImpulseConstraintSolver solver;
        DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
        btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;

        Simulation(PairFilter* filter, const Vector3& gravity) {
            // Spheres against boxes (bullets and round monsters against floors and walls) by their own
            // test rather than the general convex one.
            boxSphere.m_swapped = true;
            dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
            dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
            pairs.setOverlapFilterCallback(filter);
            // Many shapes move every step (bullets, monsters): one tree-against-tree pass finds their new
            // pairs faster than a tree query for each of them.
            broadphase.m_deferedcollide = true;
            world.setForceUpdateAllAabbs(false);  // static shapes are updated when they move
            world.setGravity(ToBullet(gravity));
            // Bodies that game code puts inside walls come out within a few steps, not a dozen.
            world.getSolverInfo().m_erp2 = 0.8f;
        }
    };

    PairFilter filter;
    btEmptyShape emptyShape;
    std::unique_ptr<Simulation> sim;

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    uint32_t nextId = 1;

    std::array<uint32_t, 32> layerMatrix{};  // the project's, as last seen
    std::vector<uint64_t> ignoredPairs;      // sorted
    Vector3 gravity = kDefaultGravity;

    std::vector<Pair> previous, current;
    std::vector<ContactSet> previousContacts, currentContacts;
    std::vector<ContactEvent> events;
    uint64_t steps = 0;
    int64_t syncedFrame = -1;
    uint64_t syncedStep = 0;
    bool changed = true;
    bool responseChanged = true;  // a shape became a trigger or solid since the last step
    // The world steps at the engine's physics stage and starts afresh when the engine is reset.
    struct PhysicsSystem : System {
        std::string_view name() const override { return "Physics"; }
        void RunStage(FrameStage) override { PhysicsWorld::Get().Step(Time::fixedDeltaTime()); }
        void OnReset() override { PhysicsWorld::Get().Reset(); }
    } system;
    bool dispatching = false;

    Impl() {
        filter.impl = this;
        sim = std::make_unique<Simulation>(&filter, gravity);
        for (int layer = 0; layer < 32; ++layer)
            layerMatrix[layer] = LayerCollisionMatrix::CollisionMask(layer);
        Engine::Get().AddSystem(system, {Engine::Stage::PhysicsSimulation});
    }

    ~Impl() {
        for (Collider* c : colliders) RemoveCollider(c);
        for (Rigidbody* b : bodies) RemoveBody(b);
    }

    // Bullet keeps pairs it was once allowed: when the project's layer rules change (a pair switched at
    // run time, other settings put in use) the shapes on the layers concerned are looked at again.
    void RefreshLayerMatrix() {
        uint32_t changedLayers = 0;
        for (int layer = 0; layer < 32; ++layer) {
            const uint32_t mask = LayerCollisionMatrix::CollisionMask(layer);
            if (mask != layerMatrix[layer]) changedLayers |= 1u << layer;
            layerMatrix[layer] = mask;
        }
        if (!changedLayers) return;
        for (Collider* c : colliders)
            if (c->object_ && c->layer_ >= 0 && c->layer_ < 32 && ((changedLayers >> c->layer_) & 1u))
                Refilter(c->object_);
    }

    bool LayersCollide(int a, int b) const {
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return (layerMatrix[a] >> b) & 1u;
    }

    bool Ignored(const Collider* a, const Collider* b) const {
        if (ignoredPairs.empty()) return false;
        return std::binary_search(ignoredPairs.begin(), ignoredPairs.end(), PairKey(a->id_, b->id_));
    }

    // Static shapes only wake triggers of bodies; solid shapes report to each other only when one of
    // them is moved by the solver.
    bool ShouldTouch(const Collider* a, const Collider* b) const {
        if (a->body_ && a->body_ == b->body_) return false;
        if (!LayersCollide(a->layer_, b->layer_) || Ignored(a, b)) return false;
        if (a->trigger_ || b->trigger_) return a->body_ || b->body_;
        const bool aDynamic = a->body_ && !a->body_->isKinematic_;
        const bool bDynamic = b->body_ && !b->body_->isKinematic_;
        return aDynamic || bDynamic;
    }

    // Bullet makes the shape's broadphase entry afresh, with a box that lacks the contact margin.
    void Refilter(btCollisionObject* object) {
        if (!object || !object->getBroadphaseHandle()) return;
        sim->world.refreshBroadphaseProxy(object);
        sim->world.updateSingleAabb(object);
    }

    // ---- taking things out -------------------------------------------------------------------------

    void RemoveBody(Rigidbody* rb) {
        if (rb->inWorld_) sim->world.removeRigidBody(rb->body_.get());
        rb->inWorld_ = false;
        if (Collider* c = rb->shapeCollider_) {
            c->object_ = nullptr;
            c->body_ = nullptr;
        }
        rb->shapeCollider_ = nullptr;
        if (rb->body_) rb->body_->setUserPointer(nullptr);
    }

    void RemoveCollider(Collider* c) {
        if (c->body_ && c->body_->shapeCollider_ == c) {
            RemoveBody(c->body_);
        } else if (c->object_) {
            sim->world.removeCollisionObject(c->object_);
        }
        c->object_ = nullptr;
        c->body_ = nullptr;
    }

    // ---- bringing things in line -------------------------------------------------------------------

    // Remakes the collider's shape when its sizes changed; true when it did.
    bool UpdateShape(Collider* c) {
        const Collider::ShapeSize size = c->SizeFor(c->transform()->lossyScale());
        if (c->shape_ && size == c->shapeSize_) return false;
        c->shapeSize_ = size;
        c->shape_ = c->MakeShape(size);
        return true;
    }

    // The body's first enabled collider on its own object; the one it has keeps its place while it
    // stays usable (a freed collider takes itself off its body, and new ones only come after it).
    static Collider* ShapeColliderFor(const Rigidbody* rb) {
        if (Collider* c = rb->shapeCollider_; c && c->enabled() && !c->IsDestroying()) return c;
        for (const auto& component : rb->sceneObject()->components())
            if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->enabled() && !c->IsDestroying())
                return c;
        return nullptr;
    }

    void ApplyBodyProperties(Rigidbody* rb) {
        btRigidBody* body = rb->body_.get();
        const bool kinematic = rb->isKinematic_ || (rb->shapeCollider_ && rb->shapeCollider_->StandsStill());
        const bool kindChanged = kinematic != rb->appliedKinematic_;
        if (kindChanged || rb->mass_ != rb->appliedMass_) {
            if (rb->inWorld_)
                sim->world.removeRigidBody(body);  // the world sorts bodies by kind when they enter
            if (kinematic) {
                body->setMassProps(0, btVector3(0, 0, 0));
                body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT));
                body->setActivationState(DISABLE_DEACTIVATION);
            } else {
                btVector3 inertia(0, 0, 0);
                body->getCollisionShape()->calculateLocalInertia(rb->mass_, inertia);
                body->setMassProps(rb->mass_, inertia);
                body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                body->forceActivationState(ACTIVE_TAG);
            }
            body->updateInertiaTensor();
            if (rb->inWorld_) sim->world.addRigidBody(body);
            rb->appliedKinematic_ = kinematic;
            rb->appliedMass_ = rb->mass_;
            rb->appliedGravity_ = !rb->useGravity_;  // addRigidBody reset the gravity: apply it again
        }
        if (rb->useGravity_ != rb->appliedGravity_) {
            if (rb->useGravity_) {
                body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(ToBullet(gravity));
            } else {
                body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
            }
            rb->appliedGravity_ = rb->useGravity_;
        }
        if (rb->constraints_ != rb->appliedConstraints_) {
            const int k = rb->constraints_;
            body->setLinearFactor(btVector3(k & RigidbodyConstraints::FreezePositionX ? 0 : 1,
                                            k & RigidbodyConstraints::FreezePositionY ? 0 : 1,
                                            k & RigidbodyConstraints::FreezePositionZ ? 0 : 1));
            body->setAngularFactor(btVector3(k & RigidbodyConstraints::FreezeRotationX ? 0 : 1,
                                             k & RigidbodyConstraints::FreezeRotationY ? 0 : 1,
                                             k & RigidbodyConstraints::FreezeRotationZ ? 0 : 1));
            rb->appliedConstraints_ = k;
        }
        if (rb->drag_ != rb->appliedDrag_ || rb->angularDrag_ != rb->appliedAngularDrag_) {
            auto damping = [](float drag) { return drag <= 0 ? 0.0f : drag / (1 + drag); };
            body->setDamping(damping(rb->drag_), damping(rb->angularDrag_));
            rb->appliedDrag_ = rb->drag_;
            rb->appliedAngularDrag_ = rb->angularDrag_;
        }
        if (rb->sleepThreshold_ != rb->appliedSleep_) {
            const float speed = std::sqrt(2 * std::max(0.0f, rb->sleepThreshold_));
            body->setSleepingThresholds(speed, speed);
            rb->appliedSleep_ = rb->sleepThreshold_;
        }
    }

    // A body that may not turn and is not turning has no gyroscopic term (monsters, most characters):
    // Bullet would work out a zero for it every step. Nothing in a step can start it turning, since
    // contacts and torques reach it through its angular factor, which is zero.
    static void SkipGyroscopicWhenStill(Rigidbody* rb) {
        btRigidBody* body = rb->body_.get();
        const bool still = (rb->constraints_ & RigidbodyConstraints::FreezeRotation) ==
                               RigidbodyConstraints::FreezeRotation &&
                           body->getAngularVelocity().isZero();
        const int old = body->getFlags();
        const int flags = still ? old & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                                : old | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        if (flags != old) body->setFlags(flags);
    }

    void SyncBody(Rigidbody* rb) {
        if (!Simulated(rb->sceneObject()) || rb->IsDestroying()) {
            RemoveBody(rb);
            return;
        }
        Collider* shapeCollider = ShapeColliderFor(rb);
        if (shapeCollider != rb->shapeCollider_) RemoveBody(rb);
        if (!rb->body_) {
            btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, &emptyShape);
            rb->body_ = std::make_unique<btRigidBody>(info);
        }
        btRigidBody* body = rb->body_.get();
        bool shapeChanged = false;
        if (shapeCollider) {
            shapeChanged = UpdateShape(shapeCollider);
            if (shapeCollider->object_ && shapeCollider->object_ != body) RemoveCollider(shapeCollider);
            shapeCollider->object_ = body;
            shapeCollider->body_ = rb;
        }
        rb->shapeCollider_ = shapeCollider;
        btCollisionShape* shape = shapeCollider ? shapeCollider->shape_.get() : &emptyShape;
        if (body->getCollisionShape() != shape) {
            if (rb->inWorld_) sim->world.removeRigidBody(body);
            rb->inWorld_ = false;
            body->setCollisionShape(shape);
            rb->appliedMass_ = -1;  // the inertia follows the shape
            shapeChanged = false;
        }
        body->setUserPointer(shapeCollider);
        ApplyBodyProperties(rb);
        if (shapeChanged) {
            if (!rb->appliedKinematic_) {
                btVector3 inertia(0, 0, 0);
                shape->calculateLocalInertia(rb->mass_, inertia);
                body->setMassProps(rb->mass_, inertia);
                body->updateInertiaTensor();
            }
        }

        // Pose: a move asked for by code, or wherever game code put the object since the last step.
        Transform* t = rb->transform();
        if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
            if (rb->hasMovePosition_) t->SetPosition(rb->movePosition_);
            if (rb->hasMoveRotation_) t->SetRotation(rb->moveRotation_);
            rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
        }
        Vector3 position;
        Quaternion rotation;
        if (shapeCollider)
            ShapePose(shapeCollider, position, rotation);
        else
            position = t->position(), rotation = t->rotation();
        const bool moved =
            !rb->inWorld_ || !SamePose(position, rotation, rb->placedPosition_, rb->placedRotation_);
        if (moved) {
            body->setWorldTransform(ToBullet(position, rotation));
            // A kinematic body travels from where it was, so the solver sees its speed; anything else jumps.
            if (!rb->inWorld_ || !rb->appliedKinematic_)
                body->setInterpolationWorldTransform(body->getWorldTransform());
            rb->placedPosition_ = position;
            rb->placedRotation_ = rotation;
            if (!rb->appliedKinematic_) body->activate(true);
        }
        bool refilter = shapeChanged;
        if (shapeCollider) {
            const int layer = shapeCollider->sceneObject()->layer();
            refilter |=
                layer != shapeCollider->layer_ || shapeCollider->isTrigger() != shapeCollider->trigger_;
            shapeCollider->layer_ = layer;
            shapeCollider->trigger_ = shapeCollider->isTrigger();
            SetResponse(body, !shapeCollider->trigger_);
        }
        if (!rb->inWorld_) {
            sim->world.addRigidBody(body);
            rb->inWorld_ = true;
            rb->appliedGravity_ = !rb->useGravity_;
            ApplyBodyProperties(rb);
            if (!rb->appliedKinematic_) {
                body->setLinearVelocity(ToBullet(rb->velocity_));
                body->setAngularVelocity(ToBullet(rb->angularVelocity_));
            }
        } else {
            if (moved) {
                if (rb->appliedKinematic_)
                    PlaceKinematicBox(body);
                else
                    sim->world.updateSingleAabb(body);
                sim->world.MarkAabbPlaced(body);
            }
            if (refilter) Refilter(body);
        }
        SkipGyroscopicWhenStill(rb);  // once its speed for the step is set
        // Forces asked for before the body was in the world.
        if (!rb->appliedKinematic_ &&
            (rb->pendingForce_.sqrMagnitude() > 0 || rb->pendingImpulse_.sqrMagnitude() > 0)) {
            body->applyCentralForce(ToBullet(rb->pendingForce_));
            body->applyCentralImpulse(ToBullet(rb->pendingImpulse_));
            body->activate(true);
        }
        rb->pendingForce_ = rb->pendingImpulse_ = Vector3::zero();
    }

    // A kinematic body moved by game code mostly moves as far every step (bullets): its box in the
    // broadphase reaches two more such moves ahead, so Bullet sorts it into its tree again every third
    // step rather than every step. Contacts still come from the shapes where they are.
    void PlaceKinematicBox(btRigidBody* body) {
        btVector3 min, max;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), min, max);
        const btVector3 contactMargin(gContactBreakingThreshold, gContactBreakingThreshold,
                                      gContactBreakingThreshold);
        min -= contactMargin;
        max += contactMargin;
        btBroadphaseProxy* proxy = body->getBroadphaseHandle();
        const btVector3 placedMin = proxy->m_aabbMin, placedMax = proxy->m_aabbMax;
        if (placedMin.x() <= min.x() && placedMin.y() <= min.y() && placedMin.z() <= min.z() &&
            max.x() <= placedMax.x() && max.y() <= placedMax.y() && max.z() <= placedMax.z()) {
            // Still inside: the same box again, which keeps it among Bullet's moving shapes.
            sim->broadphase.setAabb(proxy, placedMin, placedMax, &sim->dispatcher);
            return;
        }
        const btVector3 step =
            body->getWorldTransform().getOrigin() - body->getInterpolationWorldTransform().getOrigin();
        const btScalar squaredSize = (max - min).length2();
        // A jump rather than a move, or a box Bullet's own placing refuses (it takes the body out).
        if (!(4 * step.length2() <= squaredSize && squaredSize < btScalar(1e12))) {
            sim->world.updateSingleAabb(body);
            return;
        }
        // A little over two, so rounding cannot cut the second move short.
        const btVector3 ahead = step * 2.05f;
        for (int axis = 0; axis < 3; ++axis) (ahead[axis] > 0 ? max : min)[axis] += ahead[axis];
        sim->broadphase.setAabb(proxy, min, max, &sim->dispatcher);
    }

    void SetResponse(btCollisionObject* object, bool respond) {
        const int old = object->getCollisionFlags();
        const int flags = respond ? old & ~btCollisionObject::CF_NO_CONTACT_RESPONSE
                                  : old | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (flags == old) return;
        object->setCollisionFlags(flags);
        responseChanged = true;
    }

    void SyncCollider(Collider* c) {
        if (c->body_ && c->body_->shapeCollider_ == c) return;  // its body placed it
        if (!c->enabled() || c->IsDestroying() || !Simulated(c->sceneObject())) {
            RemoveCollider(c);
            return;
        }
        Rigidbody* body = c->GetComponentInParent<Rigidbody>();
        if (body && (body->IsDestroying() || !body->inWorld_)) body = nullptr;
        const bool shapeChanged = UpdateShape(c);
        if (!c->ownObject_) {
            c->ownObject_ = std::make_unique<btCollisionObject>();
            c->ownObject_->setUserPointer(c);
        }
        btCollisionObject* object = c->ownObject_.get();
        if (shapeChanged || object->getCollisionShape() != c->shape_.get())
            object->setCollisionShape(c->shape_.get());
        Vector3 position;
        Quaternion rotation;
        ShapePose(c, position, rotation);
        const int layer = c->sceneObject()->layer();
        const bool refilter = c->object_ && (shapeChanged || layer != c->layer_ ||
                                             c->isTrigger() != c->trigger_ || body != c->body_);
        c->layer_ = layer;
        c->trigger_ = c->isTrigger();
        c->body_ = body;
        SetResponse(object, !c->trigger_);
        if (!c->object_) {
            object->setWorldTransform(ToBullet(position, rotation));
            c->placedPosition_ = position;
            c->placedRotation_ = rotation;
            sim->world.addCollisionObject(object);
            sim->world.updateSingleAabb(object);  // with the contact margin, as every later placing
            c->object_ = object;
            return;
        }
        if (!SamePose(position, rotation, c->placedPosition_, c->placedRotation_)) {
            object->setWorldTransform(ToBullet(position, rotation));
            c->placedPosition_ = position;
            c->placedRotation_ = rotation;
            sim->world.updateSingleAabb(object);
        }
        if (refilter) Refilter(object);
    }

    void Sync() {
        changed = false;
        RefreshLayerMatrix();
        syncedFrame = Time::frameCount();
        syncedStep = steps;
        for (size_t i = 0; i < bodies.size(); ++i) SyncBody(bodies[i]);
        for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(colliders[i]);
    }

    // Dynamic bodies' new poses go back to their objects.
    void WriteBack() {
        for (Rigidbody* rb : bodies) {
            if (!rb->inWorld_ || rb->appliedKinematic_ || !rb->body_->isActive()) continue;
            const btTransform& pose = rb->body_->getWorldTransform();
            Vector3 position = FromBullet(pose.getOrigin());
            const Quaternion rotation = FromBullet(pose.getRotation());
            Transform* t = rb->transform();
            if (Collider* c = rb->shapeCollider_; c && c->center().sqrMagnitude() > 0)
                position = position - rotation * Vector3::Scale(c->center(), t->lossyScale());
            t->SetPositionAndRotation(position, rotation);
            // What the next step will read back, so an untouched object does not count as moved.
            if (rb->shapeCollider_)
                ShapePose(rb->shapeCollider_, rb->placedPosition_, rb->placedRotation_);
            else
                rb->placedPosition_ = t->position(), rb->placedRotation_ = t->rotation();
        }
    }

    // ---- contacts ----------------------------------------------------------------------------------

    static Vector3 VelocityOf(const Collider* c) {
        return c->body_ && c->body_->body_ ? FromBullet(c->body_->body_->getLinearVelocity())
                                           : Vector3::zero();
    }

    // Reads the step's touching pairs, then empties trigger pairs' contacts for the next step (see
    // ForgetTriggerContacts), in the same pass over Bullet's contacts.
    void CollectTouchingPairs() {
        current.clear();
        currentContacts.clear();
        const int manifolds = sim->dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = sim->dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            CollectPair(m, points);
            if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse())
                m->clearManifold();
        }
        std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    }

    void CollectPair(const btPersistentManifold* m, int points) {
        float closest = m->getContactPoint(0).getDistance();
        for (int p = 1; p < points; ++p) closest = std::min(closest, m->getContactPoint(p).getDistance());
        if (closest > kContactOffset) return;
        Collider* a = ColliderOf(m->getBody0());
        Collider* b = ColliderOf(m->getBody1());
        if (!a || !b) return;
        // Bullet's normal points from body1 toward body0; the first collider is the lower id.
        const bool swap = a->id_ > b->id_;
        Collider* first = swap ? b : a;
        Collider* second = swap ? a : b;
        const bool trigger = a->trigger_ || b->trigger_;
        int contactSet = -1;
        if (!trigger) {
            contactSet = int(currentContacts.size());
            ContactSet& set = currentContacts.emplace_back();
            set.relativeVelocity = VelocityOf(second) - VelocityOf(first);
            set.count = std::min(points, Collision::kMaxContacts);
            for (int p = 0; p < set.count; ++p) {
                const btManifoldPoint& mp = m->getContactPoint(p);
                ContactPoint& cp = set.points[p];
                const Vector3 normalTowardA = FromBullet(mp.m_normalWorldOnB);
                cp.normal = swap ? -normalTowardA : normalTowardA;
                cp.point = FromBullet(swap ? mp.getPositionWorldOnA() : mp.getPositionWorldOnB());
                cp.separation = mp.getDistance();
                cp.thisCollider = first;
                cp.otherCollider = second;
            }
        }
        current.push_back({PairKey(a->id_, b->id_), first, second, trigger, contactSet});
    }

    static bool StillThere(const Ref<Collider>& ref) {
        Collider* c = ref.get();
        return c && c->object_ && c->enabled() && !c->IsDestroying() && Simulated(c->sceneObject());
    }

    void AddEvent(ContactKind kind, const Pair& pair, bool withContacts) {
        events.push_back({kind, pair.first, pair.second, withContacts ? pair.contactSet : -1});
    }

    // Enter for new pairs, stay for kept ones, exit for pairs that came apart while both still exist
    // (a collider that left the world, was switched off or destroyed ends its pairs silently).
    void DiffPairs() {
        events.clear();
        size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
                const Pair& gone = previous[i++];
                if (StillThere(gone.first) && StillThere(gone.second))
                    AddEvent(gone.trigger ? ContactKind::TriggerExit : ContactKind::CollisionExit, gone,
                             false);
            } else if (i == previous.size() || current[j].key < previous[i].key) {
                const Pair& added = current[j++];
                AddEvent(added.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter, added,
                         true);
            } else {
                const Pair& kept = current[j++];
                // A pair that changed kind (a collider became a trigger) starts again.
                if (kept.trigger != previous[i].trigger) {
                    AddEvent(previous[i].trigger ? ContactKind::TriggerExit : ContactKind::CollisionExit,
                             previous[i], false);
                    AddEvent(kept.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter, kept,
                             true);
                } else {
                    AddEvent(kept.trigger ? ContactKind::TriggerStay : ContactKind::CollisionStay, kept,
                             true);
                }
                ++i;
            }
        }
    }

    // The objects that hear of a contact of this collider: its own, and its body's when that is another
    // one. Objects without behaviours are passed over before anything is made for them.
    static int Receivers(const Collider* self, SceneObject* (&objects)[2]) {
        int count = 0;
        auto add = [&](SceneObject* o) {
            const ComponentType& behaviourType = Behaviour::StaticType();
            for (const auto& component : o->components())
                if (component->type().IsA(behaviourType)) {
                    objects[count++] = o;
                    return;
                }
        };
        add(self->sceneObject());
        if (const Rigidbody* rb = self->body_; rb && rb->sceneObject() != self->sceneObject())
            add(rb->sceneObject());
        return count;
    }

    Collision MakeCollision(const ContactEvent& e, bool asFirst) const {
        Collision k;
        Collider* other = asFirst ? e.second.get() : e.first.get();
        k.collider = other;
        k.rigidbody = other ? other->body_ : nullptr;
        if (e.contactSet < 0) return k;
        const ContactSet& set = previousContacts[e.contactSet];
        k.relativeVelocity = asFirst ? set.relativeVelocity : -set.relativeVelocity;
        k.contactCount = set.count;
        for (int p = 0; p < set.count; ++p) {
            ContactPoint cp = set.points[p];
            if (!asFirst) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
            k.contacts[p] = cp;
        }
        return k;
    }

    void DispatchEvents() {
        dispatching = true;
        for (const ContactEvent& e : events) {
            for (int side = 0; side < 2; ++side) {
                Collider* self = side == 0 ? e.first.get() : e.second.get();
                if (!self) break;
                SceneObject* objects[2];
                const int count = Receivers(self, objects);
                if (count == 0) continue;
                // A side with someone to tell hears of it only while both are still there: an earlier hook
                // may have destroyed or switched off either.
                if (!StillThere(e.first) || !StillThere(e.second)) break;
                Collider* other = side == 0 ? e.second.get() : e.first.get();
                const Ref<SceneObject> second(count > 1 ? objects[1] : nullptr);
                auto send = [&](auto&& sender, const auto& what) {
                    sender(objects[0], what);
                    if (SceneObject* o = second.get()) sender(o, what);
                };
                switch (e.kind) {
                    case ContactKind::TriggerEnter:
                        send(SendTriggerEnter, other);
                        break;
                    case ContactKind::TriggerStay:
                        send(SendTriggerStay, other);
                        break;
                    case ContactKind::TriggerExit:
                        send(SendTriggerExit, other);
                        break;
                    case ContactKind::CollisionEnter:
                        send(SendCollisionEnter, MakeCollision(e, side == 0));
                        break;
                    case ContactKind::CollisionStay:
                        send(SendCollisionStay, MakeCollision(e, side == 0));
                        break;
                    case ContactKind::CollisionExit:
                        send(SendCollisionExit, MakeCollision(e, side == 0));
                        break;
                }
            }
        }
        dispatching = false;
    }

    // Bullet keeps contact points from earlier steps and only drops those that drift apart; a trigger
    // crossed by a moving shape would keep a stale deep point, so trigger pairs start afresh each step.
    // The last step already emptied its trigger pairs; only a shape that became a trigger since then
    // can bring old points along.
    void ForgetTriggerContacts() {
        if (!responseChanged) return;
        responseChanged = false;
        const int manifolds = sim->dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = sim->dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() > 0 &&
                (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()))
                m->clearManifold();
        }
    }

    // Queries between steps sync only when something may have changed since the last sync.
    void SyncForQuery() {
        if (changed || syncedFrame != Time::frameCount() || syncedStep != steps) Sync();
    }

    void Step(float dt) {
        ++steps;
        Sync();
        ForgetTriggerContacts();
        if (dt > 0) sim->world.stepSimulation(dt, 0, dt);
        WriteBack();
        CollectTouchingPairs();
        DiffPairs();
        previous.swap(current);  // the callbacks read this step's contacts from `previous`
        previousContacts.swap(currentContacts);
        DispatchEvents();
    }
};

// ---- the public face -------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: colliders freed while the program ends still sign out safely.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Reset() {
    Impl& w = *impl_;
    w.changed = true;
    for (Collider* c : w.colliders) w.RemoveCollider(c);
    for (Rigidbody* b : w.bodies) w.RemoveBody(b);
    w.gravity = kDefaultGravity;
    w.sim = std::make_unique<Impl::Simulation>(&w.filter, w.gravity);
    w.previous.clear();
    w.current.clear();
    w.previousContacts.clear();
    w.currentContacts.clear();
    w.events.clear();
    w.ignoredPairs.clear();
    SetGravity(kDefaultGravity);
}

void PhysicsWorld::Step(float dt) {
    if (impl_->dispatching) {
        Debug::LogError("A physics step was asked for inside a contact callback; it is skipped");
        return;
    }
    impl_->Step(dt);
}

void PhysicsWorld::Sync() {
    impl_->Sync();
}

void PhysicsWorld::NoteChange() {
    impl_->changed = true;
}

bool PhysicsWorld::LayersCollide(int layer1, int layer2) const {
    return LayerCollisionMatrix::Collides(layer1, layer2);
}

void PhysicsWorld::SetLayersCollide(int layer1, int layer2, bool collide) {
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) {
        Debug::LogError("Layer numbers must be between 0 and 31 (" + std::to_string(layer1) + ", " +
                        std::to_string(layer2) + ")");
        return;
    }
    LayerCollisionMatrix::SetCollides(layer1, layer2, collide);
    impl_->RefreshLayerMatrix();
}

void PhysicsWorld::SetIgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    auto& list = impl_->ignoredPairs;
    const uint64_t key = PairKey(a->id_, b->id_);
    auto it = std::lower_bound(list.begin(), list.end(), key);
    const bool present = it != list.end() && *it == key;
    if (ignore && !present) list.insert(it, key);
    if (!ignore && present) list.erase(it);
    impl_->Refilter(a->object_);
    impl_->Refilter(b->object_);
}

bool PhysicsWorld::IsIgnoringCollision(const Collider* a, const Collider* b) const {
    return a && b && impl_->Ignored(a, b);
}

Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    impl_->gravity = gravity;
    impl_->sim->world.setGravity(ToBullet(gravity));
    for (Rigidbody* rb : impl_->bodies)
        if (rb->body_ && rb->useGravity_) rb->body_->setGravity(ToBullet(gravity));
}

const std::vector<PhysicsWorld::ContactEvent>& PhysicsWorld::lastStepEvents() const {
    return impl_->events;
}

void PhysicsWorld::Track(Collider* collider) {
    impl_->changed = true;
    collider->id_ = impl_->nextId++;
    impl_->colliders.push_back(collider);
}

void PhysicsWorld::Untrack(Collider* collider) {
    impl_->changed = true;
    impl_->RemoveCollider(collider);
    std::erase(impl_->colliders, collider);
    // Its forgotten pairs go with it.
    std::erase_if(impl_->ignoredPairs, [id = uint64_t(collider->id_)](uint64_t key) {
        return (key >> 32) == id || (key & 0xffffffffu) == id;
    });
}

void PhysicsWorld::Track(Rigidbody* body) {
    impl_->changed = true;
    body->id_ = impl_->nextId++;
    impl_->bodies.push_back(body);
}

void PhysicsWorld::Untrack(Rigidbody* body) {
    impl_->changed = true;
    impl_->RemoveBody(body);
    std::erase(impl_->bodies, body);
    // Colliders that moved with it are static until the next step finds their new body, if any.
    for (Collider* c : impl_->colliders)
        if (c->body_ == body) c->body_ = nullptr;
}

// ---- queries ---------------------------------------------------------------------------------------

namespace {

// Layer, trigger flag and liveness are read as they are now, so a query right after an object was
// switched off or moved to another layer already sees that.
bool Accepts(const btCollisionObject* object, int layerMask, QueryTriggerInteraction triggers) {
    const Collider* c = ColliderOf(object);
    if (!c || !c->enabled() || c->IsDestroying() || !Simulated(c->sceneObject())) return false;
    if (triggers == QueryTriggerInteraction::Ignore && c->isTrigger()) return false;
    const int layer = c->sceneObject()->layer();
    return layer >= 0 && layer < 32 && (layerMask & (1 << layer));
}

// A Bullet query callback that only looks at colliders on the mask's layers (and triggers when asked).
template <class Callback>
struct LayerFiltered : Callback {
    int mask;
    QueryTriggerInteraction triggers;
    template <class... Args>
    LayerFiltered(int m, QueryTriggerInteraction t, Args&&... args)
        : Callback(std::forward<Args>(args)...), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
};

using ClosestRay = LayerFiltered<btCollisionWorld::ClosestRayResultCallback>;
using AllRays = LayerFiltered<btCollisionWorld::AllHitsRayResultCallback>;

struct ClosestSweep : LayerFiltered<btCollisionWorld::ClosestConvexResultCallback> {
    using LayerFiltered::LayerFiltered;
    // Shapes the sphere starts in are not hits.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        if (result.m_hitFraction <= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

struct Overlaps : LayerFiltered<btCollisionWorld::ContactResultCallback> {
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    Overlaps(const btCollisionObject* p, int m, QueryTriggerInteraction t) : LayerFiltered(m, t), probe(p) {}
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 1e-4f) return 0;
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        Collider* c = ColliderOf(other);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

RaycastHit MakeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal,
                   const Vector3& origin) {
    RaycastHit hit;
    hit.collider = ColliderOf(object);
    hit.point = FromBullet(point);
    hit.normal = FromBullet(normal).normalized();
    hit.distance = Vector3::Distance(origin, hit.point);
    return hit;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 d = direction.normalized();
    if (d == Vector3::zero() || maxDistance <= 0) return false;
    impl_->SyncForQuery();
    const btVector3 from = ToBullet(origin), to = ToBullet(origin + d * RayLength(maxDistance));
    ClosestRay ray(layerMask, triggers, from, to);
    impl_->sim->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    hit = MakeHit(ray.m_collisionObject, ray.m_hitPointWorld, ray.m_hitNormalWorld, origin);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    const Vector3 d = direction.normalized();
    if (d == Vector3::zero() || maxDistance <= 0) return hits;
    impl_->SyncForQuery();
    const btVector3 from = ToBullet(origin), to = ToBullet(origin + d * RayLength(maxDistance));
    AllRays ray(layerMask, triggers, from, to);
    impl_->sim->world.rayTest(from, to, ray);
    for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
        RaycastHit hit =
            MakeHit(ray.m_collisionObjects[i], ray.m_hitPointWorld[i], ray.m_hitNormalWorld[i], origin);
        // A mesh can be crossed more than once: keep each collider's nearest crossing.
        auto same = std::find_if(hits.begin(), hits.end(),
                                 [&](const RaycastHit& h) { return h.collider == hit.collider; });
        if (same == hits.end())
            hits.push_back(hit);
        else if (hit.distance < same->distance)
            *same = hit;
    }
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 d = direction.normalized();
    if (d == Vector3::zero() || maxDistance <= 0 || radius <= 0) return false;
    impl_->SyncForQuery();
    const float length = RayLength(maxDistance);
    const btTransform from = ToBullet(origin, Quaternion::identity());
    const btTransform to = ToBullet(origin + d * length, Quaternion::identity());
    btSphereShape sphere(radius);
    ClosestSweep sweep(layerMask, triggers, from.getOrigin(), to.getOrigin());
    impl_->sim->world.convexSweepTest(&sphere, from, to, sweep, 0);
    if (!sweep.hasHit()) return false;
    hit = MakeHit(sweep.m_hitCollisionObject, sweep.m_hitPointWorld, sweep.m_hitNormalWorld, origin);
    hit.distance = sweep.m_closestHitFraction * length;  // how far the sphere's centre travelled
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    if (radius < 0) return {};
    impl_->SyncForQuery();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBullet(center, Quaternion::identity()));
    Overlaps overlaps(&probe, layerMask, triggers);
    impl_->sim->world.contactTest(&probe, overlaps);
    return std::move(overlaps.found);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation, int layerMask,
                                                QueryTriggerInteraction triggers) {
    impl_->SyncForQuery();
    btBoxShape box(ToBullet(Vector3::Max(halfExtents, Vector3::zero())));
    box.setMargin(0);
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(ToBullet(center, orientation));
    Overlaps overlaps(&probe, layerMask, triggers);
    impl_->sim->world.contactTest(&probe, overlaps);
    return std::move(overlaps.found);
}

}  // namespace engine
