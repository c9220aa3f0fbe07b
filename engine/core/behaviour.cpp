/*
 * Implements script components: their enabled switch, their routines, the tables of routines and
 * methods called by name, and the sending of hooks to one object. Switch changes go on to the
 * Engine and routines to the RoutineScheduler, while the behaviour keeps just the handles. Sending
 * a hook first collects handles to the object's active behaviours, then checks each again before
 * calling it through CallHook, which logs exceptions.
 */
#include "engine/core/behaviour.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

// The engine's dispatch list holds plain pointers, so the behaviour must clear its slot before its
// memory goes.
Behaviour::~Behaviour() {
    if (!routines_.empty()) RoutineScheduler::Get().StopMany(routines_);
    Engine::Get().ForgetBehaviour(this);
}

// Setting the same value again does nothing, so OnEnabled and OnDisabled are not repeated. On a
// dormant object just the flag changes; it is read when the object becomes active.
void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (sceneObject() && !sceneObject()->isDormant()) Engine::Get().OnBehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && sceneObject() && sceneObject()->activeInHierarchy(); }

// Below eight handles nothing is scanned. From eight on each call scans, and the list still grows
// if all of them are running.
void Behaviour::TrackRoutine(RoutineHandle handle) {
    // Drop handles of routines that have ended now and then, so the list stays short.
    if (routines_.size() >= 8) std::erase_if(routines_, [](RoutineHandle h) { return !h.IsRunning(); });
    routines_.push_back(handle);
}

RoutineHandle Behaviour::StartRoutine(Routine routine, std::string name) {
    // The name parameter hides the component's own name, hence this->name() in the message.
    if (!sceneObject() || !sceneObject()->activeInHierarchy() || IsDestroying()) {
        Debug::LogError("Routine couldn't be started because the object '" + this->name() + "' is inactive");
        return {};
    }
    return RoutineScheduler::Get().Start(std::move(routine), this, std::move(name));
}

// The factory builds a fresh Routine for each call, so one name can have several routines running
// at once.
RoutineHandle Behaviour::StartRoutine(std::string_view name) {
    for (auto it = namedRoutines_.rbegin(); it != namedRoutines_.rend(); ++it)
        if (it->first == name) return StartRoutine(it->second(), std::string(name));
    Debug::LogError("No routine named '" + std::string(name) + "' on " + this->name() + " (" + type().name + ")");
    return {};
}

bool Behaviour::HasRoutine(std::string_view name) const {
    return std::any_of(namedRoutines_.begin(), namedRoutines_.end(), [&](const auto& r) { return r.first == name; });
}

namespace {
// A later registration of a name replaces the earlier one in its place.
template <class F>
void SetNamed(std::vector<std::pair<std::string, F>>& list, std::string name, F value) {
    // Base constructors run first, so when base and derived both register "Fire" the list keeps
    // one entry, holding the derived function.
    for (auto& entry : list)
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    list.emplace_back(std::move(name), std::move(value));
}
}  // namespace

void Behaviour::RegisterRoutine(std::string name, std::function<Routine()> factory) {
    SetNamed(namedRoutines_, std::move(name), std::move(factory));
}

void Behaviour::RegisterMethod(std::string name, std::function<void()> method) {
    SetNamed(methods_, std::move(name), std::move(method));
}

bool Behaviour::HasMethod(std::string_view name) const {
    return std::any_of(methods_.begin(), methods_.end(), [&](const auto& m) { return m.first == name; });
}

// True means the method was found, not that it succeeded: an exception in it is logged by CallHook
// and still gives true.
bool Behaviour::CallMethod(std::string_view name) {
    for (const auto& [methodName, method] : methods_)
        if (methodName == name) {
            auto call = method;  // the method may register others
            // The loop must end after this call, since the method may have changed the list being
            // walked.
            CallHook(this, name, call);
            return true;
        }
    return false;
}

void LogHookException(const Behaviour* b, std::string_view hook, const char* what) {
    std::string text = "Exception in " + std::string(hook) + " of " + b->name() + " (" + b->type().name + ")";
    // A null text stands for an exception that is not a std::exception; the message then ends
    // after the type.
    if (what) text += std::string(": ") + what;
    Debug::LogError(text);
}

