// Loading a stage: the counter and the HUD, a resumed run's empty stage, the tutorial's stand-in, the
// music, the healing drone, the supply plane, the stage-start attack-speed bonus, the arena fall-back,
// the drops spread over waves, the awakening slowdown and a placement that throws.
#include <stdexcept>

#include "battle_fixture.h"
#include "game/data/drop_tables.h"

namespace {

using battle_fixture::BattleTest;
using battle_fixture::Layout;
using Managers::PlayType;

// Tests of one stage load at a time: each registers its layouts, sets driver fields and calls
// Load, then reads the driver, the recorded calls, the HUD texts or the log. LoadStage picks the
// layout by the counter's value on entry and then raises it, so after a load driver->stage is one
// above the index just played.
class StageLoadTest : public BattleTest {
protected:
    // The HUD shows maxStage less one, so 31 here goes with the text "/30".
    void SetUp() override {
        BattleTest::SetUp();
        driver->chapter = 1;
        driver->maxStage = 31;
    }
    // Null while no arena or gate exists, so the tests assert on it before use. Ask again after
    // each Load, since the gate belongs to the arena of the last one.
    StageGate* Gate() {
        return driver->StageSetter && driver->StageSetter->gate ? driver->StageSetter->gate.get() : nullptr;
    }
    // Loads, then lets the frame end so the last stage's objects are gone.
    void Load(std::optional<QuitGameInfo> record = std::nullopt) {
        driver->LoadStage(false, std::move(record));
        Frames(1);
    }
};

// Index 0 takes "Start" and leaves the counter at 1; the next load takes "Field" at index 1, shows
// "1" and leaves it at 2.
TEST_F(StageLoadTest, ANewRunShowsIndexZeroAndCountsOne) {
    RegisterLayouts({{"Start", "NPC", 0, 0}, {"Field", "Battle", 1, 4, {"Walker"}}});
    driver->GameStart(1, 0, 31, PlayType::BasicNormalMode, std::nullopt);
    EXPECT_EQ(hud["stageText"], "0");
    EXPECT_EQ(hud["stageMaxText"], "/30");
    EXPECT_EQ(hud["waveText"], "(hidden)");
    EXPECT_EQ(hud["chapterBattleUI"], "shown");
    EXPECT_EQ(hud["globalBattleUI"], "hidden");
    Load();
    EXPECT_EQ(driver->stage, 1);
    EXPECT_TRUE(driver->IsFirstStage());
    EXPECT_EQ(driver->currentStageInfo->name(), "Start");
    EXPECT_EQ(Count("CreateRobot"), 1);
    EXPECT_EQ(robot->calls.front(), "CheckPilotSkill");
    ASSERT_NE(Gate(), nullptr);
    // The gate stays shut while the stage's play routine is running; compare the empty stages
    // below, where it is open straight after the load.
    EXPECT_FALSE(Gate()->OpenGate());
    EXPECT_TRUE(driver->playRoutine.IsRunning());
    Load();
    EXPECT_EQ(driver->stage, 2);
    EXPECT_EQ(hud["stageText"], "1");
    EXPECT_EQ(Count("CreateRobot"), 1) << "one robot per run";
    // The first load creates the robot and the second moves it, so one creation and one placement
    // are expected after two loads.
    ASSERT_EQ(robot->placed.size(), 1u) << "the kept robot goes to the player point";
    EXPECT_EQ(driver->monsterParent->childCount(), 1);
    ASSERT_EQ(driver->clears.size(), 2u);
    // The clear routine's stageIDX is 0 although the HUD shows 1, so the two numbers must not be
    // mixed up.
    EXPECT_EQ(driver->clears[1].stageIDX, 0);
}

// With a record the load puts back skills, offers, level and experience, and builds an arena
// without monsters or layout. The following load goes by the counter again: 4 falls in "Field" (1
// to 4) and not in "Big" (5), so an index one too high would show up as the boss stage.
TEST_F(StageLoadTest, AResumedRunStartsInAnEmptyStageWithAnOpenGate) {
    RegisterLayouts({{"Field", "Battle", 1, 4, {"Walker"}}, {"Big", "Boss", 5, 5}});
    QuitGameInfo record;
    record.Stage = 4;
    record.Level = 3;
    record.Exp = 57;
    // Repeats and order count: the whole list is compared, so three copies of Skill_A must come
    // back as three entries.
    record.Skills = {"Skill_A", "Skill_A", "Skill_A", "Skill_B"};
    record.DropSkills = {"Skill_C"};
    // The load raises the counter by one even when resuming, so it has to start at 3 to arrive at
    // the stored 4.
    driver->stage = record.Stage - 1;
    Load(record);
    EXPECT_EQ(driver->stage, 4);
    EXPECT_EQ(driver->monsterParent->childCount(), 0);
    EXPECT_EQ(driver->currentStageInfo, nullptr);
    ASSERT_NE(Gate(), nullptr);
    EXPECT_TRUE(Gate()->OpenGate());
    EXPECT_EQ(driver->LoadBundle, "Chapter1");
    EXPECT_EQ(skills, record.Skills);
    EXPECT_EQ(offers, record.DropSkills);
    EXPECT_EQ(robot->BattleLevel, 3);
    EXPECT_EQ(driver->PlayerExp, 57);
    EXPECT_EQ(hud["levelBarText"], "Lv.03");
    // With no layout there is nothing to clear, so no clear routine may have been started.
    EXPECT_TRUE(driver->clears.empty());
    // The gate leads to the stored stage with its own layout.
    Load();
    EXPECT_EQ(driver->stage, 5);
    EXPECT_EQ(driver->currentStageInfo->name(), "Field");
}

// The load clears IsTutorial, shows "-" and leaves the counter at 0. That makes the second load an
// ordinary start at index 0, which would be skipped if the tutorial had counted as a stage.
TEST_F(StageLoadTest, ANewAccountsTutorialStandInLetsItPlay) {
    RegisterLayouts({{"Npc_Tutorial", "NPC", -1, -1, {"Walker"}}, {"Start", "NPC", 0, 0}});
    Infos::PlayerInfo::Get().user = std::make_unique<Infos::User>();
    Infos::PlayerInfo::Get().user->IsTutorial = true;
    Load();
    EXPECT_EQ(hud["stageText"], "-");
    EXPECT_EQ(driver->stage, 0);
    EXPECT_TRUE(driver->PlayerFire);
    EXPECT_FALSE(Infos::PlayerInfo::Get().user->IsTutorial);
    ASSERT_NE(Gate(), nullptr);
    // The gate is open at once although the tutorial layout lists a monster, so the player isn't
    // held back by a fight.
    EXPECT_TRUE(Gate()->OpenGate());
    Load();
    EXPECT_EQ(hud["stageText"], "0");
    EXPECT_EQ(driver->currentStageInfo->name(), "Start");
}

// Hard mode changes the battle music, but the boss music is the same in both modes.
TEST_F(StageLoadTest, MusicFollowsTheModeAndTheStageType) {
    struct Case {
        PlayType mode;
        const char* type;
        const char* music;
    };
    for (const Case& c : {Case{PlayType::BasicNormalMode, "Battle", "Battle_1"},
                          Case{PlayType::BasicHardMode, "Battle", "Battle_1_Hard"},
                          Case{PlayType::BasicNormalMode, "Boss", "Boss_1"},
                          Case{PlayType::BasicHardMode, "Boss", "Boss_1"}}) {
        SCOPED_TRACE(std::string(c.music) + " " + c.type);
        driver->chapterInfos.clear();
        // The counter isn't reset between the cases, so one layout spans 0 to 40 and fits each of
        // the four loads. The old layouts are cleared first, or an earlier case's type could be
        // picked.
        RegisterLayouts({{"Only", c.type, 0, 40}});
        driver->CurrentPlayType = c.mode;
        // Without this a name logged by an earlier case could satisfy the check. The brackets in
        // the searched text keep "Battle_1" from matching "Battle_1_Hard".
        log.Clear();
        Load();
        // No clips are installed here, so the sound manager names the one it was asked for.
        EXPECT_TRUE(log.Contains(std::string("[") + c.music + "]"));
        // The boss health bar must be set up for boss stages and left alone on battle stages, so
        // both directions are checked.
        EXPECT_EQ(Count("Slider BossHP") > 0, std::string(c.type) == "Boss");
        calls.clear();
    }
}

// The drone needs three things together: a boss at the next index, a BaseStageInfo record and a
// template that can be found. Each of the last three cases takes away one of them.
TEST_F(StageLoadTest, TheHealingDroneStandsBeforeABossOnSingleSpawnStagesOnly) {
    // Replaces the monster bundle with one that holds the drone and the Walker but no "NoDrone",
    // which makes the last case a failed lookup.
    RoboResources::SetBundle(
        "monster", korvane_test::MakeBundle({{"Models/Monster/HealingHeartDrone.template.json",
                                              R"({"name": "HealingHeartDrone", "components": [{"type": "DriverMonster"}]})"},
                                             {"Models/Monster/Walker.template.json",
                                              R"({"name": "Walker", "components": [{"type": "DriverMonster"}]})"}},
                                            "monster"));
    struct Case {
        const char* what;
        const char* record;
        bool nextBoss;
        const char* drone;
        int drones;
    };
    for (const Case& c : {Case{"before a boss", "BaseStageInfo", true, "Models/Monster/HealingHeartDrone", 1},
                          Case{"not before a boss", "BaseStageInfo", false, "Models/Monster/HealingHeartDrone", 0},
                          Case{"a wave stage", "WaveStageInfo", true, "Models/Monster/HealingHeartDrone", 0},
                          Case{"a missing drone", "BaseStageInfo", true, "Models/Monster/NoDrone", 0}}) {
        SCOPED_TRACE(c.what);
        driver->chapterInfos.clear();
        std::vector<Layout> layouts = {{"Here", "Battle", 2, 2, {}, "S", c.record}};
        // The current layout covers index 2 alone, so a boss at index 3 is the very next stage.
        if (c.nextBoss) layouts.push_back({"Boss", "Boss", 3, 3});
        RegisterLayouts(layouts);
        driver->droneMonster = {c.drone, "monster"};
        // Set back for each case, because the load before has raised the counter to 3.
        driver->stage = 2;
        log.Clear();
        Load();
        int drones = 0;
        for (int i = 0; i < driver->monsterParent->childCount(); ++i) {
            engine::Transform* placed = driver->monsterParent->GetChild(i);
            // The instance is found by part of its name, so additions to the template's name do no
            // harm.
            if (placed->sceneObject()->name().find("HealingHeartDrone") == std::string::npos) continue;
            ++drones;
            const engine::Vector3 at = placed->position();
            // The spot is drawn at random, so the test checks its bounds; z starts at 5, which
            // keeps the drone off the near end of the arena.
            EXPECT_GE(at.x, -6);
            EXPECT_LE(at.x, 6);
            EXPECT_GE(at.z, 5);
            EXPECT_LE(at.z, 16);
            EXPECT_NEAR(placed->localEulerAngles().y, 180, 1e-3f);
        }
        EXPECT_EQ(drones, c.drones);
        // A drone that can't be found is logged as an error and the stage still loads without it.
        if (std::string(c.drone).find("NoDrone") != std::string::npos) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoDrone"));
        }
    }
}

