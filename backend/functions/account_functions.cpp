/*
 * Serves the account side of the game as server functions: currency grants and payments, entry
 * costs, papers, item marks, daily mission counts and new-account set-up. LoadAccountRules reads
 * the tunable values from account.json; RegisterAccountFunctions binds them to the handlers and
 * leaves out those whose optional rules are absent. A handler checks its argument first and then
 * reads and writes the player through the ServerFunctionContext. Bad arguments raise ServiceError,
 * while stored or game data that cannot be used raises FunctionFailure.
 */
#include "backend/functions/account_functions.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "backend/protocol/operations.h"
#include "backend/service/game_rules.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"
#include "engine/core/log.h"

namespace backend {
namespace {

using nlohmann::json;

// As an upper bound for Amount this means no limit beyond the integer type itself.
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

// ---- arguments ----

const json& ArgumentOf(ServerFunctionContext& context, const std::string& function) {
    if (!context.HasArgument() || !context.Argument().is_object()) {
        throw ServiceError(ErrorCode::InvalidRequest, function + " needs its argument record");
    }
    return context.Argument();
}

void NoArgument(ServerFunctionContext& context, const std::string& function) {
    if (context.HasArgument()) throw ServiceError(ErrorCode::InvalidRequest, function + " takes no argument");
}

// A whole number of the argument from `least` to `most`.
int64_t Amount(const json& argument, const char* field, int64_t least, int64_t most) {
    // Both ends are inclusive: with 0 to 10, the values 0 and 10 pass while -1 and 11 are refused.
    const int64_t amount = RequireInt(argument, field);
    if (amount < least || amount > most) {
        throw ServiceError(ErrorCode::InvalidAmount,
                           std::string("\"") + field + "\" is " + std::to_string(amount) +
                               "; it must be from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return amount;
}

std::string CurrencyCode(const json& argument, const char* field) {
    std::string code = RequireString(argument, field);
    ValidateCurrencyCode(code);
    return code;
}

// A decimal the functions wrote themselves; a value they cannot read stops the function unchanged.
int64_t StoredWhole(const std::optional<std::string>& text, const char* key, int64_t most) {
    // A key that was never written counts as 0, so new players need no starting value for it.
    if (!text) return 0;
    const auto value = ParseWhole(*text);
    if (!value || *value > most) {
        throw FunctionFailure("the stored \"" + std::string(key) + "\" (\"" + *text +
                              "\") is not a whole number");
    }
    return *value;
}

// ---- the functions ----

json GetCurrency(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "GetCurrency");
    const std::string code = CurrencyCode(argument, "Key");
    const EconomyLimits& limits = context.Limits();
    // Without bounded limits any amount up to kIntMax is granted and nothing is counted against
    // the day.
    if (!limits.Bounded) {
        context.AddCurrency(code, Amount(argument, "Num", 0, kIntMax));
        return json();
    }
    // The game asks for a currency only as one of its own rewards gives it; no reward gives more than this.
    const CurrencyGrantLimit* limit = limits.GrantLimit(code);
    if (!limit)
        throw ServiceError(ErrorCode::InvalidRequest, "no reward of the game grants " + code + " this way");
    const int64_t amount = Amount(argument, "Num", 0, limit->PerCall);
    // Each currency has its own daily counter, keyed for example "GetCurrency:GD", so grants of
    // one do not use up the allowance of another.
    context.CountToday("GetCurrency:" + code, amount, limit->PerDay, code + " granted by GetCurrency");
    context.AddCurrency(code, amount);
    return json();
}

json PayCurrency(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "PayCurrency");
    const std::string code = CurrencyCode(argument, "Key");
    // Amount turns away a negative "Num" before the balance is touched.
    context.SubtractCurrency(code, Amount(argument, "Num", 0, kIntMax));  // refuses more than the balance
    return json();
}

// Charges one ranked entry from a price list indexed by a step kept in read-only data. With prices
// {0, 10, 20} and a stored step of 1, the caller must offer 10; the step then becomes 2. At step 2
// the price is 20 and the step stays there, because the last price repeats. The result is the next
// step, not the next price.
json SubtractGlobalBattleCost(ServerFunctionContext& context, const AccountRules& rules) {
    const json& argument = ArgumentOf(context, "SubtractGlobalBattleCost");
    const std::string code = CurrencyCode(argument, "PayCode");
    if (code != rules.GlobalBattleCostCode) {
        throw ServiceError(ErrorCode::InvalidRequest,
                           "the ranked entry is paid in " + rules.GlobalBattleCostCode + ", not " + code);
    }
    const int64_t price = Amount(argument, "PayValue", 0, kIntMax);
    // At least 0, because RegisterAccountFunctions rejects an empty price list.
    const int64_t last = static_cast<int64_t>(rules.GlobalBattleCosts.size()) - 1;
    const int64_t step =
        StoredWhole(context.GetReadOnlyData("RankingTicket_Cost"), "RankingTicket_Cost", kIntMax);
    // Clamping keeps the index valid even if the rules now hold fewer prices than the stored step
    // expects: step 5 with three prices uses index 2.
    const int64_t expected = rules.GlobalBattleCosts[static_cast<size_t>(std::min(step, last))];
    // The offered price is only compared, so a client showing an outdated price is refused instead
    // of being charged a different one.
    if (price != expected) {
        throw ServiceError(ErrorCode::PriceMismatch,
                           "the ranked entry costs " + std::to_string(expected) + " " + code +
                               " at price step " + std::to_string(step) + ", not " + std::to_string(price));
    }
    context.SubtractCurrency(code, price);
    const int64_t next = std::min(step + 1, last);
    context.SetReadOnlyData({{"RankingTicket_Cost", std::to_string(next)}});
    return json{{"result", next}};
}

// The amount comes from the rules alone and the caller cannot influence it; the balance left after
// the charge is returned.
json SubtractJoinedBattery(ServerFunctionContext& context, const AccountRules& rules) {
    NoArgument(context, "SubtractJoinedBattery");
    const int64_t balance = context.SubtractCurrency("BA", rules.ChapterEntryBattery);
    return json{{"result", {{"VirtualCurrency", "BA"}, {"Balance", balance}}}};
}

// Trades papers for experience and gold. The caller names both rewards, so under bounded limits
// each is capped by the number of papers spent, and all checks on the argument and the experience
// total come before the first write.
json PushPaperData(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "PushPaperData");
    RequireString(argument, "CatalogVersion");
    const EconomyLimits& limits = context.Limits();
    const int64_t papers = Amount(argument, "PaperNum", 1, kLongMax);
    int64_t experienceMax = kIntMax;
    int64_t goldMax = kLongMax;
    int64_t totalMax = kIntMax;
    // With 3 papers and a PaperExperienceMax of 100, at most 300 experience is accepted; gold is
    // capped the same way, but without the kIntMax ceiling.
    if (limits.Bounded) {
        // What the spent papers can give at the best company class; the client sends at most that.
        const int64_t most = std::min<int64_t>(papers, kIntMax);
        // `most` was cut to kIntMax because "PaperNum" may be as large as kLongMax, which would
        // overflow when multiplied.
        experienceMax = std::min(kIntMax, most * limits.PaperExperienceMax);
        goldMax = most * limits.PaperGoldMax;
        totalMax = limits.ExperienceTotalMax;
    }
    const int64_t experience = Amount(argument, "UserLevel", 0, experienceMax);
    const int64_t gold = Amount(argument, "GoldNum", 0, goldMax);
    // The same name has two meanings here: "UserLevel" in the argument is the experience gained,
    // while in the player data it is the running total.
    const int64_t total = StoredWhole(context.GetPlayerData("UserLevel"), "UserLevel", kIntMax);
    // Compares the gain with the room left instead of adding first. With a limit of 1000 and a
    // total of 950, a gain of 50 passes and 51 is refused. A stored total already above the limit
    // leaves room 0, so only a gain of 0 passes.
    if (experience > totalMax - std::min(total, totalMax)) {
        throw ServiceError(ErrorCode::InvalidAmount,
                           "the total experience would pass " + std::to_string(totalMax));
    }
    context.SubtractCurrency("PC", papers);  // refuses more papers than the player holds
    context.AddCurrency("GD", gold);
    context.SetPlayerData({{"UserLevel", std::to_string(total + experience)}});
    return json();
}

// Sets or clears the mark on one item. The whole map is handed on to the item's custom data, so
// the check that it holds exactly one key is what keeps other custom data out of the caller's
// reach.
json UpdateItemMark(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "UpdateItemMark");
    const std::string& instanceId = RequireString(argument, "ItemInstanceId");
    const StringMap data = RequireStringMap(argument, "Data");
    // Only the mark: the part's level, rank and options are not the client's to set here.
    if (data.size() != 1 || !data.contains("IsMark")) {
        throw ServiceError(ErrorCode::InvalidRequest, "\"Data\" must hold \"IsMark\" and nothing else");
    }
    const std::string& mark = data.at("IsMark");
    // The mark is stored as text and compared exactly, so "true" or "1" is refused.
    if (mark != "True" && mark != "False") {
        throw ServiceError(ErrorCode::InvalidRequest,
                           "\"IsMark\" must be \"True\" or \"False\", not \"" + mark + "\"");
    }
    context.UpdateItemCustomData(instanceId, data);  // refuses an item the player does not own
    return json();
}

