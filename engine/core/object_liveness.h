#pragma once
// Whether an object takes part in the running game: in a scene, active, and neither it nor an ancestor on
// its way out. Engine systems (physics, navigation) keep their copies of objects in step with this.
#include "engine/core/scene_object.h"

namespace engine {

inline bool IsLiveInScene(const SceneObject* object) {
    if (!object || object->isDormant() || !object->activeInHierarchy()) return false;
    for (const SceneObject* o = object; o; o = o->parent())
        if (o->IsDestroying()) return false;
    return true;
}

}  // namespace engine
