/*
 * Runs what a player can do once or a few times a day: the attendance calendar, mission points and
 * their rewards, and the daily shop. StartPlayerDay, installed as the registry's player request
 * hook, resets the stored state when the UTC day changes. The functions themselves only test that
 * state for what was already taken, so they rely on the hook having run first. Each of them checks
 * the request against game data tables and stored progress, records what was taken, and then pays
 * through GrantRewards where there is a reward. The rules come from a file and are shared
 * read-only by the registered functions.
 */
#include "backend/functions/daily_functions.h"

#include <algorithm>
#include <limits>

#include "backend/functions/reward_grant.h"
#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"
#include "backend/service/game_rules.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"
#include "engine/core/log.h"

namespace backend {
namespace {

using nlohmann::json;
using namespace std::chrono;

// Read-only data: the UTC day (days since 1970) whose start last ran for the player.
constexpr const char* kDayKey = "DailyDay";
// A JSON object from mission type to how often it was done today.
constexpr const char* kMissionCounts = "DailyMissionInfos";
// A JSON list of the mission idx values whose points were already credited.
constexpr const char* kMissionsTaken = "DailyMissionProgressInfos";
// A JSON list of claimed reward keys in the form point_battlePass, such as 60_1.
constexpr const char* kRewardsTaken = "DailyMissionReceiveRewards";
// The day's point total as plain whole-number text. Claiming a reward compares against it and does
// not lower it.
constexpr const char* kMissionPoint = "DailyMissionPoint";

// Whole days since the clock's epoch, rounded down, so every moment of one UTC day gives the same
// number: 30 hours after the epoch is day 1.
int64_t DayOf(system_clock::time_point time) {
    return floor<days>(time).time_since_epoch().count();
}

// A stored whole number, `fallback` when absent; anything else stops the call.
int64_t StoredWhole(const std::optional<std::string>& text, const char* key, int64_t fallback = 0) {
    if (!text) return fallback;
    const auto value = ParseWhole(*text);
    if (!value) throw FunctionFailure(std::string("the stored \"") + key + "\" is not a whole number");
    return *value;
}

// The fallback does two jobs: it is the answer for absent or empty text, and its JSON type is the
// one the stored text must have. With an empty array as fallback, a stored object stops the call.
json StoredJson(const std::optional<std::string>& text, const char* key, json fallback) {
    if (!text || text->empty()) return fallback;
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || parsed.type() != fallback.type())
        throw FunctionFailure(std::string("the stored \"") + key + "\" is not a JSON " +
                              fallback.type_name());
    return parsed;
}

// A game-wide table of rows; a missing or malformed one stops the call.
json GameTable(ServerFunctionContext& context, const char* key) {
    // An absent table comes back as the empty fallback and so fails in the row check below, like a
    // table that is present but empty.
    const json rows = StoredJson(context.GetGameData(key), key, json::array());
    if (rows.empty()) throw FunctionFailure(std::string("the game data \"") + key + "\" holds no rows");
    return rows;
}

// A row that is not an object finds no key and fails the same way. A number with a fraction part,
// even 3.0, is not accepted as whole.
int64_t RowWhole(const json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number_integer())
        throw FunctionFailure(std::string("a game data row has no whole number \"") + key + "\"");
    return found->get<int64_t>();
}

std::string RowText(const json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        throw FunctionFailure(std::string("a game data row has no text \"") + key + "\"");
    return found->get<std::string>();
}

// A reward column holding the JSON text of {item: count}.
RewardLines RewardColumn(const json& row, const char* column) {
    // The column is itself a string of JSON inside the parsed table, so it needs a second parse.
    const json object = json::parse(RowText(row, column), nullptr, false);
    return RewardLinesOf(object, std::string("the reward column \"") + column + "\"");
}

// A stale period answers the period of today: the client reloads it instead of waiting for a result.
std::optional<json> StalePeriod(ServerFunctionContext& context, const DailyRules& rules,
                                const json& argument) {
    // Callers return this answer before they read or change the player's progress, so a request
    // prepared before midnight UTC cannot act on the new day's state.
    const int64_t today = DailyMissionDayCount(rules, context.ServerTime());
    if (RequireInt(argument, "DayCount") != today) return json{{"resultDay", today}};
    return std::nullopt;
}

