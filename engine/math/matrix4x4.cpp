/*
 * Builds transform matrices from position, rotation and scale, inverts matrices, and reads
 * rotation and scale back out. TRS puts the rotated axes, multiplied by scale, in the first three
 * columns; rotation() and lossyScale() depend on that layout, one using column directions and the
 * other column lengths. inverse() assumes no such layout, so it takes projections too.
 */
#include "engine/math/matrix4x4.h"

namespace engine {

// q must be unit length, as nothing here divides by its length. At scale one, a quarter turn about
// Y, q = (0, 0.707, 0, 0.707), gives yy = wy = 0.5, so column 2 is (1, 0, 0): forward turns to
// right.
Matrix4x4 Matrix4x4::TRS(Vector3 position, const Quaternion& q, Vector3 scale) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Each column is a rotated, scaled basis axis.
    return {{(1 - 2 * (yy + zz)) * scale.x, 2 * (xy + wz) * scale.x, 2 * (xz - wy) * scale.x, 0},
            {2 * (xy - wz) * scale.y, (1 - 2 * (xx + zz)) * scale.y, 2 * (yz + wx) * scale.y, 0},
            {2 * (xz + wy) * scale.z, 2 * (yz - wx) * scale.z, (1 - 2 * (xx + yy)) * scale.z, 0},
            {position.x, position.y, position.z, 1}};
}

Matrix4x4 Matrix4x4::inverse() const {
    const Matrix4x4& a = *this;
    // Determinants of 2x2 blocks from the top two rows (s) and the bottom two rows (c); every cofactor is
    // built from them, which keeps this to a few dozen multiplies.
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero leaves here; a tiny determinant goes on and gives very large entries.
    if (det == 0) return zero();
    const float k = 1.0f / det;

    // Entry (row, col) is the signed cofactor of a(col, row) over det, so b(0, 1) uses nothing
    // from row 1 or column 0 of a.
    Matrix4x4 b;
    b(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    b(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    b(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    b(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    b(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    b(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    b(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    b(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    b(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    b(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    b(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    b(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    b(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    b(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    b(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    b(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return b;
}

// The right column is not read; LookRotation rebuilds it from the other two, so a mirrored X is
// lost.
Quaternion Matrix4x4::rotation() const {
    // The scaled forward and up columns still point the rotated way.
    return Quaternion::LookRotation(Vector3(GetColumn(2)), Vector3(GetColumn(1)));
}

// Lengths carry no sign: a scale of -2 comes back as 2.
Vector3 Matrix4x4::lossyScale() const {
    return {Vector3(GetColumn(0)).magnitude(), Vector3(GetColumn(1)).magnitude(),
            Vector3(GetColumn(2)).magnitude()};
}

}  // namespace engine
