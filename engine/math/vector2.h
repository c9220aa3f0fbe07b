/*
 * Small value type with component-wise arithmetic and the usual geometric helpers, passed and
 * returned by value. Lengths build on sqrMagnitude(), and code that only compares lengths stays
 * with the squared value to avoid a square root. Directions shorter than about 1e-5 count as zero
 * in normalized(), equality and Angle(), so those thresholds belong together: 1e-5 for lengths,
 * 1e-10 for squared ones.
 */
#pragma once
// 2D float vector: screen positions, UI, stick input. X right, Y up.
#include <cassert>

#include "engine/math/mathf.h"

namespace engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    // Index 0 is x and 1 is y. The range is checked by assert alone, so with NDEBUG defined any
    // other index reaches y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
    // Zero when too short to have a reliable direction.
    Vector2 normalized() const {
        const float length = magnitude();
        return length > 1e-5f ? Vector2(x / length, y / length) : zero();
    }
    // A vector too short to normalise becomes zero rather than keeping its value.
    void Normalize() { *this = normalized(); }

    constexpr Vector2& operator+=(Vector2 v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
    friend constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
    friend constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
    // Equal within 1e-5, so values that went through different float paths still compare equal.
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside [0, 1] extrapolates along the same line: from 2 to 10 at t = 1.5 gives 14.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 delta = target - current;
        const float distance = delta.magnitude();
        // Returning target itself makes arrival exact, with no overshoot. The zero test matters
        // when maxDistanceDelta is negative: the first test then fails even at the target, and the
        // step below would divide by zero. Otherwise, from (0, 0) to (3, 4) with a step of 2,
        // distance is 5 and the result is (1.2, 1.6).
        if (distance <= maxDistanceDelta || distance == 0) return target;
        return current + delta / distance * maxDistanceDelta;
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        // Vectors within the limit come back unchanged, without a square root. (6, 8) limited to 5
        // becomes (3, 4).
        return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    // normal must be unit length.
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
        // Removing the part along normal twice flips it and keeps the rest: (1, -1) off normal (0,
        // 1) has dot -1 and becomes (1, 1). Negating normal gives the same result.
        return direction - 2.0f * Dot(normal, direction) * normal;
    }
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to) {
        // "Nearly zero" as in normalized(): no reliable direction below 1e-5.
        const float fromSqr = from.sqrMagnitude(), toSqr = to.sqrMagnitude();
        if (fromSqr <= 1e-10f || toSqr <= 1e-10f) return 0;
        const float cosine = Dot(from, to) / Mathf::Sqrt(fromSqr * toSqr);
        // Rounding can push the cosine of parallel vectors just past 1, where the arc cosine is
        // NaN, hence the clamp.
        return Mathf::Acos(Mathf::Clamp(cosine, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when to is counter-clockwise from from.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign comes from the 2D cross product: (1, 0) to (0, 1) gives +90, and swapping them
        // gives -90. For opposite vectors the product can be zero, so Mathf::Sign(0) then decides
        // the result.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
};

}  // namespace engine
