/*
 * Reads the command line into a LaunchOptions in one pass, then settles what depends on more than
 * one option. The first bad argument ends the pass with a message and no options. The frame count
 * and the folders are settled after the loop, so the order of the options on the command line does
 * not matter. Folders that were not chosen come from the XDG variables, with HOME as the fallback.
 */
#include "app/launch_options.h"

#include <charconv>
#include <cstdlib>

#include "engine/net/http.h"
#include "game/framework/server_settings.h"

namespace korvane {
namespace {

// Accepts the text only if the number uses up all of it: "12px" parses as 12 but stops before the
// end, so it fails. Empty text, a leading space or plus sign and a value too large for T fail as
// well.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// An empty variable counts as unset. With XDG_DATA_HOME=/d the result is /d/korvane; without it,
// HOME=/h gives /h/.local/share/korvane. If HOME is missing too, the folder is relative to the
// working directory.
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value) return std::filesystem::path(value) / "korvane";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback / "korvane";
}

}  // namespace

std::filesystem::path DefaultDataDir() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path DefaultCacheDir() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string LaunchUsage() {
    return "usage: korvane [--headless] [--window WxH] [--frames N] [--screenshot FILE] [--data-dir DIR] [--seed N]\n"
           "               [--log FILE] [--patch-url URL] [--input FILE] [--backend-url URL] [--allow-custom-id]\n"
           "  --headless         run without a window\n"
           "  --window WxH       the window's size in pixels (default 540x960)\n"
           "  --frames N         quit after N frames\n"
           "  --screenshot FILE  write the last frame as a PNG (frame N with --frames N, else the first) and quit\n"
           "  --data-dir DIR     keep preferences, caches and saves in DIR (default: the XDG data and cache folders)\n"
           "  --seed N           seed the game's random source\n"
           "  --log FILE         also write the log to FILE\n"
           "  --patch-url URL    fetch the asset bundles from this patch server (default: the build's patch folder)\n"
           "  --input FILE       play the timed touches, drags and key presses of an input script\n"
           "  --backend-url URL  use the korvane-server at http://HOST:PORT (default: the backend inside the game)\n"
           "  --allow-custom-id  offer the developer sign-in with a typed id (backend inside the game only)\n";
}

std::optional<LaunchOptions> ParseLaunchOptions(const std::vector<std::string>& args, std::string& error,
                                                bool& showHelp) {
    LaunchOptions options;
    showHelp = false;
    bool dataDirGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as it stands, even one that starts with dashes, and moves i past
        // it so that the loop does not read it as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a later bad argument still returns nullopt with
            // showHelp set; the caller has to look at showHelp first.
            showHelp = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--window") {
            if (!value(text)) return std::nullopt;
            const size_t x = text.find('x');
            // "540x960" splits at index 3 into 540 and 960. A second x stays in the height's text
            // and fails there. The sizes are signed, so "-5" parses and needs the range check.
            if (x == std::string::npos || !ParseNumber(text.substr(0, x), options.windowWidth) ||
                !ParseNumber(text.substr(x + 1), options.windowHeight) || options.windowWidth < 1 ||
                options.windowHeight < 1 || options.windowWidth > 16384 || options.windowHeight > 16384) {
                error = "--window needs a size like 540x960, not '" + text + "'";
                return std::nullopt;
            }
        } else if (arg == "--screenshot") {
            if (!value(text)) return std::nullopt;
            if (text.empty()) {
                error = "--screenshot needs a file";
                return std::nullopt;
            }
            options.screenshotFile = text;
        } else if (arg == "--frames") {
            if (!value(text)) return std::nullopt;
            // Negative values are refused because -1 is the default that means no limit; 0 passes
            // here.
            if (!ParseNumber(text, options.frames) || options.frames < 0) {
                error = "--frames needs a whole number of frames, not '" + text + "'";
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            if (!value(text)) return std::nullopt;
            if (text.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            options.dataDir = text;
            dataDirGiven = true;
        } else if (arg == "--seed") {
            if (!value(text)) return std::nullopt;
            // Parsed into a local so that options.seed stays empty unless the whole number was
            // valid. The type is unsigned, so a minus sign fails.
            uint64_t seed;
            if (!ParseNumber(text, seed)) {
                error = "--seed needs a whole number, not '" + text + "'";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--log") {
            if (!value(options.logFile)) return std::nullopt;
        } else if (arg == "--patch-url") {
            if (!value(options.patchUrl)) return std::nullopt;
            if (!engine::Http::IsSupportedUrl(options.patchUrl)) {
                error = "--patch-url needs an http://, https:// or file:// address, not '" + options.patchUrl + "'";
                return std::nullopt;
            }
        } else if (arg == "--backend-url") {
            if (!value(options.backendUrl)) return std::nullopt;
            if (options.backendUrl.empty() || !ServerSettings::IsBackendUrl(options.backendUrl)) {
                error = "--backend-url needs an http://HOST:PORT address, not '" + options.backendUrl + "'";
                return std::nullopt;
            }
        } else if (arg == "--allow-custom-id") {
            options.allowCustomIdSignIn = true;
        } else if (arg == "--input") {
            if (!value(text)) return std::nullopt;
            if (text.empty()) {
                error = "--input needs a file";
                return std::nullopt;
            }
            options.inputFile = text;
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    // A screenshot alone turns the default -1 into 1 frame. An explicit 0 is kept and refused
    // below, since there would be no last frame to write.
    if (!options.screenshotFile.empty() && options.frames < 0) options.frames = 1;
    if (!options.screenshotFile.empty() && options.frames == 0) {
        error = "--screenshot needs at least one frame";
        return std::nullopt;
    }
    // With a chosen data folder the cache goes inside it: --data-dir /d gives /d/cache, and the
    // XDG cache folder is not used.
    if (dataDirGiven) {
        options.cacheDir = options.dataDir / "cache";
    } else {
        options.dataDir = DefaultDataDir();
        options.cacheDir = DefaultCacheDir();
    }
    return options;
}

}  // namespace korvane
