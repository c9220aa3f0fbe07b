// Rows taken by position and the small computations that live on the tables.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/engine.h"
#include "game/battle/play_manager.h"
#include "game/data/item_manager.h"
#include "game/framework/utility_tool.h"
#include "table_fixtures.h"

namespace korvane_test {
namespace {

using namespace Infos;

class TableRowsTest : public TableTest {};

TEST_F(TableRowsTest, PositionalRowsAndTheirFallbacks) {
    // The second row leaves out stage3 to stage49, so the result also shows that a missing key
    // reads as 0 and that the list has all 50 stages however few keys the row holds.
    auto drops = LoadTable<D_DropStageTable>(R"({"Entities_DropSkillInfos": [
        {"chapter": 1, "stage1": 1, "stage50": 9}, {"chapter": 2, "stage1": 2, "stage2": 3, "stage50": 7}]})");
    const std::vector<int> second = drops->GetChapterSkillCount(2);  // row chapter - 1
    ASSERT_EQ(second.size(), 50u);
    EXPECT_EQ(second[0], 2);
    EXPECT_EQ(second[1], 3);
    EXPECT_EQ(second[2], 0);
    EXPECT_EQ(second[49], 7);
    // Chapter 3 asks for index 2 of a table with two rows. The answer is an empty list, not fifty
    // zeros, and the error names the table, the field and the index that missed.
    EXPECT_TRUE(drops->GetChapterSkillCount(3).empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "D_DropStageTable.Entities_DropSkillInfos[2]: no such row"));

    auto levels = LoadTable<C_BattleLevelExp>(R"({"Entities_BattleLevelExps": [
        {"level": 0}, {"level": 1, "chapter1": 10, "chapter3": 30, "chapter8": 80}]})");
    struct Case {
        int chapter, level, expected;
    };
    // Three kinds of answer come back: the cell when level and chapter both exist, -1 when the
    // level has no row (level 2), and 0 when the row exists but the chapter is 0 or 9, or the cell
    // was left out as for level 0. A caller can thus tell a missing level from a level that costs
    // nothing.
    for (const Case& c :
         {Case{3, 1, 30}, Case{8, 1, 80}, Case{1, 0, 0}, Case{3, 2, -1}, Case{9, 1, 0}, Case{0, 1, 0}})
        EXPECT_EQ(levels->GetBattleLevelExp(c.chapter, c.level), c.expected) << c.chapter << "/" << c.level;
}

TEST_F(TableRowsTest, RankingCoinsGrowPastTheLastRankedRow) {
    std::string rows;
    // Ten rows of 10 to 100 coins: stage n is worth n x 10, and the last ranked row holds 100.
    for (int i = 1; i <= 10; ++i)
        rows += std::string(i > 1 ? "," : "") + "{\"rankingCoinCount\": " + std::to_string(i * 10) + "}";
    auto chapters = LoadTable<ChapterInfo>("{\"globalChapters\": [" + rows + "]}");
    EXPECT_EQ(chapters->GetRankingCoinCount(3), 30);
    EXPECT_EQ(chapters->GetRankingCoinCount(10), 100);
    EXPECT_EQ(chapters->GetRankingCoinCount(12), 140);  // (0.2 x 2 + 1) x 100
    // At stage 20 the growth is back to nothing: 100 coins, the same as stage 10, and not (0.2 x
    // 10 + 1) x 100 = 300.
    EXPECT_EQ(chapters->GetRankingCoinCount(20), 100);
    // Stage 0 lies before the first row, so it gives no coins and logs an error that names the
    // stage.
    EXPECT_EQ(chapters->GetRankingCoinCount(0), 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "no ranking coins for stage 0"));
}

