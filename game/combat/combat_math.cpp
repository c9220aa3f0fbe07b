#include "game/combat/combat_math.h"

#include <algorithm>
#include <cmath>

namespace combat {

engine::Vector3 SlerpDirection(const engine::Vector3& a, const engine::Vector3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float lengthA = a.magnitude();
    const float lengthB = b.magnitude();
    if (lengthA < 1e-5f || lengthB < 1e-5f) return engine::Vector3::Lerp(a, b, t);
    const engine::Vector3 unitA = a / lengthA;
    const engine::Vector3 unitB = b / lengthB;
    const float cosine = std::clamp(engine::Vector3::Dot(unitA, unitB), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float length = lengthA + (lengthB - lengthA) * t;
    if (angle < 1e-4f) return engine::Vector3::Lerp(unitA, unitB, t).normalized() * length;
    engine::Vector3 axis = engine::Vector3::Cross(unitA, unitB);
    if (axis.sqrMagnitude() < 1e-12f) {
        // Opposite directions: turn about the vertical, so a level direction stays level half-way through
        // (a level axis would point it straight up); a vertical direction turns about x.
        const bool vertical = std::fabs(engine::Vector3::Dot(unitA, engine::Vector3::up())) > 0.999f;
        axis = vertical ? engine::Vector3::Cross(unitA, engine::Vector3::right()) : engine::Vector3::up();
    }
    const engine::Quaternion turn =
        engine::Quaternion::AngleAxis(angle * t * 57.29577951308232f, axis.normalized());
    return (turn * unitA) * length;
}

}  // namespace combat
