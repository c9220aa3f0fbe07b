/*
 * Checks queries, contacts, forces and layer rules of the physics layer over Bullet. Each test
 * places boxes without a body and balls with one, runs frames of 0.02 s that each make one physics
 * step, and compares positions and contact counts with numbers worked out by hand. ContactLog
 * records what an object hears, and StepMover shifts an object by its transform in every step, so
 * a body is moved by game code while the solver may push it back. Collision rules by layer are
 * shared state, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Writes down the contacts its object hears of.
class ContactLog : public Behaviour {
    KORVANE_COMPONENT(ContactLog, Behaviour)

public:
    int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
    int collisionEnters = 0, collisionStays = 0, collisionExits = 0;
    // A copy of the first contact only, so it must not be read while collisionEnters is 0.
    Collision firstCollision;
    // Called after the count has gone up, so a hook that waits for the third stay compares
    // triggerStays with 3.
    std::function<void(Collider*)> onTriggerStay;

    void OnTriggerEnter(Collider*) override { ++triggerEnters; }
    void OnTriggerStay(Collider* other) override {
        ++triggerStays;
        if (onTriggerStay) onTriggerStay(other);
    }
    void OnTriggerExit(Collider*) override { ++triggerExits; }
    void OnCollisionEnter(const Collision& c) override {
        // The old count is compared, so the record is kept from the first contact and later ones
        // do not replace it.
        if (collisionEnters++ == 0) firstCollision = c;
    }
    void OnCollisionStay(const Collision&) override { ++collisionStays; }
    void OnCollisionExit(const Collision&) override { ++collisionExits; }
};

// Moves its object by its transform every physics step, as monsters and bullets move.
class StepMover : public Behaviour {
    KORVANE_COMPONENT(StepMover, Behaviour)

public:
    Vector3 velocity;
    // At a velocity of 5 and a step of 0.02 s this moves 0.1 a step, the figure that the step
    // counts in the tests are built on. The direction is not turned with the object: a mover
    // rotated by 30 degrees still travels along x.
    void OnPhysicsStep() override { transform()->Translate(velocity * Time::deltaTime(), true); }
};

class PhysicsTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PhysicsWorld::Get().Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        PhysicsWorld::Get().Reset();
    }
    // One physics step a frame.
    static void Steps(int count) { Frames(count, 0.02f); }

    // The size is the full edge length: a box at z = 10 with a depth of 1 has its near face at
    // 9.5. There is no Rigidbody, so it acts as a fixed obstacle.
    static SceneObject* Box(const std::string& name, Vector3 position, Vector3 size,
                            const char* layer = "Default") {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition(position);
        o->SetLayer(LayerMask::NameToLayer(layer));
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    static SceneObject* Ball(const std::string& name, Vector3 position, float radius, bool kinematic) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition(position);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* body = o->AddComponent<Rigidbody>();
        body->SetKinematic(kinematic);
        // Gravity is off so that only the test's own movement and the solver change the position;
        // tests about falling turn it on again.
        body->SetUseGravity(false);
        return o;
    }
};

TEST_F(PhysicsTest, RaysHitTheFirstWallOnTheirLayersAtItsDistance) {
    SceneObject* wall = Box("Wall", {0, 0, 10}, {4, 4, 1}, "Wall");
    SceneObject* far = Box("Far", {0, 0, 20}, {4, 4, 1}, "Default");
    const int wallLayer = LayerMask::GetMask({"Wall"});
    struct Case {
        const char* what;
        int mask;
        float maxDistance;
        SceneObject* expected;
        float distance;
    };
    // The wall's near face is at 10 - 0.5 = 9.5 and the far one's at 20 - 0.5 = 19.5. A ray of 9.4
    // ends 0.1 before the wall, and a mask of 0 admits no layer at all.
    const Case cases[] = {
        {"every layer", Physics::kAllLayers, Physics::kInfinity, wall, 9.5f},
        {"only the wall's layer", wallLayer, Physics::kInfinity, wall, 9.5f},
        {"the wall's layer ignored", ~wallLayer, Physics::kInfinity, far, 19.5f},
        {"too short to reach", Physics::kAllLayers, 9.4f, nullptr, 0},
        {"no layer", 0, Physics::kInfinity, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.collider->sceneObject(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along z, so the hit's z equals its distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    }
}

TEST_F(PhysicsTest, RaycastAllSphereCastAndOverlapsSeeTheSameWalls) {
    SceneObject* near = Box("Near", {0, 0, 10}, {4, 4, 1});
    SceneObject* far = Box("Far", {0, 0, 20}, {4, 4, 1});
    SceneObject* zone = Box("Zone", {0, 0, 15}, {4, 4, 2});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);

    // The boxes were made in the order near, far, zone, so getting near, zone, far shows that hits
    // are sorted by distance. Triggers are included unless the caller says otherwise.
    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->sceneObject(), near);
    EXPECT_EQ(all[1].collider->sceneObject(), zone);
    EXPECT_EQ(all[2].collider->sceneObject(), far);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, Physics::kAllLayers,
                                  QueryTriggerInteraction::Ignore)
                  .size(),
              2u);

    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->sceneObject(), near);
    // The distance is how far the sphere's centre travels: its front touches the face at 9.5 when
    // the centre is at 9.5 - 0.5 = 9.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);
    // A sphere cast passes beside a wall that a ray along its edge would miss only by the radius.
    EXPECT_TRUE(Physics::SphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, hit));
    // At x = 2.3 the line runs 0.3 outside the wall's edge at 2, which a radius of 0.5 reaches and
    // a ray does not.
    EXPECT_FALSE(Physics::Raycast({2.3f, 0, 0}, {0, 0, 1}));

    // From 9.1 the sphere reaches z = 9.6, past the face at 9.5; from 8.9 it reaches only 9.4.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 9.1f}, 0.5f),
              std::vector<Collider*>{near->GetComponent<Collider>()});
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 8.9f}, 0.5f).empty());
    // The box is given by half extents: 5 each way from z = 15 covers 10 to 20 and so touches all
    // three. Taken as a full size it would cover 12.5 to 17.5 and find the zone alone.
    EXPECT_EQ(Physics::OverlapBox({0, 0, 15}, {1, 1, 5}).size(), 3u);
    EXPECT_EQ(Physics::OverlapBox({0, 0, 15}, {1, 1, 5}, Quaternion::identity(), Physics::kAllLayers,
                                  QueryTriggerInteraction::Ignore)
                  .size(),
              2u);
}

TEST_F(PhysicsTest, ABodyPassingThroughATriggerEntersStaysEveryStepAndExitsOnce) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    // 0.1 a step from x = -4.95: inside (|x| < 1.5) at the 30 steps from x = -1.45 to 1.45.
    SceneObject* ball = Ball("Ball", {-4.95f, 0, 0}, 0.5f, true);
    auto* ballLog = ball->AddComponent<ContactLog>();
    ball->AddComponent<StepMover>()->velocity = {5, 0, 0};

    Steps(100);
    for (ContactLog* log : {zoneLog, ballLog}) {
        EXPECT_EQ(log->triggerEnters, 1);
        // The first of the 30 steps inside is the enter and brings no stay of its own, which
        // leaves 29.
        EXPECT_EQ(log->triggerStays, 29);
        EXPECT_EQ(log->triggerExits, 1);
        // Passing through a trigger must not be reported as a collision too.
        EXPECT_EQ(log->collisionEnters, 0);
    }
}

TEST_F(PhysicsTest, AKinematicBodyThatTurnsBackOrJumpsStillEntersAndExitsATriggerOnce) {
    SceneObject* zone = Box("Zone", {-3, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    SceneObject* ball = Ball("Ball", {0, 0, 0}, 0.5f, true);
    auto* mover = ball->AddComponent<StepMover>();

    mover->velocity = {5, 0, 0};  // away from the zone, then back through it
    // The ball goes from x = 0 to 2. It touches the zone only while its centre lies between -4.5
    // and -1.5, so nothing has been entered yet.
    Steps(20);
    EXPECT_EQ(log->triggerEnters, 0);
    mover->velocity = {-5, 0, 0};
    // Ends at x = 2 - 10 = -8, beyond the far side, so the whole zone has been crossed once.
    Steps(100);
    EXPECT_EQ(log->triggerEnters, 1);
    EXPECT_EQ(log->triggerExits, 1);

    mover->velocity = {};  // into the zone at one go, and out again
    const int staysBefore = log->triggerStays;
    ball->transform()->SetPosition({-3, 0, 0});
    Steps(3);
    EXPECT_EQ(log->triggerEnters, 2);
    // Of the three steps after the jump, the first enters and the other two stay.
    EXPECT_EQ(log->triggerStays, staysBefore + 2);
    ball->transform()->SetPosition({20, 0, 0});
    Steps(2);
    EXPECT_EQ(log->triggerExits, 2);
}

TEST_F(PhysicsTest, ABodyMovedIntoAWallByItsTransformIsPushedOutAndHearsTheWallsNormal) {
    SceneObject* wall = Box("Wall", {2, 0, 0}, {1, 4, 4}, "Wall");
    wall->SetTag("Wall");
    auto* wallLog = wall->AddComponent<ContactLog>();
    SceneObject* monster = Ball("Monster", {0, 0, 0}, 0.5f, false);
    auto* log = monster->AddComponent<ContactLog>();
    monster->AddComponent<StepMover>()->velocity = {5, 0, 0};

    // Unhindered, 60 steps of 0.1 would carry it to x = 6. The wall's face is at 1.5, so the ball
    // first touches with its centre at 1 and is pushed back after every further move.
    Steps(60);
    ASSERT_GE(log->collisionEnters, 1);
    const Collision& hit = log->firstCollision;
    EXPECT_EQ(hit.collider->sceneObject(), wall);
    EXPECT_TRUE(hit.sceneObject()->CompareTag("Wall"));
    ASSERT_GE(hit.contactCount, 1);
    // The normal points from the other object towards the one that hears it, so the monster gets
    // -1 and the wall gets +1 for the same contact.
    EXPECT_NEAR(hit.GetContact(0).normal.x, -1, 1e-3f);
    EXPECT_NEAR(hit.GetContact(0).point.x, 1.5f, 0.15f);
    // The wall hears the same contact from its side.
    ASSERT_GE(wallLog->collisionEnters, 1);
    EXPECT_NEAR(wallLog->firstCollision.GetContact(0).normal.x, 1, 1e-3f);
    EXPECT_EQ(wallLog->firstCollision.rigidbody, monster->GetComponent<Rigidbody>());
    // Without the solver it would be at x = 6 by now.
    EXPECT_LT(monster->transform()->position().x, 1.25f);
    // The ball needs about 10 steps to reach the wall, so some 50 of the 60 are left for stays
    // while it keeps pressing.
    EXPECT_GT(log->collisionStays, 30);
}

TEST_F(PhysicsTest, AStaticWallMovedByGameCodeBlocksAtItsNewPlace) {
    SceneObject* wall = Box("Wall", {2, 0, 20}, {1, 4, 4}, "Wall");
    Steps(10);  // long enough for Bullet to take it for a shape that stays put
    // The wall has no body and no mover, so setting its transform is the only sign of the move. If
    // the old place at z = 20 were kept, the monster would walk on to x = 6.
    wall->transform()->SetPosition({2, 0, 0});
    SceneObject* monster = Ball("Monster", {0, 0, 0}, 0.5f, false);
    auto* log = monster->AddComponent<ContactLog>();
    monster->AddComponent<StepMover>()->velocity = {5, 0, 0};

    Steps(60);
    ASSERT_GE(log->collisionEnters, 1);
    EXPECT_EQ(log->firstCollision.collider->sceneObject(), wall);
    EXPECT_LT(monster->transform()->position().x, 1.25f);
}

TEST_F(PhysicsTest, SwitchingOffPlayerAgainstWallPassLetsTheRobotThrough) {
    const int player = LayerMask::NameToLayer("Player"), wallPass = LayerMask::NameToLayer("Wall_Pass");
    SceneObject* wall = Box("Wall_Pass", {2, 0, 0}, {1, 4, 4}, "Wall_Pass");
    wall->SetTag("Wall_Pass");
    SceneObject* robot = SceneObject::Create("Robot");
    robot->SetLayer(player);
    robot->AddComponent<CapsuleCollider>()->SetRadius(0.5f);
    auto* body = robot->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    robot->AddComponent<StepMover>()->velocity = {5, 0, 0};

    // 40 steps are 4 units of travel, which would take the robot well past the wall if it did not
    // block.
    Steps(40);
    EXPECT_LT(robot->transform()->position().x, 1.25f);

    Physics::IgnoreLayerCollision(player, wallPass);
    // The layers are asked for in the other order on purpose: the rule holds for a pair, whichever
    // comes first.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(wallPass, player));
    Steps(40);
    EXPECT_GT(robot->transform()->position().x, 4.0f);

    // Switched back on, the wall blocks again from the other side.
    Physics::IgnoreLayerCollision(player, wallPass, false);
    // The robot is now near x = 5, and 60 steps back would end near -1. The wall's far face at 2.5
    // plus the radius of 0.5 should stop it at 3, with 0.25 allowed for the solver.
    robot->GetComponent<StepMover>()->velocity = {-5, 0, 0};
    Steps(60);
    EXPECT_GT(robot->transform()->position().x, 2.75f);
}

TEST_F(PhysicsTest, AnIgnoredColliderPairPassesWhileOthersStillTouch) {
    SceneObject* wall = Box("Wall", {2, 0, 0}, {1, 4, 4});
    SceneObject* ghost = Ball("Ghost", {0, 1, 0}, 0.5f, false);
    SceneObject* solid = Ball("Solid", {0, -1, 0}, 0.5f, false);
    ghost->AddComponent<StepMover>()->velocity = {5, 0, 0};
    solid->AddComponent<StepMover>()->velocity = {5, 0, 0};
    // Ignores this one pair of colliders and not their layers. The two balls are 2 apart in
    // height, so they do not touch each other, and both face the same wall, which is 4 high.
    Physics::IgnoreCollision(ghost->GetComponent<Collider>(), wall->GetComponent<Collider>());
    Steps(60);
    EXPECT_GT(ghost->transform()->position().x, 5.0f);
    EXPECT_LT(solid->transform()->position().x, 1.25f);
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodies) {
    SceneObject* ball = Ball("Ball", {0, 10, 0}, 0.5f, false);
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetUseGravity(true);
    Steps(10);
    const Vector3 before = ball->transform()->position();
    // The speed is compared too, since a body that kept its place but lost its speed would start
    // its fall afresh when time runs again.
    const Vector3 speed = body->velocity();
    ASSERT_LT(before.y, 10.0f);

    Time::SetTimeScale(0);
    Steps(30);
    EXPECT_EQ(ball->transform()->position(), before);
    EXPECT_EQ(body->velocity(), speed);

    Time::SetTimeScale(1);
    Steps(1);
    EXPECT_LT(ball->transform()->position().y, before.y);
}

TEST_F(PhysicsTest, EachForceModeChangesVelocityByItsOwnRule) {
    struct Case {
        ForceMode mode;
        Vector3 amount;  // each gives a 2 kg body 1 unit a second in one 0.02 s step
    };
    const Case cases[] = {
        {ForceMode::Force, {100, 0, 0}},
        {ForceMode::Acceleration, {50, 0, 0}},
        {ForceMode::Impulse, {2, 0, 0}},
        {ForceMode::VelocityChange, {1, 0, 0}},
    };
    // The four amounts come to the same change: 100 / 2 kg * 0.02 s = 1 for a force, 50 * 0.02 s =
    // 1 for an acceleration, 2 / 2 kg = 1 for an impulse, and 1 taken directly for a velocity
    // change.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SceneObject* ball = Ball("Ball", {0, 0, 0}, 0.5f, false);
        auto* body = ball->GetComponent<Rigidbody>();
        body->SetMass(2);
        Steps(1);
        body->AddForce(c.amount, c.mode);
        Steps(1);
        EXPECT_NEAR(body->velocity().x, 1, 1e-4f);
        Steps(1);  // a force lasts one step; the speed stays
        EXPECT_NEAR(body->velocity().x, 1, 1e-4f);
        // The next case puts its ball on the same spot, where a leftover one would collide with it
        // and spoil the speed.
        DestroyImmediate(ball);
    }
}

TEST_F(PhysicsTest, AKinematicBodyMovedByItsTransformReportsItsSpeed) {
    // Unturned bodies take the world's short way to their speed; turned ones Bullet's general one.
    for (const Quaternion& turn : {Quaternion::identity(), Quaternion::Euler(0, 30, 0)}) {
        SceneObject* ball = Ball("Mover", {0, 0, 0}, 0.5f, true);
        ball->transform()->SetRotation(turn);
        ball->AddComponent<StepMover>()->velocity = {5, 0, 0};
        Steps(10);
        const Vector3 v = ball->GetComponent<Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, 5, 1e-3f);
        EXPECT_NEAR(v.y, 0, 1e-4f);
        EXPECT_NEAR(v.z, 0, 1e-4f);
    }
}

TEST_F(PhysicsTest, FrozenAxesAndKinematicMovesHoldTheirRules) {
    SceneObject* ball = Ball("Ball", {0, 5, 0}, 0.5f, false);
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetUseGravity(true);
    body->SetConstraints(RigidbodyConstraints::FreezePositionY);
    body->SetVelocity({1, 0, 0});
    // 50 steps are one second, so a speed of 1 gives x = 1, while gravity finds the y axis frozen.
    Steps(50);
    EXPECT_NEAR(ball->transform()->position().y, 5, 1e-4f);
    EXPECT_NEAR(ball->transform()->position().x, 1, 1e-3f);

    // A kinematic body moved with MovePosition gets there at the next step and pushes a dynamic one.
    SceneObject* pusher = Ball("Pusher", {-3, 0, 0}, 0.5f, true);
    // The centres are 1.1 apart and the radii add up to 1, so the two start without touching.
    SceneObject* pushed = Ball("Pushed", {-1.9f, 0, 0}, 0.5f, false);
    auto* pusherBody = pusher->GetComponent<Rigidbody>();
    pusherBody->MovePosition({-2.5f, 0, 0});
    // MovePosition only notes the target; the transform has to stay as it was until a step runs.
    EXPECT_NEAR(pusher->transform()->position().x, -3, 1e-5f);
    Steps(1);
    EXPECT_NEAR(pusher->transform()->position().x, -2.5f, 1e-5f);
    Steps(5);
    // With the pusher at -2.5 the pushed ball is clear from x = -1.5 on; 0.1 is left for the
    // solver to finish.
    EXPECT_GT(pushed->transform()->position().x, -1.6f);  // no longer overlapping the pusher
}

TEST_F(PhysicsTest, TheProjectsLayerMatrixDecidesWhatTouchesEvenWhenChangedBehindTheWorld) {
    // The project's bullets of one side pass through each other.
    const int bullet = LayerMask::NameToLayer("PlayerBullet");
    // The rest of the test means nothing unless the project's matrix keeps this pair apart to
    // begin with.
    ASSERT_FALSE(LayerCollisionMatrix::Collides(bullet, bullet));
    SceneObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, "PlayerBullet");
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    SceneObject* shot = Ball("Shot", {0, 0, 0}, 0.5f, true);
    shot->SetLayer(bullet);
    Steps(3);
    EXPECT_EQ(log->triggerEnters, 0);

    // Set on the matrix itself and not through Physics. The overlap that has been there all along
    // must now count as new: one enter and, over three steps, two stays.
    LayerCollisionMatrix::SetCollides(bullet, bullet, true);
    Steps(3);
    EXPECT_EQ(log->triggerEnters, 1);
    EXPECT_EQ(log->triggerStays, 2);
    LayerCollisionMatrix::SetCollides(bullet, bullet, false);  // the project's rule again
    Steps(3);
    EXPECT_EQ(log->triggerStays, 2);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(bullet, LayerMask::NameToLayer("Monster")));
}

TEST_F(PhysicsTest, DestroyingOrSwitchingOffAnObjectInsideATriggerEndsItsStaysSafely) {
    enum class End { Destroy, DestroyImmediate, Deactivate, DisableCollider };
    for (End end : {End::Destroy, End::DestroyImmediate, End::Deactivate, End::DisableCollider}) {
        SCOPED_TRACE(int(end));
        SceneObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
        zone->GetComponent<BoxCollider>()->SetTrigger(true);
        auto* zoneLog = zone->AddComponent<ContactLog>();
        SceneObject* visitor = Ball("Visitor", {0, 0, 0}, 0.5f, true);
        auto* visitorLog = visitor->AddComponent<ContactLog>();
        // Ends the contact from inside its own callback, while the step's contacts are being
        // delivered. The hook refers to locals of this loop pass, which works because the zone
        // that holds it is destroyed before the pass ends.
        zoneLog->onTriggerStay = [&, end](Collider* other) {
            if (zoneLog->triggerStays != 3) return;
            switch (end) {
                case End::Destroy:
                    Destroy(other->sceneObject());
                    break;
                case End::DestroyImmediate:
                    DestroyImmediate(other->sceneObject());
                    break;
                case End::Deactivate:
                    other->sceneObject()->SetActive(false);
                    break;
                case End::DisableCollider:
                    other->SetEnabled(false);
                    break;
            }
        };
        Steps(10);
        EXPECT_EQ(zoneLog->triggerEnters, 1);
        // The enter comes in step 1 and the stays in steps 2 to 4; the six steps that remain must
        // add nothing, and the contact ends without an exit.
        EXPECT_EQ(zoneLog->triggerStays, 3);
        EXPECT_EQ(zoneLog->triggerExits, 0);
        // The visitor's log went with its object in the two destroy cases, so it may be read only
        // in the others.
        if (end == End::Deactivate || end == End::DisableCollider) {
            // The test leaves open which side hears first, so the visitor may or may not have got
            // the third stay before the contact was ended.
            EXPECT_LE(visitorLog->triggerStays, 3);
        }
        DestroyImmediate(zone);
        if (end == End::Deactivate || end == End::DisableCollider) DestroyImmediate(visitor);
        // One more step with both objects gone, so that anything the world still held for the pair
        // would be used here.
        Steps(1);
    }
}

TEST_F(PhysicsTest, AnExceptionInAContactHookIsLoggedAndTheOtherSideStillHears) {
    class Thrower : public Behaviour {
    public:
        void OnTriggerEnter(Collider*) override { throw std::runtime_error("bad contact"); }
    };
    SceneObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    zone->AddComponent(std::make_unique<Thrower>());
    SceneObject* visitor = Ball("Visitor", {0, 0, 0}, 0.5f, true);
    auto* log = visitor->AddComponent<ContactLog>();
    // Two steps give the visitor an enter and a stay, so the zone's exception neither cuts off the
    // other side nor drops the pair.
    Steps(2);
    EXPECT_EQ(log->triggerEnters, 1);
    EXPECT_EQ(log->triggerStays, 1);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsLayerActiveStateAndEnabledFlag) {
    SceneObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 1}, "Wall");
    const int wallMask = LayerMask::GetMask({"Wall"});
    // The mask lets only the Wall layer through, so moving the object to another layer hides it
    // from this ray. No frame runs between the first checks: layer, active state and enabled flag
    // have to count at once.
    auto rayHits = [&] { return Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, wallMask); };
    EXPECT_TRUE(rayHits());
    wall->SetLayer(LayerMask::NameToLayer("Default"));
    EXPECT_FALSE(rayHits());
    wall->SetLayer(LayerMask::NameToLayer("Wall"));
    wall->SetActive(false);
    EXPECT_FALSE(rayHits());
    wall->SetActive(true);
    wall->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(rayHits());
    wall->GetComponent<Collider>()->SetEnabled(true);
    // Moves made by game code are seen from the next frame on.
    wall->transform()->SetPosition({10, 0, 5});
    Frames(1);
    EXPECT_FALSE(rayHits());
    wall->transform()->SetPosition({0, 0, 5});
    wall->transform()->SetLocalScale({1, 1, 3});  // now 3 deep: its near face is at z = 3.5
    Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    // The bounds follow the scale: a depth of 1 times 3.
    EXPECT_NEAR(wall->GetComponent<Collider>()->bounds().size().z, 3, 1e-3f);
    DestroyImmediate(wall);
    EXPECT_FALSE(rayHits());
}

TEST_F(PhysicsTest, ATemplateCanLeaveAColliderSwitchedOff) {
    auto wallTemplate = Template::FromJson(
        Json{{"name", "Wall"},
             {"position", {0, 0, 5}},
             {"components",
              Json::array({Json{{"type", "BoxCollider"}, {"enabled", false}, {"size", {4, 4, 1}}}})}},
        "wall");
    ASSERT_TRUE(wallTemplate);
    // The flag in the template has to hold from the moment the object is made, as the ray is cast
    // before any frame.
    SceneObject* wall = Instantiate(*wallTemplate);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // The collider exists although it came switched off, so enabling it is enough and the ray
    // finds it at once.
    wall->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
