/*
 * Records what the agent was asked to do and leaves the moving to the single NavigationWorld. The
 * destination and the flags live here, while velocity, path and position are fetched from the
 * world on each call. The world is handed only the agent's pointer, so state must be stored before
 * a request is made.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include "engine/navigation/navigation_world.h"

namespace engine {

// Pairs with Untrack in the destructor, so the world is told before the pointer goes stale.
NavMeshAgent::NavMeshAgent() {
    NavigationWorld::Get().Track(this);
}
NavMeshAgent::~NavMeshAgent() {
    NavigationWorld::Get().Untrack(this);
}

void NavMeshAgent::DeclareFields(FieldTable<NavMeshAgent>& f) {
    f.Add("enabled", &NavMeshAgent::enabled_)
        .Add("speed", &NavMeshAgent::speed)
        .Add("angularSpeed", &NavMeshAgent::angularSpeed)
        .Add("acceleration", &NavMeshAgent::acceleration)
        .Add("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Add("radius", &NavMeshAgent::radius)
        .Add("height", &NavMeshAgent::height)
        .Add("baseOffset", &NavMeshAgent::baseOffset)
        .Add("updateRotation", &NavMeshAgent::updateRotation);
}

// A false result does not undo the stored destination here, so a later SetStopped(false) can ask
// for it again.
bool NavMeshAgent::SetDestination(const Vector3& target) {
    destination_ = target;
    hasDestination_ = true;
    arrived_ = false;
    return NavigationWorld::Get().RequestDestination(this);
}

// Repeating the current state returns early, so calling this every frame does not request the path
// again.
void NavMeshAgent::SetStopped(bool stopped) {
    if (stopped == isStopped_) return;
    isStopped_ = stopped;
    if (stopped) {
        NavigationWorld::Get().StopMoving(this);
    } else if (hasDestination_ && !arrived_) {
        // Resuming needs a fresh request because stopping called StopMoving; an agent that has
        // arrived stays put.
        NavigationWorld::Get().RequestDestination(this);
    }
}

// Leaves isStopped_ as it is, so a stopped agent remains stopped after its path is reset.
void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    arrived_ = false;
    NavigationWorld::Get().StopMoving(this);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    return NavigationWorld::Get().Warp(this, position);
}

Vector3 NavMeshAgent::velocity() const {
    return NavigationWorld::Get().AgentVelocity(this);
}
void NavMeshAgent::SetVelocity(const Vector3& velocity) {
    NavigationWorld::Get().SetAgentVelocity(this, velocity);
}
float NavMeshAgent::remainingDistance() const {
    return NavigationWorld::Get().RemainingDistance(this);
}
bool NavMeshAgent::hasPath() const {
    return NavigationWorld::Get().AgentHasPath(this);
}
bool NavMeshAgent::pathPending() const {
    return NavigationWorld::Get().AgentPathPending(this);
}
Vector3 NavMeshAgent::steeringTarget() const {
    return NavigationWorld::Get().SteeringTarget(this);
}
Vector3 NavMeshAgent::nextPosition() const {
    return NavigationWorld::Get().AgentPosition(this);
}

}  // namespace engine
