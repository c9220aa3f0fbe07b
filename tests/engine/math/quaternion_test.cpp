/*
 * Checks that Quaternion builds, combines, takes apart and blends rotations by one set of
 * conventions: angles in degrees, left-handed axes, and Euler turns applied Z first, then X, then
 * Y. Tests mostly rotate known vectors or compare against a rotation built another way, and seldom
 * look at raw components. That matters because a quaternion and its negation are the same
 * rotation, so SameRotation and the equality operator are used to accept either. Degenerate input
 * such as zero vectors, opposite directions and straight up or down gets its own cases, since the
 * usual formulas have no axis to work with there.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "math_test_helpers.h"

namespace engine {
namespace {

using math_test::Near;
using math_test::SameRotation;

TEST(MathQuaternionTest, EulerTurnsAxesTheLeftHandedWay) {
    struct Case {
        Vector3 euler, input, expected;
    };
    // Right under (0, 90, 90): Z takes it to up, and Y then leaves up alone. With Y first, right
    // would go to back, and Z would leave it there.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{0, 0, 90}, Vector3::forward(), Vector3::forward()},
        {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
        // Order: Z first, then X, then Y. Other orders send these elsewhere.
        {{0, 90, 90}, Vector3::right(), Vector3::up()},
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
        {{90, 90, 0}, Vector3::up(), Vector3::right()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << "Euler" << ::testing::PrintToString(c.euler) << " * " << ::testing::PrintToString(c.input);
    }
}

TEST(MathQuaternionTest, EulerIsYTimesXTimesZ) {
    const Vector3 angles[] = {{30, 45, 60}, {-120, 10, 250}, {89, -89, 1}};
    for (const Vector3& a : angles) {
        // The right operand acts first, so Z is written last. A composed form like this pins the
        // order for angles where no axis lands neatly on another.
        const Quaternion composed =
            Quaternion::Euler(0, a.y, 0) * Quaternion::Euler(a.x, 0, 0) * Quaternion::Euler(0, 0, a.z);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(a), composed)) << ::testing::PrintToString(a);
    }
}

TEST(MathQuaternionTest, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 input;
        bool unique;  // x strictly inside (-90, 90) after wrapping, so the exact angles must come back
    };
    // An x of 120 comes back as a different triple for the same rotation: (120, 40, 70) equals
    // (60, 220, 250). At x = 90 or -90 the Y and Z turns share one axis, so many pairs fit. Those
    // rows are marked false and only their rotation is compared.
    const Case cases[] = {
        {{0, 0, 0}, true},      {{30, 45, 60}, true}, {{-30, 200, 10}, true},   {{10, -170, 359}, true},
        {{45, 0, 180}, true},   {{89, 10, 20}, true}, {{-89.5f, 300, 5}, true}, {{90, 30, 0}, false},
        {{-90, 45, 30}, false}, {{270, 0, 0}, false}, {{120, 40, 70}, false},   {{0, 720.5f, -1}, true},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.input);
        const Vector3 out = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Each angle is reported from 0 up to but not including 360, so -30 comes back as 330.
            EXPECT_GE(out[i], 0) << ::testing::PrintToString(c.input);
            EXPECT_LT(out[i], 360) << ::testing::PrintToString(c.input);
        }
        // This holds for every row, unique or not: whatever angles come out must rebuild the same
        // rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(out), q, 0.02f))
            << ::testing::PrintToString(c.input) << " came back as " << ::testing::PrintToString(out);
        if (c.unique) {
            for (int i = 0; i < 3; ++i) {
                // Input and output may differ by whole turns, as with 720.5 and 0.5, so the
                // difference is measured around the circle.
                EXPECT_NEAR(Mathf::DeltaAngle(out[i], c.input[i]), 0, 0.02f)
                    << ::testing::PrintToString(c.input) << " came back as " << ::testing::PrintToString(out);
            }
        }
    }
}

TEST(MathQuaternionTest, AngleAxisRoundTrip) {
    struct Case {
        float angle;
        Vector3 axis;
    };
    // Axes of other lengths are included, since AngleAxis has to normalise them before use. 270
    // about forward must return as 270, not as the equal turn of 90 about back.
    const Case cases[] = {{90, Vector3::up()},
                          {30, {1, 1, 0}},
                          {180, Vector3::right()},
                          {270, Vector3::forward()},
                          {1, {0, -2, 0}}};
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::AngleAxis(c.angle, c.axis);
        float angle = 0;
        Vector3 axis;
        q.ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        EXPECT_EQ(axis, c.axis.normalized());
    }
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0)));
    // A zero axis names no direction to turn about, so the result is no turn at all.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());

    // Starting at -1 shows that ToAngleAxis really writes the angle. No turn has no axis of its
    // own, so only the length of the returned one is checked.
    float angle = -1;
    Vector3 axis;
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0);
    EXPECT_NEAR(axis.magnitude(), 1, 1e-6f);
}

TEST(MathQuaternionTest, LookRotationAimsForwardAndKeepsUpClose) {
    struct Case {
        Vector3 forward, up;
    };
    // The fourth row looks almost straight down, where up is nearly parallel to forward and little
    // of it is left to steer the roll. The last rows use a sideways and an upside down up.
    const Case cases[] = {
        {Vector3::forward(), Vector3::up()}, {Vector3::right(), Vector3::up()},
        {{1, 1, 1}, Vector3::up()},          {{0, -1, 0.01f}, Vector3::up()},
        {{-3, 0.5f, -2}, {0, 2, 1}},         {Vector3::forward(), Vector3::right()},
        {Vector3::back(), Vector3::down()},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        const Vector3 f = c.forward.normalized();
        EXPECT_TRUE(Near(q * Vector3::forward(), f)) << ::testing::PrintToString(c.forward);
        // The closest up to the wanted one is its component at right angles to forward.
        EXPECT_TRUE(Near(q * Vector3::up(), Vector3::ProjectOnPlane(c.up, f).normalized()))
            << ::testing::PrintToString(c.forward) << " up " << ::testing::PrintToString(c.up);
    }
    // Without a second argument, up is the up axis, so looking right is a plain yaw of 90.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Up parallel to forward: still aims forward.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up()));
    // With up along the view line the roll is free, so only the aim is checked.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down()) * Vector3::forward(), Vector3::down()));
}

TEST(MathQuaternionTest, FromToRotationTakesFromOntoTo) {
    struct Case {
        Vector3 from, to;
    };
    // Exactly opposite vectors have a zero cross product, so an axis must be found some other way.
    // The last row is almost opposite, where the cross product is tiny and precision is at its
    // worst.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right()},
        {Vector3::up(), {1, 1, 0}},
        {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::forward(), Vector3::back()},
        {Vector3::right(), Vector3::left()},
        {{2, 0, 0}, {5, 0, 0}},
        {{1, 1, 1}, {-1, -1, -1.0001f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // FromToRotation must hand back a unit quaternion whatever the lengths of its inputs.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-5f);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
            << ::testing::PrintToString(c.from) << " -> " << ::testing::PrintToString(c.to);
    }
    // The shortest turn: about the axis at right angles to both.
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()),
                             Quaternion::AngleAxis(90, Vector3::up())));
    // A zero vector has no direction to turn from, so nothing is turned.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(MathQuaternionTest, CompositionInverseAndEquality) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    const Vector3 v(1, 2, 3);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
    EXPECT_EQ(a * Quaternion::Inverse(a), Quaternion::identity());
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v));
    EXPECT_EQ(a, Quaternion(-a.x, -a.y, -a.z, -a.w));  // the same rotation
    // One degree of yaw must still count as different, which limits how loose the equality may be.
    EXPECT_NE(a, Quaternion::Euler(10, 21, 30));
    // There is no direction in an all-zero quaternion, so it becomes the identity. A zero vector,
    // by contrast, normalises to zero.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
    EXPECT_NEAR(Quaternion::Dot(Quaternion(1, 2, 3, 4).normalized(), Quaternion(1, 2, 3, 4).normalized()), 1,
                1e-6f);
}

TEST(MathQuaternionTest, AngleBetweenRotations) {
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), turn), 90, 1e-3f);
    // Without allowing for the sign, the negated form would measure 270 instead of 90.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion(-turn.x, -turn.y, -turn.z, -turn.w)), 90,
                1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 10), Quaternion::Euler(0, 0, 70)), 60, 1e-3f);
    // Exact on purpose: the dot product of a rotation with itself can land just off 1, where an
    // arc cosine gives a small angle or NaN.
    EXPECT_EQ(Quaternion::Angle(turn, turn), 0);
}

// Gives the blending tests a quarter turn about up, whose part-way results are easy to name: t =
// 0.5 is 45 degrees and t = 0.25 is 22.5.
class MathQuaternionInterpolationTest : public ::testing::Test {
protected:
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    // The same rotation as to, but on the far side of zero, so blending raw components toward it
    // would take the long way round. It is initialised from to and must stay declared after it.
    const Quaternion toFlipped{-to.x, -to.y, -to.z, -to.w};
};

TEST_F(MathQuaternionInterpolationTest, SlerpMidpointIsHalfTheTurn) {
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    // -to is the same rotation; the short way is still 45 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, toFlipped, 0.5f), Quaternion::Euler(0, 45, 0)));
    // These two share no simple axis, so the middle is checked by its distances: equal to both
    // ends, and half the whole angle.
    const Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(80, -60, 15);
    const Quaternion mid = Quaternion::Slerp(a, b, 0.5f);
    EXPECT_NEAR(Quaternion::Angle(a, mid), Quaternion::Angle(mid, b), 0.05f);
    EXPECT_NEAR(Quaternion::Angle(a, mid) * 2, Quaternion::Angle(a, b), 0.05f);
}

TEST_F(MathQuaternionInterpolationTest, ClampedAndUnclampedEnds) {
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, 2), to));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(from, to, -1), from));
    // Unclamped, 1.5 carries on past the end: 1.5 * 90 = 135.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(from, to, 1.5f), Quaternion::Euler(0, 135, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(from, to, 3), to));
}

TEST_F(MathQuaternionInterpolationTest, LerpIsNormalisedAndShortWay) {
    // Averaging the two components alone would leave a length of about 0.92, so the unit length
    // check shows that Lerp normalises.
    const Quaternion mid = Quaternion::Lerp(from, toFlipped, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1, 1e-5f);
    EXPECT_TRUE(SameRotation(mid, Quaternion::Euler(0, 45, 0)));  // symmetric, so it matches Slerp here
}

TEST_F(MathQuaternionInterpolationTest, RotateTowardsStepsByAtMostTheLimit) {
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0)));
    // The limit of 500 exceeds the 90 degrees left, so the turn stops at the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 500), to));
    // No angle is left here, so a fraction worked out as step over angle would divide by zero.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(to, to, 1), to));
}

}  // namespace
}  // namespace engine
