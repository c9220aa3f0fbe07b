/*
 * Checks and carries out four pilot operations: turning resumes or ID cards into a pilot or a
 * card, raising a pilot's rank, raising its level, and spending an ability point. The client sends
 * the state it expects afterwards (new counts, rank, level, points). Each handler reads the
 * player's stored items, works out the cost from the tables and refuses when the two disagree. The
 * writes come last in every handler, so a refused check leaves the inventory as it was. Stack
 * changes pass through one shared reader, and pilots are loaded through one helper that bounds the
 * rank before it indexes a table.
 */
#include "backend/functions/pilot_functions.h"

#include <algorithm>

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// Both the list given to a new pilot and the length check in AbilityLevels use this count, so
// changing it makes already stored lists of eight fail that check.
constexpr size_t kAbilities = 8;

// A stack the call changes: the owned stack with its count before and after.
struct StackChange {
    ItemInstance item;
    // Looked up by the owned item's ItemId, so pilot, kind and rank come from the tables and not
    // from the request.
    PilotItem pilotItem;
    int64_t held = 0;
    // The absolute count the client wants the stack to end with, not a difference; never negative
    // once read by PilotStackChanges.
    int64_t total = 0;
};

// Turns the request's "ItemIDs" object (instance id to new count) into checked changes. It only
// reads, and leaves to the caller whether a count may rise or fall and by how much. A missing
// "ItemIDs" gives an empty list, which both callers then refuse.
std::vector<StackChange> PilotStackChanges(ServerFunctionContext& context, const ItemTable& table,
                                           const PartTables& parts, const json& argument) {
    std::vector<StackChange> changes;
    const auto stacks = argument.find("ItemIDs");
    if (stacks == argument.end()) return changes;
    if (!stacks->is_object()) Refuse("\"ItemIDs\" must map stacks to their new counts");
    for (const auto& [id, total] : stacks->items()) {
        StackChange change;
        change.item = OwnedStack(context, table, id, {"Resume", "IDCard"});
        const auto pilotItem = parts.pilotItems.find(change.item.ItemId);
        if (pilotItem == parts.pilotItems.end()) throw FunctionFailure(change.item.ItemId + " is no pilot item");
        change.pilotItem = pilotItem->second;
        change.held = StoredWhole(change.item, "ItemValue");
        // The type test comes first because get would convert a fraction such as 2.5 silently. An
        // unsigned number too large for int64_t turns negative in the conversion and is refused
        // with the negatives.
        if (!total.is_number_integer() || total.get<int64_t>() < 0)
            Refuse("the count of " + id + " must be a whole number from 0", ErrorCode::InvalidAmount);
        change.total = total.get<int64_t>();
        changes.push_back(std::move(change));
    }
    return changes;
}

// Finds a pilot by the "PilotName" in its custom data, since every pilot shares the class "Pilot".
// Items without that key are skipped, and the first match is returned as a copy.
std::optional<ItemInstance> OwnedPilotNamed(ServerFunctionContext& context, const std::string& name) {
    for (const ItemInstance& item : context.GetInventory()) {
        const auto pilot = item.CustomData.find("PilotName");
        if (item.ItemClass == "Pilot" && pilot != item.CustomData.end() && pilot->second == name) return item;
    }
    return std::nullopt;
}

// Reads the optional "ItemGrants"; absent means none. A list of the wrong shape becomes a refusal
// instead of a JSON exception, and one entry for another player refuses the whole call.
std::vector<ItemGrant> Grants(const json& argument, const std::string& playerId) {
    const auto found = argument.find("ItemGrants");
    if (found == argument.end()) return {};
    std::vector<ItemGrant> grants;
    try {
        grants = found->get<std::vector<ItemGrant>>();
    } catch (const json::exception&) {
        Refuse("\"ItemGrants\" must be a list of {PlayerId, ItemId, Annotation, Data}");
    }
    for (const ItemGrant& grant : grants)
        if (grant.PlayerId != playerId) Refuse("a grant names another player", ErrorCode::NotAuthorized);
    return grants;
}

