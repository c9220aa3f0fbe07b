/*
 * Treats all four components alike: w counts in lengths, dot products, equality and interpolation
 * just as x, y and z do. Operations that could divide by a tiny length test it first and return
 * zero or the target instead. Lerp clamps and then hands over to LerpUnclamped, and the compound
 * operators hand over to the binary ones.
 */
#pragma once
// 4D float vector: homogeneous points and matrix rows/columns.
#include <cassert>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4() = default;
    // w defaults to 0, the homogeneous form of a direction, which a translation leaves alone.
    constexpr Vector4(float x_, float y_, float z_, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
    // Pass w_ = 1 for a point; with the default 0 a matrix's translation has no effect on it.
    constexpr explicit Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // Drops w.
    constexpr explicit operator Vector3() const { return {x, y, z}; }

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    // The final branch is w, so the assert is what catches an index past 3.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    // Zero when too short to have a reliable direction.
    Vector4 normalized() const {
        const float length = magnitude();
        // Dividing only above the threshold keeps tiny lengths from magnifying rounding noise. (0,
        // 3, 0, 4) has length 5 and gives (0, 0.6, 0, 0.8).
        return length > 1e-5f ? Vector4(x / length, y / length, z / length, w / length) : zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector4& operator+=(Vector4 v) { return *this = *this + v; }
    constexpr Vector4& operator-=(Vector4 v) { return *this = *this - v; }
    constexpr Vector4& operator*=(float s) { return *this = *this * s; }
    constexpr Vector4& operator/=(float s) { return *this = *this / s; }

    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(Vector4 v) { return {-v.x, -v.y, -v.z, -v.w}; }
    friend constexpr Vector4 operator*(Vector4 v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
    friend constexpr Vector4 operator*(float s, Vector4 v) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
    friend constexpr Vector4 operator/(Vector4 v, float s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }
    // Equal within 1e-5, so values that went through different float paths still compare equal.
    friend constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < 1e-10f; }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
    // Clamping t keeps the result between a and b; use LerpUnclamped to go past them.
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Extrapolates outside 0 to 1: a component going from 0 to 10 reaches 15 at t = 1.5. At t = 1
    // rounding may leave it slightly off b.
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    // Steps along the straight line without overshooting: from w = 0 to w = 10, a step of 4 gives
    // w = 4 and a step of 12 gives the target itself.
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
        const Vector4 delta = target - current;
        const float distance = delta.magnitude();
        // The zero test matters for a negative step, which gets past the first test and would then
        // divide by a zero distance.
        if (distance <= maxDistanceDelta || distance == 0) return target;
        return current + delta / distance * maxDistanceDelta;
    }
    // Dividing by the squared length means onNormal need not be unit length: (3, 4, 0, 0) onto (2,
    // 0, 0, 0) scales it by 6 / 4 = 1.5, giving (3, 0, 0, 0).
    static constexpr Vector4 Project(Vector4 v, Vector4 onNormal) {
        const float sqrLength = Dot(onNormal, onNormal);
        // Avoids dividing by zero, or by a square too small to be meaningful.
        if (sqrLength < 1e-30f) return zero();
        return onNormal * (Dot(v, onNormal) / sqrLength);
    }
};

}  // namespace engine