// Adds the counts to today's "DailyMissionInfos" (read-only data, {mission name: count}).
json UpdateDailyMissionCount(ServerFunctionContext& context, const AccountRules& rules) {
    const json& argument = ArgumentOf(context, "UpdateDailyMissionCount");
    // "Datas" is JSON text inside the JSON argument and needs a parse of its own. Malformed text
    // yields a discarded value, which fails the object test below instead of throwing.
    const json counts = json::parse(RequireString(argument, "Datas"), nullptr, false);
    if (!counts.is_object() || counts.empty())
        throw ServiceError(ErrorCode::InvalidRequest, "\"Datas\" must be a JSON object of mission counts");
    const std::vector<std::string>& known = DailyMissionNames();
    // Every entry is checked before anything is stored, so one bad name or count refuses the whole
    // call.
    for (const auto& [name, count] : counts.items()) {
        if (std::find(known.begin(), known.end(), name) == known.end())
            throw ServiceError(ErrorCode::InvalidRequest, "\"" + name + "\" is no daily mission");
        // The type test comes first because reading a text as a number would throw. An unsigned
        // value too large for int64_t turns negative when read and is refused as less than 1. The
        // maximum applies to one call, not to the day's sum.
        if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > rules.DailyMissionCountMax)
            throw ServiceError(ErrorCode::InvalidAmount, "the count of \"" + name + "\" must be a whole number from 1 to " +
                                                             std::to_string(rules.DailyMissionCountMax));
    }
    const std::optional<std::string> storedText = context.GetReadOnlyData("DailyMissionInfos");
    // Absent or empty data starts a new object; any other text that is not a JSON object stops the
    // function, leaving what is stored as it was.
    json stored = storedText && !storedText->empty() ? json::parse(*storedText, nullptr, false) : json::object();
    if (!stored.is_object()) throw FunctionFailure("the stored \"DailyMissionInfos\" is not a JSON object");
    for (const auto& [name, count] : counts.items()) {
        // The conditional yields a copy, so `before` does not refer into `stored` when that entry
        // is overwritten below.
        const json& before = stored.contains(name) ? stored[name] : json(0);
        // A stored entry that is not an integer counts as 0. With 3 stored and 2 reported the new
        // count is 5, and the sum stops at kIntMax.
        const int64_t had = before.is_number_integer() ? before.get<int64_t>() : 0;
        stored[name] = std::min(had + count.get<int64_t>(), kIntMax);
    }
    context.SetReadOnlyData({{"DailyMissionInfos", stored.dump()}});
    return json();
}

