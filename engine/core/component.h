#pragma once
// Components: the parts of a scene object. Every component type is registered (engine/core/type_registry.h)
// with its name, its base and its field table, so templates can name it and set its fields.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace engine {

class SceneObject;
class Transform;
class Component;

// Put at the top of every component class: names the type and registers it under its plain class name
// (with its DeclareFields).
#define KORVANE_COMPONENT(Type, Base) KORVANE_REGISTERED_TYPE(Type, Base, ::engine::Component, #Type)
// The same for a namesake of another registered type, under the name content uses for it ("ui::Button").
#define KORVANE_COMPONENT_NAMED(Type, Base, RegisteredName) \
    KORVANE_REGISTERED_TYPE(Type, Base, ::engine::Component, RegisteredName)

class Component : public Object {
public:
    static const ComponentType& StaticType();
    virtual const ComponentType& type() const { return StaticType(); }

    SceneObject* sceneObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Component kinds that cannot be removed or doubled (the transform).
    virtual bool IsBuiltIn() const { return false; }
    // Its own switch (a behaviour's enabled flag); plain components are always on.
    virtual bool IsEnabledSelf() const { return true; }
    // On, and its object active in its scene: what back ends should be running.
    bool isLive() const { return live_; }

    // ---- lifecycle, for engine back ends (colliders, bodies, agents, sources, animators, renderers) --
    // Every component gets these, in this order:
    //   OnFieldsLoaded  after its fields were read from a template or copied (and references resolved);
    //                   its object is still dormant
    //   OnAttached      once, when it is in a scene: added to a live object, or its object entered one
    //   OnLive          each time it becomes on and active (before a behaviour's OnCreated/OnEnabled)
    //   OnActiveChanged(active) each time its object's active state in the hierarchy changes while
    //                   attached (after OnLive, before OnNotLive)
    //   OnLayerChanged(oldLayer) when its object's layer changes while attached
    //   OnNotLive       each time it stops being on and active (after a behaviour's OnDisabled)
    //   OnRemoved       once, before it is freed (after a behaviour's OnDestroyed); only if attached
    // Hooks may change the tree; the engine re-checks what it walks (see Engine).
    virtual void OnFieldsLoaded() {}
    virtual void OnAttached() {}
    virtual void OnLive() {}
    virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}
    virtual void OnLayerChanged(int /*oldLayer*/) {}
    virtual void OnNotLive() {}
    virtual void OnRemoved() {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    bool attached_ = false;
    bool live_ = false;
    bool removed_ = false;
};

}  // namespace engine
