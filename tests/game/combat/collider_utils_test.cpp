// The battle's collider utilities in a headless scene with real physics (1/60 s frames, 0.02 s steps):
// the contact relay's stay rhythm per collider, its timed window and rotation locks, the splash, the
// blocker, the kill volume, the slowing beam and the clinging patch.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/collider_check.h"
#include "game/combat/collider_helpers.h"
#include "game/combat/fx_projectile.h"
#include "game/combat/splash_hit.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// Places trigger areas and small kinematic bodies near each other, steps the physics, and checks
// what the collider components did to them. The units are recording subclasses: their overrides
// store each hit, stun or slow without calling the base class, so the lists show both how often
// and with what values a unit was reached. Contacts come about while frames run, so a test moves
// an object, calls Frames and only then reads the result. Where the moment of contact matters, the
// patch test calls OnTriggerEnter itself.
class StunnableMonster : public Monster {
    KORVANE_COMPONENT(StunnableMonster, Monster)

public:
    // The record is stored by value, so later changes to the shared one do not alter what was
    // noted here.
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override { hits.push_back(*damageInfo); }
    void SetStun(float seconds) override { stuns.push_back(seconds); }
    std::vector<Infos::DamageInfo> hits;
    std::vector<float> stuns;
};

// Stands in for the player's robot and keeps each slow as a pair of ratio and timer, in the order
// of the SetSlowBeam arguments.
class TestRobot : public RoboPlayer {
    KORVANE_COMPONENT(TestRobot, RoboPlayer)

public:
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override { hits.push_back(*damageInfo); }
    void SetSlowBeam(float ratio, float timer) override { slows.push_back({ratio, timer}); }
    std::vector<Infos::DamageInfo> hits;
    std::vector<std::pair<float, float>> slows;
};

class ColliderUtilsTest : public korvane_test::EngineTest {
protected:
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    // A small moving body (kinematic, so triggers see it) at a place.
    static SceneObject* Visitor(const char* name, const Vector3& at) {
        SceneObject* o = SceneObject::Create(name);
        // The place is set before the collider and the body exist, so the visitor does not first
        // appear at the origin, where several of the areas stand.
        o->transform()->SetPosition(at);
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        o->AddComponent<engine::Rigidbody>()->SetKinematic(true);
        return o;
    }
    // The area has no body of its own and relies on the visitor's for contacts. It is made at the
    // origin; a test that wants it elsewhere moves it before running a frame.
    static SceneObject* Area(const char* name, float radius) {
        SceneObject* o = SceneObject::Create(name);
        auto* sphere = o->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetTrigger(true);
        return o;
    }
};

