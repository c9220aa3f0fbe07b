#pragma once
// The pilot operations on the server: unlocking a pilot and converting resumes and ID cards
// ("UpdatePilotItem"), rank-up ("UpgradePilot"), level-up ("LevelUpPilot") and spending an ability point
// ("UpdateAbilityPilot"). Costs and caps come from the game's own tables. README.md in this folder describes
// each one.
#include <memory>

#include "backend/functions/item_functions.h"
#include "backend/functions/part_tables.h"
#include "backend/service/server_functions.h"

namespace backend {

// Resumes one pilot or one C card takes.
inline constexpr int64_t kResumeCost = 100;
// The highest level of each ability.
inline constexpr int kAbilityLevelMax = 7;

void RegisterPilotFunctions(ServerFunctionRegistry& registry, std::shared_ptr<const ItemTable> table,
                            std::shared_ptr<const PartTables> parts);

}  // namespace backend