// A missing key and an empty value both read as "", so comparing the result with a required text
// refuses either.
std::string DataOf(const ItemGrant& grant, const char* key) {
    const auto found = grant.Data.find(key);
    return found == grant.Data.end() ? std::string() : found->second;
}

// ---- "UpdatePilotItem" ----

json UpdatePilotItem(ServerFunctionContext& context, const ItemTable& table, const PartTables& parts) {
    const json& argument = ArgumentOf(context, "UpdatePilotItem");
    if (RequireString(argument, "CatalogVersion") != kDefaultCatalogVersion)
        Refuse("\"CatalogVersion\" must be \"" + std::string(kDefaultCatalogVersion) + "\"");
    const std::vector<ItemGrant> grants = Grants(argument, context.PlayerId());
    const std::vector<StackChange> changes = PilotStackChanges(context, table, parts, argument);
    // The first stack whose count falls is taken as the one paid with. Any further falling stack
    // is refused below: a new pilot allows one change only, and a card conversion accepts no other
    // change than one card more.
    const auto spentAt = std::find_if(changes.begin(), changes.end(), [](const StackChange& c) { return c.total < c.held; });
    if (spentAt == changes.end()) Refuse("a conversion spends resumes or ID cards");
    const StackChange& spent = *spentAt;
    const PilotItem& from = spent.pilotItem;
    if (grants.size() > 1) Refuse("a conversion makes one pilot or one card");

    int64_t cost = 0;
    std::vector<ItemGrant> made;
    // The card stack that grows by one. In the card branch exactly one of this and `made` ends up
    // set: the card joins an owned stack or is granted as a new one.
    std::optional<StackChange> raised;
    if (!grants.empty() && grants[0].ItemId == "Pilot") {
        // A pilot not owned, from 100 resumes or the C row's cards.
        const ItemGrant& pilot = grants[0];
        if (DataOf(pilot, "PilotName") != from.pilot) Refuse("the pilot is made from its own resumes or cards");
        if (OwnedPilotNamed(context, from.pilot)) Refuse("the player has the pilot " + from.pilot + " already");
        if (DataOf(pilot, "PilotLevel") != "1" || DataOf(pilot, "AbilityPoint") != "1" ||
            DataOf(pilot, "PilotRank") != "0" || pilot.Data.size() > 5 ||
            (pilot.Data.contains("AbilityLevel") &&
             json::parse(DataOf(pilot, "AbilityLevel"), nullptr, false) != json(std::vector<int>(kAbilities, 0))))
            Refuse("a new pilot starts at level 1 with 1 point, rank C and no abilities", ErrorCode::InvalidAmount);
        if (!from.resume && from.rank != 0) Refuse("a pilot is made from C cards");
        cost = from.resume ? kResumeCost : parts.pilotUpgradeCosts[0].pilotCards;
        if (changes.size() != 1) Refuse("making a pilot changes only the stack it spends");
        // Made from the server's own record: nothing of the client's grant but the pilot it names.
        made.push_back(ItemGrant{context.PlayerId(), "Pilot", "Pilot",
                                 {{"PilotName", from.pilot},
                                  {"PilotLevel", "1"},
                                  {"AbilityPoint", "1"},
                                  {"PilotRank", "0"},
                                  {"AbilityLevel", json(std::vector<int>(kAbilities, 0)).dump()}}});
    } else {
        // One card: C from resumes, the next rank from cards of a rank below SS.
        if (!from.resume && from.rank >= kTopPilotRank) Refuse("SS cards make no higher card");
        // Resumes always give rank 0. Cards give the next rank at the price in their own rank's
        // row: rank 1 cards make a rank 2 card for pilotUpgradeCosts[1].upgradeCards.
        const int rank = from.resume ? 0 : from.rank + 1;
        const std::string card = parts.IdCardOf(from.pilot, rank);
        cost = from.resume ? kResumeCost : parts.pilotUpgradeCosts[from.rank].upgradeCards;
        for (const StackChange& change : changes) {
            // Compares addresses, which works because `spent` refers to an element of this same
            // vector and the loop goes by reference.
            if (&change == &spent) continue;
            // The test on `raised` stops a second stack of the same card from also gaining one for
            // a single payment.
            if (change.item.ItemId != card || change.total != change.held + 1 || raised)
                Refuse("a conversion adds one " + card);
            raised = change;
        }
        if (!grants.empty()) {
            const ItemGrant& grant = grants[0];
            if (raised || grant.ItemId != card || DataOf(grant, "ItemValue") != "1")
                Refuse("a conversion makes one " + card);
            // A new stack is granted only when the player holds none of this card; otherwise the
            // request must raise the existing stack through "ItemIDs".
            for (const ItemInstance& item : context.GetInventory())
                if (item.ItemId == card) Refuse("the card joins the player's stack of " + card);
            made.push_back(ItemGrant{context.PlayerId(), card, grant.Annotation,
                                     {{"ItemName", "IDCard"}, {"IsMark", DataOf(grant, "IsMark") == "True" ? "True" : "False"},
                                      {"ItemValue", "1"}}});
        }
        if (!raised && made.empty()) Refuse("a conversion makes one " + card);
    }
    // Checked before the exact count, so a short stack is reported as lacking funds and not as a
    // mismatch with a negative remainder. With 130 held and a cost of 100, the request must say
    // 30; with 90 held it stops here.
    if (spent.held < cost) Refuse("the conversion takes " + std::to_string(cost), ErrorCode::InsufficientFunds);
    if (spent.total != spent.held - cost)
        Refuse("the stack spent must hold " + std::to_string(spent.held - cost), ErrorCode::PriceMismatch);

    // The first write of the call. It sets the paid stack and, if there is one, the raised stack;
    // a stack that reaches 0 leaves the inventory.
    for (const StackChange& change : changes) SetStack(context, change.item.ItemInstanceId, change.total, true);
    const std::vector<ItemInstance> granted =
        made.empty() ? std::vector<ItemInstance>{} : context.GrantItems(kDefaultCatalogVersion, made);
    // The list is empty when the card joined an existing stack, since nothing was granted then.
    return json{{"ItemGrantResults", granted}};
}