// The pass runs from the last redemption for BattlePassDays times 24 hours, with the end excluded.
// With 30 days, a pass redeemed at 10:00 stops counting at exactly 10:00 on the thirtieth day
// after. Without a configured product nobody holds one.
bool HoldsBattlePass(ServerFunctionContext& context, const DailyRules& rules) {
    if (rules.BattlePassProduct.empty()) return false;
    const auto redeemed = context.LastRedemption(rules.BattlePassProduct);
    return redeemed && context.ServerTime() < *redeemed + days(rules.BattlePassDays);
}

// ---- the calendar ----

json ReceiveDailyReward(ServerFunctionContext& context, const RewardSource& rewards) {
    if (context.HasArgument()) Refuse("ReceiveDailyReward takes no argument");
    if (context.GetReadOnlyData("IsReceive").value_or("0") == "1")
        Refuse("today's attendance reward was taken");
    const json calendar = GameTable(context, "DailyReward");
    // UserDaily is a zero-based row index and an absent one means the first day. With 28 calendar
    // rows, 0 to 27 are accepted.
    const int64_t day = StoredWhole(context.GetReadOnlyData("UserDaily"), "UserDaily");
    if (day < 0 || day >= static_cast<int64_t>(calendar.size()))
        throw FunctionFailure("the calendar has no day " + std::to_string(day));
    const json& row = calendar[static_cast<size_t>(day)];
    // Only the taken mark changes here. The index stays on this row until StartPlayerDay sees the
    // mark on a later day and moves it on.
    context.SetReadOnlyData({{"IsReceive", "1"}});
    return GrantRewards(context, rewards, {{RowText(row, "rewardKey1"), RowWhole(row, "rewardValue1")}});
}

// ---- daily missions ----

json UpdateDailyMissionPoint(ServerFunctionContext& context, const DailyRules& rules) {
    // Credits the points of one finished mission. The mission must be on today's list, have a row
    // in the mission table, not be credited yet, and have its type counted up to the row's count.
    // The answer carries the new total, not the points added.
    const json& argument = ArgumentOf(context, "UpdateDailyMissionPoint");
    const int64_t missionIdx = RequireInt(argument, "MissionIdx");
    if (auto stale = StalePeriod(context, rules, argument)) return *stale;
    // Read without GameTable on purpose of the outcome: an absent or empty list of today's
    // missions leads to the refusal below instead of a failure.
    const json todays =
        StoredJson(context.GetGameData("DailyMission_Datas"), "DailyMission_Datas", json::array());
    if (std::find(todays.begin(), todays.end(), json(missionIdx)) == todays.end())
        Refuse("mission " + std::to_string(missionIdx) + " is none of today's", ErrorCode::ItemNotFound);
    const json missions = GameTable(context, "DailyMission");
    const auto mission = std::find_if(missions.begin(), missions.end(),
                                      [&](const json& row) { return RowWhole(row, "idx") == missionIdx; });
    if (mission == missions.end())
        Refuse("no daily mission " + std::to_string(missionIdx), ErrorCode::ItemNotFound);
    json taken = StoredJson(context.GetReadOnlyData(kMissionsTaken), kMissionsTaken, json::array());
    if (std::find(taken.begin(), taken.end(), json(missionIdx)) != taken.end())
        Refuse("the points of mission " + std::to_string(missionIdx) + " were taken");
    const json counts = StoredJson(context.GetReadOnlyData(kMissionCounts), kMissionCounts, json::object());
    const std::string type = RowText(*mission, "missionType");
    // A type the player has not counted yet, or whose stored value is no integer, reads as 0.
    const int64_t count =
        counts.contains(type) && counts[type].is_number_integer() ? counts[type].get<int64_t>() : 0;
    if (count < RowWhole(*mission, "count")) {
        Refuse("mission " + std::to_string(missionIdx) + " counts " + std::to_string(count) + " of " +
                   std::to_string(RowWhole(*mission, "count")),
               ErrorCode::InvalidAmount);
    }
    // The total is capped at kIntMax. For example, 40 stored points and a mission worth 20 give
    // 60.
    const int64_t point =
        std::min(kIntMax, StoredWhole(context.GetReadOnlyData(kMissionPoint), kMissionPoint) +
                              RowWhole(*mission, "point"));
    taken.push_back(missionIdx);
    // The taken mark and the total go out in one write, so they are handed over together.
    context.SetReadOnlyData({{kMissionsTaken, taken.dump()}, {kMissionPoint, std::to_string(point)}});
    return json{{"result", point}};
}

