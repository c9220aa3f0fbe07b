/*
 * Checks how command-line arguments become launch options, where the default data and cache
 * folders land, and how a headless run ends or refuses to start. The parsing test works on
 * argument lists alone, while the folder test changes process-wide environment variables through a
 * guard that restores them. The run tests fill in the options by hand, call RunGame and judge it
 * by its return code and by what a scene listener or a touch watcher recorded. Both use the one
 * shared engine and layer setup, so each resets the engine before its first run and puts the
 * layers back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "app/launch_options.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "support/test_system.h"

namespace {

using korvane::LaunchOptions;
using korvane::ParseLaunchOptions;

// Works in two passes: a table that checks acceptance and error text, then a few accepted command
// lines whose parsed values are compared field by field.
TEST(LaunchOptionsTest, ParsesEveryOptionAndRefusesBadOnes) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        // A piece of the expected message, not the whole of it. It is looked at only when ok is
        // false, so accepted cases leave it empty.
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
        {{"--input", "swipe.txt"}, true, ""},
        {{"--input"}, false, "--input needs a value"},
        {{"--input", ""}, false, "--input needs a file"},
        {{"--window", "720x1280"}, true, ""},
        {{"--window", "720"}, false, "--window needs a size like 540x960, not '720'"},
        {{"--window", "0x960"}, false, "--window needs a size like 540x960"},
        {{"--window", "540x-960"}, false, "--window needs a size like 540x960"},
        {{"--screenshot", "shot.png"}, true, ""},
        {{"--screenshot"}, false, "--screenshot needs a value"},
        {{"--screenshot", "shot.png", "--frames", "0"}, false, "--screenshot needs at least one frame"},
        {{"--backend-url", "http://127.0.0.1:8700", "--allow-custom-id"}, true, ""},
        {{"--backend-url"}, false, "--backend-url needs a value"},
        {{"--backend-url", "file:///srv/db"}, false, "--backend-url needs an http://HOST:PORT address"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by one refused command line cannot satisfy the
        // next.
        std::string error;
        bool help = false;
        auto options = ParseLaunchOptions(c.args, error, help);
        EXPECT_EQ(options.has_value(), c.ok) << error;
        if (!c.ok) {
            // A substring search lets a row stop short: the "0x960" row leaves out the quoted
            // value that the "720" row spells out.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    bool help = false;
    auto options = ParseLaunchOptions({"--headless", "--frames", "10", "--seed", "42", "--data-dir", "/tmp/k"}, error, help);
    // ASSERT rather than EXPECT, because the lines below dereference the optional and must not run
    // when it is empty.
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frames, 10);
    EXPECT_EQ(options->seed, 42u);
    EXPECT_EQ(options->dataDir, "/tmp/k");
    // No cache folder was given, so it is derived from the data folder: /tmp/k becomes
    // /tmp/k/cache.
    EXPECT_EQ(options->cacheDir, "/tmp/k/cache");
    EXPECT_EQ(options->patchUrl, "");
    // Each parse replaces the whole result, so values from the earlier command line are gone and
    // the window size checked below is the default.
    options = ParseLaunchOptions({"--patch-url", "file:///srv/patch"}, error, help);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->patchUrl, "file:///srv/patch");
    EXPECT_EQ(options->windowWidth, 540) << "a portrait window by default";
    EXPECT_EQ(options->windowHeight, 960);
    options = ParseLaunchOptions({"--window", "720x1280", "--screenshot", "shot.png"}, error, help);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->windowWidth, 720);
    EXPECT_EQ(options->windowHeight, 1280);
    EXPECT_EQ(options->screenshotFile, "shot.png");
    // Only a missing count becomes 1; an explicit "--frames 0" with a screenshot is refused in the
    // table above.
    EXPECT_EQ(options->frames, 1) << "a screenshot without a frame count is of the first frame";
}

// Sets environment variables for one test and puts back what was there (or nothing) when it ends.
class ScopedEnvironment {
public:
    ~ScopedEnvironment() {
        // Undoes the changes newest first, which matters when a name was set twice. XDG_DATA_HOME
        // below is saved first with its original value and then with "/x/data"; going forwards
        // would leave "/x/data" behind.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    // nullptr unsets.
    void Set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        // Copies the old value before the change, since the pointer from getenv may not survive
        // setenv. An empty optional means the variable was unset, which differs from being set to
        // an empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    // One entry per Set call, oldest first, repeated names included.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LaunchOptionsTest, DefaultFoldersFollowXdg) {
    // Copied before anything changes. An unset HOME is read as an empty string here and in the
    // final check, so the two still compare equal.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    {
        // The inner block ends the guard's life before HOME is compared at the end of the test.
        ScopedEnvironment environment;
        environment.Set("XDG_DATA_HOME", "/x/data");
        environment.Set("XDG_CACHE_HOME", "/x/cache");
        EXPECT_EQ(korvane::DefaultDataDir(), "/x/data/korvane");
        EXPECT_EQ(korvane::DefaultCacheDir(), "/x/cache/korvane");
        // With the XDG variable gone the folder has to come from HOME: /home/p gives
        // /home/p/.local/share/korvane.
        environment.Set("XDG_DATA_HOME", nullptr);
        environment.Set("HOME", "/home/p");
        EXPECT_EQ(korvane::DefaultDataDir(), "/home/p/.local/share/korvane");
        environment.Set("XDG_CACHE_HOME", "");
        EXPECT_EQ(korvane::DefaultCacheDir(), "/home/p/.cache/korvane") << "an empty value counts as unset";
    }
    EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", home) << "the test's environment is put back";
}

TEST(GameAppTest, HeadlessRunStopsAfterTheGivenFrames) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    auto folder = std::filesystem::temp_directory_path() / ("korvane-app-" + std::to_string(getpid()));
    LaunchOptions options;
    options.headless = true;
    options.frames = 5;
    options.dataDir = folder / "data";
    options.cacheDir = folder / "cache";
    options.seed = 7;
    options.resourcesDir = KORVANE_RESOURCES_DIR;
    // Counts scene loads, not frames: the run lasts 5 frames, yet the expected value is 1.
    int frameCount = 0;
    engine::Engine::Get().Reset();
    engine::Engine::Get().AddSceneLoadedListener([&](engine::Scene& scene) {
        EXPECT_EQ(scene.name(), "StartScene");
        ++frameCount;
    });
    // The run reads the game's built-in resources, so the layers in use come back after.
    const engine::LayerSetup layers = engine::LayerSetup::Current();
    EXPECT_EQ(korvane::RunGame(options), 0);
    engine::LayerSetup::Use(layers);
    EXPECT_EQ(frameCount, 1) << "the start scene was loaded";
    // The test creates no folder itself, so this one has to come from the run.
    EXPECT_TRUE(std::filesystem::is_directory(options.cacheDir));

    // This folder is never created, and unloading the resources first keeps the second run from
    // finding what the first one loaded.
    options.resourcesDir = folder / "no-resources";
    engine::Resources::UnloadAll();
    EXPECT_EQ(korvane::RunGame(options), 1) << "without its start scene the game does not start";
    engine::LayerSetup::Use(layers);
    std::filesystem::remove_all(folder);
}

TEST(GameAppTest, HeadlessRunPlaysItsInputScriptAndRefusesABadOne) {
    auto folder = std::filesystem::temp_directory_path() / ("korvane-input-" + std::to_string(getpid()));
    // Needed here because the script is written before the run, and ofstream does not create
    // missing parent folders.
    std::filesystem::create_directories(folder);
    LaunchOptions options;
    options.headless = true;
    options.frames = 10;
    options.dataDir = folder / "data";
    options.cacheDir = folder / "cache";
    options.inputFile = folder / "tap.txt";
    options.resourcesDir = KORVANE_RESOURCES_DIR;
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before RunGame reads it.
    std::ofstream(options.inputFile) << "# a tap in the middle of a phone screen\n0.05 tap 540 960\n";
    engine::Engine::Get().Reset();
    // Watches each frame's touches after the input system took them in.
    engine::InputSystem::Install();
    // Declared before the watcher, whose callback holds a reference to it, so it is destroyed
    // after the watcher.
    std::vector<std::string> phases;
    korvane_test::TestSystem watcher("TouchWatcher", {engine::FrameStage::Input}, [&](engine::FrameStage) {
        for (const engine::Touch& t : engine::Input::touches()) phases.push_back(engine::TouchPhaseName(t.phase));
    });
    const engine::LayerSetup layers = engine::LayerSetup::Current();
    EXPECT_EQ(korvane::RunGame(options), 0);
    // Compares the full sequence: one more entry, such as a phase seen in two frames, would fail.
    // Frames without touches add nothing.
    EXPECT_EQ(phases, (std::vector<std::string>{"Began", "Ended"}));

    // Opening the file again truncates it, so this line replaces the good script. The tap now has
    // just one coordinate, 540, where the first script gave 540 and 960.
    std::ofstream(options.inputFile) << "0.05 tap 540\n";
    EXPECT_EQ(korvane::RunGame(options), 1) << "a bad script stops the start with an error";
    // The checks on the runs are EXPECTs, so this and the folder removal are still reached when
    // one of them fails.
    engine::LayerSetup::Use(layers);
    std::filesystem::remove_all(folder);
}

}  // namespace
