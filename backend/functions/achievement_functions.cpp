/*
 * Moves a player's achievements from open to reached to claimed, and pays the game data row's
 * reward on the claim. The progress is one JSON list in player data. Both server functions read
 * the list whole, change entries in memory and write it back whole. A type must have a row in the
 * game data table before its entry is touched, so unknown names never reach the stored list.
 * Marking and claiming are separate calls, and a claim succeeds only after an earlier call has
 * marked the type as reached.
 */
#include "backend/functions/achievement_functions.h"

#include <algorithm>

#include "backend/functions/reward_grant.h"
#include "backend/protocol/operations.h"
#include "backend/protocol/records.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// The reward columns of an achievement row and the item each pays.
constexpr std::pair<const char*, const char*> kRewardColumns[] = {
    {"Memory", "Itm_UP_N_MemChip_Pack"}, {"Gold", "Value_ACC_N_Gold"},   {"Stamp", "Itm_UP_N_Stamp"},
    {"Core", "Itm_ACC_N_Core"},          {"UserExp", "Value_ACC_N_EXP"}, {"Ticket", "Itm_SHOP_N_GBTicket"}};

// Parsing runs with exceptions off, so missing text and broken JSON both end as a value that is
// not an array and share one failure.
json AchievementRows(ServerFunctionContext& context) {
    const auto text = context.GetGameData("Achievements_0.1");
    const json rows = text ? json::parse(*text, nullptr, false) : json();
    if (!rows.is_array()) throw FunctionFailure("the game data \"Achievements_0.1\" is no list of rows");
    return rows;
}

// The result points into the caller's rows, which must outlive it. Entries that are not objects
// are skipped, because value() throws on them.
const json* FindRow(const json& rows, const std::string& type) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const json& row) {
        return row.is_object() && row.value("Type", json()) == json(type);
    });
    return found == rows.end() ? nullptr : &*found;
}

// The stored progress list, in its stored order.
json StoredProgress(ServerFunctionContext& context) {
    // Missing or empty text is a player without progress; text that is present but is no list
    // stops the call, so it is not overwritten.
    const auto text = context.GetPlayerData(kUserAchievementsKey);
    if (!text || text->empty()) return json::array();
    json list = json::parse(*text, nullptr, false);
    if (!list.is_array()) throw FunctionFailure("the stored \"UserAchievements\" is not a JSON list");
    return list;
}

// The entry of the type, appended open when the list has none (a type missing reads as open).
json& EntryOf(json& list, const std::string& type) {
    // The returned reference points into the list, and a later append can invalidate it, so
    // callers finish with one entry before asking for the next.
    for (json& entry : list)
        if (entry.is_object() && entry.value("type", json()) == json(type)) return entry;
    list.push_back({{"type", type}, {"progressIDX", kAchievementOpen}});
    return list.back();
}

// A progress value that is not an integer also reads as open.
int ProgressOf(const json& entry) {
    const json value = entry.value("progressIDX", json(kAchievementOpen));
    return value.is_number_integer() ? value.get<int>() : kAchievementOpen;
}

std::string RequireType(const json& rows, const json& value) {
    if (!value.is_string()) Refuse("an achievement type must be a text");
    const std::string type = value.get<std::string>();
    if (!FindRow(rows, type)) Refuse("no achievement \"" + type + "\"", ErrorCode::ItemNotFound);
    return type;
}

json UpdateAchievements(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "UpdateAchievements");
    const auto types = argument.find("Types");
    if (types == argument.end() || !types->is_array() || types->empty())
        Refuse("\"Types\" must be a list of achievement types");
    const json rows = AchievementRows(context);
    json list = StoredProgress(context);
    for (const json& value : *types) {
        // The type is checked before an entry is looked up or appended. A type named twice changes
        // nothing the second time, since it is no longer open.
        json& entry = EntryOf(list, RequireType(rows, value));
        // Only an open achievement is reached; a claimed one stays claimed.
        if (ProgressOf(entry) == kAchievementOpen) entry["progressIDX"] = kAchievementReached;
    }
    // The only write comes after the loop, so one unknown type refuses the whole call and none of
    // its marks are stored.
    context.SetPlayerData({{kUserAchievementsKey, list.dump()}});
    return json{{"result", true}};
}

json RewardAchievement(ServerFunctionContext& context, const ItemTable& table) {
    const json& argument = ArgumentOf(context, "RewardAchievement");
    const json rows = AchievementRows(context);
    const std::string type = RequireType(rows, argument.value("Type", json()));
    json list = StoredProgress(context);
    json& entry = EntryOf(list, type);
    // A type without an entry was just appended as open in memory only, so it is refused here and
    // the stored list stays as it was.
    if (ProgressOf(entry) != kAchievementReached) {
        Refuse("the achievement \"" + type + "\" is " +
               (ProgressOf(entry) == kAchievementClaimed ? "claimed" : "not reached"));
    }
    entry["progressIDX"] = kAchievementClaimed;
    context.SetPlayerData({{kUserAchievementsKey, list.dump()}});
    // The pointer cannot be null: RequireType found this type in the same rows.
    const json& row = *FindRow(rows, type);
    RewardLines lines;
    for (const auto& [column, itemId] : kRewardColumns) {
        // A missing column counts as 0 and still adds its line: a row with only Gold 500 gives six
        // lines, five of them with 0.
        const json value = row.value(column, json(0));
        if (!value.is_number_integer() || value.get<int64_t>() < 0)
            throw FunctionFailure("the achievement \"" + type + "\" has no whole number \"" + column + "\"");
        lines.emplace_back(itemId, value.get<int64_t>());
    }
    json answer = GrantRewards(context, table, lines);
    answer["result"] = true;
    return answer;
}

}  // namespace

void RegisterAchievementFunctions(ServerFunctionRegistry& registry, std::shared_ptr<const ItemTable> table) {
    registry.AddServerWrittenKeys({kUserAchievementsKey});
    registry.Register("UpdateAchievements", UpdateAchievements);
    // The lambda holds its own shared pointer, which keeps the item table alive as long as the
    // registered function.
    registry.Register("RewardAchievement",
                      [table](ServerFunctionContext& context) { return RewardAchievement(context, *table); });
}

}  // namespace backend
