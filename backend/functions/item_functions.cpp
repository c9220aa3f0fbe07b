/*
 * Checks and writes item grants, and loads the tables and limits they are checked against. A free
 * grant passes through ReadGrantPayload, which validates the request and sums what it adds, then
 * through the limits in PushItems, and only then through WriteGrantPayload, which changes the
 * account. The starter kit takes its own path: MatchKit compares the grants with the configured
 * kits, and the instance ids handed out are stored so that a repeat can take them back. The rules
 * and the item table are read once at registration and shared, unchanging, by the handlers.
 * LoadItemTable has to run before LoadGrantRules, because the kits are checked against it.
 */
#include "backend/functions/item_functions.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "backend/protocol/operations.h"
#include "backend/service/game_rules.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr size_t kMaxPartOptions = 5;
// Part options are keyed above 100; the keys up to 100 are the part's identity (its rank).
constexpr int64_t kLowestOptionKey = 101;
constexpr const char* kBasicItemsKey = "BasicItems";
// Read-only data that only "InitNewUser" creates: once it exists the account is set up.
constexpr const char* kAccountSetUpKey = "CurrentpartsetIDX";

// The position in this list is the rank number that LoadItemTable stores, so "Rare" is 2;
// reordering the names would change the rank of the parts.
const char* const kRarityNames[] = {"Normal", "High", "Rare", "Epic", "Legend"};

// Parses without exceptions, so broken JSON arrives as a discarded value and gets the same error,
// naming the path, as a file of the wrong shape. The "fields" object is returned as a copy that
// outlives the parsed document.
json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("game table " + path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    json parsed = json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("fields") ||
        !parsed["fields"].is_object()) {
        throw std::runtime_error("game table " + path + ": must hold {\"record\", \"fields\"}");
    }
    return parsed["fields"];
}

// Returns a reference into the caller's document, which therefore has to stay alive while the rows
// are read; LoadItemTable keeps it in a local for that reason.
const json& RowList(const json& fields, const char* name, const std::string& path) {
    const auto found = fields.find(name);
    if (found == fields.end() || !found->is_array())
        throw std::runtime_error("game table " + path + ": \"" + name + "\" must be a list");
    return *found;
}

// An empty text fails like an absent one, so no row can put an empty identifier, model or pilot
// name into the item table.
std::string RowText(const json& row, const char* key, const std::string& where) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string() || found->get<std::string>().empty())
        throw std::runtime_error("game table " + where + ": \"" + key + "\" must be a text");
    return found->get<std::string>();
}

// ---- arguments ----

void RequireCatalogue(const json& argument) {
    const std::string& version = RequireString(argument, "CatalogVersion");
    if (version != kDefaultCatalogVersion) {
        Refuse("\"CatalogVersion\" must be \"" + std::string(kDefaultCatalogVersion) + "\", not \"" +
               version + "\"");
    }
}

// One bad entry refuses the whole list, so a caller never gets part of a request. An "ItemGrants"
// list with no entries passes and gives an empty result.
std::vector<ItemGrant> GrantList(const json& argument, const std::string& playerId) {
    const auto found = argument.find("ItemGrants");
    if (found == argument.end() || !found->is_array()) Refuse("\"ItemGrants\" must be a list of grants");
    std::vector<ItemGrant> grants;
    for (const json& entry : *found) {
        ItemGrant grant;
        // The conversion reports wrong fields as a JSON exception; it is turned into a refusal so
        // that the caller learns the expected shape.
        try {
            grant = entry.get<ItemGrant>();
        } catch (const json::exception&) {
            Refuse("every grant must be {PlayerId, ItemId, Annotation, Data} with texts");
        }
        // The player comes from the call's context, not from the request, so a grant cannot be
        // aimed at another account.
        if (grant.PlayerId != playerId)
            Refuse("an item grant names another player", ErrorCode::NotAuthorized);
        grants.push_back(std::move(grant));
    }
    return grants;
}

// A decimal text of the grant's data from `least` to `most`.
int64_t DataWhole(const ItemGrant& grant, const char* key, int64_t least, int64_t most) {
    // An absent key and a text that is no whole number both end up as an empty value and are
    // refused like a number out of range. Both bounds are included: with 1 to 1, as for
    // "ItemLevel", only 1 passes.
    const auto found = grant.Data.find(key);
    const auto value = found == grant.Data.end() ? std::nullopt : ParseWhole(found->second);
    if (!value || *value < least || *value > most) {
        Refuse("grant of " + grant.ItemId + " \"" + grant.Annotation + "\": \"" + key +
                   "\" must be a whole number from " + std::to_string(least) + " to " + std::to_string(most),
               ErrorCode::InvalidAmount);
    }
    return *value;
}