// At 30 percent, 200 loads give 60 planes on average with a standard deviation of about 6.5, so
// the limits 40 and 80 lie roughly three deviations out.
TEST_F(StageLoadTest, ASupplyPlaneComesOnceAtThirtyPercentAndNeverOnCharacterStages) {
    RegisterLayouts({{"Field", "Battle", 0, 200}});
    int planes = 0;
    for (int load = 0; load < 200; ++load) {
        // A plane that came clears the flag, so it is set again before each load to make the draws
        // independent.
        driver->Supply_Jackie = true;
        calls.clear();
        Load();
        const int now = Count("SupplyPlane");
        planes += now;
        EXPECT_EQ(driver->Supply_Jackie, now == 0) << "a plane that came is used up";
    }
    EXPECT_GT(planes, 40);
    EXPECT_LT(planes, 80);
    driver->chapterInfos.clear();
    RegisterLayouts({{"Talk", "NPC", 0, 400}});
    // Cleared once for the rest of the test: the count of 0 must hold over these 50 loads and
    // still hold after the 50 without the flag.
    calls.clear();
    for (int load = 0; load < 50; ++load) {
        driver->Supply_Jackie = true;
        Load();
    }
    EXPECT_EQ(Count("SupplyPlane"), 0);
    driver->Supply_Jackie = false;
    driver->chapterInfos.clear();
    // The counter has passed 200 by now, so the range has to reach further than the first layout's
    // did.
    RegisterLayouts({{"Field", "Battle", 0, 400}});
    for (int load = 0; load < 50; ++load) Load();
    EXPECT_EQ(Count("SupplyPlane"), 0) << "none without a purchase";
}

