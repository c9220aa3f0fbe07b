/*
 * Owns the scenes and drives them frame by frame: RunFrame advances the clocks, swaps scenes,
 * starts, steps and updates behaviours between the stages that systems take part in, then frees
 * what was destroyed. Activation, deactivation and destruction turn changes of the tree into
 * lifecycle hooks. A hook may change the tree or free its own component, so the code takes Ref
 * handles before calling out and checks them afterwards. Created behaviours sit in one dispatch
 * list of plain pointers, where a freed one leaves a null slot until Compact closes the gaps.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Runs one system or stage-callback call; an exception is logged with where it came from.
template <class F>
void CallSystem(std::string_view system, FrameStage stage, F&& call) {
    // Catching here lets the rest of the frame go on: later systems and stages, and the destroys
    // at its end, still run.
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError("Exception in system " + std::string(system) + " at " + FrameStageName(stage) + ": " +
                        e.what());
    } catch (...) {
        Debug::LogError("Exception in system " + std::string(system) + " at " + FrameStageName(stage));
    }
}

// Handles to an object's components, taken before running hooks that may change them.
std::vector<Ref<Component>> ComponentsOf(const SceneObject* object) {
    return std::vector<Ref<Component>>(object->components().begin(), object->components().end());
}

// An object counts as inside itself.
bool IsInside(const SceneObject* object, const SceneObject* root) {
    for (const SceneObject* o = object; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Visits parents before children and walks the real child lists, so fn must not add or remove
// children. Callers that run hooks collect handles here first and call the hooks afterwards.
template <class Fn>
void ForEachInTree(SceneObject* object, Fn&& fn) {
    fn(object);
    for (const auto& child : object->children()) ForEachInTree(child.get(), fn);
}

}  // namespace

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

// On this first run there are no scenes and kept_ is null, which is why Reset and the destructor
// test it.
Engine::Engine() { Reset(); }

Engine::~Engine() {
    // Objects go while the engine can still take their last calls.
    for (auto& scene : scenes_) UnloadScene(*scene);
    if (kept_) UnloadScene(*kept_);
    scenes_.clear();
    kept_.reset();
    sceneRegistry_.clear();
}

// The defaults give 50 physics steps per second of game time. The cap of a third of a second
// allows 16 steps in a frame at normal time scale, or 17 with time left over from before.
void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    time_ = unscaledTime_ = realtime_ = fixedTime_ = 0;
    frameCount_ = 0;
    timeScale_ = 1;
    fixedDeltaTime_ = 0.02f;
    maximumDeltaTime_ = 1.0f / 3.0f;
    inPhysicsStep_ = false;
}

// Scenes are unloaded first, while the scheduler and the lists still work for their hooks; the
// queues are cleared afterwards because those hooks may have filled them. Registered systems and
// scenes are kept.
void Engine::Reset() {
    for (auto& scene : scenes_) UnloadScene(*scene);
    if (kept_) UnloadScene(*kept_);
    scenes_.clear();
    RoutineScheduler::Get().Clear();
    kept_ = std::make_unique<Scene>("DontDestroyOnLoad");
    scenes_.push_back(std::make_unique<Scene>("Untitled"));
    active_ = scenes_.back().get();
    pendingLoads_.clear();
    startQueue_.clear();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    stageCallbacks_.clear();
    sceneLoadedListeners_.clear();
    Compact();
    physicsAccumulator_ = 0;
    Time::Reset();
    // Walks a copy, so OnReset may add or remove systems.
    auto systems = systems_;
    for (const SystemEntry& entry : systems)
        CallSystem(entry.system->name(), Stage::FrameStart, [&] { entry.system->OnReset(); });
}

const char* FrameStageName(FrameStage stage) {
    switch (stage) {
        case FrameStage::FrameStart: return "FrameStart";
        case FrameStage::PhysicsSimulation: return "PhysicsSimulation";
        case FrameStage::Input: return "Input";
        case FrameStage::Animation: return "Animation";
        case FrameStage::Interface: return "Interface";
        case FrameStage::Audio: return "Audio";
        case FrameStage::Draw: return "Draw";
        case FrameStage::FrameEnd: return "FrameEnd";
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new stage lacks a name.
    return "?";
}

// ---- frame ---------------------------------------------------------------------------------------------

void Engine::RunFrames(int count, float frameSeconds) {
    for (int i = 0; i < count; ++i) RunFrame(frameSeconds);
}

void Engine::RunFrame(float frameSeconds) {
    // A negative length counts as zero, so the clocks do not run backwards.
    if (frameSeconds < 0) frameSeconds = 0;
    Time::frameCount_++;
    Time::unscaledDeltaTime_ = frameSeconds;
    Time::unscaledTime_ += frameSeconds;
    Time::realtime_ += frameSeconds;
    // The cap applies before the time scale. A frame of 0.5 s adds 0.333 s of game time at scale 1
    // and 0.667 s at scale 2, while the unscaled clocks take the full 0.5 s.
    float game = std::min(frameSeconds, Time::maximumDeltaTime_) * Time::timeScale_;
    Time::deltaTime_ = game;
    Time::time_ += game;

    RunStage(Stage::FrameStart);
    // Comes before RunStarts, so behaviours of a scene loaded now are started and updated in this
    // same frame.
    ProcessSceneLoads();
    MainThreadQueue::Main().RunPending();
    RunStarts();

    // Physics steps for the game time this frame added; the small tolerance keeps 6 frames at 60 Hz
    // from coming out one step short of 5 steps.
    const double step = Time::fixedDeltaTime_;
    // Frames of 1/60 s add 0.0167: the first reaches no step, the second brings 0.0333, runs one
    // step and carries 0.0133 over. A step length of zero or less skips the loop.
    physicsAccumulator_ += game;
    while (step > 0 && physicsAccumulator_ + 1e-7 >= step) {
        physicsAccumulator_ -= step;
        Time::fixedTime_ += step;
        Time::inPhysicsStep_ = true;
        // Repeated for each step, so behaviours made during the previous step get OnStart before
        // their first OnPhysicsStep.
        RunStarts();
        // Hooks run ahead of the simulation stage, so what they change is in place when it runs.
        DispatchPhysicsStep();
        RunStage(Stage::PhysicsSimulation);
        RoutineScheduler::Get().RunPhysicsStep();
        Time::inPhysicsStep_ = false;
    }
    // The tolerance can let a step run slightly early, leaving a tiny negative rest such as
    // -0.00000005.
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;

    RunStage(Stage::Input);
    // Physics hooks and the input stage may have queued more behaviours, which must start before
    // their first OnUpdate.
    RunStarts();
    DispatchUpdate();
    RoutineScheduler::Get().RunAfterUpdate();
    RunStage(Stage::Animation);
    DispatchLateUpdate();
    RunStage(Stage::Interface);
    RunStage(Stage::Audio);
    RunStage(Stage::Draw);
    RoutineScheduler::Get().RunEndOfFrame();
    // Objects passed to Destroy stay in the tree until here, so the later stages and end-of-frame
    // routines of the same frame can still reach them.
    ProcessDestroys();
    RunStage(Stage::FrameEnd);
    // Moves entries of the dispatch list, so it has to run outside Dispatch, which walks that list
    // by index.
    Compact();
}

int Engine::AddStageCallback(Stage stage, std::function<void()> callback) {
    // Stage callbacks and scene listeners draw from the same counter, so one id does not name
    // both.
    int id = nextId_++;
    stageCallbacks_.push_back({id, stage, std::move(callback)});
    return id;
}

void Engine::RemoveStageCallback(int id) {
    std::erase_if(stageCallbacks_, [id](const StageCallback& c) { return c.id == id; });
}

// Adding a system again replaces its stages and moves it to the end of the running order. Only a
// pointer is kept, so the system must be removed before it is freed.
void Engine::AddSystem(System& system, std::vector<Stage> stages) {
    RemoveSystem(system);
    systems_.push_back({&system, std::move(stages)});
}

void Engine::RemoveSystem(System& system) {
    std::erase_if(systems_, [&](const SystemEntry& e) { return e.system == &system; });
}

void Engine::RunStage(Stage stage) {
    // Both lists may change while they run: walk by index and re-check.
    for (size_t i = 0; i < systems_.size(); ++i) {
        System* system = systems_[i].system;
        const auto& stages = systems_[i].stages;
        if (std::find(stages.begin(), stages.end(), stage) == stages.end()) continue;
        CallSystem(system->name(), stage, [&] { system->RunStage(stage); });
    }
    for (size_t i = 0; i < stageCallbacks_.size(); ++i) {
        if (stageCallbacks_[i].stage != stage) continue;
        // Copied, because a callback that removes itself or adds another would otherwise destroy
        // or move the function while it runs.
        auto callback = stageCallbacks_[i].callback;
        CallSystem("stage callback", stage, callback);
    }
}

void Engine::RunStarts() {
    // Repeats until nothing is queued, so behaviours created and enabled by an OnStart are started
    // in the same call. The swap leaves startQueue_ free to grow while the taken entries are
    // walked.
    while (!startQueue_.empty()) {
        std::vector<Ref<Behaviour>> queue;
        queue.swap(startQueue_);
        for (const Ref<Behaviour>& ref : queue) {
            Behaviour* b = ref.get();
            if (!b) continue;
            b->startQueued_ = false;
            if (b->started_ || !b->enabledCalled_) continue;  // queued again when enabled
            // Set before the call, so a hook that throws is not run a second time.
            b->started_ = true;
            CallHook(b, "OnStart", [b] { b->OnStart(); });
        }
    }
}

// Every started, enabled and active behaviour in creation order; behaviours added meanwhile wait for the
// next pass (they have not started yet).
template <class Hook>
void Engine::Dispatch(const char* name, bool startedOnly, Hook&& hook) {
    // The count is fixed here, which leaves out behaviours added by the hooks. Freed ones turn
    // into null slots instead of being erased, so the remaining indices stay valid.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        // enabledCalled_ covers both the behaviour's own switch and its object's active state, as
        // it is set and cleared along with OnEnabled and OnDisabled.
        if (b && b->enabledCalled_ && (b->started_ || !startedOnly)) CallHook(b, name, [&] { hook(b); });
    }
}

void Engine::DispatchPhysicsStep() { Dispatch("OnPhysicsStep", true, [](Behaviour* b) { b->OnPhysicsStep(); }); }
void Engine::DispatchUpdate() { Dispatch("OnUpdate", true, [](Behaviour* b) { b->OnUpdate(); }); }
void Engine::DispatchLateUpdate() { Dispatch("OnLateUpdate", true, [](Behaviour* b) { b->OnLateUpdate(); }); }

// Passing false also reaches behaviours that are enabled but still waiting for OnStart.
void Engine::SendApplicationFocus(bool hasFocus) {
    Dispatch("OnApplicationFocus", false, [hasFocus](Behaviour* b) { b->OnApplicationFocus(hasFocus); });
}

void Engine::SendApplicationPause(bool paused) {
    Dispatch("OnApplicationPause", false, [paused](Behaviour* b) { b->OnApplicationPause(paused); });
}

// ---- activation ----------------------------------------------------------------------------------------

void Engine::WakeBehaviour(Behaviour* b) {
    // OnCreated depends on the object being active and runs even for a disabled behaviour;
    // OnEnabled and the queueing for OnStart also need its switch on.
    Ref<Behaviour> ref(b);
    if (!b->created_) {
        // Set before the hook, since OnCreated may call SetEnabled and so enter this function
        // again.
        b->created_ = true;
        b->dispatchIndex_ = static_cast<int>(behaviours_.size());
        behaviours_.push_back(b);
        CallHook(b, "OnCreated", [b] { b->OnCreated(); });
        if (!ref) return;
    }
    // Checked afresh, because OnCreated may have disabled the behaviour, deactivated its object or
    // already brought about OnEnabled.
    if (b->enabled_ && !b->enabledCalled_ && b->sceneObject()->activeInHierarchy() && !b->IsDestroying()) {
        b->enabledCalled_ = true;
        if (!b->started_ && !b->startQueued_) {
            // Prevents a second entry when a behaviour is disabled and enabled again before its
            // OnStart.
            b->startQueued_ = true;
            startQueue_.push_back(ref);
        }
        CallHook(b, "OnEnabled", [b] { b->OnEnabled(); });
    }
}

// Clearing the flag before the hook pairs each OnDisabled with one OnEnabled, even if the hook
// disables the behaviour again.
void Engine::DisableBehaviour(Behaviour* b) {
    if (!b->enabledCalled_) return;
    b->enabledCalled_ = false;
    CallHook(b, "OnDisabled", [b] { b->OnDisabled(); });
}

// On and off for back ends: attached, on, active, and not going away.
void Engine::UpdateLive(Component* c) {
    // Works out the wanted state and calls a hook only when it differs from live_, so callers may
    // call this after any change. The hook may free the component, so nothing is read from it
    // afterwards.
    const SceneObject* owner = c->sceneObject();
    const bool live = c->attached_ && !c->removed_ && !c->IsDestroying() && owner && owner->activeInHierarchy_ &&
                      c->IsEnabledSelf();
    if (live == c->live_) return;
    c->live_ = live;
    if (live)
        c->OnLive();
    else
        c->OnNotLive();
}

void Engine::AttachTree(SceneObject* object) {
    std::vector<Ref<Component>> components;
    ForEachInTree(object, [&](SceneObject* o) {
        for (const auto& c : o->components())
            if (!c->attached_) components.emplace_back(c.get());
    });
    // OnAttached may attach, move or free components further down the list, so each is tested
    // again before its turn.
    for (const Ref<Component>& ref : components)
        if (Component* c = ref.get(); c && !c->attached_ && c->sceneObject() && !c->sceneObject()->isDormant()) {
            c->attached_ = true;
            c->OnAttached();
        }
}

// On an inactive object just OnAttached runs; Activate delivers the remaining hooks once the
// object becomes active.
void Engine::OnComponentAdded(Component* component) {
    Ref<Component> ref(component);
    component->attached_ = true;
    component->OnAttached();
    if (!ref || !component->sceneObject()->activeInHierarchy()) return;
    UpdateLive(component);
    if (!ref) return;
    if (auto* b = dynamic_cast<Behaviour*>(component)) WakeBehaviour(b);
}

void Engine::OnLayerChanged(SceneObject* object, int oldLayer) {
    Ref<SceneObject> self(object);
    for (const Ref<Component>& ref : ComponentsOf(object)) {
        if (!self) return;
        if (Component* c = ref.get(); c && c->sceneObject() == object && c->attached_) c->OnLayerChanged(oldLayer);
    }
}

void Engine::OnBehaviourEnabledChanged(Behaviour* b) {
    if (!b->sceneObject() || !b->sceneObject()->activeInHierarchy()) return;
    Ref<Behaviour> ref(b);
    // Turning on makes the component live before OnEnabled, and turning off ends that after
    // OnDisabled, so the back end is running during both hooks.
    if (b->enabled()) {
        UpdateLive(b);
        if (ref) WakeBehaviour(b);
    } else {
        DisableBehaviour(b);
        if (ref) UpdateLive(b);
    }
}

void Engine::RefreshActive(SceneObject* object) {
    // Active needs a scene, the object's own switch and an active parent. A child that is switched
    // on under an inactive parent stays inactive until Activate on the parent comes back here for
    // it.
    bool shouldBeActive =
        object->scene_ && object->activeSelf_ && (!object->parent_ || object->parent_->activeInHierarchy_);
    if (shouldBeActive && !object->activeInHierarchy_)
        Activate(object);
    else if (!shouldBeActive && object->activeInHierarchy_)
        Deactivate(object);
}

// Pre-order: an object's components (each live, then created and enabled), then its children. Hooks may
// change the tree, so every step re-checks what it is about to touch.
void Engine::Activate(SceneObject* object) {
    Ref<SceneObject> self(object);
    // Set before the hooks, so OnCreated and OnEnabled can already start routines on the object.
    object->activeInHierarchy_ = true;
    for (const Ref<Component>& ref : ComponentsOf(object)) {
        // A hook has freed the object or turned it off again; in the latter case the nested
        // Deactivate has already dealt with the rest.
        if (!self || !object->activeInHierarchy_) return;
        Component* c = ref.get();
        if (!c || c->sceneObject() != object || !c->attached_) continue;
        UpdateLive(c);
        if (ref) c->OnActiveChanged(true);
        // Asks the handle again instead of using c, since the call before may have freed the
        // component; the cast of a null pointer gives null.
        if (auto* b = dynamic_cast<Behaviour*>(ref.get())) WakeBehaviour(b);
    }
    // Listed after the component hooks, so children they added are included; those already active
    // are left alone by RefreshActive.
    std::vector<Ref<SceneObject>> children(object->children_.begin(), object->children_.end());
    for (const Ref<SceneObject>& ref : children) {
        if (!self || !object->activeInHierarchy_) return;
        if (SceneObject* child = ref.get(); child && child->parent_ == object) RefreshActive(child);
    }
}

void Engine::Deactivate(SceneObject* object) {
    Ref<SceneObject> self(object);
    // Cleared first, so StartRoutine refuses new routines from the OnDisabled hooks below.
    object->activeInHierarchy_ = false;
    for (const Ref<Component>& ref : ComponentsOf(object)) {
        if (!self || object->activeInHierarchy_) return;
        Component* c = ref.get();
        if (!c || c->sceneObject() != object || !c->attached_) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            b->StopAllRoutines();
            DisableBehaviour(b);
        }
        if (ref) c->OnActiveChanged(false);
        if (ref) UpdateLive(c);
    }
    std::vector<Ref<SceneObject>> children(object->children_.begin(), object->children_.end());
    for (const Ref<SceneObject>& ref : children) {
        if (!self || object->activeInHierarchy_) return;
        // Children that were already inactive had their hooks when they were turned off.
        if (SceneObject* child = ref.get(); child && child->parent_ == object && child->activeInHierarchy_)
            Deactivate(child);
    }
}

void Engine::ForgetBehaviour(Behaviour* b) {
    // The index is -1 for a behaviour that was not created. The slot is emptied, not erased, so a
    // Dispatch under way neither skips nor repeats a neighbour.
    if (b->dispatchIndex_ >= 0 && static_cast<size_t>(b->dispatchIndex_) < behaviours_.size() &&
        behaviours_[b->dispatchIndex_] == b) {
        behaviours_[b->dispatchIndex_] = nullptr;
        ++freeDispatch_;
    }
    b->dispatchIndex_ = -1;
}

// Keeps creation order: A, null, C becomes A, C, and the index stored in C drops from 2 to 1.
void Engine::Compact() {
    if (freeDispatch_ == 0) return;
    size_t out = 0;
    for (Behaviour* b : behaviours_) {
        if (!b) continue;
        b->dispatchIndex_ = static_cast<int>(out);
        behaviours_[out++] = b;
    }
    behaviours_.resize(out);
    freeDispatch_ = 0;
}

// ---- destruction ---------------------------------------------------------------------------------------

void Engine::Destroy(Object* object, float delaySeconds) {
    if (!object) return;
    if (auto* c = dynamic_cast<Component*>(object); c && c->IsBuiltIn()) {
        Debug::LogError("Destroying the transform is not allowed; destroy its object instead (" + c->name() + ")");
        return;
    }
    // The delay runs on game time: at time 10 with a delay of 2 the object goes in the first frame
    // that reaches 12, and a time scale of 0 holds it back. It is not marked as destroying until
    // then.
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({Ref<Object>(object), Time::timeAsDouble() + delaySeconds});
        return;
    }
    // The flag keeps an object from being queued twice.
    if (object->destroying_) return;
    object->destroying_ = true;
    destroyQueue_.emplace_back(object);
}

// Runs the hooks before returning, so the caller's pointer may be dead afterwards. An object
// already queued by Destroy is accepted; its queue handle then turns null and is skipped.
void Engine::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* c = dynamic_cast<Component*>(object); c && c->IsBuiltIn()) {
        Debug::LogError("Destroying the transform is not allowed; destroy its object instead (" + c->name() + ")");
        return;
    }
    object->destroying_ = true;
    DestroyNow(object);
}

void Engine::ProcessDestroys() {
    if (!delayedDestroys_.empty()) {
        double now = Time::timeAsDouble();
        std::vector<DelayedDestroy> due;
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
            // The target was freed some other way before its time came.
            if (!d.target) return true;
            if (d.time > now) return false;
            due.push_back(d);
            return true;
        });
        // Goes through Destroy to join the queue below, so objects that are due are freed in this
        // same pass.
        for (const DelayedDestroy& d : due) Destroy(d.target.get());
    }
    // Hooks may destroy more; they go in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Read by index and copied out, because a hook that destroys more can make the queue
        // reallocate.
        Object* object = destroyQueue_[i].get();
        if (object) DestroyNow(object);
    }
    destroyQueue_.clear();
}

void Engine::RunComponentDestroyHooks(Component* component) {
    // The order is OnDisabled, OnDestroyed, OnNotLive, OnRemoved. Each is guarded by a flag, so a
    // second run for the same component repeats none of them.
    Ref<Component> ref(component);
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        b->StopAllRoutines();
        DisableBehaviour(b);
        // A behaviour whose object was not active at any time had no OnCreated and gets no
        // OnDestroyed.
        if (ref && b->created_ && !b->destroyedCalled_) {
            b->destroyedCalled_ = true;
            CallHook(b, "OnDestroyed", [b] { b->OnDestroyed(); });
        }
        if (ref) b->StopAllRoutines();  // anything the hooks started
    }
    if (!ref) return;
    // The caller has already set destroying_, which is what makes UpdateLive turn the component
    // off here.
    UpdateLive(component);
    if (ref && component->attached_ && !component->removed_) {
        component->removed_ = true;
        component->OnRemoved();
    }
}

// Parent first, each object's components in order; see "Changing the tree while it is walked".
void Engine::RunDestroyHooks(SceneObject* object, std::vector<Ref<SceneObject>>& walked) {
    Ref<SceneObject> self(object);
    object->destroying_ = true;
    // Records each object whose hooks ran, so DestroyNow can find those that a hook moved out of
    // the tree.
    walked.emplace_back(object);
    for (const Ref<Component>& ref : ComponentsOf(object)) {
        if (!self) return;
        if (Component* c = ref.get(); c && c->sceneObject() == object) {
            c->destroying_ = true;
            RunComponentDestroyHooks(c);
        }
    }
    if (!self) return;
    // Cleared after the component hooks, which therefore still see the object as active. A child
    // moved in from now on finds an inactive parent.
    object->activeInHierarchy_ = false;
    std::vector<Ref<SceneObject>> children(object->children_.begin(), object->children_.end());
    for (const Ref<SceneObject>& ref : children) {
        if (!self) return;
        if (SceneObject* child = ref.get(); child && child->parent_ == object) RunDestroyHooks(child, walked);
    }
}

void Engine::DestroyNow(Object* object) {
    if (auto* component = dynamic_cast<Component*>(object)) {
        Ref<Component> ref(component);
        SceneObject* owner = component->sceneObject();
        RunComponentDestroyHooks(component);
        if (!ref) return;
        if (owner) {
            auto& list = owner->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
            if (it != list.end()) {
                // Taken out of the list before it is freed at the end of the block, so its
                // destructor meets a list without it.
                std::unique_ptr<Component> doomed = std::move(*it);
                list.erase(it);
            }
        }
        return;
    }
    auto* sceneObject = dynamic_cast<SceneObject*>(object);
    if (!sceneObject) return;
    Ref<SceneObject> ref(sceneObject);
    // A dormant object was not attached to a scene, so it is freed without hooks.
    if (!sceneObject->isDormant()) {
        std::vector<Ref<SceneObject>> walked;
        RunDestroyHooks(sceneObject, walked);
        if (!ref) return;
        // Objects moved into the tree while it was walked get their hooks too, and go with it.
        for (bool more = true; more && ref;) {
            more = false;
            std::vector<SceneObject*> missed;
            ForEachInTree(sceneObject, [&](SceneObject* o) {
                // Picks just the top of each subtree that was moved in. If X with child Y arrives,
                // X is taken because its parent is marked, while Y is reached through
                // RunDestroyHooks on X.
                if (!o->destroying_ && (!o->parent_ || o->parent_->destroying_)) missed.push_back(o);
            });
            std::vector<Ref<SceneObject>> refs(missed.begin(), missed.end());
            for (const Ref<SceneObject>& m : refs)
                if (m && IsInside(m.get(), sceneObject) && !m->destroying_) {
                    RunDestroyHooks(m.get(), walked);
                    more = true;
                }
        }
        if (!ref) return;
        // Objects moved out after their hooks ran are destroyed on their own.
        for (const Ref<SceneObject>& w : walked)
            if (SceneObject* o = w.get(); o && !IsInside(o, sceneObject) && o->scene_) DestroyNow(o);
        if (!ref) return;
    }
    // Take it out of its parent or scene; the unique_ptr frees the whole subtree.
    std::vector<std::unique_ptr<SceneObject>>* siblings = nullptr;
    // An object is owned by its parent's child list or, without a parent, by its scene's root
    // list.
    if (sceneObject->parent_)
        siblings = &sceneObject->parent_->children_;
    else if (sceneObject->scene_)
        siblings = &sceneObject->scene_->roots_;
    if (!siblings) {
        Debug::LogError("A dormant root object is freed by its owner, not destroyed (" + sceneObject->name() + ")");
        // The object lives on, so the mark is removed; otherwise a later Destroy would ignore it.
        sceneObject->destroying_ = false;
        return;
    }
    auto it = std::find_if(siblings->begin(), siblings->end(), [&](const auto& o) { return o.get() == sceneObject; });
    if (it == siblings->end()) return;
    std::unique_ptr<SceneObject> doomed = std::move(*it);
    siblings->erase(it);
}

// Given a child, this moves the whole tree it belongs to, as scenes own roots only. No hooks run,
// because the objects stay active throughout.
void Engine::DontDestroyOnLoad(SceneObject* object) {
    if (!object || object->isDormant()) return;
    SceneObject* root = object;
    while (root->parent_) root = root->parent_;
    Scene* from = root->scene_;
    if (from == kept_.get()) return;
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](const auto& o) { return o.get() == root; });
    if (it == from->roots_.end()) return;
    std::unique_ptr<SceneObject> moved = std::move(*it);
    from->roots_.erase(it);
    ForEachInTree(root, [&](SceneObject* o) { o->scene_ = kept_.get(); });
    kept_->roots_.push_back(std::move(moved));
}

// ---- scenes --------------------------------------------------------------------------------------------

void Engine::PlaceInActiveScene(std::unique_ptr<SceneObject> object) {
    SceneObject* raw = object.get();
    // The order matters: AttachTree passes over objects without a scene, and Activate passes over
    // components that are not attached.
    ForEachInTree(raw, [&](SceneObject* o) { o->scene_ = active_; });
    active_->roots_.push_back(std::move(object));
    AttachTree(raw);
    RefreshActive(raw);
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    for (auto& [n, reg] : sceneRegistry_)
        if (n == name) {
            reg.builder = std::move(builder);
            return;
        }
    sceneRegistry_.push_back({name, {std::move(builder)}});
}

void Engine::RegisterSceneTemplate(const std::string& name, Json sceneTemplate) {
    // The template is read once, at registration, and shared by later loads. The shared_ptr is
    // needed because std::function requires a copyable lambda, which a captured unique_ptr would
    // prevent.
    auto shared = std::make_shared<std::unique_ptr<Template>>(Template::FromSceneJson(sceneTemplate, name));
    RegisterScene(name, [shared](Scene&) {
        // Without a template the scene loads empty.
        if (!*shared) return;
        for (const auto& root : (*shared)->root()->children()) Instantiate(root.get());
    });
}

bool Engine::HasScene(const std::string& name) const {
    return std::any_of(sceneRegistry_.begin(), sceneRegistry_.end(), [&](const auto& r) { return r.first == name; });
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(const std::string& name) {
    // Callers must expect null for a name that was not registered.
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build");
        return nullptr;
    }
    auto operation = std::make_shared<SceneLoadOperation>(name);
    // Stamped with the current frame, so a load requested during frame 7 takes place near the
    // start of frame 8 and not under the running hooks.
    pendingLoads_.push_back({operation, Time::frameCount()});
    return operation;
}

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> list;
    for (const auto& s : scenes_) list.push_back(s.get());
    list.push_back(kept_.get());
    return list;
}

int Engine::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    int id = nextId_++;
    sceneLoadedListeners_.push_back({id, std::move(listener)});
    return id;
}

void Engine::RemoveSceneLoadedListener(int id) {
    std::erase_if(sceneLoadedListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::UnloadScene(Scene& scene) {
    // Roots go one at a time so hooks that touch other objects of the scene see them still there.
    while (!scene.roots_.empty()) {
        SceneObject* root = scene.roots_.front().get();
        root->destroying_ = true;
        DestroyNow(root);
        // Guarantees progress: a root that DestroyNow left in place is freed here, so the loop
        // cannot stall on it. The old pointer is only compared.
        if (!scene.roots_.empty() && scene.roots_.front().get() == root) scene.roots_.erase(scene.roots_.begin());
    }
}

void Engine::ProcessSceneLoads() {
    if (pendingLoads_.empty()) return;
    std::vector<PendingLoad> due;
    // Due loads are moved out first, so hooks and builders may request further loads while these
    // are handled.
    std::erase_if(pendingLoads_, [&](const PendingLoad& p) {
        if (p.requestedFrame >= Time::frameCount()) return false;
        due.push_back(p);
        return true;
    });
    // When several are due each replaces the one before, so the scene requested last remains.
    for (const PendingLoad& load : due) {
        const std::string& name = load.operation->sceneName();
        // The new scene becomes active first, so objects made by the old scene's hooks land in it.
        std::vector<std::unique_ptr<Scene>> old;
        old.swap(scenes_);
        scenes_.push_back(std::make_unique<Scene>(name));
        active_ = scenes_.back().get();
        for (auto& scene : old) UnloadScene(*scene);
        for (auto& [n, reg] : sceneRegistry_)
            if (n == name) {
                // Copied, because a builder that registers scenes can make the registry
                // reallocate.
                auto builder = reg.builder;
                try {
                    builder(*active_);
                } catch (const std::exception& e) {
                    // The scene stays as far as it was built, and the load still completes.
                    Debug::LogError("Exception while building scene '" + name + "': " + e.what());
                }
                break;
            }
        auto systems = systems_;
        for (const SystemEntry& entry : systems)
            CallSystem(entry.system->name(), Stage::FrameStart, [&] { entry.system->OnSceneLoaded(*active_); });
        // Marked complete after the systems have taken up the new scene and before the listeners
        // hear of it.
        load.operation->Complete();
        // A copy lets a listener remove itself or add others.
        auto listeners = sceneLoadedListeners_;
        for (auto& [id, listener] : listeners) listener(*active_);
    }
}

}  // namespace engine