// The part sets a new account starts with: a JSON list of {"pilotName", "PartSetArr": six slots}, each
// slot null, "" or one of the player's own parts, the pilot "" or one the player owns.
void ValidatePartSetList(ServerFunctionContext& context, const std::string& text) {
    const json list = json::parse(text, nullptr, false);
    if (!list.is_array())
        throw ServiceError(ErrorCode::InvalidRequest, "\"PartSetList\" must be a JSON list");
    // Read once and searched for each pilot and slot below.
    const std::vector<ItemInstance> inventory = context.GetInventory();
    // The class must match as well as the predicate, so the id of an owned item of another class
    // does not pass as a part.
    const auto owns = [&](const char* itemClass, const auto& matches) {
        return std::any_of(inventory.begin(), inventory.end(), [&](const ItemInstance& item) {
            return item.ItemClass == itemClass && matches(item);
        });
    };
    // An empty list passes, since there is nothing to check.
    for (const json& set : list) {
        // The `contains` tests must stay ahead of the lookups: operator[] on a const json object
        // requires the key to exist.
        if (!set.is_object() || !set.contains("pilotName") || !set["pilotName"].is_string() ||
            !set.contains("PartSetArr") || !set["PartSetArr"].is_array() || set["PartSetArr"].size() != 6) {
            throw ServiceError(ErrorCode::InvalidRequest,
                               "every part set needs \"pilotName\" and six \"PartSetArr\" slots");
        }
        const std::string& pilot = set["pilotName"].get_ref<const std::string&>();
        // A pilot is recognised by the "PilotName" in its custom data, not by its instance id; an
        // item without that entry never matches.
        if (!pilot.empty() && !owns("Pilot", [&](const ItemInstance& item) {
                const auto name = item.CustomData.find("PilotName");
                return name != item.CustomData.end() && name->second == pilot;
            })) {
            throw ServiceError(ErrorCode::ItemNotFound, "the player owns no pilot \"" + pilot + "\"");
        }
        for (const json& slot : set["PartSetArr"]) {
            // Empty slots are skipped before the type test, which would otherwise refuse null.
            if (slot.is_null() || (slot.is_string() && slot.get_ref<const std::string&>().empty())) continue;
            if (!slot.is_string())
                throw ServiceError(ErrorCode::InvalidRequest,
                                   "a part set slot is null or a part's instance id");
            const std::string& id = slot.get_ref<const std::string&>();
            if (!owns("RoboPart", [&](const ItemInstance& item) { return item.ItemInstanceId == id; }))
                throw ServiceError(ErrorCode::ItemNotFound, "the player owns no part \"" + id + "\"");
        }
    }
}

