/*
 * Turns item definitions and backend records into shared item objects, and converts between pilot
 * names and item identifiers. Both usable-item factories meet in UseItem_Response, which sets the
 * identifier and then has SetUpUseItemOptions derive the options from it. The part factories take
 * their options from the caller or the record instead, and add rarity stats from the tables
 * PlayerInfo holds. The identifier arithmetic rests on one pilot list and three starting
 * identifiers, so the enumeration must keep those runs unbroken and in the same order.
 */
#include "game/data/item_manager.h"

#include <array>

#include "game/account/player_info.h"

namespace Infos {

namespace {

// Pilots in identifier order (resumes from 337, cards in groups of five from 344).
constexpr std::array<const char*, 7> kPilots = {"Juin", "Katie", "Rabbit", "Braken", "Edwin", "Lean", "Nana"};
constexpr int kFirstResume = static_cast<int>(ItemID::Itm_UP_N_Juin_Resume);
constexpr int kFirstIDCard = static_cast<int>(ItemID::Itm_UP_N_Juin_IDCard_C);
constexpr int kFirstMemChip = static_cast<int>(ItemID::Itm_UP_N_MemChip_WP);

// The match is exact and case sensitive: "Rabbit" gives 2, "rabbit" gives -1. Callers test for -1
// before doing identifier arithmetic.
int PilotIndex(std::string_view pilotName) {
    for (size_t i = 0; i < kPilots.size(); ++i)
        if (pilotName == kPilots[i]) return static_cast<int>(i);
    return -1;
}

// Missing tables are logged but not fatal: the factories still return the part, just without these
// stats.
void FillRarityStat(RoboPart& part) {
    if (const auto& tables = PlayerInfo::Get().RoboPartInfos)
        tables->FillRarityStat(part);
    else
        engine::Debug::LogError("RoboPartInfos is not loaded; " + part.itemName + " has no rarity stats");
}

}  // namespace

std::shared_ptr<UseItem> ItemManager::UseItem_Create(bool isMark, UseItemInfo* info, ItemID useItemID,
                                                     int64_t itemValue) {
    return UseItem_Response(isMark, info, useItemID, itemValue, std::string());
}

std::shared_ptr<UseItem> ItemManager::UseItem_Response(bool isMark, UseItemInfo* info, ItemID useItemID,
                                                       int64_t itemValue, std::string id) {
    if (!info) {
        engine::Debug::LogError("UseItem " + NameOf(useItemID) +
                                " has no usable-item definition; no item made");
        return nullptr;
    }
    auto item = std::make_shared<UseItem>();
    Item::Init(*item, isMark, info, std::nullopt, 1, itemValue, std::move(id));
    item->itemType = ItemType::Use;
    // The name comes from the definition and the identifier below from the argument, so the caller
    // must pass a matching pair.
    item->itemName = NameOf(info->useItemType);
    item->ItemID = useItemID;
    // Must follow the ItemID assignment, because the options are worked out from that field.
    SetUpUseItemOptions(*item);
    return item;
}

std::shared_ptr<RoboPart> ItemManager::RoboPart_Create(bool isMark, RoboPartInfo* info,
                                                       std::optional<std::vector<ItemOption>> itemOptions) {
    if (!info) {
        engine::Debug::LogError("RoboPart_Create: no part definition; no item made");
        return nullptr;
    }
    auto part = std::make_shared<RoboPart>();
    Item::Init(*part, isMark, info, std::move(itemOptions), 1, 1, std::string());
    FillRarityStat(*part);
    part->itemType = ItemType::RoboPart;
    return part;
}

std::shared_ptr<RoboPart> ItemManager::RoboPart_Response(bool isMark, RoboPartInfo* info, int partRank,
                                                         const std::vector<PartOption>& partOption, int level,
                                                         std::string id) {
    if (!info) {
        engine::Debug::LogError("RoboPart_Response: no part definition for item " + id + "; no item made");
        return nullptr;
    }
    std::vector<ItemOption> options;
    for (const PartOption& stored : partOption) options.push_back(ItemOption::Create(stored.k, stored.v, ""));
    // Rank is kept outside the stored options in the record, so it is added here before Init takes
    // the list.
    options.push_back(ItemOption::Create(ItemOptionKey::Rank, partRank, ""));
    auto part = std::make_shared<RoboPart>();
    Item::Init(*part, isMark, info, std::move(options), level, 1, std::move(id));
    FillRarityStat(*part);
    part->itemType = ItemType::RoboPart;
    return part;
}

void ItemManager::SetUpUseItemOptions(UseItem& item) {
    const int id = static_cast<int>(item.ItemID);
    std::vector<ItemOption> options;
    if (id >= kFirstResume && id < kFirstResume + static_cast<int>(kPilots.size())) {
        options.push_back(ItemOption::Create(ItemOptionKey::PilotName, 0, kPilots[id - kFirstResume]));
    } else if (id >= kFirstIDCard && id < kFirstIDCard + 5 * static_cast<int>(kPilots.size())) {
        // Cards run pilot by pilot, five ranks each. With the first card at 344, identifier 352
        // has offset 8: 8 / 5 = 1 is Katie and 8 % 5 = 3 is the rank.
        const int offset = id - kFirstIDCard;
        options.push_back(ItemOption::Create(ItemOptionKey::PilotName, 0, kPilots[offset / 5]));
        options.push_back(ItemOption::Create(ItemOptionKey::Rank, offset % 5, ""));
    } else if (id >= kFirstMemChip && id < kFirstMemChip + 5) {
        options.push_back(ItemOption::Create(ItemOptionKey::PartType, id - kFirstMemChip, ""));
    }
    // Replaces the whole list, so an identifier outside the three ranges ends with no options.
    item.itemOptions = std::move(options);
}

ItemID ItemTool::GetItemID(std::string_view text) {
    ItemID id = ItemID::none_drop;
    // The parse result decides, so a failed parse gives none_drop whatever was left in id.
    return engine::ParseEnum(text, id) ? id : ItemID::none_drop;
}

ItemID ItemTool::GetIDCard(std::string_view pilotName) {
    const int pilot = PilotIndex(pilotName);
    return pilot < 0 ? ItemID::none_drop : static_cast<ItemID>(kFirstResume + pilot);
}

// Reverses the card branch of SetUpUseItemOptions: rank 3 for Katie is 344 + 5 + 3 = 352. The rank
// limit matters because rank 5 for Juin would land on 349, Katie's first card.
ItemID ItemTool::GetIDCard(int rank, std::string_view pilotName) {
    const int pilot = PilotIndex(pilotName);
    if (pilot < 0 || rank < 0 || rank > 4) return ItemID::none_drop;
    return static_cast<ItemID>(kFirstIDCard + 5 * pilot + rank);
}

}  // namespace Infos
