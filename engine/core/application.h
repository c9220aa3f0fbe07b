#pragma once
// Facts about the running application: its folders, frame rate, version, focus, and quitting.
#include <filesystem>
#include <string>

namespace engine {

class Application {
public:
    static void Quit();
    static bool quitRequested();
    static void CancelQuit();  // tests

    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static const std::string& version();
    static void SetVersion(std::string version);

    // Where preferences, saves and the downloaded version file live; the bundle cache; the folder of
    // resources installed with the executable.
    static const std::filesystem::path& persistentDataPath();
    static const std::filesystem::path& temporaryCachePath();
    static const std::filesystem::path& builtinResourcesPath();
    static void SetPaths(std::filesystem::path persistentData, std::filesystem::path temporaryCache,
                         std::filesystem::path builtinResources);

    static bool isFocused();
    static bool isPaused();
    // Delivers the focus or pause change to every active behaviour (from the window, or from a test).
    static void SetFocus(bool hasFocus);
    static void SetPaused(bool paused);

    static bool isHeadless();
    static void SetHeadless(bool headless);
    // Logged; in a window it is also handed to the desktop (http and https addresses only).
    static void OpenURL(const std::string& url);
};

}  // namespace engine
