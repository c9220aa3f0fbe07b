/*
 * Loads the game's JSON tables into a PartTables and works out from them what options a part may
 * carry and what an item yields when decomposed. An option cell is read alike when a value is
 * drawn and when a client's value is checked, so a change to one reading must be made in the
 * other. A table that does not have the expected form stops the load with std::runtime_error;
 * unreadable player data, and a decomposition cell that is parsed only when used, raise a
 * FunctionFailure. The last functions read and change the player's items through the call's
 * context.
 */
#include "backend/functions/part_tables.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backend/service/server_functions.h"
#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// The game's item option keys of the option tables' `optiontype` names (the stat options).
const std::map<std::string, int, std::less<>>& OptionKeys() {
    // The names must match the tables letter for letter, odd spellings included, because
    // OptionRows rejects a name it does not find. The numbers end up in players' stored options as
    // "k", so renumbering one would change the meaning of options already owned.
    static const std::map<std::string, int, std::less<>> keys = {
        {"damage", 101},
        {"fly_enemy_damage", 102},
        {"ground_enemy_damage", 103},
        {"range_damage", 104},
        {"skill_after_damage", 105},
        {"continuity_kill_attack", 106},
        {"attack_speed", 107},
        {"stage_start_attack_speed", 108},
        {"continuity_kill_attack_speed", 109},
        {"critical", 110},
        {"enemy_low_hp_cirtical", 111},
        {"battle_level_critial", 112},
        {"health", 113},
        {"healingheart", 114},
        {"kill_montser_recovery", 115},
        {"def_melee", 116},
        {"def_ranged", 117},
        {"move_speed", 118},
        {"none_damage_move_speed", 119},
        {"evasion", 120},
        {"boss_kill_evasion", 121},
        {"pet_damage", 122},
        {"pet_attack_speed", 123},
        {"pet_critical", 124},
        {"gain_steampack_attack_speed", 301},
        {"gain_drain_health", 302},
        {"gain_shield_attack", 303},
        {"gain_floorfree_attack", 304},
        {"gain_wallfree_def_ranged", 305},
        {"gain_machinegun_def_melee", 306},
        {"gain_laser_def_ranged", 307},
        {"gain_awake_attack", 308},
        {"gain_berserker_evasion", 309},
        {"gain_concentration_attack", 310},
        {"gain_mindctrl_attack", 311},
        {"gain_clone_health", 312},
        {"battle_levelup_attack", 313},
        {"battle_levelup_def_melee", 314},
        {"battle_levelup_def_ranged", 315},
        {"battle_levelup_recovery", 316},
        {"fire_damage", 317},
        {"toxic_damage", 318},
        {"thunder_damage", 319},
        {"ice_damage", 320},
        {"death_less_hp_low", 321},
        {"death_less_hp_high", 322},
        {"death_percent_mon", 323},
        {"death_percent_boss", 324},
        {"barrier_none_hit", 325},
        {"collider_free", 326},
        {"trap_free", 327},
        {"clear_more_coin", 328},
        {"start_powerover_second", 329},
        {"revival_chance", 330},
        {"skiil_more_exp", 331},
        {"start_cwal", 332},
        {"identity_hit_more_damage", 333}};
    return keys;
}

// The pilots in the order of their items in the drop table (resumes, then five ID cards each).
constexpr const char* kPilotItemOrder[] = {"Juin", "Katie", "Rabbit", "Braken", "Edwin", "Lean", "Nana"};
// Indexed by a card's rank, and used to check that the ID cards come in the expected order.
constexpr const char* kRankLetters[] = {"C", "B", "A", "S", "SS"};
// The column of each rarity in an option row. Rarity 0 has no column, so its cell stays empty.
constexpr const char* kRarityCells[] = {"", "high", "rare", "epic", "legend"};

