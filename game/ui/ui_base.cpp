/*
 * Finds the scene's two interface roots, places screens under them, copies templates and takes a
 * screen through its closing steps. The root lookups are cached for the whole class and repeated
 * when the cached object is gone. A template is copied first and placed afterwards, so the placing
 * methods overwrite the local pose it arrives with. A header lent through SetUpHeader is
 * remembered on the screen, which lets closing return it.
 */
#include "game/ui/ui_base.h"

#include "engine/assets/asset.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "game/framework/robo_resources.h"
#include "game/ui/fill_parent.h"
#include "game/ui/ui_templates.h"

namespace {

using engine::Transform;

Transform* FindRoot(engine::Ref<Transform>& cache, std::string_view name) {
    // A root that is being destroyed can still be in the cache, so it is rejected here and looked
    // up again by name. A failed search clears the cache, and the next call searches again.
    if (Transform* cached = cache.get(); cached && !cached->IsDestroying()) return cached;
    engine::SceneObject* found = engine::SceneObject::Find(name);
    if (!found) {
        engine::Debug::LogError("캔버스 없음");
        cache = nullptr;
        return nullptr;
    }
    cache = found->transform();
    return found->transform();
}

// Anchors 0 to 1 with both offsets 0 fill the parent; a plain transform only takes the pose.
void Fill(Transform* transform) {
    transform->SetLocalScale(engine::Vector3::one());
    transform->SetLocalPosition(engine::Vector3::zero());
    if (auto* rect = dynamic_cast<engine::RectTransform*>(transform)) ui_support::FillParent(rect);
}

}  // namespace

Transform* UIBase::GetCanvas() {
    return FindRoot(canvas, "Canvas");
}

Transform* UIBase::GetBaseUIParent() {
    return FindRoot(safeArea, "SafeArea");
}

void UIBase::StretchUnder(Transform* parent) {
    if (!parent) return;
    transform()->SetParent(parent, false);
    Fill(transform());
}

void UIBase::SetUpStretch(Transform* parent, bool overlap) {
    if (!parent) parent = GetBaseUIParent();
    if (!parent) return;
    Transform* under = parent;
    const std::string_view childName = overlap ? "UIOverlapParent" : "UIParent";
    // Looks at direct children, and the first with the matching name wins; without one the screen
    // fills parent itself.
    for (int i = 0; i < parent->childCount(); ++i)
        if (Transform* child = parent->GetChild(i); child->name() == childName) {
            under = child;
            break;
        }
    StretchUnder(under);
}

void UIBase::SetUpBasic(Transform* parent) {
    if (!parent) parent = GetBaseUIParent();
    if (!parent) return;
    ui_support::AttachAt(transform(), parent);
}

void UIBase::SetUpStretch_ParentCanvas() {
    StretchUnder(GetCanvas());
}

void UIBase::SetUpHeader(Transform* header, Transform* headerParent, bool init) {
    if (!header || !headerParent) return;
    // The old parent has to be read before AttachAt changes it. Calling again with init after the
    // move would record headerParent as the home.
    if (init) {
        headerLobbyParent = header->parent();
        headerLobbyMenu = header;
    }
    ui_support::AttachAt(header, headerParent);
    header->sceneObject()->SetActive(true);
}

void UIBase::GiveHeaderBack() {
    Transform* home = headerLobbyParent.get();
    Transform* header = headerLobbyMenu.get();
    if (home && header) ui_support::AttachAt(header, home);
}

void UIBase::Close() {
    // Goes through the virtual overload, so an override of Close(float) also handles calls without
    // a delay.
    Close(0);
}

void UIBase::Close(float delay) {
    if (closed_) return;
    // Set before the callback runs, so a baseCloseAction that calls Close again returns at the
    // test above instead of recursing. With a delay, the callback still runs at once and just the
    // object lingers.
    closed_ = true;
    // Has to come before Destroy, which would take a header still parented inside this screen with
    // it.
    GiveHeaderBack();
    if (Action action = std::move(baseCloseAction)) action();
    engine::Destroy(sceneObject(), delay);
}

void UIBase::Show(bool flag) {
    sceneObject()->SetActive(flag);
}

engine::SceneObject* UIBase::InstantiateTemplate(std::string_view path, Transform* parent) {
    auto* asset = RoboResources::Load<engine::TemplateAsset>(path, ui_templates::kBundle);
    if (!asset) {
        engine::Debug::LogError("No template \"" + std::string(path) + "\" in the bundle \"ui\"");
        return nullptr;
    }
    return engine::Instantiate(asset->get(), parent);
}

void UIBase::DiscardMismatch(engine::SceneObject* made, std::string_view path, std::string_view type) {
    engine::Debug::LogError("The template \"" + std::string(path) + "\" has no " + std::string(type));
    engine::DestroyImmediate(made);
}

namespace ui_support {

void SetShown(engine::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetShown(engine::Component* component, bool shown) {
    if (component) component->sceneObject()->SetActive(shown);
}

void AttachAt(Transform* child, Transform* parent) {
    child->SetParent(parent, false);
    child->SetLocalPosition(engine::Vector3::zero());
    child->SetLocalScale(engine::Vector3::one());
}

std::string SpriteName(const std::string& picturePath) {
    // "Icons/Items/coin" gives "coin", a path without a slash is returned whole, and one ending in
    // a slash gives an empty name.
    const size_t slash = picturePath.rfind('/');
    return slash == std::string::npos ? picturePath : picturePath.substr(slash + 1);
}

bool ShowSpriteAt(engine::Image* image, const std::vector<std::string>& sprites, long long index,
                  std::string_view what) {
    if (index < 0 || index >= static_cast<long long>(sprites.size())) {
        engine::Debug::LogError(std::string(what) + ": index " + std::to_string(index) + " outside its " +
                                std::to_string(sprites.size()) + " sprites");
        return false;
    }
    if (image) image->sprite = sprites[static_cast<size_t>(index)];
    return true;
}

}  // namespace ui_support
