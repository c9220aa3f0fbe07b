#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/game_app.h"
#include "app/launch_options.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {

using korvane::LaunchOptions;
using korvane::ParseLaunchOptions;

TEST(LaunchOptionsTest, ParsesEveryOptionAndRefusesBadOnes) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--headless", "--frames", "10", "--seed", "42", "--log", "out.log", "--data-dir", "/tmp/k"}, true, ""},
        {{"--frames"}, false, "--frames needs a value"},
        {{"--frames", "ten"}, false, "--frames needs a whole number"},
        {{"--frames", "-3"}, false, "--frames needs a whole number"},
        {{"--seed", "1.5"}, false, "--seed needs a whole number"},
        {{"--data-dir", ""}, false, "--data-dir needs a folder"},
        {{"--fullscreen"}, false, "unknown option '--fullscreen'"},
        {{"--patch-url", "http://127.0.0.1:8080/cdn"}, true, ""},
        {{"--patch-url"}, false, "--patch-url needs a value"},
        {{"--patch-url", "ftp://host/x"}, false, "--patch-url needs an http://, https:// or file:// address"},
    };
    for (const Case& c : cases) {
        std::string error;
        bool help = false;
        auto options = ParseLaunchOptions(c.args, error, help);
        EXPECT_EQ(options.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    bool help = false;
    auto options = ParseLaunchOptions({"--headless", "--frames", "10", "--seed", "42", "--data-dir", "/tmp/k"}, error, help);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frames, 10);
    EXPECT_EQ(options->seed, 42u);
    EXPECT_EQ(options->dataDir, "/tmp/k");
    EXPECT_EQ(options->cacheDir, "/tmp/k/cache");
    EXPECT_EQ(options->patchUrl, "");
    options = ParseLaunchOptions({"--patch-url", "file:///srv/patch"}, error, help);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->patchUrl, "file:///srv/patch");
}

TEST(LaunchOptionsTest, DefaultFoldersFollowXdg) {
    setenv("XDG_DATA_HOME", "/x/data", 1);
    setenv("XDG_CACHE_HOME", "/x/cache", 1);
    EXPECT_EQ(korvane::DefaultDataDir(), "/x/data/korvane");
    EXPECT_EQ(korvane::DefaultCacheDir(), "/x/cache/korvane");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(korvane::DefaultDataDir(), "/home/p/.local/share/korvane");
}

TEST(GameAppTest, HeadlessRunStopsAfterTheGivenFrames) {
    auto folder = std::filesystem::temp_directory_path() / ("korvane-app-" + std::to_string(getpid()));
    LaunchOptions options;
    options.headless = true;
    options.frames = 5;
    options.dataDir = folder / "data";
    options.cacheDir = folder / "cache";
    options.seed = 7;
    int frameCount = 0;
    engine::Engine::Get().Reset();
    engine::Engine::Get().AddSceneLoadedListener([&](engine::Scene& scene) {
        EXPECT_EQ(scene.name(), "StartScene");
        ++frameCount;
    });
    EXPECT_EQ(korvane::RunGame(options), 0);
    EXPECT_EQ(frameCount, 1) << "the start scene was loaded";
    EXPECT_TRUE(std::filesystem::is_directory(options.cacheDir));
    std::filesystem::remove_all(folder);
}

}  // namespace
