#pragma once
// The account's server functions: the new account, currencies, the ranked and chapter entries, paper
// spends and item new-marks. README.md in this folder describes each one; content/backend/rules/account.json holds
// the rules they follow.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/service/server_functions.h"

namespace backend {

// The values live in the rule file only.
struct AccountRules {
    // Backend batteries a chapter battle costs (the game shows five times as many).
    int64_t ChapterEntryBattery = 0;
    // The ranked entry without a ticket: its currency and its price at each price step; a step past the
    // list pays the last price.
    std::string GlobalBattleCostCode;
    std::vector<int64_t> GlobalBattleCosts;
    // What "InitNewUser" writes for a new account besides the player's own choices: player data and
    // read-only data, key to text. Without them (a rule file that has no "NewAccount") the function is
    // not served.
    StringMap NewAccountPlayerData;
    StringMap NewAccountReadOnlyData;
    // The most one "UpdateDailyMissionCount" may add to one mission; without it (0) the function is not
    // served.
    int64_t DailyMissionCountMax = 0;
};

// The daily missions the game counts, by the names it sends.
const std::vector<std::string>& DailyMissionNames();

// Reads "<contentFolder>/rules/account.json". Throws std::runtime_error naming the file and the fault.
AccountRules LoadAccountRules(const std::string& contentFolder);

void RegisterAccountFunctions(ServerFunctionRegistry& registry, const AccountRules& rules);

}  // namespace backend
