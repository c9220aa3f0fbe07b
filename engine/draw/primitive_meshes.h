#pragma once
// The triangles of the primitive shapes (engine/render/mesh.h), with normals for lighting and texture
// coordinates, in the sizes PrimitiveBounds gives.
#include <cstdint>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

MeshData BuildPrimitiveMesh(PrimitiveType primitive);

}  // namespace engine
