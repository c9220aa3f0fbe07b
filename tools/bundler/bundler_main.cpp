// The content bundler, run by the build: packs content/bundles/<name>/ into the patch folder the way the
// patch server holds it, and copies content/builtin/ next to the game with its settings.json.
//
//     bundler --bundles content/bundles --patch build/patch --builtin content/builtin --resources build/app/resources
//             [--patch-base-url URL]
//
// The patch folder gets "Korvane/Patches_0.4/ServerAssetBundles.ver" and "Korvane/Patches_0.4/Android/<name>";
// settings.json points the game at that folder (a file:// address) unless --patch-base-url says otherwise.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/bundle_builder.h"
#include "engine/core/fields.h"
#include "engine/net/http.h"

namespace {

constexpr const char* kPatchFolder = "Korvane/Patches_0.4";
constexpr const char* kUsage =
    "usage: bundler --bundles DIR --patch DIR --builtin DIR --resources DIR [--patch-base-url URL]\n";

int Fail(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "bundler: %zu problem%s in the content\n", errors.size(), errors.size() == 1 ? "" : "s");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path bundles, patch, builtin, resources;
    std::string baseUrl;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "bundler: %s needs a value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        std::string value = argv[++i];
        if (arg == "--bundles") bundles = value;
        else if (arg == "--patch") patch = value;
        else if (arg == "--builtin") builtin = value;
        else if (arg == "--resources") resources = value;
        else if (arg == "--patch-base-url") baseUrl = value;
        else {
            std::fprintf(stderr, "bundler: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (bundles.empty() || patch.empty() || builtin.empty() || resources.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (baseUrl.empty()) baseUrl = engine::Http::FileUrl(fs::absolute(patch));
    if (!engine::Http::IsSupportedUrl(baseUrl)) {
        std::fprintf(stderr, "bundler: --patch-base-url needs an http://, https:// or file:// address\n");
        return 2;
    }

    std::vector<std::string> errors;
    const fs::path folder = patch / kPatchFolder;
    if (!engine::WritePatch(bundles, folder / "ServerAssetBundles.ver", folder / "Android", errors)) return Fail(errors);

    const std::string settingsName = "settings.json";
    if (!engine::CopyResources(builtin, resources, {settingsName}, errors)) return Fail(errors);
    engine::Json settings = {{"record", "EngineSettings"},
                             {"fields", {{"patchBaseUrl", baseUrl}, {"httpTimeoutSeconds", 30}}}};
    if (!engine::WriteFileIfChanged(resources / settingsName, settings.dump(2) + "\n")) {
        std::fprintf(stderr, "bundler: cannot write %s\n", (resources / settingsName).c_str());
        return 1;
    }
    return 0;
}
