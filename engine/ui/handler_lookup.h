#pragma once
// Finding and calling the live components of an object that handle a pointer event.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace engine {

// The nearest object from `object` up whose live component handles H.
template <class H>
SceneObject* FindHandler(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->parent())
        for (H* handler : o->GetComponents<H>())
            if (auto* component = dynamic_cast<Component*>(handler); component && component->isLive()) return o;
    return nullptr;
}

// Calls each live handler H on the object.
template <class H, class Call>
void SendToHandlers(SceneObject* object, Call call) {
    if (!object) return;
    for (H* handler : object->GetComponents<H>())
        if (auto* component = dynamic_cast<Component*>(handler); component && component->isLive()) call(*handler);
}

}  // namespace engine