struct OwnedPilot {
    ItemInstance item;
    int rank = 0;
    int level = 0;
    int points = 0;
};

// Loads an owned pilot with its numbers parsed. A pilot without stored values counts as rank 0,
// level 1 and 0 points. The rank is bounded here because the callers use it directly as an index
// into pilotUpgradeCosts.
OwnedPilot PilotOf(ServerFunctionContext& context, const std::string& instanceId) {
    OwnedPilot pilot;
    pilot.item = OwnedItem(context, instanceId, "Pilot");
    pilot.rank = static_cast<int>(StoredWhole(pilot.item, "PilotRank"));
    pilot.level = static_cast<int>(StoredWhole(pilot.item, "PilotLevel", 1));
    pilot.points = static_cast<int>(StoredWhole(pilot.item, "AbilityPoint"));
    if (pilot.rank < 0 || pilot.rank > kTopPilotRank) throw FunctionFailure("the pilot " + instanceId + " has no rank");
    return pilot;
}

// ---- "UpgradePilot" ----

json UpgradePilot(ServerFunctionContext& context, const ItemTable& table, const PartTables& parts) {
    const json& argument = ArgumentOf(context, "UpgradePilot");
    if (RequireString(argument, "CatalogVersion") != kDefaultCatalogVersion)
        Refuse("\"CatalogVersion\" must be \"" + std::string(kDefaultCatalogVersion) + "\"");
    const OwnedPilot pilot = PilotOf(context, RequireString(argument, "ItemInstanceId"));
    const int64_t rank = RequireInt(argument, "ItemRank");
    // The top rank is refused first, and the requested rank must be exactly one above the stored
    // one, so a repeated request fails once the first has gone through.
    if (pilot.rank >= kTopPilotRank || rank != pilot.rank + 1) Refuse("a pilot rises one rank, to SS at most");
    const std::vector<StackChange> changes = PilotStackChanges(context, table, parts, argument);
    if (changes.size() != 1) Refuse("a rank-up spends one stack of ID cards");
    const StackChange& cards = changes[0];
    const std::string& name = pilot.item.CustomData.at("PilotName");
    if (cards.pilotItem.resume || cards.pilotItem.pilot != name) Refuse("a rank-up spends the pilot's own ID cards");
    // The row of the current rank prices both ways to pay. A rank 1 pilot going to rank 2 pays row
    // 1's pilotCards in rank 2 cards, or row 1's upgradeCards in its own rank 1 cards.
    const auto& row = parts.pilotUpgradeCosts[pilot.rank];
    int64_t cost = 0;
    if (cards.pilotItem.rank == pilot.rank + 1)
        cost = row.pilotCards;
    else if (cards.pilotItem.rank == pilot.rank)
        cost = row.upgradeCards;
    else
        Refuse("a rank-up spends cards of the pilot's rank or the next");
    if (cards.held < cost) Refuse("the rank-up takes " + std::to_string(cost) + " cards", ErrorCode::InsufficientFunds);
    if (cards.total != cards.held - cost)
        Refuse("the cards left must be " + std::to_string(cards.held - cost), ErrorCode::PriceMismatch);
    SetStack(context, cards.item.ItemInstanceId, cards.total, true);
    context.UpdateItemCustomData(pilot.item.ItemInstanceId, {{"PilotRank", std::to_string(rank)}});
    return json();
}

