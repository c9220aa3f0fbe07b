// Trajectories on the fixed 0.02 s step: the target arc and where it ends, the two-hop and split arcs,
// zig-zag legs, free fall, the after-cross burst (on time, on an early death, never when cancelled),
// the boomerang's return and its frame-rate independent braking, holding while paused, and pitching.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/combat/motion.h"
#include "game/combat/projectile.h"
#include "game/framework/robo_resources.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Time;
using engine::Vector3;
using MoveType = BaseProjectile::MoveType;

// A bullet with a trajectory of the given kind beside it; its model is a child.
std::unique_ptr<engine::Template> BulletTemplate(const char* moveType, const char* motionType,
                                                 engine::Json motionFields = engine::Json::object()) {
    // The fields arrive by value, so adding the type here leaves the caller's object alone. They
    // become the second component, next to the Bullet.
    motionFields["type"] = motionType;
    engine::Json json = {
        {"name", "Shell"},
        {"components",
         {{{"type", "Bullet"}, {"moveType", moveType}, {"motion", "."}, {"projectileCollider", "Model"}},
          motionFields}},
        {"children", {{{"name", "Model"}}}},
    };
    // A failed parse is recorded without stopping, since a fatal gtest assertion can't be used in
    // a function that returns a value. The caller then receives the empty pointer.
    auto result = engine::Template::FromJson(json, "test bullet");
    EXPECT_TRUE(result);
    return result;
}

// Fired bullets are parented to bullets_, and LiveBullets counts them there, which is how the
// tests see splits and bursts. The fixture also owns the damage record handed to each shot, with
// 100 damage, so shares such as 100 / 4 = 25 are easy to check.
class MotionTest : public korvane_test::EngineTest {
protected:
    // The engine is set up first, then old bundles are dropped before the new ones are registered,
    // so no test sees another's resources. The combat bundle is built in memory and holds just the
    // Spark bullet that the after-cross tests name as their crossBullet.
    void SetUp() override {
        EngineTest::SetUp();
        RoboResources::UnLoadAll();
        RoboResources::SetBundle(
            "effect", engine::AssetBundle::LoadFromFile(std::filesystem::path(KORVANE_PATCH_DIR) / "Korvane" /
                                                        "Patches_0.4" / "Android" / "effect"));
        RoboResources::SetBundle("combat", korvane_test::MakeBundle(
                                               {{"Prefabs/Test/Spark.template.json",
                                                 R"({"name": "Spark", "components": [{"type": "Bullet"}]})"}},
                                               "combat"));
        bullets_ = SceneObject::Create("Bullets")->transform();
        record_ = Infos::DamageInfo::Create();
        record_->Damage = 100;
    }
    // The pause test sets the time scale to 0. Restoring it here keeps a test that stops half-way
    // from freezing the ones after it.
    void TearDown() override {
        Time::SetTimeScale(1);
        EngineTest::TearDown();
        RoboResources::UnLoadAll();
    }
    // A bare trajectory: no bullet beside it, as drops and monsters use it.
    Motion* Bare(const Vector3& at) {
        SceneObject* object = SceneObject::Create("Drop");
        object->transform()->SetPosition(at);
        return object->AddComponent<Motion>();
    }
    // The shot starts at a new FirePoint object placed at from. The fixture's record is passed as
    // it is, so a test that needs separate records has to check that the bullet code made them.
    Bullet* Fire(const engine::Template& shell, const Vector3& from, const Vector3& dir, const Vector3& target,
                 float speed) {
        SceneObject* point = SceneObject::Create("FirePoint");
        point->transform()->SetPosition(from);
        return Bullet::Clone(bullets_, dir, target, shell.root()->GetComponent<Bullet>(), point->transform(), nullptr,
                             10, speed, record_, 0, false);
    }
    // A bullet marked for destruction can still be a child of bullets_, so it is filtered out
    // here. The result follows child order, which the ring test relies on to match each bullet
    // with its angle.
    std::vector<Bullet*> LiveBullets() const {
        std::vector<Bullet*> found;
        for (int i = 0; i < bullets_->childCount(); ++i)
            if (auto* b = bullets_->GetChild(i)->GetComponent<Bullet>(); b && !b->sceneObject()->IsDestroying())
                found.push_back(b);
        return found;
    }
    // Runs frames of 1/60 s until done() or the limit; the game seconds it took.
    float RunUntil(const std::function<bool()>& done, float limit = 10) {
        // The condition is tested before the first frame and again after each one, so tests also
        // use it to sample positions along the way. Running into the limit is not reported, so
        // callers must assert the outcome themselves.
        const float start = Time::time();
        while (!done() && Time::time() - start < limit) Frames(1);
        return Time::time() - start;
    }

