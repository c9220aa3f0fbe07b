/*
 * Handles the player's requests to build up, decompose, level and re-roll parts. The client sends
 * the outcome it expects, such as option values, prices or remaining counts, and the handler tests
 * it against the stored items and the tables. PartOf loads a part and settles that its rarity is
 * in range, which the table lookups rely on. Each handler finishes its own checks before its first
 * change to the player's items, and an edit should keep that order, since a refusal halfway would
 * leave the items partly changed.
 */
#include "backend/functions/part_functions.h"

#include <algorithm>
#include <limits>
#include <set>

#include "backend/functions/reward_grant.h"
#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// Limits both a build-up and a Legend re-roll.
constexpr size_t kMostOptions = 5;
// The highest level of a part of each rarity.
constexpr int kLevelCaps[] = {20, 25, 30, 40, 55};

// A player's part with its custom data already parsed. `item` is a copy, so changes must go
// through the context to be stored. PartOf guarantees that `rank` lies between 0 and kLegendRank.
struct OwnedPart {
    ItemInstance item;
    std::string model;
    std::string type;
    int rank = 0;
    int level = 0;
    std::vector<PartOption> options;
};

// A part the player does not own is refused by OwnedItem, while stored data that makes no sense,
// such as an unknown model or a rarity out of range, is a FunctionFailure. A part without a stored
// level counts as level 1.
OwnedPart PartOf(ServerFunctionContext& context, const PartTables& parts, const std::string& instanceId) {
    OwnedPart part;
    part.item = OwnedItem(context, instanceId, "RoboPart");
    part.model = part.item.CustomData["ItemName"];
    const auto type = parts.partTypes.find(part.model);
    if (type == parts.partTypes.end())
        throw FunctionFailure("the part " + instanceId + " is of no model the tables know");
    part.type = type->second;
    part.rank = static_cast<int>(StoredWhole(part.item, "PartRank"));
    part.level = static_cast<int>(StoredWhole(part.item, "ItemLevel", 1));
    // `rank` is used unchecked as an index into option cells and kLevelCaps, so nothing outside
    // the range may leave this function.
    if (part.rank < 0 || part.rank > kLegendRank) throw FunctionFailure("the part " + instanceId + " has no rarity");
    // A missing "ItemOptions" reads as empty text here, which ParseOptions takes as a part without
    // options.
    part.options = ParseOptions(part.item.CustomData["ItemOptions"], "the part " + instanceId + "'s options");
    return part;
}

// Merges by item id so that an item has one line however many sources pay it: two materials
// yielding 3 chips each give one line of 6. `times` scales a per-item yield to a number of items,
// so 2 per item taken 4 times adds 8.
void AddLines(RewardLines& into, const RewardLines& lines, int64_t times = 1) {
    for (const auto& [itemId, count] : lines) {
        const std::string& id = itemId;
        const auto found = std::find_if(into.begin(), into.end(), [&](const auto& l) { return l.first == id; });
        if (found == into.end())
            into.emplace_back(itemId, count * times);
        else
            found->second += count * times;
    }
}

// An option the player chose among `candidates` (a key of one of them; a kind of both lists may take either
// row's cell), valued within its cell of `rank`.
void CheckNewOption(const PartOption& option, const std::vector<const OptionRow*>& candidates, int rank) {
    // `known` separates the two refusals: a key found in no candidate row, and a key that was
    // found but whose value fits none of its cells. Only the second is an InvalidAmount.
    bool known = false;
    for (const OptionRow* row : candidates) {
        if (row->key != option.key) continue;
        known = true;
        if (ValueInCell(row->cells[rank], option.value)) return;
    }
    if (!known) Refuse("the option " + std::to_string(option.key) + " is none this part can roll");
    Refuse("the option " + std::to_string(option.key) + " of " + std::to_string(option.value) +
               " is outside its cell",
           ErrorCode::InvalidAmount);
}

// Follows the choice RollPartOptions makes. With `basicOnly` the type's basic list comes back
// whole, even rows with an empty cell at this rarity, where 0 is the value that fits. Otherwise
// both lists contribute, without the empty cells. The pointers refer into `parts` and are valid
// only as long as it is.
std::vector<const OptionRow*> Candidates(const PartTables& parts, const std::string& type, int rank,
                                         bool basicOnly) {
    std::vector<const OptionRow*> rows;
    const auto* basic = parts.BasicOptions(type);
    if (!basicOnly)
        for (const OptionRow& row : parts.commonOptions)
            if (!row.cells[rank].empty()) rows.push_back(&row);
    if (basic)
        for (const OptionRow& row : *basic)
            if (basicOnly || !row.cells[rank].empty()) rows.push_back(&row);
    return rows;
}

