#pragma once
// The navigation mesh of the loaded stage and the crowd of agents walking on it, over Recast/Detour.
// Agents sign themselves in when made and out when freed; each frame the world brings the crowd in line
// with their objects (active state, enabled flag, settings, objects moved by game code), moves the crowd
// by the frame's game time and writes the agents' new positions back to their objects.
#include <memory>
#include <vector>

#include "engine/navigation/nav_mesh.h"

namespace engine {

class NavMeshAgent;

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2;
    float agentClimb = 0.4f;
    float agentSlope = 45;  // degrees
};

// Triangles in world space, three vertex numbers each, split by what agents make of them.
struct NavMeshGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> walkable;
    std::vector<int> obstacle;
};

class NavigationWorld {
public:
    static NavigationWorld& Get();

    // Drops the mesh and takes every agent off it (the engine does this when it is reset, and moves the
    // agents every frame).
    void Reset();

    // Replaces the mesh; false (logged) when the geometry holds nothing to walk on.
    bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
               const void* owner = nullptr);
    // Drops the mesh when it was built for this owner (any mesh for null).
    void Clear(const void* owner = nullptr);
    bool hasMesh() const;

    // One frame of dt seconds of game time.
    void Update(float dt);

    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const;
    bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) const;

    // ---- used by agents ----
    void Track(NavMeshAgent* agent);
    void Untrack(NavMeshAgent* agent);
    bool RequestDestination(NavMeshAgent* agent);
    void StopMoving(NavMeshAgent* agent);
    bool Warp(NavMeshAgent* agent, const Vector3& position);
    Vector3 AgentVelocity(const NavMeshAgent* agent) const;
    void SetAgentVelocity(NavMeshAgent* agent, const Vector3& velocity);
    float RemainingDistance(const NavMeshAgent* agent) const;
    bool AgentPathPending(const NavMeshAgent* agent) const;
    bool AgentHasPath(const NavMeshAgent* agent) const;
    Vector3 SteeringTarget(const NavMeshAgent* agent) const;
    Vector3 AgentPosition(const NavMeshAgent* agent) const;

private:
    NavigationWorld();
    ~NavigationWorld();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