// The returned reference points into the grant and is valid only as long as the grant is.
const std::string& DataText(const ItemGrant& grant, const char* key) {
    const auto found = grant.Data.find(key);
    if (found == grant.Data.end()) Refuse("grant of " + grant.ItemId + ": \"" + key + "\" is missing");
    return found->second;
}

// Only the keys the game reads back; a mark, where there is one, of "True" or "False".
void RequireDataKeys(const ItemGrant& grant, std::initializer_list<const char*> required,
                     std::initializer_list<const char*> optional = {}) {
    // Called only for its refusal when the key is absent; the text itself is not needed here.
    for (const char* key : required) DataText(grant, key);
    // Works as a list of permitted keys: anything neither required nor optional is refused, so no
    // unknown data is stored with a granted item.
    for (const auto& entry : grant.Data) {
        const std::string& key = entry.first;
        const auto named = [&key](const char* k) { return key == k; };
        if (std::none_of(required.begin(), required.end(), named) &&
            std::none_of(optional.begin(), optional.end(), named)) {
            Refuse("grant of " + grant.ItemId + ": unexpected data \"" + key + "\"");
        }
    }
    const auto mark = grant.Data.find("IsMark");
    if (mark != grant.Data.end() && mark->second != "True" && mark->second != "False")
        Refuse("\"IsMark\" must be \"True\" or \"False\"");
}

// The part options JSON: at most five {"k": key above 100, "v": whole number}.
size_t CheckPartOptions(const ItemGrant& grant) {
    // Returns the number of options so that MatchKit can demand none. An absent key, an empty text
    // and an empty list all count as 0.
    const auto found = grant.Data.find("ItemOptions");
    if (found == grant.Data.end() || found->second.empty()) return 0;
    const json options = json::parse(found->second, nullptr, false);
    if (options.is_discarded() || !options.is_array()) Refuse("\"ItemOptions\" must be a JSON list");
    // The list length is tested before its entries are looked at: five options pass, six are
    // refused.
    if (options.size() > kMaxPartOptions) {
        Refuse("a part holds at most " + std::to_string(kMaxPartOptions) + " options, not " +
               std::to_string(options.size()));
    }
    for (const json& option : options) {
        // The presence tests have to come before the lookups, because reading an absent key of a
        // const JSON object is undefined. The size test then rules out further keys next to "k"
        // and "v", and the integer tests rule out values such as 1.5.
        if (!option.is_object() || !option.contains("k") || !option["k"].is_number_integer() ||
            !option.contains("v") || !option["v"].is_number_integer() || option.size() != 2) {
            Refuse("every part option must be {\"k\": whole number, \"v\": whole number}");
        }
        // A key of 100 is refused and 101 is the lowest that passes, so an option cannot take the
        // place of an identity key.
        if (option["k"].get<int64_t>() < kLowestOptionKey) {
            Refuse("a part option's key must be above 100, not " + option["k"].dump());
        }
    }
    return options.size();
}

// The key check runs first, so the reads below find their data. Model and rank are looked up as a
// pair: a model that drops only at rank 1 is refused at rank 2 even though its name is known.
void CheckPart(const ItemGrant& grant, const ItemTable& table) {
    RequireDataKeys(grant, {"ItemName", "PartRank", "ItemLevel", "IsMark"}, {"ItemOptions"});
    const std::string& name = DataText(grant, "ItemName");
    const int rank = static_cast<int>(DataWhole(grant, "PartRank", 0, 4));
    if (!table.partModelsByRank.contains({name, rank})) {
        Refuse("no drop gives the part \"" + name + "\" at rank " + std::to_string(rank),
               ErrorCode::UnknownItem);
    }
    // The result is dropped; the call serves as the check that a new part starts at level 1.
    DataWhole(grant, "ItemLevel", 1, 1);
    CheckPartOptions(grant);
}

