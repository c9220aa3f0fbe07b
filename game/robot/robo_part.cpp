/*
 * Converts an owned part between its in-memory item, its option JSON and the backend's string map.
 * In memory the rank is one of the options, but it travels as a "PartRank" field of its own:
 * GetPartOptionJson leaves it out, GetItemGrant writes it separately, and ReadItemData reads both
 * and passes them to ItemManager. Unreadable option text costs a part its options, while an
 * unknown part name stops the read.
 */
#include "game/robot/robo_part.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "game/account/player_info.h"
#include "game/data/item_manager.h"
#include "game/robot/custom_data.h"

namespace Infos {

float RoboPart::Weapon_RPM() const {
    // Null when the item's definition is not a part definition, which gives a rate of 0.
    const RoboPartInfo* definition = info();
    return definition ? definition->atk_spd : 0.0f;
}

RoboPartRarity RoboPart::GetRoboPartRarity() const {
    const ItemOption* rank = FindOptionKey(ItemOptionKey::Rank);
    if (!rank) {
        engine::Debug::LogError("RoboPart " + itemName + " has no Rank option; taken as Normal");
        return RoboPartRarity::Normal;
    }
    // The number is cast as it stands. ReadItemData bounds the rank it passes on to Normal through
    // Legend.
    return static_cast<RoboPartRarity>(static_cast<int32_t>(rank->Value));
}

std::optional<std::vector<ItemOption>> RoboPart::GetPartOption() const {
    // Null tells a part without an option array from one whose options all have keys of 100 or
    // less; GetPartOption_List merges the two cases.
    if (!itemOptions) return std::nullopt;
    std::vector<ItemOption> options;
    for (const ItemOption& option : *itemOptions)
        if (static_cast<int>(option.Key) > 100) options.push_back(option);
    return options;
}

std::vector<ItemOption> RoboPart::GetPartOption_List() const {
    return GetPartOption().value_or(std::vector<ItemOption>{});
}

void RoboPart::SetPartOption(std::vector<ItemOption> changeOptions) {
    // If the new list lacks the Rank option, GetRoboPartRarity falls back to Normal and the next
    // grant carries rank 0.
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
    // No option array writes no "ItemOptions" key, and an array with only the rank writes "[]".
    // ReadItemData gets no options from either.
    if (itemOptions) {
        const std::string json = GetPartOptionJson();
        grant.Data["ItemOptions"] = json.empty() ? "[]" : json;
    }
    grant.Data["ItemLevel"] = std::to_string(itemLevel);
    grant.Data["ItemName"] = itemName;
    // ReadItemData compares with exactly "True", so the spelling must match on both sides.
    grant.Data["IsMark"] = isMark ? "True" : "False";
    const ItemOption* rank = FindOptionKey(ItemOptionKey::Rank);
    if (!rank) engine::Debug::LogError("RoboPart " + itemName + " has no Rank option; granted as rank 0");
    grant.Data["PartRank"] = std::to_string(rank ? rank->Value : 0);
    return grant;
}

std::vector<PartOption> RoboPart::ReadPartOptionJson(std::string_view text, std::string_view item) {
    // Empty text is not valid JSON, so it is settled before the parser sees it.
    if (text.empty()) return {};
    std::optional<engine::Json> parsed = RoboData::ParseJson(text, "ItemOptions", item);
    if (!parsed) return {};
    // One bad element discards the whole list, including the options already read before it.
    auto malformed = [&] {
        engine::Debug::LogError("item " + std::string(item) +
                                " \"ItemOptions\" is not a list of {k, v} numbers: " + std::string(text) +
                                "; only the rank is kept");
        return std::vector<PartOption>{};
    };
    if (!parsed->is_array()) return malformed();
    std::vector<PartOption> options;
    for (const engine::Json& element : *parsed) {
        // The order of the tests matters: the element must be an object holding both keys before
        // they are indexed.
        if (!element.is_object() || !element.contains("k") || !element.contains("v") ||
            !element["k"].is_number_integer() || !element["v"].is_number_integer())
            return malformed();
        const int64_t key = element["k"].get<int64_t>();
        // Keeps the cast to the key enum from cutting a large number. Keys the enum does not name
        // are kept if they fit.
        if (key < 0 || key > std::numeric_limits<int>::max()) return malformed();
        options.push_back(PartOption{static_cast<ItemOptionKey>(key), element["v"].get<int64_t>()});
    }
    return options;
}

std::shared_ptr<RoboPart> RoboPart::ReadItemData(const backend::StringMap& data, std::string instanceId) {
    const std::string name = RoboData::ReadText(data, "ItemName", instanceId).value_or("");
    const auto& tables = PlayerInfo::Get().RoboPartInfos;
    RoboPartInfo* definition = tables ? tables->FindRoboPartData(name) : nullptr;
    if (!definition) {
        engine::Debug::LogError("item " + instanceId + ": no part definition named \"" + name +
                                "\"; not read");
        return nullptr;
    }
    const bool isMark = data.contains("IsMark") && data.at("IsMark") == "True";
    // A missing level counts as 1, though a stored 0 is accepted.
    const int level = static_cast<int>(
        RoboData::ReadInt(data, "ItemLevel", 1, 0, std::numeric_limits<int>::max(), instanceId));
    const int rank =
        static_cast<int>(RoboData::ReadInt(data, "PartRank", 0, static_cast<int>(RoboPartRarity::Normal),
                                           static_cast<int>(RoboPartRarity::Legend), instanceId));
    auto found = data.find("ItemOptions");
    std::vector<PartOption> options =
        found == data.end() ? std::vector<PartOption>{} : ReadPartOptionJson(found->second, instanceId);
    return ItemManager::RoboPart_Response(isMark, definition, rank, options, level, std::move(instanceId));
}

}  // namespace Infos
