#pragma once
// The component on every part model: the model's skinned renderers, bound by bone name to the one skeleton
// of the robot they are put on, so all part models move with that skeleton. Qelt_SkinRenderer is a
// developer aid that rebinds its own renderer to the bones under a root when P goes down.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

class Qelt_SkinnedMeshRenderer : public engine::Behaviour {
    KORVANE_COMPONENT(Qelt_SkinnedMeshRenderer, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Qelt_SkinnedMeshRenderer>& f);

    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> meshRenderers;
    engine::Ref<engine::Transform> rootBone;

    // The part model "Models/Robopart/<Path>" of the bundle "robopart" under parent at its origin, bound to
    // baseBones. None, logged with the name, when the bundle has no such model.
    static engine::SceneObject* Create(const std::vector<engine::Transform*>& baseBones, engine::Transform* parent,
                                       const std::string& Path);
    // Gives each renderer, in order, the first namesake in baseBones of each of its bones; a bone without
    // one is left out.
    void SetUpSkinnedMesh(const std::vector<engine::Transform*>& baseBones);
};

class Qelt_SkinRenderer : public engine::Behaviour {
    KORVANE_COMPONENT(Qelt_SkinRenderer, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Qelt_SkinRenderer>& f);

    engine::Ref<engine::SkinnedMeshRenderer> smr;
    engine::Ref<engine::Transform> bone;
    std::vector<engine::Transform*> bones;

    void OnStart() override;
    void OnUpdate() override;
};

// Every transform under root, depth first, each before its own children, children in scene order; root
// itself is not included.
void CollectBones(engine::Transform* root, std::vector<engine::Transform*>& out);