// Works by exclusion: a class not named here counts as a use item, so a new class of whole objects
// would have to be added to this list.
bool IsUseItemClass(std::string_view itemClass) {
    return itemClass != "RoboPart" && itemClass != "Pilot" && itemClass != "Package" &&
           itemClass != "Package_Part" && itemClass != "Package_Pilot";
}

// ---- "PushItems" ----

json PushItems(ServerFunctionContext& context, const GrantRules& rules, const ItemTable& table) {
    // The limits are compared with the sums of the whole request, not with single grants, so
    // splitting an amount over several entries gains nothing. The write is the last step, and a
    // refusal before it leaves the account as it was.
    const json& argument = ArgumentOf(context, "PushItems");
    const GrantPayload payload = ReadGrantPayload(context, argument, table);
    if (payload.parts > rules.Parts) {
        Refuse("one grant may hold at most " + std::to_string(rules.Parts) + " parts, not " +
                   std::to_string(payload.parts),
               ErrorCode::InvalidAmount);
    }
    // Holds only kinds with an amount above 0, so a stack sent with its present total needs no
    // limit of its own. A kind without a configured limit is refused, not treated as unlimited.
    for (const auto& [kind, amount] : payload.perKind) {
        const auto limit = rules.UseItems.find(kind);
        if (limit == rules.UseItems.end()) Refuse("no free grant gives " + kind);
        if (amount > limit->second) {
            Refuse("one grant may hold at most " + std::to_string(limit->second) + " " + kind + ", not " +
                       std::to_string(amount),
                   ErrorCode::InvalidAmount);
        }
    }
    for (const auto& [field, code] : GrantCounterFields()) {
        // PaperNum is fixed at 0 whatever the rules say. For the other fields at() finds an entry,
        // because LoadGrantRules refuses rules that lack one.
        const int64_t most = field == "PaperNum" ? 0 : rules.Counters.at(field);
        const auto found = payload.counters.find(field);
        const int64_t amount = found == payload.counters.end() ? 0 : found->second;
        if (amount > most) {
            Refuse("\"" + field + "\" is " + std::to_string(amount) + "; a free grant gives 0 to " +
                       std::to_string(most),
                   ErrorCode::InvalidAmount);
        }
    }
    if (payload.experience > rules.UserLevel) {
        Refuse("\"UserLevel\" is " + std::to_string(payload.experience) + "; a free grant gives 0 to " +
                   std::to_string(rules.UserLevel),
               ErrorCode::InvalidAmount);
    }
    return json{{"ItemGrantResults", WriteGrantPayload(context, payload)}};
}

// ---- "GrantBasicItems" ----

const BasicKit* MatchKit(const std::vector<ItemGrant>& grants, const GrantRules& rules,
                         const ItemTable& table) {
    // Part names are gathered from the grants and sorted, as are the models of each kit, so the
    // order in the request does not matter. The lists also have to be equally long, so three
    // parts, or four with one doubled in place of another, do not match a kit of four different
    // models.
    std::vector<std::string> partNames;
    std::string pilotName;
    for (const ItemGrant& grant : grants) {
        if (grant.ItemId == "RoboPart") {
            RequireDataKeys(grant, {"ItemName", "PartRank", "ItemLevel", "IsMark"}, {"ItemOptions"});
            DataWhole(grant, "PartRank", 0, 0);
            DataWhole(grant, "ItemLevel", 1, 1);
            // Counts what CheckPartOptions found, so a present but empty option list is still
            // accepted.
            if (CheckPartOptions(grant) != 0) Refuse("a starter part has no options");
            partNames.push_back(DataText(grant, "ItemName"));
        } else if (grant.ItemId == "Pilot") {
            RequireDataKeys(grant, {"AbilityLevel", "PilotLevel", "PilotName", "PilotRank", "AbilityPoint"});
            DataWhole(grant, "PilotLevel", 1, 1);
            DataWhole(grant, "AbilityPoint", 1, 1);
            DataWhole(grant, "PilotRank", 0, 0);
            if (json::parse(DataText(grant, "AbilityLevel"), nullptr, false) !=
                json(std::vector<int>(8, 0))) {
                Refuse("a starting pilot's eight abilities are at level 0");
            }
            if (!pilotName.empty()) Refuse("the starter kit holds one pilot");
            pilotName = DataText(grant, "PilotName");
        } else {
            Refuse("the starter kit holds parts and a pilot, not \"" + grant.ItemId + "\"");
        }
    }
    std::sort(partNames.begin(), partNames.end());
    for (const BasicKit& kit : rules.BasicKits) {
        std::vector<std::string> models;
        // The identifier is known to be in the table because LoadGrantRules checked it; this holds
        // only while the rules and the table are the pair loaded together.
        for (const std::string& id : kit.Parts) models.push_back(table.parts.find(id)->second.model);
        std::sort(models.begin(), models.end());
        if (kit.Pilot == pilotName && models == partNames) return &kit;
    }
    // Refuse does not return, which is why no value follows. A request without a pilot also ends
    // here, since no kit has an empty pilot name.
    Refuse("the grant is none of the starter kits", ErrorCode::UnknownItem);
}

