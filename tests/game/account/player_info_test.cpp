// The account singleton's table work: loading the nineteen tables, the level helpers, drop items and
// the part option roll.
#include "game/account/player_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/data/table_fixtures.h"
#include "game/framework/robo_resources.h"
#include "support/bundle_fixture.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Checks the account's table work without a backend, on small made-up tables whose rows are known.
// LoadLocalFile reads from a bundle that a test builds and registers; the level, drop and option
// tests put their tables straight into Player(). Missing or broken data is reported through the
// log and an empty result, so many tests check both. Registered bundles live in RoboResources and
// outlast a test, so TearDown unloads them; the test without a local bundle depends on that. The
// option tests share the game's random generator and seed it where the exact draws matter.
class LoadLocalFileTest : public TableTest {
protected:
    void TearDown() override {
        RoboResources::UnLoadAll();
        TableTest::TearDown();
    }
};

// Must list the tables in the order LoadLocalFile asks for them, since it is compared with the
// order of the error lines. A table added to the loader also changes the counts of 17 and 19 in
// the tests below.
const char* const kLoadOrder[] = {"C_BattleLevelExp",    "RoboPartInfos",
                                  "UseitemInfos",        "SkillInfos",
                                  "PilotInfos",          "BattleRouletteInfos",
                                  "A_Parts_06_Option",   "Total_Reward",
                                  "Total_Product",       "C_User_01_UpgradeCost",
                                  "C_User_00_UserLevel", "Time_Reward",
                                  "C_Decomposition",     "D_DropItemInfo",
                                  "D_DropStageTable",    "ChapterInfo",
                                  "AchievementsInfos",   "GlobalBattleShop_Product",
                                  "HardModeStageInfo"};

// The tables named in the error lines, in the order they were logged.
std::vector<std::string> MissingTables(const engine::LogCapture& log) {
    std::vector<std::string> missing;
    for (const engine::LogLine& line : log.Lines()) {
        // The text before this phrase is "Datas/Local/" (12 characters) plus the table name, so
        // the name is end - 12 long: for RoboPartInfos the phrase starts at 25 and 13 characters
        // are taken. Errors with other wording, such as a bad cell, are passed over.
        const size_t end = line.text.find(": no such table in the bundle \"local\"");
        if (line.level == engine::LogLevel::Error && end != std::string::npos)
            missing.push_back(line.text.substr(std::string("Datas/Local/").size(), end - 12));
    }
    return missing;
}

TEST_F(LoadLocalFileTest, LoadsTheNineteenTablesInOrderFromTheLocalBundle) {
    // The bundle has to exist but hold no tables: each load then fails with one error line, and
    // those lines reveal the load order.
    RoboResources::SetBundle("local", MakeBundle({{"Datas/Local/Readme.txt", "no tables"}}, "local"));
    Player().LoadLocalFile();
    EXPECT_EQ(MissingTables(log), std::vector<std::string>(std::begin(kLoadOrder), std::end(kLoadOrder)))
        << "an empty bundle misses every table, in load order";

    log.Clear();
    RoboResources::SetBundle(
        "local", MakeBundle({{"Datas/Local/UseitemInfos.json",
                              std::string(R"({"record": "UseItemInfos", "fields": )") + kUseItemInfos + "}"},
                             {"Datas/Local/HardModeStageInfo.json",
                              R"({"record": "HardModeStageInfo", "fields": {"MonsterATK_Ratio": 1.5}})"},
                             // A record of another table under this table's name is not this table.
                             {"Datas/Local/SkillInfos.json", R"({"record": "ChapterInfo", "fields": {}})"},
                             // One bad cell: the asset is broken, logged with its file, list, row and field.
                             {"Datas/Local/RoboPartInfos.json",
                              R"({"record": "RoboPartInfos", "fields": {"roboPart_Infos":
                       [{"itemName": "A", "partType": "Leg"}, {"itemName": "B", "partType": "Arm_Lft"}]}})"}},
                            "local"));
    Player().LoadLocalFile();

    ASSERT_TRUE(Player().UseitemInfos);
    EXPECT_EQ(Player().UseitemInfos->infos.size(), 9u);
    ASSERT_TRUE(Player().HardModeStageInfo);
    EXPECT_EQ(Player().HardModeStageInfo->MonsterATK_Ratio, 1.5f);
    // The asset gives only MonsterATK_Ratio; a field it leaves out keeps its default of 1.
    EXPECT_EQ(Player().HardModeStageInfo->BossMonsterHP_Ratio, 1.0f);
    // The bundle owns the tables: the same objects on every load, gone with the bundle.
    EXPECT_EQ(Player().UseitemInfos.get(),
              RoboResources::Load<UseItemInfos>("Datas/Local/UseitemInfos", "LOCAL"));

    // Neither a wrong record type nor a single bad cell leaves a partly filled table: row A of
    // RoboPartInfos is fine, yet the whole table stays empty.
    EXPECT_FALSE(Player().SkillInfos);
    EXPECT_FALSE(Player().RoboPartInfos);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "roboPart_Infos[1].partType: unknown enum name \"Arm_Lft\""));
    const std::vector<std::string> missing = MissingTables(log);
    // 19 tables less the two that loaded. The wrong record and the broken asset count as missing
    // too, the broken one on top of the error for its cell.
    EXPECT_EQ(missing.size(), 17u);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "SkillInfos"), 1);

    // Unloading destroys the tables, and the account's reference turns false by itself instead of
    // pointing at a dead object.
    RoboResources::UnLoadBundle("local");
    EXPECT_FALSE(Player().UseitemInfos);
}

