#pragma once
// Achievements on the server: "UpdateAchievements" marks reached ones, "RewardAchievement" claims one and
// pays the reward of its game data row ("Achievements_0.1"). Only these functions (and "InitNewUser")
// write the player data "UserAchievements". README.md in this folder describes them.
#include <memory>

#include "backend/functions/item_functions.h"

namespace backend {

inline constexpr const char* kUserAchievementsKey = "UserAchievements";

void RegisterAchievementFunctions(ServerFunctionRegistry& registry, std::shared_ptr<const ItemTable> table);

}  // namespace backend