// The kit is matched before the account is looked at, and earlier items are revoked only after
// both checks have passed, so a refused request costs the player nothing.
json GrantBasicItems(ServerFunctionContext& context, const GrantRules& rules, const ItemTable& table) {
    const json& argument = ArgumentOf(context, "GrantBasicItems");
    RequireCatalogue(argument);
    const std::vector<ItemGrant> grants = GrantList(argument, context.PlayerId());
    MatchKit(grants, rules, table);
    if (context.GetReadOnlyData(kAccountSetUpKey)) {
        Refuse("the account is set up; its starter kit was given", ErrorCode::InvalidRequest);
    }
    // A repeat before the account is set up (the player chose again after a failure) swaps the kit.
    if (const auto earlier = context.GetReadOnlyData(kBasicItemsKey)) {
        // This is the list of instance ids written at the end of an earlier call. Unreadable data
        // stops the call, because granting on top of it would leave the old kit in the inventory.
        const json ids = json::parse(*earlier, nullptr, false);
        if (!ids.is_array()) throw FunctionFailure("the stored \"BasicItems\" is not a list");
        for (const json& id : ids) {
            // An instance that is already gone is skipped, so the swap still goes through when
            // part of the earlier kit no longer exists.
            if (id.is_string() && context.FindItem(id.get<std::string>()))
                context.RevokeItem(id.get<std::string>());
        }
    }
    const std::vector<ItemInstance> granted = context.GrantItems(kDefaultCatalogVersion, grants);
    // The new ids replace the stored list, so the next repeat revokes this kit and not the one
    // before it.
    json ids = json::array();
    for (const ItemInstance& instance : granted) ids.push_back(instance.ItemInstanceId);
    context.SetReadOnlyData({{kBasicItemsKey, ids.dump()}});
    return json{{"ItemGrantResults", granted}};
}

// ---- "ChangePartSet" ----

json ChangePartSet(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "ChangePartSet");
    const std::string& text = RequireString(argument, "CurrentpartsetIDX");
    const auto index = ParseWhole(text);
    const auto stored = context.GetPlayerData("PartSetList");
    // No stored list, or one that cannot be parsed, counts as 0 sets, and then no index is
    // accepted.
    const json sets = stored ? json::parse(*stored, nullptr, false) : json();
    const int64_t count = sets.is_array() ? static_cast<int64_t>(sets.size()) : 0;
    // With three stored sets "2" is the last index that passes and "3" is refused.
    if (!index || *index >= count) {
        Refuse("\"CurrentpartsetIDX\" must be a set index from 0 to below " + std::to_string(count) +
               ", not \"" + text + "\"");
    }
    // Written from the parsed number, not from the request's text. GrantBasicItems tests for this
    // same key, so once it is written the starter kit is refused.
    context.SetReadOnlyData({{"CurrentpartsetIDX", std::to_string(*index)}});
    return json();
}

}  // namespace

// Testing for an object here lets the callers look fields up by name without checking the type
// again.
const json& ArgumentOf(ServerFunctionContext& context, const std::string& function) {
    if (!context.HasArgument() || !context.Argument().is_object()) {
        Refuse(function + " needs its argument record");
    }
    return context.Argument();
}

