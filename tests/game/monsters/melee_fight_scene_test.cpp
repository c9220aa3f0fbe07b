// Melee monsters against the robot a battle builds: the five shipped templates run, and chapter 1's bombers
// and drop-ins, placed by their layouts' entries in the walled arena of the layout's size, each reach and
// hurt the robot; a drop-in killed by hits leaves its coins.
#include <string>

#include "game/monsters/fight_scene_fixture.h"
#include "game/monsters/melee_monster.h"

namespace {

using engine::Vector3;
class MeleeFightSceneTest : public korvane_test::FightSceneTest {};

TEST_F(MeleeFightSceneTest, TheFiveMeleeTemplatesLoadAndRun) {
    for (const char* kind : {"MeleeBanzai", "MeleeTracking_Banzai", "MeleeJumping", "MeleeJumpingNoneTarget",
                             "MeleeJumpingRush"}) {
        SCOPED_TRACE(kind);
        engine::Ref<MeleeMonster> m = FromTemplate<MeleeMonster>(kind, {0, 0, 10});
        ASSERT_TRUE(m);
        Frames(1);
        EXPECT_EQ(m->sceneObject()->name().rfind(kind, 0), 0u);
        EXPECT_EQ(m->positionType, MonsterPositionType::Ground);
        EXPECT_EQ(m->myType, Infos::ObjectType::Monster);
        EXPECT_TRUE(m->headPoint && m->hitMotion_Target && m->dummyHpbar && m->hpBar);
        EXPECT_GT(m->attackMotionTime, 0);
        Frames(30);
        EXPECT_TRUE(m) << "still standing half a second in";
        engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

TEST_F(MeleeFightSceneTest, ChapterOnesBomberAndDropInReachAndHurtTheRobot) {
    const struct {
        const char* layout;
        const char* prototype;
    } cases[] = {{"Chapter1_Field_B2", "MeleeBanzai"}, {"Chapter1_Field_E1", "MeleeJumping"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prototype);
        robot->Status->Hp = robot->Status->Full_hp;
        const float before = robot->Status->Hp;
        engine::Ref<Monster> m = PlaceFromChapterOne(c.prototype, {0, 0, 3}, c.layout);
        ASSERT_TRUE(m);
        const bool dropIn = std::string(c.prototype) == "MeleeJumping";
        // Drop-ins are placed in the air and fall in; bombers stand on the floor.
        EXPECT_EQ(m->transform()->position().y, dropIn ? 4 : 0);
        const float coins = m->coinCnt;
        EXPECT_LT(RunUntil([&] { return robot->Status->Hp < before; }, 20), 20) << "never hurt the robot";
        if (dropIn) {
            ASSERT_TRUE(m);
            EXPECT_GT(coins, 0);
            battle->drops.clear();
            ASSERT_TRUE(KillByHits(m));
            EXPECT_LT(RunUntil([&] { return !m; }, 6), 6);
            ASSERT_FALSE(battle->drops.empty());
            EXPECT_EQ(battle->drops.front().rfind("coins " + std::to_string(static_cast<int>(coins)), 0), 0u)
                << battle->drops.front();
        }
        if (m) engine::Destroy(m->sceneObject());
        Frames(1);
    }
}

}  // namespace
