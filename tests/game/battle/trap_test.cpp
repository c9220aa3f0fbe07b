// The stage traps on the real engine: the damage each takes by play type and chapter, the hazard area's
// ticks per robot, the walking trap's path, the turret's volleys and when they begin, the growing block
// line, and the laser traps' turns within a battle.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/battle/trap_block.h"
#include "game/battle/trap_bullet.h"
#include "game/battle/trap_laser.h"
#include "game/battle/trap_fixture.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/data/stage_infos.h"
#include "game/framework/robo_resources.h"

namespace {

using engine::Vector3;
using korvane_test::TrapHit;
using korvane_test::TrapTest;
using korvane_test::TrapVictim;
using Managers::PlayType;

// Seconds between neighbouring hits.
std::vector<float> Gaps(const std::vector<TrapHit>& hits) {
    std::vector<float> gaps;
    for (size_t i = 1; i < hits.size(); ++i) gaps.push_back(hits[i].time - hits[i - 1].time);
    return gaps;
}

// Each row sets the play type and the chapter on the shared battle before it makes its trap,
// because the damage is worked out in the trap's start step, on its first frame. Chapters count
// from 1, so chapter 3 of [10, 20, 30] gives 30. In the ranked mode the base is 50 instead of an
// entry of the array, and a factor of 1.5 makes it 75.
TEST_F(TrapTest, DamageComesFromThePlayTypeAndTheChapter) {
    const struct {
        const char* what;
        PlayType playType;
        int chapter;
        std::string damages;  // the template's chapterDamages
        float powerUp;        // SetUpPowerUpDamage before the start step; 0: none
        float damage;
        std::optional<engine::LogLevel> logged;
    } cases[] = {
        {"chapter 1", PlayType::BasicNormalMode, 1, "[10, 20, 30]", 0, 10, {}},
        {"hard mode, chapter 3", PlayType::BasicHardMode, 3, "[10, 20, 30]", 0, 30, {}},
        {"past the array: the last entry", PlayType::BasicNormalMode, 5, "[10, 20, 30]", 0, 30,
         engine::LogLevel::Warning},
        {"an empty array", PlayType::BasicNormalMode, 1, "[]", 0, 0, engine::LogLevel::Error},
        {"ranked", PlayType::GlobalBattle, 1, "[10, 20, 30]", 0, 50, {}},
        {"ranked, raised by half", PlayType::GlobalBattle, 1, "[10, 20, 30]", 1.5f, 75, {}},
        {"raised outside the ranked mode", PlayType::BasicNormalMode, 2, "[10, 20, 30]", 1.5f, 20, {}},
        {"another play type", static_cast<PlayType>(7), 1, "[10, 20, 30]", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        battle->CurrentPlayType = c.playType;
        battle->chapter = c.chapter;
        engine::LogCapture log;
        auto* trap = MakeTrap<StaticTrap>(R"("chapterDamages": )" + c.damages);
        // The factor has to be in place before the first frame, since the start step is where it
        // is applied. In chapter 2 of a normal mode it changes nothing and the damage stays 20.
        if (c.powerUp > 0) trap->SetUpPowerUpDamage(c.powerUp);
        EXPECT_EQ(trap->damage, 0) << "nothing before the start step";
        Frames(1);
        EXPECT_FLOAT_EQ(trap->damage, c.damage);
        // An empty optional equals no level, so this one comparison also checks that both levels
        // stay silent in the rows that expect no log, and that a warning row logs no error.
        for (engine::LogLevel level : {engine::LogLevel::Warning, engine::LogLevel::Error})
            EXPECT_EQ(log.Contains(level, "TestTrap"), c.logged == level) << static_cast<int>(level);
        if (c.logged == engine::LogLevel::Warning) {
            EXPECT_TRUE(log.Contains(*c.logged, "chapter 5"));
        }
        engine::Destroy(trap->sceneObject());
        Frames(1);
    }
}

TEST_F(TrapTest, AHazardAreaHurtsAtOnceThenEveryCycleForEachRobotInside) {
    auto* trap = MakeTrap<StaticTrap>(R"("dotCycle": 0.5)", {0, 0, 0}, {3, 1, 3});
    TrapVictim* first = Victim({10, 0, 0}, "First");
    TrapVictim* second = Victim({-10, 0, 0}, "Second");
    Frames(2);
    first->transform()->SetPosition({0.5f, 0, 0});
    Frames(12);  // 0.2 s later the second one steps in; its rhythm is its own
    second->transform()->SetPosition({-0.5f, 0, 0});
    // At 60 frames a second the first robot has now been inside for 12 + 54 = 66 frames, 1.1 s,
    // which holds hits at 0, 0.5 and 1.0 s. The second has been inside for 54 frames, 0.9 s, which
    // holds hits at 0 and 0.5 s.
    Frames(54);
    ASSERT_EQ(first->hits.size(), 3u) << "at entry, then 0.5 and 1.0 s later";
    ASSERT_EQ(second->hits.size(), 2u);
    // The tolerance is a little over one physics step of 0.02 s, so a hit may land one step early
    // or late.
    for (float gap : Gaps(first->hits)) EXPECT_NEAR(gap, 0.5f, 0.021f);
    EXPECT_NEAR(second->hits[0].time - first->hits[0].time, 0.2f, 0.021f);
    EXPECT_NEAR(second->hits[1].time - second->hits[0].time, 0.5f, 0.021f);
    const TrapHit& hit = first->hits[0];
    EXPECT_EQ(hit.atkType, Infos::AtkType::Ignore);
    EXPECT_EQ(hit.dmgType, Infos::DamageType::Trap);
    EXPECT_FLOAT_EQ(hit.damage, 10);

    // Out for a moment and back: hurt again at once, not when the old cycle would have come round.
    first->transform()->SetPosition({10, 0, 0});
    // Six frames are 0.1 s outside. The old rhythm would bring its next hit about 1.5 s after the
    // first entry, and the robot returns at about 1.2 s, so a hit within 0.05 s has to come from a
    // cycle that started afresh.
    Frames(6);
    const size_t before = first->hits.size();
    const float back = engine::Time::time();
    first->transform()->SetPosition({0.5f, 0, 0});
    Frames(3);
    ASSERT_EQ(first->hits.size(), before + 1);
    EXPECT_LT(first->hits.back().time - back, 0.05f);

    // A robot already destroyed takes nothing.
    second->destroyed = true;
    const size_t secondBefore = second->hits.size();
    Frames(60);
    EXPECT_EQ(second->hits.size(), secondBefore);
    (void)trap;
}

class WalkingTrapTest : public TrapTest {
public:
    // The points a walking trap heads for, in order, until it has named `count` of them.
    static std::vector<int> Walked(DynamicTrap* trap, size_t count, float maxSeconds) {
        std::vector<int> targets;
        // The time limit ends the loop when a trap stalls. The list then comes back shorter than
        // asked, and the caller's comparison fails instead of the test running on forever.
        for (float t = 0; t < maxSeconds && targets.size() < count; t += 1.0f / 60) {
            if (trap->targetIndex() >= 0 && (targets.empty() || targets.back() != trap->targetIndex()))
                targets.push_back(trap->targetIndex());
            Frames(1);
        }
        return targets;
    }
};

// A walk begins at point 0, so the first target is 1. A round trip turns at both ends, 1, 2, 1, 0,
// while a one-way walk goes from the last point straight on to 0. In the overshoot row the steps
// reach 3.0 and then 3.5, which lie 0.3 and 0.2 from the point at 3.3, so nearness alone would not
// turn the trap.
TEST_F(WalkingTrapTest, AWalkingTrapFollowsItsPath) {
    const std::vector<Vector3> triangle = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    const struct {
        const char* what;
        const char* way;
        float speed;
        std::vector<Vector3> path;
        std::vector<int> targets;
    } cases[] = {
        {"a round trip goes back and forth", "RoundWay", 4, triangle, {1, 2, 1, 0, 1, 2}},
        {"a one-way walk starts again at the first point", "OneWay", 4, triangle, {1, 2, 0, 1, 2}},
        // 0.5 per step never comes within 0.1 of a point 3.3 away: it turns once it has gone that far.
        {"an overshoot turns after the segment's length", "RoundWay", 25, {{0, 0, 0}, {3.3f, 0, 0}},
         {1, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* trap = MakeTrap<DynamicTrap>(std::string(R"("trapWay": ")") + c.way + R"(", "moveSpeed": )" +
                                           std::to_string(c.speed));
        trap->StartTrap(c.path);
        EXPECT_EQ(Walked(trap, c.targets.size(), 30), c.targets);
        // However fast it walks, it stays on its path.
        const Vector3 at = trap->transform()->position();
        // The path's x and z run from 0 to at most 4. One step at speed 25 covers 0.5, so a trap
        // that turns on the first step past a point stays within the 0.6 allowed here.
        EXPECT_GT(at.x, -0.6f);
        EXPECT_LT(at.x, 4.6f);
        EXPECT_GT(at.z, -0.6f);
        EXPECT_LT(at.z, 4.6f);
        engine::Destroy(trap->sceneObject());
        Frames(1);
    }
}

TEST_F(WalkingTrapTest, AWalkingTrapWithoutAPathOrWithOnePointStands) {
    const struct {
        const char* what;
        std::vector<Vector3> path;
        bool logged;
    } cases[] = {
        {"no points", {}, true},
        {"one point: its own", {{2, 0, 3}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        auto* trap = MakeTrap<DynamicTrap>(R"("trapWay": "RoundWay", "moveSpeed": 4)", {2, 0, 3});
        // The single point is where the trap already stands, so the way to it has no length and no
        // direction. A yaw of 90 set beforehand shows whether such an empty direction turns the
        // trap.
        trap->transform()->SetRotation(engine::Quaternion::Euler({0, 90, 0}));
        trap->StartTrap(c.path);
        Frames(60);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Trap Null Positions"), c.logged);
        EXPECT_LT(Vector3::Distance(trap->transform()->position(), {2, 0, 3}), 1e-4f);
        EXPECT_NEAR(trap->transform()->eulerAngles().y, 90, 0.05f) << "the rotation is kept";
        engine::Destroy(trap->sceneObject());
        Frames(1);
    }
}

class BulletTrapTest : public TrapTest {
public:
    BulletTrap* Turret(const std::string& fields = "") {
        return MakeTrap<BulletTrap>(
            R"("animator": ".", "bulletObject": {"path": "Bullets/MonsterBullet", "bundle": "monster"}, )"
            R"("bulletSpeed": 6)" +
            (fields.empty() ? "" : ", " + fields));
    }
};

TEST_F(BulletTrapTest, VolleyShapesAndTheCountsTheyLeave) {
    using A = BulletTrap::BulletAngleType;
    const struct {
        A shape;
        int count;
        // The yaws are whole degrees from 0 to 359, so a bullet fired 20 degrees to one side of
        // straight ahead reads 340. For a circle of 7 the step 360 / 7 is cut to 51, which puts
        // the last bullet at 6 * 51 = 306 and leaves 54 degrees back to the first.
        std::vector<int> yaws;
        int countAfter;
        bool logged;
    } cases[] = {
        {A::Diagonal, 4, {340, 0, 20}, 3, false},  // an even fan count is lowered for good
        {A::Diagonal, 0, {0}, 0, false},
        {A::Circle, 5, {0, 72, 144, 216, 288}, 5, false},
        {A::Circle, 7, {0, 51, 102, 153, 204, 255, 306}, 7, false},  // whole-degree steps
        {A::Circle, 0, {}, 0, true},
        {A::Circle, -2, {}, -2, true},
        {A::Diagonal_Center, 3, {}, 3, false},
    };
    BulletTrap* trap = Turret();
    Frames(1);  // its start step; its loop never started
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.shape)) + " x " + std::to_string(c.count));
        engine::LogCapture log;
        trap->bulletAngleType = c.shape;
        trap->bulletCount = c.count;
        trap->Fire();
        EXPECT_EQ(BulletYaws(), c.yaws);
        EXPECT_EQ(trap->bulletCount, c.countAfter);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "fires nothing"), c.logged);
        ClearBullets();
    }
}

TEST_F(BulletTrapTest, VolleysBeginAfterTheStartStepAimedAtTheStageCentre) {
    battle->chapter = 2;
    BulletTrap* trap = Turret(R"("bulletCycle": 1, "bulletCount": 1)");
    // The clip lasts 1 s with one event at 0.3 s. It has to be set before the first frame, because
    // the start step reads the event's time from it into attackDealyTime.
    trap->attackClip.Set(Clip(1, {0.3f}));
    trap->transform()->SetPosition({8, 0, 12});  // the centre lies to its west, a little south
    const float start = engine::Time::time();
    trap->StartTrap({{8, 0, 12}});  // as the layout starts it: before its start step
    EXPECT_EQ(Bullets(), 0);
    Frames(1);
    EXPECT_FLOAT_EQ(trap->attackDealyTime, 0.3f);
    EXPECT_EQ(trap->target, Vector3(0, 0, 8));
    RunUntil([&] { return Bullets() > 0; }, 2);
    ASSERT_EQ(Bullets(), 1);
    const float firstShot = engine::Time::time();
    EXPECT_NEAR(firstShot - start, 0.3f, 0.06f) << "the clip's event after the start step";
    auto* bullet = battle->bulletParent->GetChild(0)->sceneObject()->GetComponent<Bullet>();
    ASSERT_TRUE(bullet->DmgInfo);
    EXPECT_FLOAT_EQ(bullet->DmgInfo->Damage, 20) << "chapter 2's damage, not the 0 before the start step";
    EXPECT_EQ(bullet->DmgInfo->AtkType, Infos::AtkType::Ranged);
    EXPECT_EQ(bullet->DmgInfo->DmgType, Infos::DamageType::Trap);
    EXPECT_EQ(bullet->sceneObject()->layer(), engine::LayerMask::NameToLayer("MonsterBullet"));
    EXPECT_EQ(StateOf(trap), "AttackRange");
    // Turned toward the centre (west, a little south) by the end of the clip, resting in "Normal".
    Frames(60);
    EXPECT_EQ(StateOf(trap), "Normal");
    const Vector3 facing = trap->transform()->forward();
    // From (8, 0, 12) to (0, 0, 8) the way is (-8, 0, -4), or about (-0.89, 0, -0.45) at unit
    // length, so x has to come close to -0.89 and z has to be negative.
    EXPECT_LT(facing.x, -0.85f);
    EXPECT_LT(facing.z, 0);
    // The next volley: the clip's rest (0.7 s) and the cycle (1 s) after the first.
    ClearBullets();
    RunUntil([&] { return Bullets() > 0; }, 3);
    EXPECT_NEAR(engine::Time::time() - firstShot, 0.7f + 1 + 0.3f, 0.1f);
}

class BlockTrapTest : public TrapTest {
public:
    BlockTrap* Blocks(float cycle = 1, float hitDealy = 2) {
        return MakeTrap<BlockTrap>(R"("cycle": )" + std::to_string(cycle) + R"(, "interval": 4, "hitDealy": )" +
                                       std::to_string(hitDealy),
                                   {}, {1, 1, 1});
    }
    // Where the trap and its blocks stand, the trap first, rounded to hundredths.
    static std::vector<Vector3> Standing(BlockTrap* trap) {
        auto rounded = [](Vector3 v) {
            return Vector3(std::round(v.x * 100) / 100, std::round(v.y * 100) / 100, std::round(v.z * 100) / 100);
        };
        std::vector<Vector3> at = {rounded(trap->transform()->localPosition())};
        for (const engine::Ref<BlockTrap>& block : trap->blockTraps)
            if (block) at.push_back(rounded(block->transform()->localPosition()));
        return at;
    }
};

// A segment gets a block at each multiple of the interval and one at its end: 10 by 4 gives 0, 4,
// 8 and 10, and a segment of 3 has just its two ends. An end that misses a multiple by 0.0005, as
// 7.9995 and 8.0005 do, gets one block and not two close together. A length of 0 gives the start
// alone.
TEST_F(BlockTrapTest, BlocksStandEveryIntervalAndOnTheEndPoint) {
    const struct {
        float length, interval;
        std::vector<float> offsets;
    } cases[] = {
        {8, 4, {0, 4, 8}},          {10, 4, {0, 4, 8, 10}}, {8.0005f, 4, {0, 4, 8}},
        {7.9995f, 4, {0, 4, 8}},    {3, 4, {0, 3}},         {0, 4, {0}},
    };
    for (const auto& c : cases) {
        const std::vector<float> offsets = BlockTrap::BlockOffsets(c.length, c.interval);
        ASSERT_EQ(offsets.size(), c.offsets.size()) << c.length;
        for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-3f) << c.length;
    }
    engine::LogCapture log;
    // An interval of 0 would never move along the segment, so the result falls back to the two
    // ends and an error is logged.
    EXPECT_EQ(BlockTrap::BlockOffsets(6, 0), (std::vector<float>{0, 6}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "interval"));
}