// Frames run at 60 a second. The second start comes at about 3 s and the check after 240 more
// frames at about 7 s, when the first bonus would have ended but the second has a second left.
// Another 120 frames pass its end, and the value must be back at 0.
TEST_F(StageLoadTest, TheStageStartAttackSpeedBonusLastsFiveSecondsAndDoesNotStack) {
    RegisterLayouts({{"Field", "Battle", 0, 10}});
    MakeRobot();
    robot->Status->Op_Stage_Start_AtkSpd = 20;
    driver->updateInit = true;  // the start roulette would stop the game clock the bonus runs on
    Load();
    EXPECT_FLOAT_EQ(robot->Status->After_Option_AtkSpd, 20);
    EXPECT_EQ(robot->calls.back(), "cwal 20.000000");
    Frames(180);  // 3 s
    Load();
    // Adding instead of replacing would give 40 here.
    EXPECT_FLOAT_EQ(robot->Status->After_Option_AtkSpd, 20) << "a second stage start replaces the bonus";
    Frames(240);  // 4 s: past the first start's 5 s, not the second's
    EXPECT_FLOAT_EQ(robot->Status->After_Option_AtkSpd, 20);
    Frames(120);
    EXPECT_FLOAT_EQ(robot->Status->After_Option_AtkSpd, 0);
}

