/*
 * Pays a reward by first sorting its lines into stacks, currencies, experience and parts, and only
 * then writing to the account. An unknown item or too many parts therefore stops the call before
 * the first write. Both GrantRewards overloads end in Pay; the one without part tables and a
 * random source refuses part lines. Later failures, such as options that cannot be rolled, come
 * after stacks were raised, so undoing those writes rests with the caller's transaction.
 */
#include "backend/functions/reward_grant.h"

#include <algorithm>
#include <limits>

#include "backend/functions/part_tables.h"
#include "backend/protocol/operations.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// The use-item kinds paid into a currency, as the client's grant payload counts them.
const std::map<std::string, std::string, std::less<>>& CurrencyKinds() {
    // Both Pay and IsRewardItem read this map, so a kind added here is accepted and paid at once.
    static const std::map<std::string, std::string, std::less<>> kinds = {{"Core", "CO"},
                                                                          {"Gold", "GD"},
                                                                          {"GlobalTicket", "RT"},
                                                                          {"Battery", "BA"},
                                                                          {"Normal_Box_Key", "RN"},
                                                                          {"Rare_Box_Key", "RR"},
                                                                          {"Normal_Pilot_Key", "PN"},
                                                                          {"Rare_Pilot_Key", "PR"},
                                                                          {"GlobalCoin", "RC"}};
    return kinds;
}

constexpr const char* kExperienceKind = "UserLevelExp";
constexpr const char* kMemoryPackKind = "Memory_Pack";
// A memory pack opens into one chip of each part type with the pack's count.
constexpr const char* kMemoryChips[] = {"Itm_UP_N_MemChip_WP", "Itm_UP_N_MemChip_RH", "Itm_UP_N_MemChip_BD",
                                        "Itm_UP_N_MemChip_LEG", "Itm_UP_N_MemChip_PET"};

// A stack with no "ItemValue", or one that does not parse as a whole number, counts as 0.
int64_t StoredCount(const ItemInstance& item) {
    const auto found = item.CustomData.find("ItemValue");
    return found == item.CustomData.end() ? 0 : ParseWhole(found->second).value_or(0);
}

// One new part of the identifier's model and rarity, its options rolled with the server's source.
ItemGrant NewPart(ServerFunctionContext& context, const std::string& itemId, const ItemTable::Part& part,
                  const PartTables& tables, DrawRandom& random) {
    // A model without a part type gives no options, just as a failed roll does, and both end in
    // the throw below.
    const auto type = tables.partTypes.find(part.model);
    const auto options = type == tables.partTypes.end()
                             ? std::nullopt
                             : random.With([&](std::mt19937_64& engine) {
                                   return RollPartOptions(tables, type->second, part.rank, engine);
                               });
    if (!options) throw FunctionFailure("no options can be rolled for the part \"" + itemId + "\"");
    StringMap data{{"ItemName", part.model},
                   {"PartRank", std::to_string(part.rank)},
                   {"ItemLevel", "1"},
                   {"IsMark", "True"}};
    if (!options->empty()) data["ItemOptions"] = OptionsText(*options);
    // The instance carries the generic identifier "RoboPart"; which part it is stands only in the
    // data, under "ItemName" and "PartRank".
    return ItemGrant{context.PlayerId(), "RoboPart", "RoboPart", std::move(data)};
}