TEST_F(TableRowsTest, CharacterEventsFollowTheirRows) {
    auto rewards = LoadTable<Total_Reward>(R"({
      "broker_EventRatios": [{"chapter": 1, "eventStage": 4, "onRatio": 100}, {"chapter": 1, "eventStage": 5, "onRatio": 0}],
      "ray_EventRatios": [{"chapter": 2, "eventStage_min": 2, "eventStage_max": 4, "onRatio": 100}],
      "broker_ProductPays": [{"rewardRarityType": "Epic", "core": 30, "gold": 900}],
      "broker_Reawrds_High": [{"itemID": "Itm_UP_N_Stamp", "percent": 100, "count": 1}]})");
    // The answers are random draws against onRatio, and ratios of 100 and 0 make them certain.
    // Fifty rounds would catch a comparison that now and then lets a 0 through or turns a 100
    // down.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(rewards->IsBrokerReward(1, 4));
        EXPECT_FALSE(rewards->IsBrokerReward(1, 5));
        // The broker has no row for chapter 2, which counts as no event.
        EXPECT_FALSE(rewards->IsBrokerReward(2, 4));
        // Both ends of the ray's stage range belong to it: stages 2 and 4 are in, 1 and 5 are out.
        EXPECT_FALSE(rewards->IsRayReward(2, 1));
        EXPECT_TRUE(rewards->IsRayReward(2, 2));
        EXPECT_TRUE(rewards->IsRayReward(2, 4));
        EXPECT_FALSE(rewards->IsRayReward(2, 5));
    }
    // The rarity Rare is served from the High list. Comparing addresses shows that the table hands
    // out its own list and not a copy, so the pointer is good only as long as the table lives. A
    // rarity value without a list gives null.
    EXPECT_EQ(rewards->GetRewardByChapterRarity(RoboPartRarity::Rare), &rewards->broker_Reawrds_High);
    EXPECT_EQ(rewards->GetRewardByChapterRarity(static_cast<RoboPartRarity>(5)), nullptr);

    // The currency is drawn at random and the price follows from it: 30 for Core, 900 for Gold,
    // both from the Epic row. A hundred draws are plenty for both kinds to turn up.
    std::set<BrokerCost> kinds;
    for (int i = 0; i < 100; ++i) {
        int cost = 0;
        const BrokerCost kind = rewards->GetCostType(RoboPartRarity::Epic, cost);
        EXPECT_EQ(cost, kind == BrokerCost::Core ? 30 : 900);
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds, (std::set<BrokerCost>{BrokerCost::Core, BrokerCost::Gold}));
    // The 5 is there to be overwritten: a rarity without a price row gives None and sets the out
    // parameter to 0, so no stale price is left with the caller.
    int cost = 5;
    EXPECT_EQ(rewards->GetCostType(RoboPartRarity::Legend, cost), BrokerCost::None);
    EXPECT_EQ(cost, 0);
}

TEST_F(TableRowsTest, WeightedPicksFollowTheirPercentWeights) {
    // The picks are the exact set of indices that many draws must hit. Weights are percentages of
    // 100, not shares of their own sum, and the last index takes whatever they leave over. That is
    // why {0, 0} gives index 1 although its weight is 0.
    const struct {
        std::vector<float> weights;
        std::set<int> picks;
    } cases[] = {
        {{30, 30, 40}, {0, 1, 2}},
        {{0, 100, 0}, {1}},
        {{100}, {0}},
        {{10, 10}, {0, 1}},  // a draw above the total goes to the last index
        {{0, 0}, {1}},
    };
    for (const auto& c : cases) {
        std::map<int, int> counts;
        for (int i = 0; i < 2000; ++i) counts[UtilityTool::Get().ExportRandomValue(c.weights)]++;
        std::set<int> picks;
        // An index enters the map only when it is drawn, so the keys alone are the set of picks.
        for (const auto& [index, n] : counts) picks.insert(index);
        EXPECT_EQ(picks, c.picks) << ::testing::PrintToString(c.weights);
        if (c.weights.size() == 2 && c.weights[0] == 10) {
            // Of 2000 draws, 10 in 100 makes 200 expected for index 0. The standard deviation is
            // about 13, so a margin of 60 fails on a wrong weight but hardly ever on bad luck.
            EXPECT_NEAR(counts[0], 200, 60);  // 10 in 100; the other 90 go to the last index
        }
    }
    // Without weights there is no index to give, so the answer is -1. Callers must check for it
    // before they use the result as a position.
    EXPECT_EQ(UtilityTool::Get().ExportRandomValue({}), -1);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "ExportRandomValue: no weights"));
}

