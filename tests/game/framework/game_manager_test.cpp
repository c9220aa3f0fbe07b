/*
 * Runs scene changes through GameManager against minimal scenes and checks three things: the
 * loading scene comes before the target, the named bundle is unloaded and fetched again, and a run
 * starts only in the battle scene. Bundles are published to a temporary patch folder and fetched
 * through BundleCache, so a test can delete the source or clear the cache to control where the
 * next fetch can come from. A listener collects scene names in load order, and a static list
 * collects the starts. The registry, versions and address in RoboResources are static, so the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/resources.h"
#include "engine/core/time.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/battle/play_manager.h"
#include "game/framework/game_manager.h"
#include "game/framework/game_scenes.h"
#include "game/framework/robo_resources.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace scene_change_fixture {

// One recorded start. sceneAtCall is read while the call runs, because looking at the active scene
// later could not tell an early start from a correct one.
struct StartCall {
    int chapter, stage, maxStage;
    Managers::PlayType playType;
    bool hasSavedRun;
    std::string sceneAtCall;
};

// The list lives in a function static because the recording component is destroyed with its scene.
// It is shared by the tests here, so SetUp has to clear it.
std::vector<StartCall>& Starts() {
    static std::vector<StartCall> starts;
    return starts;
}

// The battle scene's driver, recording how the scene change started it.
class RecordingPlayManager : public Managers::PlayManager {
    KORVANE_COMPONENT(RecordingPlayManager, Managers::PlayManager)

public:
    void GameStart(int chapter, int stage, int maxStage, PlayType playType,
                   std::optional<QuitGameInfo> quitGameinfo) override {
        // The base class is not called, so no battle is set up; of the saved run only its presence
        // is kept.
        Starts().push_back({chapter, stage, maxStage, playType, quitGameinfo.has_value(),
                            engine::Engine::Get().activeScene()->name()});
    }
    void GlobalBattleStart() override {
        // This start has no arguments, so the numbers are zero and only the play type marks the
        // entry.
        Starts().push_back({0, 0, 0, PlayType::GlobalBattle, false, engine::Engine::Get().activeScene()->name()});
    }
};

}  // namespace scene_change_fixture

namespace {

using namespace engine;
using Managers::GameManager;
using scene_change_fixture::Starts;

class GameManagerTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Starts().clear();
        RoboResources::UnLoadAll();
        RoboResources::assetBundleVersions.clear();
        Application::SetPaths(folder.path() / "data", folder.path() / "cache", folder.path() / "resources");
        BundleCache::Clear();
        Engine& e = Engine::Get();
        e.RegisterScene("LoadingScene", [](Scene&) {});
        e.RegisterScene("LobbyScene", [](Scene&) {});
        // The play manager is created while the scene is being built, so there is nothing to start
        // before the battle scene has loaded.
        e.RegisterScene("BattleScene", [](Scene&) {
            SceneObject::Create("PlayManager")->AddComponent<scene_change_fixture::RecordingPlayManager>();
        });
        e.AddSceneLoadedListener([this](Scene& s) { scenes.push_back(s.name()); });
        // Bundle names are appended straight to this address, so it has to end with its separator.
        RoboResources::URI_KEY = patch.baseUrl();
    }
    void TearDown() override {
        RoboResources::UnLoadAll();
        RoboResources::assetBundleVersions.clear();
        RoboResources::URI_KEY.clear();
        EngineTest::TearDown();
    }
    // Registers a bundle fetched from the patch folder (so its version is in the cache).
    void PublishAndFetch(const std::string& name) {
        // Publishes a one-asset bundle, records its version, fetches it and registers it. The
        // recorded version and the cached copy are what a later LoadLevel relies on to get the
        // bundle back. An ASSERT in here leaves only this helper, so the calling test would carry
        // on.
        auto version = patch.Publish(name, {{"Datas/" + name + "/Stage_1.txt", "layout"}});
        RoboResources::assetBundleVersions[name] = version;
        auto request = BundleCache::Fetch(RoboResources::URI_KEY + name, version);
        RunUntil([&] { return request->isDone(); });
        ASSERT_TRUE(request->succeeded()) << request->error();
        RoboResources::SetBundle(name, request->TakeBundle());
    }
    static void RunUntil(const std::function<bool()>& done) { korvane_test::RunFramesUntil(done); }

    korvane_test::TempFolder folder;
    korvane_test::PatchFolder patch{folder.path() / "patch"};
    std::vector<std::string> scenes;
};

TEST_F(GameManagerTest, LoadLevelUnloadsTheBundleAndFetchesItAgainFromTheCache) {
    PublishAndFetch("chapter2");
    PublishAndFetch("ui");
    patch.Remove("chapter2");  // from now on only the cache has it
    GameManager* manager = GameManager::GetManager();
    LogCapture log;

    // The upper-case C is deliberate: the bundle was registered as "chapter2", and the change must
    // still find it.
    manager->LoadLevel("LobbyScene", "Chapter2");
    // No frame has run yet, so this shows that the unloading happens inside the LoadLevel call
    // itself.
    EXPECT_EQ(RoboResources::Find("chapter2"), nullptr) << "unloaded before the loading scene starts";
    EXPECT_TRUE(RoboResources::IsRegistered("chapter2"));
    // The second entry appears when the target has loaded. The extra frames give an unwanted third
    // load time to show before the exact comparison.
    RunUntil([&] { return scenes.size() >= 2; });
    Frames(3);

    EXPECT_EQ(scenes, (std::vector<std::string>{"LoadingScene", "LobbyScene"}));
    ASSERT_NE(RoboResources::Find("chapter2"), nullptr) << "fetched again during the change";
    EXPECT_NE(RoboResources::Load<TextAsset>("Stage_1", "chapter2"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(GameManager::GetManager(), manager) << "the manager survives scene loads";
}

TEST_F(GameManagerTest, WithNothingUnloadedNoBundleIsFetched) {
    RoboResources::SetBundle("ui", korvane_test::MakeBundle({{"UI/UICell.txt", "cell"}}));
    // The empty bundle name in the call below means nothing is unloaded. As a fetch from this
    // address could only fail, an error count of zero proves that none was tried.
    RoboResources::URI_KEY = "file:///nowhere/";  // any request would fail and log
    LogCapture log;
    GameManager::GetManager()->LoadLevel("LobbyScene", "");
    RunUntil([&] { return scenes.size() >= 2; });
    EXPECT_EQ(scenes, (std::vector<std::string>{"LoadingScene", "LobbyScene"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(GameManagerTest, AFailedFetchIsLoggedAndTheChangeGoesOn) {
    PublishAndFetch("stage");
    // With both the cached copy and the published file gone, the fetch after the unload has no
    // source left.
    BundleCache::Clear();
    patch.Remove("stage");
    LogCapture log;
    GameManager::GetManager()->LoadLevel("LobbyScene", "stage");
    RunUntil([&] { return scenes.size() >= 2; });
    EXPECT_EQ(scenes.back(), "LobbyScene");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ERROR: "));
    // Only the start of the address is compared: the base, the bundle name and the opening
    // bracket.
    EXPECT_TRUE(log.Contains(LogLevel::Error, ", URL: " + RoboResources::URI_KEY + "stage("));
    EXPECT_EQ(RoboResources::Find("stage"), nullptr) << "stays empty; the next change tries again";
    EXPECT_TRUE(RoboResources::IsRegistered("stage"));
}

TEST_F(GameManagerTest, LoadChapterStartsTheRunOnlyOnceTheBattleSceneHasLoaded) {
    GameManager::GetManager()->LoadChapter(3, 0, 10, Managers::PlayType::BasicNormalMode, std::nullopt);
    // LoadChapter only begins the change; the start has to wait for frames to run.
    EXPECT_TRUE(Starts().empty());
    RunUntil([&] { return !Starts().empty(); });
    ASSERT_EQ(Starts().size(), 1u);
    const auto& start = Starts()[0];
    EXPECT_EQ(start.chapter, 3);
    EXPECT_EQ(start.stage, 0);
    EXPECT_EQ(start.maxStage, 10);
    EXPECT_EQ(start.playType, Managers::PlayType::BasicNormalMode);
    EXPECT_FALSE(start.hasSavedRun);
    EXPECT_EQ(start.sceneAtCall, "BattleScene");
    EXPECT_EQ(scenes, (std::vector<std::string>{"LoadingScene", "BattleScene"}));

    // Without this the wait below would end at once on the earlier entry. The reference start
    // points into the list and must not be read after it.
    Starts().clear();
    GameManager::GetManager()->LoadGlobalBattle();
    RunUntil([&] { return !Starts().empty(); });
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].playType, Managers::PlayType::GlobalBattle);
}

TEST_F(GameManagerTest, WaitAfterCountsRealTime) {
    bool ran = false;
    // A scale of zero stops game time, so a wait counted in scaled time would never end.
    Time::SetTimeScale(0);
    GameManager::GetManager()->WaitAfter(0.5f, [&] { ran = true; });
    // At sixty frames a second, 29 frames are 0.483 s, just short of the wait, and 31 are 0.517 s,
    // just past it.
    Frames(29);
    EXPECT_FALSE(ran);
    Frames(2);
    EXPECT_TRUE(ran);
}

TEST_F(GameManagerTest, TheBuiltInScenesAreRegistered) {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    if (!root) GTEST_SKIP() << "KORVANE_SOURCE_DIR is set by ctest";
    // Data and cache stay in the temporary folder; only the resources move to the source tree.
    // Resources already loaded are dropped next, so that nothing from the earlier folder is
    // reused.
    Application::SetPaths(folder.path() / "data", folder.path() / "cache",
                          std::filesystem::path(root) / "content/builtin");
    engine::Resources::UnloadAll();
    Base::RegisterBuiltinScenes();
    for (const char* name : {"LoadingScene", "LobbyScene", "BattleScene"})
        EXPECT_TRUE(Engine::Get().HasScene(name)) << name;
    // SetUp registered an empty scene under this name, so finding the indicator shows that the
    // built-in scene has taken its place.
    Engine::Get().LoadSceneAsync("LoadingScene");
    Frames(1);
    EXPECT_NE(FindObjectOfType<Base::LoadingIndicator>(), nullptr);
    engine::Resources::UnloadAll();
}

}  // namespace
