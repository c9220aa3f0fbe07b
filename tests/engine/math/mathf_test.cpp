/*
 * Checks the scalar helpers of Mathf against hand-worked values for wrapping, angles, rounding,
 * interpolation, comparison and damping. The stateless functions are tested through small tables
 * or direct calls, with a tolerance where arithmetic may round and exact equality where one
 * definite number must come out. SmoothDamp depends on what happened in the previous step, so it
 * gets a fixture that owns the value and velocity and feeds each result into the next call.
 * GoogleTest builds a new fixture for every test, so each run starts at rest from 0 with a target
 * of 10.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct BinaryCase {
    float a;
    float b;
    float expected;
};

TEST(MathfTest, RepeatWrapsNegativeAndLargeValuesIntoRange) {
    // -370 needs two turns added, -370 + 720 = 350. An exact multiple such as 7.5 over 2.5 must
    // give 0 and not the length, because the range leaves out its upper end.
    const BinaryCase cases[] = {
        {370, 360, 10}, {-10, 360, 350}, {-370, 360, 350}, {0, 5, 0}, {7.5f, 2.5f, 0}, {-0.25f, 1, 0.75f},
    };
    for (const BinaryCase& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.a, c.b), c.expected, 1e-4f) << "Repeat(" << c.a << ", " << c.b << ")";
    }
}

TEST(MathfTest, PingPongBouncesBetweenZeroAndLength) {
    // A full cycle is twice the length. With length 2, 3 is on the way back at 1, 4 is at 0 again,
    // and 5.5 is 1.5 into the second rise. Below zero the wave is mirrored, so -1 gives 1.
    const BinaryCase cases[] = {{0, 2, 0}, {1, 2, 1},       {2, 2, 2}, {3, 2, 1},
                                {4, 2, 0}, {5.5f, 2, 1.5f}, {-1, 2, 1}};
    for (const BinaryCase& c : cases) {
        EXPECT_NEAR(Mathf::PingPong(c.a, c.b), c.expected, 1e-5f) << "PingPong(" << c.a << ", " << c.b << ")";
    }
}

TEST(MathfTest, DeltaAngleTakesTheShortWayRound) {
    // Results lie above -180 and up to 180, so an exact half turn is +180 even when asked for as
    // -180. From 0 to 190 the short way is 190 - 360 = -170.
    const BinaryCase cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {0, -180, 180},
        {0, 540, 180},  {720, 5, 5},   {0, 190, -170}, {-45, 45, 90},
    };
    for (const BinaryCase& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f)
            << "DeltaAngle(" << c.a << ", " << c.b << ")";
    }
}

TEST(MathfTest, AngleHelpersCrossTheWrap) {
    // Halfway from 350 to 10 is 360 (the same heading as 0), not 180.
    EXPECT_NEAR(Mathf::DeltaAngle(0, Mathf::LerpAngle(350, 10, 0.5f)), 0, 1e-4f);
    // The result is not wrapped back into one turn: 350 plus the whole short way of 20 is 370.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 2), 370, 1e-4f);  // t clamped
    // Five degrees along the short way from 350 is 355, which lies -5 from 0. Measuring with
    // DeltaAngle accepts any equivalent angle, such as 355 or -5.
    EXPECT_NEAR(Mathf::DeltaAngle(0, Mathf::MoveTowardsAngle(350, 10, 5)), -5, 1e-4f);
    // Only 20 degrees remain, so a step of 30 must return the target as it was passed in, 10 and
    // not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathfTest, MoveTowardsStepsWithoutOvershooting) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // maxDelta is a distance and stays positive when moving down, so 0 to -10 by 4 gives -4. In
    // the last row only 0.5 is left for a step of 1, and the result stops at 10.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 30, 10}, {0, -10, 4, -4}, {5, 5, 1, 5}, {9.5f, 10, 1, 10},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(MathfTest, RoundGoesHalfToEven) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The floats directly below and
    // above 2.5 must still go to 2 and 3, which catches rounding done by adding 0.5. 1e8 is so
    // large that floats there have no fraction, so it must come back unchanged.
    const std::pair<float, float> cases[] = {
        {0.5f, 0},   {1.5f, 2},       {2.5f, 2},       {3.5f, 4},   {-0.5f, 0},   {-1.5f, -2},
        {-2.5f, -2}, {2.4999998f, 2}, {2.5000002f, 3}, {-2.6f, -3}, {1e8f, 1e8f}, {0, 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Mathf::Round(value), expected) << "Round(" << value << ")";
    EXPECT_EQ(Mathf::RoundToInt(4.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-3.5f), -4);
}

TEST(MathfTest, IntConversionsRoundTheRightWayForNegatives) {
    // A plain cast truncates toward zero and would give 0 here, so negatives are what tell
    // flooring from casting.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.9f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
}

TEST(MathfTest, LerpFamilyClampsOnlyWhereItShould) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 2), 20);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, -1), 10);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10, 20, 2), 30);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 40), 1);
    // A reversed range works too: 15 is half way from 20 down to 10.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0);  // empty range, no division by zero
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 1.5f), 10);
    // A straight line would give exactly 1 at t = 0.1, so anything lower shows the slow start.
    EXPECT_LT(Mathf::SmoothStep(0, 10, 0.1f), 1);  // eases in
}

TEST(MathfTest, SignTreatsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::Sign(3), 1);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1);
}

TEST(MathfTest, ApproximatelyScalesWithMagnitude) {
    // The tolerance is relative. A gap of 0.5 passes at a million but 0.001 fails at 1, and beside
    // 0 even 1e-10 counts as different because the tolerance shrinks with the values.
    EXPECT_TRUE(Mathf::Approximately(1, 1 + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 10));
    EXPECT_TRUE(Mathf::Approximately(0, 0));
    EXPECT_FALSE(Mathf::Approximately(0, 1e-10f));
}

class MathfSmoothDampTest : public ::testing::Test {
protected:
    // Runs the damper at 60 frames a second and records the largest value reached.
    void Run(float seconds, float smoothTime, float maxSpeed = Mathf::Infinity, float dt = 1.0f / 60.0f) {
        // At the default dt, one second is about 60 steps. Value and velocity are not reset here,
        // so a second call would continue the same motion.
        for (float t = 0; t < seconds; t += dt) {
            const float before = value;
            value = Mathf::SmoothDamp(value, target, velocity, smoothTime, dt, maxSpeed);
            largestStep = Mathf::Max(largestStep, Mathf::Abs(value - before));
            highest = Mathf::Max(highest, value);
        }
    }
    float value = 0;
    float target = 10;
    float velocity = 0;
    // Taken from the change in position and not from velocity, so the speed cap is checked on the
    // movement itself.
    float largestStep = 0;
    float highest = 0;
};

TEST_F(MathfSmoothDampTest, ConvergesWithoutOvershoot) {
    Run(3, 0.3f);
    EXPECT_NEAR(value, target, 1e-3f);
    EXPECT_NEAR(velocity, 0, 1e-2f);
    // No tolerance here: a single step above 10 fails, even if the value settles back later.
    EXPECT_LE(highest, target);
}

TEST_F(MathfSmoothDampTest, ReachesAboutHalfWayEarly) {
    Run(0.3f, 0.3f);
    // After one smoothTime the value should be well on its way but not there yet. The band is wide
    // so that it checks the pace without fixing the exact curve.
    EXPECT_GT(value, 3);
    EXPECT_LT(value, 9);
}

TEST_F(MathfSmoothDampTest, MaxSpeedCapsEachStep) {
    Run(1, 0.1f, 2);
    // A cap of 2 units a second allows 2 / 60, about 0.033, per step; the extra 1e-4 is for
    // rounding. Over the one second run that is at most about 2 units, so passing 1.5 shows the
    // cap was nearly used up.
    EXPECT_LE(largestStep, 2.0f / 60.0f + 1e-4f);
    EXPECT_GT(value, 1.5f);  // still moving at close to the cap
}

TEST_F(MathfSmoothDampTest, LongFrameLandsOnTargetInsteadOfPastIt) {
    // Each frame lasts one second, twenty times the smoothTime of 0.05, which is where a simple
    // integration step would shoot past the target.
    Run(2, 0.05f, Mathf::Infinity, 1.0f);
    EXPECT_LE(highest, target);
    EXPECT_NEAR(value, target, 1e-3f);
}

TEST_F(MathfSmoothDampTest, ZeroDeltaTimeChangesNothing) {
    value = 4;
    velocity = 2;
    // With no time passed the value must come back as it was. A velocity worked out as distance
    // over time would divide by zero, hence the check that it is still finite.
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(value, target, velocity, 0.3f, 0), 4);
    EXPECT_TRUE(std::isfinite(velocity));
}

}  // namespace
}  // namespace engine
