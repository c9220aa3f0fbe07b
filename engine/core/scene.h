/*
 * Owns the root objects of a scene, and through each root the whole tree below it.
 */
#pragma once
// A loaded scene: a name and its root objects.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    // Defined where SceneObject is complete, as deleting through unique_ptr requires.
    ~Scene();
    const std::string& name() const { return name_; }
    std::vector<SceneObject*> GetRootObjects() const;
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Transform;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
