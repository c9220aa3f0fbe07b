#pragma once
// 3D float vector for positions, directions and scales. Left-handed: X right, Y up, Z forward.
#include <cassert>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Drops z.
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    // Zero when too short to have a reliable direction.
    Vector3 normalized() const {
        const float length = magnitude();
        return length > 1e-5f ? Vector3(x / length, y / length, z / length) : zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector3& operator+=(Vector3 v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 v) { return {-v.x, -v.y, -v.z}; }
    friend constexpr Vector3 operator*(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 v) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator/(Vector3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
    // Equal within 1e-5, so values that went through different float paths still compare equal.
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The usual determinant formula; in our left-handed axes Cross(right, up) is forward.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 delta = target - current;
        const float distance = delta.magnitude();
        if (distance <= maxDistanceDelta || distance == 0) return target;
        return current + delta / distance * maxDistanceDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    // The component of v along onNormal (any length); zero when onNormal is zero.
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sqrLength = Dot(onNormal, onNormal);
        if (sqrLength < 1e-30f) return zero();
        return onNormal * (Dot(v, onNormal) / sqrLength);
    }
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        return v - Project(v, planeNormal);
    }
    // normal must be unit length.
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
        return direction - 2.0f * Dot(normal, direction) * normal;
    }
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to) {
        // "Nearly zero" as in normalized(): no reliable direction below 1e-5.
        const float fromSqr = from.sqrMagnitude(), toSqr = to.sqrMagnitude();
        if (fromSqr <= 1e-10f || toSqr <= 1e-10f) return 0;
        const float cosine = Dot(from, to) / Mathf::Sqrt(fromSqr * toSqr);
        return Mathf::Acos(Mathf::Clamp(cosine, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Angle with the sign of a turn about axis: positive is clockwise when looking along axis (so turning
    // forward toward right about up is positive, the same sense as a positive rotation).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }

    // Turns current toward target by at most maxRadiansDelta and changes its length by at most
    // maxMagnitudeDelta; lands exactly on target once both are within reach.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                 float maxMagnitudeDelta) {
        const float currentLength = current.magnitude();
        const float targetLength = target.magnitude();
        if (currentLength < 1e-5f || targetLength < 1e-5f)
            return MoveTowards(current, target, maxMagnitudeDelta);
        const Vector3 from = current / currentLength;
        const Vector3 to = target / targetLength;
        const float angle = Mathf::Acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
        const float length = Mathf::MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
        if (angle <= maxRadiansDelta) return to * length;
        return TurnDirection(from, to, maxRadiansDelta) * length;
    }
    // Interpolates direction along the arc and length linearly; t is clamped to [0, 1].
    static Vector3 Slerp(Vector3 a, Vector3 b, float t) {
        t = Mathf::Clamp01(t);
        const float aLength = a.magnitude();
        const float bLength = b.magnitude();
        if (aLength < 1e-5f || bLength < 1e-5f) return LerpUnclamped(a, b, t);
        const Vector3 from = a / aLength;
        const Vector3 to = b / bLength;
        const float angle = Mathf::Acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
        return TurnDirection(from, to, angle * t) * Mathf::LerpUnclamped(aLength, bLength, t);
    }

private:
    // Unit direction from turned by radians in the plane toward unit direction to. When the two are
    // opposite any perpendicular plane is as good as another; we pick one that is stable.
    static Vector3 TurnDirection(Vector3 from, Vector3 to, float radians) {
        Vector3 side = to - from * Dot(from, to);
        if (side.sqrMagnitude() < 1e-12f) {
            if (Dot(from, to) > 0) return from;  // same direction: nothing to turn toward
            side = Cross(from, Mathf::Abs(from.y) < 0.99f ? up() : right());
        }
        side /= side.magnitude();
        return from * Mathf::Cos(radians) + side * Mathf::Sin(radians);
    }
};

}  // namespace engine
