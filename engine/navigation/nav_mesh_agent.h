#pragma once
// An agent that walks its object over the navigation mesh toward a destination, around walls and
// around other agents, on game time (it stands still while the time scale is 0).
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent : public Component {
    KORVANE_COMPONENT(NavMeshAgent, Component)

public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    float speed = 3.5f;          // top speed, units a second
    float angularSpeed = 120;    // degrees a second the object turns toward where it goes
    float acceleration = 8;      // units a second squared
    float stoppingDistance = 0;  // it stops this close to its destination
    float radius = 0.5f;
    float height = 2;
    float baseOffset = 0;        // the object's height above the mesh
    bool updateRotation = true;  // turn the object toward its motion

    // Sets where to go; false when the agent is not on the mesh or no mesh point is near the destination.
    bool SetDestination(const Vector3& target);
    const Vector3& destination() const { return destination_; }
    bool isStopped() const { return isStopped_; }
    // A stopped agent holds still (its velocity goes to zero) but keeps its destination.
    void SetStopped(bool stopped);
    // Forgets the destination.
    void ResetPath();
    // Puts the agent (and its object) on the mesh point nearest position at once.
    bool Warp(const Vector3& position);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Along the path still to walk; 0 without a path.
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const;
    // The next corner the agent walks toward (its destination on a straight run).
    Vector3 steeringTarget() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    Vector3 nextPosition() const;

    static void DeclareFields(FieldTable<NavMeshAgent>& f);

private:
    friend class NavigationWorld;

    bool enabled_ = true;
    bool isStopped_ = false;
    bool hasDestination_ = false;
    bool arrived_ = false;
    Vector3 destination_;

    // Kept by the navigation world.
    int crowdIndex_ = -1;
    bool warnedOffMesh_ = false;
    float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
    Vector3 placedPosition_;
};

}  // namespace engine