// A bundle that was never registered gives the same 19 error lines as one without tables, and the
// load still runs to its end.
TEST_F(LoadLocalFileTest, WithoutTheLocalBundleEveryTableStaysEmpty) {
    Player().LoadLocalFile();
    EXPECT_FALSE(Player().RoboPartInfos);
    EXPECT_FALSE(Player().HardModeStageInfo);
    EXPECT_EQ(MissingTables(log).size(), 19u);
}

class AccountLevelTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // need_exp is the total at which a level starts, so level 3 covers 250 to 499. The second
        // list has a row for each stage and a column for each chapter; columns left out of a row
        // read as 0.
        SetTable(Player().UserLevelInfos, R"({
          "Entities_NeedExp": [{"level": 1, "need_exp": 0}, {"level": 2, "need_exp": 100},
                               {"level": 3, "need_exp": 250}, {"level": 4, "need_exp": 500}],
          "Entities_Exp": [{"stage": 1, "chapter1": 5, "chapter8": 40}, {"stage": 2, "chapter2": 7}]})",
                 "C_User_00_UserLevel");
    }
};

TEST_F(AccountLevelTest, LevelsFromTotalsAndExperienceFromStages) {
    struct Case {
        const char* what;
        int got, expected;
    };
    // MaxLevelCheck changes its argument in place, so both calls must come before the case table
    // copies the values. The cap is the start of the last level: 600 becomes 500, while 300 stays.
    int capped = 600, under = 300;
    Player().MaxLevelCheck(capped);
    Player().MaxLevelCheck(under);
    // The stage argument is a row index from 0 and the chapter a number from 1: (2, 1) reads
    // chapter2 of the second row, 7. A chapter outside 1 to 8 or a stage past the rows gives 0,
    // and a total beyond the last level stays at level 4.
    const Case cases[] = {
        {"level of 0", Player().CalculationUserLevel(0), 1},
        {"level of 99", Player().CalculationUserLevel(99), 1},
        {"level of 100", Player().CalculationUserLevel(100), 2},
        {"level of 499", Player().CalculationUserLevel(499), 3},
        {"level of 9999", Player().CalculationUserLevel(9999), 4},
        {"cap of 600", capped, 500},
        {"cap of 300", under, 300},
        {"start of level 3", Player().GetUserLevelExp(3), 250},
        {"start of level 7", Player().GetUserLevelExp(7), 0},
        {"chapter 1 stage 0", Player().GetClearUserLevelExp(1, 0), 5},
        {"chapter 8 stage 0", Player().GetClearUserLevelExp(8, 0), 40},
        {"chapter 2 stage 1", Player().GetClearUserLevelExp(2, 1), 7},
        {"chapter 9", Player().GetClearUserLevelExp(9, 0), 0},
        {"chapter 0", Player().GetClearUserLevelExp(0, 0), 0},
        {"stage past the table", Player().GetClearUserLevelExp(1, 5), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // The stage past the table is logged with the index that was asked for, 5, while the table has
    // two rows.
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "C_User_00_UserLevel.Entities_Exp[5]: no such row"));

    // A total below every row is level 1 too.
    Player().UserLevelInfos->Entities_NeedExp.front().need_exp = 10;
    EXPECT_EQ(Player().CalculationUserLevel(3), 1);
}

