#pragma once
// The shop's paid goods on the server: gacha draws the server picks itself ("PurchaseGacha"), the day's
// ad-paid draws ("SubtractPartAdmob", "SubtractPilotAdmob") and packages bought and granted in one call
// ("PurchasePackage"). README.md in this folder describes each one; content/backend/rules/gacha.json maps the
// draw products to their tables.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backend/functions/item_functions.h"
#include "backend/functions/part_tables.h"
#include "backend/service/server_functions.h"

namespace backend {

struct GachaDraw {
    std::string Table;       // game data key of the main table
    std::string Guaranteed;  // game data key of the list a pack's first pick comes from, or ""
    int64_t Count = 1;
    std::string AdCounter;   // read-only data of the day's ad draws when the draw is paid with an ad, or ""
};

// rules/gacha.json: store product -> its draw.
struct GachaRules {
    std::map<std::string, GachaDraw, std::less<>> Draws;
};

// Reads "<contentFolder>/rules/gacha.json". Throws std::runtime_error naming the file and the fault.
GachaRules LoadGachaRules(const std::string& contentFolder);

// The row a pick of r (0 to 100) takes: the first whose running sum of weights reaches r; past the sum of
// every weight, the last row.
size_t PickRow(const std::vector<double>& weights, double r);

// What a list of item identifiers and counts makes for the player: a part identifier one part of its model
// and rarity with rolled options (the count is not used), anything a reward pays as that reward. Names that
// are no item identifier are skipped. The answer is the grant answer of GrantRewards with the parts among
// "ItemGrantResults", and `instanceIds` gets each line's instance (the part, or the stack it went to).
nlohmann::json GrantDrops(ServerFunctionContext& context, const RewardSource& source, const RewardLines& lines,
                          std::vector<std::string>* instanceIds);

void RegisterGachaFunctions(ServerFunctionRegistry& registry, GachaRules rules,
                            std::shared_ptr<const ItemTable> table, std::shared_ptr<const PartTables> parts,
                            std::shared_ptr<DrawRandom> random);

}  // namespace backend