TEST_F(BlockTrapTest, ALineGrowsOneBlockPerCycleWithOneBlockOnEachCorner) {
    const struct {
        const char* what;
        std::vector<Vector3> path;
        std::vector<Vector3> standing;
    } cases[] = {
        {"one segment of 8", {{0, 0, 0}, {8, 0, 0}}, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}},
        {"one segment of 10", {{0, 0, 0}, {0, 0, 10}}, {{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 10}}},
        {"a corner", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlockTrap* trap = Blocks();
        trap->StartTrap(c.path);
        Frames(1);
        EXPECT_TRUE(trap->parentTrap);
        EXPECT_EQ(trap->blockTraps.size(), 0u) << "the trap stands on the first point itself";
        // One block per cycle: the first after the trap's own cycle.
        for (size_t made = 1; made < c.standing.size(); ++made) {
            Frames(60);
            EXPECT_EQ(trap->blockTraps.size(), made);
        }
        // Three more cycles pass to show that the line stops at the end of its path. The corner at
        // (4, 0, 0) ends one segment and begins the next, yet it may appear just once in the list.
        Frames(180);
        EXPECT_EQ(Standing(trap), c.standing);
        engine::Destroy(trap->sceneObject());
        Frames(1);
    }
}

TEST_F(BlockTrapTest, BlocksArePlainCopiesThatRestAfterAHit) {
    BlockTrap* trap = Blocks(1, 2);
    trap->StartTrap({{0, 0, 0}, {4, 0, 0}});
    Frames(1);
    trap->isHitEnable = false;  // the trap has just hit: its copy must not inherit that
    Frames(60);
    ASSERT_EQ(trap->blockTraps.size(), 1u);
    BlockTrap* block = trap->blockTraps[0].get();
    EXPECT_FALSE(block->parentTrap);
    EXPECT_TRUE(block->blockTraps.empty());
    EXPECT_TRUE(block->isHitEnable);

    // Standing in the block: hurt once, then not again for hitDealy seconds though still inside.
    TrapVictim* robot = Victim({4, 0, 0});
    // 150 frames are 2.5 s: the hits fall at 0 and 2 s, and a third would not come before 4 s. The
    // robot stands 4 units from the trap, so both come from the block.
    Frames(2 * 60 + 30);
    ASSERT_EQ(robot->hits.size(), 2u);
    EXPECT_NEAR(robot->hits[1].time - robot->hits[0].time, 2, 0.05f);
    EXPECT_EQ(robot->hits[0].atkType, Infos::AtkType::Melee);
    EXPECT_EQ(robot->hits[0].dmgType, Infos::DamageType::Trap);
    EXPECT_FLOAT_EQ(robot->hits[0].damage, 10);
}

