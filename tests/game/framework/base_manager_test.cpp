/*
 * Looks a manager up by the name of its class and records which hooks a scene script receives.
 * SampleManager is a bare manager that the tests either get from GetManager or place by hand under
 * the expected name, and the answers of GetManager, FindExisting and the remembered instance are
 * then compared. The two scripts write each hook they receive into one shared list. That list
 * outlives a test, so it has to be cleared before an order is checked.
 */
#include <gtest/gtest.h>

#include "game/framework/base_manager.h"
#include "game/framework/base_scene.h"
#include "support/engine_fixture.h"

namespace fixture_managers {

class SampleManager : public Base::BaseManager<SampleManager> {
    KORVANE_COMPONENT(SampleManager, Base::BaseManager<SampleManager>)
public:
    int volume = 0;
};

// The list is made on first use and handed out by reference, so every hook appends to the same
// one.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class LobbyScript : public Base::Scene {
    KORVANE_COMPONENT(LobbyScript, Base::Scene)
public:
    void LoadTable() override { Calls().push_back("LoadTable"); }
    void LoadAsset() override { Calls().push_back("LoadAsset"); }
    void InitUI() override { Calls().push_back("InitUI"); }
    void ReleaseAsset() override { Calls().push_back("ReleaseAsset"); }
    void ReleaseTable() override { Calls().push_back("ReleaseTable"); }
};

// Its base runs the three load hooks while the component is being added, unlike the base of
// LobbyScript.
class BootScript : public Base::BaseScene {
    KORVANE_COMPONENT(BootScript, Base::BaseScene)
public:
    void LoadTable() override { Calls().push_back("LoadTable"); }
    void LoadAsset() override { Calls().push_back("LoadAsset"); }
    void InitUI() override { Calls().push_back("InitUI"); }
};

}  // namespace fixture_managers

namespace {

using namespace engine;
using fixture_managers::Calls;
using fixture_managers::SampleManager;
using korvane_test::EngineTest;

class BaseManagerTest : public EngineTest {};

// Counts root objects of the name in all loaded scenes, inactive ones included; a child of that
// name would not count.
int ObjectsNamed(const std::string& name) {
    int count = 0;
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects()) count += root->name() == name;
    return count;
}

TEST_F(BaseManagerTest, CreatesOnceAndFindsItAgain) {
    SampleManager* first = SampleManager::GetManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "SampleManager");
    EXPECT_EQ(SampleManager::GetManager(), first);
    EXPECT_EQ(SampleManager::instance, first);
    EXPECT_EQ(ObjectsNamed("SampleManager"), 1);
}

TEST_F(BaseManagerTest, AManagerGoneWithItsSceneIsMadeAfresh) {
    Engine::Get().RegisterScene("BattleScene", [](engine::Scene&) {});
    Engine::Get().RegisterScene("LobbyScene", [](engine::Scene&) {});
    // Loading takes effect with the next frame, hence the Frames(1) after each load.
    Engine::Get().LoadSceneAsync("BattleScene");
    Frames(1);
    SampleManager* battle = SampleManager::GetManager();
    battle->volume = 7;
    // The second load destroys the manager, after which the raw pointer must not be used. A Ref
    // can still be asked and then reads as false.
    Ref<SampleManager> old(battle);
    Engine::Get().LoadSceneAsync("LobbyScene");
    Frames(1);
    EXPECT_FALSE(old);
    SampleManager* lobby = SampleManager::GetManager();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->volume, 0) << "a fresh manager with default fields";
}

TEST_F(BaseManagerTest, AnInactiveObjectOfTheNameIsNotFound) {
    SceneObject* hidden = SceneObject::Create("SampleManager");
    hidden->AddComponent<SampleManager>();
    hidden->SetActive(false);
    // The search passes over the inactive object, so a second one of the same name is made beside
    // it.
    SampleManager* made = SampleManager::GetManager();
    EXPECT_NE(made->sceneObject(), hidden);
    EXPECT_EQ(ObjectsNamed("SampleManager"), 2);

    // The remembered answer is dropped once its object stops being the active one of that name.
    made->sceneObject()->SetActive(false);
    hidden->SetActive(true);
    EXPECT_EQ(SampleManager::GetManager()->sceneObject(), hidden);
    hidden->SetName("Renamed");
    // Now one object is inactive and the other has a new name, so neither qualifies and GetManager
    // makes a third.
    SampleManager* another = SampleManager::GetManager();
    EXPECT_NE(another->sceneObject(), hidden);
}

TEST_F(BaseManagerTest, AnObjectOfTheNameWithoutTheComponentGivesNone) {
    SceneObject::Create("SampleManager");
    // The name is taken, so no second object is made, and the component is not added to the one
    // found. Callers get null.
    EXPECT_EQ(SampleManager::GetManager(), nullptr);
}

TEST_F(BaseManagerTest, FindExistingFindsTheLiveOneAndNeverCreates) {
    EXPECT_EQ(SampleManager::FindExisting(), nullptr);
    EXPECT_EQ(ObjectsNamed("SampleManager"), 0) << "finding alone makes no manager";

    SampleManager* live = SampleManager::GetManager();
    EXPECT_EQ(SampleManager::FindExisting(), live);

    // One placed by a scene (not made by GetManager) is found as well, and then shared with GetManager.
    DestroyImmediate(live->sceneObject());
    EXPECT_EQ(SampleManager::FindExisting(), nullptr) << "a destroyed manager is forgotten";
    SceneObject* placed = SceneObject::Create("SampleManager");
    placed->AddComponent<SampleManager>()->volume = 3;
    SampleManager* found = SampleManager::FindExisting();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sceneObject(), placed);
    EXPECT_EQ(SampleManager::GetManager(), found);
    EXPECT_EQ(SampleManager::instance, found);

    placed->SetActive(false);
    EXPECT_EQ(SampleManager::FindExisting(), nullptr) << "an inactive one is not the manager";
    SceneObject::Create("SampleManager");
    // The lookup now meets an active object of the name, but without the component it is no
    // manager.
    EXPECT_EQ(SampleManager::FindExisting(), nullptr) << "an object of the name without the component";
    EXPECT_EQ(ObjectsNamed("SampleManager"), 2);
}

TEST_F(BaseManagerTest, SceneScriptHooksRunInTheirOrder) {
    Calls().clear();
    SceneObject* lobby = SceneObject::Create("Lobby");
    lobby->AddComponent<fixture_managers::LobbyScript>();
    EXPECT_TRUE(Calls().empty()) << "a Scene-derived script does not run the load hooks";
    DestroyImmediate(lobby);
    // Release runs in the reverse order of loading: assets first, then the tables.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ReleaseAsset", "ReleaseTable"}));

    Calls().clear();
    SceneObject::Create("Boot")->AddComponent<fixture_managers::BootScript>();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadTable", "LoadAsset", "InitUI"}));
}

}  // namespace
