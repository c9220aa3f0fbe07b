/*
 * Carries grid coordinates through exact int arithmetic and converts to or from Vector3 only on
 * request. Lengths are summed in int and turned to float just before the square root. Compound
 * assignments reuse the binary operators, so a change to one of those reaches both forms.
 */
#pragma once
// 3D integer vector: voxel and grid coordinates.
#include <cassert>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    // With z left out, a two-argument cell lies in the z = 0 layer.
    constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    // Explicit because large coordinates lose precision as float.
    constexpr explicit operator Vector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    static constexpr Vector3Int zero() { return {0, 0, 0}; }
    static constexpr Vector3Int one() { return {1, 1, 1}; }
    static constexpr Vector3Int up() { return {0, 1, 0}; }
    static constexpr Vector3Int down() { return {0, -1, 0}; }
    static constexpr Vector3Int left() { return {-1, 0, 0}; }
    static constexpr Vector3Int right() { return {1, 0, 0}; }
    // The unit steps use the same axes as Vector3, so converting one gives the matching float
    // direction.
    static constexpr Vector3Int forward() { return {0, 0, 1}; }
    static constexpr Vector3Int back() { return {0, 0, -1}; }

    // The reference lets callers loop over the axes and write to them; i must be 0, 1 or 2.
    constexpr int& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr int operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    // Three int squares are added, so components up to 26754 in size always fit; 26755 in all
    // three overflows.
    constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }
    // (2, 3, 6) gives 49, then 7.
    float magnitude() const { return Mathf::Sqrt(static_cast<float>(sqrMagnitude())); }

    constexpr Vector3Int& operator+=(Vector3Int v) { return *this = *this + v; }
    constexpr Vector3Int& operator-=(Vector3Int v) { return *this = *this - v; }
    constexpr Vector3Int& operator*=(int s) { return *this = *this * s; }
    // Goes through operator/, so (7, -7, 1) /= 2 leaves (3, -3, 0). s must not be 0, which is
    // undefined for int division.
    constexpr Vector3Int& operator/=(int s) { return *this = *this / s; }

    friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3Int operator-(Vector3Int v) { return {-v.x, -v.y, -v.z}; }
    friend constexpr Vector3Int operator*(Vector3Int v, int s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3Int operator*(int s, Vector3Int v) { return {v.x * s, v.y * s, v.z * s}; }
    // Truncates toward zero, like int division.
    friend constexpr Vector3Int operator/(Vector3Int v, int s) { return {v.x / s, v.y / s, v.z / s}; }
    // Compares components exactly, with no tolerance, since int arithmetic has no rounding drift
    // to absorb.
    friend constexpr bool operator==(Vector3Int a, Vector3Int b) = default;

    static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(Vector3Int a, Vector3Int b) { return (a - b).magnitude(); }
    // Taken with Max over the same two cells, this gives the opposite corners of the box that
    // encloses both, whichever order they come in.
    static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Rounds down on both sides of zero, so cells keep equal width: -0.25 falls in cell -1 and
    // 0.25 in cell 0.
    static Vector3Int FloorToInt(Vector3 v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(Vector3 v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }
    static Vector3Int RoundToInt(Vector3 v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
};

}  // namespace engine