TEST_F(BlockTrapTest, RemovingTheTrapRemovesItsBlocksAndABlockNothingElse) {
    BlockTrap* trap = Blocks(0.5f);
    trap->StartTrap({{0, 0, 0}, {12, 0, 0}});
    Frames(150);
    ASSERT_EQ(trap->blockTraps.size(), 3u);
    // A Ref turns false once its object is gone, which a raw pointer could not show. The list is
    // copied because it belongs to the trap, which is destroyed further down.
    engine::Ref<BlockTrap> parent = trap;
    std::vector<engine::Ref<BlockTrap>> blocks = trap->blockTraps;
    engine::Destroy(blocks[0]->sceneObject());
    Frames(1);
    EXPECT_FALSE(blocks[0]);
    EXPECT_TRUE(parent);
    EXPECT_TRUE(blocks[1]);
    EXPECT_TRUE(blocks[2]);
    engine::Destroy(parent->sceneObject());
    Frames(2);
    EXPECT_FALSE(blocks[1]);
    EXPECT_FALSE(blocks[2]);
}

class LaserTrapTest : public TrapTest {
public:
    // The cycle of 10 s is the unit of the turns: a laser that raises the count to n first fires n
    // * 10 s after its StartTrap, so the second waits 20 s.
    LaserTrap* Laser() { return MakeTrap<LaserTrap>(R"("animator": ".", "laserTimer": 2, "laserCycle": 10)"); }
    // The game time at which each laser first plays "AttackRange", within maxSeconds of frames of 0.1 s.
    static std::vector<float> FirstFired(const std::vector<LaserTrap*>& lasers, float maxSeconds) {
        std::vector<float> fired(lasers.size(), -1);
        for (float t = 0; t < maxSeconds; t += 0.1f) {
            Frames(1, 0.1f);
            for (size_t i = 0; i < lasers.size(); ++i)
                if (fired[i] < 0 && StateOf(lasers[i]) == "AttackRange") fired[i] = engine::Time::time();
        }
        return fired;
    }
};