// The layout asks for an "L" arena while just "S" is registered, so the first load logs the failed
// path and uses the small one. Then the stage bundle loses that too, and the load ends the run as
// lost.
TEST_F(StageLoadTest, AMissingArenaFallsBackToTheSmallOneOrEndsTheRun) {
    RegisterLayouts({{"Field", "Battle", 0, 10, {}, "L"}});
    RegisterArenas({"S"});
    Load();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "스테이지 로드 실패 Prefabs/Stage/Chapter1_BG_Stage_A_L"));
    ASSERT_NE(driver->StageSetter.get(), nullptr);
    EXPECT_EQ(driver->StageSetter->stageScale, Infos::StageScale::S);
    EXPECT_EQ(driver->stage, 1);
    calls.clear();
    RoboResources::SetBundle("stage", korvane_test::MakeBundle({{"Prefabs/Stage/Other.template.json", R"({"name": "Other"})"}}, "stage"));
    Load();
    // The counter stays at 1 because a failed load must not count as a stage reached.
    EXPECT_EQ(driver->stage, 1) << "no arena, no stage";
    // The whole call list is compared, so the lost run may cause the fade and one result and
    // nothing else.
    EXPECT_EQ(calls, (std::vector<std::string>{"Fade lost", "Result 1 0 0 lost"}));
}

// The layout covers index 1 alone, so the second load, at index 2, finds none. It still raises the
// counter to 3, and it takes the small arena rather than keeping the "M" of the stage before.
TEST_F(StageLoadTest, AnIndexWithoutLayoutOpensTheWayOnInTheSmallArena) {
    RegisterLayouts({{"Field", "Battle", 1, 1, {"Walker"}, "M"}});
    driver->stage = 1;
    Load();
    ASSERT_EQ(driver->clears.size(), 1u);
    Load();
    EXPECT_EQ(driver->currentStageInfo, nullptr);
    EXPECT_EQ(driver->clears.size(), 1u) << "no clear routine runs for nothing";
    ASSERT_NE(Gate(), nullptr);
    EXPECT_TRUE(Gate()->OpenGate());
    EXPECT_EQ(driver->StageSetter->stageScale, Infos::StageScale::S);
    EXPECT_EQ(driver->stage, 3);
}

// Skills and hearts are dealt out over the two waves when the stage loads, and the clear routine
// receives them as maps from wave to count.
TEST_F(StageLoadTest, DropsSpreadOverTheWaves) {
    MakeRobot();
    auto table = std::make_unique<Infos::D_DropStageTable>();
    table->Entities_DropHealingHeart_Ratios.push_back({});
    table->Entities_DropHealingHeart_Ratios.back().chapter = 1;
    table->Entities_DropHealingHeart_Ratios.back().stage = 3;
    // With the ratio at 100 the test relies on the two hearts coming at each load of stage 3.
    table->Entities_DropHealingHeart_Ratios.back().on = 100;
    table->Entities_DropHealingHeart_Ratios.back().dropCount = 2;
    // PlayerInfo gets a plain pointer while the table belongs to this test, so it must be set back
    // to null before the test ends.
    Infos::PlayerInfo::Get().DropStageTable = table.get();
    // Loading index 2 hands out 3 skills, which is the entry at position 1, so the list begins
    // with stage 1 and index 0 has no entry.
    driver->dropSkillCounts = {0, 3, 0};
    RegisterLayouts({{"Waves", "Battle", 0, 9, {"Walker"}, "S", "WaveStageInfo"}});
    // Checks the sum and that the wave numbers are 0 or 1, so it holds for whichever split is
    // drawn: 3 skills may come as 1 and 2 or as 3 and 0.
    auto total = [](const std::map<int, int>& perWave) {
        int sum = 0;
        for (const auto& [wave, count] : perWave) {
            EXPECT_TRUE(wave == 0 || wave == 1) << wave;
            sum += count;
        }
        return sum;
    };
    Load();  // index 0: nothing
    ASSERT_EQ(driver->clears.size(), 1u);
    EXPECT_EQ(driver->clears[0].kind, "wave");
    EXPECT_TRUE(driver->clears[0].waveItems.empty());
    EXPECT_EQ(total(driver->clears[0].waveSkills), 0);
    EXPECT_EQ(total(driver->clears[0].waveHearts), 0);
    driver->stage = 2;  // index 2: its skill count; no drop table, so no items
    Load();
    EXPECT_TRUE(driver->clears[1].waveItems.empty());
    EXPECT_EQ(total(driver->clears[1].waveSkills), 3);
    EXPECT_EQ(total(driver->clears[1].waveHearts), 0);
    Load();  // index 3: the hearts' row
    EXPECT_EQ(total(driver->clears[2].waveHearts), 2);
    EXPECT_EQ(driver->waveIdx, 0);
    EXPECT_EQ(driver->monsterParent->childCount(), 1) << "only the first wave is placed";
    Infos::PlayerInfo::Get().DropStageTable = nullptr;
}

