// Units: flat geometry, knockback in real-time ticks (frame-rate independent, frozen while paused,
// replaced by a newer push), a hit without a record, instant and smooth
// facing, and per-object animation clips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/combat/unit.h"
#include "game/robot/robo_player.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Time;
using engine::Vector3;
using Infos::DamageInfo;

// A robot whose aim is a decoy when one is set.
class DecoyRobot : public RoboPlayer {
    KORVANE_COMPONENT(DecoyRobot, RoboPlayer)

public:
    // The decoy counts only while aggro is false; with aggro, or without a decoy, the robot's own
    // choice stands.
    engine::Transform* GetPlayerTransform(engine::Transform* dst, bool aggro) override {
        asked = true;
        return decoy && !aggro ? decoy : RoboPlayer::GetPlayerTransform(dst, aggro);
    }
    engine::Transform* decoy = nullptr;
    // Proves that the turning unit went through this virtual call instead of reading the robot's
    // position itself.
    bool asked = false;
};

class UnitTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        unit_ = SceneObject::Create("Unit")->AddComponent<Unit>();
    }
    void TearDown() override {
        // One test sets the global scale to 0, which would freeze the tests after it if it stayed.
        Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    Vector3 Position() const { return unit_->transform()->position(); }

    Unit* unit_ = nullptr;
};

TEST_F(UnitTest, FlatGeometry) {
    // Straight overhead the flat offset has no length, so the direction must be zero and not the
    // result of a division by zero.
    SceneObject* above = SceneObject::Create("Above");
    above->transform()->SetPosition({0, 9, 0});
    EXPECT_EQ(unit_->GetTargetDir(above->transform()), Vector3::zero());
    EXPECT_FLOAT_EQ(unit_->GetTargetDist(above->transform()), 0);
    EXPECT_EQ(unit_->GetTargetDir(nullptr), Vector3::zero());
    // The cast selects the Transform overload, since another one takes a Vector3.
    EXPECT_FLOAT_EQ(unit_->GetTargetDist(static_cast<engine::Transform*>(nullptr)), 0);

    SceneObject* target = SceneObject::Create("Target");
    // The height of 7 is dropped: the flat offset (3, 4) has length 5, which gives the direction
    // (0.6, 0, 0.8).
    target->transform()->SetPosition({3, 7, 4});
    EXPECT_EQ(unit_->GetTargetDir(target->transform()), Vector3(0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(unit_->GetTargetDist(target->transform()), 5);
    EXPECT_FLOAT_EQ(unit_->GetTargetDist(Vector3(3, -7, 4)), 5);

    // Looks 45 degrees down, so the forward vector is about (0, -0.707, 0.707). GetForwardDir
    // flattens it and scales it back to length 1, while GetForwardBulletDir2D just drops the
    // height and leaves 0.707.
    unit_->transform()->SetRotation(engine::Quaternion::LookRotation({0, -1, 1}));
    EXPECT_EQ(Unit::GetForwardDir(unit_->transform()), Vector3(0, 0, 1));
    EXPECT_EQ(unit_->GetForwardBulletDir2D(), Vector3(0, 0, std::sqrt(0.5f))) << "not normalised";
    // Looking straight down needs an up vector of its own, because the usual up lies along the
    // view line and would not fix the rotation.
    unit_->transform()->SetRotation(engine::Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}));
    EXPECT_EQ(Unit::GetForwardDir(unit_->transform()), Vector3::zero())
        << "no horizontal part: zero, not NaN";
}

TEST_F(UnitTest, KnockbackTotalsAreTheSameAtAnyFrameRate) {
    const float harmonic12 = 37.2385f;  // 12 × (1 + 1/2 + ... + 1/12)
    for (float frame : {1 / 30.0f, 1 / 60.0f, 1 / 144.0f}) {
        // The same unit serves each frame rate, so it has to start from zero again.
        unit_->transform()->SetPosition(Vector3::zero());
        unit_->Knockback({0.1f, 0, 0}, 0.5f);
        // Twelve ticks of a sixtieth take 0.2 s; running for 0.3 s leaves room for rounding at
        // each frame rate.
        Frames(static_cast<int>(std::ceil(0.3f / frame)), frame);
        EXPECT_FALSE(unit_->knockBackHandle()) << frame;
        // The push is 0.1 × 0.5 = 0.05 and the total about 1.862, whether a frame holds several
        // ticks or less than one.
        EXPECT_NEAR(Position().x, harmonic12 * 0.05f, 1e-4f) << "frames of " << frame << " s";
    }
}

