#include "app/game_app.h"

#include <chrono>
#include <csignal>
#include <random>
#include <system_error>
#include <thread>

#include "engine/assets/asset.h"
#include "engine/assets/layer_settings.h"
#include "engine/assets/resources.h"
#include "engine/assets/settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "engine/window/window.h"
#include "game/framework/game_scenes.h"
#include "platform/platform_settings.h"

namespace korvane {
namespace {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

bool MakeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) engine::Debug::LogError("Cannot create folder " + folder.string() + ": " + ec.message());
    return !ec;
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a stop signal";
    }
}

}  // namespace

int RunGame(const LaunchOptions& options) {
    using namespace engine;
    // First of all, so a stop asked for during the start-up also ends in a clean stop.
    StopSignalScope stopSignals;
    if (!options.logFile.empty() && !Debug::SetLogFile(options.logFile)) {
        Debug::LogError("Cannot open the log file " + options.logFile);
        return 1;
    }
    if (!MakeFolder(options.dataDir) || !MakeFolder(options.cacheDir)) return 1;
    const auto resources = options.resourcesDir.empty() ? ExecutableFolder() / "resources" : options.resourcesDir;
    Application::SetPaths(options.dataDir, options.cacheDir, resources);
    EngineSettings::ApplyBuiltin();
    LayerSettings::ApplyBuiltin();
    if (!options.patchUrl.empty()) EngineSettings::SetPatchBaseUrl(options.patchUrl);
    Debug::Log("Patch server: " + (EngineSettings::PatchBaseUrl().empty() ? "not set" : EngineSettings::PatchBaseUrl()));
    Application::SetTargetFrameRate(60);
    Preferences::Open(options.dataDir / "preferences.json");
    // The phone's services stand in with their files in the data folder; the rest of their settings keep
    // their defaults (a signed-in local player, ads watched to the end, purchases confirmed without money).
    platform::PlatformSettings platformSettings;
    platformSettings.dataFolder = options.dataDir;
    platform::Configure(platformSettings);
    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    Random::Game().Seed(seed);
    Debug::Log("Korvane " + Application::version() + " starting (seed " + std::to_string(seed) + ")");

    std::unique_ptr<Window> window;
    std::string whyHeadless = "--headless";
    if (!options.headless) window = Window::Open("Korvane", 1280, 720, whyHeadless);
    Application::SetHeadless(!window);
    Debug::Log(window ? "Running windowed (video driver " + window->videoDriver() + ")"
                      : "Running headless (" + whyHeadless + ")");

    Engine& engine = Engine::Get();
    InputSystem& input = InputSystem::Install();
    if (!options.inputFile.empty()) {
        std::string error;
        auto script = InputScript::Load(options.inputFile, error);
        if (!script) {
            Debug::LogError("Cannot play the input script: " + error);
            return 1;
        }
        input.PlayScript(std::move(*script));
        Debug::Log("Playing the input script " + options.inputFile.string());
    }
    InterfaceSystem::Install();
    // "StartScene" is one of them: its script patches the bundles and loads the tables.
    Base::RegisterBuiltinScenes();
    if (!Resources::Load<SceneAsset>("Scenes/StartScene")) {
        Debug::LogError("No start scene in the built-in resources at " +
                        Application::builtinResourcesPath().string());
        return 1;
    }
    engine.LoadSceneAsync("StartScene");

    using Clock = std::chrono::steady_clock;
    const bool paced = options.frames < 0;  // a fixed frame count runs as fast as it can
    auto last = Clock::now();
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (window && !window->PumpEvents()) break;
        if (window) UiScreen::SetSize(window->size());  // headless keeps the portrait phone screen
        const float target = 1.0f / static_cast<float>(std::max(1, Application::targetFrameRate()));
        float seconds = target;
        if (paced) {
            auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(target));
            std::this_thread::sleep_until(next);
            auto now = Clock::now();
            seconds = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        engine.RunFrame(seconds);
        if (window) window->Present();
        if (Application::quitRequested()) break;
    }
    if (Application::stopSignal()) Debug::Log(std::string("Stopping on ") + SignalName(Application::stopSignal()));
    Preferences::Close();
    engine.Reset();
    Debug::Log("Korvane stopped");
    return 0;
}

}  // namespace korvane
