#pragma once
// The base of the scene-object managers: any code reaches a manager through GetManager(), which finds
// the active object named after the manager's class or creates one; FindExisting() only finds.
#include <string>

#include "engine/core/engine.h"

namespace Base {

template <class T>
class BaseManager : public engine::Behaviour {
public:
    // The component last returned by GetManager() or ForcedCreate().
    inline static T* instance = nullptr;

    // The active object of the class's name, or a new one in the active scene when there is none. The
    // answer is remembered while that object stays active under that name, which keeps the many calls
    // per frame from searching every scene each time.
    static T* GetManager() {
        if (T* manager = FindExisting()) return manager;
        const std::string& name = T::StaticType().name;
        if (engine::SceneObject::Find(name)) return Remember(nullptr);  // an object of the name without the manager
        return Remember(engine::SceneObject::Create(name)->template AddComponent<T>());
    }

    // The manager GetManager() would return, or none when there is no active object of the class's
    // name: it never creates one, so code that only reads a manager's state can run without it. It
    // shares GetManager's remembered answer, so calls in a hot path do not search the scenes.
    static T* FindExisting() {
        if (T* cached = cached_.get(); cached && IsStillTheOne(cached)) return Remember(cached);
        engine::SceneObject* found = engine::SceneObject::Find(T::StaticType().name);
        T* manager = found ? found->template GetComponent<T>() : nullptr;
        return manager ? Remember(manager) : nullptr;
    }

    // Always a new object with a new manager; nothing in the game calls it.
    static T* ForcedCreate() { return Remember(engine::SceneObject::Create(T::StaticType().name)->template AddComponent<T>()); }

private:
    static T* Remember(T* manager) {
        cached_ = manager;
        instance = manager;
        return manager;
    }
    static bool IsStillTheOne(T* manager) {
        engine::SceneObject* object = manager->sceneObject();
        return object->activeInHierarchy() && object->name() == T::StaticType().name;
    }
    inline static engine::Ref<T> cached_;
};

}  // namespace Base