// ---- "LevelUpPilot" ----

json LevelUpPilot(ServerFunctionContext& context, const ItemTable& table, const PartTables& parts) {
    const json& argument = ArgumentOf(context, "LevelUpPilot");
    const OwnedPilot pilot = PilotOf(context, RequireString(argument, "ItemInstanceId"));
    const int64_t level = RequireInt(argument, "PilotLevel");
    // Level and points rise together. A pilot at level 4 with 2 points must be sent as level 5
    // with 3 points.
    if (level != pilot.level + 1 || RequireInt(argument, "AbilityPoint") != pilot.points + 1)
        Refuse("a level-up raises the level and the points by one");
    // Two caps apply: first the one of the pilot's rank, then the account level derived from the
    // player's experience total.
    if (level > parts.pilotUpgradeCosts[pilot.rank].level)
        Refuse("the pilot's rank stops at level " + std::to_string(parts.pilotUpgradeCosts[pilot.rank].level));
    const int accountLevel = parts.AccountLevel(ExperienceTotal(context));
    if (level > accountLevel) Refuse("a pilot rises no higher than the account's level " + std::to_string(accountLevel));
    // The cost row is that of the level being left, so going from 4 to 5 reads row 4. Beyond the
    // table's end the cost is zero gold and zero stamps, and the request must state the same.
    const size_t at = static_cast<size_t>(pilot.level);
    const PartTables::PilotLevelCost cost =
        at < parts.pilotLevelCosts.size() ? parts.pilotLevelCosts[at] : PartTables::PilotLevelCost{};
    if (RequireInt(argument, "GoldNum") != cost.coin)
        Refuse("the level costs " + std::to_string(cost.coin) + " gold", ErrorCode::PriceMismatch);
    // Despite its name, "ConsumeItemId" holds the instance id of the player's stamp stack.
    const ItemInstance stamps = OwnedStack(context, table, RequireString(argument, "ConsumeItemId"), {"Stamp"});
    const int64_t held = StoredWhole(stamps, "ItemValue");
    if (held < cost.stamps) Refuse("the level takes " + std::to_string(cost.stamps) + " stamps", ErrorCode::InsufficientFunds);
    // "ConsumeCount" is the number of stamps left, not the number spent: with 50 held and a cost
    // of 20 it must be 30.
    if (RequireInt(argument, "ConsumeCount") != held - cost.stamps)
        Refuse("the stamps left must be " + std::to_string(held - cost.stamps), ErrorCode::PriceMismatch);
    // Gold is taken first, so an exception from this call leaves the stamps and the pilot
    // unchanged.
    context.SubtractCurrency("GD", cost.coin);
    // Unlike resumes and cards, a stamp stack that reaches 0 stays in the inventory.
    SetStack(context, stamps.ItemInstanceId, held - cost.stamps, false);
    context.UpdateItemCustomData(pilot.item.ItemInstanceId,
                                 {{"PilotLevel", std::to_string(level)}, {"AbilityPoint", std::to_string(pilot.points + 1)}});
    return json();
}

