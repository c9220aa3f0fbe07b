// Bullets as the trajectories use them: firing keeps the bullet's own full copy of the firer's record,
// the live copy has an independent record, the start step picks the flight by move type with its
// landing, and the ends: cancelled, dead after its delay, and the removal actions.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/combat/motion.h"
#include "game/combat/projectile.h"
#include "game/combat/unit.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using MoveType = BaseProjectile::MoveType;

// A receiver that changes the record it is handed, as monsters do.
class ArmouredUnit : public Unit {
    KORVANE_COMPONENT(ArmouredUnit, Unit)

public:
    // Changes the record in place, then keeps the pointer it was handed. The addition comes before
    // the reduction, so 100 becomes 150 and then 120; a second unit hit with the same record
    // starts from 120.
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override {
        damageInfo->SetAddDamage(50);
        damageInfo->SetDecreaseDamage(0.2f);
        seen.push_back(damageInfo);
    }
    std::vector<Infos::DamageInfoPtr> seen;
};

// Makes a parent for the bullets, a fire point and the firer's record for each test. Shell builds
// a template and FireAt clones its bullet from it, so a test has to hold the returned template
// while it fires.
class ProjectileTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bullets_ = SceneObject::Create("Bullets")->transform();
        point_ = SceneObject::Create("FirePoint")->transform();
        // Three different non-zero coordinates, so a bullet left at the origin or with two axes
        // swapped fails the position checks.
        point_->SetPosition({1, 2, 3});
        firer_ = Infos::DamageInfo::Create();
        firer_->Damage = 100;
        // The hit test relies on CheckingCritical turning a copy of this record critical, while
        // the flag here stays false.
        firer_->Critical = 100;
        firer_->Atker = Infos::ObjectType::Player;
    }
    void TearDown() override {
        // The time scale is global, so it goes back to 1 before the next test runs.
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    // The JSON keys must match the component's field names letter for letter, odd spellings
    // included. The caller owns the template that comes back.
    std::unique_ptr<engine::Template> Shell(const char* moveType, float destoryDealyTime = 0) {
        engine::Json json = {{"name", "Shell"},
                             {"components",
                              {{{"type", "Bullet"},
                                {"moveType", moveType},
                                {"motion", "."},
                                {"knockBackPower", 0.5},
                                {"destoryDealyTime", destoryDealyTime}},
                               {{"type", "Motion"}}}}};
        auto made = engine::Template::FromJson(json, "test shell");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(made);
        return made;
    }
    // Behind the record's neighbours stand a DestroyTime of 10, a Speed of 1, layer 3 and
    // isRotationY off. The target is a position here, not a Transform, so the bullet comes out
    // with ignoreTarget set.
    Bullet* FireAt(const engine::Template& shell, const Vector3& target, const Vector3& dir = {1, 0, 0}) {
        return Bullet::Clone(bullets_, dir, target, shell.root()->GetComponent<Bullet>(), point_, nullptr, 10, 1, firer_, 3,
                             false);
    }

    engine::Transform* bullets_ = nullptr;
    engine::Transform* point_ = nullptr;
    Infos::DamageInfoPtr firer_;
};

TEST_F(ProjectileTest, FiringSetsTheBulletUpWithItsOwnRecord) {
    auto shell = Shell("Gravity");
    Bullet* bullet = FireAt(*shell, {5, 0, 5}, {0, 0, 2});
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->transform()->parent(), bullets_);
    EXPECT_EQ(bullet->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(bullet->BulletFiredPoint.get(), point_);
    EXPECT_EQ(bullet->bulletTargetPosition, Vector3(5, 0, 5));
    EXPECT_TRUE(bullet->ignoreTarget);
    // The direction keeps its length of 2; firing does not normalise it.
    EXPECT_EQ(bullet->direction, Vector3(0, 0, 2));
    EXPECT_FLOAT_EQ(bullet->Speed, 1);
    EXPECT_FLOAT_EQ(bullet->DestroyTime, 10);
    EXPECT_EQ(bullet->sceneObject()->layer(), 3);
    ASSERT_NE(bullet->DmgInfo, nullptr);
    EXPECT_NE(bullet->DmgInfo, firer_);
    EXPECT_EQ(bullet->DmgInfo->Atker, Infos::ObjectType::Player) << "a full copy keeps the attacker";

    // The cast gives the null a pointer type, which picks the overload that aims at a Transform.
    // This call also passes a start position in place of a fire point, so BulletFiredPoint stays
    // null.
    Bullet* fromPoint = Bullet::Clone(bullets_, {1, 0, 0}, static_cast<engine::Transform*>(nullptr),
                                      shell->root()->GetComponent<Bullet>(), Vector3(7, 1, 0), nullptr, -1, 2, firer_, 0, true);
    EXPECT_EQ(fromPoint->BulletFiredPoint.get(), nullptr);
    EXPECT_EQ(fromPoint->transform()->position(), Vector3(7, 1, 0));
    EXPECT_TRUE(fromPoint->isRotationY);

    // Opened before the call so that it catches the error. A null record yields no bullet at all
    // rather than one without damage.
    engine::LogCapture log;
    EXPECT_EQ(Bullet::Clone(bullets_, {1, 0, 0}, Vector3(), shell->root()->GetComponent<Bullet>(), point_, nullptr, 1,
                            1, nullptr, 0, false),
              nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "without a damage record"));
}

