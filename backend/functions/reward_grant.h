#pragma once
// The one way a server function pays a reward the server itself decided (a calendar day, a mail, a mission
// row, an achievement, a dispatch): the same effect the client's own grant payload would have for those
// items. Stackable items raise the player's stack or make one, a memory pack pays one chip of each kind,
// currency items add to their currency and experience to the player data "UserLevel". Parts, pilots and
// packages are no reward of this kind and stop the call.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/functions/item_functions.h"

namespace backend {

// Item identifier and count, in the order the reward lists them.
using RewardLines = std::vector<std::pair<std::string, int64_t>>;

// {item identifier: count} (a reward column of the game's tables) as lines; a count that is no whole
// number above 0, or a value that is no object, stops the call naming `where`.
RewardLines RewardLinesOf(const nlohmann::json& object, const std::string& where);

// Whether an identifier can be paid as a reward (a currency, experience, a pack or a stackable item).
bool IsRewardItem(const ItemTable& table, std::string_view itemId);

// Pays the lines inside the caller's transaction. The answer the client applies:
// {"ItemGrantResults": the new instances, "ItemIDs": {owned stack: its new total}, "UserLevel": the
// experience added}. Lines of count 0 pay nothing.
nlohmann::json GrantRewards(ServerFunctionContext& context, const ItemTable& table, const RewardLines& lines);

}  // namespace backend
