// The start scene's sign-in half, run from the shipped scene template: the automatic sign-in after
// patching, the version check, the retry popups, the guest confirmation and the stored options. The
// backend is the game's own in-process service on a fresh database with the shipped backend content.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backend/client/open_backend.h"
#include "engine/assets/resources.h"
#include "engine/assets/settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/net/loopback_server.h"
#include "engine/render/screen.h"
#include "engine/ui/interface_system.h"
#include "game/account/fresh_player_info.h"
#include "game/content/content_fixture.h"
#include "game/data/robo_static.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/framework/start_scene.h"
#include "game/framework/start_scene_fixture.h"
#include "game/framework/utility_tool.h"
#include "game/shop/ui_option.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"
#include "platform/device/device.h"
#include "platform/game_services/game_services.h"
#include "platform/platform_settings.h"
#include "support/engine_fixture.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using backend::InjectedFault;

fs::path SourceTree() {
    return korvane_test::StartSceneSourceTree();
}

// Boots the start scene again and again against a backend on a temporary database. A test calls
// OpenBackend, stores its preferences, calls Boot with a condition to wait for, and then reads the
// scene, the log and loads. The lobby is not loaded: a hook records its name, so the start scene
// stays in place for the checks.
class SignInTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        korvane_test::ForgetPlayerInfo();
        RoboResources::UnLoadAll();
        UITextTool::Release();
        engine::Preferences::ResetForTests();
        platform::GameServices::ResetForTests();
        // Must come before SetDeviceLanguage, which builds the test's settings from this saved
        // copy.
        savedPlatform_ = platform::Settings();
        SetDeviceLanguage("English");
        korvane_test::WriteStartSceneResources(folder.path() / "resources");
        engine::Resources::UnloadAll();
        sceneTemplate_ = korvane_test::StartSceneTemplate();
        server.Set("/Korvane/Patches_0.4/ServerAssetBundles.ver", "");  // nothing to download
        ASSERT_TRUE(engine::EngineSettings::SetPatchBaseUrl(server.Url("")));
        // Copied because OpenBackend overwrites the server version file, and the source tree must
        // stay unchanged.
        fs::copy(SourceTree() / "content" / "backend", folder.path() / "backend",
                 fs::copy_options::recursive);
    }
    void TearDown() override {
        StartScene::Boot() = StartScene::BootSettings();
        engine::Engine::Get().Reset();
        korvane_test::ForgetPlayerInfo();
        RoboResources::UnLoadAll();
        UITextTool::Release();
        engine::Resources::UnloadAll();
        engine::Preferences::ResetForTests();
        // A quit request outlives the engine reset, so it is withdrawn here before another test
        // can see it.
        engine::Application::CancelQuit();
        platform::GameServices::ResetForTests();
        platform::Configure(savedPlatform_);
        RoboStatic::PatchNoteIdx = savedPatchNoteIdx_;  // the start-up sets the game-wide value
        EngineTest::TearDown();
    }
    // Starts from the saved settings each time, so repeated calls do not build on each other. The
    // data folder is the temporary one, which is also where OpenBackend deletes the device id.
    void SetDeviceLanguage(const std::string& language) {
        platform::PlatformSettings settings = savedPlatform_;
        settings.language = language;
        settings.dataFolder = folder.path();
        platform::Configure(settings);
    }
    // The backend with this "ServerVersion"; the database stays across boots, like the device's data.
    void OpenBackend(const std::string& serverVersion = "9", bool newDevice = false) {
        // The last boot's scene and account let go of the old backend first.
        engine::Engine::Get().Reset();
        korvane_test::ForgetPlayerInfo();
        // Released before the files are removed or opened again, so that the old client does not
        // hold on to the database.
        StartScene::Boot().backendClient.reset();
        // Deletes the database with its two side files and the device id, so the next sign-in
        // comes from an unknown device and makes a new player. Removing a file that does not exist
        // is no error.
        if (newDevice)
            for (const char* file :
                 {"korvane-backend.db", "korvane-backend.db-wal", "korvane-backend.db-shm", "device_id"})
                fs::remove(folder.path() / file);
        // Written before the backend opens, so that the new backend starts with this version.
        korvane_test::WriteFile(folder.path() / "backend" / "game_data" / "ServerVersion.txt", serverVersion);
        backend::BackendOptions options;
        options.databasePath = (folder.path() / "korvane-backend.db").string();
        options.contentFolder = (folder.path() / "backend").string();
        StartScene::Boot().backendClient = backend::OpenBackend(options);
        ASSERT_NE(StartScene::Boot().backendClient, nullptr);
    }
    // Needs an earlier OpenBackend; until then the pointer is null.
    backend::BackendClient& Client() { return *StartScene::Boot().backendClient; }

    // Loads the start scene (the device's bundles already registered) and runs frames until done holds.
    bool Boot(const std::function<bool()>& done) {
        engine::Engine& engine = engine::Engine::Get();
        engine.Reset();
        korvane_test::ForgetPlayerInfo();
        engine::InterfaceSystem::Install();
        for (const char* bundle : {"ui", "local"})
            RoboResources::SetBundle(bundle, korvane_test::OpenShippedBundle(bundle));
        engine.RegisterSceneTemplate("StartScene", sceneTemplate_);
        // The hooks are set once the scene has loaded, on the player info this boot uses, as the
        // previous one was forgotten above. LoadLevel only notes the scene's name.
        const int listener = engine.AddSceneLoadedListener([this](engine::Scene&) {
            Infos::PlayerInfo::Hooks& hooks = Infos::PlayerInfo::Get().hooks;
            hooks.LoadLevel = [this](const std::string& scene, const std::string&) {
                loads.push_back(scene);
            };
            // Answers the nickname question at once in the player's place. The start-up continues
            // only through after, so leaving out that call would stall it.
            hooks.SelectNickName = [](Infos::User* user, Infos::PlayerInfo::Action after) {
                user->Nickname = "Ace";
                after();
            };
        });
        engine.LoadSceneAsync("StartScene");
        // Gives up at the limit and returns false, so a start-up that hangs fails the caller's
        // ASSERT and does not block the run.
        const bool reached = korvane_test::RunFramesUntil(done, 20);
        // The listener captures this and the next Boot adds its own, so leaving it in would run
        // the hook set-up twice.
        engine.RemoveSceneLoadedListener(listener);
        return reached;
    }
    // Looked up on each use, because every Boot builds a new scene and pointers from the last one
    // are dead. Null when there is no such scene.
    static StartScene* Scene() {
        engine::SceneObject* object = engine::SceneObject::Find("StartScene");
        return object ? object->GetComponent<StartScene>() : nullptr;
    }
    // Tests the object's own switch only, unlike ButtonsShown, which also needs its parents to be
    // active.
    static bool Active(const engine::Ref<engine::SceneObject>& object) {
        return object && object->activeSelf();
    }
    static UIPopUp* Popup() {
        const std::vector<UIPopUp*> popups = engine::FindObjectsOfType<UIPopUp>();
        return popups.empty() ? nullptr : popups.back();
    }
    bool InLobby() const { return !loads.empty(); }
    // Shown to the player: the title is back from under the logo too.
    bool ButtonsShown() const {
        const auto shown = [](const engine::Ref<engine::SceneObject>& object) {
            return object && object->activeInHierarchy();
        };
        return Scene() && shown(Scene()->guestLogin) && shown(Scene()->googleLogin);
    }
    // True at whichever end the start-up reaches: lobby, buttons, popup or update panel. Waiting
    // for this and then checking which one it was makes a wrong outcome fail quickly, without
    // running to the limit.
    bool Settled() const {
        return InLobby() || ButtonsShown() || Popup() || (Scene() && Active(Scene()->uiGoogleUpdate));
    }

    // The order of these two members matters: folders is built from folder's path, so folder has
    // to be constructed first and destroyed last.
    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders{folder.path()};
    korvane_test::LoopbackServer server;
    engine::LogCapture log;
    std::vector<std::string> loads;  // scenes the account start-up asked for

