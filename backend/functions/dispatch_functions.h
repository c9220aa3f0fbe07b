#pragma once
// Dispatches on the server: "StartDispatch" sends an owned pilot to a field, "CollectDispatch" pays the
// field's reward once its time has run out by the server's clock. Only these functions write the player
// data "TimeRewardInfos" and "TimeRewardIDX". README.md in this folder describes them; the fields' rewards
// and the pilots' bonuses are the game's own table Time_Reward.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/functions/item_functions.h"

namespace backend {

struct DispatchTable {
    struct Field {
        int64_t stamp = 0, core = 0, gold = 0, userLevelExp = 0;
        std::vector<std::pair<std::string, int64_t>> memories;  // FieldRewardKey name, count
    };
    std::map<std::string, Field, std::less<>> fields;
    // pilot name -> bonus column (addGold, addMemory, addStamp, addCore, addTimer, addExp) -> value by rank
    std::map<std::string, std::map<std::string, std::vector<int64_t>, std::less<>>, std::less<>> pilotBonuses;

    // The bonus of that column for the pilot at that rank; 0 for a pilot or rank the table lacks.
    int64_t Bonus(std::string_view pilotName, int rank, std::string_view column) const;
};

// Reads Time_Reward.json of the tables folder. Throws std::runtime_error naming the file and the fault.
DispatchTable LoadDispatchTable(const std::string& tablesFolder);

// The minutes a dispatch takes before the pilot's time bonus.
inline constexpr int64_t kDispatchMinutes = 180;

void RegisterDispatchFunctions(ServerFunctionRegistry& registry, DispatchTable dispatch,
                               std::shared_ptr<const ItemTable> table);

}  // namespace backend
