/*
 * Builds a robot part from the part bundle and ties its skinned meshes to a skeleton that already
 * exists. CollectBones flattens a transform tree into a bone list; Create instantiates the model
 * and hands such a list to SetUpSkinnedMesh, which rebinds the renderers. Qelt_SkinRenderer
 * gathers its own list once at start, so bones added later are not in it.
 */
#include "game/robot/qelt_skinned_mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "game/framework/robo_resources.h"

namespace {
constexpr const char* kPartFolder = "Models/Robopart/";
constexpr const char* kPartBundle = "robopart";
}  // namespace

// Appends without clearing out, so a caller that wants a fresh list clears it first. A null root
// adds nothing.
void CollectBones(engine::Transform* root, std::vector<engine::Transform*>& out) {
    if (!root) return;
    for (int i = 0; i < root->childCount(); ++i) {
        engine::Transform* child = root->GetChild(i);
        out.push_back(child);
        CollectBones(child, out);
    }
}

void Qelt_SkinnedMeshRenderer::DeclareFields(engine::FieldTable<Qelt_SkinnedMeshRenderer>& f) {
    f.Add("meshRenderers", &Qelt_SkinnedMeshRenderer::meshRenderers).Add("rootBone", &Qelt_SkinnedMeshRenderer::rootBone);
}

engine::SceneObject* Qelt_SkinnedMeshRenderer::Create(const std::vector<engine::Transform*>& baseBones,
                                                      engine::Transform* parent, const std::string& Path) {
    // The item name only ever names an asset inside the part bundle.
    auto* model = RoboResources::Load<engine::TemplateAsset>(kPartFolder + Path, kPartBundle);
    // An empty name would leave just the folder as the asset path, so it is refused as well.
    if (!model || Path.empty()) {
        engine::Debug::LogError(std::string("no part model \"") + kPartFolder + Path + "\" in the bundle " +
                                kPartBundle);
        return nullptr;
    }
    engine::SceneObject* made = engine::Instantiate(model->get(), parent);
    made->transform()->SetLocalPosition({0, 0, 0});
    // A model without the component is still returned, so the caller can keep and later destroy
    // it.
    if (auto* skinned = made->GetComponent<Qelt_SkinnedMeshRenderer>())
        skinned->SetUpSkinnedMesh(baseBones);
    else
        engine::Debug::LogError(std::string("the part model \"") + kPartFolder + Path +
                                "\" has no Qelt_SkinnedMeshRenderer; it is not bound to the skeleton");
    return made;
}

void Qelt_SkinnedMeshRenderer::SetUpSkinnedMesh(const std::vector<engine::Transform*>& baseBones) {
    for (const engine::Ref<engine::SkinnedMeshRenderer>& renderer : meshRenderers)
        if (renderer) renderer->RebindBones(baseBones);
}

void Qelt_SkinRenderer::DeclareFields(engine::FieldTable<Qelt_SkinRenderer>& f) {
    f.Add("smr", &Qelt_SkinRenderer::smr).Add("bone", &Qelt_SkinRenderer::bone);
}

void Qelt_SkinRenderer::OnStart() {
    // Without this a second start would list each bone twice.
    bones.clear();
    CollectBones(bone.get(), bones);
}

void Qelt_SkinRenderer::OnUpdate() {
    static const engine::KeyCode rebindKey = engine::KeyCodeFromName("P").value_or(engine::KeyCode::None);
    if (!engine::Input::GetKeyDown(rebindKey)) return;
    // With smr unset, the renderer on this same object is used.
    auto* renderer = smr ? smr.get() : GetComponent<engine::SkinnedMeshRenderer>();
    if (renderer) renderer->RebindBones(bones);
}
