#include "engine/math/quaternion.h"

#include <cmath>

namespace engine {

namespace {

Quaternion Scaled(const Quaternion& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
Quaternion Sum(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Keeps interpolation on the short arc: q and -q are the same rotation, but only one is near a.
Quaternion NearSide(const Quaternion& a, const Quaternion& b, float& dot) {
    dot = Quaternion::Dot(a, b);
    if (dot >= 0) return b;
    dot = -dot;
    return Scaled(b, -1);
}

// The rotation whose matrix has these orthonormal columns.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    // Divide by the largest component for precision.
    if (trace > 0) {
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s * 0.25f};
    }
    if (m00 > m11 && m00 > m22) {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return {s * 0.25f, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return {(m01 + m10) / s, s * 0.25f, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return {(m02 + m20) / s, (m12 + m21) / s, s * 0.25f, (m10 - m01) / s};
}

// An angle in radians as degrees in [0, 360).
float WrapDegrees(double radians) {
    float degrees = static_cast<float>(radians * (180.0 / 3.14159265358979323846));
    if (degrees < 0) degrees += 360.0f;
    if (degrees >= 360.0f) degrees -= 360.0f;
    return degrees;
}

}  // namespace

Quaternion Quaternion::normalized() const {
    const float length = Mathf::Sqrt(Dot(*this, *this));
    if (length < 1e-6f) return identity();
    return Scaled(*this, 1.0f / length);
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * Mathf::Deg2Rad * 0.5f;
    const float hy = y * Mathf::Deg2Rad * 0.5f;
    const float hz = z * Mathf::Deg2Rad * 0.5f;
    const Quaternion rx(Mathf::Sin(hx), 0, 0, Mathf::Cos(hx));
    const Quaternion ry(0, Mathf::Sin(hy), 0, Mathf::Cos(hy));
    const Quaternion rz(0, 0, Mathf::Sin(hz), Mathf::Cos(hz));
    return ry * rx * rz;
}

Vector3 Quaternion::eulerAngles() const {
    // Read the angles off the rotation matrix of Ry * Rx * Rz. Worked in double: near x = +-90 the y and z
    // angles come from tiny matrix entries, where float error would show up as whole degrees.
    double qx = x, qy = y, qz = z, qw = w;
    const double length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (length < 1e-6) return Vector3::zero();
    qx /= length;
    qy /= length;
    qz /= length;
    qw /= length;

    const double m00 = 1 - 2 * (qy * qy + qz * qz);
    const double m02 = 2 * (qx * qz + qw * qy);
    const double m10 = 2 * (qx * qy + qw * qz);
    const double m11 = 1 - 2 * (qx * qx + qz * qz);
    const double m12 = 2 * (qy * qz - qw * qx);  // -sin(x)
    const double m20 = 2 * (qx * qz - qw * qy);
    const double m22 = 1 - 2 * (qx * qx + qy * qy);

    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double ax = std::atan2(-m12, cosX);
    double ay, az;
    if (cosX > 1e-7) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so put it all in y.
        az = 0;
        ay = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ax), WrapDegrees(ay), WrapDegrees(az)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    const Vector3 unit = axis.normalized();
    if (unit == Vector3::zero()) return identity();
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const float s = Mathf::Sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, Mathf::Cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = normalized();
    const Vector3 v(q.x, q.y, q.z);
    const float sinHalf = v.magnitude();
    angle = 2.0f * Mathf::Atan2(sinHalf, q.w) * Mathf::Rad2Deg;
    axis = sinHalf > 1e-7f ? v / sinHalf : Vector3::right();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 right = Vector3::Cross(up, f);
    if (right.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    right /= right.magnitude();
    return FromBasis(right, Vector3::Cross(f, right), f).normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    if (from.magnitude() <= 1e-5f || to.magnitude() <= 1e-5f) return identity();
    // (cross, 1 + dot) of the unit directions is the rotation scaled by 2 cos(angle / 2). Near a half turn
    // both halves are tiny differences of unit-sized numbers, so all of it is done in double: in float the
    // rounding of the unit vectors alone would throw the angle off by a tenth of a degree.
    const double fromLength =
        std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
    const double toLength = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
    const double ax = from.x / fromLength, ay = from.y / fromLength, az = from.z / fromLength;
    const double bx = to.x / toLength, by = to.y / toLength, bz = to.z / toLength;
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    const double w = 1.0 + (ax * bx + ay * by + az * bz);
    const double length = std::sqrt(cx * cx + cy * cy + cz * cz + w * w);
    if (length < 1e-12) {
        // Opposite: any axis at right angles works for a half turn.
        const Vector3 a = from.normalized();
        Vector3 axis = Vector3::Cross(a, Vector3::right());
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up());
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0};
    }
    return {static_cast<float>(cx / length), static_cast<float>(cy / length), static_cast<float>(cz / length),
            static_cast<float>(w / length)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return dot > 1.0f - 1e-6f ? 0.0f : 2.0f * Mathf::Acos(dot) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float dot;
    const Quaternion near = NearSide(a, b, dot);
    if (dot > 0.9995f) {
        // Nearly the same rotation: sin(theta) is too small to divide by and a straight line is as good.
        return Sum(a, Scaled(Sum(near, Scaled(a, -1)), t)).normalized();
    }
    const float theta = Mathf::Acos(Mathf::Min(dot, 1.0f));
    const float sinTheta = Mathf::Sin(theta);
    const float wa = Mathf::Sin((1.0f - t) * theta) / sinTheta;
    const float wb = Mathf::Sin(t * theta) / sinTheta;
    return Sum(Scaled(a, wa), Scaled(near, wb)).normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    float dot;
    const Quaternion near = NearSide(a, b, dot);
    t = Mathf::Clamp01(t);
    return Sum(Scaled(a, 1.0f - t), Scaled(near, t)).normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
