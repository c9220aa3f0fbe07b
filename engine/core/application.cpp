/*
 * Keeps the application's settings and flags in one lazily built struct, read and changed through
 * static functions. Quitting has two sources, a call to Quit and a stop signal, which are merged
 * when the quit state is asked for. Focus and pause changes are recorded first, then sent to the
 * behaviours through the engine, and saved to the preferences when the player leaves.
 */
#include "engine/core/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"

extern char** environ;

namespace engine {
namespace {

// Headless is the default, so OpenURL only logs until SetHeadless(false) is called.
struct AppState {
    bool quit = false;
    int targetFrameRate = 60;
    std::string version = "0.1.0";
    std::filesystem::path persistentData = "data";
    std::filesystem::path temporaryCache = "cache";
    std::filesystem::path builtinResources = "resources";
    bool focused = true;
    bool paused = false;
    bool headless = true;
};

// A function-local static, so code that runs during static initialisation already finds it built.
AppState& State() {
    static AppState state;
    return state;
}

// Written by the signal handler, so a plain sig_atomic_t.
volatile sig_atomic_t stopSignalReceived = 0;

// Storing to a volatile sig_atomic_t is one of the few things a signal handler may do, so logging
// and shutdown are left to the code that polls.
extern "C" void OnStopSignal(int signal) { stopSignalReceived = signal; }

}  // namespace

void Application::Quit() {
    Debug::Log("Application quit requested");
    State().quit = true;
}
// With SIGTERM (15) this is true and stopSignal gives 15; after Quit alone it is true and
// stopSignal gives 0.
bool Application::quitRequested() { return State().quit || stopSignalReceived != 0; }
// Both sources are cleared, since either one left set would keep quitRequested true.
void Application::CancelQuit() {
    State().quit = false;
    stopSignalReceived = 0;
}
int Application::stopSignal() { return stopSignalReceived; }

StopSignalScope::StopSignalScope() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // A second signal of the kind ends the process at once, should the clean stop hang.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

// Scopes nest if they end in reverse order. The received signal number stays set, so quitRequested
// holds after the scope is gone.
StopSignalScope::~StopSignalScope() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
const std::string& Application::version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }

const std::filesystem::path& Application::persistentDataPath() { return State().persistentData; }
const std::filesystem::path& Application::temporaryCachePath() { return State().temporaryCache; }
const std::filesystem::path& Application::builtinResourcesPath() { return State().builtinResources; }
void Application::SetPaths(std::filesystem::path persistentData, std::filesystem::path temporaryCache,
                           std::filesystem::path builtinResources) {
    State().persistentData = std::move(persistentData);
    State().temporaryCache = std::move(temporaryCache);
    State().builtinResources = std::move(builtinResources);
}

bool Application::isFocused() { return State().focused; }
bool Application::isPaused() { return State().paused; }

void Application::SetFocus(bool hasFocus) {
    // Recorded before the hooks run, so a hook that asks isFocused gets the new value.
    State().focused = hasFocus;
    Engine::Get().SendApplicationFocus(hasFocus);
    // After the hooks, so what they store is saved too.
    if (!hasFocus) Preferences::Save();
}

void Application::SetPaused(bool paused) {
    State().paused = paused;
    Engine::Get().SendApplicationPause(paused);
    if (paused) Preferences::Save();
}

bool Application::isHeadless() { return State().headless; }
void Application::SetHeadless(bool headless) { State().headless = headless; }

void Application::OpenURL(const std::string& url) {
    Debug::Log("Open URL: " + url);
    if (State().headless) return;
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        Debug::LogWarning("Only web addresses are opened: " + url);
        return;
    }
    // Started directly (no shell), so the address cannot become a command.
    pid_t pid;
    // The list must end with a null pointer; the cast below only fits the older signature of the
    // call.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // The result is an error number, with 0 for success; errno is not used.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        Debug::LogWarning("Could not hand the address to the desktop");
        return;
    }
    // Reap it in the background so it does not linger.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace engine
