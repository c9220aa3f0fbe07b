/*
 * Checks the two box shapes, the 2D Rect and the 3D Bounds, mostly at their edges, where their
 * rules differ. Rect is built from a corner and a size and leaves out its upper edges, so
 * rectangles that only touch don't overlap. Bounds is built from a centre and a full size and
 * counts its faces, so touching boxes do intersect.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/rect.h"
#include "math_test_helpers.h"

namespace engine {
namespace {

TEST(MathRectTest, EdgesCentreAndContains) {
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMin(), 10);
    EXPECT_EQ(r.xMax(), 40);
    EXPECT_EQ(r.yMin(), 20);
    EXPECT_EQ(r.yMax(), 60);
    EXPECT_EQ(r.center(), Vector2(25, 40));
    EXPECT_EQ(r.size(), Vector2(30, 40));
    // The second vector is a size and not a corner, so xMax is 1 + 3 = 4.
    EXPECT_EQ(Rect(Vector2(1, 2), Vector2(3, 4)).xMax(), 4);

    struct Case {
        Vector2 point;
        bool inside;
    };
    // The lower edges belong to the rectangle and the upper ones don't: (10, 20) is in, while x =
    // 40 or y = 60 is out. Rectangles side by side therefore never both claim a point.
    const Case cases[] = {
        {{25, 40}, true},  {{10, 20}, true},    {{40, 40}, false},
        {{25, 60}, false}, {{9.9f, 40}, false}, {{39.9f, 59.9f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(MathRectTest, OverlapsNeedsSharedInterior) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(r.Overlaps(Rect(2, 2, 1, 1)));  // inside
    EXPECT_TRUE(Rect(2, 2, 1, 1).Overlaps(r));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edge
    // Spans y from -6 to -1, leaving a gap of 1 below r.
    EXPECT_FALSE(r.Overlaps(Rect(0, -6, 10, 5)));
}

class MathBoundsTest : public ::testing::Test {
protected:
    const Bounds box{{1, 2, 3}, {2, 4, 6}};  // from (0, 0, 0) to (2, 4, 6)
};

TEST_F(MathBoundsTest, SizeMinMax) {
    EXPECT_EQ(box.extents, Vector3(1, 2, 3));
    EXPECT_EQ(box.size(), Vector3(2, 4, 6));
    EXPECT_EQ(box.min(), Vector3(0, 0, 0));
    EXPECT_EQ(box.max(), Vector3(2, 4, 6));
}

TEST_F(MathBoundsTest, ContainsIncludesFaces) {
    EXPECT_TRUE(box.Contains({1, 2, 3}));
    // A corner, lying on the low x face and the high y and z faces at once.
    EXPECT_TRUE(box.Contains({0, 4, 6}));
    EXPECT_FALSE(box.Contains({2.01f, 2, 3}));
    EXPECT_FALSE(box.Contains({1, -0.01f, 3}));
}

TEST_F(MathBoundsTest, EncapsulateGrowsJustEnough) {
    Bounds b = box;
    b.Encapsulate({1, 1, 1});  // already inside
    EXPECT_EQ(b.min(), box.min());
    EXPECT_EQ(b.max(), box.max());
    b.Encapsulate({-2, 5, 3});
    // Only the sides that the point lies beyond move: x min goes to -2 and y max to 5, while the z
    // range stays 0 to 6.
    EXPECT_EQ(b.min(), Vector3(-2, 0, 0));
    EXPECT_EQ(b.max(), Vector3(2, 5, 6));
    EXPECT_TRUE(b.Contains({-2, 5, 3}));
}

TEST_F(MathBoundsTest, IntersectsCountsTouching) {
    EXPECT_TRUE(box.Intersects(Bounds({3, 2, 3}, {2, 2, 2})));  // shares the x = 2 face
    EXPECT_TRUE(box.Intersects(Bounds({1, 2, 3}, {0.5f, 0.5f, 0.5f})));
    // This box starts at x = 3.5 - 1 = 2.5, half a unit past the face.
    EXPECT_FALSE(box.Intersects(Bounds({3.5f, 2, 3}, {2, 2, 2})));
    EXPECT_FALSE(box.Intersects(Bounds({1, 2, 10}, {2, 2, 2})));
}

TEST_F(MathBoundsTest, ClosestPointClampsOntoTheBox) {
    EXPECT_EQ(box.ClosestPoint({1, 1, 1}), Vector3(1, 1, 1));
    // Each axis is clamped on its own: 5 drops to 2, 2 stays, and -3 rises to 0.
    EXPECT_EQ(box.ClosestPoint({5, 2, -3}), Vector3(2, 2, 0));
    EXPECT_EQ(box.ClosestPoint({-1, 10, 10}), Vector3(0, 4, 6));
}

}  // namespace
}  // namespace engine