// Claims the reward at one point step. BattlePass picks between two separately claimable rows,
// while ViewAdmob only changes which column the ordinary row pays.
json DailyMissionReward(ServerFunctionContext& context, const DailyRules& rules, const RewardSource& rewards) {
    const json& argument = ArgumentOf(context, "DailyMissionReward");
    const int64_t missionPoint = RequireInt(argument, "MissionPoint");
    const int64_t battlePass = RequireInt(argument, "BattlePass");
    const int64_t viewAdmob = OptionalInt(argument, "ViewAdmob").value_or(0);
    if (battlePass != 0 && battlePass != 1) Refuse("\"BattlePass\" must be 0 or 1", ErrorCode::InvalidAmount);
    if (viewAdmob != 0 && viewAdmob != 1) Refuse("\"ViewAdmob\" must be 0 or 1", ErrorCode::InvalidAmount);
    if (auto stale = StalePeriod(context, rules, argument)) return *stale;
    const json rows = GameTable(context, "DailyMission_Reward");
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const json& r) { return RowWhole(r, "point") == missionPoint; });
    if (row == rows.end())
        Refuse("no point reward at " + std::to_string(missionPoint), ErrorCode::ItemNotFound);
    // Reaching the step is enough and nothing is spent, so a total of 60 opens the rewards at 20,
    // 40 and 60 alike, if the table has them.
    if (StoredWhole(context.GetReadOnlyData(kMissionPoint), kMissionPoint) < missionPoint)
        Refuse("today's points have not reached " + std::to_string(missionPoint), ErrorCode::InvalidAmount);
    json taken = StoredJson(context.GetReadOnlyData(kRewardsTaken), kRewardsTaken, json::array());
    // Step 60 gives 60_0 for the ordinary row and 60_1 for the pass row, so both can be claimed.
    // The ad column has no key of its own: taking product or product_admob uses up the same 60_0.
    const std::string key = std::to_string(missionPoint) + "_" + std::to_string(battlePass);
    // A repeated claim is answered with false instead of a refusal, and nothing is written or
    // paid.
    if (std::find(taken.begin(), taken.end(), json(key)) != taken.end()) return json{{"result", false}};
    // A holder gets the ad column on the ordinary row without watching an ad, so the pass is
    // looked up even when BattlePass is 0.
    const bool passHolder = HoldsBattlePass(context, rules);
    if (battlePass == 1 && !passHolder)
        Refuse("the battle-pass row needs a battle pass", ErrorCode::NotAuthorized);
    // The rewarded ad cannot be verified here: the client's word that one was watched is taken.
    const char* column =
        battlePass == 1 ? "product_vip" : (viewAdmob == 1 || passHolder ? "product_admob" : "product");
    taken.push_back(key);
    context.SetReadOnlyData({{kRewardsTaken, taken.dump()}});
    json answer = GrantRewards(context, rewards, RewardColumn(*row, column));
    answer["result"] = true;
    // The client gets the updated claim list as JSON text, including the key just added.
    answer["resultJson"] = taken.dump();
    return answer;
}

// ---- the daily shop ----