// Only reads and sums; the changes to the account are left to WriteGrantPayload, so a caller can
// set its own limits between the two calls. New items and the growth of owned stacks go into the
// same sums, which keeps one from being used to get round the limit on the other.
GrantPayload ReadGrantPayload(ServerFunctionContext& context, const json& argument, const ItemTable& table) {
    RequireCatalogue(argument);
    GrantPayload payload;
    payload.grants = GrantList(argument, context.PlayerId());
    // Zero amounts create no entry, so finding a key in these maps means that something is really
    // added.
    const auto add = [](auto& to, const auto& key, int64_t amount) {
        if (amount != 0) to[key] += amount;
    };
    for (const ItemGrant& grant : payload.grants) {
        if (grant.ItemId == "RoboPart") {
            CheckPart(grant, table);
            ++payload.parts;
            // CheckPart has already accepted both values; they are read again here only to form
            // the key.
            ++payload.partsByModel[{DataText(grant, "ItemName"),
                                    static_cast<int>(DataWhole(grant, "PartRank", 0, 4))}];
            continue;
        }
        // An identifier the table does not know gives an empty kind, and a known one may still be
        // of a kind that does not stack; both are refused.
        const std::string kind = table.UseItemKind(grant.ItemId);
        if (kind.empty() || !StackItemKinds().contains(kind)) {
            Refuse("\"" + grant.ItemId + "\" is no part or stackable item; it is never granted this way");
        }
        RequireDataKeys(grant, {"ItemName", "IsMark", "ItemValue"});
        const int64_t count = DataWhole(grant, "ItemValue", 1, kIntMax);
        add(payload.perKind, kind, count);
        add(payload.perItem, grant.ItemId, count);
    }

    // Owned stacks and their new totals: a stack only grows.
    if (const auto stacks = argument.find("ItemIDs"); stacks != argument.end()) {
        if (!stacks->is_object()) Refuse("\"ItemIDs\" must map instance ids to counts");
        // Each value is the stack's new total, not the amount added. Keys of a JSON object are
        // unique, so a stack is counted once per request.
        for (const auto& [instanceId, value] : stacks->items()) {
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > kIntMax) {
                Refuse("\"ItemIDs\": the count of \"" + instanceId + "\" must be a whole number from 0 to " +
                           std::to_string(kIntMax),
                       ErrorCode::InvalidAmount);
            }
            const auto item = context.FindItem(instanceId);
            // The class is tested as well as the identifier, so an owned part or pilot cannot be
            // treated as a stack. An instance the player does not own also gives an empty kind and
            // is refused below.
            const std::string kind =
                item && IsUseItemClass(item->ItemClass) ? table.UseItemKind(item->ItemId) : "";
            if (kind.empty() || !StackItemKinds().contains(kind)) {
                Refuse("\"ItemIDs\": the player owns no item stack \"" + instanceId + "\"",
                       ErrorCode::ItemNotFound);
            }
            // A stack whose count is absent or unreadable is taken as 0, so the whole new total
            // then counts as growth against the limits.
            const auto storedText = item->CustomData.find("ItemValue");
            const int64_t stored =
                storedText == item->CustomData.end() ? 0 : ParseWhole(storedText->second).value_or(0);
            const int64_t total = value.get<int64_t>();
            if (total < stored) {
                Refuse("\"ItemIDs\": the stack \"" + instanceId + "\" holds " + std::to_string(stored) +
                           "; a grant cannot lower it to " + std::to_string(total),
                       ErrorCode::InvalidAmount);
            }
            // Only the growth is summed: a stack of 30 sent as 45 adds 15, sent as 30 adds
            // nothing, and sent as 20 has been refused above.
            add(payload.perKind, kind, total - stored);
            add(payload.perItem, item->ItemId, total - stored);
            // The total itself is kept, because WriteGrantPayload overwrites the stored count
            // instead of adding to it.
            payload.totals.emplace_back(instanceId, total);
        }
    }

    for (const auto& [field, code] : GrantCounterFields()) {
        const int64_t amount = RequireInt(argument, field);
        if (amount < 0) Refuse("\"" + field + "\" must not be negative", ErrorCode::InvalidAmount);
        add(payload.counters, field, amount);
    }
    payload.experience = RequireInt(argument, "UserLevel");
    if (payload.experience < 0) Refuse("\"UserLevel\" must not be negative", ErrorCode::InvalidAmount);
    // A player without a stored total starts at 0. A stored value that cannot be read is a
    // function failure and not a refusal, since the request did not cause it.
    const auto storedTotal = context.GetPlayerData("UserLevel");
    const auto total = storedTotal ? ParseWhole(*storedTotal) : std::optional<int64_t>(0);
    if (!total || *total > kIntMax) throw FunctionFailure("the stored \"UserLevel\" is not a whole number");
    // Compares with the room left instead of adding first, so a huge amount cannot overflow the
    // sum. With 2147483000 stored, 647 still passes and 648 is refused.
    if (payload.experience > kIntMax - *total)
        Refuse("the total experience would pass 2147483647", ErrorCode::InvalidAmount);
    payload.storedExperience = *total;
    return payload;
}

