/*
 * Builds each primitive's vertices and indices from a few generators that append to one MeshData.
 * BuildPrimitiveMesh picks the generators: flat faces come from AddQuad, round sides from AddLathe
 * and caps from AddDisc. Each one offsets its indices by the vertex count it finds on entry, so
 * parts can be combined in any order.
 */
#include "engine/draw/primitive_meshes.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {
namespace {

constexpr int kSegments = 24;  // around a round shape
constexpr int kRings = 12;     // from pole to pole of a sphere

// The four vertices are not shared with neighbouring faces, so box edges stay sharp in the
// lighting. The normal is stored as passed, not derived from side and up, so it must have unit
// length and suit them.
void AddQuad(MeshData& mesh, Vector3 corner, Vector3 side, Vector3 up, Vector3 normal) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({corner, normal, {0, 0}});
    mesh.vertices.push_back({corner + side, normal, {1, 0}});
    mesh.vertices.push_back({corner + side + up, normal, {1, 1}});
    mesh.vertices.push_back({corner + up, normal, {0, 1}});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AddBox(MeshData& mesh) {
    const float h = 0.5f;
    AddQuad(mesh, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    AddQuad(mesh, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    AddQuad(mesh, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    AddQuad(mesh, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
    AddQuad(mesh, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AddQuad(mesh, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
}

// A band of rings around the y axis: ring r sits at height y(r) with radius radius(r); normals come from
// normal(r, direction).
template <class Ring>
void AddLathe(MeshData& mesh, int rings, Ring ring) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        // Runs to kSegments inclusive: the 25th vertex repeats the first one's place with u = 1
        // instead of 0. Without it the last strip would squeeze the whole texture backwards.
        for (int s = 0; s <= kSegments; ++s) {
            const float angle = 2 * Mathf::PI * static_cast<float>(s) / kSegments;
            const Vector3 around(std::cos(angle), 0, std::sin(angle));
            Vector3 position, normal;
            ring(r, around, position, normal);
            mesh.vertices.push_back(
                {position, normal, {static_cast<float>(s) / kSegments, static_cast<float>(r) / rings}});
        }
    }
    const uint32_t stride = kSegments + 1;
    for (int r = 0; r < rings; ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
            // b lies one ring after a, at the same angle. With base 0, r = 1 and s = 2, a is 27
            // and b is 52.
            const uint32_t a = base + static_cast<uint32_t>(r) * stride + s, b = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// facing is 1 or -1 and becomes the normal's y. The rim has its own vertices because the side's
// normals there point outwards.
void AddDisc(MeshData& mesh, float y, float radius, float facing) {
    const auto centre = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({{0, y, 0}, {0, facing, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= kSegments; ++s) {
        const float angle = 2 * Mathf::PI * static_cast<float>(s) / kSegments;
        const float c = std::cos(angle), n = std::sin(angle);
        mesh.vertices.push_back({{c * radius, y, n * radius}, {0, facing, 0}, {0.5f + c / 2, 0.5f + n / 2}});
    }
    // The last triangle, s = 23, ends at centre + 25, the repeated rim vertex.
    for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s)
        mesh.indices.insert(mesh.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

// A sphere of the radius, its upper half raised by lift and its lower half lowered by it (a capsule).
void AddStretchedSphere(MeshData& mesh, float radius, float lift) {
    AddLathe(mesh, kRings, [&](int r, Vector3 around, Vector3& position, Vector3& normal) {
        const float polar = Mathf::PI * static_cast<float>(r) / kRings;  // 0 at the bottom pole
        const float y = -std::cos(polar), across = std::sin(polar);
        normal = Vector3(around.x * across, y, around.z * across);
        // For a capsule of radius 0.5 and lift 0.5 the poles reach -1 and 1, while rings 5 and 7
        // sit near -0.63 and 0.63.
        position = normal * radius + Vector3(0, r * 2 < kRings ? -lift : lift, 0);
        // Ring 6 is the equator and belongs to neither half. At height 0 it splits the capsule's
        // straight side evenly; with lift 0 it is there already.
        if (r * 2 == kRings) position.y = 0;
    });
}

}  // namespace

// A value outside the enum gives an empty mesh.
MeshData BuildPrimitiveMesh(PrimitiveType primitive) {
    MeshData mesh;
    switch (primitive) {
        case PrimitiveType::Box:
            AddBox(mesh);
            break;
        case PrimitiveType::Sphere:
            AddStretchedSphere(mesh, 0.5f, 0);
            break;
        case PrimitiveType::Capsule:
            AddStretchedSphere(mesh, 0.5f, 0.5f);
            break;
        case PrimitiveType::Cylinder:
            // One band between heights -1 and 1. Its normals are purely sideways, so the side is
            // shaded as round and the caps as flat.
            AddLathe(mesh, 1, [](int r, Vector3 around, Vector3& position, Vector3& normal) {
                position = around * 0.5f + Vector3(0, r == 0 ? -1.0f : 1.0f, 0);
                normal = around;
            });
            AddDisc(mesh, 1, 0.5f, 1);
            AddDisc(mesh, -1, 0.5f, -1);
            break;
        case PrimitiveType::Plane:
            // Here u runs along z and v along x, over a 10 by 10 square.
            AddQuad(mesh, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0});
            break;
        case PrimitiveType::Quad:
            AddQuad(mesh, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            break;
    }
    return mesh;
}

}  // namespace engine
