#pragma once
// The base of the scene-object managers: any code reaches a manager through GetManager(), which finds
// the active object named after the manager's class or creates one.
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
        if (T* cached = cached_.get(); cached && IsStillTheOne(cached)) {
            instance = cached;
            return cached;
        }
        const std::string& name = T::StaticType().name;
        engine::SceneObject* found = engine::SceneObject::Find(name);
        T* manager = found ? found->template GetComponent<T>() : engine::SceneObject::Create(name)->template AddComponent<T>();
        cached_ = manager;
        instance = manager;
        return manager;
    }

    // Always a new object with a new manager; nothing in the game calls it.
    static T* ForcedCreate() {
        T* manager = engine::SceneObject::Create(T::StaticType().name)->template AddComponent<T>();
        cached_ = manager;
        instance = manager;
        return manager;
    }

private:
    static bool IsStillTheOne(T* manager) {
        engine::SceneObject* object = manager->sceneObject();
        return object->activeInHierarchy() && object->name() == T::StaticType().name;
    }
    inline static engine::Ref<T> cached_;
};

}  // namespace Base
