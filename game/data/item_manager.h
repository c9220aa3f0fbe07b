#pragma once
// The item factories and the item identifier helpers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/item.h"
#include "game/robot/robo_part.h"

namespace Infos {

class ItemManager {
public:
    // A new usable item: level 1, the count, no instance id, the options its identifier implies.
    // nullptr, with an error logged, without a definition.
    static std::shared_ptr<UseItem> UseItem_Create(bool isMark, UseItemInfo* info, ItemID useItemID,
                                                   int64_t itemValue);
    // The same for an item read from the backend inventory.
    static std::shared_ptr<UseItem> UseItem_Response(bool isMark, UseItemInfo* info, ItemID useItemID,
                                                     int64_t itemValue, std::string id);
    // A new part: level 1, count 1, no instance id, its rarity stats filled.
    static std::shared_ptr<RoboPart> RoboPart_Create(bool isMark, RoboPartInfo* info,
                                                     std::optional<std::vector<ItemOption>> itemOptions);
    // A part rebuilt from its backend record: the stored options in order, then the Rank option.
    static std::shared_ptr<RoboPart> RoboPart_Response(bool isMark, RoboPartInfo* info, int partRank,
                                                       const std::vector<PartOption>& partOption, int level,
                                                       std::string id);
    // The options a usable item's identifier implies (pilot name, card rank, memory chip part type).
    static void SetUpUseItemOptions(UseItem& item);
};

class ItemTool {
public:
    // The identifier of exactly that name, or none_drop.
    static ItemID GetItemID(std::string_view text);
    // The pilot's resume item, or none_drop.
    static ItemID GetIDCard(std::string_view pilotName);
    // The pilot's identity card of that rank (0 = C to 4 = SS), or none_drop.
    static ItemID GetIDCard(int rank, std::string_view pilotName);
};

}  // namespace Infos