private:
    // Read when the fixture is constructed, before any boot can change it.
    int savedPatchNoteIdx_ = RoboStatic::PatchNoteIdx;
    platform::PlatformSettings savedPlatform_;
    engine::Json sceneTemplate_;
};

TEST_F(SignInTest, TheStoredLoginTypeChoosesTheSignIn) {
    struct Case {
        const char* what;
        std::optional<std::string> loginType;
        bool signsIn;
    };
    const Case cases[] = {
        {"first start", std::nullopt, false},
        {"guest", "Guest", true},
        {"game services", "Google", true},
        {"anything else", "x", false},
    };
    OpenBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loads.clear();
        log.Clear();
        // A successful sign-in may store its type, so each case starts with empty preferences and
        // sets only its own.
        engine::Preferences::ResetForTests();
        if (c.loginType) engine::Preferences::SetString("LoginType", *c.loginType);
        ASSERT_TRUE(Boot([this] { return Settled(); }));
        // The buttons are the counterpart of the automatic sign-in: exactly one of the two happens
        // in each case.
        EXPECT_EQ(ButtonsShown(), !c.signsIn);
        EXPECT_EQ(log.Contains("Signed in: " + Client().PlayerId()), c.signsIn);
        EXPECT_EQ(loads, c.signsIn ? std::vector<std::string>{"LobbyScene"} : std::vector<std::string>{});
    }
    EXPECT_FALSE(log.Contains(platform::Device::UniqueIdentifier())) << "the device id is never logged";
}

