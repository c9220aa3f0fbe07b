#include "engine/navigation/nav_mesh.h"

#include "engine/navigation/navigation_world.h"

namespace engine {

// One walkable area for now: every mask that names it finds the mesh.
bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    if ((areaMask & 1) == 0) {
        hit = {};
        return false;
    }
    return NavigationWorld::Get().SamplePosition(source, hit, maxDistance);
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    if ((areaMask & 1) == 0) {
        path = {};
        return false;
    }
    return NavigationWorld::Get().CalculatePath(source, target, path);
}

}  // namespace engine
