#pragma once
// The registry of downloaded asset bundles: lower-case bundle name to the loaded bundle (empty while
// unloaded), each bundle's version hash, and the base address bundles are fetched from. Almost every
// asset of the game is loaded through it.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/hash128.h"

class RoboResources {
public:
    // The asset named by the last element of pathOrName ("Datas/Local/RoboPartInfos" asks for
    // RoboPartInfos) from the bundle registered under bundleName in lower case; none when the bundle is not
    // registered, unloaded, or has no such asset of type T.
    template <class T>
    static T* Load(std::string_view pathOrName, std::string_view bundleName) {
        engine::AssetBundle* bundle = Find(Lower(bundleName));
        if (!bundle) return nullptr;
        size_t slash = pathOrName.rfind('/');
        return bundle->LoadAsset<T>(slash == std::string_view::npos ? pathOrName : pathOrName.substr(slash + 1));
    }
    // Every asset of type T in the bundle (the path is not looked at); empty when it is not there.
    template <class T>
    static std::vector<T*> LoadAll(std::string_view /*pathOrName*/, std::string_view bundleName) {
        engine::AssetBundle* bundle = Find(Lower(bundleName));
        return bundle ? bundle->LoadAllAssets<T>() : std::vector<T*>{};
    }

    // Unloads the bundle of exactly that name with everything loaded from it; the name stays registered,
    // so the next scene change fetches it again.
    static void UnLoadBundle(const std::string& bundleName);
    // Unloads every bundle with its objects and forgets the names; versions and the base address stay.
    static void UnLoadAll();

    // Registers (or refills) an entry; the name is lower-cased. The boot's patch step and the scene
    // changes' re-fetch write here.
    static void SetBundle(const std::string& bundleName, std::unique_ptr<engine::AssetBundle> bundle);
    static bool IsRegistered(const std::string& bundleName);
    // Registered names in the order they were first registered.
    static std::vector<std::string> BundleNames();
    static engine::AssetBundle* Find(const std::string& lowerCaseName);

    // Bundle name as listed in the version file -> version hash for the bundle cache.
    inline static std::map<std::string, engine::Hash128> assetBundleVersions;
    // Base address of the bundle folder; a bundle's address is URI_KEY followed by its name.
    inline static std::string URI_KEY;

private:
    static std::string Lower(std::string_view text);
    inline static std::vector<std::pair<std::string, std::unique_ptr<engine::AssetBundle>>> assetBundleDic;
};