TEST_F(LaserTrapTest, LasersOfOneBattleTakeTurns) {
    // Two started together fire first at 10 and 20 s.
    LaserTrap* first = Laser();
    LaserTrap* second = Laser();
    const float start = engine::Time::time();
    first->StartTrap({{0, 0, 0}});
    second->StartTrap({{0, 0, 0}});
    EXPECT_EQ(LaserTrap::laserTrapCount, 2);
    std::vector<float> fired = FirstFired({first, second}, 21);
    EXPECT_NEAR(fired[0] - start, 10, 0.15f);
    EXPECT_NEAR(fired[1] - start, 20, 0.15f);

    // One of them goes; a later one beside the one still there waits for both: 20 s.
    engine::Destroy(first->sceneObject());
    Frames(1);
    EXPECT_EQ(LaserTrap::laserTrapCount, 1);
    LaserTrap* later = Laser();
    const float laterStart = engine::Time::time();
    later->StartTrap({{0, 0, 0}});
    fired = FirstFired({later}, 21);
    EXPECT_NEAR(fired[0] - laterStart, 20, 0.15f);

    // A trap that never counted lowers nothing; the count never falls below 0.
    LaserTrap* idle = Laser();
    // The idle laser runs its start step but gets no StartTrap, so it is not part of the count of
    // 2. Three lasers are then destroyed, and the count has to end at 0, not at -1.
    Frames(1);
    engine::Destroy(idle->sceneObject());
    engine::Destroy(second->sceneObject());
    engine::Destroy(later->sceneObject());
    Frames(1);
    EXPECT_EQ(LaserTrap::laserTrapCount, 0);
}

