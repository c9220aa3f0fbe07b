/*
 * Checks the float and integer vector types: arithmetic, conversions, products, angles, and the
 * functions that move or blend one vector toward another. Expected values are worked by hand,
 * often from lengths that come out whole, such as (3, 4) with length 5. Float vectors compare
 * equal within a small tolerance, so EXPECT_EQ on them forgives rounding, while the integer
 * vectors compare exactly. Zero, parallel and opposite vectors appear throughout, because dividing
 * by a length or by the sine of an angle breaks down there.
 */
#include <gtest/gtest.h>

#include "engine/math/vector2.h"
#include "engine/math/vector2int.h"
#include "engine/math/vector3.h"
#include "engine/math/vector3int.h"
#include "engine/math/vector4.h"
#include "math_test_helpers.h"

namespace engine {
namespace {

using math_test::Near;

TEST(MathVectorTest, NormalizedOfTinyVectorIsZero) {
    // Below a small cut-off, between 5e-6 and 2e-5 by these cases, the result is zero, so rounding
    // noise is never blown up into a unit direction.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
    EXPECT_EQ(Vector2(0, -5e-6f).normalized(), Vector2::zero());
    EXPECT_EQ(Vector4(1e-6f, 1e-6f, 0, 0).normalized(), Vector4::zero());
    // Just above the cut-off still normalises.
    EXPECT_FLOAT_EQ(Vector3(2e-5f, 0, 0).normalized().x, 1);

    Vector3 v(3, 0, 4);
    v.Normalize();
    EXPECT_EQ(v, Vector3(0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(v.magnitude(), 1);
}

TEST(MathVectorTest, EqualityToleratesFloatNoiseOnly) {
    // Differences of 5e-6 in two components still count as equal, but 2e-5 in one does not. The
    // other tests here lean on this when they compare computed vectors with EXPECT_EQ.
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1 + 5e-6f, 2, 3 - 5e-6f));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1 + 2e-5f, 2, 3));
    EXPECT_NE(Vector2(0, 0), Vector2(0, 1e-4f));
    EXPECT_EQ(Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1 + 1e-6f));
}

TEST(MathVectorTest, ArithmeticAndIndexing) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v + Vector3(1, 1, 1), Vector3(2, 3, 4));
    EXPECT_EQ(v - Vector3(1, 1, 1), Vector3(0, 1, 2));
    EXPECT_EQ(-v, Vector3(-1, -2, -3));
    EXPECT_EQ(2 * v, v * 2);
    EXPECT_EQ(v / 2, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(Vector3::Scale(v, Vector3(2, 0, -1)), Vector3(2, 0, -3));
    v[2] = 7;
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v.z, 7);
    // 4 + 9 + 36 = 49, so the length is 7; the points on the next line differ by the same (2, 3,
    // 6).
    EXPECT_FLOAT_EQ(Vector3(2, 3, 6).magnitude(), 7);
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {3, 4, 7}), 7);

    Vector4 w(1, 2, 3, 4);
    w[3] = 0;
    EXPECT_EQ(w, Vector4(1, 2, 3, 0));
    Vector2 p(1, 2);
    p += {1, 1};
    p *= 3;
    EXPECT_EQ(p, Vector2(6, 9));
}

TEST(MathVectorTest, ConversionsFillOrDropComponents) {
    EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    // The missing w is filled with 0, which makes a direction that translations leave alone. A
    // point needs the 1 passed explicitly, as on the next line.
    EXPECT_EQ(Vector4(Vector3(1, 2, 3)), Vector4(1, 2, 3, 0));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
    EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
}

TEST(MathVectorTest, CrossFollowsLeftHandedAxes) {
    struct Case {
        Vector3 a, b, expected;
    };
    // Right, up and forward follow each other in a cycle, and swapping the operands flips the
    // sign, so up x right is back. Parallel vectors give zero.
    const Case cases[] = {
        {Vector3::right(), Vector3::up(), Vector3::forward()},
        {Vector3::up(), Vector3::forward(), Vector3::right()},
        {Vector3::forward(), Vector3::right(), Vector3::up()},
        {Vector3::up(), Vector3::right(), Vector3::back()},
        {{2, 0, 0}, {0, 3, 0}, {0, 0, 6}},
        {{1, 2, 3}, {1, 2, 3}, Vector3::zero()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected)
            << ::testing::PrintToString(c.a) << " x " << ::testing::PrintToString(c.b);
    }
}

