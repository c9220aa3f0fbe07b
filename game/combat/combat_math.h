#pragma once
// Small geometry and timing helpers the combat objects share: the battle's flat (XZ-plane) vectors,
// looks that keep the rotation for a zero direction, the spherical blend of two directions, and the
// length of one physics step of game time.
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace combat {

// v with its height dropped.
inline engine::Vector3 Flat(const engine::Vector3& v) { return {v.x, 0, v.z}; }
// Flat(v) of unit length; the zero vector when it has no horizontal part.
inline engine::Vector3 FlatDirection(const engine::Vector3& v) { return Flat(v).normalized(); }

// The rotation looking along dir (world up); current when dir is too short to name a direction, so a
// look along nothing leaves the facing as it was.
inline engine::Quaternion LookRotationOr(const engine::Vector3& dir, const engine::Quaternion& current) {
    if (dir.normalized() == engine::Vector3::zero()) return current;
    return engine::Quaternion::LookRotation(dir);
}

// Turns v by degrees about the vertical axis.
inline engine::Vector3 TurnAboutUp(const engine::Vector3& v, float degrees) {
    return engine::Quaternion::AngleAxis(degrees, engine::Vector3::up()) * v;
}

// The spherical blend of two directions at t (clamped to 0..1): the angle and the length both move
// evenly from a to b. Falls back to a straight blend when either is zero.
engine::Vector3 SlerpDirection(const engine::Vector3& a, const engine::Vector3& b, float t);

// One physics step of game time: the fixed step, or 0 while the game stands still (time scale 0).
inline float ScaledPhysicsStep() { return engine::Time::timeScale() > 0 ? engine::Time::fixedDeltaTime() : 0; }

}  // namespace combat
