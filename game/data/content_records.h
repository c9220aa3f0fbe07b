#pragma once
// Shop products ("Datas/Local/Total_Product"), the ranked-mode shop ("Datas/Local/GlobalBattleShop_Product"),
// achievement display rules ("Datas/Local/AchievementsInfos"), and the achievement and daily content
// records that arrive as backend JSON.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/item.h"

namespace Infos {

struct ProductElement {
    Productkey productKey = Productkey::None;
    ProductValue productType = ProductValue::None;
    int value = 0;
    PayType payType = PayType::None;
    int payValue = 0;
    std::string storeId;
    std::string result_json;  // what the product grants, {ItemID name: count}; the shop shows it

    // The pilot a pilot package gives, or "".
    std::string GetPilotPackage() const;

    static void DeclareFields(engine::FieldTable<ProductElement>& f);
};

class Total_Product : public engine::DataAsset {
    KORVANE_DATA_ASSET(Total_Product, engine::DataAsset)
public:
    std::vector<ProductElement> Entities_ProductElements;

    static void DeclareFields(engine::FieldTable<Total_Product>& f);
};

struct RankingShop_Product {
    int productKey = 0;  // the ranked shop's product key, by value
    int rCoin = 0;       // price in ranking coins

    static void DeclareFields(engine::FieldTable<RankingShop_Product>& f);
};

class GlobalBattleShop_Product : public engine::DataAsset {
    KORVANE_DATA_ASSET(GlobalBattleShop_Product, engine::DataAsset)
public:
    std::vector<RankingShop_Product> Entities_ProductElements;

    static void DeclareFields(engine::FieldTable<GlobalBattleShop_Product>& f);
};

struct IgnoreAchievement {
    AchievementsType typeName = AchievementsType::START_GAME;

    static void DeclareFields(engine::FieldTable<IgnoreAchievement>& f);
};

struct ColorAchievement {
    AchievementsType typeName = AchievementsType::START_GAME;
    int colorIdx = 0;

    static void DeclareFields(engine::FieldTable<ColorAchievement>& f);
};

class AchievementsInfos : public engine::DataAsset {
    KORVANE_DATA_ASSET(AchievementsInfos, engine::DataAsset)
public:
    std::vector<IgnoreAchievement> ignoreAchievements;
    std::vector<ColorAchievement> colorAchievements;

    static void DeclareFields(engine::FieldTable<AchievementsInfos>& f);
};

// The reward of one achievement (a row of the game-wide value "Achievements_0.1").
struct AchievementsData {
    std::string Type;  // the AchievementsType name
    int Memory = 0;
    int Gold = 0;
    int Stamp = 0;
    int Core = 0;
    int UserExp = 0;
    int Ticket = 0;
    std::optional<std::vector<std::shared_ptr<Item>>> items;  // made on the first GetRewardItems

    // One unmarked usable item per positive amount: gold, stamps, cores, experience, tickets, memory.
    const std::vector<std::shared_ptr<Item>>& GetRewardItems();

    static void DeclareFields(engine::FieldTable<AchievementsData>& f);
};

// The player's progress in one achievement.
struct AchievemenetInfo {
    std::string type;  // the AchievementsType name
    int progressIDX = 0;

    static void DeclareFields(engine::FieldTable<AchievemenetInfo>& f);
};

struct UserAchievements {};

struct DailyRewardFromJson {
    int day = 0;
    std::string rewardKey1;  // an ItemID name
    int rewardValue1 = 0;

    static void DeclareFields(engine::FieldTable<DailyRewardFromJson>& f);
};

struct DailyReward {
    int Day = 0;
    ItemID RewardKey1 = ItemID::none_drop;
    int RewardValue1 = 0;
};

struct DailyMission {
    int idx = 0;
    std::string missionType;  // a DailyMissionType name
    int count = 0;            // the count to reach
    int point = 0;

    static void DeclareFields(engine::FieldTable<DailyMission>& f);
};

// One step of the daily mission points track; the three reward cells are item-count objects.
struct DailyMission_Reward {
    int idx = 0;
    int point = 0;  // points needed
    std::string product;
    std::string product_admob;
    std::string product_vip;

    // The items of the chosen reward cell; empty for a value that is no reward kind.
    std::vector<std::shared_ptr<Item>> GetConvertItems(DailyMissionRewardType kind) const;

    static void DeclareFields(engine::FieldTable<DailyMission_Reward>& f);
};

struct DailyShopTable {
    int setIdx = 0;
    int product1 = 0;
    int product2 = 0;
    int product3 = 0;
    int product4 = 0;
    int product5 = 0;
    int product6 = 0;

    static void DeclareFields(engine::FieldTable<DailyShopTable>& f);
};

struct DailyShopTable_Element {
    int idx = 0;
    std::string productKey;  // an ItemID name
    int productValue = 0;
    std::string payType;  // "core" for a price in cores, anything else for a rewarded ad
    int payValue = 0;

    static void DeclareFields(engine::FieldTable<DailyShopTable_Element>& f);
};

// One daily shop product as the screen shows it.
struct DailyShopElement {
    int idx = 0;
    ItemID itemId = ItemID::none_drop;
    int itemValue = 0;
    int payType = 0;  // 0: cores, 1: a rewarded ad
    int payValue = 0;
    int buyCount = 0;
};

}  // namespace Infos
