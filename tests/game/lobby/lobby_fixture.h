#pragma once
// The lobby on a fresh account: the in-process backend (AccountTest), the built-in scenes and texts, the
// shipped bundles "ui" and "local", the account's hooks pointing at the real screens, and a battle scene
// that only writes down how the lobby started it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "game/account/account_fixture.h"
#include "game/battle/play_manager.h"
#include "game/data/data_texts.h"
#include "game/framework/game_scenes.h"
#include "game/framework/robo_resources.h"
#include "game/lobby/lobby_hooks.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/ui_lobby.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_fixture.h"
#include "game/ui/ui_popup.h"

namespace korvane_test {

struct LobbyBattleStart {
    int chapter, stage, maxStage;
    Managers::PlayType playType;
    std::optional<QuitGameInfo> saved;
};
inline std::vector<LobbyBattleStart>& LobbyBattleStarts() {
    static std::vector<LobbyBattleStart> starts;
    return starts;
}

// The battle scene's driver in these tests: it only records the start.
class LobbyTestPlayManager : public Managers::PlayManager {
    KORVANE_COMPONENT(LobbyTestPlayManager, Managers::PlayManager)

public:
    void GameStart(int chapter, int stage, int maxStage, Managers::PlayType playType,
                   std::optional<QuitGameInfo> quitGameinfo) override {
        LobbyBattleStarts().push_back({chapter, stage, maxStage, playType, std::move(quitGameinfo)});
    }
};

class LobbyTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        LobbyBattleStarts().clear();
        saved_ = engine::Application::builtinResourcesPath();
        engine::Application::SetPaths(folder / "data", folder / "cache", KORVANE_RESOURCES_DIR);
        engine::Resources::UnloadAll();
        UITextTool::Release();
        engine::Preferences::ResetForTests();
        Base::RegisterBuiltinScenes();
        engine::Engine::Get().RegisterScene("BattleScene", [](engine::Scene&) {
            engine::SceneObject::Create("PlayManager")->AddComponent<LobbyTestPlayManager>();
        });
        ASSERT_NO_FATAL_FAILURE(UseShippedBundles({"ui", "local"}));
        // The real screens, with the error popup still written down.
        Lobby::InstallAccountHooks(Player().hooks);
        Player().hooks.CreateError = [this] { calls.push_back("CreateError"); };
        Player().hooks.UpdateDailyMissionCount = {};
        Record().Language = 1;
        Player().accountID = client->PlayerId();
        engine::InputSystem::Install();
        engine::InterfaceSystem::Install();
        engine::UiScreen::SetSize({1080, 1920});
        log.Clear();
    }
    void TearDown() override {
        engine::Input::Clear();
        engine::Application::CancelQuit();
        engine::Time::SetTimeScale(1);
        AccountTest::TearDown();
        UITextTool::Release();
        Infos::DataTexts::Get() = Infos::DataTexts();
        RoboResources::UnLoadAll();
        engine::Preferences::ResetForTests();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(folder / "data", folder / "cache", saved_);
        LobbyBattleStarts().clear();
    }

    // Frames of 1/60 s with the backend's answers taken in, until done holds or the seconds run out, both
    // of frames and of real time: the backend answers on a thread of its own, which a busy machine may keep
    // waiting longer than the frames take.
    bool RunUntil(const std::function<bool()>& done, float seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        for (float t = 0; t < seconds || std::chrono::steady_clock::now() < deadline; t += 1.0f / 60) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Frame() {
        engine::Engine::Get().RunFrames(1, 1.0f / 60);
        engine::MainThreadQueue::Main().RunPending();
    }
    // Frames until every request sent has been answered and applied.
    void Answered() {
        Settle();
        Frame();
        Settle();
        Frame();
    }

    // The real lobby scene, past its first frame.
    UILobby* LoadLobby() {
        if (engine::SceneObject::Find("UILobby")) {
            engine::Engine::Get().LoadSceneAsync("LoadingScene");
            EXPECT_TRUE(RunUntil([] { return engine::SceneObject::Find("UILobby") == nullptr; }));
        }
        engine::Engine::Get().LoadSceneAsync("LobbyScene");
        EXPECT_TRUE(RunUntil([] { return engine::SceneObject::Find("UILobby") != nullptr; }));
        Answered();
        engine::SceneObject* object = engine::SceneObject::Find("UILobby");
        return object ? object->GetComponent<UILobby>() : nullptr;
    }
    template <class T>
    static T* Find(const std::string& name) {
        engine::SceneObject* object = engine::SceneObject::Find(name);
        return object && object->activeInHierarchy() ? object->GetComponent<T>() : nullptr;
    }
    static bool Shown(const std::string& name) {
        engine::SceneObject* object = engine::SceneObject::Find(name);
        return object && object->activeInHierarchy();
    }
    static int CountShown(const std::string& name);
    // The texts of the toasts now shown.
    static std::vector<std::string> Toasts();
    static std::string LastToast() {
        const std::vector<std::string> shown = Toasts();
        return shown.empty() ? "(no toast)" : shown.back();
    }
    static std::string Text(Infos::UIText key) { return UITextTool::Get().GetUIText(key); }
    // The interface roots of the game's scenes, for screens opened outside the lobby scene.
    static void MakeRoots() {
        engine::RectTransform* canvas = ui_support::CreateFilling("Canvas", nullptr);
        canvas->sceneObject()->AddComponent<engine::Canvas>();
        canvas->sceneObject()->AddComponent<engine::CanvasScaler>();
        engine::RectTransform* safeArea = ui_support::CreateFilling("SafeArea", canvas);
        ui_support::CreateFilling("UIParent", safeArea);
        ui_support::CreateFilling("UIOverlapParent", safeArea);
    }

private:
    std::filesystem::path saved_;
};

inline void CollectShown(engine::Transform* at, const std::string& name, std::vector<engine::SceneObject*>& found) {
    if (!at) return;
    if (at->sceneObject()->name() == name && at->sceneObject()->activeInHierarchy()) found.push_back(at->sceneObject());
    for (int i = 0; i < at->childCount(); ++i) CollectShown(at->GetChild(i), name, found);
}

inline std::vector<engine::SceneObject*> AllShown(const std::string& name) {
    std::vector<engine::SceneObject*> found;
    for (engine::Scene* scene : engine::Engine::Get().loadedScenes())
        for (engine::SceneObject* root : scene->GetRootObjects()) CollectShown(root->transform(), name, found);
    return found;
}

inline int LobbyTest::CountShown(const std::string& name) { return static_cast<int>(AllShown(name).size()); }

inline std::vector<std::string> LobbyTest::Toasts() {
    std::vector<std::string> texts;
    for (engine::SceneObject* toast : AllShown("UIToastMessage"))
        if (UIToastMessage* message = toast->GetComponent<UIToastMessage>(); message && message->message)
            texts.push_back(message->message->text);
    return texts;
}

}  // namespace korvane_test