// Checks nothing itself, so it may only be given a payload that came from ReadGrantPayload and
// passed the caller's limits.
std::vector<ItemInstance> WriteGrantPayload(ServerFunctionContext& context, const GrantPayload& payload) {
    const std::vector<ItemInstance> granted = context.GrantItems(kDefaultCatalogVersion, payload.grants);
    for (const auto& [instanceId, count] : payload.totals) {
        // Zero is reached only for a stack that held nothing, because ReadGrantPayload refuses a
        // total below the stored count; the empty stack is removed instead of being kept.
        if (count == 0) {
            context.RevokeItem(instanceId);
        } else {
            context.UpdateItemCustomData(instanceId, {{"ItemValue", std::to_string(count)}});
        }
    }
    for (const auto& [field, code] : GrantCounterFields()) {
        if (const auto amount = payload.counters.find(field); amount != payload.counters.end())
            context.AddCurrency(code, amount->second);
    }
    if (payload.experience > 0) {
        // Adds to the total read by ReadGrantPayload, so the stored experience must not be changed
        // between the two calls or that change is lost.
        context.SetPlayerData({{"UserLevel", std::to_string(payload.storedExperience + payload.experience)}});
    }
    return granted;
}

// The map's transparent comparison lets it be searched by a string_view without building a string
// first.
std::string ItemTable::UseItemKind(std::string_view itemId) const {
    const auto found = useItems.find(itemId);
    return found == useItems.end() ? std::string() : found->second;
}

// Built on the first call and kept for the rest of the program, so the reference stays valid.
// Checking, limiting and writing all walk this list, so a field added here also needs a limit in
// grants.json.
const std::vector<std::pair<std::string, std::string>>& GrantCounterFields() {
    static const std::vector<std::pair<std::string, std::string>> fields = {
        {"CoreNum", "CO"},       {"GoldNum", "GD"},    {"PaperNum", "PC"},   {"Battery", "BA"},
        {"PartKey_N", "RN"},     {"PartKey_R", "RR"},  {"PilotKey_N", "PN"}, {"PilotKey_R", "PR"},
        {"RankingTicket", "RT"}, {"RankingCoin", "RC"}};
    return fields;
}

// Decides both what a grant may create besides parts and which kinds LoadGrantRules accepts under
// "UseItems".
const std::set<std::string, std::less<>>& StackItemKinds() {
    static const std::set<std::string, std::less<>> kinds = {"Memory_Weapon", "Memory_Arm", "Memory_Body",
                                                             "Memory_Leg",    "Memory_Pet", "Resume",
                                                             "Stamp",         "IDCard"};
    return kinds;
}

// When an identifier appears in several rows, the first row keeps it, because emplace does not
// overwrite. The set of model and rank pairs still takes in every part row.
ItemTable LoadItemTable(const std::string& tablesFolder) {
    ItemTable table;
    const std::string dropPath = tablesFolder + "/D_DropItemInfo.json";
    const json drops = ReadJsonFile(dropPath);
    for (const json& row : RowList(drops, "Entities_RoboParts", dropPath)) {
        const std::string rankName = RowText(row, "rank", dropPath);
        // The position found becomes the rank; a name not in the list stops the load, so the ranks
        // stored are 0 to 4.
        const auto rank = std::find(std::begin(kRarityNames), std::end(kRarityNames), rankName);
        if (rank == std::end(kRarityNames))
            throw std::runtime_error("game table " + dropPath + ": unknown rank \"" + rankName + "\"");
        ItemTable::Part part{RowText(row, "model", dropPath),
                             static_cast<int>(rank - std::begin(kRarityNames))};
        // Has to come before the next statement, which moves the part and its model text away.
        table.partModelsByRank.emplace(part.model, part.rank);
        table.parts.emplace(RowText(row, "itemID", dropPath), std::move(part));
    }
    for (const json& row : RowList(drops, "Entities_UseItems", dropPath))
        table.useItems.emplace(RowText(row, "itemID", dropPath), RowText(row, "useItemID", dropPath));
    const std::string pilotPath = tablesFolder + "/PilotInfos.json";
    const json pilots = ReadJsonFile(pilotPath);
    for (const json& row : RowList(pilots, "pilotDatas", pilotPath))
        table.pilotNames.insert(RowText(row, "pilotName", pilotPath));
    return table;
}

