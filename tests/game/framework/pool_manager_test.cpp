/*
 * Exercises PoolManager from making a pool on demand, through handing out, returning and reusing
 * copies, to throwing everything away. Copies are made from a template in the "ui" bundle, which
 * the fixture registers before any pool is asked for. The tests name the template either by its
 * bare name or by its full path. The first test counts on a manager without pools, so none may be
 * left over from another test.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/framework/pool_manager.h"
#include "game/framework/robo_resources.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

class PoolManagerTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RoboResources::UnLoadAll();
        // The child "Icon" lets a test tell a real copy of the template from an empty object.
        RoboResources::SetBundle(
            "ui", korvane_test::MakeBundle({{"UI/Cells/UIInvenCell.template.json",
                                             R"({"name": "UIInvenCell", "children": [{"name": "Icon"}]})"}}));
    }
    void TearDown() override {
        RoboResources::UnLoadAll();
        EngineTest::TearDown();
    }
};

TEST_F(PoolManagerTest, AMissingPoolIsMadeOnlyWhenAsked) {
    PoolManager* pools = PoolManager::Instance();
    // A count of zero means "use an existing pool only": the call gives null, logs nothing here
    // and leaves no pool object behind.
    EXPECT_EQ(pools->GetObjectFromPool("UIInvenCell", true, 0), nullptr);
    EXPECT_FALSE(pools->HasPool("UIInvenCell"));
    EXPECT_EQ(pools->transform()->childCount(), 0);

    LogCapture log;
    // A positive count asks for a pool, but no such template exists. The failure is not
    // remembered, so two calls give two errors.
    EXPECT_EQ(pools->GetObjectFromPool("UIMissingCell", true, 5), nullptr);
    EXPECT_EQ(pools->GetObjectFromPool("UIMissingCell", true, 5), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "the invalid name is logged once per call";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UIMissingCell"));
}

TEST_F(PoolManagerTest, CopiesAreHandedOutReturnedAndReused) {
    PoolManager* pools = PoolManager::Instance();
    EXPECT_EQ(pools->sceneObject()->name(), "ResourceManager");
    // The pool is made with two copies. The first two calls use them up, so the third can succeed
    // only if the pool grows.
    SceneObject* first = pools->GetObjectFromPool("UI/Cells/UIInvenCell", true, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeSelf());
    // The pool's object keeps the whole path in its name, not just the last element.
    EXPECT_EQ(first->transform()->parent()->name(), "UI/Cells/UIInvenCellPool");
    EXPECT_NE(first->transform()->Find("Icon"), nullptr);
    SceneObject* second = pools->GetObjectFromPool("UI/Cells/UIInvenCell", false, 2);
    EXPECT_FALSE(second->activeSelf()) << "not activated when not asked";
    SceneObject* third = pools->GetObjectFromPool("UI/Cells/UIInvenCell", true, 2);
    ASSERT_NE(third, nullptr) << "the pool grows when it runs dry";

    pools->ReturnObjectToPool(first);
    EXPECT_FALSE(first->activeSelf());
    // The second and third copies are still out, so the returned one is expected back. Zero is
    // enough here because the pool already exists.
    EXPECT_EQ(pools->GetObjectFromPool("UI/Cells/UIInvenCell", true, 0), first) << "reused";

    // An object that is no pooled copy is not taken.
    SceneObject* stranger = SceneObject::Create("Stranger");
    // The object staying active shows that it was left alone, since a return switches pooled
    // copies off.
    pools->ReturnObjectToPool(stranger);
    EXPECT_TRUE(stranger->activeSelf());
}

TEST_F(PoolManagerTest, DestorySelfThrowsEverythingAway) {
    // Refs and instance ids, not addresses: a new manager may well be built where the old one was.
    Ref<PoolManager> old(PoolManager::Instance());
    // Taken now because the id cannot be read from the manager once it is destroyed.
    const int oldId = old->GetInstanceID();
    Ref<SceneObject> cell(old->GetObjectFromPool("UIInvenCell", true, 3));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(old->HasPool("UIInvenCell"));
    old->DestorySelf();
    Frames(1);
    // The copy was never returned to its pool, yet it goes with the manager. Code that holds
    // pooled objects must not use them after DestorySelf.
    EXPECT_FALSE(cell);
    EXPECT_FALSE(old) << "the old manager is gone";
    Ref<PoolManager> fresh(PoolManager::Instance());
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->GetInstanceID(), oldId);
    EXPECT_FALSE(fresh->HasPool("UIInvenCell"));
}

TEST_F(PoolManagerTest, TheManagerSurvivesSceneLoads) {
    Engine::Get().RegisterScene("LobbyScene", [](engine::Scene&) {});
    PoolManager* pools = PoolManager::Instance();
    Engine::Get().LoadSceneAsync("LobbyScene");
    // The load happens while the frame runs, so the manager is compared only afterwards.
    Frames(1);
    EXPECT_EQ(PoolManager::Instance(), pools);
}

}  // namespace