TEST_F(LaserTrapTest, ASecondBattleCountsFromZero) {
    LaserTrap* old = Laser();
    old->StartTrap({{0, 0, 0}});
    Laser()->StartTrap({{0, 0, 0}});
    // laserTrapCount is static and so outlives a battle: its 2 would make the next battle's first
    // laser wait 30 s. The new PlayManager brings it back to 0, and the lasers of the old battle
    // stay in the scene to show that they no longer matter.
    ASSERT_EQ(LaserTrap::laserTrapCount, 2);
    // A new battle scene's driver: the old battle's lasers no longer count.
    engine::SceneObject::Create("NextBattle")->AddComponent<Managers::PlayManager>();
    Frames(1);
    EXPECT_EQ(LaserTrap::laserTrapCount, 0);
    LaserTrap* fresh = Laser();
    const float start = engine::Time::time();
    fresh->StartTrap({{0, 0, 0}});
    EXPECT_EQ(LaserTrap::laserTrapCount, 1);
    engine::Destroy(old->sceneObject());
    Frames(1);
    EXPECT_EQ(LaserTrap::laserTrapCount, 1) << "an old battle's trap does not lower the new count";
    EXPECT_NEAR(FirstFired({fresh}, 11)[0] - start, 10, 0.15f);
}

TEST_F(LaserTrapTest, TheBeamHurtsOnlyARobotThatStillStands) {
    battle->chapter = 3;
    LaserTrap* laser = Laser();
    auto* relay = laser->sceneObject()->AddComponent<ColliderCheck>();
    // The relay and the hit cycle have to be set before the first frame, because the start step
    // copies the cycle into the relay and hands it the action that deals the beam's damage.
    laser->colliderCheck = relay;
    laser->colliderHitCycle = 0.25f;
    Frames(1);
    EXPECT_FLOAT_EQ(relay->stayTriggerCycle, 0.25f);
    ASSERT_TRUE(relay->stayTriggerAction);
    TrapVictim* robot = Victim({20, 0, 0});
    engine::Collider* body = robot->GetComponent<engine::Collider>();
    // The action is called directly with the robot's collider, so the beam and the robot need not
    // overlap. It returns true when the robot was hurt and false when it was refused.
    EXPECT_TRUE(relay->stayTriggerAction(body));
    ASSERT_EQ(robot->hits.size(), 1u);
    EXPECT_EQ(robot->hits[0].atkType, Infos::AtkType::Melee);
    EXPECT_EQ(robot->hits[0].dmgType, Infos::DamageType::Basic);
    EXPECT_FLOAT_EQ(robot->hits[0].damage, 30);
    robot->destroyed = true;
    EXPECT_FALSE(relay->stayTriggerAction(body));
    // The robot is made whole again first, so the changed tag is the one reason left for the
    // refusal.
    robot->destroyed = false;
    robot->sceneObject()->SetTag("Untagged");
    EXPECT_FALSE(relay->stayTriggerAction(body));
    EXPECT_EQ(robot->hits.size(), 1u);
}

