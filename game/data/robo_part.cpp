/*
 * Reads rarity, options and weapon speed from a part instance and turns the instance into backend
 * text. Rarity has no field of its own here: it is the Rank entry of itemOptions, in the same list
 * as the other options. GetItemGrant takes its option text from GetPartOptionJson and adds the
 * rank separately.
 */
#include "game/data/robo_part.h"

#include <nlohmann/json.hpp>

namespace Infos {

float RoboPart::Weapon_RPM() const {
    const RoboPartInfo* definition = info();
    return definition ? definition->atk_spd : 0.0f;
}

RoboPartRarity RoboPart::GetRoboPartRarity() const {
    const ItemOption* rank = FindOptionKey(ItemOptionKey::Rank);
    if (!rank) {
        engine::Debug::LogError("RoboPart " + itemName + " has no Rank option; taken as Normal");
        return RoboPartRarity::Normal;
    }
    return static_cast<RoboPartRarity>(static_cast<int32_t>(rank->Value));
}

// nullopt means the part has no option list at all; an empty vector means a list without keys
// above 100.
std::optional<std::vector<ItemOption>> RoboPart::GetPartOption() const {
    if (!itemOptions) return std::nullopt;
    std::vector<ItemOption> options;
    for (const ItemOption& option : *itemOptions)
        if (static_cast<int>(option.Key) > 100) options.push_back(option);
    return options;
}

std::vector<ItemOption> RoboPart::GetPartOption_List() const {
    return GetPartOption().value_or(std::vector<ItemOption>{});
}

// Replaces the whole list, so changeOptions must carry the Rank entry too; otherwise
// GetRoboPartRarity falls back to Normal.
void RoboPart::SetPartOption(std::vector<ItemOption> changeOptions) {
    itemOptions = std::move(changeOptions);
}

std::string RoboPart::GetPartOptionJson() const {
    if (!itemOptions) return std::string();
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    for (const ItemOption& option : *itemOptions) {
        if (option.Key == ItemOptionKey::Rank) continue;
        options.push_back({{"k", static_cast<int>(option.Key)}, {"v", option.Value}});
    }
    return options.empty() ? std::string() : options.dump();
}

std::optional<backend::ItemGrant> RoboPart::GetItemGrant(const std::string& playerId) const {
    backend::ItemGrant grant;
    grant.PlayerId = playerId;
    grant.ItemId = "RoboPart";
    grant.Annotation = itemName;
    if (itemOptions) {
        const std::string json = GetPartOptionJson();
        // A list holding only Rank is sent as "[]", while a part without a list sends no
        // ItemOptions entry.
        grant.Data["ItemOptions"] = json.empty() ? "[]" : json;
    }
    grant.Data["ItemLevel"] = std::to_string(itemLevel);
    grant.Data["ItemName"] = itemName;
    grant.Data["IsMark"] = isMark ? "True" : "False";
    const ItemOption* rank = FindOptionKey(ItemOptionKey::Rank);
    if (!rank) engine::Debug::LogError("RoboPart " + itemName + " has no Rank option; granted as rank 0");
    grant.Data["PartRank"] = std::to_string(rank ? rank->Value : 0);
    return grant;
}

}  // namespace Infos