TEST(MathVectorTest, AngleAndSignedAngle) {
    struct Case {
        Vector3 from, to, axis;
        float angle, signedAngle;
    };
    // Angle is never negative; SignedAngle takes its sign from the axis, so the same turn is 90
    // about up and -90 about down. Opposite vectors have a zero cross product to take a sign from
    // and give +180. Vectors too short to have a direction give 0.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90, 90},  // turning right about up is positive
        {Vector3::right(), Vector3::forward(), Vector3::up(), 90, -90},
        {Vector3::forward(), Vector3::right(), Vector3::down(), 90, -90},
        {Vector3::forward(), {1, 0, 1}, Vector3::up(), 45, 45},
        {Vector3::forward(), Vector3::forward() * 5, Vector3::up(), 0, 0},
        {Vector3::forward(), Vector3::back(), Vector3::up(), 180, 180},
        {Vector3::zero(), Vector3::right(), Vector3::up(), 0, 0},
        {{1e-9f, 0, 0}, Vector3::up(), Vector3::forward(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f) << ::testing::PrintToString(c.to);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f)
            << ::testing::PrintToString(c.from) << " -> " << ::testing::PrintToString(c.to) << " about "
            << ::testing::PrintToString(c.axis);
    }
    // Counter-clockwise is positive in 2D (X right, Y up).
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90, 1e-3f);
    EXPECT_NEAR(Vector2::Angle({1, 0}, {-1, 1}), 135, 1e-3f);
    EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0);
}

TEST(MathVectorTest, ProjectionsAndReflection) {
    const Vector3 v(3, 4, 5);
    // The doubled axis shows that its length doesn't matter: the dot product 8 over the squared
    // length 4 is 2, and 2 * (0, 2, 0) is (0, 4, 0).
    EXPECT_EQ(Vector3::Project(v, Vector3::up() * 2), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up() * 2), Vector3(3, 0, 5));
    // A zero axis has a squared length of 0, so it must be caught before the division.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero()), Vector3::zero());
    // Only the part along the normal changes sign, so the downward -1 becomes 1 and the sideways
    // part stays.
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect({1, -2}, Vector2::up()), Vector2(1, 2));
    EXPECT_EQ(Vector4::Project({1, 2, 3, 4}, {0, 0, 0, 1}), Vector4(0, 0, 0, 4));
}

TEST(MathVectorTest, MoveTowardsAndClampMagnitude) {
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 3), Vector3(0, 0, 3));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 30), Vector3(0, 0, 10));
    // The distance is 0 here, so finding a direction by dividing by it would give NaN.
    EXPECT_EQ(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 1), Vector3(1, 1, 1));
    // The distance is 5, so a step of 2.5 covers half of (3, 4).
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 2.5f), Vector2(1.5f, 2));
    // The length of 10 is halved to 5, keeping the direction; the next vector is already shorter
    // than 5 and must not be stretched.
    EXPECT_EQ(Vector3::ClampMagnitude({0, 6, 8}, 5), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 1}, 5), Vector3(0, 1, 1));
    EXPECT_EQ(Vector2::ClampMagnitude({-10, 0}, 2), Vector2(-2, 0));
}

TEST(MathVectorTest, LerpClampsAndLerpUnclampedExtrapolates) {
    const Vector3 a(0, 0, 0), b(2, 4, 6);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Lerp(a, b, 3), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(3, 6, 9));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {4, 4}, 2), Vector2(4, 4));
    // Min and Max work on each component separately, so the result may equal neither input.
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {2, 4, 3}), Vector3(1, 4, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {2, 4, 3}), Vector3(2, 5, 3));
}