TEST_F(UnitTest, KnockbackAtSixtyFramesFollowsTheFadingPush) {
    unit_->Knockback({1, 0, 0}, 1);
    EXPECT_FLOAT_EQ(Position().x, 0) << "a fresh engine has no frame time yet";
    std::vector<float> steps;
    float last = 0;
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1);
        steps.push_back(Position().x - last);
        last = Position().x;
    }
    // Tick k moves the push times 12 / k: 12, 6, 4 and so on down to 1. Ticks count from 1 and the
    // vector from 0.
    for (int k = 1; k <= 12; ++k) EXPECT_NEAR(steps[k - 1], 12.0f / k, 1e-4f) << "tick " << k;
    Frames(3);
    EXPECT_FLOAT_EQ(Position().x, last) << "twelve ticks in all";
}

TEST_F(UnitTest, KnockbackDropsHeightAndKeepsTheVectorsLength) {
    unit_->Knockback({1, 5, 0}, 0.1f);
    Frames(20);
    // 37.2385 × 0.1 is the full x share. Normalising (1, 5, 0) first would shrink x to about 0.196
    // and the total to about 0.73.
    EXPECT_NEAR(Position().x, 3.72385f, 1e-4f);
    EXPECT_FLOAT_EQ(Position().y, 0);
    EXPECT_FLOAT_EQ(Position().z, 0);
}

TEST_F(UnitTest, ASecondKnockbackReplacesTheFirst) {
    unit_->Knockback({1, 0, 0}, 1);
    Frames(3);
    const float afterFirst = Position().x;
    // A copy of the handle, taken before the second push puts a new one in its place.
    const engine::RoutineHandle first = unit_->knockBackHandle();
    unit_->Knockback({0, 0, 1}, 0.1f);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(unit_->knockBackHandle());
    EXPECT_NE(unit_->knockBackHandle(), first);
    Frames(20);
    EXPECT_FLOAT_EQ(Position().x, afterFirst) << "the first push stopped";
    EXPECT_NEAR(Position().z, 3.72385f, 1e-3f) << "the whole second push";
}

TEST_F(UnitTest, KnockbackStandsStillWhilePausedAndAtZeroFrameTime) {
    // Unlike the sixty-frame test, this push begins with a frame time already in place.
    Frames(1);
    unit_->Knockback({1, 0, 0}, 0.1f);
    Frames(2);
    const float before = Position().x;
    Time::SetTimeScale(0);
    // More frames than the whole push needs, so any tick during the pause would show.
    Frames(30);
    EXPECT_FLOAT_EQ(Position().x, before);
    // The push is suspended, not cancelled: its handle stays live.
    EXPECT_TRUE(unit_->knockBackHandle());
    Time::SetTimeScale(1);
    // The scale is back at 1 but each frame lasts zero seconds, which must not lead to a division
    // by zero.
    Frames(5, 0);
    EXPECT_FLOAT_EQ(Position().x, before) << "no time, no ticks";
    EXPECT_TRUE(std::isfinite(Position().x));
    Frames(20);
    EXPECT_NEAR(Position().x, 3.72385f, 1e-3f) << "resumes and finishes";
}

TEST_F(UnitTest, AHitWithoutARecordIsLogged) {
    engine::LogCapture log;
    unit_->SetHit(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "without a damage record"));
}

TEST_F(UnitTest, LookAlongZeroKeepsTheRotation) {
    unit_->LookAt_Dir({1, 0, 0});
    EXPECT_EQ(unit_->transform()->forward(), Vector3(1, 0, 0));
    unit_->LookAt_Dir(Vector3::zero());
    EXPECT_EQ(unit_->transform()->forward(), Vector3(1, 0, 0));
    // Keeps the height, unlike the flat direction helpers.
    unit_->LookAt_Dir({0, 1, 1});
    EXPECT_EQ(unit_->transform()->forward(), Vector3(0, 1, 1).normalized()) << "the direction as given";
}

