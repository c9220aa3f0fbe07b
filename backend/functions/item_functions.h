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

void RegisterItemFunctions(ServerFunctionRegistry& registry, GrantRules rules, ItemTable table);

}  // namespace backend