// Returns a copy of the "fields" object, so the rest of the file is dropped on return. Broken JSON
// does not throw in the parser; it gives a value that is no object and is reported with the path,
// like any other wrong shape.
json ReadFields(const std::string& folder, const char* name) {
    const std::string path = folder + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("game table " + path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    json parsed = json::parse(text.str(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("fields") || !parsed["fields"].is_object())
        throw std::runtime_error("game table " + path + ": must hold {\"record\", \"fields\"}");
    return parsed["fields"];
}

// Follows the keys down from `fields` and returns a reference into it, so the caller must keep
// that json alive while using the list.
const json& ListAt(const json& fields, std::initializer_list<const char*> path, const std::string& table) {
    const json* at = &fields;
    std::string where = table;
    // The path is extended before the test, so the message names the key that is missing, for
    // example "RoboPartInfos.weapon_data: missing".
    for (const char* key : path) {
        where += std::string(".") + key;
        if (!at->is_object() || !at->contains(key)) throw std::runtime_error("game table " + where + ": missing");
        at = &(*at)[key];
    }
    if (!at->is_array()) throw std::runtime_error("game table " + where + ": must be a list");
    return *at;
}

// Takes integers only: 3.0 or "3" is refused, not converted. A row that is no object finds no key
// and fails the same way.
int64_t WholeAt(const json& row, const char* key, const std::string& where) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number_integer())
        throw std::runtime_error("game table " + where + ": \"" + key + "\" must be a whole number");
    return found->get<int64_t>();
}

std::string TextAt(const json& row, const char* key, const std::string& where) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        throw std::runtime_error("game table " + where + ": \"" + key + "\" must be a text");
    return found->get<std::string>();
}

// Reads "low~high", where `high` itself is outside the range: "5~8" stands for 5, 6 and 7. The
// upper bound must exceed the lower, so a range that is returned holds at least one value; "5~5"
// is no range.
std::optional<std::pair<int64_t, int64_t>> RangeOf(std::string_view cell) {
    const size_t tilde = cell.find('~');
    if (tilde == std::string_view::npos) return std::nullopt;
    const auto low = ParseWhole(cell.substr(0, tilde));
    const auto high = ParseWhole(cell.substr(tilde + 1));
    if (!low || !high || *high <= *low) return std::nullopt;
    return std::make_pair(*low, *high);
}

// Checks every cell while loading: it is empty, one whole number or a range. ValueInCell and
// DrawFromCell therefore do not meet an unreadable cell in tables loaded this way. Cells are
// filled from rarity 1, and an unknown option name rejects the table.
std::vector<OptionRow> OptionRows(const json& list, const std::string& where) {
    std::vector<OptionRow> rows;
    for (const json& entry : list) {
        OptionRow row;
        row.name = TextAt(entry, "optiontype", where);
        const auto key = OptionKeys().find(row.name);
        if (key == OptionKeys().end())
            throw std::runtime_error("game table " + where + ": unknown option \"" + row.name + "\"");
        row.key = key->second;
        for (int rank = 1; rank <= kLegendRank; ++rank) {
            row.cells[rank] = TextAt(entry, kRarityCells[rank], where);
            const std::string& cell = row.cells[rank];
            if (!cell.empty() && !ParseWhole(cell) && !RangeOf(cell)) {
                throw std::runtime_error("game table " + where + ": \"" + row.cells[rank] + "\" is no value");
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Adds to an existing line of the same item, so chips from the levelling refund and chips from a
// decomposition cell end up in one line.
void AddLine(RewardLines& lines, const std::string& itemId, int64_t count) {
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == itemId; });
    if (found == lines.end())
        lines.emplace_back(itemId, count);
    else
        found->second += count;
}

// A reward cell {item identifier: count}, keys as written; "" yields nothing.
void AddCell(RewardLines& lines, const std::string& text) {
    if (text.empty()) return;
    // A plain json object would sort its keys; the ordered kind keeps the lines in the order the
    // table gives them.
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!object.is_object()) throw FunctionFailure("the decomposition cell " + text + " is no {item: count}");
    for (const auto& [itemId, count] : object.items())
        if (count.is_number_integer() && count.get<int64_t>() > 0) AddLine(lines, itemId, count.get<int64_t>());
}

}  // namespace

// Null for a type without a list. The loader fills Arm_Left, Arm_Right, Body, Leg and Pet1, so
// callers must be ready for null with any other type.
const std::vector<OptionRow>* PartTables::BasicOptions(std::string_view partType) const {
    const auto found = basicOptions.find(partType);
    return found == basicOptions.end() ? nullptr : &found->second;
}

// The basic list goes first, so when both lists hold the key, the type's own row and its cells
// win. The pointer refers into this object; null means neither list knows the key.
const OptionRow* PartTables::FindOption(std::string_view partType, int key) const {
    const auto has = [key](const OptionRow& row) { return row.key == key; };
    if (const auto* basic = BasicOptions(partType)) {
        if (const auto found = std::find_if(basic->begin(), basic->end(), has); found != basic->end())
            return &*found;
    }
    const auto found = std::find_if(commonOptions.begin(), commonOptions.end(), has);
    return found == commonOptions.end() ? nullptr : &*found;
}