TEST_F(SignInTest, AGuestSignsInAsTheSamePlayerOnTheNextStart) {
    OpenBackend();
    engine::Preferences::SetString("LoginType", "Guest");
    ASSERT_TRUE(Boot([this] { return InLobby(); }));
    // Copied now, since the next OpenBackend replaces the client.
    const std::string first = Client().PlayerId();
    EXPECT_TRUE(log.Contains("InitNewUser Success"));
    loads.clear();
    log.Clear();
    // Called without a new device: the database and the device id stay, so the second start must
    // find the same account.
    OpenBackend();
    ASSERT_TRUE(Boot([this] { return InLobby(); }));
    EXPECT_EQ(Client().PlayerId(), first);
    EXPECT_FALSE(log.Contains("InitNewUser")) << "the account exists now";
    EXPECT_FALSE(log.Contains("is missing"));
}

TEST_F(SignInTest, TheServerVersionDecidesOnTheStoreUpdatePanel) {
    struct Case {
        const char* version;
        bool panel;
        bool notANumber;
    };
    // "10" opens the panel although it sorts before "9" as text, so the versions are compared as
    // numbers. A version that is no number logs an error and lets the player in.
    const Case cases[] = {{"9", false, false}, {"10", true, false}, {"x", false, true}, {"", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        loads.clear();
        log.Clear();
        // A new device for each case, so that no account from the row before takes part.
        OpenBackend(c.version, true);
        engine::Preferences::SetString("LoginType", "Guest");
        ASSERT_TRUE(Boot([this] { return Settled(); }));
        EXPECT_EQ(Active(Scene()->uiGoogleUpdate), c.panel);
        EXPECT_EQ(InLobby(), !c.panel);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "not a number"), c.notANumber);
        if (!c.panel) continue;
        // Hiding the panel goes on exactly as a current version would.
        Scene()->uiGoogleUpdate_HideButton->Press();
        ASSERT_TRUE(korvane_test::RunFramesUntil([this] { return InLobby(); }, 20));
        EXPECT_FALSE(Active(Scene()->uiGoogleUpdate));
    }
}

TEST_F(SignInTest, EachFailedStepShowsTheRetryPopupAndItsRetryCompletesOnce) {
    // These are the backend calls a first start makes. InitNewUser is among them only for a player
    // who does not exist yet, which is why each case uses a new device.
    const char* const steps[] = {"SignInWithDeviceId", "ReadGameData", "ReadCombined", "InitNewUser"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        loads.clear();
        OpenBackend("9", true);  // each case a new player
        engine::Preferences::SetString("LoginType", "Guest");
        // The fault hits only the next call of this step, so the retry gets through. It has to be
        // set after OpenBackend, which makes a new client.
        Client().FailNext(step, InjectedFault::TransportFailure, "cable cut");
        ASSERT_TRUE(Boot([this] { return Settled(); }));
        UIPopUp* popup = Popup();
        ASSERT_NE(popup, nullptr);
        // Text column 1 goes with the English that SetUp gives the device.
        EXPECT_EQ(popup->titleText->text, UITextTool::Get().GetUIText(Infos::UIText::ERROR1, 1));
        EXPECT_FALSE(Active(Scene()->loading));
        // The flag must be down again after a failure, as the guest button does nothing while it
        // is set.
        EXPECT_FALSE(Scene()->isLogin);
        EXPECT_TRUE(loads.empty());
        popup->okAction();
        ASSERT_TRUE(korvane_test::RunFramesUntil([this] { return InLobby(); }, 20));
        // The extra frames would show a second lobby load if the retry ran the start-up twice.
        engine::Engine::Get().RunFrames(10);
        EXPECT_EQ(loads, std::vector<std::string>{"LobbyScene"});
        EXPECT_FALSE(engine::Application::quitRequested());
    }
}

