#pragma once
// In-battle character event rewards ("Datas/Local/Total_Reward") and the battle level table
// ("Datas/Local/C_BattleLevelExp").
#include <memory>
#include <utility>
#include <vector>

#include "game/data/item.h"
#include "game/data/table_support.h"

namespace Infos {

struct Broker_EventRatios {
    int chapter = 0;
    int eventStage = 0;
    float onRatio = 0;  // percent

    static void DeclareFields(engine::FieldTable<Broker_EventRatios>& f);
};

struct Ray_EventRatios {
    int chapter = 0;
    int eventStage_min = 0;
    int eventStage_max = 0;
    float onRatio = 0;  // percent

    static void DeclareFields(engine::FieldTable<Ray_EventRatios>& f);
};

struct Broker_SaleRatios {
    SaleType saleType = SaleType::None;
    float ratio = 0;  // percent weight

    static void DeclareFields(engine::FieldTable<Broker_SaleRatios>& f);
};

struct Broker_ProductPay {
    RoboPartRarity rewardRarityType = RoboPartRarity::Normal;
    int core = 0;
    int gold = 0;

    static void DeclareFields(engine::FieldTable<Broker_ProductPay>& f);
};

struct Broker_ProductCount {
    RoboPartRarity rewardRarityType = RoboPartRarity::Normal;
    int count = 0;

    static void DeclareFields(engine::FieldTable<Broker_ProductCount>& f);
};

struct Broker_ProductRatio {
    int chapter = 0;
    float normal = 0;  // percent weights of the offer's rarity
    float high = 0;
    float rare = 0;
    float epic = 0;
    float legend = 0;

    static void DeclareFields(engine::FieldTable<Broker_ProductRatio>& f);
};

struct Broker_Reward {
    ItemID itemID = ItemID::none_drop;
    float percent = 0;  // weight
    int count = 0;

    static void DeclareFields(engine::FieldTable<Broker_Reward>& f);
};

// The cash manager's lists are read by position with row index = the chapter number itself.
struct Cash_FirstReward {
    int chapter = 0;
    int gold1 = 0;
    int gold2 = 0;
    int gold3 = 0;
    int gold4 = 0;
    int gold5 = 0;
    int gold6 = 0;

    static void DeclareFields(engine::FieldTable<Cash_FirstReward>& f);
};

struct Cash_MidReward {
    int chapter = 0;
    int gold_exp1 = 0;
    int gold_exp2 = 0;
    int gold_exp3 = 0;
    int skill_rand1 = 0;
    int skill_rand2 = 0;
    int skill_heal = 0;

    static void DeclareFields(engine::FieldTable<Cash_MidReward>& f);
};

struct Cash_SpecialReward {
    int chapter = 0;
    int gold1 = 0;
    int gold2 = 0;
    int gold3 = 0;
    int core1 = 0;
    int core2 = 0;
    int core3 = 0;

    static void DeclareFields(engine::FieldTable<Cash_SpecialReward>& f);
};

// A broker price.
struct CostInfo {
    BrokerCost costKey = BrokerCost::None;
    int costValue = 0;

    CostInfo() = default;
    CostInfo(BrokerCost key, int value) : costKey(key), costValue(value) {}
};

// One good the broker offers: the item, its price kind and undiscounted price, and its discount.
struct BrokerRewardInfo {
    BrokerCost costKey = BrokerCost::None;
    int costVale = 0;
    std::shared_ptr<Item> item;
    SaleType saleType = SaleType::None;
};

class Total_Reward : public engine::DataAsset {
    KORVANE_DATA_ASSET(Total_Reward, engine::DataAsset)
public:
    using JackieRewardType = Infos::JackieRewardType;
    using CashRewardType = Infos::CashRewardType;

    std::vector<Broker_EventRatios> broker_EventRatios;
    std::vector<Ray_EventRatios> ray_EventRatios;
    std::vector<Broker_SaleRatios> broker_SaleRatios;
    std::vector<Broker_ProductPay> broker_ProductPays;
    std::vector<Broker_ProductCount> broker_ProductCounts;
    std::vector<Broker_ProductRatio> broker_ProductRatios;
    std::vector<Broker_Reward> broker_Reawrds_Normal;
    std::vector<Broker_Reward> broker_Reawrds_High;
    std::vector<Broker_Reward> broker_Reawrds_Rare;  // kept in the asset; Rare offers draw from High
    std::vector<Broker_Reward> broker_Reawrds_Epic;
    std::vector<Broker_Reward> broker_Reawrds_Legend;
    std::vector<Cash_FirstReward> cash_FirstReward;
    std::vector<Cash_MidReward> cash_MidReward;
    std::vector<Cash_SpecialReward> cash_SpecicalReward;

    // Whether the broker comes after that stage of the chapter (its row's percent chance).
    bool IsBrokerReward(int chapter, int stage) const;
    // Whether the secretary comes at that stage (inside its row's stage range, then its percent chance).
    bool IsRayReward(int chapter, int stage) const;
    // The goods list of a rarity (High and Rare share one); nullptr for a value that is no rarity.
    const std::vector<Broker_Reward>* GetRewardByChapterRarity(RoboPartRarity rarity) const;
    // The price of an offer of that rarity: its cores or its gold, even odds.
    BrokerCost GetCostType(RoboPartRarity rarity, int& cost) const;
    // A discount drawn by the sale rows' weights; None, logged, without rows.
    SaleType GetSaleType() const;
    // The broker's offers in a chapter: one rarity drawn for the whole offer, then that rarity's number
    // of goods, each drawn independently by weight (the same goods may come twice), priced and
    // discounted. Empty, logged, when the chapter's rarity row or the rarity's count row is missing.
    std::vector<BrokerRewardInfo> GetRandBrokerRewards(int chapter) const;
    // The supply character's reward: a kind by the weights 70, 25, 4, 1 and its amount (1 or 2 hearts,
    // 100 gold and experience, the skill gauge charge of the battle's chapter, one extra life).
    std::pair<JackieRewardType, int> GetJakieReward() const;

    static void DeclareFields(engine::FieldTable<Total_Reward>& f);
};

// One battle level: the experience it needs in each chapter.
struct BattleLevelExp {
    int level = 0;
    int chapter1 = 0;
    int chapter2 = 0;
    int chapter3 = 0;
    int chapter4 = 0;
    int chapter5 = 0;
    int chapter6 = 0;
    int chapter7 = 0;
    int chapter8 = 0;

    static void DeclareFields(engine::FieldTable<BattleLevelExp>& f);
};

class C_BattleLevelExp : public engine::DataAsset {
    KORVANE_DATA_ASSET(C_BattleLevelExp, engine::DataAsset)
public:
    std::vector<BattleLevelExp> Entities_BattleLevelExps;  // row index = level

    // -1 past the last row; 0 for a chapter outside 1 to 8.
    int GetBattleLevelExp(int chapter, int level) const;

    static void DeclareFields(engine::FieldTable<C_BattleLevelExp>& f);
};

}  // namespace Infos