namespace {
// Handles first: a hook may add, remove or destroy components of the object. Objects rarely have more
// than a few behaviours, and physics sends hooks many times a step, so the handles mostly stay on the stack.
class LiveBehaviours {
public:
    explicit LiveBehaviours(const SceneObject* object) {
        if (!object) return;
        const ComponentType& behaviourType = Behaviour::StaticType();
        for (const auto& c : object->components()) {
            // The type check is what makes the static_cast below valid.
            if (!c->type().IsA(behaviourType)) continue;
            auto* b = static_cast<Behaviour*>(c.get());
            if (b->isActiveAndEnabled() && !b->IsDestroying()) Add(b);
        }
    }
    size_t size() const { return count_; }
    // Null when the behaviour was freed after the list was made. Index 9 lies past the eight array
    // places and reads more_[1].
    Behaviour* operator[](size_t i) const {
        return (i < few_.size() ? few_[i] : more_[i - few_.size()]).get();
    }

private:
    void Add(Behaviour* b) {
        if (count_ < few_.size())
            few_[count_] = b;
        else
            more_.emplace_back(b);
        ++count_;
    }
    std::array<Ref<Behaviour>, 8> few_;
    std::vector<Ref<Behaviour>> more_;
    size_t count_ = 0;
};
}  // namespace

// An earlier hook may have freed, moved or disabled a later behaviour, so each is checked just
// before its call. The object pointer is only compared after the list is built, so a hook may free
// the object too.
void SendHook(SceneObject* object, std::string_view hook, const std::function<void(Behaviour&)>& call) {
    const LiveBehaviours live(object);
    for (size_t i = 0; i < live.size(); ++i)
        if (Behaviour* b = live[i]; b && b->sceneObject() == object && b->isActiveAndEnabled())
            CallHook(b, hook, [&] { call(*b); });
}

void SendTriggerEnter(SceneObject* o, Collider* other) {
    SendHook(o, "OnTriggerEnter", [other](Behaviour& b) { b.OnTriggerEnter(other); });
}
void SendTriggerStay(SceneObject* o, Collider* other) {
    SendHook(o, "OnTriggerStay", [other](Behaviour& b) { b.OnTriggerStay(other); });
}
void SendTriggerExit(SceneObject* o, Collider* other) {
    SendHook(o, "OnTriggerExit", [other](Behaviour& b) { b.OnTriggerExit(other); });
}
void SendCollisionEnter(SceneObject* o, const Collision& c) {
    // Capturing by reference works because SendHook makes all its calls before it returns.
    SendHook(o, "OnCollisionEnter", [&c](Behaviour& b) { b.OnCollisionEnter(c); });
}
void SendCollisionStay(SceneObject* o, const Collision& c) {
    SendHook(o, "OnCollisionStay", [&c](Behaviour& b) { b.OnCollisionStay(c); });
}
void SendCollisionExit(SceneObject* o, const Collision& c) {
    SendHook(o, "OnCollisionExit", [&c](Behaviour& b) { b.OnCollisionExit(c); });
}

// Counts the behaviours that had the method: with three active ones, two of which registered it,
// the result is 2.
int SendMethod(SceneObject* object, std::string_view method) {
    int ran = 0;
    const LiveBehaviours live(object);
    for (size_t i = 0; i < live.size(); ++i)
        if (Behaviour* b = live[i]; b && b->sceneObject() == object && b->isActiveAndEnabled())
            ran += b->CallMethod(method) ? 1 : 0;
    // The object's name can still be read here, because with no method run nothing had the chance
    // to free it.
    if (ran == 0)
        Debug::LogError("'" + std::string(method) + "' has no receiver on " + (object ? object->name() : "null"));
    return ran;
}

void Behaviour::StopRoutine(RoutineHandle handle) { RoutineScheduler::Get().Stop(handle); }

void Behaviour::StopRoutine(std::string_view name) {
    // Matching handles are gathered first, so the walk over routines_ is over before the scheduler
    // stops any of them.
    std::vector<RoutineHandle> matching;
    for (RoutineHandle h : routines_)
        if (const std::string* n = RoutineScheduler::Get().NameOf(h); n && *n == name) matching.push_back(h);
    RoutineScheduler::Get().StopMany(matching);
}

void Behaviour::StopAllRoutines() {
    if (routines_.empty()) return;
    std::vector<RoutineHandle> all;
    // Emptied before the scheduler is called, so a handle tracked during the stopping lands in the
    // new list and not in the one being worked through.
    all.swap(routines_);
    RoutineScheduler::Get().StopMany(all);
}

}  // namespace engine
