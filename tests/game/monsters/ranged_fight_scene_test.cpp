// The shooting monsters against the robot a battle builds: every kind's shipped template loads and runs;
// chapter 1's basic and fixed kinds, placed by their layouts' entries in the walled arena of the layout's
// size, hit the robot, then die to its hits and drop their coins. Nothing may be logged above Info.
#include <string>

#include "engine/navigation/nav_mesh_agent.h"
#include "game/monsters/fight_scene_fixture.h"
#include "game/monsters/ranged_kinds.h"

namespace {

using engine::Vector3;
class RangedFightSceneTest : public korvane_test::FightSceneTest {};

TEST_F(RangedFightSceneTest, EveryShootingKindsTemplateLoadsAndRuns) {
    const char* kinds[] = {"RangedBasic", "RangedTraking", "RangedFixed", "RangedJumping", "RangedMole"};
    float x = -8;
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        RangedMonster* m = FromTemplate<RangedMonster>(kind, {x, 0, 9});
        x += 4;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type().name, std::string(kind));
    }
    Frames(90);
    ASSERT_EQ(battle->monsterParent->childCount(), 5);
    for (int i = 0; i < battle->monsterParent->childCount(); ++i) {
        auto* m = battle->monsterParent->GetChild(i)->sceneObject()->GetComponent<RangedMonster>();
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE(m->name());
        EXPECT_GT(m->attackMotionTime, 0);
        EXPECT_TRUE(m->hpBar);
        EXPECT_EQ(m->positionType, MonsterPositionType::Ground);
        EXPECT_EQ(m->myType, Infos::ObjectType::Monster);
        EXPECT_TRUE(m->headPoint && m->bulletPoint && m->hitMotion_Target && m->deadEffect.path.size());
        EXPECT_EQ(m->nvAgent != nullptr, m->type().name == std::string("RangedTraking"))
            << "only the chasing kind moves with an agent";
    }
}

TEST_F(RangedFightSceneTest, ChapterOnesShootersHitTheRobotThenDieAndDropCoins) {
    for (const char* kind : {"RangedBasic", "RangedFixed"}) {
        SCOPED_TRACE(kind);
        engine::Ref<Monster> m = PlaceFromChapterOne(kind, {0, 0, 3});
        ASSERT_TRUE(m);
        robot->Status->Hp = robot->Status->Full_hp;
        const float before = robot->Status->Hp;
        EXPECT_LT(RunUntil([&] { return robot->Status->Hp < before; }, 20), 20) << "never hurt the robot";
        ASSERT_TRUE(m);

        battle->drops.clear();
        const float coins = m->coinCnt;
        EXPECT_GT(coins, 0);
        ASSERT_TRUE(KillByHits(m));
        EXPECT_LT(RunUntil([&] { return !m; }, 6), 6) << "removed after its death";
        ASSERT_FALSE(battle->drops.empty());
        EXPECT_EQ(battle->drops.front().rfind("coins " + std::to_string(static_cast<int>(coins)), 0), 0u)
            << battle->drops.front();
        EXPECT_EQ(battle->drops.back(), "monster died");
        Frames(360);  // bullets and decals in flight end on their own
    }
}

}  // namespace