// Each row holds the total experience at which its level begins, and the last row reached decides.
// With rows 0, 100 and 250, a total of 120 gives level 2 and 250 gives level 3. A total below the
// first row, or an empty table, still gives level 1.
int PartTables::AccountLevel(int64_t experience) const {
    int level = 1;
    for (size_t i = 0; i < levelExperience.size(); ++i)
        if (experience >= levelExperience[i]) level = static_cast<int>(i) + 1;
    return level;
}

// Both pet types share a chip. An unknown type gives an empty text, which PartYields takes as no
// chip to pay.
std::string PartTables::ChipOf(std::string_view partType) {
    if (partType == "Arm_Left") return "Itm_UP_N_MemChip_WP";
    if (partType == "Arm_Right") return "Itm_UP_N_MemChip_RH";
    if (partType == "Body") return "Itm_UP_N_MemChip_BD";
    if (partType == "Leg") return "Itm_UP_N_MemChip_LEG";
    if (partType == "Pet1" || partType == "Pet2") return "Itm_UP_N_MemChip_PET";
    return "";
}

// Searches all pilot items for the card, leaving out resumes, which are stored with rank 0 and
// would otherwise match a C card. An empty text means there is no such card.
std::string PartTables::IdCardOf(std::string_view pilot, int rank) const {
    for (const auto& [itemId, item] : pilotItems)
        if (!item.resume && item.pilot == pilot && item.rank == rank) return itemId;
    return "";
}