constexpr const char* kShopCounts = "DailyShopInfo";
// Slots are numbered 0 to 5 and each counter list has one place per slot. Changing this also means
// changing the six zeros in StartPlayerDay's reset text and the range named in the Slot refusal.
constexpr int64_t kShopSlots = 6;
// Both limits hold per slot and per day. The slot's third core purchase passes with a count of 2,
// and the fourth is refused at 3.
constexpr int64_t kCoreGoodsLimit = 3;
constexpr int64_t kAdGoodsLimit = 1;

// The stored counters {"count_cores": six, "count_admobs": six}; absent members read as zeros.
json StoredShopCounts(ServerFunctionContext& context) {
    // Gives both lists exactly six non-negative integers, so the caller can index any valid slot
    // without further checks.
    json counts = StoredJson(context.GetPlayerData(kShopCounts), kShopCounts, json::object());
    for (const char* member : {"count_cores", "count_admobs"}) {
        // Indexing a missing member inserts null, which the next line turns into an empty list.
        json& list = counts[member];
        if (list.is_null()) list = json::array();
        if (!list.is_array() || list.size() > static_cast<size_t>(kShopSlots))
            throw FunctionFailure(std::string("the stored \"") + kShopCounts + "\" has no list \"" + member +
                                  "\"");
        // The values are checked before padding. A shorter list such as [1,2] then becomes
        // [1,2,0,0,0,0], while one longer than six has already failed.
        for (const json& count : list)
            if (!count.is_number_integer() || count.get<int64_t>() < 0)
                throw FunctionFailure(std::string("the stored \"") + kShopCounts +
                                      "\" counts a slot wrongly");
        while (list.size() < static_cast<size_t>(kShopSlots)) list.push_back(0);
    }
    // Rebuilt from the two known members, so anything else in the stored object is dropped at the
    // next write.
    return json{{"count_cores", counts["count_cores"]}, {"count_admobs", counts["count_admobs"]}};
}

// Resolves a tab and slot to goods in three steps: DailyShopProductIdx picks the set row, the slot
// picks its column, and that number finds the goods row by idx. The limit check, payment, counting
// and grant follow in that order.
json BuyDailyShopProduct(ServerFunctionContext& context, const RewardSource& rewards) {
    const json& argument = ArgumentOf(context, "BuyDailyShopProduct");
    const std::string& tab = RequireString(argument, "Tab");
    const int64_t slot = RequireInt(argument, "Slot");
    if (tab != "core" && tab != "admob") Refuse("\"Tab\" must be \"core\" or \"admob\"");
    if (slot < 0 || slot >= kShopSlots) Refuse("\"Slot\" must be 0 to 5", ErrorCode::InvalidAmount);

    // Today's set is the same list position on both tabs.
    const json sets = GameTable(context, tab == "core" ? "DailyShop_Core_Table" : "DailyShop_Admob_Table");
    // The fallback of -1 makes a missing position fall into the refusal below instead of selling
    // the first set.
    const int64_t position =
        StoredWhole(context.GetGameData("DailyShopProductIdx"), "DailyShopProductIdx", -1);
    if (position < 0 || position >= static_cast<int64_t>(sets.size()))
        Refuse("the " + tab + " tab has no goods set " + std::to_string(position), ErrorCode::ItemNotFound);
    // The slots count from 0 and the columns from 1, so slot 0 reads product1 and slot 5 reads
    // product6.
    const std::string column = "product" + std::to_string(slot + 1);
    const int64_t goodsIdx = RowWhole(sets[static_cast<size_t>(position)], column.c_str());
    const json goodsRows = GameTable(context, "DailyShopProduct");
    const auto goods = std::find_if(goodsRows.begin(), goodsRows.end(),
                                    [&](const json& row) { return RowWhole(row, "idx") == goodsIdx; });
    if (goods == goodsRows.end())
        Refuse("no daily-shop goods " + std::to_string(goodsIdx), ErrorCode::ItemNotFound);
    const std::string itemId = RowText(*goods, "productKey");
    // Checked before the payment, so goods that name an unknown item cost the player nothing.
    if (!IsRewardItemOrPart(*rewards.items, itemId))
        Refuse("the daily-shop goods " + std::to_string(goodsIdx) + " name no item \"" + itemId + "\"",
               ErrorCode::ItemNotFound);

    // Goods count by how they are paid, whatever tab they stand on.
    const bool paidWithCore = RowText(*goods, "payType") == "core";
    json counts = StoredShopCounts(context);
    // A reference into counts, so the increment below is part of what gets stored and answered.
    // Core-paid goods in slot 2 of the admob tab raise count_cores at index 2.
    json& count = counts[paidWithCore ? "count_cores" : "count_admobs"][static_cast<size_t>(slot)];
    if (count.get<int64_t>() >= (paidWithCore ? kCoreGoodsLimit : kAdGoodsLimit))
        Refuse("slot " + std::to_string(slot) + " of the " + tab + " tab is sold out today");
    // The rewarded ad behind ad-paid goods cannot be verified here: its word is taken, once a slot a day.
    if (paidWithCore)
        context.SubtractCurrency("CO", RowWhole(*goods, "payValue"));  // refuses a short balance
    // Counted only after the payment went through: a refused balance ends the call with the stored
    // counters unchanged.
    count = count.get<int64_t>() + 1;
    context.SetPlayerData({{kShopCounts, counts.dump()}});
    json answer = GrantRewards(context, rewards, {{itemId, RowWhole(*goods, "productValue")}});
    answer[kShopCounts] = counts;
    return answer;
}

}  // namespace

