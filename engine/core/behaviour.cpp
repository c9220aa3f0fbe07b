#include "engine/core/behaviour.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Behaviour::~Behaviour() {
    if (!routines_.empty()) RoutineScheduler::Get().StopMany(routines_);
    Engine::Get().ForgetBehaviour(this);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (sceneObject() && !sceneObject()->isDormant()) Engine::Get().OnBehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && sceneObject() && sceneObject()->activeInHierarchy(); }

void Behaviour::TrackRoutine(RoutineHandle handle) {
    // Drop handles of routines that have ended now and then, so the list stays short.
    if (routines_.size() >= 8) std::erase_if(routines_, [](RoutineHandle h) { return !h.IsRunning(); });
    routines_.push_back(handle);
}

RoutineHandle Behaviour::StartRoutine(Routine routine, std::string name) {
    if (!sceneObject() || !sceneObject()->activeInHierarchy() || IsDestroying()) {
        Debug::LogError("Routine couldn't be started because the object '" + this->name() + "' is inactive");
        return {};
    }
    return RoutineScheduler::Get().Start(std::move(routine), this, std::move(name));
}

RoutineHandle Behaviour::StartRoutine(std::string_view name) {
    for (auto it = namedRoutines_.rbegin(); it != namedRoutines_.rend(); ++it)
        if (it->first == name) return StartRoutine(it->second(), std::string(name));
    Debug::LogError("No routine named '" + std::string(name) + "' on " + this->name() + " (" + type().name + ")");
    return {};
}

bool Behaviour::HasRoutine(std::string_view name) const {
    return std::any_of(namedRoutines_.begin(), namedRoutines_.end(), [&](const auto& r) { return r.first == name; });
}

void Behaviour::RegisterRoutine(std::string name, std::function<Routine()> factory) {
    for (auto& entry : namedRoutines_)
        if (entry.first == name) {
            entry.second = std::move(factory);
            return;
        }
    namedRoutines_.emplace_back(std::move(name), std::move(factory));
}

void Behaviour::StopRoutine(RoutineHandle handle) { RoutineScheduler::Get().Stop(handle); }

void Behaviour::StopRoutine(std::string_view name) {
    std::vector<RoutineHandle> matching;
    for (RoutineHandle h : routines_)
        if (const std::string* n = RoutineScheduler::Get().NameOf(h); n && *n == name) matching.push_back(h);
    RoutineScheduler::Get().StopMany(matching);
}

void Behaviour::StopAllRoutines() {
    if (routines_.empty()) return;
    std::vector<RoutineHandle> all;
    all.swap(routines_);
    RoutineScheduler::Get().StopMany(all);
}

}  // namespace engine
