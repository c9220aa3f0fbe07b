#pragma once
// Unit quaternion rotations. Positive angles turn clockwise when looking along the axis, so in our
// left-handed axes a positive turn about up takes forward to right.
#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Composition: (a * b) applies b first, then a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates v (q must be unit length).
    friend constexpr Vector3 operator*(const Quaternion& q, Vector3 v) {
        const Vector3 axis(q.x, q.y, q.z);
        const Vector3 t = 2.0f * Vector3::Cross(axis, v);
        return v + q.w * t + Vector3::Cross(axis, t);
    }
    // Same rotation within a small tolerance; q and -q are the same rotation.
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
        return Mathf::Abs(Dot(a, b)) > 1.0f - 1e-6f;
    }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Quaternion Inverse(const Quaternion& q) {
        const float sqrLength = Dot(q, q);
        if (sqrLength < 1e-30f) return identity();
        return {-q.x / sqrLength, -q.y / sqrLength, -q.z / sqrLength, q.w / sqrLength};
    }

    // Unit length; identity when the quaternion is (nearly) zero.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }

    // Degrees: rotates around Z first, then X, then Y (each about the fixed world axes).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // The angles Euler would take to give this rotation, each in [0, 360).
    Vector3 eulerAngles() const;

    // Rotation of angle degrees around axis (need not be unit length); identity for a zero axis.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // angle in [0, 360]; an arbitrary axis for the identity.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // Turns +Z to forward and +Y as close to up as it can. Identity for a zero forward; when up is parallel
    // to forward, the shortest turn from +Z to forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // The shortest rotation taking direction from to direction to.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    // Degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Along the shortest arc at constant speed; t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Cheaper than Slerp (not constant speed), normalised; t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Turns from toward to by at most maxDegreesDelta.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

}  // namespace engine
