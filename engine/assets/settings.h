#pragma once
// Engine settings. The build writes them into the built-in resources as "settings.json":
//
//     {"record": "EngineSettings", "fields": {"patchBaseUrl": "file:///.../patch", "httpTimeoutSeconds": 30}}
//
// The patch base address is the folder that holds "Korvane/Patches_0.4/..." on the patch server (a
// file:// folder by default, so the game runs with nothing else started); the game's --patch-url replaces it.
#include <string>

#include "engine/assets/asset.h"

namespace engine {

class EngineSettings : public DataAsset {
    KORVANE_DATA_ASSET(EngineSettings, DataAsset)

public:
    std::string patchBaseUrl;
    float httpTimeoutSeconds = 30;

    static void DeclareFields(FieldTable<EngineSettings>& f) {
        f.Add("patchBaseUrl", &EngineSettings::patchBaseUrl).Add("httpTimeoutSeconds", &EngineSettings::httpTimeoutSeconds);
    }

    // The patch server's base address in use, without a trailing "/" ("" until set).
    static const std::string& PatchBaseUrl();
    // False (and nothing changed) unless it is an http://, https:// or file:// address.
    static bool SetPatchBaseUrl(std::string url);

    // Loads "settings" from the built-in resources and applies it (patch address, HTTP time-out); false,
    // with a warning, when there is none or it is broken.
    static bool ApplyBuiltin();
};

}  // namespace engine
