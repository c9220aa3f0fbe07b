/*
 * Checks Matrix4x4 by building transforms from known positions, rotations and scales, then
 * confirming that points, products, inverses and the parts read back all agree. One table of
 * transforms drives both the inverse test and the test that takes a matrix apart again. Computed
 * results are compared through the tolerant helpers Near and SameRotation, with a tolerance of 0
 * where values should only be copied or be exactly zero. Small hand-made matrices cover what a
 * plain transform can't show, such as a bottom row that changes w.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include "math_test_helpers.h"

namespace engine {
namespace {

using math_test::Near;
using math_test::SameRotation;

struct TrsCase {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// Scales must stay positive. A zero would leave no inverse, and the sign of a negative scale can't
// be told apart from a rotation once both are multiplied into the matrix, so reading the parts
// back would not return the inputs.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}},
    {{-5, 0.5f, 10}, {30, -45, 120}, {1, 3, 0.5f}},
    {{100, -200, 50}, {89, 10, 200}, {0.1f, 0.2f, 4}},
};

TEST(MathMatrixTest, TrsInverseRoundTrip) {
    const Vector3 points[] = {{0, 0, 0}, {1, -2, 3}, {10, 20, -30}};
    for (const TrsCase& c : kTrsCases) {
        const Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        const Matrix4x4 inverse = m.inverse();
        EXPECT_TRUE(Near(m * inverse, Matrix4x4::identity())) << ::testing::PrintToString(c.euler);
        EXPECT_TRUE(Near(inverse * m, Matrix4x4::identity())) << ::testing::PrintToString(c.euler);
        for (const Vector3& p : points) {
            // The tolerance is looser because offsets reach 200 and undoing a scale of 0.1
            // multiplies any rounding error by ten.
            EXPECT_TRUE(Near(inverse.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
        }
    }
}

TEST(MathMatrixTest, InverseOfGeneralMatrix) {
    // Has a perspective bottom row and no zero pattern to lean on.
    const Matrix4x4 m({2, 1, 0, 1}, {0, 3, 1, 0}, {1, 0, 4, 1}, {5, -2, 1, 2});
    EXPECT_TRUE(Near(m * m.inverse(), Matrix4x4::identity()));
    EXPECT_TRUE(Near(m.inverse().inverse(), m));
    // Singular: the last column is the sum of the first two.
    const Matrix4x4 singular({1, 2, 3, 0}, {4, 5, 6, 0}, {0, 0, 1, 0}, {5, 7, 9, 0});
    // A matrix without an inverse must give exactly zero, hence the tolerance of 0.
    EXPECT_TRUE(Near(singular.inverse(), Matrix4x4::zero(), 0));
}

TEST(MathMatrixTest, TrsScalesThenRotatesThenTranslates) {
    const Vector3 position(1, 2, 3);
    const Quaternion rotation = Quaternion::Euler(0, 90, 0);
    const Vector3 scale(2, 1, 1);
    const Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
    // right * 2, then turned to back, then moved.
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::right()), position + Vector3(0, 0, -2)));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::right()), position + Vector3(0, 0, -2)));
    // A direction is scaled and turned but not moved, so the position drops out of the result.
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::right()), Vector3(0, 0, -2)));
    EXPECT_TRUE(
        Near(m, Matrix4x4::Translate(position) * Matrix4x4::Rotate(rotation) * Matrix4x4::Scale(scale)));
}

TEST(MathMatrixTest, ProductAppliesRightOperandFirst) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 0, 90), {1, 1, 1});
    const Matrix4x4 b = Matrix4x4::TRS({0, 5, 0}, Quaternion::Euler(45, 0, 0), {2, 1, 3});
    const Vector3 p(1, 2, 3);
    EXPECT_TRUE(Near((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p))));
    // A w of 1 makes the vector a point, so the translations take part in the product.
    const Vector4 v(1, 2, 3, 1);
    const Vector4 once = (a * b) * v, twice = a * (b * v);
    EXPECT_TRUE(Near(Vector3(once), Vector3(twice)));
}

TEST(MathMatrixTest, MultiplyPointDividesByW) {
    Matrix4x4 m = Matrix4x4::identity();
    // The bottom row becomes (0, 0, 1, 0), so w takes the value of z. For (2, 4, 2) that is 2, and
    // dividing gives (1, 2, 1).
    m(3, 2) = 1;  // w = z
    m(3, 3) = 0;
    EXPECT_TRUE(Near(m.MultiplyPoint({2, 4, 2}), {1, 2, 1}));
    EXPECT_TRUE(Near(m.MultiplyPoint3x4({2, 4, 2}), {2, 4, 2}));  // ignores the bottom row
    EXPECT_TRUE(Near(m.MultiplyVector({2, 4, 2}), {2, 4, 2}));
}

TEST(MathMatrixTest, ColumnMajorLayoutAndAccessors) {
    const Matrix4x4 t = Matrix4x4::Translate({7, 8, 9});
    EXPECT_EQ(t(0, 3), 7);
    // Row r of column c sits at index c * 4 + r, so the translation in column 3 starts at 12 and
    // its z is at 14.
    EXPECT_EQ(t.m[12], 7);  // columns are contiguous
    EXPECT_EQ(t.m[14], 9);
    EXPECT_EQ(t.GetColumn(3), Vector4(7, 8, 9, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 7));
    EXPECT_EQ(t.GetPosition(), Vector3(7, 8, 9));
    EXPECT_TRUE(Near(t.MultiplyVector({1, 1, 1}), {1, 1, 1}));

    const Matrix4x4 m({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    // The constructor takes columns but the call operator takes row, then column: row 1 of the
    // third column is 10.
    EXPECT_EQ(m(1, 2), 10);
    const Matrix4x4 transposed = m.transpose();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(transposed.GetColumn(i), m.GetRow(i));
    EXPECT_TRUE(Near(transposed.transpose(), m, 0));
}

TEST(MathMatrixTest, RotationAndScaleComeBackOutOfTrs) {
    for (const TrsCase& c : kTrsCases) {
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        // Compared as rotations because a quaternion and its negation turn things the same way,
        // and either may come back.
        EXPECT_TRUE(SameRotation(m.rotation(), rotation)) << ::testing::PrintToString(c.euler);
        EXPECT_TRUE(Near(m.lossyScale(), c.scale)) << ::testing::PrintToString(c.scale);
        // The position sits unchanged in the last column, so it must match exactly.
        EXPECT_TRUE(Near(m.GetPosition(), c.position, 0));
    }
}

}  // namespace
}  // namespace engine