// Every achievement of the game-wide list at its first step.
json FirstAchievements(ServerFunctionContext& context) {
    const std::optional<std::string> text = context.GetGameData("Achievements_0.1");
    // Missing game data becomes null and so fails the list test in the same way as unreadable
    // data.
    const json rows = text ? json::parse(*text, nullptr, false) : json();
    if (!rows.is_array()) throw FunctionFailure("the game data \"Achievements_0.1\" is not a list");
    json list = json::array();
    for (const json& row : rows) {
        if (!row.is_object() || !row.contains("Type") || !row["Type"].is_string())
            throw FunctionFailure("a row of \"Achievements_0.1\" has no \"Type\"");
        // Only the type is carried over: a row with "Type" "A" becomes {"type": "A",
        // "progressIDX": 0}, and its other fields are dropped.
        list.push_back({{"type", row["Type"]}, {"progressIDX", 0}});
    }
    return list;
}

// Fills in a new account from the rules' template and the caller's nickname, language and part
// sets, then returns the achievements. Everything is validated before the first write. On a
// repeat, keys already stored win over the argument, so a different nickname sent the second time
// is checked but not saved.
json InitNewUser(ServerFunctionContext& context, const AccountRules& rules) {
    const json& argument = ArgumentOf(context, "InitNewUser");
    const std::string& nickname = RequireString(argument, "Nickname");
    ValidateDisplayName(nickname);
    const int64_t language = Amount(argument, "Language", 0, 18);
    const std::string& partSets = RequireString(argument, "PartSetList");
    ValidatePartSetList(context, partSets);

    // A repeat (the answer of the first call was lost) adds only what is missing: progress made since
    // is never reset.
    StringMap playerData = rules.NewAccountPlayerData;
    // Assigned after the template is copied, so these four keys replace any values the rules give
    // for them.
    playerData["Nickname"] = nickname;
    playerData["Language"] = std::to_string(language);
    playerData["PartSetList"] = partSets;
    playerData["UserAchievements"] = FirstAchievements(context).dump();
    // Taken before the write below; it decides both what is missing and, at the end, which
    // achievements are returned.
    const StringMap storedPlayerData = context.GetAllPlayerData();
    StringMap missingPlayerData;
    for (const auto& [key, value] : playerData)
        if (!storedPlayerData.contains(key)) missingPlayerData[key] = value;
    // A complete repeat has nothing to add and makes no write.
    if (!missingPlayerData.empty()) context.SetPlayerData(missingPlayerData);

    const StringMap storedReadOnly = context.GetAllReadOnlyData();
    StringMap missingReadOnly;
    for (const auto& [key, value] : rules.NewAccountReadOnlyData)
        if (!storedReadOnly.contains(key)) missingReadOnly[key] = value;
    if (!missingReadOnly.empty()) context.SetReadOnlyData(missingReadOnly);

    // A repeat gets the stored achievements with their progress; a first call gets the list just
    // written.
    const auto stored = storedPlayerData.find("UserAchievements");
    const std::string& achievements =
        stored != storedPlayerData.end() ? stored->second : playerData.at("UserAchievements");
    json result = json::parse(achievements, nullptr, false);
    if (result.is_discarded()) throw FunctionFailure("the stored \"UserAchievements\" is not JSON");
    return json{{"result", result}};
}

}  // namespace

