#pragma once
// An object in a scene: a name, tag, layer and active flag, its Transform and its components. Objects
// made by code live in the active scene; objects read from a template are dormant (in no scene, no hook
// runs on them) until they are copied into a scene with Instantiate.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// The transform an object is made with: a plain one, or a rect transform (interface elements).
enum class TransformKind : uint8_t { Plain, Rect };

class SceneObject : public Object {
public:
    // A new active object at the root of the active scene.
    static SceneObject* Create(std::string name = "New Object", TransformKind kind = TransformKind::Plain);
    // A new dormant object owned by the caller (used to build templates).
    static std::unique_ptr<SceneObject> CreateDormant(std::string name, TransformKind kind = TransformKind::Plain);
    // Hands a dormant root owned by the caller to a parent, or to the active scene when parent is null.
    // Under a live parent (or in the scene) it comes alive: its hooks run before this returns.
    static SceneObject* Attach(std::unique_ptr<SceneObject> object, Transform* parent, bool worldPositionStays);
    ~SceneObject() override;

    const std::string& name() const override { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Attached components hear of the change (OnLayerChanged).
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() const { return transform_; }
    // nullptr when the object was made with a plain transform.
    RectTransform* rectTransform() const { return rectTransform_; }
    Scene* scene() const { return scene_; }
    bool isDormant() const { return scene_ == nullptr; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

    // ---- components ----
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
    }
    // Adds a component made from a registered type (nullptr for abstract types or a second transform).
    Component* AddComponent(const ComponentType& type);
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (T* found = ComponentAs<T>(c.get())) return found;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) found.push_back(t);
        return found;
    }
    // This object first, then its descendants depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isDormant()) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (const auto& child : children_)
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* found = o->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // ---- finds (active objects only, across loaded scenes, in scene and tree order) ----
    static SceneObject* Find(std::string_view name);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    SceneObject(std::string name, TransformKind kind);

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !isDormant()) return;
        for (const auto& c : components_)
            if (T* t = ComponentAs<T>(c.get())) found.push_back(t);
        for (const auto& child : children_) child->CollectInChildren<T>(found, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    // The same transform when it is a rect transform (an object keeps the transform it was made with),
    // kept apart so that the interface reads it without a cast.
    RectTransform* rectTransform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

// ---- component helpers that need SceneObject ----
template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_ ? owner_->GetComponentInParent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_ ? owner_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace engine