TEST_F(ProjectileTest, ABulletsHitLeavesTheFirersRecordAndItsSiblings) {
    auto shell = Shell("Gravity");
    Bullet* first = FireAt(*shell, {5, 0, 0});
    // Fired before any hit lands. If the two bullets shared a record, this one would read 136 at
    // the end instead of 100.
    Bullet* sibling = FireAt(*shell, {5, 0, 0});
    auto* monster = SceneObject::Create("Monster")->AddComponent<ArmouredUnit>();
    auto* another = SceneObject::Create("Monster2")->AddComponent<ArmouredUnit>();

    first->DmgInfo->CheckingCritical();
    monster->SetHit(first->DmgInfo);
    another->SetHit(first->DmgInfo);
    EXPECT_EQ(monster->seen[0], another->seen[0]) << "within one flight every unit gets the bullet's record";
    // The hits add up within one flight: 100 + 50 = 150, times 0.8 is 120 after the first unit;
    // 120 + 50 = 170, times 0.8 is 136 after the second.
    EXPECT_FLOAT_EQ(first->DmgInfo->Damage, ((100 + 50) * 0.8f + 50) * 0.8f);
    EXPECT_TRUE(first->DmgInfo->GetIsCritical());

    EXPECT_FLOAT_EQ(firer_->Damage, 100);
    EXPECT_FALSE(firer_->GetIsCritical());
    EXPECT_FLOAT_EQ(sibling->DmgInfo->Damage, 100);
    EXPECT_FALSE(sibling->DmgInfo->GetIsCritical());
}

TEST_F(ProjectileTest, ALiveCopyHasAnIndependentClonedRecord) {
    auto shell = Shell("Gravity");
    Bullet* source = FireAt(*shell, {5, 0, 0});
    // Lets the source fall away from the fire point, so the position check below tells a copy of
    // the live bullet from one fired afresh.
    engine::Engine::Get().RunFrames(3);
    // FireAt left this off, so finding it on in the copy proves the value came from the live
    // source and not from the template.
    source->isRotationY = true;
    Bullet* copy = Bullet::Clone(source, source->DmgInfo);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), bullets_);
    EXPECT_EQ(copy->transform()->position(), source->transform()->position());
    EXPECT_NE(copy->DmgInfo, source->DmgInfo);
    EXPECT_EQ(copy->DmgInfo->Atker, Infos::ObjectType::None) << "Clone drops the attacker";
    EXPECT_FLOAT_EQ(copy->Speed, source->Speed);
    EXPECT_EQ(copy->direction, source->direction);
    EXPECT_FLOAT_EQ(copy->DestroyTime, source->DestroyTime);
    EXPECT_TRUE(copy->isRotationY);
    // Halves the copy's damage to 50; the source must still read 100.
    copy->DmgInfo->SetDecreaseDamage(0.5f);
    EXPECT_FLOAT_EQ(source->DmgInfo->Damage, 100);

    // Redirects a bullet that already exists: move type, target position, direction and
    // ignoreTarget are replaced in one call.
    copy->Init_RunTime(MoveType::Howitzer_Mine, {3, 0, 3}, {0, 0, 1}, true);
    EXPECT_EQ(copy->moveType, MoveType::Howitzer_Mine);
    EXPECT_EQ(copy->GetBulletTargetPos(), Vector3(3, 0, 3));
    EXPECT_EQ(copy->direction, Vector3(0, 0, 1));
    EXPECT_TRUE(copy->ignoreTarget);

    // There is no list until the first child is added, so callers have to check for null.
    EXPECT_EQ(source->GetChildBullets(), nullptr);
    source->AddChildBullet(copy);
    // Adding the same bullet twice is deliberate: the list does not filter duplicates and ends up
    // with two entries.
    source->AddChildBullet(copy);
    ASSERT_NE(source->GetChildBullets(), nullptr);
    EXPECT_EQ(source->GetChildBullets()->size(), 2u);
}

