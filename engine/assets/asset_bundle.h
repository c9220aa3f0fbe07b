#pragma once
// Asset bundles: zip archives of named assets (engine/assets/asset.h tells the kinds).
//
//     auto bundle = AssetBundle::LoadFromFile(path);          // nullptr (logged) when it is no bundle
//     auto* infos = bundle->LoadAsset<ChapterInfo>("Datas/Local/ChapterInfo");
//     auto layouts = bundle->LoadAllAssets<StageInfo>();
//     bundle->Unload(true);                                    // frees infos and layouts too
//
// Names match without folder and extension and without regard to case: "UI/UIBattery", "uibattery" and
// "UIBattery.template.json" all find UIBattery. A load of a missing asset, or of one of another type,
// gives nullptr and logs nothing; a broken asset file is logged once. Loaded assets belong to the bundle
// and stay the same objects until it is unloaded. Main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_catalog.h"

namespace engine {

class AssetBundle {
public:
    // nullptr, with the reason logged, when the file is missing or is not a bundle.
    static std::unique_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file);
    // The same without the log line: the reason goes to error.
    static std::unique_ptr<AssetBundle> TryLoadFromFile(const std::filesystem::path& file, std::string& error);
    // name is what messages call it.
    static std::unique_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string name = "memory");

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return name_; }
    bool isUnloaded() const { return !catalog_; }

    template <class T>
    T* LoadAsset(std::string_view name) {
        return catalog_ ? catalog_->Find<T>(Key(name)) : nullptr;
    }
    // Every asset of type T, in path order.
    template <class T>
    std::vector<T*> LoadAllAssets() {
        return catalog_ ? catalog_->FindAll<T>() : std::vector<T*>{};
    }
    bool Contains(std::string_view name) const { return catalog_ && catalog_->Contains(Key(name)); }
    // The paths of its files.
    std::vector<std::string> GetAllAssetNames() const;

    // Closes the bundle; later loads give nullptr. With unloadAllLoadedObjects the assets loaded from it
    // are freed (Refs to them test false); without, they stay valid until FreeDetachedAssets.
    void Unload(bool unloadAllLoadedObjects);

    // Frees the assets left behind by Unload(false). The caller makes sure nothing uses them any more.
    static void FreeDetachedAssets();
    static size_t detachedAssetCount();

    // The look-up key of a name: its last path element up to the first ".", in lower case.
    static std::string Key(std::string_view name);

private:
    struct Archive;
    AssetBundle(std::string name, std::unique_ptr<Archive> archive);
    static std::unique_ptr<AssetBundle> Open(std::string name, std::unique_ptr<Archive> archive, std::string& error);

    std::string name_;
    std::unique_ptr<Archive> archive_;
    std::unique_ptr<AssetCatalog> catalog_;
};

}  // namespace engine