// Bullet speed is multiplied by one minus the ratio: 10 with a ratio of 0.5 gives 5. Applying it
// twice would give 2.5, which is what the repeated checks for 5 rule out.
TEST_F(StageLoadTest, EveryRangedMonsterPlacedDuringTheAwakeningIsSlowedOnce) {
    RegisterLayouts({{"Field", "Battle", 0, 10, {"Shooter", "Shooter", "Walker"}}});
    Load();
    // Reads the living monsters afresh at each call and skips the Walker, which is no
    // RangedMonster, so two speeds are expected.
    auto speeds = [&] {
        std::vector<float> found;
        for (Monster* monster : driver->GetMonsters())
            if (auto* ranged = dynamic_cast<RangedMonster*>(monster)) found.push_back(ranged->bulletSpeed);
        return found;
    };
    EXPECT_EQ(speeds(), (std::vector<float>{10, 10}));
    driver->SetUpAwakening(0.5f);
    EXPECT_EQ(speeds(), (std::vector<float>{5, 5}));
    driver->SetUpAwakening(0.9f);  // the first ratio stays
    EXPECT_EQ(speeds(), (std::vector<float>{5, 5}));
    Load();  // the layout choice and the load both apply it: still once
    EXPECT_EQ(speeds(), (std::vector<float>{5, 5}));
    driver->ReleaseAwakening();
    // Clears the awakening's state by hand, so the next stage's shooters start at their full 10
    // and the 1.5 below isn't ignored as the 0.9 was.
    driver->awakening = false;
    driver->awakeningRatio = 0;
    Load();
    EXPECT_EQ(speeds(), (std::vector<float>{10, 10}));
    // A ratio of 1 or more would stop the bullets: they keep a tenth of their speed.
    driver->SetUpAwakening(1.5f);
    EXPECT_EQ(speeds(), (std::vector<float>{1, 1}));
}

// The Walker stands between two throwing Shooters, so it is there at the end only if the load
// carries on after the first exception.
TEST_F(StageLoadTest, AThrowingPlacementCostsOnlyItsOwnRecord) {
    Infos::MonsterData::SetMonsterWork = [](const Infos::MonsterData&, Monster& monster) {
        if (monster.sceneObject()->name().find("Shooter") != std::string::npos) throw std::runtime_error("bad record");
    };
    RegisterLayouts({{"Field", "Battle", 0, 10, {"Shooter", "Walker", "Shooter"}}});
    // The awakening is on during the load, so the slowdown also runs on a stage where some
    // placements have failed.
    driver->SetUpAwakening(0.5f);
    Load();
    // The hook is static and would outlive this test, making later ones throw, so it is emptied
    // right after the load.
    Infos::MonsterData::SetMonsterWork = {};
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad record"));
    int walkers = 0;
    for (Monster* monster : driver->GetMonsters())
        if (monster->sceneObject()->name().find("Walker") != std::string::npos) ++walkers;
    EXPECT_EQ(walkers, 1) << "the record after the throwing one is placed";
    // The counter has moved on, so the failed records didn't abort the load as a missing arena
    // does.
    EXPECT_EQ(driver->stage, 1);
}

}  // namespace
