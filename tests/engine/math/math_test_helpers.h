/*
 * Supplies the math tests with text for engine values in failure messages and with checks that
 * allow for float error. GoogleTest finds the PrintTo overloads by argument type, which is why
 * they sit in the engine namespace, while the checks live in math_test. Those checks return an
 * AssertionResult, so EXPECT_TRUE around one reports both values through the same overloads.
 */
#pragma once
// Readable failure output and tolerant comparisons for the math tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

inline void PrintTo(Vector2 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(Vector3 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(Vector4 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
// Channels are cast to int because a stream would write a uint8_t as a character.
inline void PrintTo(Color32 c, std::ostream* os) {
    *os << "RGBA32(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
// Writes the matrix row by row on one line, with bars between rows, whatever the storage order.
inline void PrintTo(const Matrix4x4& m, std::ostream* os) {
    for (int row = 0; row < 4; ++row) {
        *os << (row ? " | " : "[");
        for (int col = 0; col < 4; ++col) *os << (col ? " " : "") << m(row, col);
    }
    *os << "]";
}

}  // namespace engine

namespace math_test {

// Per-component closeness, for results that build up more float error than operator== allows.
inline ::testing::AssertionResult Near(engine::Vector3 a, engine::Vector3 b, float tolerance = 1e-4f) {
    // Compares the length of the difference with the tolerance, so errors on several axes add up:
    // 0.00008 on two axes gives about 0.00011 and fails the default.
    if ((a - b).magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(b);
}

// Same rotation (q and -q alike), within tolerance degrees.
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float toleranceDegrees = 0.01f) {
    // In double: acos of a float dot cannot resolve angles below a few hundredths of a degree.
    const double dot =
        std::abs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w) /
        std::sqrt((double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w) *
                  (double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w));
    // The angle between two rotations is twice the arc cosine of their dot product: identity and a
    // quarter turn give 0.7071, then 45, then 90 degrees. Rounding can lift the dot just above 1,
    // where acos would return NaN, hence the min.
    const double degrees = 2.0 * std::acos(std::min(dot, 1.0)) * 180.0 / 3.14159265358979323846;
    // An all-zero quaternion makes the division above 0/0, and the resulting NaN fails this test,
    // so it never matches anything.
    if (degrees <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(a) << " and " << ::testing::PrintToString(b) << " differ by "
           << degrees << " degrees";
}

inline ::testing::AssertionResult Near(const engine::Matrix4x4& a, const engine::Matrix4x4& b,
                                       float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) {
        if (std::abs(a.m[i] - b.m[i]) > tolerance) {
            // Reports the first element that differs and stops. Elements are stored column by
            // column, so index 6 is row 2, column 1.
            return ::testing::AssertionFailure()
                   << ::testing::PrintToString(a) << " differs from " << ::testing::PrintToString(b)
                   << " at row " << i % 4 << ", column " << i / 4;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace math_test
