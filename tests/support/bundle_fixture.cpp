/*
 * Turns a map of paths and contents into a real bundle by writing the files to a temporary folder
 * and packing it. MakeBundle loads those bytes from memory, while PatchFolder::Publish stores them
 * as a file to be fetched through baseUrl.
 */
#include "support/bundle_fixture.h"

#include <gtest/gtest.h>

#include "engine/assets/bundle_builder.h"

namespace korvane_test {

std::string PackFiles(const std::map<std::string, std::string>& files) {
    TempFolder folder;
    for (const auto& [path, content] : files) WriteFile(folder.path() / path, content);
    std::string bytes;
    std::vector<std::string> errors;
    bool packed = engine::PackBundle(folder.path(), bytes, errors);
    // Records the failure and carries on, so the caller still gets whatever bytes there are.
    EXPECT_TRUE(packed) << (errors.empty() ? "" : errors.front());
    return bytes;
}

std::unique_ptr<engine::AssetBundle> MakeBundle(const std::map<std::string, std::string>& files,
                                                const std::string& name) {
    return engine::AssetBundle::LoadFromMemory(PackFiles(files), name);
}

PatchFolder::PatchFolder(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);
}

std::string PatchFolder::baseUrl() const { return "file://" + folder_.string() + "/"; }

engine::Hash128 PatchFolder::Publish(const std::string& name, const std::map<std::string, std::string>& files) {
    std::string bytes = PackFiles(files);
    WriteFile(folder_ / name, bytes);
    // The version is computed from the packed bytes and fills the first part of the hash; the
    // other three stay zero.
    return engine::Hash128(engine::BundleVersion(bytes), 0, 0, 0);
}

void PatchFolder::Remove(const std::string& name) { std::filesystem::remove(folder_ / name); }

}  // namespace korvane_test
