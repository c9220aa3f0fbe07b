// Each kind of asset file a bundle holds, on its own: the first byte picks the kind, the rest is the file,
// packed into a bundle the way the bundler packs it (so the archive's checksums hold and the asset's own
// reader gets the bytes), then opened from memory and read (tests/fuzz/asset_reading.h). A sprite sheet
// is packed beside the image "Sheet.png" that its entries may cut from.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "tests/fuzz/asset_reading.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The file name each kind is packed under; its ending tells the bundle its kind.
constexpr std::array<std::string_view, 10> kFileNames = {
    "Fuzz.template.json", "Fuzz.scene.json", "Fuzz.json",  "Fuzz.controller.json", "Fuzz.clip.json",
    "Sheet.sprites.json", "Fuzz.txt",        "Fuzz.png",   "Fuzz.wav",             "Fuzz.ogg",
};

// A 4 x 4 RGBA image for the sheets to cut from.
std::string SheetImage() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e,
        0x7e, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
        0x1f, 0x19, 0x33, 0x90, 0x2e, 0x00, 0x00, 0x3c, 0x40, 0x1f, 0xe1, 0xe0, 0x81, 0x77, 0xb4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
    };
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    korvane_fuzz::UseGameSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view name = kFileNames[data[0] % kFileNames.size()];
    std::vector<std::pair<std::string, std::string>> files;
    if (name == "Sheet.sprites.json") files.emplace_back("Sheet.png", SheetImage());
    files.emplace_back(std::string(name), std::string(korvane_fuzz::AsText(data + 1, size - 1)));
    std::unique_ptr<engine::AssetBundle> bundle =
        engine::AssetBundle::LoadFromMemory(korvane_fuzz::ZipOf(files), "fuzz");
    if (!bundle) korvane_fuzz::Fail("a packed bundle did not open");
    korvane_fuzz::ReadEveryAsset(*bundle);
    bundle->Unload(true);
    return 0;
}
