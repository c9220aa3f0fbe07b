/*
 * Pairs each primitive shape with its name and gives its bounds in local space.
 */
#include "engine/render/mesh.h"

namespace engine {

std::span<const std::pair<const char*, PrimitiveType>> EnumEntries(PrimitiveType) {
    // Static because the returned span only points at the table; an ordinary local array would be
    // gone once the function returns.
    static constexpr std::pair<const char*, PrimitiveType> entries[] = {
        {"Box", PrimitiveType::Box},         {"Sphere", PrimitiveType::Sphere},
        {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
        {"Plane", PrimitiveType::Plane},     {"Quad", PrimitiveType::Quad}};
    return entries;
}

Bounds PrimitiveBounds(PrimitiveType primitive) {
    switch (primitive) {
        case PrimitiveType::Box:
            return {Vector3::zero(), {1, 1, 1}};
        case PrimitiveType::Sphere:
            return {Vector3::zero(), {1, 1, 1}};
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            return {Vector3::zero(), {1, 2, 1}};
        case PrimitiveType::Plane:
            return {Vector3::zero(), {10, 0, 10}};
        case PrimitiveType::Quad:
            return {Vector3::zero(), {1, 1, 0}};
    }
    // Reached only by a value outside the enum, such as a cast integer, since each named shape
    // returns above.
    return {};
}

}  // namespace engine
