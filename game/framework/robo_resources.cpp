/*
 * Keeps loaded asset bundles in a list of name and bundle pairs, and lets asset references find
 * their bundles in it. Names are stored in lower case, and an entry can outlive its bundle,
 * holding an empty pointer until it is filled again.
 */
#include "game/framework/robo_resources.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/asset_ref.h"

namespace {
// Asset references in fields that name a bundle find it among the bundles loaded here.
[[maybe_unused]] const bool kBundlesServeAssetRefs = [] {
    // Installed during static initialisation through the constant's initialiser, so no explicit
    // call is needed.
    engine::AssetRefs::SetBundleFinder([](std::string_view bundleName) {
        std::string key(bundleName);
        // Find compares names exactly and Lower is private to the class, so the name is
        // lower-cased here.
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        return RoboResources::Find(key);
    });
    return true;
}();
}  // namespace

std::string RoboResources::Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Null means either an unknown name or an entry whose bundle is unloaded; IsRegistered tells the
// two apart.
engine::AssetBundle* RoboResources::Find(const std::string& lowerCaseName) {
    for (auto& [name, bundle] : assetBundleDic)
        if (name == lowerCaseName) return bundle.get();
    return nullptr;
}

bool RoboResources::IsRegistered(const std::string& bundleName) {
    std::string key = Lower(bundleName);
    return std::any_of(assetBundleDic.begin(), assetBundleDic.end(), [&](const auto& e) { return e.first == key; });
}

std::vector<std::string> RoboResources::BundleNames() {
    std::vector<std::string> names;
    for (const auto& entry : assetBundleDic) names.push_back(entry.first);
    return names;
}

void RoboResources::SetBundle(const std::string& bundleName, std::unique_ptr<engine::AssetBundle> bundle) {
    std::string key = Lower(bundleName);
    for (auto& [name, entry] : assetBundleDic)
        if (name == key) {
            // The old bundle goes with its assets before the new one takes its slot, so pointers
            // to those assets must not be kept across this call.
            if (entry) entry->Unload(true);
            entry = std::move(bundle);
            return;
        }
    assetBundleDic.emplace_back(key, std::move(bundle));
}

void RoboResources::UnLoadBundle(const std::string& bundleName) {
    for (auto& [name, entry] : assetBundleDic)
        if (name == bundleName && entry) {
            entry->Unload(true);
            // Only the pointer is cleared, so the name keeps its place in BundleNames().
            entry.reset();
        }
}

void RoboResources::UnLoadAll() {
    for (auto& [name, entry] : assetBundleDic)
        if (entry) entry->Unload(true);
    assetBundleDic.clear();
    engine::AssetBundle::FreeDetachedAssets();
}