// Anything missing or of the wrong type throws, so no half-filled table is returned. The json of a
// file that is looped over is kept in a local variable, because ListAt returns a reference into
// it.
PartTables LoadPartTables(const std::string& folder) {
    PartTables tables;
    const json parts = ReadFields(folder, "RoboPartInfos.json");
    // `emplace` keeps the first row when an item name occurs twice.
    for (const json& row : ListAt(parts, {"roboPart_Infos"}, "RoboPartInfos"))
        tables.partTypes.emplace(TextAt(row, "itemName", "RoboPartInfos"), TextAt(row, "partType", "RoboPartInfos"));
    // Where each part type's own option list lies. The weapon list has a different name from the
    // rest, so the full path is spelled out per type.
    const std::pair<const char*, std::pair<const char*, const char*>> basicLists[] = {
        {"Arm_Left", {"weapon_data", "Entities_Weapon_Basic_Option"}},
        {"Arm_Right", {"arm_data", "Entities_Basic_Option"}},
        {"Body", {"body_data", "Entities_Basic_Option"}},
        {"Leg", {"leg_data", "Entities_Basic_Option"}},
        {"Pet1", {"pet_data", "Entities_Basic_Option"}}};
    for (const auto& [type, path] : basicLists) {
        tables.basicOptions[type] = OptionRows(ListAt(parts, {path.first, path.second}, "RoboPartInfos"),
                                               std::string("RoboPartInfos.") + path.first);
    }
    // The json from ReadFields is a temporary that lives to the end of this statement, long enough
    // for OptionRows to copy what it needs. Keeping ListAt's result in a variable instead would
    // leave a dangling reference.
    tables.commonOptions =
        OptionRows(ListAt(ReadFields(folder, "A_Parts_06_Option.json"), {"Entities_Stat"}, "A_Parts_06_Option"),
                   "A_Parts_06_Option");

    // Spelled as in the table, "remuse" included, since PilotItemYields looks the cell up by that
    // same spelling. A row lacking any of these columns is refused, which is why the lookups with
    // `at` find their column later.
    const char* const columns[] = {"part_weapon", "part_arm", "part_body", "part_leg", "part_pet", "idcard", "remuse"};
    const json decomposition = ReadFields(folder, "C_Decomposition.json");
    for (const json& row : ListAt(decomposition, {"Entities_Decomposition_Reward"}, "C_Decomposition")) {
        std::map<std::string, std::string, std::less<>> cells;
        for (const char* column : columns) cells[column] = TextAt(row, column, "C_Decomposition");
        tables.decomposition.push_back(std::move(cells));
    }

    const json costs = ReadFields(folder, "C_User_01_UpgradeCost.json");
    const std::string costWhere = "C_User_01_UpgradeCost";
    // The position of a row is its meaning: LevelUpParts and PartYields index these costs by
    // level, so the order of the file must be kept.
    for (const json& row : ListAt(costs, {"Entities_PartUpgrade"}, costWhere))
        tables.partUpgrades.push_back({WholeAt(row, "memory", costWhere), WholeAt(row, "coin", costWhere)});
    for (const json& row : ListAt(costs, {"Entities_PilotLevelCost"}, costWhere))
        tables.pilotLevelCosts.push_back({WholeAt(row, "coin_level", costWhere), WholeAt(row, "stamp_level", costWhere)});
    for (const json& row : ListAt(costs, {"Entities_PilotUpgradeCost"}, costWhere)) {
        tables.pilotUpgradeCosts.push_back({static_cast<int>(WholeAt(row, "level", costWhere)),
                                            WholeAt(row, "idcard_pilot_upgrade_cost", costWhere),
                                            WholeAt(row, "idcard_upgrade_cost", costWhere)});
    }
    // Ranks run from 0 to kTopPilotRank, hence one row more than the top rank's number.
    if (tables.pilotUpgradeCosts.size() != kTopPilotRank + 1)
        throw std::runtime_error("game table " + costWhere + ".Entities_PilotUpgradeCost: one row per pilot rank");
    const json levels = ReadFields(folder, "C_User_00_UserLevel.json");
    for (const json& row : ListAt(levels, {"Entities_NeedExp"}, "C_User_00_UserLevel"))
        tables.levelExperience.push_back(WholeAt(row, "need_exp", "C_User_00_UserLevel"));

    // The drop table lists each pilot's resume, then each pilot's five ID cards from C to SS.
    std::vector<std::string> resumes, cards;
    const json drops = ReadFields(folder, "D_DropItemInfo.json");
    for (const json& row : ListAt(drops, {"Entities_UseItems"}, "D_DropItemInfo")) {
        const std::string kind = TextAt(row, "useItemID", "D_DropItemInfo");
        if (kind == "Resume") resumes.push_back(TextAt(row, "itemID", "D_DropItemInfo"));
        if (kind == "IDCard") cards.push_back(TextAt(row, "itemID", "D_DropItemInfo"));
    }
    constexpr size_t pilots = std::size(kPilotItemOrder);
    // The loop below computes its indices from the pilot's position, so the counts must be exact
    // first: seven pilots need 7 resumes and 35 cards.
    if (resumes.size() != pilots || cards.size() != 5 * pilots)
        throw std::runtime_error("game table D_DropItemInfo: one resume and five ID cards per pilot");
    for (size_t i = 0; i < pilots; ++i) {
        tables.pilotItems[resumes[i]] = PilotItem{kPilotItemOrder[i], true, 0};
        for (int rank = 0; rank <= kTopPilotRank; ++rank) {
            // Cards lie in blocks of five per pilot. For Rabbit, at position 2, rank 3 is
            // cards[13], whose id must end in "_IDCard_S". The pilot comes from the position
            // alone, so the name list has to follow the table's order.
            const std::string& id = cards[5 * i + rank];
            if (!id.ends_with(std::string("_IDCard_") + kRankLetters[rank]))
                throw std::runtime_error("game table D_DropItemInfo: " + id + " is out of the card order");
            tables.pilotItems[id] = PilotItem{kPilotItemOrder[i], false, rank};
        }
    }
    return tables;
}

// An empty cell accepts 0 alone, a number only itself, and a range all but its upper end: "10~15"
// takes 10 to 14 and refuses 15. An unreadable cell accepts nothing.
bool ValueInCell(std::string_view cell, int64_t value) {
    if (cell.empty()) return value == 0;
    if (const auto whole = ParseWhole(cell)) return value == *whole;
    if (const auto range = RangeOf(cell)) return value >= range->first && value < range->second;
    return false;
}

// The counterpart of ValueInCell: what is drawn here passes there for the same cell.
std::optional<int64_t> DrawFromCell(std::string_view cell, std::mt19937_64& random) {
    if (cell.empty()) return 0;
    if (const auto whole = ParseWhole(cell)) return *whole;
    if (const auto range = RangeOf(cell))
        return std::uniform_int_distribution<int64_t>(range->first, range->second - 1)(random);
    return std::nullopt;
}

