// Melee monsters in a fight: the five shipped templates run, and chapter 1's bombers and drop-ins, placed
// from their layouts' records in the walled arena of their layout's size with the robot, each reach and hurt
// it; a drop-in killed by hits leaves its coins.
#include <string>
#include <vector>

#include "game/monsters/fight_scene_fixture.h"
#include "game/monsters/melee_banzai.h"
#include "game/monsters/melee_jumping.h"

namespace {

using engine::Vector3;
using korvane_test::MeleeTest;

class MeleeFightSceneTest : public korvane_test::FightSceneTest {};

TEST_F(MeleeFightSceneTest, TheFiveTemplatesLoadAndRunTheirFirstFrame) {
    Arena();
    for (const char* kind : {"MeleeBanzai", "MeleeTracking_Banzai", "MeleeJumping", "MeleeJumpingNoneTarget",
                             "MeleeJumpingRush"}) {
        SCOPED_TRACE(kind);
        engine::Ref<MeleeMonster> m = FromTemplate<MeleeMonster>(kind, {0, 0, 10});
        ASSERT_TRUE(m);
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
        target->hits.clear();
        target->transform()->SetPosition({0, 0, 3});
        engine::Ref<Monster> m = PlaceFromLayout(c.layout, c.prototype);
        ASSERT_TRUE(m);
        // Drop-ins are placed in the air and fall in; bombers stand on the floor.
        EXPECT_EQ(m->transform()->position().y, std::string(c.prototype) == "MeleeJumping" ? 4 : 0);
        EXPECT_LT(RunUntil([&] { return !target->hits.empty(); }, 20), 20) << "never hurt the robot";
        if (std::string(c.prototype) == "MeleeJumping") {
            ASSERT_TRUE(m);
            const float coins = m->coinCnt;
            EXPECT_GT(coins, 0);
            m->SetHit(MeleeTest::Record(1e6f, Infos::ObjectType::Player));
            EXPECT_LT(RunUntil([&] { return !m; }, 6), 6);
            const std::string drop = "coins " + std::to_string(static_cast<int>(coins));
            ASSERT_FALSE(battle->drops.empty());
            EXPECT_EQ(battle->drops.front().rfind(drop, 0), 0u) << battle->drops.front();
        }
        if (m) engine::Destroy(m->sceneObject());
        ClearArena();
    }
}

}  // namespace