// The names UpdateDailyMissionCount accepts, matched exactly. A new daily mission has to be added
// here, or reports of it are refused.
const std::vector<std::string>& DailyMissionNames() {
    static const std::vector<std::string> names = {
        "SpendBattery",       "ChapterClear_1",     "ChapterClear_2",     "ChapterClear_3",     "ChapterClear_4",
        "ChapterClear_5",     "HardChapterClear_1", "HardChapterClear_2", "HardChapterClear_3", "HardChapterClear_4",
        "HardChapterClear_5", "KillBoss",           "KillMonster",        "ViewRewardAds",      "PilotGacha",
        "PartUpgrade",        "PartGacha",          "Dispatch",           "GlobalBattle",       "Purchase",
        "PartBuildUp",
    };
    return names;
}

// Reads the rules the handlers run on. The battery cost, currency code and price list are
// required; "DailyMissionCountMax" and "NewAccount" may be left out, and the functions that depend
// on them are then not registered.
AccountRules LoadAccountRules(const std::string& contentFolder) {
    const RulesFile file(contentFolder, "account.json");
    AccountRules loaded;
    loaded.ChapterEntryBattery = file.Whole("ChapterEntryBattery", 1, kIntMax);
    loaded.GlobalBattleCostCode = file.CurrencyCode("GlobalBattleCostCode");
    for (const json& cost : file.List("GlobalBattleCosts")) {
        if (!cost.is_number_integer() || cost.get<int64_t>() < 0 || cost.get<int64_t>() > kIntMax) {
            file.Fail("every price of \"GlobalBattleCosts\" must be a whole number from 0 to " +
                      std::to_string(kIntMax));
        }
        loaded.GlobalBattleCosts.push_back(cost.get<int64_t>());
    }
    // When the key is absent the struct's default stays, and RegisterAccountFunctions takes a
    // value of 0 as not configured.
    if (file.Has("DailyMissionCountMax"))
        loaded.DailyMissionCountMax = file.Whole("DailyMissionCountMax", 1, kIntMax);
    if (file.Has("NewAccount")) {
        const json& account = file.Object("NewAccount");
        // Pairs each section name with the map it fills. Once "NewAccount" is present, both
        // sections must be there.
        for (const auto& [part, into] : {std::pair{"PlayerData", &loaded.NewAccountPlayerData},
                                         std::pair{"ReadOnlyData", &loaded.NewAccountReadOnlyData}}) {
            // The loop below dereferences `found`, so this relies on Fail not returning.
            const auto found = account.find(part);
            if (found == account.end() || !found->is_object())
                file.Fail(std::string("\"NewAccount\" needs the object \"") + part + "\"");
            for (const auto& [key, value] : found->items()) {
                if (!value.is_string()) file.Fail("every value of \"NewAccount\" must be a text");
                (*into)[key] = value.get<std::string>();
            }
        }
    }
    return loaded;
}

// Connects the function names to their handlers. Lambdas that need the rules capture a copy, so
// the caller's object may go away after registration.
void RegisterAccountFunctions(ServerFunctionRegistry& registry, const AccountRules& rules) {
    // An empty price list would give SubtractGlobalBattleCost a last index of -1, so it is stopped
    // here, before anything is registered.
    if (rules.GlobalBattleCosts.empty() || rules.ChapterEntryBattery < 1) {
        throw std::invalid_argument("the account rules need an entry battery and at least one ranked price");
    }
    registry.Register("GetCurrency", GetCurrency);
    registry.Register("PayCurrency", PayCurrency);
    registry.Register("SubtractGlobalBattleCost", [rules](ServerFunctionContext& context) {
        return SubtractGlobalBattleCost(context, rules);
    });
    registry.Register("SubtractJoinedBattery", [rules](ServerFunctionContext& context) {
        return SubtractJoinedBattery(context, rules);
    });
    registry.Register("PushPaperData", PushPaperData);
    registry.Register("UpdateItemMark", UpdateItemMark);
    if (rules.DailyMissionCountMax > 0) {
        registry.Register("UpdateDailyMissionCount",
                          [rules](ServerFunctionContext& context) { return UpdateDailyMissionCount(context, rules); });
    } else {
        engine::Debug::LogWarning(
            "Backend: the account rules have no \"DailyMissionCountMax\"; UpdateDailyMissionCount is not served");
    }
    // This branch leaves the function early, so a registration added below it would also be
    // skipped when "NewAccount" is absent.
    if (rules.NewAccountPlayerData.empty()) {
        engine::Debug::LogWarning(
            "Backend: the account rules have no \"NewAccount\"; InitNewUser is not served");
        return;
    }
    registry.Register("InitNewUser",
                      [rules](ServerFunctionContext& context) { return InitNewUser(context, rules); });
}

}  // namespace backend