// Rolls the options of a new part. No result means that the type has no basic options, the rarity
// is out of range or a cell cannot be read. An empty list is a valid result and is what rarity 0
// gives.
std::optional<std::vector<PartOption>> RollPartOptions(const PartTables& tables, std::string_view partType,
                                                       int rank, std::mt19937_64& random) {
    const std::vector<OptionRow>* basic = tables.BasicOptions(partType);
    if (!basic || basic->empty() || rank < 0 || rank > kLegendRank) return std::nullopt;
    const auto roll = [&random] { return std::uniform_int_distribution<int>(0, 99)(random); };
    static constexpr int base[] = {0, 1, 1, 3, 4};
    static constexpr int above[] = {100, 100, 69, 49, 29};  // one more option when the roll is above this
    // The roll is 0 to 99, so "above 69" is met by 30 of 100 values: rarity 2 has a second option
    // in 30% of cases, rarity 3 a fourth in 50% and rarity 4 a fifth in 70%. Rarities 0 and 1 skip
    // the roll and use up no random number.
    const int count = base[rank] + (rank >= 2 && roll() > above[rank] ? 1 : 0);
    std::vector<PartOption> options;
    for (int i = 0; i < count; ++i) {
        std::vector<const OptionRow*> candidates;
        // The first option may be any row of the type's basic list, even one whose cell is empty
        // and gives 0. Later ones come from both lists, without kinds already held and without
        // empty cells. Candidates offers the same rows when a client's choice is checked.
        if (options.empty()) {
            for (const OptionRow& row : *basic) candidates.push_back(&row);
        } else {
            for (const auto* list : {&tables.commonOptions, basic}) {
                for (const OptionRow& row : *list) {
                    const bool held = std::any_of(options.begin(), options.end(),
                                                  [&](const PartOption& o) { return o.key == row.key; });
                    if (!held && !row.cells[rank].empty()) candidates.push_back(&row);
                }
            }
        }
        // With no kinds left to draw, the part simply ends up with fewer options than the count.
        if (candidates.empty()) break;
        const OptionRow* row = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random)];
        const auto value = DrawFromCell(row->cells[rank], random);
        if (!value) return std::nullopt;
        options.push_back({row->key, *value});
    }
    return options;
}

// Writes the form kept in "ItemOptions", such as [{"k":101,"v":12}], and [] for no options.
// ParseOptions reads it back in the same order, which a build-up depends on.
std::string OptionsText(const std::vector<PartOption>& options) {
    json list = json::array();
    for (const PartOption& option : options) list.push_back(json{{"k", option.key}, {"v", option.value}});
    return list.dump();
}

// Serves stored options and lists sent by a client alike, with `where` naming the source in the
// error. Only the form is checked: whether a key exists or a value fits is left to the caller.
std::vector<PartOption> ParseOptions(std::string_view text, const std::string& where) {
    std::vector<PartOption> options;
    if (text.empty()) return options;
    const json list = json::parse(text, nullptr, false);
    if (!list.is_array()) throw FunctionFailure(where + " is no option list");
    for (const json& entry : list) {
        if (!entry.is_object() || !entry.contains("k") || !entry["k"].is_number_integer() || !entry.contains("v") ||
            !entry["v"].is_number_integer())
            throw FunctionFailure(where + " holds an option that is no {\"k\", \"v\"}");
        options.push_back({entry["k"].get<int>(), entry["v"].get<int64_t>()});
    }
    return options;
}

// Gives back half of the table costs summed over the first `level` rows, plus the decomposition
// cell for the rarity. If the first two rows cost 10 and 20 memory, a level 2 part returns 15
// chips. Levels beyond the table add nothing.
RewardLines PartYields(const PartTables& tables, std::string_view partType, int rank, int level) {
    RewardLines lines;
    int64_t memory = 0, gold = 0;
    for (size_t i = 0; i < static_cast<size_t>(std::max(level, 0)) && i < tables.partUpgrades.size(); ++i) {
        memory += tables.partUpgrades[i].memory;
        gold += tables.partUpgrades[i].coin;
    }
    const std::string chip = PartTables::ChipOf(partType);
    // A total of 1 halves to 0 in whole numbers, so the test for more than 1 avoids a line that
    // pays nothing.
    if (memory > 1 && !chip.empty()) AddLine(lines, chip, memory / 2);
    if (gold > 1) AddLine(lines, "Value_ACC_N_Gold", gold / 2);
    static const std::map<std::string, std::string, std::less<>> columns = {{"Arm_Left", "part_weapon"},
                                                                            {"Arm_Right", "part_arm"},
                                                                            {"Body", "part_body"},
                                                                            {"Leg", "part_leg"},
                                                                            {"Pet1", "part_pet"}};
    const auto column = columns.find(partType);
    // A type without a column, or a rarity without a row, keeps the levelling refund and gets
    // nothing more.
    if (column != columns.end() && rank >= 0 && static_cast<size_t>(rank) < tables.decomposition.size())
        AddCell(lines, tables.decomposition[rank].at(column->second));
    return lines;
}

