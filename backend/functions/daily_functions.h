#pragma once
// The daily content on the server: the start of a player's UTC day (run before the player's first request
// of the day), the attendance calendar ("ReceiveDailyReward") and the daily missions' points and point
// rewards ("UpdateDailyMissionPoint", "DailyMissionReward"). README.md in this folder describes each one;
// content/backend/rules/daily.json holds their rules and the game data rows their rewards.
#include <chrono>
#include <cstdint>
#include <string>

#include "backend/functions/item_functions.h"
#include "backend/functions/reward_grant.h"
#include "backend/service/server_functions.h"

namespace backend {

struct DailyRules {
    // The UTC day whose mission period is 1; "DailyMissionDayCount" counts the days since.
    std::chrono::sys_days DailyMissionEpoch{};
    // The free ad draws of the part and pilot gacha a day starts with.
    int64_t PartAdmob = 0;
    int64_t PilotAdmob = 0;
    // The battle pass: the store product that is it and the days one purchase lasts.
    std::string BattlePassProduct;
    int64_t BattlePassDays = 0;
};

// Reads "<contentFolder>/rules/daily.json". Throws std::runtime_error naming the file and the fault.
DailyRules LoadDailyRules(const std::string& contentFolder);

// The mission period of that moment: UTC days since the epoch, plus 1.
int64_t DailyMissionDayCount(const DailyRules& rules, std::chrono::system_clock::time_point now);

// The start of the player's day when it has not run yet on this UTC day (see README.md). With `mayWrite`
// false it only answers whether it is due.
bool StartPlayerDay(ServerFunctionContext& context, const DailyRules& rules, bool mayWrite);

// Without an item table in `rewards` the two reward claims are not served (logged).
void RegisterDailyFunctions(ServerFunctionRegistry& registry, DailyRules rules, RewardSource rewards);

}  // namespace backend