// Broker offers hold real items, which are made from the player's item tables, so those are loaded
// before each test. The engine is reset at both ends because a test may set fields on a manager,
// such as the battle's chapter, that must not reach the next one.
class BrokerTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        engine::Engine::Get().Reset();
        LoadItemTables(Player());
    }
    // Undoes the set-up in reverse: the engine's objects go while what the base fixture prepared
    // is still there.
    void TearDown() override {
        engine::Engine::Get().Reset();
        TableTest::TearDown();
    }
};

TEST_F(BrokerTest, OffersDrawOneRarityThenItsGoodsPricedAndDiscounted) {
    // Prices and counts list their rarities in different orders, so a lookup by position instead
    // of by rewardRarityType would show as a wrong price or count. Epic has a draw ratio in
    // chapter 3 but no price, count or goods, which serves the failing case at the end.
    auto rewards = LoadTable<Total_Reward>(R"({
      "broker_SaleRatios": [{"saleType": "Sale20", "ratio": 75}, {"saleType": "None", "ratio": 25}],
      "broker_ProductPays": [{"rewardRarityType": "Rare", "core": 30, "gold": 900},
                             {"rewardRarityType": "Normal", "core": 3, "gold": 90}],
      "broker_ProductCounts": [{"rewardRarityType": "Normal", "count": 2}, {"rewardRarityType": "Rare", "count": 4}],
      "broker_ProductRatios": [{"chapter": 1, "rare": 100}, {"chapter": 2, "normal": 50, "rare": 50},
                               {"chapter": 3, "epic": 100}],
      "broker_Reawrds_Normal": [{"itemID": "Itm_UP_N_Stamp", "percent": 100, "count": 3}],
      "broker_Reawrds_High": [{"itemID": "Value_ACC_N_Gold", "percent": 60, "count": 500},
                              {"itemID": "Itm_BD_R_Soul_MK2", "percent": 40, "count": 1}],
      "broker_Reawrds_Rare": [{"itemID": "Itm_LEG_L_Soul", "percent": 100, "count": 1}]})");

    // Rare draws the High goods (never the Rare list), four of them.
    std::set<std::string> goods;
    std::map<SaleType, int> sales;
    for (int run = 0; run < 50; ++run) {
        const std::vector<BrokerRewardInfo> offers = rewards->GetRandBrokerRewards(1);
        ASSERT_EQ(offers.size(), 4u);
        for (const BrokerRewardInfo& offer : offers) {
            ASSERT_NE(offer.item, nullptr);
            // Name and amount go into one string, so a right item with a wrong count fails as
            // well.
            goods.insert(offer.item->itemName + " x" + std::to_string(offer.item->itemValue));
            // The price is the full one even for an offer on sale: a Sale20 offer still says 30 or
            // 900, and the discount travels beside it in saleType for the reader of the offer to
            // apply.
            EXPECT_EQ(offer.costVale, offer.costKey == BrokerCost::Core ? 30 : 900);
            sales[offer.saleType]++;
        }
    }
    EXPECT_EQ(goods, (std::set<std::string>{"Gold x500", "Body_Soul_MK2 x1"}));
    // The size has to be checked before the two lookups below, because operator[] would add a sale
    // type that was never drawn and make the size 2 anyway.
    EXPECT_EQ(sales.size(), 2u);
    // Fifty runs of four offers make 200 draws. At 75 to 25 about 150 of them are Sale20, far
    // enough from 50 for a plain comparison.
    EXPECT_GT(sales[SaleType::Sale20], sales[SaleType::None]);

    // One rarity for the whole offer: two Normal goods or four High ones, never a mix.
    std::set<size_t> sizes;
    for (int run = 0; run < 50; ++run) {
        const auto offers = rewards->GetRandBrokerRewards(2);
        sizes.insert(offers.size());
        for (const auto& offer : offers) {
            // Both sides of the equality are conditions, so it fails for a Stamp in an offer of
            // four as well as for anything but a Stamp in an offer of two.
            EXPECT_EQ(offer.item->itemName == "Stamp", offers.size() == 2) << offer.item->itemName;
        }
    }
    EXPECT_EQ(sizes, (std::set<size_t>{2, 4}));

    // Rows the draw needs are missing: nothing offered, and the miss is said.
    EXPECT_TRUE(rewards->GetRandBrokerRewards(9).empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "no row for chapter 9"));
    // Here the chapter's row exists and draws Epic for certain. The offer fails one step later, at
    // the rows for that rarity, and the error names the rarity instead of the chapter.
    EXPECT_TRUE(rewards->GetRandBrokerRewards(3).empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "no row for rarity Epic"));
    // A table without sale ratios sells at full price.
    EXPECT_EQ(LoadTable<Total_Reward>("{}")->GetSaleType(), SaleType::None);
}

