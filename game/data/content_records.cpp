/*
 * Binds shop, achievement and daily content records to the field names of their tables and JSON,
 * and turns the reward columns of two of them into items. The DeclareFields functions pair a key
 * with a member, and the item builders then read those members. AchievementsData keeps the list it
 * builds, while DailyMission_Reward parses its cell again on each call. Both builders go through
 * the PlayerInfo singleton, and the achievement one also needs its UseitemInfos table to be loaded
 * first.
 */
#include "game/data/content_records.h"

#include "game/account/player_info.h"
#include "game/data/cell_forms.h"
#include "game/data/item_manager.h"

namespace Infos {

// result_json is bound as a string, so the grant object inside it stays unparsed text in the
// record.
void ProductElement::DeclareFields(engine::FieldTable<ProductElement>& f) {
    f.Add("productKey", &ProductElement::productKey)
        .Add("productType", &ProductElement::productType)
        .Add("value", &ProductElement::value)
        .Add("payType", &ProductElement::payType)
        .Add("payValue", &ProductElement::payValue)
        .Add("storeId", &ProductElement::storeId)
        .Add("result_json", &ProductElement::result_json);
}

std::string ProductElement::GetPilotPackage() const {
    switch (productKey) {
        case Productkey::Pilot_Package_Juin:
            return "Juin";
        case Productkey::Pilot_Package_Katie:
            return "Katie";
        case Productkey::Pilot_Package_Rin:
            return "Lean";  // the tables' "Lean" is "Rin" in product and item names
        case Productkey::Pilot_Package_Braken:
            return "Braken";
        // Keys outside the four packages give an empty string, so an empty result also tells a
        // caller that the product is no pilot package.
        default:
            return "";
    }
}

void Total_Product::DeclareFields(engine::FieldTable<Total_Product>& f) {
    f.Add("Entities_ProductElements", &Total_Product::Entities_ProductElements);
}

void RankingShop_Product::DeclareFields(engine::FieldTable<RankingShop_Product>& f) {
    f.Add("productKey", &RankingShop_Product::productKey).Add("rCoin", &RankingShop_Product::rCoin);
}

// The key is the same as in Total_Product, but the rows are RankingShop_Product, which hold just a
// product key and a coin price.
void GlobalBattleShop_Product::DeclareFields(engine::FieldTable<GlobalBattleShop_Product>& f) {
    f.Add("Entities_ProductElements", &GlobalBattleShop_Product::Entities_ProductElements);
}

void IgnoreAchievement::DeclareFields(engine::FieldTable<IgnoreAchievement>& f) {
    f.Add("typeName", &IgnoreAchievement::typeName);
}

void ColorAchievement::DeclareFields(engine::FieldTable<ColorAchievement>& f) {
    f.Add("typeName", &ColorAchievement::typeName).Add("colorIdx", &ColorAchievement::colorIdx);
}

void AchievementsInfos::DeclareFields(engine::FieldTable<AchievementsInfos>& f) {
    f.Add("ignoreAchievements", &AchievementsInfos::ignoreAchievements)
        .Add("colorAchievements", &AchievementsInfos::colorAchievements);
}

// items is left out because it is derived from these amounts. Once it has been built, changing an
// amount no longer affects the reward list.
void AchievementsData::DeclareFields(engine::FieldTable<AchievementsData>& f) {
    f.Add("Type", &AchievementsData::Type)
        .Add("Memory", &AchievementsData::Memory)
        .Add("Gold", &AchievementsData::Gold)
        .Add("Stamp", &AchievementsData::Stamp)
        .Add("Core", &AchievementsData::Core)
        .Add("UserExp", &AchievementsData::UserExp)
        .Add("Ticket", &AchievementsData::Ticket);
}

// The returned reference points into this record, or to a shared empty list when the table is
// missing, so it must not outlive the record.
const std::vector<std::shared_ptr<Item>>& AchievementsData::GetRewardItems() {
    // The test is whether the list was built, not whether it has entries: a record without rewards
    // is also worked out just once.
    if (items) return *items;
    // Row order is the order of the resulting items. With Gold 500, Memory 2 and the rest 0, the
    // list is gold first, then memory, provided both items can be created.
    const struct {
        int amount;
        UseItemType type;
        ItemID id;
    } rewards[] = {
        {Gold, UseItemType::Gold, ItemID::Value_ACC_N_Gold},
        {Stamp, UseItemType::Stamp, ItemID::Itm_UP_N_Stamp},
        {Core, UseItemType::Core, ItemID::Itm_ACC_N_Core},
        {UserExp, UseItemType::UserLevelExp, ItemID::Value_ACC_N_EXP},
        {Ticket, UseItemType::GlobalTicket, ItemID::Itm_SHOP_N_GBTicket},
        {Memory, UseItemType::Memory_Pack, ItemID::Itm_UP_N_MemChip_Pack},
    };
    const auto& infos = PlayerInfo::Get().UseitemInfos;
    if (!infos) {
        // Not remembered: a later call, once the table is loaded, makes the items.
        static const std::vector<std::shared_ptr<Item>> none;
        engine::Debug::LogError("UseitemInfos is not loaded; the reward of " + Type + " has no items");
        return none;
    }
    // This marks the list as built, so it has to come after the table check; earlier, a failed
    // call would be remembered as an empty reward.
    items.emplace();
    for (const auto& reward : rewards) {
        if (reward.amount <= 0) continue;
        // A null result is dropped, so callers can use the pointers in the list without testing
        // them.
        if (auto item = ItemManager::UseItem_Create(false, infos->FindUseItemInfo(reward.type), reward.id,
                                                    reward.amount))
            items->push_back(item);
    }
    return *items;
}

void AchievemenetInfo::DeclareFields(engine::FieldTable<AchievemenetInfo>& f) {
    f.Add("type", &AchievemenetInfo::type).Add("progressIDX", &AchievemenetInfo::progressIDX);
}

// rewardKey1 is text here; DailyReward is the matching form that holds an ItemID.
void DailyRewardFromJson::DeclareFields(engine::FieldTable<DailyRewardFromJson>& f) {
    f.Add("day", &DailyRewardFromJson::day)
        .Add("rewardKey1", &DailyRewardFromJson::rewardKey1)
        .Add("rewardValue1", &DailyRewardFromJson::rewardValue1);
}

void DailyMission::DeclareFields(engine::FieldTable<DailyMission>& f) {
    f.Add("idx", &DailyMission::idx)
        .Add("missionType", &DailyMission::missionType)
        .Add("count", &DailyMission::count)
        .Add("point", &DailyMission::point);
}

// The three product cells stay text until GetConvertItems picks one and parses it.
void DailyMission_Reward::DeclareFields(engine::FieldTable<DailyMission_Reward>& f) {
    f.Add("idx", &DailyMission_Reward::idx)
        .Add("point", &DailyMission_Reward::point)
        .Add("product", &DailyMission_Reward::product)
        .Add("product_admob", &DailyMission_Reward::product_admob)
        .Add("product_vip", &DailyMission_Reward::product_vip);
}

// The switch only selects a cell and its column name, so parsing and item creation are the same
// for the three kinds. The items are new on each call and belong to the caller.
std::vector<std::shared_ptr<Item>> DailyMission_Reward::GetConvertItems(DailyMissionRewardType kind) const {
    std::vector<std::shared_ptr<Item>> result;
    // Stays null when no case matches, which is possible because an enum variable can hold a
    // number without a named value.
    const std::string* cell = nullptr;
    const char* field = "";
    switch (kind) {
        case DailyMissionRewardType::Normal: {
            cell = &product;
            field = "product";
            break;
        }
        case DailyMissionRewardType::ViewAdmob: {
            cell = &product_admob;
            field = "product_admob";
            break;
        }
        case DailyMissionRewardType::BattlePass: {
            cell = &product_vip;
            field = "product_vip";
            break;
        }
    }
    if (!cell) return result;
    // Tells the parser which cell it is reading, for example "DailyMission_Reward(idx
    // 3).product_vip".
    const std::string where = "DailyMission_Reward(idx " + std::to_string(idx) + ")." + field;
    // One id and count pair gives at most one item, with the count handed to the item. Pairs for
    // which no item is made are left out, so the result can be shorter than the cell.
    for (const auto& [id, count] : ParseItemCounts(*cell, where))
        if (auto item = PlayerInfo::Get().CreateDropItem(id, count)) result.push_back(item);
    return result;
}

void DailyShopTable::DeclareFields(engine::FieldTable<DailyShopTable>& f) {
    f.Add("setIdx", &DailyShopTable::setIdx)
        .Add("product1", &DailyShopTable::product1)
        .Add("product2", &DailyShopTable::product2)
        .Add("product3", &DailyShopTable::product3)
        .Add("product4", &DailyShopTable::product4)
        .Add("product5", &DailyShopTable::product5)
        .Add("product6", &DailyShopTable::product6);
}

// productKey and payType are bound as text; DailyShopElement is the form with an ItemID and a
// numeric pay type.
void DailyShopTable_Element::DeclareFields(engine::FieldTable<DailyShopTable_Element>& f) {
    f.Add("idx", &DailyShopTable_Element::idx)
        .Add("productKey", &DailyShopTable_Element::productKey)
        .Add("productValue", &DailyShopTable_Element::productValue)
        .Add("payType", &DailyShopTable_Element::payType)
        .Add("payValue", &DailyShopTable_Element::payValue);
}

}  // namespace Infos