TEST_F(AccountLevelTest, WithoutTheTableTheFallbacksHold) {
    // With no table there is no last level to cap at, so 700 stays 700 where the table above would
    // have cut it to 500. The other helpers fall back to level 1 and 0 experience.
    Player().UserLevelInfos.Reset();
    int total = 700;
    Player().MaxLevelCheck(total);
    EXPECT_EQ(total, 700);
    EXPECT_EQ(Player().CalculationUserLevel(700), 1);
    EXPECT_EQ(Player().GetUserLevelExp(2), 0);
    EXPECT_EQ(Player().GetClearUserLevelExp(1, 0), 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "C_User_00_UserLevel is not loaded"));
}

// Each test begins with the small item tables of the fixtures; the names, ranks and ratios
// expected below come from their rows.
class DropItemTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        LoadItemTables(Player());
    }
};

TEST_F(DropItemTest, PartsAndUsableItemsFromTheDropMap) {
    auto weapon = Player().CreateDropItem(ItemID::Itm_Wp_N_LGun, 5);
    ASSERT_NE(weapon, nullptr);
    const RoboPart* part = weapon->Get<RoboPart>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->itemName, "Cha_AL_LaserGun01");
    EXPECT_TRUE(part->isMark);
    EXPECT_EQ(part->itemValue, 1);  // the count is not used for parts
    EXPECT_EQ(part->itemLevel, 1);
    // A Normal part has no rolled options but still carries its Rank entry with 0. The rarity is
    // kept as an option, and the entry stands first in the list.
    EXPECT_EQ(*part->itemOptions, std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 0, "")});

    auto body = Player().CreateDropItem(ItemID::Itm_BD_R_Soul_MK2, 1);
    ASSERT_NE(body, nullptr);
    // Only a lower bound and the first entry are checked, because the options after Rank are
    // rolled and the generator is not seeded here.
    ASSERT_GE(body->itemOptions->size(), 2u);
    EXPECT_EQ(body->itemOptions->front(), ItemOption::Create(ItemOptionKey::Rank, 2, ""));
    EXPECT_EQ(body->Get<RoboPart>()->GetRoboPartRarity(), RoboPartRarity::Rare);
    EXPECT_EQ(body->Get<RoboPart>()->Rarity_Health, 50);

    auto gold = Player().CreateDropItem(ItemID::Value_ACC_N_Gold, 300);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->Get<UseItem>()->ItemID, ItemID::Value_ACC_N_Gold);
    EXPECT_EQ(gold->itemName, "Gold");
    // Unlike a part, a use item takes the count that was passed in.
    EXPECT_EQ(gold->itemValue, 300);
    EXPECT_TRUE(gold->isMark);

    auto card = Player().CreateDropItem(ItemID::Itm_UP_N_Katie_IDCard_S, 1);
    ASSERT_NE(card, nullptr);
    // An ID card names its pilot in the text of one option and the rank in the number of another.
    EXPECT_EQ(card->FindOptionKey(ItemOptionKey::PilotName)->ValueStr, "Katie");
    EXPECT_EQ(card->FindOptionKey(ItemOptionKey::Rank)->Value, 3);
}

TEST_F(DropItemTest, IdentifiersThatMakeNoItem) {
    // This case comes first because it must stay silent: the error count of 0 could not be checked
    // after the calls below, which do log.
    EXPECT_EQ(Player().CreateDropItem(ItemID::Itm_SHOP_N_ColorSpray, 1), nullptr);  // a use row of type None
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // An identifier without a usable row gives null and an error that names it, whereas the None
    // row above gives null quietly.
    EXPECT_EQ(Player().CreateDropItem(ItemID::Itm_SHOP_N_Replay, 1), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Itm_SHOP_N_Replay 드롭아이템 생성 에러!"));

    // A row naming a part definition that does not exist.
    EXPECT_EQ(Player().CreateDropItem(ItemID::Itm_PET_A_LaserBot, 1), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "D_DropItemInfo.Entities_RoboParts[3].model: no part definition \"Pet_Nowhere\""));

    // A missing drop table is reported by name and gives null too, even for gold, which worked
    // with the table loaded.
    Player().DropItemInfo.Reset();
    EXPECT_EQ(Player().CreateDropItem(ItemID::Value_ACC_N_Gold, 1), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "D_DropItemInfo is not loaded"));
}

class OptionRollTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        LoadItemTables(Player());
    }
    // Prints the options in the order they were rolled, with key and number only, so one string
    // comparison checks the choice, the order and the values.
    static std::string Show(const std::vector<ItemOption>& options) {
        std::string out;
        for (const ItemOption& o : options)
            out += (out.empty() ? "" : ", ") + std::string(engine::EnumName(o.Key)) + " " +
                   std::to_string(o.Value);
        return out;
    }
};