TEST_F(BrokerTest, TheSupplyRewardByItsKindsWeights) {
    // The three charges differ, so the value that comes back tells which row was read.
    SetTable(Player().PilotInfos, R"({"pilotLocalInfos": {"Entities_Skill_Cost": [
        {"chapter": 0, "charge1": 1}, {"chapter": 1, "charge1": 10}, {"chapter": 2, "charge1": 20}]}})");
    // GetJakieReward takes no chapter and reads it from the PlayManager, so it must be set before
    // the first draw.
    Managers::PlayManager::GetManager()->chapter = 2;
    // An empty table is enough, since neither the weights of the kinds nor their values come from
    // its rows.
    const auto rewards = LoadTable<Total_Reward>("{}");
    std::map<JackieRewardType, std::set<int>> values;
    std::map<JackieRewardType, int> counts;
    for (int i = 0; i < 4000; ++i) {
        const auto [kind, value] = rewards->GetJakieReward();
        values[kind].insert(value);
        counts[kind]++;
    }
    EXPECT_EQ(values[JackieRewardType::HealingHeart], (std::set<int>{1, 2}));
    EXPECT_EQ(values[JackieRewardType::Gold_Exp], (std::set<int>{100}));
    EXPECT_EQ(values[JackieRewardType::SkillGage], (std::set<int>{20}));  // the battle's chapter's row
    EXPECT_EQ(values[JackieRewardType::Skill_ExtraLife], (std::set<int>{1}));
    // The expected counts are 70, 25, 4 and 1 percent of 4000 draws. Each margin is more than four
    // standard deviations wide, for instance 30 against about 6.3 for the extra life, so chance
    // alone will hardly break them.
    EXPECT_NEAR(counts[JackieRewardType::HealingHeart], 2800, 150);
    EXPECT_NEAR(counts[JackieRewardType::Gold_Exp], 1000, 150);
    EXPECT_NEAR(counts[JackieRewardType::SkillGage], 160, 60);
    EXPECT_NEAR(counts[JackieRewardType::Skill_ExtraLife], 40, 30);
}

TEST_F(TableRowsTest, RouletteDrawsOnlyOptionsNotRemoved) {
    auto roulette = LoadTable<BattleRouletteInfos>(
        R"({"battleOptions": [{"optionName": "Atk"}, {"optionName": "Def"}, {"optionName": "Hp"}]})");
    const BattleOption* atk = roulette->FindBattleOption("Atk");
    const BattleOption* hp = roulette->FindBattleOption("Hp");
    // With two of the three options taken out, the random draw has one possible answer. The
    // options to leave out are given as the table's own pointers, as FindBattleOption returns
    // them.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(roulette->GetRandBattleOption({atk, hp})->optionName, "Def");
    // Once every option is removed the draw gives null, which callers must check before reading a
    // name.
    EXPECT_EQ(roulette->GetRandBattleOption({atk, hp, roulette->FindBattleOption("Def")}), nullptr);
}