    engine::Transform* bullets_ = nullptr;
    Infos::DamageInfoPtr record_;
};

TEST_F(MotionTest, ArcToATargetLandsOnItAfterTwoSeconds) {
    Motion* motion = Bare({0, 1, 0});
    bool landed = false;
    float yAtMiddle = -1;
    motion->StartJumpMotion({10, 0, 0}, 1, [&] { landed = true; });
    const float took = RunUntil([&] {
        const Vector3 p = motion->transform()->position();
        // The flight covers 5 units a second, or 0.1 per 0.02 s step, so this narrow window
        // matches only the step at the middle. A frame of 1/60 s is shorter than a step and so
        // can't skip one. If the middle is never seen, yAtMiddle stays -1 and the check fails.
        if (std::fabs(p.x - 5) < 1e-3f) yAtMiddle = p.y;
        return landed;
    });
    EXPECT_NEAR(took, 2, 0.05f);
    EXPECT_EQ(motion->transform()->position(), Vector3(10, 0, 0));
    EXPECT_NEAR(yAtMiddle, 5.4f, 1e-3f);
}

// The target at height 1 is passed at two seconds, falling at 9.8 a second. Dropping the last unit
// takes about 0.097 s, and at 5 units a second that adds 0.49 to x, hence 10.49.
TEST_F(MotionTest, ArcEndsWhereThePathFallsToItsHeight) {
    Motion* higher = Bare({0, 1, 0});
    bool landed = false;
    higher->StartJumpMotion({10, 1, 0}, 1, [&] { landed = true; });
    RunUntil([&] { return landed; });
    EXPECT_NEAR(higher->transform()->position().x, 10.49f, 0.05f) << "past the target, down to 0";
    EXPECT_FLOAT_EQ(higher->transform()->position().y, 0);

    // A first step at or below the height ends the hop at once, on the height.
    Motion* flat = Bare({0, 0.5f, 0});
    // Without gravity the path from 0.5 to 0.5 is level and lies below the end height of 1. The
    // routine is started directly because that height is its last argument, which StartJumpMotion
    // is not given here.
    flat->SetGravity(0);
    bool ended = false;
    flat->StartRoutine(flat->JumpDropMotion({1, 0.5f, 0}, 1, [&] { ended = true; }, true, 1));
    Frames(1);
    EXPECT_TRUE(ended);
    EXPECT_FLOAT_EQ(flat->transform()->position().y, 1);
}

// The midpoint of the line from (0, 3, 0) to (10, 0, 0) is (5, 1.5, 0). The first hop passes over
// it and ends only when it has fallen to 1, so its end lies beyond x = 5.
TEST_F(MotionTest, TwoHopArcEndsItsFirstHopFallingThroughOne) {
    Motion* motion = Bare({0, 3, 0});
    bool landed = false;
    motion->StartJumpMotion_Double({10, 0, 0}, 1, [&] { landed = true; });
    float lastY = 3;
    bool risen = false;
    std::optional<Vector3> hop;
    RunUntil([&] {
        // The flight starts above 1, so this records that it really climbed before it came down
        // through that height.
        risen = risen || motion->transform()->position().y > lastY;
        lastY = motion->transform()->position().y;
        // Only the first sighting is stored, because the effect marks the place where the hops
        // meet and later frames must not overwrite it.
        if (SceneObject* effect = SceneObject::Find("Howitzer_Double"); effect && !hop)
            hop = effect->transform()->position();
        return landed;
    });
    EXPECT_TRUE(landed);
    EXPECT_TRUE(risen);
    ASSERT_TRUE(hop) << "the hop shows its effect where the second hop starts";
    EXPECT_FLOAT_EQ(hop->y, 1);
    EXPECT_GT(hop->x, 5) << "beyond the midpoint, which lies above 1";
    EXPECT_EQ(motion->transform()->position(), Vector3(10, 0, 0)) << "the second hop lands on the target";
}