// Reads and checks the rules once, so the functions can use them without testing them again. A
// missing or wrong entry goes to the file's Fail.
DailyRules LoadDailyRules(const std::string& contentFolder) {
    const RulesFile file(contentFolder, "daily.json");
    DailyRules rules;
    // The file holds only a date; midnight UTC is appended to make it a full time for the parser.
    // A missing entry, a wrong type and an unreadable date all end in the same error.
    const auto epochText = file.Json().find("DailyMissionEpoch");
    const auto epoch = epochText != file.Json().end() && epochText->is_string()
                           ? ParseUtcTime(epochText->get<std::string>() + "T00:00:00.000Z")
                           : std::nullopt;
    if (!epoch) file.Fail("\"DailyMissionEpoch\" must be a UTC date \"YYYY-MM-DD\"");
    rules.DailyMissionEpoch = floor<days>(*epoch);
    rules.PartAdmob = file.Whole("PartAdmob", 0, kIntMax);
    rules.PilotAdmob = file.Whole("PilotAdmob", 0, kIntMax);
    rules.BattlePassDays = file.Whole("BattlePassDays", 1, 3650);
    const auto product = file.Json().find("BattlePassProduct");
    // An empty product id is rejected because HoldsBattlePass takes one to mean that no pass
    // exists.
    if (product == file.Json().end() || !product->is_string() || product->get<std::string>().empty())
        file.Fail("\"BattlePassProduct\" must be a store product id");
    rules.BattlePassProduct = product->get<std::string>();
    return rules;
}

// The period number counts from 1: any time on the epoch day gives 1 and two days later gives 3.
// Times before the epoch give 0 or less.
int64_t DailyMissionDayCount(const DailyRules& rules, system_clock::time_point now) {
    return (floor<days>(now) - rules.DailyMissionEpoch).count() + 1;
}

