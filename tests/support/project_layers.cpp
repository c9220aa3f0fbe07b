// Every test program runs with the project's layers, tags and layer collisions in use, as the game does
// from its start: they are read from content/builtin/ProjectSettings/LayerSettings.json once, before the
// first test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/layer_settings.h"

namespace korvane_test {
namespace {

class ProjectLayers : public ::testing::Environment {
public:
    void SetUp() override {
        // ctest sets the variable; run by hand, the tree is found from this file's place in it.
        const char* root = std::getenv("KORVANE_SOURCE_DIR");
        const std::filesystem::path source =
            root ? std::filesystem::path(root) : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
        const std::string file =
            (source / "content/builtin" / (std::string(engine::LayerSettings::kResourcePath) + ".json")).string();
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const engine::Json json = engine::Json::parse(text.str(), nullptr, false);
        auto record = engine::DataAsset::FromJson(json, file);
        auto* settings = dynamic_cast<engine::LayerSettings*>(record.get());
        engine::LayerSetup setup;
        std::string error;
        ASSERT_TRUE(settings && settings->ToSetup(setup, error)) << file << ": " << error;
        engine::LayerSetup::Use(std::move(setup));
    }
};

const auto* const projectLayers = ::testing::AddGlobalTestEnvironment(new ProjectLayers);

}  // namespace
}  // namespace korvane_test
