#pragma once
// The runtime: one frame loop over every loaded scene, object lifetimes, the hook dispatch and the engine
// systems (physics, input, animation, interface, audio, drawing).
//
// One frame, with the system stages in capitals:
//   time; FRAME_START; scene loads (then each system's OnSceneLoaded) and main-thread work;
//   each physics step: physics-step hooks, PHYSICS_SIMULATION, routines waiting for a physics step;
//   INPUT; per-frame hooks; routines waiting on frames, seconds, conditions or operations;
//   ANIMATION; late hooks; INTERFACE; AUDIO; DRAW; end-of-frame routines; removal of destroyed objects;
//   FRAME_END.
// Within a stage, systems run in the order they were added, then stage callbacks. An exception thrown by
// a system or callback is logged with the system and stage, and the frame goes on.
//
// Changing the tree while it is walked: activation, deactivation and destruction walk an object's
// components, then its children, taking handles first; a hook may add, remove, destroy or move anything.
// A component or child is visited only if it is still alive and still on the object when its turn
// comes. A child moved out of a dying tree before its turn lives on; one moved out after its hooks ran
// is destroyed on its own; one moved into a dying tree gets its hooks and goes with the tree.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/fields.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

class SceneLoadOperation : public AsyncOperation {
public:
    explicit SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}
    const std::string& sceneName() const { return sceneName_; }

private:
    std::string sceneName_;
};

// The stages of a frame at which systems run, in frame order.
enum class FrameStage { FrameStart, PhysicsSimulation, Input, Animation, Interface, Audio, Draw, FrameEnd };
const char* FrameStageName(FrameStage stage);

// An engine system: a back end that runs at some stages of every frame. Added once (they stay through
// Reset, which they are told of).
class System {
public:
    virtual ~System() = default;
    virtual std::string_view name() const = 0;
    // Called at each stage the system was added for.
    virtual void RunStage(FrameStage /*stage*/) {}
    // After a scene was built and before the scene-load listeners run.
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    // After Engine::Reset dropped every scene, object and routine.
    virtual void OnReset() {}
};

class Engine {
public:
    static Engine& Get();

    // Ends every scene, object and routine and starts again with an empty active scene ("Untitled").
    // Registered scenes stay registered; stage callbacks and scene-load listeners are dropped.
    void Reset();

    void RunFrame(float frameSeconds);
    void RunFrames(int count, float frameSeconds = 1.0f / 60.0f);

    using Stage = FrameStage;
    // Runs the system at these stages until it is removed (the caller keeps it alive till then).
    void AddSystem(System& system, std::vector<Stage> stages);
    void RemoveSystem(System& system);
    // An action run at a stage of every frame until removed (dropped at Reset).
    int AddStageCallback(Stage stage, std::function<void()> callback);
    void RemoveStageCallback(int id);

    // ---- scenes ----
    using SceneBuilder = std::function<void(Scene&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // A scene made from a template: {"objects": [object templates]}.
    void RegisterSceneTemplate(const std::string& name, Json sceneTemplate);
    bool HasScene(const std::string& name) const;
    // Replaces the loaded scenes with a new copy of the named scene on the next frame. nullptr (logged)
    // for a name that is not registered.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    Scene* activeScene() const { return active_; }
    // Loaded scenes in load order, then the scene of kept objects.
    std::vector<Scene*> loadedScenes() const;
    Scene* keptScene() const { return kept_.get(); }
    // Called with the scene's name after each scene load.
    int AddSceneLoadedListener(std::function<void(Scene&)> listener);
    void RemoveSceneLoadedListener(int id);

    // ---- lifetimes ----
    void Destroy(Object* object, float delaySeconds = 0);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(SceneObject* object);

    // ---- application events, delivered to every active behaviour ----
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);

    // ---- used by objects and behaviours ----
    void PlaceInActiveScene(std::unique_ptr<SceneObject> object);
    void OnComponentAdded(Component* component);
    // A dormant tree entered a scene: its components are attached.
    void AttachTree(SceneObject* object);
    void OnLayerChanged(SceneObject* object, int oldLayer);
    void RefreshActive(SceneObject* object);
    void OnBehaviourEnabledChanged(Behaviour* behaviour);
    void ForgetBehaviour(Behaviour* behaviour);
    size_t behaviourCount() const { return behaviours_.size() - freeDispatch_; }

    ~Engine();

private:
    Engine();
    void Activate(SceneObject* object);
    void Deactivate(SceneObject* object);
    void WakeBehaviour(Behaviour* b);
    void DisableBehaviour(Behaviour* b);
    void RunStarts();
    template <class Hook>
    void Dispatch(const char* name, bool startedOnly, Hook&& hook);
    void DispatchPhysicsStep();
    void DispatchUpdate();
    void DispatchLateUpdate();
    void RunStage(Stage stage);
    void ProcessSceneLoads();
    void ProcessDestroys();
    void DestroyNow(Object* object);
    void RunDestroyHooks(SceneObject* object, std::vector<Ref<SceneObject>>& walked);
    void UpdateLive(Component* component);
    void RunComponentDestroyHooks(Component* component);
    void UnloadScene(Scene& scene);
    void Compact();

    struct SystemEntry {
        System* system;
        std::vector<Stage> stages;
    };
    struct StageCallback {
        int id;
        Stage stage;
        std::function<void()> callback;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double time;
    };
    struct PendingLoad {
        std::shared_ptr<SceneLoadOperation> operation;
        int64_t requestedFrame;
    };
    struct SceneRegistration {
        SceneBuilder builder;
    };

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> kept_;
    Scene* active_ = nullptr;
    std::vector<std::pair<std::string, SceneRegistration>> sceneRegistry_;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::pair<int, std::function<void(Scene&)>>> sceneLoadedListeners_;

    std::vector<Behaviour*> behaviours_;  // creation order; null where one went away
    size_t freeDispatch_ = 0;
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<StageCallback> stageCallbacks_;
    std::vector<SystemEntry> systems_;
    int nextId_ = 1;
    double physicsAccumulator_ = 0;
    bool dispatching_ = false;
};

// ---- the usual free functions ----
inline void Destroy(Object* object, float delaySeconds = 0) { Engine::Get().Destroy(object, delaySeconds); }
inline void DestroyImmediate(Object* object) { Engine::Get().DestroyImmediate(object); }
inline void DontDestroyOnLoad(SceneObject* object) { Engine::Get().DontDestroyOnLoad(object); }

// Every active object's component of type T, in scene and tree order.
template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> found;
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects()) {
            auto part = root->GetComponentsInChildren<T>(false);
            for (T* t : part)
                if (t->sceneObject()->activeInHierarchy()) found.push_back(t);
        }
    return found;
}
template <class T>
T* FindObjectOfType() {
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects())
            if (T* t = root->GetComponentInChildren<T>(false)) return t;
    return nullptr;
}

}  // namespace engine