// Options new to a part: from the candidates, no kind twice.
void CheckNewOptions(const std::vector<PartOption>& options, const std::vector<const OptionRow*>& candidates,
                     int rank) {
    std::set<int> kinds;
    for (const PartOption& option : options) {
        if (!kinds.insert(option.key).second) Refuse("the option " + std::to_string(option.key) + " is drawn twice");
        CheckNewOption(option, candidates, rank);
    }
}

// ---- "BuildUpParts" ----

json BuildUpParts(ServerFunctionContext& context, const ItemTable& table, const PartTables& parts) {
    // The client names the next rarity, two materials and the complete option list the part shall
    // have afterwards. Once all of it is accepted, the materials are revoked, the part gets its
    // new rarity and options, and the answer is the grant of what the materials yield.
    const json& argument = ArgumentOf(context, "BuildUpParts");
    const OwnedPart target = PartOf(context, parts, RequireString(argument, "ItemInstanceId"));
    // Must come before the increment: rarity plus one is used below as an index into the cells and
    // the two count arrays.
    if (target.rank >= kLegendRank) Refuse("a Legend part builds up no further");
    const int rank = target.rank + 1;
    if (RequireString(argument, "PartRank") != std::to_string(rank))
        Refuse("\"PartRank\" must be " + std::to_string(rank));
    if (!parts.BasicOptions(target.type)) Refuse("a " + target.type + " part has no options to build up");

    const std::vector<std::string> materials = RequireStringList(argument, "RevokeList");
    // The same id twice would let one part count as both materials.
    if (materials.size() != 2 || materials[0] == materials[1]) Refuse("a build-up takes two distinct parts");
    const std::set<std::string> inSets = PartSetMembers(context);
    RewardLines yields;
    for (const std::string& id : materials) {
        // The part matches its own model and rarity, so the material checks below would accept it
        // and it would be revoked.
        if (id == target.item.ItemInstanceId) Refuse("a part is no material of its own build-up");
        const OwnedPart material = PartOf(context, parts, id);
        if (material.model != target.model || material.rank != target.rank)
            Refuse("a material is a part of the same model and rarity");
        if (inSets.contains(id)) Refuse("the material " + id + " is in a part set");
        // Materials give back part of their levelling cost, as PartYields works it out from their
        // level.
        AddLines(yields, PartYields(parts, material.type, material.rank, material.level));
    }

    // The stored options in order, each valued within its cell of the new rarity, then the new ones.
    const std::vector<PartOption> options = ParseOptions(RequireString(argument, "newItemOption"), "\"newItemOption\"");
    // The loop below reads options[i] for every stored option, so the list must be at least that
    // long.
    if (options.size() < target.options.size()) Refuse("a build-up keeps every option of the part");
    for (size_t i = 0; i < target.options.size(); ++i) {
        if (options[i].key != target.options[i].key) Refuse("a build-up keeps the part's options in their order");
        const OptionRow* row = parts.FindOption(target.type, options[i].key);
        // An option the tables know must fit its cell at the new rarity, so its value may change.
        // One they do not know has no cell to test against and must keep its stored value.
        if (row ? !ValueInCell(row->cells[rank], options[i].value) : options[i].value != target.options[i].value) {
            Refuse("the option " + std::to_string(options[i].key) + " of " + std::to_string(options[i].value) +
                       " is outside its cell",
                   ErrorCode::InvalidAmount);
        }
    }
    const std::vector<PartOption> added(options.begin() + static_cast<ptrdiff_t>(target.options.size()), options.end());
    // Fewest and most new options, indexed by the new rarity. Going to rarity 3 adds 1 or 2, so a
    // part with 2 options must arrive with 3 or 4. Index 0 is never used, because the new rarity
    // is at least 1.
    static constexpr int fewest[] = {0, 1, 0, 1, 1};
    static constexpr int most[] = {0, 1, 1, 2, 1};
    // A part that already holds five options gains none. With four there is room, but the total
    // still caps it: rarity 3 would allow 2 more, and kMostOptions leaves 1.
    const bool room = target.options.size() <= 4;
    const size_t least = room ? static_cast<size_t>(fewest[rank]) : 0;
    const size_t greatest = room ? static_cast<size_t>(most[rank]) : 0;
    if (added.size() < least || added.size() > greatest || options.size() > kMostOptions) {
        Refuse("a build-up to rarity " + std::to_string(rank) + " adds " + std::to_string(least) + " to " +
                   std::to_string(greatest) + " options, at most " + std::to_string(kMostOptions) + " in all",
               ErrorCode::InvalidAmount);
    }
    // A part coming from rarity 0 takes its new option from the basic list alone, like the first
    // option of a fresh roll.
    CheckNewOptions(added, Candidates(parts, target.type, rank, target.rank == 0), rank);

    for (const std::string& id : materials) context.RevokeItem(id);
    context.UpdateItemCustomData(target.item.ItemInstanceId,
                                 {{"PartRank", std::to_string(rank)}, {"ItemOptions", OptionsText(options)}});
    return GrantRewards(context, table, yields);
}

