// The run's economy: what a coin pick-up grants (gold, the gauge's charge, the battle experience), the
// level-up against the chapter's level rows with its options and its presentation, the top level, the
// roulette's battle options and the result's gold.
#include "battle_fixture.h"
#include "game/data/reward_tables.h"
#include "game/battle/drop_item.h"
#include "game/data/robo_static.h"

namespace {

using battle_fixture::BattleTest;

// The driver's hooks only write down what they are asked: charged sums the gauge calls, bar keeps
// the last level bar and calls lists the heals.
class EconomyTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        MakeRobot();
        driver->RoboPlayer = robot;
        driver->chapter = 1;
        levels = std::make_unique<Infos::C_BattleLevelExp>();
        // The rows are running totals, not the cost of a single level: the first ends level 1 at
        // 100 experience, the second ends level 2 at 250. Row n - 1, counted from zero, ends level
        // n, which is how the tests pick their starting experience.
        for (int exp : {100, 250, 400, 600, 800, 1000, 1200, 1400, 1600, 1800}) {
            Infos::BattleLevelExp row;
            row.chapter1 = exp;
            levels->Entities_BattleLevelExps.push_back(row);
        }
        Infos::PlayerInfo::Get().BattleLevelExp = levels.get();
        driver->hooks.ChargeSkillGage = [this](int exp) { charged += exp; };
        driver->hooks.SetLevelBar = [this](float min, float max, float value) { bar = {min, max, value}; };
        driver->hooks.HealRobot = [this](RoboPlayer&, int hp, bool levelHeal) {
            calls.push_back("Heal " + std::to_string(hp) + (levelHeal ? " level" : ""));
        };
    }
    void TearDown() override {
        // The account outlasts the tables, which belong to the fixture or to a single test, so a
        // pointer left here would dangle in the next test.
        Infos::PlayerInfo::Get().BattleLevelExp = nullptr;
        Infos::PlayerInfo::Get().battleRouletteInfos = nullptr;
        BattleTest::TearDown();
    }
    std::unique_ptr<Infos::C_BattleLevelExp> levels;
    int charged = 0;
    std::array<float, 3> bar{};
};

TEST_F(EconomyTest, ACoinAddsGoldChargesTheGaugeByItsExperienceAndGrowsExperienceByItsGold) {
    // The first number is gold, the second the pick-up's experience. The gold also feeds
    // PlayerExp, while the experience goes to the gauge: 5 and 10 give 5 in the bar and a charge
    // of 10.
    driver->PlayerAddGoldExp(5, 10);
    EXPECT_EQ(driver->battleDropCoin, 5);
    EXPECT_EQ(hud["goldText"], "5");
    EXPECT_EQ(charged, 10);
    EXPECT_EQ(driver->PlayerExp, 5);
    EXPECT_FLOAT_EQ(bar[2], 5);

    robot->Status->Op_Skiil_more_exp = 0.5f;
    // The charge is 10 x 1.5 = 15, on top of the 10 already in charged.
    driver->PlayerAddGoldExp(0, 10);
    EXPECT_EQ(charged, 25) << "the option raises the charge by half";
}

TEST_F(EconomyTest, OnePickUpRaisesOneLevelWithTheBarBetweenTheRows) {
    // 90 + 20 = 110 passes the row at 100, so the bar runs from 100 to 250 with 110 in it. A
    // level-up does not reset the experience.
    driver->PlayerExp = 90;
    driver->PlayerAddGoldExp(20, 0);
    EXPECT_EQ(robot->BattleLevel, 2);
    EXPECT_EQ(bar, (std::array<float, 3>{100, 250, 110}));
    EXPECT_EQ(hud["levelBarText"], "Lv.02");
    driver->PlayerAddGoldExp(500, 0);  // past two rows at once
    EXPECT_EQ(robot->BattleLevel, 3) << "one level per pick-up";
    // The total of 610 is beyond 400, the row that ends level 3, so even a pick-up worth nothing
    // raises the level.
    driver->PlayerAddGoldExp(0, 0);
    EXPECT_EQ(robot->BattleLevel, 4) << "the next pick-up tests again";
}

