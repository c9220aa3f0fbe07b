#pragma once
// A stage's navigation mesh. NavMeshSource marks which of the stage's static colliders agents walk on
// (floors) and which they go around (walls); the NavMeshSurface on the stage's root builds the mesh from
// them when it is enabled (so every stage copy brings its own) and drops it when it goes.
#include <span>
#include <utility>

#include "engine/core/behaviour.h"

namespace engine {

enum class NavMeshSourceKind { Walkable, Obstacle };
std::span<const std::pair<const char*, NavMeshSourceKind>> EnumEntries(NavMeshSourceKind);

class NavMeshSource : public Component {
    KORVANE_COMPONENT(NavMeshSource, Component)

public:
    NavMeshSourceKind kind = NavMeshSourceKind::Walkable;
    static void DeclareFields(FieldTable<NavMeshSource>& f);
};

class NavMeshSurface : public Behaviour {
    KORVANE_COMPONENT(NavMeshSurface, Behaviour)

public:
    // The agents the mesh is made for: how far from walls they keep, how tall they are, how high a step
    // and how steep a slope they take.
    float agentRadius = 0.5f;
    float agentHeight = 2;
    float agentClimb = 0.4f;
    float agentSlope = 45;

    // Rebuilds from the sources under this object that are active; false (logged) when nothing walkable.
    bool BuildNavMesh();

    void OnEnabled() override;
    void OnDisabled() override;
    static void DeclareFields(FieldTable<NavMeshSurface>& f);
};

}  // namespace engine