// The bullet that splits flies on and one copy joins it, making two in all. The copy has its own
// record with the full 100 damage, so changing one bullet's record leaves the other's alone.
TEST_F(MotionTest, SplitArcMakesExactlyTwoBulletsWithTheirOwnRecords) {
    auto shell = BulletTemplate("Howitzer_Double_Split", "Motion");
    Bullet* first = Fire(*shell, {0, 3, 0}, Vector3::zero(), {10, 0, 0}, 1);
    ASSERT_NE(first, nullptr);
    RunUntil([&] { return LiveBullets().size() > 1; });
    std::vector<Bullet*> both = LiveBullets();
    ASSERT_EQ(both.size(), 2u);
    // The test knows the bullet it fired, so the other one must be the copy, whichever comes first
    // in the list.
    Bullet* copy = both[0] == first ? both[1] : both[0];
    const Vector3 split = copy->transform()->position();
    EXPECT_NE(copy->DmgInfo, first->DmgInfo);
    EXPECT_FLOAT_EQ(copy->DmgInfo->Damage, 100);
    EXPECT_EQ(copy->moveType, MoveType::Howitzer);
    EXPECT_TRUE(copy->ignoreTarget);

    std::vector<Vector3> landings;
    copy->DeadAfterAction_DestoryPosition = [&](const Vector3& p) { landings.push_back(p); };
    first->DeadAfterAction_DestoryPosition = [&](const Vector3& p) { landings.push_back(p); };
    Frames(1);
    EXPECT_EQ(LiveBullets().size(), 2u) << "the copy does not split again";
    RunUntil([&] { return landings.size() == 2; });
    ASSERT_EQ(landings.size(), 2u);
    // Both landings are measured from the split point and their heights dropped, so the angle is
    // the one seen from above and the fall does not distort it.
    const Vector3 a = landings[0] - split;
    const Vector3 b = landings[1] - split;
    EXPECT_NEAR(Vector3::Angle({a.x, 0, a.z}, {b.x, 0, b.z}), 120, 1);
    EXPECT_TRUE(LiveBullets().empty()) << "both die on landing";
}

// The first leg lasts half a cycle and the later ones a full second, so the path swings evenly to
// both sides of its heading. The 140 frames cover 2.8 s, which takes in the turns at 0.5, 1.5 and
// 2.5 but not the next one at 3.5.
TEST_F(MotionTest, ZigZagTurnsHalfACycleInThenEveryCycle) {
    Motion* motion = Bare({0, 0, 0});
    motion->StartZigZagMotion({0, 0, 1}, 1);
    std::vector<float> turns;
    float lastX = 0;
    float lastDx = -1;  // the first leg is turned to the left
    // Frames of one physics step each, so every step is seen.
    for (int frame = 0; frame < 140; ++frame) {
        Frames(1, 0.02f);
        const float x = motion->transform()->position().x;
        const float dx = x - lastX;
        // A negative product means that the sideways movement changed sign since the last step.
        // Starting lastDx at -1 keeps the first step to the left from counting as a turn.
        if (dx * lastDx < 0) turns.push_back(Time::time());
        lastX = x;
        lastDx = dx;
    }
    ASSERT_EQ(turns.size(), 3u);
    const float expected[] = {0.5f, 1.5f, 2.5f};
    // The tolerance is just over one 0.02 s step, as a turn can only be noticed on a step. The
    // times are compared with the clock itself, so it must read zero when the flight starts.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turns[i], expected[i], 0.021f) << "turn " << i;
}

