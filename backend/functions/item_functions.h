#pragma once
// The inventory's server functions: free item grants ("PushItems"), the new account's starter kit
// ("GrantBasicItems") and the choice of the current part set ("ChangePartSet"). README.md in this folder
// describes each one; content/backend/rules/grants.json holds their limits and the starter kits, and the
// game's own drop table (D_DropItemInfo of the bundle "local") says what each item identifier is.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/service/server_functions.h"

namespace backend {

// What the game's item identifiers stand for, read from the shipped tables (not a copy of them).
struct ItemTable {
    struct Part {
        std::string model;  // the part definition's name, the grant's "ItemName"
        int rank = 0;       // RoboPartRarity: Normal 0 .. Legend 4
    };
    std::map<std::string, Part, std::less<>> parts;            // drop identifier -> part row
    std::map<std::string, std::string, std::less<>> useItems;  // drop identifier -> UseItemType name
    std::set<std::pair<std::string, int>> partModelsByRank;    // every (model, rank) a drop row has
    std::set<std::string, std::less<>> pilotNames;             // PilotInfos.pilotDatas

    // The use-item kind of a drop identifier, or "".
    std::string UseItemKind(std::string_view itemId) const;
};

// Reads D_DropItemInfo.json and PilotInfos.json of the tables folder. Throws std::runtime_error naming the
// file and the fault.
ItemTable LoadItemTable(const std::string& tablesFolder);

// A new account's choice of starting pilot with its robot (weapon, arm, body, legs).
struct BasicKit {
    std::string Pilot;
    std::array<std::string, 4> Parts;  // drop identifiers
};

// rules/grants.json: the most one free grant ("PushItems") may hold, and the starter kits.
struct GrantRules {
    int64_t Parts = 0;                                     // robot parts per call
    std::map<std::string, int64_t, std::less<>> UseItems;  // per stackable kind: new items + stack growth
    std::map<std::string, int64_t, std::less<>> Counters;  // per counter field (CoreNum ...)
    int64_t UserLevel = 0;                                 // experience per call
    std::vector<BasicKit> BasicKits;
};

// The counter fields of "PushItems" with the currency each adds to; PaperNum is always 0.
const std::vector<std::pair<std::string, std::string>>& GrantCounterFields();
// The use-item kinds that are stacks in the inventory (everything a free grant may create besides parts).
const std::set<std::string, std::less<>>& StackItemKinds();

// Reads "<contentFolder>/rules/grants.json" and checks its kits against the table. Throws std::runtime_error
// naming the file and the fault.
GrantRules LoadGrantRules(const std::string& contentFolder, const ItemTable& table);

// The argument record of a function that needs one; refused when the call sent none or no object.
const nlohmann::json& ArgumentOf(ServerFunctionContext& context, const std::string& function);

// An item grant's payload (the fields of "PushItems"), checked as every grant is checked: the catalogue
// version, grants naming the player, each part a drop row's model and rank with valid options, new stacks of
// stackable kinds, the player's own stacks only growing, counters not negative, the experience total within
// range. What it adds, summed, is here for the caller's own limits. Throws the refusal.
struct GrantPayload {
    std::vector<ItemGrant> grants;
    int64_t parts = 0;
    std::map<std::pair<std::string, int>, int64_t> partsByModel;  // (model, rank) -> parts
    std::map<std::string, int64_t, std::less<>> perKind;          // stackable kind -> new + growth
    std::map<std::string, int64_t, std::less<>> perItem;          // item identifier -> new + growth
    std::vector<std::pair<std::string, int64_t>> totals;          // owned stack -> its new total
    std::map<std::string, int64_t, std::less<>> counters;         // counter field -> amount (not 0)
    int64_t experience = 0;
    int64_t storedExperience = 0;  // the player's total before the grant
};
GrantPayload ReadGrantPayload(ServerFunctionContext& context, const nlohmann::json& argument,
                              const ItemTable& table);
// Writes the checked payload: the new instances (answered), the stacks' totals, currencies and experience.
std::vector<ItemInstance> WriteGrantPayload(ServerFunctionContext& context, const GrantPayload& payload);

void RegisterItemFunctions(ServerFunctionRegistry& registry, GrantRules rules, ItemTable table);

}  // namespace backend