TEST_F(OptionRollTest, SeededRollsMatchTheirHandCheckedDraws) {
    // Replaces the common list with one small enough to follow by hand. Its critical entry can
    // never be taken here: the arm's own critical comes first, so the 4 in the results is from the
    // arm's list and not from 5~9.
    SetTable(Player().OptionInfos, R"({"Entities_Stat": [
        {"optiontype": "attack_speed", "epic": "3~6"},
        {"optiontype": "trap_free", "epic": "1"},
        {"optiontype": "health", "epic": "10~20"},
        {"optiontype": "evasion", "epic": ""},
        {"optiontype": "critical", "epic": "5~9"}]})");
    // An Epic arm. Draws in order: the count (above 49: four options), the first option from the arm's own
    // list (critical, its one entry), then a pick among the common entries still open with an Epic value
    // (critical is held, evasion has none) and that entry's value.
    // Seed 2 draws 75; pick 0 of [attack_speed, trap_free, health], value 4 of 3~6; pick 0 of
    // [trap_free, health]; pick 0 of [health], value 16 of 10~20.
    engine::Random::Game().Seed(2);
    auto options = Player().GetItemOptions(RoboPartType::Arm_Right, RoboPartRarity::Epic);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(Show(*options), "critical 4, attack_speed 4, trap_free 1, health 16");
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Epic, 옵션 갯수 :4"));

    // Seed 3 draws 8 (three options); pick 2 of the three, value 12 of 10~20; pick 0 of
    // [attack_speed, trap_free], value 5 of 3~6.
    engine::Random::Game().Seed(3);
    options = Player().GetItemOptions(RoboPartType::Arm_Right, RoboPartRarity::Epic);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(Show(*options), "critical 4, health 12, attack_speed 5");
}

TEST_F(OptionRollTest, CountsAndKindsWithoutOptions) {
    auto normal = Player().GetItemOptions(RoboPartType::Body, RoboPartRarity::Normal);
    // An empty list and no list mean different things: a Normal part rolls successfully and gets
    // no options, while Pet2 has no option data and gives no value at all.
    ASSERT_TRUE(normal.has_value());
    EXPECT_TRUE(normal->empty());

    EXPECT_FALSE(Player().GetItemOptions(RoboPartType::Pet2, RoboPartRarity::Rare).has_value());

    // High: one option, from the leg's own list with its high value.
    std::set<std::string> seen;
    // Many rolls so that both entries of the leg's list turn up. The set drops repeats, and the
    // comparison after the loop also fails if some other option or value was rolled.
    for (int i = 0; i < 40; ++i) {
        auto high = Player().GetItemOptions(RoboPartType::Leg, RoboPartRarity::High);
        ASSERT_TRUE(high.has_value());
        ASSERT_EQ(high->size(), 1u);
        seen.insert(Show(*high));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"move_speed 7", "evasion 3"}));
}

TEST_F(OptionRollTest, LaterOptionsNeedAValueForTheRarity) {
    // Body, Epic: after the first option only def_melee, attack_speed and trap_free are open (health and
    // healingheart have no Epic value). With def_melee first, a fourth option finds nothing and the part
    // keeps three.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // Fixed seeds try many paths through the roll yet give the same run each time.
        engine::Random::Game().Seed(seed);
        auto options = Player().GetItemOptions(RoboPartType::Body, RoboPartRarity::Epic);
        ASSERT_TRUE(options.has_value());
        // Three is the least an Epic part ends with here, whether the count drawn was three or a
        // fourth option found no candidate.
        ASSERT_GE(options->size(), 3u);
        std::set<ItemOptionKey> kinds;
        for (size_t i = 0; i < options->size(); ++i) {
            kinds.insert((*options)[i].Key);
            // The first option is left out of the check because it is drawn from the part's own
            // list and not from the filtered candidates.
            if (i > 0) {
                EXPECT_NE((*options)[i].Key, ItemOptionKey::health);
                EXPECT_NE((*options)[i].Key, ItemOptionKey::healingheart);
            }
        }
        // The set holds each kind once, so a repeated kind would make it smaller than the list.
        EXPECT_EQ(kinds.size(), options->size()) << "an option kind was rolled twice";
    }
}

