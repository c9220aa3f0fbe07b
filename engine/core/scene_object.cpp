/*
 * Builds scene objects, links them into trees and searches the loaded scenes. An object starts
 * dormant, with no scene, and owns its transform, its other components and its children. Create
 * and Attach hand it to the active scene through Engine, or to a parent whose scene the whole
 * subtree takes over. Setters and component additions also work on dormant objects, but tell
 * Engine only about objects in a scene, so a template can be built quietly.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

template <class Fn>
void ForEachInTree(SceneObject* object, Fn&& fn) {
    fn(object);
    for (const auto& child : object->children()) ForEachInTree(child.get(), fn);
}

// Depth first, parent before children. An inactive object ends the search of its whole branch, so
// the predicate is not tried on anything below it.
template <class Pred>
SceneObject* FindFirst(const SceneObject* object, Pred&& pred) {
    if (!object->activeInHierarchy()) return nullptr;
    if (pred(object)) return const_cast<SceneObject*>(object);
    for (const auto& child : object->children())
        if (SceneObject* found = FindFirst(child.get(), pred)) return found;
    return nullptr;
}

template <class Pred>
void FindAll(const SceneObject* object, Pred&& pred, std::vector<SceneObject*>& out) {
    if (!object->activeInHierarchy()) return;
    if (pred(object)) out.push_back(const_cast<SceneObject*>(object));
    for (const auto& child : object->children()) FindAll(child.get(), pred, out);
}

}  // namespace

SceneObject::SceneObject(std::string name, TransformKind kind) : name_(std::move(name)) {
    std::unique_ptr<Transform> transform;
    if (kind == TransformKind::Rect) {
        auto rect = std::make_unique<RectTransform>();
        rectTransform_ = rect.get();
        transform = std::move(rect);
    } else {
        transform = std::make_unique<Transform>();
    }
    transform->owner_ = this;
    transform_ = transform.get();
    // The transform goes in first, and the destructor pops from the back, so the components added
    // after it are destroyed before it.
    components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Children first, then components from the last added; each frees its own registry slot.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name, TransformKind kind) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), kind));
    SceneObject* raw = object.get();
    Engine::Get().PlaceInActiveScene(std::move(object));
    return raw;
}

std::unique_ptr<SceneObject> SceneObject::CreateDormant(std::string name, TransformKind kind) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name), kind));
}

SceneObject* SceneObject::Attach(std::unique_ptr<SceneObject> object, Transform* parent, bool worldPositionStays) {
    if (!object) return nullptr;
    SceneObject* raw = object.get();
    if (!parent) {
        Engine::Get().PlaceInActiveScene(std::move(object));
        return raw;
    }
    SceneObject* parentObject = parent->sceneObject();
    // Read before linking, while the local pose is still the world pose. Under an unrotated,
    // unscaled parent at (2,0,0), an object at (5,0,0) ends at local (3,0,0) when its world
    // position stays, otherwise at local (5,0,0), which is world (7,0,0).
    Vector3 worldPosition = raw->transform_->localPosition();
    Quaternion worldRotation = raw->transform_->localRotation();
    raw->parent_ = parentObject;
    parentObject->children_.push_back(std::move(object));
    // A dormant parent has a null scene, so the subtree stays dormant and the Engine calls below
    // are skipped.
    ForEachInTree(raw, [&](SceneObject* o) { o->scene_ = parentObject->scene_; });
    raw->transform_->MarkWorldChanged();
    if (raw->rectTransform_) raw->rectTransform_->MarkRectStale();
    if (worldPositionStays) {
        raw->transform_->SetPosition(worldPosition);
        raw->transform_->SetRotation(worldRotation);
    }
    // Comes last so that hooks see the final parent, scene and pose.
    if (!raw->isDormant()) {
        Engine::Get().AttachTree(raw);
        Engine::Get().RefreshActive(raw);
    }
    return raw;
}

void SceneObject::SetLayer(int layer) {
    if (layer_ == layer) return;
    // Kept because Engine is told after layer_ already holds the new value.
    const int old = layer_;
    layer_ = layer;
    if (!isDormant()) Engine::Get().OnLayerChanged(this, old);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!isDormant()) Engine::Get().RefreshActive(this);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
    if (!type.create) {
        Debug::LogError("Cannot add component " + type.name + " to " + name_ + ": it cannot be created");
        return nullptr;
    }
    // IsA also catches RectTransform, so transform_ stays the object's one transform.
    if (type.IsA(Transform::StaticType())) {
        Debug::LogError("Cannot add a second transform to " + name_);
        return nullptr;
    }
    return AddComponent(std::unique_ptr<Component>(static_cast<Component*>(type.create().release())));
}

// The component must not be null. Its owner is set before Engine hears of it, and raw stays valid
// when components_ grows because only the owning pointers move.
Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    if (!isDormant()) Engine::Get().OnComponentAdded(raw);
    return raw;
}

SceneObject* SceneObject::Find(std::string_view name) {
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects())
            if (SceneObject* found = FindFirst(root, [&](const SceneObject* o) { return o->name_ == name; }))
                return found;
    return nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects())
            if (SceneObject* found = FindFirst(root, [&](const SceneObject* o) { return o->tag_ == tag; }))
                return found;
    return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> found;
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects())
            FindAll(root, [&](const SceneObject* o) { return o->tag_ == tag; }, found);
    return found;
}

Scene::~Scene() = default;

// A snapshot: callers can loop over it while roots_ changes, but the pointers do not keep the
// objects alive.
std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> list;
    list.reserve(roots_.size());
    for (const auto& r : roots_) list.push_back(r.get());
    return list;
}

}  // namespace engine
