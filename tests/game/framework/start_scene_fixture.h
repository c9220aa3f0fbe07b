#pragma once
// What the start scene reads from the built-in resources, written into a test's folder the way the build
// writes them: the shipped texts, the logo's clip and the sounds; and the shipped scene template.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "game/text/text_sources.h"
#include "support/test_files.h"

namespace korvane_test {

inline std::filesystem::path StartSceneSourceTree() {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? std::filesystem::path(root)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

inline void WriteStartSceneResources(const std::filesystem::path& resources) {
    std::map<std::string, nlohmann::ordered_json> assets;
    std::vector<std::string> problems;
    ASSERT_TRUE(Infos::BuildTextAssets(StartSceneSourceTree() / "content" / "text", assets, problems));
    for (const auto& [name, record] : assets)
        WriteFile(resources / "Datas" / (name + ".json"), record.dump());
    for (const char* folder : {"UI", "Sound"})
        std::filesystem::copy(StartSceneSourceTree() / "content" / "builtin" / folder, resources / folder,
                              std::filesystem::copy_options::recursive);
}

inline engine::Json StartSceneTemplate() {
    return engine::Json::parse(
        ReadFile(StartSceneSourceTree() / "content" / "builtin" / "Scenes" / "StartScene.scene.json"));
}

}  // namespace korvane_test
