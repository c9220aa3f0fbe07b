#pragma once
// Resolving the asset references fields hold (AssetRef<T>, engine/core/fields.h): a reference without a
// bundle loads from the built-in resources by path, one with a bundle from the loaded bundle of that name.
// The engine does not keep the loaded bundles; whoever does says how to find one by name
// (SetBundleFinder). A reference that does not resolve gives nullptr with the reason logged.
//
//     const Template* hit = AssetRefs::Load(gun->hitEffect);    // AssetRef<Template>
//     Texture2D* icon = AssetRefs::Load(item.icon);              // AssetRef<Texture2D>
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace engine {

// The asset a reference to T loads; a template is held by its TemplateAsset.
template <class T>
struct AssetOfReference {
    using Asset = T;
    static T* From(T* asset) { return asset; }
};
template <>
struct AssetOfReference<Template> {
    using Asset = TemplateAsset;
    static const Template* From(TemplateAsset* asset) { return asset ? &asset->get() : nullptr; }
};

class AssetRefs {
public:
    // nullptr when no loaded bundle has that name.
    using BundleFinder = std::function<AssetBundle*(std::string_view bundleName)>;
    static void SetBundleFinder(BundleFinder finder) { Finder() = std::move(finder); }

    // nullptr, logged, for a reference that does not resolve; nullptr, silently, for an empty one.
    template <class T>
    static auto Load(const AssetRef<T>& ref) {
        using Found = AssetOfReference<T>;
        using Asset = typename Found::Asset;
        Asset* asset = nullptr;
        if (ref.empty()) return Found::From(asset);
        if (ref.bundle.empty()) {
            asset = Resources::Load<Asset>(ref.path);
            if (!asset)
                Debug::LogError("No asset \"" + ref.path + "\" of that kind in the built-in resources");
            return Found::From(asset);
        }
        AssetBundle* bundle = Finder() ? Finder()(ref.bundle) : nullptr;
        if (!bundle) {
            Debug::LogError("Asset \"" + ref.path + "\": bundle \"" + ref.bundle + "\" is not loaded");
            return Found::From(asset);
        }
        asset = bundle->LoadAsset<Asset>(ref.path);
        if (!asset)
            Debug::LogError("No asset \"" + ref.path + "\" of that kind in bundle \"" + ref.bundle + "\"");
        return Found::From(asset);
    }

private:
    static BundleFinder& Finder() {
        static BundleFinder finder;
        return finder;
    }
};

}  // namespace engine
