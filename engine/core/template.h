#pragma once
// Templates: object trees written as JSON, read once into a dormant tree, and copied into scenes.
//
//     {"name": "Bullet", "tag": "Untagged", "layer": "PlayerBullet", "active": true,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Bullet", "enabled": true, "speed": 12, "muzzle": "Muzzle"}],
//      "children": [{"name": "Muzzle", "position": [0, 0, 0.5]}]}
//
// "rotation" is Euler degrees [x, y, z] or a quaternion [x, y, z, w]; "layer" a layer name or number;
// component fields are those the component type declares. References to objects or components inside
// the tree are paths from the template's root ("." is the root).
#include <memory>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/scene_object.h"

namespace engine {

class Template {
public:
    // Reads an object template; nullptr (with the errors logged, naming source) when it is broken.
    static std::unique_ptr<Template> FromJson(const Json& json, const std::string& source);
    // A scene template, {"objects": [...]}: its objects become the children of a dormant root.
    static std::unique_ptr<Template> FromSceneJson(const Json& json, const std::string& source);
    // Keeps a dormant tree (for example a copy of a live object) as a template.
    static std::unique_ptr<Template> FromObject(std::unique_ptr<SceneObject> root, std::string name);

    SceneObject* root() const { return root_.get(); }
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<SceneObject> root_;
    std::string name_;
};

// Copies an object tree (a dormant template tree or a live one, with the current field values; references
// inside the tree point into the copy). The copy's created and enabled hooks have run when this returns.
// Without a parent the copy is a root of the active scene at the original's world pose; under a parent it
// keeps the original's local pose, or its world pose with worldPositionStays.
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
SceneObject* Instantiate(const SceneObject* original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);
inline SceneObject* Instantiate(const Template& original, Transform* parent = nullptr) {
    return Instantiate(original.root(), parent, false);
}
inline SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent = nullptr) {
    return Instantiate(original.root(), position, rotation, parent);
}
// The same, with the map from every original object and component to its copy.
SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays,
                         CopyContext& copies);
// Copies the component's object and returns the copy of that component (nullptr when it was not copied:
// it is being destroyed).
Component* InstantiateComponent(const Component* original, Transform* parent = nullptr);
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    return dynamic_cast<T*>(InstantiateComponent(original, parent));
}

// A dormant copy of a tree, owned by the caller (no hooks run; OnFieldsLoaded has run on every copied
// component).
std::unique_ptr<SceneObject> CopyDormant(const SceneObject* original);
std::unique_ptr<SceneObject> CopyDormant(const SceneObject* original, CopyContext& copies);

}  // namespace engine