TEST_F(ColliderUtilsTest, StayCallsComeAtOnceThenEveryCyclePerCollider) {
    SceneObject* area = Area("Hazard", 2);
    auto* check = area->AddComponent<ColliderCheck>();
    check->stayTriggerCycle = 0.1f;  // five steps
    std::map<std::string, int> calls;
    check->stayTriggerAction = [&](engine::Collider* c) {
        // Calls are counted by object name, so visitors in one test need different names.
        ++calls[c->sceneObject()->name()];
        return false;
    };
    // Both visitors start 10 units out, well beyond the radius of 2, so the test decides when each
    // one enters.
    SceneObject* first = Visitor("First", {10, 0, 0});
    SceneObject* second = Visitor("Second", {-10, 0, 0});
    Frames(1);
    first->transform()->SetPosition({0.5f, 0, 0});
    Frames(1);  // the step that finds it inside
    const int atEntry = calls["First"];
    EXPECT_EQ(atEntry, 1) << "a call at once";
    Frames(15);  // 0.25 s: five more steps, about two cycles
    const int beforeSecond = calls["First"];
    EXPECT_GE(beforeSecond, 2);
    second->transform()->SetPosition({-0.5f, 0, 0});
    Frames(30);  // 0.5 s: five cycles for the first, whoever else stands inside
    // Half a second at a cycle of 0.1 s gives five calls, with one more or less allowed because
    // frames and physics steps do not line up. If both colliders drove one timer, the first would
    // get clearly more.
    EXPECT_NEAR(calls["First"] - beforeSecond, 5, 1) << "the second collider does not speed up the first";
    EXPECT_NEAR(calls["Second"], 1 + 5, 1);

    first->transform()->SetPosition({10, 0, 0});
    Frames(6);
    // The count is read after the visitor has been outside for 6 frames, so the single call added
    // below can come only from its return.
    const int gone = calls["First"];
    first->transform()->SetPosition({0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(calls["First"], gone + 1) << "back in: a call at once again";
}

TEST_F(ColliderUtilsTest, TimedWindowAndItsRestart) {
    SceneObject* area = Area("Laser", 1);
    auto* check = area->AddComponent<ColliderCheck>();
    // The window has the collider off for 0.3 s and then on for 0.2 s, that is until 0.5 s. The
    // checks at 0.2, 0.4 and 0.6 s fall inside each of the three stretches.
    check->offsetLifeTime = true;
    check->colliderStartOffset = 0.3f;
    check->colliderEndOffset = 0.2f;
    // Adding the component to an active object has already enabled it with its default values.
    // Switching the object off and on starts the window with the values just set.
    area->SetActive(false);
    area->SetActive(true);
    auto* collider = area->GetComponent<engine::Collider>();
    Frames(12);  // 0.2 s
    EXPECT_FALSE(collider->enabled());
    Frames(12);  // 0.4 s
    EXPECT_TRUE(collider->enabled());
    Frames(12);  // 0.6 s
    EXPECT_FALSE(collider->enabled());

    area->SetActive(false);
    area->SetActive(true);
    Frames(24);  // on again at 0.4 s into the new window
    EXPECT_TRUE(collider->enabled());
    // This restart comes while the collider is on. It must go off at once and wait the full 0.3 s
    // again: still off at 0.2 s, on at 0.4 s.
    area->SetActive(false);
    area->SetActive(true);
    EXPECT_FALSE(collider->enabled()) << "a re-enable mid-window starts it over";
    Frames(12);
    EXPECT_FALSE(collider->enabled()) << "the old window does not switch it on";
    Frames(12);
    EXPECT_TRUE(collider->enabled());
}

TEST_F(ColliderUtilsTest, RotationLocksHoldXAndZWhileYTurns) {
    SceneObject* beam = SceneObject::Create("Beam");
    // The angles are set before the component is added, so 10 and 20 are what it finds and holds.
    // Y has no lock and follows the later turn to 70.
    beam->transform()->SetEulerAngles({10, 0, 20});
    auto* check = beam->AddComponent<ColliderCheck>();
    check->ignoreRotationX = true;
    check->ignoreRotationZ = true;
    Frames(1);
    beam->transform()->SetEulerAngles({40, 70, 50});
    Frames(1);
    const Vector3 euler = beam->transform()->eulerAngles();
    EXPECT_NEAR(euler.x, 10, 0.1f);
    EXPECT_NEAR(euler.y, 70, 0.1f);
    EXPECT_NEAR(euler.z, 20, 0.1f);
}

TEST_F(ColliderUtilsTest, SplashHitsEveryOtherUnitOnceWithoutCritical) {
    auto record = Infos::DamageInfo::Create();
    // A value that must not show up in any hit: the splash works from BasicAtk and AddRangeAtk,
    // here (40 + 10) * 0.5 = 25.
    record->Damage = 999;
    record->BasicAtk = 40;
    record->AddRangeAtk = 10;
    record->DmgType = Infos::DamageType::Critical;

    auto makeMonster = [](const char* name, const Vector3& at) {
        SceneObject* o = Visitor(name, at);
        return o->AddComponent<StunnableMonster>();
    };
    StunnableMonster* direct = makeMonster("Direct", {0.5f, 0, 0});
    StunnableMonster* twoColliders = makeMonster("Big", {-0.5f, 0, 0});
    // Both colliders of this unit lie within the burst, so it would be hit twice if the splash
    // counted colliders instead of units.
    twoColliders->sceneObject()->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    StunnableMonster* outside = makeMonster("Far", {20, 0, 0});

    SceneObject* burst = Area("Burst", 2);
    auto* splash = burst->AddComponent<SplashHit>();
    // The direct target stands well inside the radius, so this id alone spares it. It is set
    // before any frame runs, since the hits come with the first contacts.
    splash->dontTargetHashCode = direct->GetInstanceID();
    splash->Init(record, 0.5f, 0.2f, nullptr);
    Frames(3);
    EXPECT_TRUE(direct->hits.empty()) << "the unit hit directly is skipped";
    ASSERT_EQ(twoColliders->hits.size(), 1u) << "once per unit, however many colliders";
    EXPECT_FLOAT_EQ(twoColliders->hits[0].Damage, (40 + 10) * 0.5f);
    EXPECT_EQ(twoColliders->hits[0].DmgType, Infos::DamageType::Basic);
    EXPECT_TRUE(outside->hits.empty());
    EXPECT_FLOAT_EQ(record->Damage, 999) << "the source record is left alone";

    auto stun = Infos::DamageInfo::Create();
    stun->DmgType = Infos::DamageType::Stun;
    stun->CommonValue = 1.5f;
    // The robot and the monster stand equally close to the second burst, so only their kind can
    // explain the different outcome. They are 30 units from the first burst to keep the two
    // splashes apart.
    SceneObject* robotObject = Visitor("Robot", {30, 0.5f, 0});
    auto* robot = robotObject->AddComponent<TestRobot>();
    StunnableMonster* stunned = makeMonster("Stunned", {30, -0.5f, 0});
    SceneObject* stunBurst = Area("StunBurst", 2);
    stunBurst->transform()->SetPosition({30, 0, 0});
    stunBurst->AddComponent<SplashHit>()->Init(stun, 0.5f, 0.2f, nullptr);
    Frames(3);
    EXPECT_TRUE(robot->hits.empty()) << "a stun splash leaves the robot alone";
    // The length of the stun is the record's CommonValue, 1.5, passed on unscaled by the 0.5 given
    // to Init.
    EXPECT_EQ(stunned->stuns, std::vector<float>{1.5f});
    EXPECT_TRUE(stunned->hits.empty());
}

TEST_F(ColliderUtilsTest, BlockerKillVolumeAndSlowBeam) {
    {
        // Each block has its own objects, and the trigger areas stand at x = 50 and x = 80,
        // because objects from earlier blocks remain in the scene. The log capture ends with its
        // block.
        engine::LogCapture log;
        SceneObject* parent = SceneObject::Create("NoUnit");
        SceneObject* child = SceneObject::Create("Shield");
        child->transform()->SetParent(parent->transform());
        child->AddComponent<engine::SphereCollider>();
        child->AddComponent<CollisionBlocker>();
        Frames(1);
        EXPECT_TRUE(log.Contains("CollisionBlocker : unit이 없음!"));
    }
    {
        SceneObject* parent = Visitor("Owner", {0, 0, 0});
        parent->AddComponent<Unit>();
        SceneObject* child = SceneObject::Create("Shield");
        child->transform()->SetParent(parent->transform());
        auto* shield = child->AddComponent<engine::SphereCollider>();
        child->AddComponent<CollisionBlocker>();
        Frames(1);
        // The blocker finds the Unit on its parent and switches off contacts between that unit's
        // collider and its own, so the shield does not push against its owner.
        EXPECT_TRUE(engine::Physics::GetIgnoreCollision(parent->GetComponent<engine::Collider>(), shield));
    }
    {
        engine::LogCapture log;
        SceneObject* volume = Area("OutOfArena", 1);
        volume->transform()->SetPosition({50, 0, 0});
        volume->AddComponent<ExistObjectManager>();
        SceneObject* runaway = Visitor("Runaway", {50, 0, 0});
        auto* monster = runaway->AddComponent<StunnableMonster>();
        Frames(2);
        EXPECT_TRUE(monster->destroyed);
        EXPECT_TRUE(log.Contains("<color=#FF0000>Runaway</color>"));
    }
    {
        SceneObject* beam = Area("SlowBeam", 1);
        beam->transform()->SetPosition({80, 0, 0});
        auto* slow = beam->AddComponent<HitAction_SlowTarget>();
        SceneObject* robotObject = Visitor("Robot", {80, 0, 0.3f});
        robotObject->SetTag("Player");
        auto* robot = robotObject->AddComponent<TestRobot>();
        // The decoy carries the same tag and is just as near the beam's centre, but it is a
        // Monster. The tag alone is therefore not enough to be slowed.
        SceneObject* decoy = Visitor("Decoy", {80, 0, -0.3f});
        decoy->SetTag("Player");
        auto* decoyUnit = decoy->AddComponent<StunnableMonster>();
        Frames(2);
        // Two frames inside the beam still give a single call.
        ASSERT_EQ(robot->slows.size(), 1u);
        EXPECT_EQ(robot->slows[0], std::make_pair(slow->ratio, slow->timer));
        EXPECT_TRUE(decoyUnit->stuns.empty());
    }
}

TEST_F(ColliderUtilsTest, PatchHomesThenClingsAndTicks) {
    engine::Json json = {{"name", "Patch"}, {"components", {{{"type", "FxProjectile_Patch"}}}}};
    auto shell = engine::Template::FromJson(json, "test patch");
    // The prototype belongs to the shell, so the shell must live as long as patches are being
    // cloned from it.
    const auto* prototype = shell->root()->GetComponent<FxProjectile_Patch>();

    SceneObject* target = SceneObject::Create("Target");
    target->transform()->SetPosition({10, 0, 0});
    engine::Ref<FxProjectile_Patch> lonely =
        FxProjectile_Patch::Clone_Patch(prototype, {1, 0, 0}, {0, 0, 0}, 1, 0.5f, target->transform(), 1, 0.2f, 7);
    ASSERT_TRUE(lonely);
    Frames(15);
    EXPECT_GT(lonely->transform()->position().x, 0.1f) << "homes on its target";
    // The two waits add up to 45 frames, 0.75 s, which is past the lifetime of 0.5 s. The target
    // at x = 10 is still far away, so it is time that ends this patch.
    Frames(30);
    EXPECT_FALSE(lonely) << "ends with its lifetime";

    SceneObject* robotObject = Visitor("Robot", {0, 0, 0});
    robotObject->SetTag("Player");
    auto* robot = robotObject->AddComponent<TestRobot>();
    SceneObject* head = SceneObject::Create("Head");
    head->transform()->SetParent(robotObject->transform());
    head->transform()->SetLocalPosition({0, 1, 0});
    // The head point has to be set before the patch clings, because the patch sits there and not
    // at the robot's own position: here one unit above it.
    robot->headPoint = head->transform();
    SceneObject* other = Visitor("OtherPlayer", {5, 0, 0});
    other->SetTag("Player");
    auto* otherRobot = other->AddComponent<TestRobot>();

    // The lifetime of 10 s is far longer than the clinging time of 0.5 s, so the end seen below
    // comes from the clinging.
    engine::Ref<FxProjectile_Patch> patch =
        FxProjectile_Patch::Clone_Patch(prototype, {1, 0, 0}, {3, 0, 0}, 0, 10, target->transform(), 0.5f, 0.2f, 7);
    Frames(1);
    // The patch starts at x = 3, out of the robot's reach, so the contact is made by hand and the
    // ticks can be counted from a known frame.
    patch->OnTriggerEnter(robotObject->GetComponent<engine::Collider>());
    ASSERT_TRUE(patch->clinging());
    Frames(1);  // the first step after clinging
    ASSERT_EQ(robot->hits.size(), 1u);
    EXPECT_FLOAT_EQ(robot->hits[0].Damage, 7);
    EXPECT_EQ(robot->hits[0].AtkType, Infos::AtkType::Melee);
    EXPECT_EQ(patch->transform()->position(), head->transform()->position());
    patch->OnTriggerEnter(other->GetComponent<engine::Collider>());
    EXPECT_TRUE(otherRobot->hits.empty());
    EXPECT_EQ(patch->patchUnit.get(), robot) << "clinging, it ignores triggers";
    Frames(30);  // 0.5 s of clinging in all
    EXPECT_FALSE(patch);
    // A tick every 0.2 s from the start of clinging gives 0, 0.2 and 0.4; the next, at 0.6, would
    // fall after the end at 0.5.
    EXPECT_EQ(robot->hits.size(), 3u) << "at 0, 0.2 and 0.4 s";

    // This one may cling for 5 s, so within the few frames that follow neither its clinging time
    // nor its lifetime can end it. The loss of the head is the one cause left.
    engine::Ref<FxProjectile_Patch> headless =
        FxProjectile_Patch::Clone_Patch(prototype, {1, 0, 0}, {3, 0, 0}, 0, 10, target->transform(), 5, 0.2f, 7);
    Frames(1);
    headless->OnTriggerEnter(robotObject->GetComponent<engine::Collider>());
    engine::Destroy(head);
    Frames(3);
    EXPECT_FALSE(headless) << "its head point gone, the patch ends";
}

}  // namespace