// ---- "DecompositionItems" ----

json DecompositionItems(ServerFunctionContext& context, const ItemTable& table, const PartTables& parts) {
    const json& argument = ArgumentOf(context, "DecompositionItems");
    const std::vector<std::string> revoked = RequireStringList(argument, "RevokeList");
    const auto stacksEntry = argument.find("ItemIDs");
    // A request without "ItemIDs" is treated as one with an empty map.
    const json stacks = stacksEntry == argument.end() ? json::object() : *stacksEntry;
    if (!stacks.is_object()) Refuse("\"ItemIDs\" must map a stack to its count left");
    // Both sides being equal means neither was given or both were, so one comparison refuses the
    // two cases.
    if (revoked.empty() == stacks.empty()) Refuse("a decomposition takes parts or one stack");
    if (revoked.size() > kMostPartsDecomposed) {
        Refuse("a decomposition takes at most " + std::to_string(kMostPartsDecomposed) + " parts",
               ErrorCode::InvalidAmount);
    }
    RewardLines yields;
    const std::set<std::string> inSets = PartSetMembers(context);
    std::set<std::string> seen;
    for (const std::string& id : revoked) {
        // A repeated id would add the yields of a single part twice.
        if (!seen.insert(id).second) Refuse("the part " + id + " is listed twice");
        const OwnedPart part = PartOf(context, parts, id);
        if (inSets.contains(id)) Refuse("the part " + id + " is in a part set");
        AddLines(yields, PartYields(parts, part.type, part.rank, part.level));
    }
    if (stacks.size() > 1) Refuse("a decomposition lowers one stack");
    for (const auto& [id, left] : stacks.items()) {
        const ItemInstance stack = OwnedStack(context, table, id, {"Resume", "IDCard"});
        const int64_t held = StoredWhole(stack, "ItemValue");
        // `left` is what remains in the stack, not what is taken. With 10 held and 7 left, 3 items
        // are decomposed; leaving 10 is refused and leaving 0 empties the stack.
        if (!left.is_number_integer() || left.get<int64_t>() < 0 || left.get<int64_t>() >= held)
            Refuse("the stack " + id + " holds " + std::to_string(held) + "; it must be lowered", ErrorCode::InvalidAmount);
        const auto pilotItem = parts.pilotItems.find(stack.ItemId);
        if (pilotItem == parts.pilotItems.end()) throw FunctionFailure(stack.ItemId + " is no pilot item of the tables");
        AddLines(yields, PilotItemYields(parts, pilotItem->second), held - left.get<int64_t>());
        // This change is made inside the loop, yet no later entry can be refused after it, since
        // more than one stack was turned away above. An emptied stack is removed.
        SetStack(context, id, left.get<int64_t>(), true);
    }
    for (const std::string& id : revoked) context.RevokeItem(id);
    return GrantRewards(context, table, yields);
}

// ---- "LevelUpParts" ----

