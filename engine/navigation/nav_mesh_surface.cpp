/*
 * Turns the colliders under a surface into world-space triangles and hands them to NavigationWorld
 * to build a mesh. All shapes share one vertex list, while their indices go to either the walkable
 * or the obstacle list, as their source's kind says. Enabling the surface builds and disabling it
 * clears, both passing the surface itself to the world.
 */
#include "engine/navigation/nav_mesh_surface.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"

namespace engine {
namespace {

// Corners of a unit cube and its 12 triangles.
constexpr std::array<Vector3, 8> kCubeCorners = {
    {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}};
// Each three entries index kCubeCorners, two triangles to a face. The order makes Cross(second -
// first, third - first) point out of the box, so the top face (3, 6, 2 and 3, 7, 6) faces up;
// swapping two entries would flip a triangle.
constexpr std::array<int, 36> kCubeTriangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                                3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};

// The corners sit at -1 and 1, so they are scaled by half the size: a half size of 2 spans -2 to 2
// around center. The transform is applied last, so the box keeps its object's rotation.
void AddBox(NavMeshGeometry& g, std::vector<int>& into, const Transform* t, const Vector3& center,
            const Vector3& halfSize) {
    // Must be read before the corners are added. With 8 vertices already stored, corner 2 becomes
    // index 10.
    const int base = int(g.vertices.size());
    for (const Vector3& c : kCubeCorners)
        g.vertices.push_back(t->TransformPoint(center + Vector3::Scale(c, halfSize)));
    for (int i : kCubeTriangles) into.push_back(base + i);
}

// The bounds are already in world space, so no transform is applied here.
void AddWorldBox(NavMeshGeometry& g, std::vector<int>& into, const Bounds& b) {
    const int base = int(g.vertices.size());
    for (const Vector3& c : kCubeCorners) g.vertices.push_back(b.center + Vector3::Scale(c, b.extents));
    for (int i : kCubeTriangles) into.push_back(base + i);
}

void AddCollider(NavMeshGeometry& g, std::vector<int>& into, Collider* c) {
    const Transform* t = c->transform();
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        AddBox(g, into, t, box->center(), box->size() * 0.5f);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        // A mesh's indices count from its own first vertex and are shifted by base to fit the
        // shared list.
        const int base = int(g.vertices.size());
        for (const Vector3& v : mesh->vertices()) g.vertices.push_back(t->TransformPoint(v));
        for (int i : mesh->indices()) into.push_back(base + i);
    } else {
        AddWorldBox(g, into, c->bounds());  // round shapes count by the box around them
    }
}

// Active below the surface: the surface's object may still be waking its children.
bool ActiveUnder(const SceneObject* object, const SceneObject* root) {
    // Tests each object before comparing it with root, so root's own switch counts but its
    // ancestors' do not.
    for (const SceneObject* o = object; o; o = o->parent()) {
        if (!o->activeSelf()) return false;
        if (o == root) return true;
    }
    return true;
}

// Has static storage, so the span EnumEntries returns stays valid.
constexpr std::pair<const char*, NavMeshSourceKind> kKindNames[] = {
    {"Walkable", NavMeshSourceKind::Walkable}, {"Obstacle", NavMeshSourceKind::Obstacle}};

}  // namespace

// The unnamed parameter only picks the overload for this enum; its value is not used.
std::span<const std::pair<const char*, NavMeshSourceKind>> EnumEntries(NavMeshSourceKind) {
    return kKindNames;
}

void NavMeshSource::DeclareFields(FieldTable<NavMeshSource>& f) {
    f.Add("kind", &NavMeshSource::kind);
}

void NavMeshSurface::DeclareFields(FieldTable<NavMeshSurface>& f) {
    f.Add("agentRadius", &NavMeshSurface::agentRadius)
        .Add("agentHeight", &NavMeshSurface::agentHeight)
        .Add("agentClimb", &NavMeshSurface::agentClimb)
        .Add("agentSlope", &NavMeshSurface::agentSlope);
}

bool NavMeshSurface::BuildNavMesh() {
    NavMeshGeometry geometry;
    for (NavMeshSource* source : GetComponentsInChildren<NavMeshSource>(true)) {
        if (!ActiveUnder(source->sceneObject(), sceneObject())) continue;
        // A reference, so AddCollider appends straight to the chosen index list.
        auto& into = source->kind == NavMeshSourceKind::Walkable ? geometry.walkable : geometry.obstacle;
        // Looks only at the source's own object: a collider on a child needs a NavMeshSource of
        // its own. Disabled colliders and triggers are left out.
        for (Collider* c : source->sceneObject()->GetComponents<Collider>())
            if (c->enabled() && !c->isTrigger()) AddCollider(geometry, into, c);
    }
    NavMeshBuildSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentClimb = agentClimb;
    settings.agentSlope = agentSlope;
    if (!NavigationWorld::Get().Build(geometry, settings, this)) {
        Debug::LogError("NavMeshSurface on " + name() + " made no navigation mesh");
        return false;
    }
    return true;
}

// The result can be ignored because BuildNavMesh logs its own failure.
void NavMeshSurface::OnEnabled() {
    BuildNavMesh();
}
void NavMeshSurface::OnDisabled() {
    NavigationWorld::Get().Clear(this);
}

}  // namespace engine
