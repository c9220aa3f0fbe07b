// The bundle version file as the start scene reads it after a download: any bytes. Whatever is kept must
// be a name that can become part of an address and of a cache file's name without leaving the bundle
// folder or the cache, each name once, and the same in both version tables. The download size in the
// confirmation is checked on the same bytes taken as a size: its text reads back as the size shown.
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "engine/assets/bundle_cache.h"
#include "engine/core/scene_object.h"
#include "game/framework/robo_resources.h"
#include "game/framework/start_scene.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckName(const std::string& name) {
    using korvane_fuzz::Fail;
    if (name.empty() || name.size() > 128) Fail("a kept bundle name is empty or too long: " + name);
    if (name == "." || name.find("..") != std::string::npos) Fail("a kept bundle name climbs: " + name);
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
            Fail("a kept bundle name holds a character outside its set: " + name);
    // The cache keeps a bundle in a folder of its own below the cache folder.
    const std::filesystem::path cached =
        engine::BundleCache::PathFor("https://patch.invalid/Android/" + name, engine::Hash128(1, 0, 0, 0))
            .lexically_normal();
    const std::filesystem::path folder = engine::BundleCache::Folder().lexically_normal();
    const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), cached.begin(), cached.end());
    if (end != folder.end()) Fail("a kept bundle name leads out of the cache: " + name);
}

void CheckSizeText(const uint8_t* data, size_t size) {
    double octets = 0;
    std::memcpy(&octets, data, std::min(size, sizeof octets));
    if (!std::isfinite(octets)) return;
    const double megabytes = StartScene::ToMegabytes(std::fabs(octets));
    const std::string text = StartScene::SizeText(megabytes);
    if (text.size() < 3 || text.substr(text.size() - 2) != "MB") korvane_fuzz::Fail("size text: " + text);
    double back = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size() - 2, back);
    if (ec != std::errc() || end != text.data() + text.size() - 2 || (std::isfinite(megabytes) && back != megabytes))
        korvane_fuzz::Fail("size text does not read back: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    korvane_fuzz::UseGameSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<engine::SceneObject> holder = engine::SceneObject::CreateDormant("StartScene");
    static StartScene* const scene = holder->AddComponent<StartScene>();
    scene->assetBundleVersions.clear();
    RoboResources::assetBundleVersions.clear();

    scene->ReadVersionFile(korvane_fuzz::AsText(data, size));

    std::set<std::string> names;
    for (const StartScene::AssetBundleVersionEntry& entry : scene->assetBundleVersions) {
        CheckName(entry.BundleName);
        if (!names.insert(entry.BundleName).second) korvane_fuzz::Fail("a bundle kept twice: " + entry.BundleName);
        auto shared = RoboResources::assetBundleVersions.find(entry.BundleName);
        if (shared == RoboResources::assetBundleVersions.end() || !(shared->second == entry.Version))
            korvane_fuzz::Fail("the version tables differ on " + entry.BundleName);
    }
    if (RoboResources::assetBundleVersions.size() != names.size()) korvane_fuzz::Fail("the version tables differ");
    CheckSizeText(data, size);
    return 0;
}