// ---- "UpdateAbilityPilot" ----

std::vector<int64_t> AbilityLevels(const std::string& text, const std::string& where) {
    const json list = text.empty() ? json(std::vector<int>(kAbilities, 0)) : json::parse(text, nullptr, false);
    if (!list.is_array() || list.size() != kAbilities) Refuse(where + " must list the eight ability levels");
    std::vector<int64_t> levels;
    for (const json& level : list) {
        if (!level.is_number_integer()) Refuse(where + " must list whole numbers");
        levels.push_back(level.get<int64_t>());
    }
    return levels;
}

// Compares the whole list sent with the stored one instead of taking an ability's index. With
// [0,2,0,0,0,0,0,0] stored, [0,3,0,0,0,0,0,0] passes; a jump to 4, a lowered level, two raised
// entries or an unchanged list is refused.
json UpdateAbilityPilot(ServerFunctionContext& context) {
    const json& argument = ArgumentOf(context, "UpdateAbilityPilot");
    const OwnedPilot pilot = PilotOf(context, RequireString(argument, "ItemInstanceId"));
    if (pilot.points < 1) Refuse("the pilot has no ability point left", ErrorCode::InsufficientFunds);
    if (RequireInt(argument, "AbilityPoint") != pilot.points - 1) Refuse("an ability takes one point");
    const auto stored = pilot.item.CustomData.find("AbilityLevel");
    const std::vector<int64_t> before =
        AbilityLevels(stored == pilot.item.CustomData.end() ? "" : stored->second, "the stored abilities");
    const std::vector<int64_t> after = AbilityLevels(RequireString(argument, "AbilityLevel"), "\"AbilityLevel\"");
    size_t raised = 0;
    for (size_t i = 0; i < kAbilities; ++i) {
        if (after[i] == before[i]) continue;
        if (after[i] != before[i] + 1) Refuse("an ability rises by one level");
        ++raised;
        if (after[i] > kAbilityLevelMax)
            Refuse("an ability stops at level " + std::to_string(kAbilityLevelMax), ErrorCode::InvalidAmount);
    }
    if (raised != 1) Refuse("one point raises one ability");
    // Points and levels go out in one update. The list is written again from the parsed numbers,
    // so the client's own text is not stored.
    context.UpdateItemCustomData(pilot.item.ItemInstanceId, {{"AbilityPoint", std::to_string(pilot.points - 1)},
                                                             {"AbilityLevel", json(after).dump()}});
    return json();
}

}  // namespace

// The lambdas copy the shared pointers, which keeps the tables alive as long as the handlers. Both
// pointers must be non-null, as each call dereferences them. UpdateAbilityPilot needs no table and
// is registered directly.
void RegisterPilotFunctions(ServerFunctionRegistry& registry, std::shared_ptr<const ItemTable> table,
                            std::shared_ptr<const PartTables> parts) {
    registry.Register("UpdatePilotItem", [=](ServerFunctionContext& context) {
        return UpdatePilotItem(context, *table, *parts);
    });
    registry.Register("UpgradePilot",
                      [=](ServerFunctionContext& context) { return UpgradePilot(context, *table, *parts); });
    registry.Register("LevelUpPilot",
                      [=](ServerFunctionContext& context) { return LevelUpPilot(context, *table, *parts); });
    registry.Register("UpdateAbilityPilot", UpdateAbilityPilot);
}

}  // namespace backend
