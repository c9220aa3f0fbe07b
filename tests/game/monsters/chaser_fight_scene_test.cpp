// The second melee monsters and the support monsters in a fight: every shipped template loads and runs, and
// chapter 1's tracker, rush and flyer, placed from their layouts' records in the walled arena with the
// robot, each hurt it and die to its hits with their coins; the battle scene's drone dies with chapter 1's
// hearts.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/data/drop_tables.h"
#include "game/monsters/buff_monster.h"
#include "game/monsters/melee_layout_fixture.h"
#include "game/monsters/melee_chasers.h"
#include "game/monsters/melee_wanderers.h"
#include "game/monsters/mon_cross_beam.h"

namespace {

using engine::Vector3;

class ChaserFightSceneTest : public korvane_test::MeleeLayoutTest {
public:
    // Hits of the robot's kind, a few frames apart, until the monster is dead; how many it took.
    int HitUntilDead(Monster& m) {
        int hits = 0;
        while (!m.destroyed && hits < 100) {
            m.SetHit(Record(100, Infos::ObjectType::Player));
            ++hits;
            Frames(3);
        }
        return hits;
    }
};

TEST_F(ChaserFightSceneTest, EveryTemplateLoadsAndRunsItsFirstFrame) {
    Arena();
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
        engine::LogCapture log;
        engine::Ref<Monster> m = FromTemplate<Monster>(c.name, {0, 0, 10});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->sceneObject()->name(), c.name);
        EXPECT_EQ(m->myType, Infos::ObjectType::Monster);
        EXPECT_EQ(m->positionType, c.fly ? MonsterPositionType::Fly : MonsterPositionType::Ground);
        EXPECT_TRUE(m->headPoint && m->hitMotion_Target && m->dummyHpbar && m->hpBar && m->myCollider);
        EXPECT_EQ(static_cast<bool>(m->nvAgent), c.agent);
        auto* melee = dynamic_cast<MeleeMonster*>(m.get());
        if (c.volume > 0) {
            ASSERT_TRUE(melee && melee->colliderCheck);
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
        target->hits.clear();
        battle->drops.clear();
        target->transform()->SetPosition({0, 0, 3});
        engine::Ref<Monster> m = PlaceFromLayout(c.layout, c.prototype);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->sceneObject()->name().rfind(c.prototype, 0), 0u);
        EXPECT_LT(RunUntil([&] { return !target->hits.empty(); }, 20), 20) << "never hurt the robot";
        ASSERT_TRUE(m);
        const float coins = m->coinCnt;
        EXPECT_GT(coins, 0);
        EXPECT_GT(HitUntilDead(*m), 1);
        EXPECT_LT(RunUntil([&] { return !m; }, 6), 6);
        const std::string drop = "coins " + std::to_string(static_cast<int>(coins));
        ASSERT_FALSE(battle->drops.empty());
        EXPECT_EQ(battle->drops.front().rfind(drop, 0), 0u) << battle->drops.front();
        ClearArena();
    }
}

TEST_F(ChaserFightSceneTest, TheBattleScenesDroneDiesWithChapterOnesHearts) {
    RoboResources::SetBundle("local", korvane_test::OpenShippedBundle("local"));
    Infos::PlayerInfo::Get().DropStageTable =
        RoboResources::Load<Infos::D_DropStageTable>("Datas/Local/D_DropStageTable", "local");
    ASSERT_TRUE(Infos::PlayerInfo::Get().DropStageTable);
    battle->chapter = 1;
    // The drone the battle scene names.
    const engine::Json scene =
        korvane_test::ReadJsonFile(korvane_test::ContentRoot() / "builtin/Scenes/BattleScene.scene.json");
    const std::string dump = scene.dump();
    ASSERT_NE(dump.find("\"Models/Monster/HealingHeartDrone\""), std::string::npos);
    Arena();
    engine::Ref<MeleeNoneTarget> drone = FromTemplate<MeleeNoneTarget>("HealingHeartDrone", {0, 0, 8});
    ASSERT_TRUE(drone);
    EXPECT_TRUE(drone->isHealingHeartDrone);
    Frames(60);
    HitUntilDead(*drone);
    RunUntil([&] { return !drone; }, 4);
    ASSERT_FALSE(battle->drops.empty());
    EXPECT_EQ(battle->drops.front(), "3 hearts of 300 later");
}

}  // namespace
