#pragma once
// Script components: the hooks the frame loop calls, routines started on them, and methods called by
// name. The component lifecycle hooks (component.h) run around these: OnLive before OnCreated/OnEnabled,
// OnNotLive after OnDisabled, OnRemoved after OnDestroyed.
#include <exception>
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
    bool IsEnabledSelf() const override { return enabled_; }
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

    // ---- methods called by name (animation events: "Fire_Weapon", "Loading", ...) -------------------
    // Runs the method registered under this name (exceptions logged); false when there is none.
    bool CallMethod(std::string_view name);
    bool HasMethod(std::string_view name) const;

protected:
    // Registers a method that can be called by name; call in the constructor. As with routines, a
    // derived class's registration of a name replaces its base's.
    void RegisterMethod(std::string name, std::function<void()> method);
    template <class T>
    void RegisterMethod(std::string name, void (T::*method)()) {
        T* self = static_cast<T*>(this);
        RegisterMethod(std::move(name), [self, method] { (self->*method)(); });
    }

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
    bool destroyedCalled_ = false;
    int dispatchIndex_ = -1;      // place in the engine's hook list
    std::vector<RoutineHandle> routines_;
    std::vector<std::pair<std::string, std::function<Routine()>>> namedRoutines_;
    std::vector<std::pair<std::string, std::function<void()>>> methods_;
};

// Runs one hook of a behaviour; an exception is logged with the hook, the object and the type, and the
// caller goes on (the frame loop with the next hook).
void LogHookException(const Behaviour* b, std::string_view hook, const char* what);
template <class F>
void CallHook(Behaviour* b, std::string_view hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogHookException(b, hook, e.what());
    } catch (...) {
        LogHookException(b, hook, nullptr);
    }
}

// ---- hooks sent to an object, by engine systems (physics calls the trigger and collision ones) -------
// Every behaviour of the object that is enabled and active gets the hook, in component order; an
// exception in one is logged and the next still gets it. Hooks may destroy or change the object.
void SendHook(SceneObject* object, std::string_view hook, const std::function<void(Behaviour&)>& call);
void SendTriggerEnter(SceneObject* object, Collider* other);
void SendTriggerStay(SceneObject* object, Collider* other);
void SendTriggerExit(SceneObject* object, Collider* other);
void SendCollisionEnter(SceneObject* object, const Collision& collision);
void SendCollisionStay(SceneObject* object, const Collision& collision);
void SendCollisionExit(SceneObject* object, const Collision& collision);
// Calls the named method on every enabled, active behaviour of the object that registered it; returns
// how many ran. None (logged as an error naming the object and the method) returns 0.
int SendMethod(SceneObject* object, std::string_view method);

}  // namespace engine
