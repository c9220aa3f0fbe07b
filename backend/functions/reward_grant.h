#pragma once
// The one way a server function pays a reward the server itself decided (a calendar day, a mail, a mission
// row, an achievement, a dispatch): the same effect the client's own grant payload would have for those
// items. Stackable items raise the player's stack or make one, a memory pack pays one chip of each kind,
// currency items add to their currency and experience to the player data "UserLevel", and a part identifier
// makes new parts of its model and rarity with options the server rolls. Pilots and packages are no reward of
// this kind and stop the call.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/functions/item_functions.h"

namespace backend {

struct PartTables;
class DrawRandom;

// Item identifier and count, in the order the reward lists them.
using RewardLines = std::vector<std::pair<std::string, int64_t>>;

// {item identifier: count} (a reward column of the game's tables) as lines; a count that is no whole
// number above 0, or a value that is no object, stops the call naming `where`.
RewardLines RewardLinesOf(const nlohmann::json& object, const std::string& where);

// The most parts one reward makes: a row asking for more is a fault of the row, not thousands of new items.
inline constexpr int64_t kMaxRewardParts = 100;

// Whether an identifier can be paid as a reward (a currency, experience, a pack or a stackable item).
bool IsRewardItem(const ItemTable& table, std::string_view itemId);
// The same, parts included.
bool IsRewardItemOrPart(const ItemTable& table, std::string_view itemId);

// What a claim pays with: the item table, and for parts the part tables and the server's random source that
// rolls each new part's options (one source per service, seeded in tests).
struct RewardSource {
    std::shared_ptr<const ItemTable> items;
    std::shared_ptr<const PartTables> parts;
    std::shared_ptr<DrawRandom> random;
};

// Pays the lines inside the caller's transaction. The answer the client applies:
// {"ItemGrantResults": the new instances (new stacks, then the parts in the lines' order), "ItemIDs": {owned
// stack: its new total}, "UserLevel": the experience added}. Lines of count 0 pay nothing; a part line makes
// `count` parts (at most kMaxRewardParts in one reward). Without part tables and a random source a part line
// stops the call.
nlohmann::json GrantRewards(ServerFunctionContext& context, const RewardSource& source, const RewardLines& lines);
nlohmann::json GrantRewards(ServerFunctionContext& context, const ItemTable& table, const RewardLines& lines);

}  // namespace backend
