#pragma once
// Facts about the running application: its folders, frame rate, version, focus, and quitting.
#include <signal.h>

#include <filesystem>
#include <string>

namespace engine {

class Application {
public:
    static void Quit();
    // Quit was called, or a stop signal came (see StopSignalScope).
    static bool quitRequested();
    static void CancelQuit();  // tests
    // The stop signal that asked to quit (SIGINT, SIGTERM), 0 when none did.
    static int stopSignal();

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
    // Losing focus and pausing then save the preferences: the player may never come back.
    static void SetFocus(bool hasFocus);
    static void SetPaused(bool paused);

    static bool isHeadless();
    static void SetHeadless(bool headless);
    // Logged; in a window it is also handed to the desktop (http and https addresses only).
    static void OpenURL(const std::string& url);
};

// While it lives, SIGINT and SIGTERM ask the application to quit instead of ending the process, so the
// frame loop stops at the end of its frame and the game shuts down as on any other quit; a second signal
// of the same kind ends the process at once. The handlers that were there before come back when it goes.
class StopSignalScope {
public:
    StopSignalScope();
    ~StopSignalScope();
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace engine
