#pragma once
// Script components: the hooks the frame loop calls, and routines started on them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
    KORVANE_COMPONENT(Behaviour, Component)

public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in its hierarchy.
    bool isActiveAndEnabled() const;

    // ---- hooks, in the order the frame loop runs them -----------------------------------------------
    virtual void OnCreated() {}         // once, when the object is first active
    virtual void OnEnabled() {}         // each time it becomes enabled and active
    virtual void OnStart() {}           // once, before its first physics step or frame
    virtual void OnPhysicsStep() {}     // every physics step (0.02 s of game time)
    virtual void OnUpdate() {}          // every frame
    virtual void OnLateUpdate() {}      // every frame, after all per-frame hooks
    virtual void OnDisabled() {}        // each time it stops being enabled and active
    virtual void OnDestroyed() {}       // once, when removed (only if OnCreated ran)
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // ---- routines ------------------------------------------------------------------------------------
    // Runs the routine at once up to its first wait; it lives as long as this component's object is
    // active and this component exists. Refused (logged) on an inactive object.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    // Starts the routine registered under this name (a derived class's registration replaces the base's).
    RoutineHandle StartRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    // Stops every routine of this component started under this name.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool HasRoutine(std::string_view name) const;

protected:
    // Registers a routine by name; call in the constructor. Later registrations of a name win, so a
    // derived class's constructor overrides its base's.
    void RegisterRoutine(std::string name, std::function<Routine()> factory);
    template <class T>
    void RegisterRoutine(std::string name, Routine (T::*method)()) {
        T* self = static_cast<T*>(this);
        RegisterRoutine(std::move(name), [self, method] { return (self->*method)(); });
    }

private:
    friend class Engine;
    friend class RoutineScheduler;
    void TrackRoutine(RoutineHandle handle);

    bool enabled_ = true;
    bool created_ = false;        // OnCreated ran
    bool enabledCalled_ = false;  // OnEnabled ran without a matching OnDisabled
    bool started_ = false;
    bool startQueued_ = false;
    int dispatchIndex_ = -1;      // place in the engine's hook list
    std::vector<RoutineHandle> routines_;
    std::vector<std::pair<std::string, std::function<Routine()>>> namedRoutines_;
};

}  // namespace engine