TEST(MathVectorTest, RotateTowardsLimitsTurnAndLengthChange) {
    // This angle is in radians, an eighth of a full turn or 45 degrees, whereas
    // Quaternion::RotateTowards takes degrees.
    const float quarter = Mathf::PI / 4;
    // A unit vector half way between two axes has sqrt(0.5), about 0.707, along each.
    const float s = std::sqrt(0.5f);
    // One step of 45 degrees out of 90.
    EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward(), Vector3::right(), quarter, 0), {s, 0, s}));
    // Length moves by at most the magnitude step while turning.
    const Vector3 stepped = Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 3, quarter, 0.5f);
    EXPECT_NEAR(stepped.magnitude(), 1.5f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(stepped, Vector3::forward()), 45, 1e-3f);
    // In reach on both counts: exactly the target.
    EXPECT_EQ(Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 2, 2, 5), Vector3::right() * 2);
    // Opposite directions still turn by the step, keeping the length.
    const Vector3 away = Vector3::RotateTowards(Vector3::forward() * 2, Vector3::back() * 2, quarter, 0);
    // Opposite vectors don't fix a plane to turn in, so the angle and length are checked but not
    // which way it turned.
    EXPECT_NEAR(Vector3::Angle(away, Vector3::forward()), 45, 1e-3f);
    EXPECT_NEAR(away.magnitude(), 2, 1e-5f);
    // From zero there is no direction to turn: it just grows toward the target.
    EXPECT_EQ(Vector3::RotateTowards(Vector3::zero(), Vector3::up() * 4, 0.1f, 1), Vector3::up());
}

TEST(MathVectorTest, SlerpFollowsTheArc) {
    // Direction and length are blended separately: half of the 90 degree turn, and half way from
    // length 1 to 3, which is 2.
    const Vector3 mid = Vector3::Slerp(Vector3::forward(), Vector3::right() * 3, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 2, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::forward()), 45, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::right()), 45, 1e-3f);
    EXPECT_EQ(Vector3::Slerp(Vector3::forward(), Vector3::right(), 2), Vector3::right());
    EXPECT_EQ(Vector3::Slerp(Vector3::forward(), Vector3::right(), 0), Vector3::forward());
    // With no angle between the vectors the arc formula would divide by the sine of 0, so only the
    // length may change: 1 and 3 give 2.
    EXPECT_EQ(Vector3::Slerp(Vector3::up(), Vector3::up() * 3, 0.5f), Vector3::up() * 2);
    const Vector3 across = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
    EXPECT_NEAR(across.magnitude(), 1, 1e-5f);
    // Any direction at right angles is a valid middle between opposites, so only the right angle
    // is checked.
    EXPECT_NEAR(Vector3::Dot(across, Vector3::forward()), 0, 1e-5f);
}

TEST(MathVectorTest, IntVectorsUseExactIntegerMaths) {
    const Vector3Int a(1, -2, 3);
    EXPECT_EQ(a + Vector3Int::one(), Vector3Int(2, -1, 4));
    EXPECT_EQ(a * 2, Vector3Int(2, -4, 6));
    EXPECT_EQ(Vector3Int(7, -7, 2) / 2, Vector3Int(3, -3, 1));  // truncates toward zero
    EXPECT_EQ(a.sqrMagnitude(), 14);
    EXPECT_EQ(Vector3(a), Vector3(1, -2, 3));
    // Flooring goes down for negatives, so -0.5 gives -1 where a cast would give 0.
    EXPECT_EQ(Vector3Int::FloorToInt({-0.5f, 1.5f, 2}), Vector3Int(-1, 1, 2));
    // Ties go to the even number as in Mathf::Round, so 1.5 and 2.5 both give 2.
    EXPECT_EQ(Vector3Int::RoundToInt({-0.5f, 1.5f, 2.5f}), Vector3Int(0, 2, 2));
    EXPECT_EQ(Vector3Int::CeilToInt({-0.5f, 1.5f, 2}), Vector3Int(0, 2, 2));
    EXPECT_NE(Vector3Int(1, 2, 3), Vector3Int(1, 2, 4));

    Vector2Int b(3, 4);
    // Lengths are floats even for integer vectors, since few of them come out whole.
    EXPECT_FLOAT_EQ(b.magnitude(), 5);
    b[0] = -3;
    EXPECT_EQ(b, Vector2Int(-3, 4));
    EXPECT_EQ(Vector2Int::Max(b, Vector2Int::zero()), Vector2Int(0, 4));
    EXPECT_EQ(Vector2Int::RoundToInt({2.5f, -1.4f}), Vector2Int(2, -1));
    EXPECT_FLOAT_EQ(Vector2Int::Distance({0, 0}, {6, 8}), 10);
}

}  // namespace
}  // namespace engine