TEST_F(OptionRollTest, MalformedValueFailsTheRollAndNamesTheCell) {
    // The four texts are the values for High, Rare, Epic and Legend, so only a Legend roll meets
    // the malformed one. With a single row in the list, the first option is sure to use it.
    Player().RoboPartInfos->leg_data.Entities_Basic_Option = {
        {ItemOptionKey::evasion, "3", "4", "5", "oops"}};
    EXPECT_FALSE(Player().GetItemOptions(RoboPartType::Leg, RoboPartRarity::Legend).has_value());
    EXPECT_TRUE(
        Logged(engine::LogLevel::Error,
               "옵션 수치 변환 에러 : oops (RoboPartInfos.leg_data.Entities_Basic_Option[0].legend)"));
    // A drop of that part is not made.
    EXPECT_EQ(Player().CreateDropItem(ItemID::Itm_LEG_L_Soul, 1), nullptr);
}

TEST_F(OptionRollTest, ValuesAndCandidatesByRarity) {
    // One value for each of High, Rare, Epic and Legend, so a single row shows a plain number, a
    // range, a number beyond 32 bits and a text that is no number.
    const PartOption_Stat stat{ItemOptionKey::damage, "5", "5~8", "5000000000", "oops"};
    struct Case {
        RoboPartRarity rarity;
        bool ok;
        std::set<int64_t> values;
    };
    const Case cases[] = {
        {RoboPartRarity::Normal, true, {0}},  // no column: left as the caller set it
        {RoboPartRarity::High, true, {5}},          {RoboPartRarity::Rare, true, {5, 6, 7}},
        {RoboPartRarity::Epic, true, {5000000000}},  // values are 64-bit
        {RoboPartRarity::Legend, false, {0}},
    };
    for (const Case& c : cases) {
        std::set<int64_t> values;
        // Repeated so that the range shows all its values. The upper end is not included: 5~8
        // gives 5, 6 and 7.
        for (int i = 0; i < 100; ++i) {
            // Set to 0 before each call, so the 0 expected for Normal and Legend shows that
            // neither the missing column nor the failed parse wrote to it.
            int64_t value = 0;
            EXPECT_EQ(Player().ParseValue(c.rarity, stat, value), c.ok);
            values.insert(value);
        }
        EXPECT_EQ(values, c.values) << NameOf(c.rarity);
    }
    int64_t parsed = 0;
    EXPECT_TRUE(Player().ParseValue(std::string("12"), parsed));
    EXPECT_EQ(parsed, 12);
    EXPECT_TRUE(Player().ParseValue(std::string(""), parsed));  // an empty cell leaves the value
    EXPECT_EQ(parsed, 12);

    // A kind in both lists is a candidate twice; held kinds and High rolls give none.
    const std::vector<PartOption_Stat> list = {{ItemOptionKey::damage, "1", "2", "3", "4"},
                                               {ItemOptionKey::trap_free, "1", "", "1", ""}};
    // Holds pointers into the option list, so the list must outlive it. CheckOptionToAddList
    // appends and does not clear, which is why the two Rare calls leave damage in it twice and why
    // it is cleared between the checks.
    std::vector<const PartOption_Stat*> candidates;
    Player().CheckOptionToAddList(list, {}, RoboPartRarity::Rare, candidates);
    Player().CheckOptionToAddList(list, {}, RoboPartRarity::Rare, candidates);
    EXPECT_EQ(candidates.size(), 2u);
    candidates.clear();
    // Damage is already held and drops out; trap_free has an Epic value and stays. In the Rare
    // calls above it was trap_free that dropped out, for its empty Rare value.
    Player().CheckOptionToAddList(list, {ItemOption::Create(ItemOptionKey::damage, 1, "")},
                                  RoboPartRarity::Epic, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0]->optiontype, ItemOptionKey::trap_free);
    candidates.clear();
    // Both entries have a High value and still none is added: a High part gets its single option
    // from its own list and needs no later candidates.
    Player().CheckOptionToAddList(list, {}, RoboPartRarity::High, candidates);
    EXPECT_TRUE(candidates.empty());

    const auto all = Player().GetPartTypeOptions(RoboPartType::Arm_Right);
    ASSERT_TRUE(all.has_value());
    // The order matters to the seeded rolls as well, since a draw picks a candidate by its
    // position.
    ASSERT_EQ(all->size(), 4u);  // the arm's own entry first, then the three common ones
    EXPECT_EQ((*all)[0].optiontype, ItemOptionKey::critical);
    EXPECT_EQ((*all)[1].optiontype, ItemOptionKey::attack_speed);
    EXPECT_FALSE(Player().GetPartTypeOptions(RoboPartType::Pet2).has_value());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "옵션 데이터 없음"));
}

}  // namespace
}  // namespace korvane_test