TEST_F(SignInTest, TheGuestButtonOpensItsConfirmationOnlyWhileNoSignInRuns) {
    OpenBackend();
    ASSERT_TRUE(Boot([this] { return ButtonsShown(); }));
    StartScene& scene = *Scene();
    // The running case comes first because the panel is still closed then. The second case leaves
    // the flag down and the panel open, as the confirmation below needs.
    for (const bool signingIn : {true, false}) {
        SCOPED_TRACE(signingIn);
        scene.isLogin = signingIn;
        scene.guestLogin->GetComponent<engine::Button>()->Press();
        EXPECT_EQ(Active(scene.uiGuestLogin), !signingIn);
    }
    scene.uiGuestLogin_ConfirmButton->Press();
    ASSERT_TRUE(korvane_test::RunFramesUntil([this] { return InLobby(); }, 20));
    // The stored type makes the next start sign in by itself.
    EXPECT_EQ(engine::Preferences::GetString("LoginType"), "Guest");
}

TEST_F(SignInTest, TheGuestConfirmationIsTitledLoginInEveryLanguage) {
    std::set<int> seen;
    // Relies on Unknown being the last language value, so that the loop covers them all.
    for (int value = 0; value <= static_cast<int>(platform::SystemLanguage::Unknown); ++value) {
        const auto language = static_cast<platform::SystemLanguage>(value);
        const int index = UtilityTool::GetSystemIdx(language);
        // Several languages can share a text column; one boot per column is enough, and the set
        // doubles as the count checked at the end.
        if (!seen.insert(index).second) continue;
        SCOPED_TRACE(std::string(platform::SystemLanguageName(language)));
        SetDeviceLanguage(std::string(platform::SystemLanguageName(language)));
        // No backend is opened, since the titles do not depend on a sign-in; the two frames after
        // this let the scene fill them in.
        ASSERT_TRUE(Boot([] { return Scene() != nullptr; }));
        engine::Engine::Get().RunFrames(2);
        EXPECT_EQ(Scene()->uiGuestLogin_TitleText->text, "LOGIN");
        EXPECT_EQ(Scene()->uiGuestLogin_ContentText->text,
                  UITextTool::Get().GetUIText(Infos::UIText::LOGIN_1, index));
    }
    EXPECT_EQ(seen.size(), 19u) << "every text column";
}

TEST_F(SignInTest, TheStoredOptionsWriteTheirMissingDefaultsAndKeepWhatIsStored) {
    // Zero is a stored value, not a missing one, so InitSet must not replace it with its default
    // of 1.
    engine::Preferences::SetInt("BGM", 0);
    Shop::UIOption::InitSet();
    // The fallback of -1 is no valid setting, so it would reveal a key that was never written.
    EXPECT_EQ(engine::Preferences::GetInt("BGM", -1), 0);
    for (const char* key : {"Quality", "FX", "Voice"})
        EXPECT_EQ(engine::Preferences::GetInt(key, -1), 1) << key;
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("DashSensor", -1), 0.5f);
    EXPECT_EQ(engine::Preferences::GetString("VoiceLanguage"), "en");
    // The stored quality of 1 and the engine's level are different scales: 1 becomes level 2.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
    using Managers::SoundManager;
    // The stored 0 and the default 1 both reach the sound manager, so InitSet applies the options
    // as well as writing them.
    EXPECT_EQ(SoundManager::GetManager()->masterVolumeBGM, 0);
    EXPECT_EQ(SoundManager::GetManager()->GetVolumeSFX(SoundManager::SoundTypes::Fx), 1);
}

}  // namespace