TEST_F(EconomyTest, TheLevelUpHealsThenOpensTheSkillSelectionPaused) {
    driver->PlayerExp = 99;
    // 99 + 1 meets the row at 100 exactly, which is enough for the level-up.
    driver->PlayerAddGoldExp(1, 0);
    EXPECT_EQ(Count("Heal 300 level"), 1);
    Frames(60, 0.02f);
    EXPECT_EQ(Count("Event " + std::to_string(static_cast<int>(UIBattleEvent::EventType::SelectSkill))), 0) << "1.2 s";
    // 80 frames of 0.02 s make 1.6 s, so the selection opens between 1.2 and 1.6 s after the
    // level-up.
    Frames(20, 0.02f);
    EXPECT_EQ(Count("Event " + std::to_string(static_cast<int>(UIBattleEvent::EventType::SelectSkill))), 1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    ASSERT_TRUE(eventClose);
    eventClose();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(EconomyTest, AtTheTopLevelGoldAndTheGaugeStillGrowButNotTheExperience) {
    robot->BattleLevel = RoboStatic::MaxBattleLevel;
    driver->PlayerExp = 40;
    driver->PlayerAddGoldExp(7, 3);
    EXPECT_EQ(driver->battleDropCoin, 7);
    EXPECT_EQ(charged, 3);
    EXPECT_EQ(driver->PlayerExp, 40);
    EXPECT_EQ(hud["levelBarText"], "Lv.Max");
    EXPECT_EQ(bar, (std::array<float, 3>{0, 1, 1}));
}

TEST_F(EconomyTest, LevelUpOptionsApplyAndTheLevelCriticalOnlyOnceFromNine) {
    RoboStatus& status = *robot->Status;
    status.Op_BattleLvCritical = 5;
    status.Op_Levelup_attack = 2;
    robot->BattleLevel = 7;
    // Level 7 ends at 1200, level 8 at 1400 and level 9 at 1600, so the totals 1200, 1500 and 1800
    // raise one level each.
    driver->PlayerExp = 1199;
    driver->PlayerAddGoldExp(1, 0);  // to 8
    EXPECT_FALSE(status.Is_Op_BattleLvCritical);
    const float attackAfterOne = status.Atk;
    driver->PlayerAddGoldExp(300, 0);  // to 9
    EXPECT_TRUE(status.Is_Op_BattleLvCritical);
    EXPECT_FLOAT_EQ(status.After_Option_Critical, 5);
    driver->PlayerAddGoldExp(300, 0);  // to 10
    EXPECT_FLOAT_EQ(status.After_Option_Critical, 5) << "granted once";
    EXPECT_GT(status.Atk, attackAfterOne) << "every level-up adds the attack option";
}

TEST_F(EconomyTest, BattleOptionsApplyByTheirTableNameInPercent) {
    auto roulette = std::make_unique<Infos::BattleRouletteInfos>();
    for (const char* name :
         {"Gold", "Atk", "Def", "ItemDrop", "Atk_Monster", "Def_Monster", "Health_Monster", "Health", "Recovery"}) {
        Infos::BattleOption option;
        option.optionName = name;
        roulette->battleOptions.push_back(option);
    }
    Infos::PlayerInfo::Get().battleRouletteInfos = roulette.get();
    float booster = 0;
    driver->hooks.SetUpHpBooster = [&](RoboPlayer&, float ratio) { booster = ratio; };
    struct Case {
        const char* name;
        std::function<float()> read;
    } cases[] = {
        {"Gold", [&] { return driver->goldRatio; }},
        {"ItemDrop", [] { return RoboStatic::BattleOption_DropInfo; }},
        {"Atk_Monster", [] { return RoboStatic::BattleOption_Monster_Atk; }},
        {"Def_Monster", [] { return RoboStatic::BattleOption_Monster_Def; }},
        {"Health_Monster", [] { return RoboStatic::BattleOption_Monster_Health; }},
        {"Health", [&] { return booster; }},
        {"Recovery", [] { return RoboStatic::BattleOption_Recovery; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->ApplyBattleOption(c.name, 20);
        EXPECT_FLOAT_EQ(c.read(), 0.2f);
    }
    const float ratio = robot->Status->Stat_AbiltyRatios[static_cast<int>(Infos::StatType::Atk)];
    // Atk stands apart from the loop because its 0.2 is added to a ratio the robot already has, so
    // the check needs the value read before the call.
    driver->ApplyBattleOption("Atk", 20);
    EXPECT_FLOAT_EQ(robot->Status->Stat_AbiltyRatios[static_cast<int>(Infos::StatType::Atk)], ratio + 0.2f);
    driver->ApplyBattleOption("Unknown", 50);  // no effect, no failure
    EXPECT_FLOAT_EQ(driver->goldRatio, 0.2f);
    EXPECT_TRUE(log.Contains("Unknown"));

    RegisterDropItems();
    // goldRatio still holds 0.2 from the Gold case, and the coin is worth 10 x 1.2.
    driver->DropCoin({0, 0, 0}, 2, 10, 0, false);  // one coin of 10 gold, worth 12 now
    Frames(1);
    for (int i = 0; i < driver->itemParent->childCount(); ++i)
        driver->itemParent->GetChild(i)->sceneObject()->GetComponent<DropItem>()->CountItem();
    EXPECT_EQ(driver->battleDropCoin, 12);
}

TEST_F(EconomyTest, TheResultsGoldAddsTheEventsGoldAndTheClearOption) {
    driver->battleDropCoin = 101;
    // The fraction is cut, not rounded: 3.9 counts as 3, and the text shows 101 + 3.
    driver->SetBattleDropCoin(3.9f);
    EXPECT_EQ(driver->goldEventCoin, 3);
    EXPECT_EQ(hud["goldText"], "104");
    robot->Status->Op_Clear_more_coin = 0.1f;
    // 104 raised by a tenth is 114.4, returned as the whole number 114.
    EXPECT_EQ(driver->GetTotalCoin(), 114);
}

}  // namespace