TEST_F(UnitTest, SmoothTurnEndsOnTheLatestDirection) {
    Frames(1);
    unit_->LookAt_Slerp({1, 0, 0}, false, 2, nullptr);
    Frames(15);  // a quarter second: half way
    // The whole turn is 90 degrees, from +z to +x. The bounds are wide around 45 so that the exact
    // easing does not matter.
    const float halfway = Vector3::Angle(unit_->transform()->forward(), {0, 0, 1});
    EXPECT_GT(halfway, 20);
    EXPECT_LT(halfway, 70);
    Frames(20);
    EXPECT_EQ(unit_->transform()->forward(), Vector3(1, 0, 0)) << "about 1 / timeRatio s";

    // Following a robot: the robot's aim (its decoy) decides, re-read on every step.
    SceneObject* robotObject = SceneObject::Create("Robot");
    robotObject->transform()->SetPosition({0, 0, 10});
    auto* robot = robotObject->AddComponent<DecoyRobot>();
    SceneObject* decoy = SceneObject::Create("Decoy");
    decoy->transform()->SetPosition({-10, 0, 0});
    robot->decoy = decoy->transform();
    // With a target given, the zero direction is not used. A ratio of 4 takes about a quarter
    // second, or 15 frames, so the decoy moves while the turn is still running.
    unit_->LookAt_Slerp(Vector3::zero(), false, 4, robotObject->transform());
    Frames(10);
    decoy->transform()->SetPosition({0, 3, -10});
    Frames(20);
    EXPECT_TRUE(robot->asked);
    // The robot stands at +z and the decoy ends at -z, so aiming at the robot itself would give
    // the opposite direction.
    EXPECT_EQ(unit_->transform()->forward(), Vector3(0, 0, -1)) << "the decoy's latest flat direction";
}

TEST_F(UnitTest, ANewTurnReplacesTheOld) {
    Frames(1);
    unit_->LookAt_Slerp({1, 0, 0}, false, 1, nullptr);
    Frames(10);
    unit_->LookAt_Slerp({-1, 0, 0}, false, 4, nullptr);
    Frames(20);
    EXPECT_EQ(unit_->transform()->forward(), Vector3(-1, 0, 0));
    // The first turn would need about 60 frames; this runs well past that, so a turn still alive
    // would pull the unit back to +x.
    Frames(60);
    EXPECT_EQ(unit_->transform()->forward(), Vector3(-1, 0, 0)) << "the older turn no longer writes";
}

TEST_F(UnitTest, PerObjectClips) {
    auto controller = engine::AnimatorController::FromJson(
        engine::Json::parse(R"({"parameters": [], "clips": [{"name": "Idle", "length": 1, "loop": true}],
                                "states": [{"name": "Normal", "clip": "Idle"}], "transitions": []})"),
        "unit");
    ASSERT_TRUE(controller);
    auto* animator = unit_->sceneObject()->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(controller);
    const auto before = animator->runtimeAnimatorController();
    // With no clips to replace, the animator keeps the very same controller.
    unit_->SetUpAnimation(animator, {});
    EXPECT_EQ(animator->runtimeAnimatorController(), before);

    // A local whose address the animator hands back below, so it has to outlive the animator's use
    // of it.
    engine::AnimationClip calm;
    calm.SetName("Calm");
    calm.SetLength(3);
    unit_->SetUpAnimation(animator, {{"Idle", &calm}});
    // The replacement goes into a different controller object, and the clip named Idle gives way
    // to Calm there.
    ASSERT_NE(animator->runtimeAnimatorController(), before);
    EXPECT_EQ(animator->animationClips(), (std::vector<const engine::AnimationClip*>{&calm}));
    EXPECT_TRUE(unit_->CallMethod("BlockAnimationEvent")) << "clips may call it by name";
}

}  // namespace
