/*
 * Decides random broker, ray and Jakie rewards from weighted tables, and looks up battle
 * experience by chapter and level. The broker path runs through GetRandBrokerRewards: the chapter
 * row gives one rarity, the rarity gives a number of offers, and each offer then draws its goods,
 * currency and discount. IsBrokerReward and IsRayReward are separate rolls that say whether an
 * event happens. The methods leave the tables unchanged, but repeated calls can give different
 * results because they draw afresh, so a caller should keep the answer it got.
 */
#include "game/data/reward_tables.h"

#include "engine/math/random.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/framework/utility_tool.h"

namespace Infos {

// One row covers exactly one stage of a chapter, so a chapter with several broker stages needs
// several rows.
void Broker_EventRatios::DeclareFields(engine::FieldTable<Broker_EventRatios>& f) {
    f.Add("chapter", &Broker_EventRatios::chapter)
        .Add("eventStage", &Broker_EventRatios::eventStage)
        .Add("onRatio", &Broker_EventRatios::onRatio);
}

// One row covers a span of stages, unlike the broker's single-stage rows.
void Ray_EventRatios::DeclareFields(engine::FieldTable<Ray_EventRatios>& f) {
    f.Add("chapter", &Ray_EventRatios::chapter)
        .Add("eventStage_min", &Ray_EventRatios::eventStage_min)
        .Add("eventStage_max", &Ray_EventRatios::eventStage_max)
        .Add("onRatio", &Ray_EventRatios::onRatio);
}

// The ratio is a drawing weight for its saleType, not the size of the discount.
void Broker_SaleRatios::DeclareFields(engine::FieldTable<Broker_SaleRatios>& f) {
    f.Add("saleType", &Broker_SaleRatios::saleType).Add("ratio", &Broker_SaleRatios::ratio);
}

// Holds both prices for a rarity; GetCostType charges one of them, never both.
void Broker_ProductPay::DeclareFields(engine::FieldTable<Broker_ProductPay>& f) {
    f.Add("rewardRarityType", &Broker_ProductPay::rewardRarityType)
        .Add("core", &Broker_ProductPay::core)
        .Add("gold", &Broker_ProductPay::gold);
}

void Broker_ProductCount::DeclareFields(engine::FieldTable<Broker_ProductCount>& f) {
    f.Add("rewardRarityType", &Broker_ProductCount::rewardRarityType)
        .Add("count", &Broker_ProductCount::count);
}

// GetRandBrokerRewards passes these five columns as weights and reads the drawn position as a
// rarity.
void Broker_ProductRatio::DeclareFields(engine::FieldTable<Broker_ProductRatio>& f) {
    f.Add("chapter", &Broker_ProductRatio::chapter)
        .Add("normal", &Broker_ProductRatio::normal)
        .Add("high", &Broker_ProductRatio::high)
        .Add("rare", &Broker_ProductRatio::rare)
        .Add("epic", &Broker_ProductRatio::epic)
        .Add("legend", &Broker_ProductRatio::legend);
}

// The percent is a weight among the rows of the same list, and count is the quantity inside one
// offer, separate from Broker_ProductCount's number of offers.
void Broker_Reward::DeclareFields(engine::FieldTable<Broker_Reward>& f) {
    f.Add("itemID", &Broker_Reward::itemID)
        .Add("percent", &Broker_Reward::percent)
        .Add("count", &Broker_Reward::count);
}

void Cash_FirstReward::DeclareFields(engine::FieldTable<Cash_FirstReward>& f) {
    f.Add("chapter", &Cash_FirstReward::chapter)
        .Add("gold1", &Cash_FirstReward::gold1)
        .Add("gold2", &Cash_FirstReward::gold2)
        .Add("gold3", &Cash_FirstReward::gold3)
        .Add("gold4", &Cash_FirstReward::gold4)
        .Add("gold5", &Cash_FirstReward::gold5)
        .Add("gold6", &Cash_FirstReward::gold6);
}

void Cash_MidReward::DeclareFields(engine::FieldTable<Cash_MidReward>& f) {
    f.Add("chapter", &Cash_MidReward::chapter)
        .Add("gold_exp1", &Cash_MidReward::gold_exp1)
        .Add("gold_exp2", &Cash_MidReward::gold_exp2)
        .Add("gold_exp3", &Cash_MidReward::gold_exp3)
        .Add("skill_rand1", &Cash_MidReward::skill_rand1)
        .Add("skill_rand2", &Cash_MidReward::skill_rand2)
        .Add("skill_heal", &Cash_MidReward::skill_heal);
}

void Cash_SpecialReward::DeclareFields(engine::FieldTable<Cash_SpecialReward>& f) {
    f.Add("chapter", &Cash_SpecialReward::chapter)
        .Add("gold1", &Cash_SpecialReward::gold1)
        .Add("gold2", &Cash_SpecialReward::gold2)
        .Add("gold3", &Cash_SpecialReward::gold3)
        .Add("core1", &Cash_SpecialReward::core1)
        .Add("core2", &Cash_SpecialReward::core2)
        .Add("core3", &Cash_SpecialReward::core3);
}

void Total_Reward::DeclareFields(engine::FieldTable<Total_Reward>& f) {
    f.Add("broker_EventRatios", &Total_Reward::broker_EventRatios)
        .Add("ray_EventRatios", &Total_Reward::ray_EventRatios)
        .Add("broker_SaleRatios", &Total_Reward::broker_SaleRatios)
        .Add("broker_ProductPays", &Total_Reward::broker_ProductPays)
        .Add("broker_ProductCounts", &Total_Reward::broker_ProductCounts)
        .Add("broker_ProductRatios", &Total_Reward::broker_ProductRatios)
        .Add("broker_Reawrds_Normal", &Total_Reward::broker_Reawrds_Normal)
        .Add("broker_Reawrds_High", &Total_Reward::broker_Reawrds_High)
        .Add("broker_Reawrds_Rare", &Total_Reward::broker_Reawrds_Rare)
        .Add("broker_Reawrds_Epic", &Total_Reward::broker_Reawrds_Epic)
        .Add("broker_Reawrds_Legend", &Total_Reward::broker_Reawrds_Legend)
        .Add("cash_FirstReward", &Total_Reward::cash_FirstReward)
        .Add("cash_MidReward", &Total_Reward::cash_MidReward)
        .Add("cash_SpecicalReward", &Total_Reward::cash_SpecicalReward);
}

namespace {

// A percent chance wins when it is above a uniform integer 0 to 99.
bool RollPercent(float chance) {
    // A chance of 30 wins on 0 to 29, which is 30 draws in 100. 0 never wins and 100 always does.
    // Fractions round up in effect: 0.5 still wins on 0, so it acts as 1 percent.
    return chance > static_cast<float>(engine::Random::Game().Range(0, 100));
}

}  // namespace

bool Total_Reward::IsBrokerReward(int chapter, int stage) const {
    const Broker_EventRatios* row = FindFirst(broker_EventRatios, [&](const Broker_EventRatios& r) {
        return r.chapter == chapter && r.eventStage == stage;
    });
    // Without a row the event is off, and the short circuit means no random number is used.
    return row && RollPercent(row->onRatio);
}

bool Total_Reward::IsRayReward(int chapter, int stage) const {
    const Ray_EventRatios* row =
        FindFirst(ray_EventRatios, [&](const Ray_EventRatios& r) { return r.chapter == chapter; });
    // Both ends are included: with a span of 3 to 5, stages 3 and 5 roll and stage 6 fails without
    // a roll. Only the chapter's first row is considered, so a second span for the same chapter
    // would have no effect.
    if (!row || stage < row->eventStage_min || stage > row->eventStage_max) return false;
    return RollPercent(row->onRatio);
}

// Returns the address of a list held by this table and not a copy, so the pointer is good only as
// long as the table is.
const std::vector<Broker_Reward>* Total_Reward::GetRewardByChapterRarity(RoboPartRarity rarity) const {
    switch (rarity) {
        case RoboPartRarity::Normal:
            return &broker_Reawrds_Normal;
        case RoboPartRarity::High:
        case RoboPartRarity::Rare:
            return &broker_Reawrds_High;
        case RoboPartRarity::Epic:
            return &broker_Reawrds_Epic;
        case RoboPartRarity::Legend:
            return &broker_Reawrds_Legend;
    }
    return nullptr;
}

// The currency is the return value and the price goes out through cost, which is set on every
// path, so the caller never sees an old amount.
BrokerCost Total_Reward::GetCostType(RoboPartRarity rarity, int& cost) const {
    const Broker_ProductPay* row = FindFirst(
        broker_ProductPays, [&](const Broker_ProductPay& r) { return r.rewardRarityType == rarity; });
    if (!row) {
        engine::Debug::LogError("Total_Reward.broker_ProductPays: no price for rarity " + NameOf(rarity));
        cost = 0;
        return BrokerCost::None;
    }
    // An even toss: 0 to 49 charges core, 50 to 99 charges gold. Each call tosses again, so two
    // offers of one rarity can ask for different currencies.
    if (engine::Random::Game().Range(0, 100) < 50) {
        cost = row->core;
        return BrokerCost::Core;
    }
    cost = row->gold;
    return BrokerCost::Gold;
}

SaleType Total_Reward::GetSaleType() const {
    std::vector<float> weights;
    // Weights are collected in row order so that the drawn position can be used directly as the
    // row index below.
    for (const Broker_SaleRatios& row : broker_SaleRatios) weights.push_back(row.ratio);
    const int pick = UtilityTool::Get().ExportRandomValue(weights);
    if (pick < 0) {
        engine::Debug::LogError("Total_Reward.broker_SaleRatios is empty; no discount");
        return SaleType::None;
    }
    return broker_SaleRatios[static_cast<size_t>(pick)].saleType;
}

// An empty result means the broker has nothing to offer; the missing-row cases log why. The list
// can also be shorter than the configured count.
std::vector<BrokerRewardInfo> Total_Reward::GetRandBrokerRewards(int chapter) const {
    std::vector<BrokerRewardInfo> offers;
    const Broker_ProductRatio* ratios =
        FindFirst(broker_ProductRatios, [&](const Broker_ProductRatio& r) { return r.chapter == chapter; });
    if (!ratios) {
        engine::Debug::LogError("Total_Reward.broker_ProductRatios: no row for chapter " +
                                std::to_string(chapter) + "; the broker offers nothing");
        return offers;
    }
    // The order of these weights is significant: the drawn position is cast straight to
    // RoboPartRarity, so it must follow the enumerator values.
    const int pick = UtilityTool::Get().ExportRandomValue(
        {ratios->normal, ratios->high, ratios->rare, ratios->epic, ratios->legend});
    const auto rarity = static_cast<RoboPartRarity>(pick);
    // The rarity is drawn once, so all offers of one call share it and this row sets how many are
    // attempted.
    const Broker_ProductCount* count = FindFirst(
        broker_ProductCounts, [&](const Broker_ProductCount& r) { return r.rewardRarityType == rarity; });
    if (!count) {
        engine::Debug::LogError("Total_Reward.broker_ProductCounts: no row for rarity " + NameOf(rarity) +
                                "; the broker offers nothing");
        return offers;
    }
    const std::vector<Broker_Reward>* goods = GetRewardByChapterRarity(rarity);
    // Each pass draws from the full list again, so the same goods can be offered more than once. A
    // count of 0 or less gives no offers.
    for (int i = 0; i < count->count; ++i) {
        std::vector<float> weights;
        for (const Broker_Reward& row : *goods) weights.push_back(row.percent);
        const int drawn = UtilityTool::Get().ExportRandomValue(weights);
        // Stops instead of trying again, because the list does not change between passes and the
        // next draw would fail too.
        if (drawn < 0) {
            engine::Debug::LogError("Total_Reward: no goods of rarity " + NameOf(rarity) + " to offer");
            break;
        }
        const Broker_Reward& row = (*goods)[static_cast<size_t>(drawn)];
        BrokerRewardInfo offer;
        offer.item = PlayerInfo::Get().CreateDropItem(row.itemID, row.count);
        // Writes the price into the offer through the reference parameter while returning the
        // currency, so the two always come from the same toss.
        offer.costKey = GetCostType(rarity, offer.costVale);
        offer.saleType = GetSaleType();
        // An identifier that makes no item (logged by CreateDropItem) is not offered.
        if (offer.item) offers.push_back(std::move(offer));
    }
    return offers;
}

std::pair<JackieRewardType, int> Total_Reward::GetJakieReward() const {
    // The weights add up to 100 and so read as percentages. Their positions are cast to
    // JackieRewardType, so they must stay in the order of its values.
    const auto kind = static_cast<JackieRewardType>(UtilityTool::Get().ExportRandomValue({70, 25, 4, 1}));
    switch (kind) {
        case JackieRewardType::HealingHeart:
            // The upper bound is excluded, so this gives 1 or 2.
            return {kind, engine::Random::Game().Range(1, 3)};
        case JackieRewardType::Gold_Exp:
            return {kind, 100};
        case JackieRewardType::SkillGage: {
            const int chapter = Managers::PlayManager::GetManager()->chapter;
            // The pilot asset may not be loaded, and the chapter may have no row; in either case
            // the gauge reward is still returned, with an amount of 0.
            const auto& pilots = PlayerInfo::Get().PilotInfos;
            const Pilot_Skill_Cost* row = pilots ? RowAt(pilots->pilotLocalInfos.Entities_Skill_Cost, chapter,
                                                         "PilotInfos.pilotLocalInfos.Entities_Skill_Cost")
                                                 : nullptr;
            return {kind, row ? row->charge1 : 0};
        }
        case JackieRewardType::Skill_ExtraLife:
            return {kind, 1};
    }
    // Reached only when the drawn value matches no case, for example a negative position; the
    // amount 0 then grants nothing.
    return {kind, 0};
}

// One row per level and one column per chapter; adding a chapter also means extending the range
// check and the column array in GetBattleLevelExp.
void BattleLevelExp::DeclareFields(engine::FieldTable<BattleLevelExp>& f) {
    f.Add("level", &BattleLevelExp::level)
        .Add("chapter1", &BattleLevelExp::chapter1)
        .Add("chapter2", &BattleLevelExp::chapter2)
        .Add("chapter3", &BattleLevelExp::chapter3)
        .Add("chapter4", &BattleLevelExp::chapter4)
        .Add("chapter5", &BattleLevelExp::chapter5)
        .Add("chapter6", &BattleLevelExp::chapter6)
        .Add("chapter7", &BattleLevelExp::chapter7)
        .Add("chapter8", &BattleLevelExp::chapter8);
}

void C_BattleLevelExp::DeclareFields(engine::FieldTable<C_BattleLevelExp>& f) {
    f.Add("Entities_BattleLevelExps", &C_BattleLevelExp::Entities_BattleLevelExps);
}

// The level is a row position, not matched against the level column, so level 0 reads the first
// row. With 50 rows, level 49 is the last with a value and 50 returns -1.
int C_BattleLevelExp::GetBattleLevelExp(int chapter, int level) const {
    // Tested before the chapter, so a level past the end gives -1 even for an unknown chapter,
    // keeping "no further level" distinct from the 0 used for other misses.
    if (level >= static_cast<int>(Entities_BattleLevelExps.size())) return -1;
    if (chapter < 1 || chapter > 8) return 0;
    const BattleLevelExp* row =
        RowAt(Entities_BattleLevelExps, level, "C_BattleLevelExp.Entities_BattleLevelExps");
    // The check above covers only the upper end, so a negative level gets this far and needs the
    // null test.
    if (!row) return 0;
    const int columns[] = {row->chapter1, row->chapter2, row->chapter3, row->chapter4,
                           row->chapter5, row->chapter6, row->chapter7, row->chapter8};
    // Chapters count from 1 and the array from 0: chapter 3 reads columns[2], which is chapter3.
    // The earlier 1 to 8 check keeps this index in bounds.
    return columns[chapter - 1];
}

}  // namespace Infos