TEST_F(WalkingTrapTest, TheChapterOneSpikeTrapPatrolsItsLayoutPathAndHurtsOncePerPass) {
    RoboResources::SetBundle("stage", korvane_test::OpenShippedBundle("stage"));
    RoboResources::SetBundle("chapter1", korvane_test::OpenShippedBundle("chapter1"));
    auto* layout = RoboResources::Load<Infos::BaseStageInfo>("Datas/Chapter1/Chapter1_Field_E2", "chapter1");
    ASSERT_NE(layout, nullptr);
    Infos::ObjectInfo* entry = nullptr;
    for (Infos::ObjectInfo& info : layout->infos)
        if (info.type == Infos::ObjectType::Trap) entry = &info;
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->pos.size(), 2u);

    engine::LogCapture log;
    engine::SceneObject* placed = entry->GetRandomObject();
    ASSERT_NE(placed, nullptr);
    auto* spike = placed->GetComponent<DynamicTrap>();
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(spike->trapWay, Trap::TrapWay::RoundWay);
    EXPECT_EQ(spike->Positions, entry->pos) << "started by the layout with its whole path";
    EXPECT_NEAR(spike->moveSpeed, 2.5f, 0.5f);
    ASSERT_GE(spike->chapterDamages.size(), 3u);
    ASSERT_NE(spike->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(spike->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_TRUE(spike->GetComponent<engine::Collider>()->isTrigger());
    const int layer = placed->layer();
    EXPECT_TRUE(engine::LayerCollisionMatrix::Collides(layer, engine::LayerMask::NameToLayer("Player")));
    for (const char* bullets : {"PlayerBullet", "MonsterBullet"})
        EXPECT_FALSE(engine::LayerCollisionMatrix::Collides(layer, engine::LayerMask::NameToLayer(bullets)))
            << bullets;

    // A robot standing half way along the path is hurt once each time the spikes pass over it.
    const Vector3 a = entry->pos[0], b = entry->pos[1];
    TrapVictim* robot = Victim((a + b) * 0.5f);
    std::vector<int> targets;
    float nearest[2] = {1e9f, 1e9f};
    int passes = 0;
    float side = 0;
    // The time is enough for three full lengths of the path plus 1 s. The trap then passes the
    // robot three times, on the way to 1, 0 and 1, and the spare second lets it turn toward 0 a
    // last time without reaching the middle again.
    for (float t = 0; t < 3 * Vector3::Distance(a, b) / spike->moveSpeed + 1; t += 1.0f / 60) {
        Frames(1);
        const Vector3 at = spike->transform()->position();
        nearest[0] = std::min(nearest[0], Vector3::Distance(at, a));
        nearest[1] = std::min(nearest[1], Vector3::Distance(at, b));
        if (targets.empty() || targets.back() != spike->targetIndex()) targets.push_back(spike->targetIndex());
        // The dot product is negative while the spikes are on a's side of the robot and positive
        // on b's side, so a change of sign is one pass. side starts at 0, which keeps the first
        // frame from counting.
        const float now = Vector3::Dot(at - robot->transform()->position(), b - a);
        if (side != 0 && (now > 0) != (side > 0)) ++passes;
        side = now;
    }
    EXPECT_EQ(targets, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_LT(nearest[0], 0.2f);
    EXPECT_LT(nearest[1], 0.2f);
    EXPECT_EQ(passes, 3);
    ASSERT_EQ(robot->hits.size(), 3u);
    for (const TrapHit& hit : robot->hits) {
        EXPECT_FLOAT_EQ(hit.damage, spike->chapterDamages[0]);
        EXPECT_EQ(hit.atkType, Infos::AtkType::Ignore);
        EXPECT_EQ(hit.dmgType, Infos::DamageType::Trap);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
