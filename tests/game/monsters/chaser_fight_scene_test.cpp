// The second melee monsters and the support monsters against the robot a battle builds: every shipped
// template loads and runs, and chapter 1's tracker, rush and flyer, placed by their layouts' entries in the
// walled arena of the layout's size, each hurt the robot and die to its hits with their coins; the battle
// scene's drone dies with chapter 1's hearts.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/combat/collider_check.h"
#include "game/data/drop_tables.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/fight_scene_fixture.h"
#include "game/monsters/melee_chasers.h"
#include "game/monsters/melee_wanderers.h"
#include "game/monsters/mon_cross_beam.h"

namespace {

using engine::Vector3;

// Runs shipped monster templates in a walled arena and reads the outcome off the robot's health,
// the monster's own state and the strings the battle driver records for drops. The inherited
// fixture builds the robot and the driver, and its helpers place a monster and hit it until it
// dies. Each test puts the arena up before its monster. A reference turns false once its object is
// gone, which is how a finished death is seen.
class ChaserFightSceneTest : public korvane_test::FightSceneTest {};

TEST_F(ChaserFightSceneTest, EveryTemplateLoadsAndRunsItsFirstFrame) {
    ASSERT_TRUE(Arena("M"));
    const struct {
        const char* name;
        bool fly;
        bool agent;
        int volume;  // attack volume: 0 none, 1 live in strike frames only, 2 always live
    } cases[] = {
        {"MeleeRush", false, true, 1},
        {"MeleeTracking", false, true, 1},
        {"MeleeTracking_Piece", false, true, 1},
        {"MeleeTrackingRush", false, true, 1},
        {"MeleeFly", true, false, 1},
        {"MeleeNoneTarget", false, false, 2},
        {"HealingHeartDrone", true, false, 0},
        {"MeleeProjectile", false, true, 1},
        {"Mon_CrossBeam", false, false, 0},
        {"BuffMonster_Antenna", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each template, so an error logged while it loads or runs counts
        // against its own name.
        engine::LogCapture log;
        engine::Ref<Monster> m = FromTemplate<Monster>(c.name, {0, 0, 10});
        ASSERT_TRUE(m);
        Frames(1);
        EXPECT_EQ(m->sceneObject()->name(), c.name);
        EXPECT_EQ(m->myType, Infos::ObjectType::Monster);
        EXPECT_EQ(m->positionType, c.fly ? MonsterPositionType::Fly : MonsterPositionType::Ground);
        EXPECT_TRUE(m->headPoint && m->hitMotion_Target && m->dummyHpbar && m->hpBar && m->myCollider);
        EXPECT_EQ(static_cast<bool>(m->nvAgent), c.agent);
        // The cast may give null for a kind of volume 0; a kind listed with 1 or 2 has to pass it
        // and own a collider check.
        auto* melee = dynamic_cast<MeleeMonster*>(m.get());
        if (c.volume > 0) {
            ASSERT_TRUE(melee && melee->colliderCheck);
            // After one frame MeleeRush, listed as 1, must still have its volume off, while
            // MeleeNoneTarget, listed as 2, must already have it on.
            EXPECT_EQ(melee->colliderCheck->GetComponent<engine::Collider>()->enabled(), c.volume == 2);
        } else if (melee) {
            EXPECT_FALSE(melee->colliderCheck);
        }
        Frames(30);
        EXPECT_TRUE(m) << "still standing half a second in";
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(ChaserFightSceneTest, ChapterOnesChasersHurtTheRobotAndDieToItsHitsWithTheirCoins) {
    const struct {
        const char* layout;
        const char* prototype;
    } cases[] = {{"Chapter1_Field_A1", "MeleeTracking"},
                 {"Chapter1_Field_B1", "MeleeRush"},
                 {"Chapter1_Field_E2", "MeleeFly"}};
    engine::Random::Game().Seed(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prototype);
        // Robot and battle outlive each case, so health goes back to full and the drop record is
        // emptied, or the last chaser's results would carry over.
        robot->Status->Hp = robot->Status->Full_hp;
        const float before = robot->Status->Hp;
        battle->drops.clear();
        engine::Ref<Monster> m = PlaceFromChapterOne(c.prototype, {0, 0, 3}, c.layout);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->sceneObject()->name().rfind(c.prototype, 0), 0u);
        EXPECT_LT(RunUntil([&] { return robot->Status->Hp < before; }, 20), 20) << "never hurt the robot";
        ASSERT_TRUE(m);
        // Read while the monster still exists, because the reference is empty by the time the drop
        // is compared.
        const float coins = m->coinCnt;
        EXPECT_GT(coins, 0);
        ASSERT_TRUE(KillByHits(m));
        EXPECT_LT(RunUntil([&] { return !m; }, 6), 6);
        const std::string drop = "coins " + std::to_string(static_cast<int>(coins));
        ASSERT_FALSE(battle->drops.empty());
        // Only the start is compared: with 10 coins the entry must begin with "coins 10", and what
        // follows is left open.
        EXPECT_EQ(battle->drops.front().rfind(drop, 0), 0u) << battle->drops.front();
    }
}

TEST_F(ChaserFightSceneTest, TheBattleScenesDroneDiesWithChapterOnesHearts) {
    // The drop table is loaded out of this bundle, which FightSceneTest::SetUp does not set, so it
    // goes in first.
    RoboResources::SetBundle("local", korvane_test::OpenShippedBundle("local"));
    Infos::PlayerInfo::Get().DropStageTable =
        RoboResources::Load<Infos::D_DropStageTable>("Datas/Local/D_DropStageTable", "local");
    ASSERT_TRUE(Infos::PlayerInfo::Get().DropStageTable);
    battle->chapter = 1;
    // The drone the battle scene names.
    const engine::Json scene =
        korvane_test::ReadJsonFile(korvane_test::ContentRoot() / "builtin/Scenes/BattleScene.scene.json");
    // The quotes in the search text keep a longer path from matching. It is the path FromTemplate
    // builds, so the template killed below is the one the scene names.
    const std::string dump = scene.dump();
    ASSERT_NE(dump.find("\"Models/Monster/HealingHeartDrone\""), std::string::npos);
    ASSERT_TRUE(Arena("M"));
    engine::Ref<MeleeNoneTarget> drone = FromTemplate<MeleeNoneTarget>("HealingHeartDrone", {0, 0, 8});
    ASSERT_TRUE(drone);
    EXPECT_TRUE(drone->isHealingHeartDrone);
    Frames(60);
    ASSERT_TRUE(KillByHits(drone));
    RunUntil([&] { return !drone; }, 4);
    ASSERT_FALSE(battle->drops.empty());
    EXPECT_EQ(battle->drops.front(), "3 hearts of 300 later");
}

}  // namespace