TEST_F(TableRowsTest, DispatchBonusIsTheSlashListEntryOfTheRank) {
    auto dispatch = LoadTable<Time_Reward>(R"({"Entities_FieldAddReward_Pilots": [
        {"pilotName": "Juin", "addGold": "5/10/15/20/25", "addCore": "3", "addExp": "1/x"}]})");
    // The rank is a position in the list counted from 0: B_Rank takes entry 1, which is 10, and
    // SS_Rank takes entry 4, which is 25.
    EXPECT_EQ(dispatch->GetAddPilotReward("Juin", PilotRank::B_Rank, FieldAddRewardType::AddGold), 10);
    EXPECT_EQ(dispatch->GetAddPilotReward("Juin", PilotRank::SS_Rank, FieldAddRewardType::AddGold), 25);
    EXPECT_EQ(dispatch->GetAddPilotReward("Juin", PilotRank::B_Rank, FieldAddRewardType::AddCore),
              0);  // not a list
    // Pilot names are matched with their case, and a name without a row gives no bonus.
    EXPECT_EQ(dispatch->GetAddPilotReward("juin", PilotRank::B_Rank, FieldAddRewardType::AddGold), 0);
    EXPECT_EQ(dispatch->GetAddPilotReward("Juin", PilotRank::B_Rank, static_cast<FieldAddRewardType>(9)), 0);
    // C_Rank would take the first entry, a valid 1, yet the answer is 0: one unreadable entry
    // voids the whole list, and the error names the row and the field.
    EXPECT_EQ(dispatch->GetAddPilotReward("Juin", PilotRank::C_Rank, FieldAddRewardType::AddExp), 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Time_Reward.Entities_FieldAddReward_Pilots[0].addExp"));
}

TEST_F(TableRowsTest, LayoutEntryCopyAndMonsterClone) {
    auto entry = LoadTable<ObjectInfo>(R"({"name": "Gate", "type": "Trap", "pos": [[1, 2, 3], [4, 5, 6]],
        "waitTime": 2.5, "loopCount": 3, "target": true, "prefabs": ["Prefabs/A", ""],
        "monsterOverrides": [null, {"prototypeName": "Bot", "Hp": 50, "BossMonster": true, "patternIdx": 2}]})");
    // Set to something other than 0, so that the 0 in the copy further down shows the field is not
    // carried over.
    entry->OrderIdx = 2;
    const ObjectInfo copy = entry->Copy();
    EXPECT_EQ(copy.name, "Gate");
    EXPECT_EQ(copy.type, ObjectType::Trap);
    EXPECT_EQ(copy.pos, entry->pos);
    EXPECT_EQ(copy.prefabs, entry->prefabs);
    // The overrides are shared, so changing a monster through the copy changes it in the entry
    // too. The null at index 0 keeps its place in the list, which is why the monster sits at index
    // 1.
    EXPECT_EQ(copy.monsterOverrides[1], entry->monsterOverrides[1]);  // the same record
    EXPECT_EQ(copy.waitTime, 2.5f);
    EXPECT_EQ(copy.loopCount, 3);
    // Copy leaves out target and OrderIdx: the entry has true and 2, the copy has the defaults.
    // Code that needs them in a copy has to set them itself.
    EXPECT_FALSE(copy.target);
    EXPECT_EQ(copy.OrderIdx, 0);

    // Clone makes a new record with the prototype name and Hp. BossMonster and patternIdx go back
    // to false and -1, although the source holds true and 2.
    const auto clone = entry->monsterOverrides[1]->Clone();
    EXPECT_EQ(clone->prototypeName, "Bot");
    EXPECT_EQ(clone->Hp, 50);
    EXPECT_FALSE(clone->BossMonster);
    EXPECT_EQ(clone->patternIdx, -1);

    BaseStageInfo layout;
    StageInfo& asBase = layout;
    // Get is a checked downcast: it gives the same object when the layout is of the asked type and
    // null otherwise.
    EXPECT_EQ(asBase.Get<BaseStageInfo>(), &layout);
    EXPECT_EQ(asBase.Get<WaveStageInfo>(), nullptr);
}

class RewardItemsTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        LoadItemTables(Player());
        // One row for each level: a level 1 part has paid row 0, and a level 2 part has paid rows
        // 0 and 1.
        SetTable(Player().UpgradeCostInfos,
                 R"({"Entities_PartUpgrade": [{"memory": 4, "coin": 100}, {"memory": 6, "coin": 50}]})");
        // The row is the rank, and the column is the kind of item. Each cell is a JSON object kept
        // as a string, from item name to count, hence the escaped quotes. The part_arm cell of row
        // 1 is malformed, for the case that logs it.
        SetTable(Player().DecompositionInfos, R"({"Entities_Decomposition_Reward": [
            {"part_weapon": "{\"Itm_UP_N_MemChip_WP\": 3, \"Itm_UP_N_Stamp\": 1}", "remuse": "{\"Value_ACC_N_Gold\": 10}"},
            {"part_body": "{\"Itm_UP_N_Stamp\": 2, \"Itm_SHOP_N_HeelingPack\": 5, \"Value_ACC_N_Gold\": 1}",
             "part_arm": "{oops", "idcard": "{\"Itm_ACC_N_Core\": 4}"}]})");
    }

    // Makes a part from its row in the loaded tables, so the name must exist there. The rank goes
    // in as an option, and the level is set on the finished part.
    std::shared_ptr<RoboPart> MakePart(const std::string& name, int rank, int level) {
        auto part = ItemManager::RoboPart_Create(
            false, Player().RoboPartInfos->FindRoboPartData(name),
            std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, rank, "")});
        part->itemLevel = level;
        return part;
    }

    // Writes a list as one string, in order, so that a single comparison covers kinds, counts and
    // order. Use items appear by their id and other items by their name.
    static std::string Show(const std::vector<std::shared_ptr<Item>>& items) {
        std::string out;
        for (const auto& item : items) {
            const UseItem* use = item->Get<UseItem>();
            out += (out.empty() ? "" : ", ") +
                   std::string(use ? engine::EnumName(use->ItemID) : item->itemName.c_str()) + " x" +
                   std::to_string(item->itemValue);
        }
        return out;
    }
};

TEST_F(RewardItemsTest, DecompositionGivesHalfTheLevelCostsAndTheRankCell) {
    const C_Decomposition& table = *Player().DecompositionInfos;
    // Level 1: row 0 costs 4 chips and 100 gold; the cell's chips join the half given back.
    EXPECT_EQ(Show(table.GetDecompositionInfo(*MakePart("Cha_AL_LaserGun01", 0, 1))),
              "Itm_UP_N_MemChip_WP x5, Value_ACC_N_Gold x50, Itm_UP_N_Stamp x1");
    // Level 2 sums both rows: 10 chips, 150 gold. The body's cell names two items that make equal gold.
    Player().DropItemInfo->Entities_UseItems.push_back(
        {ItemID::Itm_SHOP_N_HeelingPack, UseItemType::Gold, PilotRank::C_Rank, ""});
    // Half of 10 chips is 5, and half of 150 gold is 75. The healing pack has just been given a
    // Gold row, so its 5 and the cell's own 1 join that gold: 75 + 5 + 1 = 81 in one entry.
    EXPECT_EQ(Show(table.GetDecompositionInfo(*MakePart("Body_Soul_MK2", 1, 2))),
              "Itm_UP_N_MemChip_BD x5, Value_ACC_N_Gold x81, Itm_UP_N_Stamp x2");

    // The costs are read from the player at each call, so the same table answers differently from
    // here on. Half of 1 rounds down to 0: no gold entry appears, and the chips are the cell's 3
    // alone.
    SetTable(Player().UpgradeCostInfos, R"({"Entities_PartUpgrade": [{"memory": 1, "coin": 1}]})");
    EXPECT_EQ(Show(table.GetDecompositionInfo(*MakePart("Cha_AL_LaserGun01", 0, 1))),
              "Itm_UP_N_MemChip_WP x3, Itm_UP_N_Stamp x1");

    // A malformed cell is logged with its row and field and gives nothing.
    EXPECT_EQ(Show(table.GetDecompositionInfo(*MakePart("Arm_Soul", 1, 1))), "");
    // The costs are still 1 and 1, whose halves are 0, so the empty answer above shows that the
    // broken cell added nothing.
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "C_Decomposition.Entities_Decomposition_Reward[1].part_arm"));
}