TEST_F(ProjectileTest, StartStepPicksTheFlightByMoveType) {
    auto gravity = Shell("Gravity");
    Bullet* falls = FireAt(*gravity, {0, 0, 0});
    // The start step runs in the first frame, not inside Clone, so the values it works out can be
    // read from here on.
    engine::Engine::Get().RunFrames(1);
    EXPECT_FLOAT_EQ(falls->effectiveKnockBackPower(), 0.05f) << "a tenth of the template's power";
    EXPECT_FLOAT_EQ(falls->knockBackPower, 0.5f) << "the template value stays";
    // The fire point is at height 2; the tolerance covers the small drop of the first step.
    EXPECT_NEAR(falls->startPos.y, 2, 0.01f) << "where it started (after the fall's first step)";
    engine::Engine::Get().RunFrames(120);
    EXPECT_TRUE(falls->randing) << "lands and stays";
    EXPECT_FALSE(falls->sceneObject()->IsDestroying());

    auto mine = Shell("Howitzer_Mine");
    Bullet* lies = FireAt(*mine, {4, 0, 3});
    engine::Engine::Get().RunFrames(150);
    ASSERT_TRUE(lies->randing);
    // Landing and ending are separate states: a mine has randing set while destroyed stays false.
    EXPECT_FALSE(lies->destroyed);
    EXPECT_EQ(lies->transform()->rotation(), engine::Quaternion::identity()) << "lies flat";

    auto howitzer = Shell("Howitzer");
    // Held by Ref because this bullet is removed during the run. A Ref tests false once its object
    // is gone, where a raw pointer would dangle.
    engine::Ref<Bullet> dies = FireAt(*howitzer, {4, 0, 3});
    engine::Engine::Get().RunFrames(150);
    EXPECT_FALSE(dies) << "dies on landing";

    auto doubleArc = Shell("Howitzer_Double");
    Bullet* noTarget = Bullet::Clone(bullets_, {1, 0, 0}, static_cast<engine::Transform*>(nullptr),
                                     doubleArc->root()->GetComponent<Bullet>(), point_, nullptr, 10, 1, firer_, 0, false);
    engine::Engine::Get().RunFrames(30);
    EXPECT_EQ(noTarget->transform()->position(), Vector3(1, 2, 3)) << "a two-hop arc needs a target";

    auto ground = Shell("Ground");
    // Takes x and z from the fire point at (1, 2, 3), not from the target at the origin; the
    // height alone changes.
    Bullet* placed = FireAt(*ground, {0, 0, 0});
    engine::Engine::Get().RunFrames(1);
    EXPECT_EQ(placed->transform()->position(), Vector3(1, 0, 3)) << "no floor below: onto y 0";

    engine::LogCapture log;
    // Has neither a Motion component nor a motion entry, unlike the templates from Shell. The
    // capture is already open, so it covers both the firing and the first frame.
    engine::Json bare = {{"name", "Bare"}, {"components", {{{"type", "Bullet"}, {"moveType", "ZigZag"}}}}};
    auto noMotion = engine::Template::FromJson(bare, "bare shell");
    FireAt(*noMotion, {0, 0, 0});
    engine::Engine::Get().RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no trajectory"));
}

