#pragma once
// Built-in resources: the assets installed with the executable in Application::builtinResourcesPath()
// (scenes, the text tables, "Base/RoboPlayer", "Sound/SFX", "Sound/BGM", "MaskStage/", ...). They load
// by path, the folder and the name without extension, without regard to case, with the same kinds as
// bundles:
//
//     auto* robot = Resources::Load<TemplateAsset>("Base/RoboPlayer");   // Base/RoboPlayer.template.json
//     auto clips = Resources::LoadAll<AudioClip>("Sound/SFX");           // that folder and those below it
//
// A missing asset, or one of another type, gives nullptr and logs nothing. Loaded assets stay loaded for
// the run. The folder is read once, at the first load. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_catalog.h"

namespace engine {

class Resources {
public:
    template <class T>
    static T* Load(std::string_view path) {
        return Catalog().Find<T>(Key(path));
    }
    // The asset a field names, when it is a built-in one (a reference without a bundle).
    template <class T>
    static T* Load(const AssetRef<T>& ref) {
        return ref.empty() || !ref.bundle.empty() ? nullptr : Load<T>(ref.path);
    }
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::string prefix = Key(folder);
        if (!prefix.empty()) prefix += '/';
        return Catalog().FindAll<T>(prefix);
    }

    // Frees every built-in asset and forgets the folder, which is read again at the next load (tests; a
    // changed resources path). Pointers to the freed assets must not be used any more.
    static void UnloadAll();

    // "Sound/SFX/Hit.wav" -> "sound/sfx/hit".
    static std::string Key(std::string_view path);

private:
    static AssetCatalog& Catalog();
};

}  // namespace engine
