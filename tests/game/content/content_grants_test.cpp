// The free-grant limits of the backend (rules/grants.json) hold the largest single grant of every content
// source that pays through "PushItems": a chapter run's drops, gold and experience, the calendar, the daily
// missions, achievements, dispatch, the broker and the daily shop. Content that outgrows a limit fails here,
// naming the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "backend/functions/game_functions.h"
#include "backend/functions/item_functions.h"
#include "game/content/content_fixture.h"

namespace korvane_test {
namespace {

using namespace Infos;

// What one grant holds, in the terms of the limits: parts, per stackable kind, per counter, experience.
struct GrantSize {
    std::map<std::string, int64_t> amounts;  // "Parts", a use-item kind, a counter field or "UserLevel"
    void Add(const std::string& what, int64_t amount) { amounts[what] += amount; }
};

// The items as one grant: memory packs open into their chips as the grant opens them.
GrantSize SizeOf(std::vector<std::shared_ptr<Item>> items) {
    PlayerInfo::AddMemoryPackChips(items, PlayerInfo::Get().UseitemInfos.get());
    GrantSize size;
    for (const auto& item : items) {
        if (!item) continue;
        if (item->itemType == ItemType::RoboPart) {
            size.Add("Parts", 1);
            continue;
        }
        const UseItem* use = item->Get<UseItem>();
        const UseItemType type = use && use->info() ? use->info()->useItemType : UseItemType::None;
        if (type == UseItemType::Memory_Pack) continue;
        if (const char* counter = PlayerInfo::GrantCounterOf(type)) {
            size.Add(counter, item->itemValue);
        } else {
            size.Add(NameOf(type), item->itemValue);
        }
    }
    return size;
}

class ContentGrantsTest : public ContentTest {
protected:
    // The largest single grant of each amount, with the source that gives it.
    std::map<std::string, std::pair<int64_t, std::string>> largest;