TEST_F(RewardItemsTest, DecompositionOfUsableItemsByKindAndCardRank) {
    const C_Decomposition& table = *Player().DecompositionInfos;
    auto resume = ItemManager::UseItem_Create(
        false, Player().UseitemInfos->FindUseItemInfo(UseItemType::Resume), ItemID::Itm_UP_N_Juin_Resume, 1);
    // A resume is read from the remuse column, here in row 0.
    EXPECT_EQ(Show(table.GetDecompositionInfo(*resume)), "Value_ACC_N_Gold x10");
    auto card =
        ItemManager::UseItem_Create(false, Player().UseitemInfos->FindUseItemInfo(UseItemType::IDCard),
                                    ItemID::Itm_UP_N_Katie_IDCard_B, 1);
    // The B card takes row 1, the only row with an idcard cell.
    EXPECT_EQ(Show(table.GetDecompositionInfo(*card)), "Itm_ACC_N_Core x4");
    auto stamp = ItemManager::UseItem_Create(
        false, Player().UseitemInfos->FindUseItemInfo(UseItemType::Stamp), ItemID::Itm_UP_N_Stamp, 1);
    // A stamp has no column in the table, so it breaks down into nothing.
    EXPECT_EQ(Show(table.GetDecompositionInfo(*stamp)), "");
}

TEST_F(RewardItemsTest, AchievementAndMissionRewardsAsItems) {
    AchievementsData achievement;
    achievement.Gold = 500;
    achievement.Core = 0;
    achievement.Memory = 3;
    // Asked before the use-item table is there: no items, and none remembered.
    const engine::Ref<UseItemInfos> loaded = Player().UseitemInfos;
    Player().UseitemInfos.Reset();
    EXPECT_TRUE(achievement.GetRewardItems().empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "UseitemInfos is not loaded"));
    // The failed call above must not have stored its empty list, or the items would still be
    // missing now that the table is back.
    Player().UseitemInfos = loaded;
    const auto& items = achievement.GetRewardItems();
    // The amounts come out as items in this order, and the Core of 0 is left out instead of
    // becoming an item of count 0.
    EXPECT_EQ(Show(items), "Value_ACC_N_Gold x500, Itm_UP_N_MemChip_Pack x3");
    EXPECT_FALSE(items[0]->isMark);
    // The amounts are read when the list is first made. A change after that is not seen, so they
    // have to be set before the first successful call.
    achievement.Gold = 1;
    EXPECT_EQ(&achievement.GetRewardItems(), &items);  // made once
    EXPECT_EQ(Show(achievement.GetRewardItems()), "Value_ACC_N_Gold x500, Itm_UP_N_MemChip_Pack x3");

    DailyMission_Reward step;
    step.product = R"({"Itm_UP_N_Stamp": 2})";
    step.product_vip = R"({"Value_ACC_N_Gold": 300, "Nothing": 1, "Itm_ACC_N_Core": 5})";
    // The unknown name is skipped without losing the entries around it.
    EXPECT_EQ(Show(step.GetConvertItems(DailyMissionRewardType::BattlePass)),
              "Value_ACC_N_Gold x300, Itm_ACC_N_Core x5");
    EXPECT_EQ(Show(step.GetConvertItems(DailyMissionRewardType::Normal)), "Itm_UP_N_Stamp x2");
    // A reward type without products of its own, or one outside the enum, gives an empty list.
    EXPECT_TRUE(step.GetConvertItems(DailyMissionRewardType::ViewAdmob).empty());
    EXPECT_TRUE(step.GetConvertItems(static_cast<DailyMissionRewardType>(3)).empty());
    // Battle pass goods carry the mark, unlike the achievement items above.
    EXPECT_TRUE(step.GetConvertItems(DailyMissionRewardType::BattlePass)[0]->isMark);

    ProductElement package;
    package.productKey = Productkey::Pilot_Package_Rin;
    // The pilot's name cannot be cut out of the key: the key ends in Rin, the name is Lean.
    EXPECT_EQ(package.GetPilotPackage(), "Lean");
}

}  // namespace
}  // namespace korvane_test
