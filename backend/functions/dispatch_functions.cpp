/*
 * Runs timed pilot dispatches over one JSON list kept in the player's data. A start appends an
 * entry with field, pilot and the server's time; a collect finds it by field, checks that its time
 * has run out, removes it and pays the field's reward plus the pilot's bonuses. The start keeps
 * the list to one dispatch per field and one per pilot. Rewards and bonuses come from a table that
 * is loaded beforehand and shared, unchanged, by both handlers.
 */
#include "backend/functions/dispatch_functions.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backend/functions/reward_grant.h"
#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"
#include "engine/core/log.h"

namespace backend {
namespace {

using nlohmann::json;

// The first key holds the running dispatches as JSON text, the second the number of dispatches
// collected so far as decimal text.
constexpr const char* kDispatchesKey = "TimeRewardInfos";
constexpr const char* kCollectedKey = "TimeRewardIDX";

// The chips a field's memory reward pays, by FieldRewardKey.
const std::map<std::string, std::string, std::less<>>& MemoryChips() {
    static const std::map<std::string, std::string, std::less<>> chips = {
        {"ArmMemory", "Itm_UP_N_MemChip_RH"},
        {"WeaponMemory", "Itm_UP_N_MemChip_WP"},
        {"BodyMemory", "Itm_UP_N_MemChip_BD"},
        {"LegMemory", "Itm_UP_N_MemChip_LEG"},
        {"PetMemory", "Itm_UP_N_MemChip_PET"}};
    return chips;
}

// No stored text means no dispatches. Broken JSON parses to a discarded value, which fails the
// list check; treating it as an empty list would let the next start overwrite what is stored.
json StoredDispatches(ServerFunctionContext& context) {
    const auto text = context.GetPlayerData(kDispatchesKey);
    if (!text || text->empty()) return json::array();
    json list = json::parse(*text, nullptr, false);
    if (!list.is_array()) throw FunctionFailure("the stored \"TimeRewardInfos\" is not a JSON list");
    return list;
}

// Gives an iterator into the caller's list, so a collect can erase the entry it found. An entry
// without the key compares as null and matches no text.
json::iterator FindDispatch(json& list, const char* key, const std::string& value) {
    return std::find_if(list.begin(), list.end(), [&](const json& entry) {
        return entry.is_object() && entry.value(key, json()) == json(value);
    });
}

// The player's pilot of that name, or none.
std::optional<ItemInstance> OwnedPilot(ServerFunctionContext& context, const std::string& pilotName) {
    for (ItemInstance& item : context.GetInventory()) {
        const auto name = item.CustomData.find("PilotName");
        if (item.ItemClass == "Pilot" && name != item.CustomData.end() && name->second == pilotName)
            return std::move(item);
    }
    return std::nullopt;
}

// Rank 0 also stands for a missing pilot, a pilot without a stored rank and a rank that is no
// number.
int RankOf(const std::optional<ItemInstance>& pilot) {
    if (!pilot) return 0;
    const auto rank = pilot->CustomData.find("PilotRank");
    return rank == pilot->CustomData.end() ? 0 : static_cast<int>(ParseWhole(rank->second).value_or(0));
}

// Nothing is written until the field is known and free and the pilot is owned and at home.
json StartDispatch(ServerFunctionContext& context, const DispatchTable& dispatch) {
    const json& argument = ArgumentOf(context, "StartDispatch");
    const std::string& fieldName = RequireString(argument, "FieldName");
    const std::string& pilotName = RequireString(argument, "PilotName");
    if (!dispatch.fields.contains(fieldName))
        Refuse("no dispatch field \"" + fieldName + "\"", ErrorCode::ItemNotFound);
    json list = StoredDispatches(context);
    if (FindDispatch(list, "fieldName", fieldName) != list.end())
        Refuse("a pilot is already dispatched to \"" + fieldName + "\"");
    if (!OwnedPilot(context, pilotName))
        Refuse("the player has no pilot \"" + pilotName + "\"", ErrorCode::ItemNotFound);
    if (FindDispatch(list, "pilotName", pilotName) != list.end())
        Refuse("the pilot \"" + pilotName + "\" is away on a dispatch");
    // One text serves both the stored entry and the answer, so the client counts from the same
    // moment as the later collect.
    const std::string startTime = FormatUtcTime(context.ServerTime());
    list.push_back({{"startTime", startTime}, {"pilotName", pilotName}, {"fieldName", fieldName}});
    context.SetPlayerData({{kDispatchesKey, list.dump()}});
    return json{{"startTime", startTime}};
}

json CollectDispatch(ServerFunctionContext& context, const DispatchTable& dispatch, const ItemTable& table) {
    const json& argument = ArgumentOf(context, "CollectDispatch");
    const std::string& fieldName = RequireString(argument, "FieldName");
    const auto field = dispatch.fields.find(fieldName);
    if (field == dispatch.fields.end())
        Refuse("no dispatch field \"" + fieldName + "\"", ErrorCode::ItemNotFound);
    json list = StoredDispatches(context);
    const auto running = FindDispatch(list, "fieldName", fieldName);
    if (running == list.end())
        Refuse("no pilot is dispatched to \"" + fieldName + "\"", ErrorCode::ItemNotFound);
    const std::string pilotName = running->value("pilotName", std::string());
    const auto start = ParseUtcTime(running->value("startTime", std::string()));
    if (!start) throw FunctionFailure("the dispatch to \"" + fieldName + "\" has no readable start time");

    // The pilot is looked up again now, so the bonuses follow its rank at collection, not the one
    // it had at the start.
    const std::optional<ItemInstance> pilot = OwnedPilot(context, pilotName);
    if (!pilot) {
        engine::Debug::LogWarning("CollectDispatch: the player owns no pilot \"" + pilotName +
                                  "\" any more; the field pays without bonuses");
    }
    const int rank = RankOf(pilot);
    // Without the pilot each bonus is 0, which leaves the field's plain amounts and the full time.
    const auto bonus = [&](const char* column) {
        return pilot ? dispatch.Bonus(pilotName, rank, column) : 0;
    };
    // An addTimer of 30 makes the dispatch due 150 minutes after its start; a collect at exactly
    // that moment is accepted.
    const auto due = *start + std::chrono::minutes(kDispatchMinutes - bonus("addTimer"));
    if (context.ServerTime() < due) {
        Refuse("the dispatch to \"" + fieldName + "\" ends at " + FormatUtcTime(due),
               ErrorCode::InvalidRequest);
    }

    const DispatchTable::Field& reward = field->second;
    // The column names must match those LoadDispatchTable reads, since Bonus answers 0 for an
    // unknown column without any error.
    RewardLines lines = {{"Itm_ACC_N_Core", reward.core + bonus("addCore")},
                         {"Value_ACC_N_Gold", reward.gold + bonus("addGold")},
                         {"Itm_UP_N_Stamp", reward.stamp + bonus("addStamp")},
                         {"Value_ACC_N_EXP", reward.userLevelExp + bonus("addExp")}};
    // The memory bonus goes on each memory line separately: counts 2 and 3 with a bonus of 1 pay 3
    // and 4. A key without a chip pays nothing.
    for (const auto& [key, count] : reward.memories) {
        const auto chip = MemoryChips().find(key);
        if (chip != MemoryChips().end()) lines.emplace_back(chip->second, count + bonus("addMemory"));
    }
    // A negative bonus may outweigh the field's amount: 5 with a bonus of -8 pays 0, not -3.
    for (auto& line : lines) line.second = std::max<int64_t>(0, line.second);

    // The iterator is invalid from here on; the pilot's name and the start time were copied out of
    // the entry above.
    list.erase(running);
    const auto storedCount = context.GetPlayerData(kCollectedKey);
    // A missing or unreadable count starts again from 0, so this collect stores 1.
    const int64_t collected = (storedCount ? ParseWhole(*storedCount).value_or(0) : 0) + 1;
    context.SetPlayerData({{kDispatchesKey, list.dump()}, {kCollectedKey, std::to_string(collected)}});
    json answer = GrantRewards(context, table, lines);
    answer["TimeRewardIDX"] = collected;
    return answer;
}

// Returns a copy of the "fields" object. The parser does not throw here; bad JSON becomes a
// discarded value that the object check reports with the file's path.
json ReadTableFields(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("game table " + path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    const json parsed = json::parse(text.str(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("fields") || !parsed["fields"].is_object())
        throw std::runtime_error("game table " + path + ": must hold {\"record\", \"fields\"}");
    return parsed["fields"];
}

}  // namespace

// The rank is the index into the column's values: for 5, 10, 15 rank 2 gives 15, while rank 3
// gives 0 and not the last value.
int64_t DispatchTable::Bonus(std::string_view pilotName, int rank, std::string_view column) const {
    const auto pilot = pilotBonuses.find(pilotName);
    if (pilot == pilotBonuses.end()) return 0;
    const auto values = pilot->second.find(column);
    if (values == pilot->second.end() || rank < 0 || rank >= static_cast<int>(values->second.size()))
        return 0;
    return values->second[static_cast<size_t>(rank)];
}

// Either the whole table is returned or the load throws; one bad cell is enough. A missing pilot
// list only means no bonuses, whereas a missing field list ends in the check for an empty table.
DispatchTable LoadDispatchTable(const std::string& tablesFolder) {
    const std::string path = tablesFolder + "/Time_Reward.json";
    const json fields = ReadTableFields(path);
    const auto fail = [&](const std::string& problem) {
        throw std::runtime_error("game table " + path + ": " + problem);
    };
    // A row that is no object contains no key, so it fails here too, with the message for the
    // missing column.
    const auto whole = [&](const json& row, const char* key) {
        if (!row.contains(key) || !row[key].is_number_integer())
            fail(std::string("\"") + key + "\" must be a whole number");
        return row[key].get<int64_t>();
    };
    const auto text = [&](const json& row, const char* key) {
        if (!row.contains(key) || !row[key].is_string()) fail(std::string("\"") + key + "\" must be a text");
        return row[key].get<std::string>();
    };
    DispatchTable table;
    for (const json& row : fields.value("Entities_FieldRewards", json::array())) {
        // The values follow the order in which Field declares its members; reordering the members
        // would swap amounts without a compile error.
        DispatchTable::Field field{
            whole(row, "stamp"), whole(row, "core"), whole(row, "gold"), whole(row, "userLevelExp"), {}};
        for (const auto& [type, value] :
             {std::pair{"rewardType1", "rewardValue1"}, std::pair{"rewardType2", "rewardValue2"},
              std::pair{"rewardType3", "rewardValue3"}})
            field.memories.emplace_back(text(row, type), whole(row, value));
        // For a repeated field name emplace keeps the first row.
        table.fields.emplace(text(row, "fieldName"), std::move(field));
    }
    for (const json& row : fields.value("Entities_FieldAddReward_Pilots", json::array())) {
        // A second row for the same pilot replaces the columns of the first.
        auto& columns = table.pilotBonuses[text(row, "pilotName")];
        for (const char* column : {"addGold", "addMemory", "addStamp", "addCore", "addTimer", "addExp"}) {
            std::vector<int64_t> values;
            std::stringstream cells(text(row, column));
            // The position of a cell is the rank it belongs to: "0/5/10" gives 0, 5 and 10 for
            // ranks 0, 1 and 2. An empty text leaves no values, so the bonus is 0 at each rank.
            for (std::string cell; std::getline(cells, cell, '/');) {
                const auto value = ParseWhole(cell);
                if (!value) fail(std::string("\"") + column + "\" must be whole numbers joined by \"/\"");
                values.push_back(*value);
            }
            columns[column] = std::move(values);
        }
    }
    if (table.fields.empty()) fail("\"Entities_FieldRewards\" holds no field");
    return table;
}

void RegisterDispatchFunctions(ServerFunctionRegistry& registry, DispatchTable dispatch,
                               std::shared_ptr<const ItemTable> table) {
    // The due time rests on the stored start time, so both keys are declared as written by the
    // server.
    registry.AddServerWrittenKeys({kDispatchesKey, kCollectedKey});
    // The handlers keep shared pointers, so the tables outlive this call. The item table is
    // dereferenced at each collect and must not be null.
    const auto shared = std::make_shared<const DispatchTable>(std::move(dispatch));
    registry.Register("StartDispatch",
                      [shared](ServerFunctionContext& context) { return StartDispatch(context, *shared); });
    registry.Register("CollectDispatch", [shared, table](ServerFunctionContext& context) {
        return CollectDispatch(context, *shared, *table);
    });
}

}  // namespace backend
