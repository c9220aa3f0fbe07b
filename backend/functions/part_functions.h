#pragma once
// The lobby's part operations on the server: build-up ("BuildUpParts"), decomposition
// ("DecompositionItems"), level-up ("LevelUpParts") and the re-roll of old Legend options
// ("UpdateUserItemCustomData"). Costs, materials and option values are checked against the game's own tables;
// the yields are the server's. README.md in this folder describes each one.
#include <memory>

#include "backend/functions/item_functions.h"
#include "backend/functions/part_tables.h"
#include "backend/service/server_functions.h"

namespace backend {

// The most parts one decomposition takes (the screen's list holds 25).
inline constexpr size_t kMostPartsDecomposed = 25;

void RegisterPartFunctions(ServerFunctionRegistry& registry, std::shared_ptr<const ItemTable> table,
                           std::shared_ptr<const PartTables> parts);

}  // namespace backend