TEST_F(ProjectileTest, EndsAndRemovalActions) {
    auto shell = Shell("Diractional", 0.5f);
    // A zero direction keeps the bullet at the fire point, so the reported removal position can be
    // compared exactly.
    Bullet* cancelled = FireAt(*shell, {0, 0, 0}, Vector3::zero());
    int removed = 0;
    Vector3 removedAt;
    cancelled->DeadAfterAction = [&] { ++removed; };
    cancelled->DeadAfterAction_DestoryPosition = [&](const Vector3& p) { removedAt = p; };
    // Taken before the cancel, because the raw pointer may no longer be used after the next frame.
    engine::Ref<Bullet> cancelledRef = cancelled;
    // Sets destroyed and the ending at once, while the object itself goes in the next frame. The
    // template's 0.5 s delay does not apply to this ending.
    cancelled->OnAnnulment();
    EXPECT_TRUE(cancelled->destroyed);
    EXPECT_EQ(cancelled->ending(), BaseProjectile::Ending::Annulled);
    engine::Engine::Get().RunFrames(1);
    EXPECT_FALSE(cancelledRef) << "removed at once";
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(removedAt, Vector3(1, 2, 3));

    engine::Ref<Bullet> dead = FireAt(*shell, {0, 0, 0}, Vector3::zero());
    // The same template, but this ending waits out the delay: the bullet outlives 12 frames and is
    // gone after 42.
    dead->OnDead(Vector3::zero());
    EXPECT_EQ(dead->ending(), BaseProjectile::Ending::Dead);
    engine::Engine::Get().RunFrames(12);
    EXPECT_TRUE(dead) << "still there during its removal delay";
    engine::Engine::Get().RunFrames(30);
    EXPECT_FALSE(dead);
}

TEST_F(ProjectileTest, StraightFlights) {
    auto straight = Shell("Diractional");
    Bullet* flies = FireAt(*straight, {0, 0, 0}, {0, 0, 1});
    // Gets the start step out of the way, so the three measured frames hold nothing but flight.
    engine::Engine::Get().RunFrames(1);
    const Vector3 start = flies->transform()->position();
    engine::Engine::Get().RunFrames(3, 0.02f);
    EXPECT_EQ(flies->transform()->position(), start + Vector3(0, 0, 3 * 0.02f)) << "speed 1, three steps";

    auto accelerating = Shell("Diractional_Acc");
    Bullet* speeds = FireAt(*accelerating, {0, 0, 0}, {0, 0, 1});
    // Set after firing and before the first frame, so it replaces the speed of 1 that FireAt
    // passes.
    speeds->Speed = 10;
    engine::Engine::Get().RunFrames(1, 0.02f);
    // The fire point's z is 3, so subtracting it leaves the distance flown.
    const float firstZ = speeds->transform()->position().z - 3;
    engine::Engine::Get().RunFrames(1, 0.02f);
    const float secondZ = speeds->transform()->position().z - 3 - firstZ;
    // After one step the speed is 10 / 50 = 0.2, which over 0.02 s gives 0.004. The next step runs
    // at 0.4 and covers 0.008, twice as far.
    EXPECT_NEAR(firstZ, 10 * 0.02f * 0.02f, 1e-5f) << "from rest, a fiftieth of full speed after one step";
    EXPECT_NEAR(secondZ, 2 * firstZ, 1e-5f);

    engine::Ref<Bullet> sinks = FireAt(*straight, {0, 0, 0}, {0, -1, 0});
    // From height 2, one step of 150 × 0.02 = 3 ends at -1.
    sinks->Speed = 150;  // three units a step: below the floor at once
    engine::Engine::Get().RunFrames(2, 0.02f);
    EXPECT_FALSE(sinks) << "a straight bullet below y 0 dies";
}

TEST_F(ProjectileTest, LifetimeAndDelayedActionsStopWhilePaused) {
    auto shell = Shell("Diractional");
    engine::Ref<Bullet> bullet = FireAt(*shell, {0, 0, 0}, Vector3::zero());
    int called = 0;
    bullet->DelayAction(0.5f, [&] { ++called; });
    // Shorter than the 10 s lifetime given by FireAt, so this is the timer that ends the bullet
    // here.
    bullet->DestoryDealy(1);
    engine::Engine::Get().RunFrames(15);
    bullet->IsPause = true;
    // Longer than the 65 unpaused frames that are enough for both timers, so a timer that kept
    // counting would have run out here.
    engine::Engine::Get().RunFrames(120);
    EXPECT_TRUE(bullet);
    EXPECT_EQ(called, 0);
    bullet->IsPause = false;
    // At sixty frames a second, 15 + 20 frames make about 0.58 s: past the action at 0.5 s, short
    // of the removal at 1 s. The last 30 bring it to about 1.08 s.
    engine::Engine::Get().RunFrames(20);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(bullet);
    engine::Engine::Get().RunFrames(30);
    ASSERT_FALSE(bullet);
}

}  // namespace
