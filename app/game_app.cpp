#include "app/game_app.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <csignal>
#include <random>
#include <system_error>
#include <thread>

#include "engine/assets/asset.h"
#include "engine/assets/layer_settings.h"
#include "engine/assets/png.h"
#include "engine/assets/resources.h"
#include "engine/assets/settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/audio/sound_output.h"
#include "engine/draw/gl_drawer.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "engine/window/window.h"
#include "backend/client/open_backend.h"
#include "game/framework/game_scenes.h"
#include "game/battle/quit_game_writer.h"
#include "game/framework/server_settings.h"
#include "game/framework/start_scene.h"
#include "game/text/ui_text_tool.h"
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

bool WriteScreenshot(const engine::GlDrawer& drawer, const std::filesystem::path& file) {
    const std::vector<uint8_t> pixels = drawer.ReadScreen();
    std::string png, error;
    if (!engine::EncodePng(static_cast<uint32_t>(engine::Screen::width()), static_cast<uint32_t>(engine::Screen::height()),
                           pixels, png, error)) {
        engine::Debug::LogError("Cannot encode the screenshot: " + error);
        return false;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        engine::Debug::LogError("Cannot write the screenshot " + file.string());
        return false;
    }
    engine::Debug::Log("Screenshot written to " + file.string());
    return true;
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
    platformSettings.contentFolder = ExecutableFolder();  // the store's catalogue and prices shipped beside it
    platform::Configure(platformSettings);
    // The backend: inside the game by default, its database in the data folder beside the platform's
    // sign-in secret, its content shipped beside the executable; or a korvane-server. A backend that cannot
    // open is logged and the boot offers its retry popup.
    backend::BackendOptions backendOptions;
    backendOptions.backendUrl = ServerSettings::ApplyBuiltin(StartScene::Boot(), options.backendUrl);
    backendOptions.databasePath = (options.dataDir / "korvane-backend.db").string();
    backendOptions.contentFolder = (ExecutableFolder() / "backend").string();
    backendOptions.allowCustomIdSignIn = options.allowCustomIdSignIn;
    StartScene::Boot().backendClient = backend::OpenBackend(backendOptions);
    StartScene::Boot().allowCustomIdSignIn = options.allowCustomIdSignIn;
    Debug::Log("Backend: " + (backendOptions.backendUrl.empty() ? std::string("inside the game") : backendOptions.backendUrl));
    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    Random::Game().Seed(seed);
    Debug::Log("Korvane " + Application::version() + " starting (seed " + std::to_string(seed) + ")");

    std::unique_ptr<Window> window;
    std::unique_ptr<GlDrawer> drawer;
    std::string whyHeadless = "--headless";
    if (!options.headless) window = Window::Open("Korvane", options.windowWidth, options.windowHeight, whyHeadless);
    if (window) {
        std::string error;
        drawer = GlDrawer::Create(&Window::GlFunction, error);
        if (!drawer) {
            whyHeadless = "no drawing: " + error;
            window.reset();
        }
    }
    if (drawer) drawer->Install();
    Application::SetHeadless(!window);
    Debug::Log(window ? "Running windowed (video driver " + window->videoDriver() + ")"
                      : "Running headless (" + whyHeadless + ")");
    if (!options.screenshotFile.empty() && !window) {
        Debug::LogError("Cannot take a screenshot without a window (" + whyHeadless + ")");
        return 1;
    }
    std::unique_ptr<SoundOutput> sound;
    if (window) {
        std::string error;
        sound = SoundOutput::Open(error);
        if (!sound) Debug::LogWarning("Playing without sound: " + error);
    }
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

    int exitCode = 0;
    using Clock = std::chrono::steady_clock;
    const bool paced = options.frames < 0;  // a fixed frame count runs as fast as it can
    auto last = Clock::now();
    bool desktopQuit = false;  // the window was closed or a stop signal came
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (window && !window->PumpEvents()) {
            desktopQuit = true;
            break;
        }
        if (window) {
            // Headless keeps the portrait phone screen.
            UiScreen::SetSize(window->size());
            const Vector2 pixels = window->drawableSize();
            const int width = std::max(1, static_cast<int>(pixels.x)), height = std::max(1, static_cast<int>(pixels.y));
            if (width != Screen::width() || height != Screen::height()) Screen::SetResolution(width, height);
            drawer->SetScreenSize(width, height);
        }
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
        if (sound) sound->Update();
        if (window && !options.screenshotFile.empty() && frame + 1 == options.frames &&
            !WriteScreenshot(*drawer, options.screenshotFile))
            exitCode = 1;
        if (window) window->Present();
        if (Application::quitRequested()) break;
    }
    if (Application::stopSignal()) Debug::Log(std::string("Stopping on ") + SignalName(Application::stopSignal()));
    if (desktopQuit || Application::stopSignal()) {
        // A phone goes to the background before it is ended; a desktop quit does the same, so that a battle
        // stores its run, and gives that write a few seconds to be answered.
        engine.SendApplicationPause(true);
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < deadline) {
            QuitGameWriter* writer = QuitGameWriter::FindExisting();
            if (!writer || writer->Idle()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            engine.RunFrame(1.0f / 60.0f);
        }
    }
    Preferences::Close();
    engine.Reset();
    StartScene::Boot() = StartScene::BootSettings();  // waits for requests being sent
    UITextTool::Release();  // its rows point into this run's text tables
    sound.reset();
    drawer.reset();  // before the window, whose context its textures live in
    window.reset();
    Debug::Log("Korvane stopped");
    return exitCode;
}

}  // namespace korvane