// Faults in the file are raised while the service starts, so the handlers can rely on complete
// limits and valid kits without testing them again.
GrantRules LoadGrantRules(const std::string& contentFolder, const ItemTable& table) {
    const RulesFile file(contentFolder, "grants.json");
    const json& push = file.Object("PushItems");
    GrantRules rules;
    rules.Parts = RulesFile::WholeOf(file, push, "Parts", 0, kIntMax);
    rules.UserLevel = RulesFile::WholeOf(file, push, "UserLevel", 0, kIntMax);
    // Reads an object of names and limits, where a limit may be 0 or any larger whole number an
    // int64 holds.
    const auto wholeMap = [&](const char* key) {
        std::map<std::string, int64_t, std::less<>> values;
        const auto found = push.find(key);
        if (found == push.end() || !found->is_object())
            file.Fail(std::string("\"PushItems.") + key + "\" must be an object");
        for (const auto& [name, value] : found->items())
            values.emplace(name, RulesFile::WholeOf(file, *found, name, 0, kLongMax));
        return values;
    };
    rules.UseItems = wholeMap("UseItems");
    // A misspelt kind would otherwise be a limit that never applies, while the real kind would be
    // refused in every grant.
    for (const auto& [kind, limit] : rules.UseItems) {
        if (!StackItemKinds().contains(kind))
            file.Fail("\"PushItems.UseItems\": \"" + kind + "\" is no stackable kind");
    }
    rules.Counters = wholeMap("Counters");
    for (const auto& [field, code] : GrantCounterFields()) {
        // PaperNum needs no entry because PushItems fixes its limit at 0.
        if (field != "PaperNum" && !rules.Counters.contains(field))
            file.Fail("\"PushItems.Counters\" needs \"" + field + "\"");
    }
    for (const json& entry : file.List("BasicKits")) {
        BasicKit kit;
        if (!entry.is_object() || !entry.contains("Pilot") || !entry["Pilot"].is_string() ||
            !entry.contains("Parts") || !entry["Parts"].is_array() ||
            entry["Parts"].size() != kit.Parts.size()) {
            file.Fail(
                "every kit of \"BasicKits\" must be {\"Pilot\": text, \"Parts\": four item identifiers}");
        }
        kit.Pilot = entry["Pilot"].get<std::string>();
        // Together with the part check below, this keeps out a kit that no valid request could
        // ever match.
        if (!table.pilotNames.contains(kit.Pilot)) file.Fail("\"BasicKits\": no pilot \"" + kit.Pilot + "\"");
        for (size_t i = 0; i < kit.Parts.size(); ++i) {
            const json& id = entry["Parts"][i];
            // The type test comes first, as converting an entry that is not a text would throw a
            // JSON exception that does not name the file.
            if (!id.is_string() || !table.parts.contains(id.get<std::string>()))
                file.Fail("\"BasicKits\": " + id.dump() + " is no part of the drop table");
            kit.Parts[i] = id.get<std::string>();
        }
        rules.BasicKits.push_back(std::move(kit));
    }
    return rules;
}

void RegisterItemFunctions(ServerFunctionRegistry& registry, GrantRules rules, ItemTable table) {
    // Rules and table are moved into one constant pair. Each handler below holds a pointer to it,
    // so the pair lives as long as either handler does and the two can never drift apart.
    const auto shared =
        std::make_shared<const std::pair<GrantRules, ItemTable>>(std::move(rules), std::move(table));
    registry.Register("PushItems", [shared](ServerFunctionContext& context) {
        return PushItems(context, shared->first, shared->second);
    });
    registry.Register("GrantBasicItems", [shared](ServerFunctionContext& context) {
        return GrantBasicItems(context, shared->first, shared->second);
    });
    // Works on the player's stored sets alone, so it is registered directly, without the shared
    // rules.
    registry.Register("ChangePartSet", ChangePartSet);
}

}  // namespace backend
