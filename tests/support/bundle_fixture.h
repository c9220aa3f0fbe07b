#pragma once
// Real bundles for tests: files written to a temporary folder and packed by the engine's own packer, and
// a file:// patch folder to fetch them from.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/hash128.h"
#include "support/test_files.h"

namespace korvane_test {

// Packs the files (path inside the bundle -> content) into bundle bytes; fails the test on a packing error.
std::string PackFiles(const std::map<std::string, std::string>& files);
std::unique_ptr<engine::AssetBundle> MakeBundle(const std::map<std::string, std::string>& files,
                                                const std::string& name = "test");

// A patch folder served as file://<folder>/: Publish writes a bundle there and returns its version.
class PatchFolder {
public:
    explicit PatchFolder(const std::filesystem::path& folder);
    std::string baseUrl() const;
    engine::Hash128 Publish(const std::string& name, const std::map<std::string, std::string>& files);
    void Remove(const std::string& name);

private:
    std::filesystem::path folder_;
};

}  // namespace korvane_test