    void Source(const std::string& where, const GrantSize& size) {
        for (const auto& [what, amount] : size.amounts) {
            auto& best = largest[what];
            if (amount > best.first) best = {amount, where};
        }
    }
    void Source(const std::string& where, const std::vector<std::shared_ptr<Item>>& items) {
        Source(where, SizeOf(items));
    }
};

TEST_F(ContentGrantsTest, TheFreeGrantLimitsHoldEverySourcesLargestGrant) {
    for (const auto& row : GameDataRows<DailyRewardFromJson>("DailyReward"))
        Source("calendar day " + std::to_string(row.day),
               {MakeItem(row.rewardKey1, row.rewardValue1, "DailyReward")});
    for (const auto& row : GameDataRows<DailyMission_Reward>("DailyMission_Reward"))
        for (auto kind : {DailyMissionRewardType::Normal, DailyMissionRewardType::ViewAdmob,
                          DailyMissionRewardType::BattlePass})
            Source("daily mission reward " + std::to_string(row.idx), row.GetConvertItems(kind));
    for (auto& row : GameDataRows<AchievementsData>("Achievements_0.1"))
        Source("achievement " + row.Type, row.GetRewardItems());
    for (const auto& goods : GameDataRows<DailyShopTable_Element>("DailyShopProduct"))
        Source("daily shop goods " + std::to_string(goods.idx),
               {MakeItem(goods.productKey, goods.productValue, "DailyShopProduct")});

    const Total_Reward& rewards = *Player().Total_Reward;
    for (const auto* list :
         {&rewards.broker_Reawrds_Normal, &rewards.broker_Reawrds_High, &rewards.broker_Reawrds_Rare,
          &rewards.broker_Reawrds_Epic, &rewards.broker_Reawrds_Legend})
        for (const Broker_Reward& reward : *list)
            Source("broker " + NameOf(reward.itemID), {MakeItem(reward.itemID, reward.count, "broker")});

    // A dispatch: the field's row with the best pilot bonus of every kind.
    const Time_Reward& dispatch = *Player().Time_Reward;
    const auto bestBonus = [&](std::string FieldAddReward_Pilot::*column) {
        int best = 0;
        for (const auto& pilot : dispatch.Entities_FieldAddReward_Pilots)
            for (int value : Time_Reward::ParseInfos(pilot.*column).value_or(std::vector<int>{}))
                best = std::max(best, value);
        return best;
    };
    for (const FieldReward& field : dispatch.Entities_FieldRewards) {
        GrantSize size;
        size.Add("Stamp", field.stamp + bestBonus(&FieldAddReward_Pilot::addStamp));
        size.Add("CoreNum", field.core + bestBonus(&FieldAddReward_Pilot::addCore));
        size.Add("GoldNum", field.gold + bestBonus(&FieldAddReward_Pilot::addGold));
        size.Add("UserLevel", field.userLevelExp + bestBonus(&FieldAddReward_Pilot::addExp));
        const std::pair<FieldRewardKey, int> extras[] = {{field.rewardType1, field.rewardValue1},
                                                         {field.rewardType2, field.rewardValue2},
                                                         {field.rewardType3, field.rewardValue3}};
        for (const auto& [key, value] : extras) {
            static const std::map<FieldRewardKey, const char*> kinds = {
                {FieldRewardKey::ArmMemory, "Memory_Arm"},   {FieldRewardKey::WeaponMemory, "Memory_Weapon"},
                {FieldRewardKey::BodyMemory, "Memory_Body"}, {FieldRewardKey::LegMemory, "Memory_Leg"},
                {FieldRewardKey::PetMemory, "Memory_Pet"},   {FieldRewardKey::UserLevelExp, "UserLevel"}};
            if (kinds.contains(key))
                size.Add(kinds.at(key), value + bestBonus(&FieldAddReward_Pilot::addMemory));
        }
        Source("dispatch to " + NameOf(field.fieldName), size);
    }

    // A chapter run: every drop draw of every stage may give one item of any kind the chapter drops, the
    // gold of every stage may be the chapter's largest cash cell, and it earns every stage's experience.
    for (int chapter = 1; chapter <= LastChapter(); ++chapter) {
        const std::string where = "a run of chapter " + std::to_string(chapter);
        DropChapterInfo table;
        const std::string key =
            "DropTable_" + std::to_string(chapter) + std::string(RoboStatic::DropTableVersion);
        engine::LoadContext ctx(key);
        engine::LoadRecord(table, GameData(key), ctx);
        int64_t draws = 0;
        for (const DropStageInfo& stage : table.dropStageInfos) draws += stage.loopCount;
        GrantSize run;
        for (const DropStageInfo& stage : table.dropStageInfos)
            for (const DropInfo& drop : stage.dropInfos)
                for (const auto& [what, one] : SizeOf({MakeItem(drop.dropItemID, 1, key)}).amounts)
                    run.amounts[what] = std::max(run.amounts[what], one * draws);
        int64_t goldCell = 0;
        for (const auto& row : rewards.cash_FirstReward)
            if (row.chapter == chapter)
                goldCell = std::max({goldCell, int64_t{row.gold1}, int64_t{row.gold2}, int64_t{row.gold3},
                                     int64_t{row.gold4}, int64_t{row.gold5}, int64_t{row.gold6}});
        for (const auto& row : rewards.cash_MidReward)
            if (row.chapter == chapter)
                goldCell = std::max(
                    {goldCell, int64_t{row.gold_exp1}, int64_t{row.gold_exp2}, int64_t{row.gold_exp3}});
        for (const auto& row : rewards.cash_SpecicalReward)
            if (row.chapter == chapter)
                goldCell = std::max({goldCell, int64_t{row.gold1}, int64_t{row.gold2}, int64_t{row.gold3}});
        // Every stage's pick at its best slot, and the supply plane's coins (one plane a run: the supply
        // character comes once, and its drop of gold and experience is 100).
        constexpr int64_t kSupplyPlaneGold = 100;
        run.Add("GoldNum", goldCell * StageCount(chapter) + kSupplyPlaneGold);
        // Stages count from 0, the experience table's rows by position.
        for (int stage = 0; stage < StageCount(chapter); ++stage)
            run.Add("UserLevel", Player().GetClearUserLevelExp(chapter, stage));
        Source(where, run);
    }

    const std::string contentFolder = (ContentRoot() / "backend").string();
    const backend::ItemTable items = backend::LoadItemTable(backend::DefaultTablesFolder(contentFolder));
    const backend::GrantRules rules = backend::LoadGrantRules(contentFolder, items);
    ASSERT_FALSE(largest.empty());
    for (const auto& [what, best] : largest) {
        SCOPED_TRACE(what + ": " + best.second);
        int64_t limit = -1;
        if (what == "Parts") {
            limit = rules.Parts;
        } else if (what == "UserLevel") {
            limit = rules.UserLevel;
        } else if (rules.Counters.contains(what)) {
            limit = rules.Counters.at(what);
        } else if (rules.UseItems.contains(what)) {
            limit = rules.UseItems.at(what);
        }
        EXPECT_GE(limit, best.first) << "rules/grants.json cannot grant " << best.first << " " << what
                                     << " of " << best.second;
    }
}

}  // namespace
}  // namespace korvane_test