// Starts the player's new day at most once per UTC day. True means only that a start is due but
// mayWrite forbade it; false means the day was already started or has just been started here.
bool StartPlayerDay(ServerFunctionContext& context, const DailyRules& rules, bool mayWrite) {
    const int64_t today = DayOf(context.ServerTime());
    const auto stored = context.GetReadOnlyData(kDayKey);
    // An unreadable stored day counts as none, so the start runs and replaces it.
    const auto storedDay = stored ? ParseWhole(*stored) : std::nullopt;
    // Comparing with >= also means that a clock set back does not start an earlier day again.
    if (storedDay && *storedDay >= today) return false;
    if (!mayWrite) return true;

    // The read-only changes are gathered in one map and written together with the day key, so the
    // day is marked as started in the same write as its resets.
    StringMap readOnly{{kDayKey, std::to_string(today)},
                       {"PartAdmob", std::to_string(rules.PartAdmob)},
                       {"PilotAdmob", std::to_string(rules.PilotAdmob)}};
    // A reward taken yesterday moves the calendar on; one not taken waits on its day.
    if (context.GetReadOnlyData("IsReceive").value_or("0") == "1") {
        // Unlike GameTable, a missing or broken calendar does not stop the call here, since the
        // rest of the day start does not depend on it. The last index is then 0 and the player
        // stands on the first day.
        const auto calendarText = context.GetGameData("DailyReward");
        const json calendar = calendarText ? json::parse(*calendarText, nullptr, false) : json();
        const int64_t last =
            calendar.is_array() && !calendar.empty() ? static_cast<int64_t>(calendar.size()) - 1 : 0;
        const int64_t day = ParseWhole(context.GetReadOnlyData("UserDaily").value_or("0")).value_or(0);
        // The index moves one row and stops at the last one without wrapping. With 28 rows, day 4
        // becomes 5, while day 27 stays 27 and can be taken again on later days.
        readOnly["UserDaily"] = std::to_string(std::clamp<int64_t>(day + 1, 0, last));
        readOnly["IsReceive"] = "0";
    }
    // The mission state of the day before, where there is one.
    const std::pair<const char*, const char*> missionKeys[] = {
        {kMissionCounts, "{}"}, {kMissionsTaken, "[]"}, {kRewardsTaken, "[]"}, {kMissionPoint, "0"}};
    // Only keys the player already has are reset; readers treat an absent one as the same empty
    // value.
    for (const auto& [key, empty] : missionKeys)
        if (context.GetReadOnlyData(key)) readOnly[key] = empty;
    context.SetReadOnlyData(readOnly);
    // Player data only where the player has it: a new account must still read as new.
    StringMap playerData;
    // The reset text must keep the member names and list length that StoredShopCounts expects.
    if (context.GetPlayerData("DailyShopInfo"))
        playerData["DailyShopInfo"] = R"({"count_cores":[0,0,0,0,0,0],"count_admobs":[0,0,0,0,0,0]})";
    if (context.GetPlayerData("DailyAdmobBattery")) playerData["DailyAdmobBattery"] = "0";
    if (!playerData.empty()) context.SetPlayerData(playerData);
    // The period is game-wide, not the player's. It is written only when it differs or is absent,
    // so later day starts on the same day skip the write.
    const std::string period = std::to_string(DailyMissionDayCount(rules, context.ServerTime()));
    if (context.GetGameData("DailyMissionDayCount") != period)
        context.SetGameData("DailyMissionDayCount", period);
    return false;
}

// The rules move into one shared object that the hook and the functions hold together, so it lives
// as long as the last of them.
void RegisterDailyFunctions(ServerFunctionRegistry& registry, DailyRules rules, RewardSource rewards) {
    const auto shared = std::make_shared<const DailyRules>(std::move(rules));
    // Installed before the item table check, so the day still starts and resets when the reward
    // functions are not registered.
    registry.SetPlayerRequestHook([shared](ServerFunctionContext& context, bool mayWrite) {
        return StartPlayerDay(context, *shared, mayWrite);
    });
    registry.Register("UpdateDailyMissionPoint", [shared](ServerFunctionContext& context) {
        return UpdateDailyMissionPoint(context, *shared);
    });
    // Mission points pay no items and are already registered above; the three functions below all
    // grant rewards and need the item table.
    if (!rewards.items) {
        engine::Debug::LogWarning("Backend: without the game's item tables the daily rewards are not served");
        return;
    }
    registry.Register("ReceiveDailyReward", [rewards](ServerFunctionContext& context) {
        return ReceiveDailyReward(context, rewards);
    });
    registry.Register("DailyMissionReward", [shared, rewards](ServerFunctionContext& context) {
        return DailyMissionReward(context, *shared, rewards);
    });
    registry.Register("BuyDailyShopProduct", [rewards](ServerFunctionContext& context) {
        return BuyDailyShopProduct(context, rewards);
    });
}

}  // namespace backend