// The yield of a single item; DecompositionItems multiplies it by the number taken. Resumes have
// no ranks and read the first row, while a card reads the row of its rank.
RewardLines PilotItemYields(const PartTables& tables, const PilotItem& item) {
    RewardLines lines;
    const size_t row = item.resume ? 0 : static_cast<size_t>(item.rank);
    if (row < tables.decomposition.size())
        AddCell(lines, tables.decomposition[row].at(item.resume ? "remuse" : "idcard"));
    return lines;
}

}  // namespace backend

namespace backend {

// An absent key gives the caller's default, but a value that is there and cannot be read is a
// failure, so damaged data is not mistaken for missing data.
int64_t StoredWhole(const ItemInstance& item, const std::string& key, int64_t absent) {
    const auto found = item.CustomData.find(key);
    if (found == item.CustomData.end()) return absent;
    const auto value = ParseWhole(found->second);
    if (!value) throw FunctionFailure("the item " + item.ItemInstanceId + " holds no whole \"" + key + "\"");
    return *value;
}

// An item of another class gets the same answer as one that is not there.
ItemInstance OwnedItem(ServerFunctionContext& context, const std::string& instanceId, std::string_view itemClass) {
    const auto item = context.FindItem(instanceId);
    if (!item || item->ItemClass != itemClass) {
        throw ServiceError(ErrorCode::ItemNotFound,
                           "the player owns no " + std::string(itemClass) + " \"" + instanceId + "\"");
    }
    return *item;
}

// Parts and pilots are ruled out before the item table is asked for a kind. What remains must be
// of a kind the caller lists.
ItemInstance OwnedStack(ServerFunctionContext& context, const ItemTable& table, const std::string& instanceId,
                        std::initializer_list<std::string_view> kinds) {
    const auto item = context.FindItem(instanceId);
    const std::string kind = item && item->ItemClass != "RoboPart" && item->ItemClass != "Pilot"
                                 ? table.UseItemKind(item->ItemId)
                                 : std::string();
    // An item that was not found leaves `kind` empty, so this test also makes the dereference
    // below valid.
    if (kind.empty() || std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        throw ServiceError(ErrorCode::ItemNotFound, "the player owns no such stack \"" + instanceId + "\"");
    return *item;
}

// Sets the count, it does not subtract. The caller decides whether an empty stack disappears or
// stays with the value 0.
void SetStack(ServerFunctionContext& context, const std::string& instanceId, int64_t count, bool removeAtZero) {
    if (count == 0 && removeAtZero)
        context.RevokeItem(instanceId);
    else
        context.UpdateItemCustomData(instanceId, {{"ItemValue", std::to_string(count)}});
}

// Collects the ids from all sets together, so that parts in use can be kept from being consumed.
// No stored list means no members, and malformed sets or slots are passed over. A list that cannot
// be read at all is a failure, because treating it as empty would free every part in a set for
// consumption.
std::set<std::string> PartSetMembers(ServerFunctionContext& context) {
    std::set<std::string> members;
    const auto stored = context.GetPlayerData("PartSetList");
    if (!stored) return members;
    const json sets = json::parse(*stored, nullptr, false);
    if (!sets.is_array()) throw FunctionFailure("the stored \"PartSetList\" is no list");
    for (const json& set : sets) {
        if (!set.is_object() || !set.contains("PartSetArr") || !set["PartSetArr"].is_array()) continue;
        for (const json& slot : set["PartSetArr"])
            if (slot.is_string() && !slot.get<std::string>().empty()) members.insert(slot.get<std::string>());
    }
    return members;
}

// "UserLevel" holds the experience total, not a level; AccountLevel turns it into one. A player
// without the entry starts from 0.
int64_t ExperienceTotal(ServerFunctionContext& context) {
    const auto stored = context.GetPlayerData("UserLevel");
    const auto total = stored ? ParseWhole(*stored) : std::optional<int64_t>(0);
    if (!total) throw FunctionFailure("the stored \"UserLevel\" is not a whole number");
    return *total;
}

}  // namespace backend