json Pay(ServerFunctionContext& context, const ItemTable& table, const PartTables* partTables,
         DrawRandom* random, const RewardLines& lines) {
    // Summed per item first, packs opened, so one identifier listed twice raises one stack once.
    std::vector<std::pair<std::string, int64_t>> stacks;
    std::map<std::string, int64_t, std::less<>> currencies;
    // The pointers refer into `lines` and `table`, which must both stay unchanged until the parts
    // are made below.
    std::vector<std::pair<const std::string*, const ItemTable::Part*>> parts;  // one entry per part to make
    int64_t experience = 0;
    // Keeps the order in which items first appear. A memory pack of 2 plus a line of 3 for one of
    // its chips leaves a single entry of 5 for that chip.
    const auto addStack = [&stacks](const std::string& itemId, int64_t count) {
        auto found =
            std::find_if(stacks.begin(), stacks.end(), [&](const auto& s) { return s.first == itemId; });
        if (found == stacks.end())
            stacks.emplace_back(itemId, count);
        else
            found->second += count;
    };
    for (const auto& [itemId, count] : lines) {
        // Skipped before the kind is looked up, so even an unknown identifier passes with count 0.
        if (count == 0) continue;
        const std::string kind = table.UseItemKind(itemId);
        if (const auto currency = CurrencyKinds().find(kind); currency != CurrencyKinds().end()) {
            currencies[currency->second] += count;
        } else if (kind == kExperienceKind) {
            experience += count;
        } else if (kind == kMemoryPackKind) {
            for (const char* chip : kMemoryChips) addStack(chip, count);
        } else if (StackItemKinds().contains(kind)) {
            addStack(itemId, count);
        } else if (const auto part = table.parts.find(itemId); part != table.parts.end() && partTables && random) {
            // Compares with the room left, before anything is inserted, so a huge count never
            // sizes the vector. With 60 parts collected, a line of 40 fits and one of 41 throws.
            if (count > kMaxRewardParts - static_cast<int64_t>(parts.size()))
                throw FunctionFailure("a reward makes at most " + std::to_string(kMaxRewardParts) + " parts");
            parts.insert(parts.end(), static_cast<size_t>(count), {&itemId, &part->second});
        } else {
            throw FunctionFailure("\"" + itemId + "\" is no item a reward pays");
        }
    }
    // "UserLevel" reports the experience added, while "ItemIDs" below holds new totals rather than
    // increments.
    json answer{{"ItemGrantResults", json::array()}, {"ItemIDs", json::object()}, {"UserLevel", experience}};
    // One snapshot is enough, because each identifier occurs once in `stacks` and so no stack is
    // raised twice.
    const std::vector<ItemInstance> inventory = context.GetInventory();
    std::vector<ItemGrant> grants;
    for (const auto& [itemId, count] : stacks) {
        const std::string& id = itemId;  // a structured binding cannot be captured by every compiler we build with
        const auto owned = std::find_if(inventory.begin(), inventory.end(), [&](const ItemInstance& item) {
            return item.ItemId == id && item.ItemClass != "RoboPart" && item.ItemClass != "Pilot";
        });
        if (owned != inventory.end()) {
            // The total stops at kIntMax and any surplus is dropped; a stored 5 and a count of 3
            // give 8.
            const int64_t total = std::min(kIntMax, StoredCount(*owned) + count);
            context.UpdateItemCustomData(owned->ItemInstanceId, {{"ItemValue", std::to_string(total)}});
            answer["ItemIDs"][owned->ItemInstanceId] = total;
            continue;
        }
        const std::string kind = table.UseItemKind(itemId);
        grants.push_back(
            ItemGrant{context.PlayerId(),
                      itemId,
                      kind,
                      {{"ItemName", kind}, {"IsMark", "True"}, {"ItemValue", std::to_string(count)}}});
    }
    // `parts` has entries only if both pointers were set, so dereferencing them here is valid.
    // Each entry rolls its own options, even when several come from one line.
    for (const auto& [itemId, part] : parts) grants.push_back(NewPart(context, *itemId, *part, *partTables, *random));
    if (!grants.empty()) answer["ItemGrantResults"] = context.GrantItems(kDefaultCatalogVersion, grants);
    for (const auto& [code, amount] : currencies) context.AddCurrency(code, amount);
    if (experience > 0) {
        // Missing player data counts as 0, but an unreadable value throws instead of being
        // overwritten.
        const auto stored = context.GetPlayerData("UserLevel");
        const auto total = stored ? ParseWhole(*stored) : std::optional<int64_t>(0);
        if (!total || *total > kIntMax)
            throw FunctionFailure("the stored \"UserLevel\" is not a whole number");
        context.SetPlayerData({{"UserLevel", std::to_string(std::min(kIntMax, *total + experience))}});
    }
    return answer;
}

}  // namespace

// The JSON object iterates by key, so lines come out sorted by identifier, without duplicates. A
// count of 0 is kept as a line, and a float such as 3.0 is refused.
RewardLines RewardLinesOf(const json& object, const std::string& where) {
    if (!object.is_object()) throw FunctionFailure(where + " is no {item: count} object");
    RewardLines lines;
    for (const auto& [itemId, count] : object.items()) {
        if (!count.is_number_integer() || count.get<int64_t>() < 0 || count.get<int64_t>() > kIntMax)
            throw FunctionFailure(where + ": the count of \"" + itemId + "\" is no whole number from 0");
        lines.emplace_back(itemId, count.get<int64_t>());
    }
    return lines;
}

// Mirrors the branches in Pay, so a new kind of reward has to be added in both.
bool IsRewardItem(const ItemTable& table, std::string_view itemId) {
    const std::string kind = table.UseItemKind(itemId);
    return CurrencyKinds().contains(kind) || kind == kExperienceKind || kind == kMemoryPackKind ||
           StackItemKinds().contains(kind);
}

// A true answer for a part holds only for the GrantRewards overload that takes a RewardSource with
// both part tables and a random source.
bool IsRewardItemOrPart(const ItemTable& table, std::string_view itemId) {
    return table.parts.contains(itemId) || IsRewardItem(table, itemId);
}

json GrantRewards(ServerFunctionContext& context, const RewardSource& source, const RewardLines& lines) {
    return Pay(context, *source.items, source.parts.get(), source.random.get(), lines);
}

json GrantRewards(ServerFunctionContext& context, const ItemTable& table, const RewardLines& lines) {
    return Pay(context, table, nullptr, nullptr, lines);
}

}  // namespace backend
