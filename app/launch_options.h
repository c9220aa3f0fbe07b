#pragma once
// The game executable's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct LaunchOptions {
    bool headless = false;
    int windowWidth = 540;  // a portrait phone's shape
    int windowHeight = 960;
    int frames = -1;  // run until quit when negative
    std::filesystem::path screenshotFile;  // a PNG of the last frame (frame N of --frames N, else the first)
    std::filesystem::path dataDir;   // preferences and saves
    std::filesystem::path cacheDir;  // downloads and the bundle cache
    std::optional<uint64_t> seed;
    std::string logFile;
    std::string patchUrl;  // the patch server's base address; empty: the one in the built-in settings
    std::filesystem::path inputFile;  // an input script played from the start (engine/input/input_script.h)
    std::filesystem::path resourcesDir;  // the built-in resources; empty: "resources" beside the executable
    std::string backendUrl;  // a korvane-server (http://HOST:PORT); empty: the backend runs inside the game
    bool allowCustomIdSignIn = false;  // the developer sign-in with a typed id (in-process backend only)
};

// nullopt with a message in error for bad arguments; showHelp is set for --help.
std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error,
                                                bool& showHelp);
std::string LaunchUsage();

// The user's XDG data and cache folders for the game.
std::filesystem::path DefaultDataDir();
std::filesystem::path DefaultCacheDir();

}  // namespace korvane
