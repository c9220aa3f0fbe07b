// An asset bundle as it arrives from the patch server or the cache: any bytes opened as a zip archive
// from memory, then every asset in it read (tests/fuzz/asset_reading.h).
#include <memory>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "tests/fuzz/asset_reading.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    korvane_fuzz::UseGameSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<engine::AssetBundle> bundle =
        engine::AssetBundle::LoadFromMemory(std::string(korvane_fuzz::AsText(data, size)), "fuzz");
    if (!bundle) return 0;
    (void)bundle->GetAllAssetNames();
    korvane_fuzz::ReadEveryAsset(*bundle);
    bundle->Unload(true);
    return 0;
}
