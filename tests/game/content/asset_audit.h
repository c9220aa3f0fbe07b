#pragma once
// Follows what the game can reach from a set of roots, the way the game loads it: every asset reference
// of every component of a template (and of templates it references, in turn) is loaded from the bundle
// RoboResources holds under that name or from the built-in resources; each template is copied into the
// scene under a switched-off holder, so its scripts never run; each controller is read as the animator
// reads it. A miss names the asset, its bundle and what referenced it.
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/type_registry.h"
#include "game/framework/robo_resources.h"

namespace korvane_test {

class AssetAudit {
public:
    AssetAudit() : holder_(engine::SceneObject::Create("AuditHolder")) { holder_->SetActive(false); }
    ~AssetAudit() {
        if (holder_) engine::DestroyImmediate(holder_.get());
    }
    AssetAudit(const AssetAudit&) = delete;
    AssetAudit& operator=(const AssetAudit&) = delete;

    // A template the game's code loads by name, through RoboResources (a bundle) or the built-in resources.
    void FollowTemplate(const std::string& path, const std::string& bundle, const std::string& referrer) {
        Follow(path, bundle, typeid(engine::AssetRef<engine::Template>), referrer);
    }
    // A tree already loaded (a scene's objects), walked as a template is.
    void FollowTree(const engine::SceneObject* root, const std::string& name) { Walk(root, name); }
    // Any asset the game's code loads by name; kind is the type of a reference to it (AssetRef<T>).
    void Follow(const std::string& path, const std::string& bundle, const std::type_info& kind,
                const std::string& referrer) {
        if (!seen_.insert({bundle, path}).second) return;
        const std::string name = Name(path, bundle);
        if (kind == typeid(engine::AssetRef<engine::Template>)) {
            const engine::TemplateAsset* found = Load<engine::TemplateAsset>(path, bundle);
            if (!found) return Miss(name, "template", referrer);
            engine::SceneObject* copy = engine::Instantiate(found->get(), holder_->transform());
            if (!copy) return Miss(name, "template that copies", referrer);
            Walk(found->root(), name);
            engine::DestroyImmediate(copy);
        } else if (kind == typeid(engine::AssetRef<engine::AnimatorControllerAsset>)) {
            const auto* found = Load<engine::AnimatorControllerAsset>(path, bundle);
            if (!found) return Miss(name, "controller", referrer);
            if (!engine::AnimatorController::FromAsset(*found)) Miss(name, "controller that reads", referrer);
        } else if (kind == typeid(engine::AssetRef<engine::AnimationClip>)) {
            if (!Load<engine::AnimationClip>(path, bundle)) Miss(name, "clip", referrer);
        } else if (kind == typeid(engine::AssetRef<engine::AudioClip>)) {
            if (!Load<engine::AudioClip>(path, bundle)) Miss(name, "sound", referrer);
        } else if (kind == typeid(engine::AssetRef<engine::Sprite>)) {
            if (!Load<engine::Sprite>(path, bundle)) Miss(name, "sprite", referrer);
        } else if (kind == typeid(engine::AssetRef<engine::Texture2D>)) {
            if (!Load<engine::Texture2D>(path, bundle)) Miss(name, "texture", referrer);
        } else {
            Miss(name, std::string("asset of a kind the audit cannot load (") + kind.name() + ")", referrer);
        }
    }

    const std::vector<std::string>& misses() const { return misses_; }
    size_t followed() const { return seen_.size(); }

private:
    static std::string Name(const std::string& path, const std::string& bundle) {
        return "\"" + path + "\" (" + (bundle.empty() ? std::string("built-in") : "bundle \"" + bundle + "\"") + ")";
    }

    // As a reference loads it: the whole path inside a bundle, or the built-in resources without one.
    template <class T>
    static T* Load(const std::string& path, const std::string& bundle) {
        if (bundle.empty()) return engine::Resources::Load<T>(path);
        engine::AssetBundle* found = RoboResources::Find(Lower(bundle));
        return found ? found->LoadAsset<T>(path) : nullptr;
    }
    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    struct Reference {
        std::string path, bundle;
        const std::type_info* kind;
        std::string referrer;
    };

    // Every reference of the tree is collected first and followed after: following copies templates, which
    // must not happen while the tree is being walked.
    void Walk(const engine::SceneObject* object, const std::string& where) {
        std::vector<Reference> references;
        Collect(object, where, references);
        for (const Reference& next : references) Follow(next.path, next.bundle, *next.kind, next.referrer);
    }
    static void Collect(const engine::SceneObject* object, const std::string& where, std::vector<Reference>& into) {
        if (!object) return;
        const std::string here = where + "/" + object->name();
        for (const auto& component : object->components()) {
            const std::string referrer = here + " " + component->type().name;
            component->type().VisitAssetRefs(
                *component, [&](const std::string& path, const std::string& bundle, const std::type_info& kind) {
                    into.push_back({path, bundle, &kind, referrer});
                });
        }
        for (const auto& child : object->children()) Collect(child.get(), here, into);
    }

    void Miss(const std::string& name, const std::string& what, const std::string& referrer) {
        misses_.push_back("no " + what + " " + name + ", referenced by " + referrer);
    }

    engine::Ref<engine::SceneObject> holder_;
    std::set<std::pair<std::string, std::string>> seen_;
    std::vector<std::string> misses_;
};

}  // namespace korvane_test
