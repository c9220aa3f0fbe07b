#pragma once
// Meshes: the primitive shapes the game's models are made of, with their local bounds.
#include <cstdint>
#include <span>
#include <utility>

#include "engine/math/bounds.h"

namespace engine {

enum class PrimitiveType : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad };
std::span<const std::pair<const char*, PrimitiveType>> EnumEntries(PrimitiveType);

// Box 1 × 1 × 1; sphere 1 across; capsule and cylinder 1 across and 2 high (along y); plane 10 × 10 on
// the XZ plane; quad 1 × 1 on the XY plane. All centred on the origin.
Bounds PrimitiveBounds(PrimitiveType primitive);

}  // namespace engine
