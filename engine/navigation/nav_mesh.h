#pragma once
// Queries on the current navigation mesh (the one the loaded stage's NavMeshSurface built).
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

struct NavMeshHit {
    Vector3 position;
    float distance = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

class NavMesh {
public:
    static constexpr int kAllAreas = -1;

    // The point of the mesh nearest source, when one lies within maxDistance.
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                               int areaMask = kAllAreas);
    // The straightened path between the mesh points nearest source and target; partial when the target
    // cannot be reached (the path then ends at the reachable point nearest it).
    static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
};

}  // namespace engine