json LevelUpParts(ServerFunctionContext& context, const ItemTable& table, const PartTables& parts) {
    // Raises a part by one level per call. The client states the new level, the gold price and the
    // chips it will have left, and each must equal the server's own figure, so a client working
    // from stale numbers is refused before anything is charged.
    const json& argument = ArgumentOf(context, "LevelUpParts");
    const OwnedPart part = PartOf(context, parts, RequireString(argument, "ItemInstanceId"));
    const int64_t level = RequireInt(argument, "ItemLevel");
    if (level != part.level + 1) Refuse("\"ItemLevel\" must be " + std::to_string(part.level + 1));
    if (level > kLevelCaps[part.rank]) Refuse("the part's rarity stops at level " + std::to_string(kLevelCaps[part.rank]));
    const int accountLevel = parts.AccountLevel(ExperienceTotal(context));
    if (level > accountLevel) Refuse("a part rises no higher than the account's level " + std::to_string(accountLevel));
    if (parts.partUpgrades.empty()) throw FunctionFailure("the tables hold no part upgrade costs");
    // The row at the current level is the price of the next one, and levels past the table pay its
    // last row. With 30 rows, a part at level 7 reads row 7 and a part at level 35 reads row 29,
    // counted from 0.
    const auto& cost = parts.partUpgrades[std::min(static_cast<size_t>(part.level), parts.partUpgrades.size() - 1)];
    if (RequireInt(argument, "GoldNum") != cost.coin)
        Refuse("the level costs " + std::to_string(cost.coin) + " gold", ErrorCode::PriceMismatch);
    const std::string chipId = PartTables::ChipOf(part.type);
    const ItemInstance chips =
        OwnedStack(context, table, RequireString(argument, "ConsumeItemId"),
                   {"Memory_Weapon", "Memory_Arm", "Memory_Body", "Memory_Leg", "Memory_Pet"});
    // OwnedStack has accepted a chip of any listed kind; this ties it to the one chip that fits
    // the part's type.
    if (chips.ItemId != chipId) Refuse("a " + part.type + " part takes " + chipId);
    const int64_t held = StoredWhole(chips, "ItemValue");
    if (held < cost.memory) Refuse("the level takes " + std::to_string(cost.memory) + " chips", ErrorCode::InsufficientFunds);
    // "ConsumeCount" carries the chips left after paying, not the chips spent: with 50 held and a
    // cost of 20 it must be 30.
    if (RequireInt(argument, "ConsumeCount") != held - cost.memory)
        Refuse("the chips left must be " + std::to_string(held - cost.memory), ErrorCode::PriceMismatch);
    context.SubtractCurrency("GD", cost.coin);
    // Unlike a decomposed stack, a chip stack that reaches 0 stays in the inventory with the value
    // 0.
    SetStack(context, chips.ItemInstanceId, held - cost.memory, false);
    context.UpdateItemCustomData(part.item.ItemInstanceId, {{"ItemLevel", std::to_string(level)}});
    return json{{"ItemLevel", level}};
}

// ---- "UpdateUserItemCustomData" ----

json UpdateUserItemCustomData(ServerFunctionContext& context, const PartTables& parts) {
    const json& argument = ArgumentOf(context, "UpdateUserItemCustomData");
    // "UpdateData" is JSON text inside the argument, and each part's options are JSON text again
    // inside that, so there are two further parses.
    const json update = json::parse(RequireString(argument, "UpdateData"), nullptr, false);
    if (!update.is_object() || update.empty()) Refuse("\"UpdateData\" must map parts to their options");
    // Accepted rolls are gathered first and written after the loop, so one refused part leaves all
    // the others as they were.
    std::vector<std::pair<std::string, std::vector<PartOption>>> rerolled;
    for (const auto& [id, text] : update.items()) {
        if (!text.is_string()) Refuse("the options of " + id + " must be a JSON text");
        const OwnedPart part = PartOf(context, parts, id);
        if (part.rank != kLegendRank) Refuse("only a Legend part is re-rolled");
        // A stored option of value 0 is what entitles a part to a re-roll.
        if (std::none_of(part.options.begin(), part.options.end(), [](const PartOption& o) { return o.value == 0; }))
            Refuse("the part " + id + " holds no option of 0");
        const std::vector<PartOption> options = ParseOptions(text.get<std::string>(), "the options of " + id);
        if (options.size() < 4 || options.size() > kMostOptions)
            Refuse("a Legend roll holds 4 or 5 options", ErrorCode::InvalidAmount);
        // The first option from the type's basic list, the rest from both lists.
        CheckNewOptions({options[0]}, Candidates(parts, part.type, kLegendRank, true), kLegendRank);
        // The whole list is checked again, first option included. This catches a kind drawn twice
        // across the list, and it refuses a first option whose own cell is empty at Legend, which
        // the check above lets through.
        CheckNewOptions(options, Candidates(parts, part.type, kLegendRank, false), kLegendRank);
        rerolled.emplace_back(id, options);
    }
    for (const auto& [id, options] : rerolled) context.UpdateItemCustomData(id, {{"ItemOptions", OptionsText(options)}});
    return json();
}

}  // namespace

// The handlers copy the shared pointers, so the tables live as long as they do. Both pointers are
// dereferenced on calls without a test and must not be null.
void RegisterPartFunctions(ServerFunctionRegistry& registry, std::shared_ptr<const ItemTable> table,
                           std::shared_ptr<const PartTables> parts) {
    registry.Register("BuildUpParts", [=](ServerFunctionContext& context) {
        return BuildUpParts(context, *table, *parts);
    });
    registry.Register("DecompositionItems", [=](ServerFunctionContext& context) {
        return DecompositionItems(context, *table, *parts);
    });
    registry.Register("LevelUpParts", [=](ServerFunctionContext& context) {
        return LevelUpParts(context, *table, *parts);
    });
    registry.Register("UpdateUserItemCustomData",
                      [=](ServerFunctionContext& context) { return UpdateUserItemCustomData(context, *parts); });
}

}  // namespace backend