TEST_F(MotionTest, FreeFallsNthStepMovesNTimesTheFirst) {
    Motion* motion = Bare({0, 100, 0});
    motion->StartFreeFallMotion(nullptr);
    // The first step is taken inside StartFreeFallMotion, so the position has already changed
    // before any frame runs.
    float lastY = motion->transform()->position().y;
    const float first = 100 - lastY;
    EXPECT_NEAR(first, 0.02f * 0.02f * 9.8f * 0.5f, 1e-6f) << "the first step at once";
    for (int n = 2; n <= 30; ++n) {
        Frames(1, 0.02f);
        const float y = motion->transform()->position().y;
        // The drop per step grows evenly: the first is 0.5 * 9.8 * 0.02 * 0.02 = 0.00196, so the
        // tenth is 0.0196 and the thirtieth 0.0588.
        EXPECT_NEAR(lastY - y, n * first, 1e-4f) << "step " << n;
        lastY = y;
    }
}

TEST_F(MotionTest, AfterCrossBurstsIntoAnEvenRing) {
    struct Case {
        int count;
        int turn;
    };
    // The angle between bullets is a whole number of degrees: 360 / 4 is 90, while 360 / 7 is cut
    // from 51.4 to 51. With seven bullets the last therefore points to 357 degrees, not quite
    // forward.
    for (Case c : {Case{4, 90}, Case{7, 51}}) {
        auto shell = BulletTemplate(
            "Diractional_After_Cross", "Diractional_After_Cross_Motion",
            {{"crossBullet", {{"path", "Prefabs/Test/Spark"}, {"bundle", "combat"}}}, {"afterCount", c.count}});
        // The Ref reads as empty once the bullet is destroyed, which the wait below depends on; a
        // plain pointer would be left dangling.
        engine::Ref<Bullet> bullet = Fire(*shell, {0, 1, 0}, {0, 0, 1}, {0, 1, 50}, 2);
        RunUntil([&] { return !bullet; }, 3);
        std::vector<Bullet*> sparks = LiveBullets();
        ASSERT_EQ(static_cast<int>(sparks.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            // The first bullet is already turned by one full angle, so with four of them the last,
            // at 360 degrees, flies straight on. The original 100 damage is shared out, 25 each
            // for four.
            const Vector3 expected =
                engine::Quaternion::AngleAxis(static_cast<float>(c.turn * (i + 1)), Vector3::up()) * Vector3(0, 0, 1);
            EXPECT_EQ(sparks[i]->direction, expected) << c.count << " bullets, bullet " << i;
            EXPECT_FLOAT_EQ(sparks[i]->DmgInfo->Damage, 100.0f / c.count);
            EXPECT_EQ(sparks[i]->DmgInfo->Atker, Infos::ObjectType::None);
            EXPECT_FLOAT_EQ(sparks[i]->Speed, 5);
        }
        EXPECT_NEAR(sparks[0]->transform()->position().z, 4, 0.15f) << "about two seconds at speed 2";
        // The sparks are removed at once so that the next case counts only its own.
        for (Bullet* spark : sparks) engine::DestroyImmediate(spark->sceneObject());
    }
}

// Four bullets end in different ways on the same template, which leaves out afterCount and so gets
// the default of 4.
TEST_F(MotionTest, AfterCrossBurstsOnceOnAnEarlyDeathAndNeverWhenCancelled) {
    auto shell = BulletTemplate("Diractional_After_Cross", "Diractional_After_Cross_Motion",
                                {{"crossBullet", {{"path", "Prefabs/Test/Spark"}, {"bundle", "combat"}}}});
    Bullet* hitsAWall = Fire(*shell, {0, 1, 0}, {0, 0, 1}, {0, 1, 50}, 2);
    // Half a second of flight is well before the normal burst at about two seconds, so the death
    // that follows is an early one.
    Frames(30);
    hitsAWall->OnDead(hitsAWall->transform()->position());
    // These 200 frames last about 3.3 s, past the time of the normal burst, so a second burst
    // would raise the count above four.
    Frames(200);
    EXPECT_EQ(LiveBullets().size(), 4u) << "one burst, where it died";

    for (Bullet* spark : LiveBullets()) engine::DestroyImmediate(spark->sceneObject());
    Bullet* timesOut = Fire(*shell, {0, 1, 0}, {0, 0, 1}, {0, 1, 50}, 2);
    timesOut->DestoryDealy(0.5f);
    Frames(200);
    EXPECT_EQ(LiveBullets().size(), 4u) << "a bullet whose lifetime ran out bursts too";

    for (Bullet* spark : LiveBullets()) engine::DestroyImmediate(spark->sceneObject());
    Bullet* cancelled = Fire(*shell, {0, 1, 0}, {0, 0, 1}, {0, 1, 50}, 2);
    Frames(30);
    cancelled->OnAnnulment();
    Frames(200);
    EXPECT_TRUE(LiveBullets().empty()) << "an annulled bullet never bursts";

    Fire(*shell, {0, 1, 0}, {0, 0, 1}, {0, 1, 50}, 2);
    Frames(10);
    // The reset removes the Bullets parent as well, so the check searches the scene by name and
    // must not go through bullets_ any more.
    engine::Engine::Get().Reset();
    EXPECT_EQ(SceneObject::Find("Spark"), nullptr) << "nor one that goes with its scene";
}

TEST_F(MotionTest, BoomerangWithoutFirePointReturnsToItsStart) {
    auto shell = BulletTemplate("Diractional_Boomerang_Motion", "Diractional_Boomerang_Motion");
    // The cast makes the null a Transform pointer, which selects the overload that takes a target
    // object. The start is given as a plain position, leaving the bullet no fire point to fly back
    // to.
    Bullet* bullet = Bullet::Clone(bullets_, {1, 0, 0}, static_cast<engine::Transform*>(nullptr),
                                   shell->root()->GetComponent<Bullet>(), Vector3(0, 1, 0), nullptr, 10, 4, record_, 0, false);
    ASSERT_NE(bullet, nullptr);
    engine::Ref<Bullet> alive = bullet;
    float farthest = 0;
    Vector3 last;
    RunUntil([&] {
        // The bullet is checked before its position is read, so last keeps the final place where
        // it was seen alive.
        if (!alive || alive->sceneObject()->IsDestroying()) return true;
        last = alive->transform()->position();
        farthest = std::max(farthest, last.x);
        return false;
    });
    EXPECT_GT(farthest, 3) << "it went out";
    EXPECT_LT(Vector3::Distance(last, {0, 1, 0}), 1.0f + 0.2f) << "and vanished near its start";
    EXPECT_EQ(alive.get() ? alive->ending() : BaseProjectile::Ending::Annulled, BaseProjectile::Ending::Annulled);
}

// The braking routine is started by hand, so sampling begins together with it. Speed starts at 4
// and ends below -4, the minus sign meaning that the bullet flies back along its direction.
TEST_F(MotionTest, BoomerangBrakingIsTheSameAtAnyFrameRate) {
    auto shell = BulletTemplate("Diractional", "Diractional_Boomerang_Motion");
    std::vector<std::vector<float>> speeds;
    for (float frame : {1 / 30.0f, 1 / 60.0f, 1 / 144.0f}) {
        // The reset destroys the Bullets parent too, so it has to be created again before the next
        // shot.
        engine::Engine::Get().Reset();
        bullets_ = SceneObject::Create("Bullets")->transform();
        Bullet* bullet = Bullet::Clone(bullets_, Vector3::zero(), static_cast<engine::Transform*>(nullptr),
                                       shell->root()->GetComponent<Bullet>(), Vector3::zero(), nullptr, 10, 4, record_, 0,
                                       false);
        auto* boomerang = bullet->sceneObject()->GetComponent<Diractional_Boomerang_Motion>();
        boomerang->StartRoutine(boomerang->AfterRetrunBack());
        std::vector<float> samples;
        for (int i = 0; i < 6; ++i) {
            samples.push_back(bullet->Speed);
            // A sixth of a second is 5, 10 or 24 whole frames at the three rates. Rounding matters
            // because the float division may land just under the whole number, and plain
            // truncation would lose a frame.
            Frames(static_cast<int>(std::lround(1 / (6 * frame))), frame);  // a sixth of a second
        }
        speeds.push_back(samples);
        // The last sample was taken at 5/6 s and this reading comes at a full second, so equality
        // means the speed has settled by then. The samples must be stored first, because the first
        // run compares with itself.
        EXPECT_NEAR(bullet->Speed, speeds[0].back(), 1e-4f);
        EXPECT_LT(bullet->Speed, -4) << "it comes back a little faster than it went";
    }
    for (size_t i = 1; i < speeds.size(); ++i)
        for (size_t k = 0; k < speeds[0].size(); ++k) EXPECT_NEAR(speeds[i][k], speeds[0][k], 1e-3f) << i << " " << k;
}

// Two kinds of pause are checked in turn: a time scale of 0 stops all three objects, while IsPause
// holds just the one bullet. The scale must be back at 1 before the second part, or the others
// could not go on.
TEST_F(MotionTest, NothingAdvancesWhilePaused) {
    auto shell = BulletTemplate("Howitzer", "Motion");
    Bullet* shellBullet = Fire(*shell, {0, 1, 0}, Vector3::zero(), {10, 0, 0}, 1);
    Motion* bare = Bare({0, 100, 0});
    bare->StartFreeFallMotion(nullptr);
    Motion* zigzag = Bare({0, 0, 0});
    zigzag->StartZigZagMotion({0, 0, 1}, 1);
    // Ten frames put all three in motion, so the stored positions are taken in mid-flight.
    Frames(10);
    const Vector3 shellAt = shellBullet->transform()->position();
    const Vector3 bareAt = bare->transform()->position();
    const Vector3 zigzagAt = zigzag->transform()->position();

    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(shellBullet->transform()->position(), shellAt);
    EXPECT_EQ(bare->transform()->position(), bareAt);
    EXPECT_EQ(zigzag->transform()->position(), zigzagAt);

    Time::SetTimeScale(1);
    shellBullet->IsPause = true;
    Frames(60);
    EXPECT_EQ(shellBullet->transform()->position(), shellAt) << "a paused bullet's arc holds";
    EXPECT_NE(bare->transform()->position(), bareAt) << "the others go on";
    shellBullet->IsPause = false;
    Frames(5);
    EXPECT_NE(shellBullet->transform()->position(), shellAt);
}

// Both arcs have the same shape and differ only in heading, so the x part of one forward vector
// must equal the z part of the other. The six samples span one second, the climbing half of the
// two-second flight.
TEST_F(MotionTest, ArcsPitchAlikeOnEveryHeading) {
    Motion* alongX = Bare({0, 0, 0});
    Motion* alongZ = Bare({0, 0, 0});
    alongX->StartJumpMotion({10, 0, 0}, 1, nullptr);
    alongZ->StartJumpMotion({0, 0, 10}, 1, nullptr);
    for (int i = 0; i < 6; ++i) {
        Frames(10);
        const Vector3 fx = alongX->transform()->forward();
        const Vector3 fz = alongZ->transform()->forward();
        EXPECT_NEAR(fx.y, fz.y, 1e-4f) << "the same pitch";
        EXPECT_NEAR(fx.x, fz.z, 1e-4f);
        EXPECT_NEAR(fz.x, 0, 1e-4f) << "the z flight keeps its heading";
        // The climb starts with 9.8 up against 5 along, about 63 degrees, and flattens from there,
        // so the vertical part of forward stays near 0.89 or below.
        EXPECT_LT(std::fabs(fz.y), 0.999f) << "not pitched straight up or down";
    }
}

}  // namespace
