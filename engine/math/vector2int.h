/*
 * Keeps component arithmetic in exact ints and meets float only at the edges: the Vector2
 * conversion and the lengths go out to float, and FloorToInt, CeilToInt and RoundToInt bring float
 * vectors back. The compound operators run through the binary ones, so each component formula is
 * written once. Values are passed and returned by copy, so no call changes its arguments.
 */
#pragma once
// 2D integer vector: grid cells, pixel sizes.
#include <cassert>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
    // Explicit because float holds each int exactly only up to 16777216; 16777217 would come out
    // as 16777216.
    constexpr explicit operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    static constexpr Vector2Int zero() { return {0, 0}; }
    static constexpr Vector2Int one() { return {1, 1}; }
    static constexpr Vector2Int up() { return {0, 1}; }
    static constexpr Vector2Int down() { return {0, -1}; }
    static constexpr Vector2Int left() { return {-1, 0}; }
    static constexpr Vector2Int right() { return {1, 0}; }

    // Returns a reference, so v[1] = 5 writes y. The range is checked only where assert is
    // enabled.
    constexpr int& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr int operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    // Computed in int, so it must fit: with both components at 32767 the sum is 2147352578, while
    // 32768 in both overflows.
    constexpr int sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return Mathf::Sqrt(static_cast<float>(sqrMagnitude())); }

    constexpr Vector2Int& operator+=(Vector2Int v) { return *this = *this + v; }
    constexpr Vector2Int& operator-=(Vector2Int v) { return *this = *this - v; }
    constexpr Vector2Int& operator*=(int s) { return *this = *this * s; }
    constexpr Vector2Int& operator/=(int s) { return *this = *this / s; }

    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int v) { return {-v.x, -v.y}; }
    friend constexpr Vector2Int operator*(Vector2Int v, int s) { return {v.x * s, v.y * s}; }
    friend constexpr Vector2Int operator*(int s, Vector2Int v) { return {v.x * s, v.y * s}; }
    // Truncates toward zero, like int division.
    friend constexpr Vector2Int operator/(Vector2Int v, int s) { return {v.x / s, v.y / s}; }
    // Exact comparison, unlike the tolerant one of the float vectors; != follows from it.
    friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;

    static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    // Subtracts in int before going to float: (1, 1) and (4, 5) give (-3, -4), then 25, then 5.
    static float Distance(Vector2Int a, Vector2Int b) { return (a - b).magnitude(); }
    // Works on each component separately, so the result may be neither input: (1, 5) and (3, 2)
    // give (1, 2).
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Floors rather than casts, so negative positions land in the right cell: -0.5 becomes -1,
    // where a cast would give 0.
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
};

}  // namespace engine
