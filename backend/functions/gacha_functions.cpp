/*
 * Sells gacha draws and packages, with the server choosing what a draw gives. A draw purchase pays
 * the store's price, spends an ad credit where its rules name a counter, picks rows by weight and
 * passes them to GrantDrops, which pays them and finds the instance behind each pick. A package
 * pays out the fixed contents of its catalogue entry, either reward lines or one pilot. The ad
 * calls and the ad-paid draws meet in stored counters: the ad call turns one of the day's draws
 * into a credit, so it has to come before the purchase that spends it.
 */
#include "backend/functions/gacha_functions.h"

#include <algorithm>
#include <limits>

#include "backend/protocol/operations.h"
#include "backend/service/game_rules.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;


// An ad watched to its reward is a credit beside the day's counter; the ad draw spends one.
std::string CreditKeyOf(const std::string& counter) { return counter + "Credit"; }

// A key never stored counts as 0. Negative or unreadable text is a failure of the stored data, so
// callers that have ruled out 0 can subtract 1 without going below zero.
int64_t ReadOnlyWhole(ServerFunctionContext& context, const std::string& key) {
    const auto stored = context.GetReadOnlyData(key);
    if (!stored) return 0;
    const auto value = ParseWhole(*stored);
    if (!value || *value < 0) throw FunctionFailure("the stored \"" + key + "\" is no whole number");
    return *value;
}

// One row of a draw table: the percent is its weight in a pick, the count how many of the item
// that pick gives.
struct DrawRow {
    std::string itemId;
    double percent = 0;
    int64_t count = 0;
};

// The result has at least one row, which Pick relies on when it indexes the table. One malformed
// row fails the whole table, since leaving it out would shift the odds of the others.
std::vector<DrawRow> DrawTable(ServerFunctionContext& context, const std::string& key) {
    const auto stored = context.GetGameData(key);
    if (!stored) throw FunctionFailure("the game data \"" + key + "\" is missing");
    const json rows = json::parse(*stored, nullptr, false);
    if (!rows.is_array() || rows.empty()) throw FunctionFailure("the game data \"" + key + "\" is no list of rows");
    std::vector<DrawRow> table;
    for (const json& row : rows) {
        if (!row.is_object() || !row.contains("itemID") || !row["itemID"].is_string() || !row.contains("percent") ||
            !row["percent"].is_number() || !row.contains("count") || !row["count"].is_number_integer())
            throw FunctionFailure("the game data \"" + key + "\" holds a row that is no {itemID, percent, count}");
        table.push_back({row["itemID"].get<std::string>(), row["percent"].get<double>(), row["count"].get<int64_t>()});
    }
    return table;
}

// The weights keep the order of the rows, so the chosen index fits both lists. The reference
// points into the caller's table, which must outlive its use.
const DrawRow& Pick(const std::vector<DrawRow>& table, std::mt19937_64& engine) {
    std::vector<double> weights;
    for (const DrawRow& row : table) weights.push_back(row.percent);
    return table[PickRow(weights, std::uniform_real_distribution<double>(0.0, 100.0)(engine))];
}

// The record the game still sends: the client's picks, totals and counters are no longer taken.
void RefuseClientGrant(const json& argument) {
    // An absent or empty field passes, so a client that still sends the old record with nothing in
    // it can buy.
    if (const auto grants = argument.find("ItemGrants"); grants != argument.end() && !grants->empty())
        Refuse("the server draws; a gacha purchase grants nothing the client names");
    if (const auto stacks = argument.find("ItemIDs"); stacks != argument.end() && !stacks->empty())
        Refuse("the server draws; a gacha purchase sets no stack totals");
    for (const auto& [field, code] : GrantCounterFields()) {
        // Absent or zero passes; any other value, a text included, differs from 0 and is refused.
        if (const auto counter = argument.find(field); counter != argument.end() && *counter != 0)
            Refuse("the server draws; a gacha purchase adds no \"" + field + "\"");
    }
    if (const auto experience = argument.find("UserLevel"); experience != argument.end() && *experience != 0)
        Refuse("the server draws; a gacha purchase adds no \"UserLevel\"");
}

// Takes the store's price of the product in `payCode`; the price must be the store's.
void Pay(ServerFunctionContext& context, const std::string& storeVersion, const std::string& productId,
         const std::string& payCode, std::optional<int64_t> statedPrice) {
    if (storeVersion != kDefaultCatalogVersion)
        Refuse("the store is \"" + std::string(kDefaultCatalogVersion) + "\", not \"" + storeVersion + "\"");
    const StoreItem* item = context.FindStoreItem(storeVersion, productId);
    // The lines below use the item and the price without a further check, so they rely on Refuse
    // not returning.
    if (!item) Refuse("the store sells no \"" + productId + "\"", ErrorCode::UnknownItem);
    const auto price = item->VirtualCurrencyPrices.find(payCode);
    if (price == item->VirtualCurrencyPrices.end())
        Refuse("\"" + productId + "\" is not sold for \"" + payCode + "\"", ErrorCode::PriceMismatch);
    // PurchasePackage passes the price the client stated, and a different store price refuses the
    // sale; PurchaseGacha states none and skips this check.
    if (statedPrice && *statedPrice != price->second) {
        Refuse("\"" + productId + "\" costs " + std::to_string(price->second) + " " + payCode + ", not " +
                   std::to_string(*statedPrice),
               ErrorCode::PriceMismatch);
    }
    // The amount taken is the store's own, whatever the client stated.
    context.SubtractCurrency(payCode, price->second);
}

json PurchaseGacha(ServerFunctionContext& context, const GachaRules& rules, const RewardSource& source) {
    const ItemTable& table = *source.items;
    const json& argument = ArgumentOf(context, "PurchaseGacha");
    RefuseClientGrant(argument);
    const std::string& productId = RequireString(argument, "ProductId");
    const auto draw = rules.Draws.find(productId);
    if (draw == rules.Draws.end()) Refuse("\"" + productId + "\" is no gacha draw", ErrorCode::UnknownItem);
    Pay(context, RequireString(argument, "StoreVersion"), productId, RequireString(argument, "PayCode"),
        std::nullopt);
    // For the counter "PartAdmob" the credit is kept under "PartAdmobCredit"; the ad call raised
    // it, and this draw lowers it by one.
    if (!draw->second.AdCounter.empty()) {
        const std::string credit = CreditKeyOf(draw->second.AdCounter);
        const int64_t credits = ReadOnlyWhole(context, credit);
        if (credits == 0) Refuse("no watched ad pays for \"" + productId + "\"", ErrorCode::InsufficientFunds);
        context.SetReadOnlyData({{credit, std::to_string(credits - 1)}});
    }

    const std::vector<DrawRow> mainRows = DrawTable(context, draw->second.Table);
    // A single draw never uses the guaranteed table. A pack of 10 that names one takes 1 pick from
    // it and 9 from the main table.
    const std::vector<DrawRow> guaranteedRows =
        draw->second.Guaranteed.empty() || draw->second.Count <= 1 ? std::vector<DrawRow>{}
                                                                     : DrawTable(context, draw->second.Guaranteed);
    RewardLines picks;
    // The tables are read before the engine is borrowed, so only the picking itself runs inside
    // this call.
    source.random->With([&](std::mt19937_64& engine) {
        int64_t left = draw->second.Count;
        if (!guaranteedRows.empty()) {
            const DrawRow& row = Pick(guaranteedRows, engine);
            picks.emplace_back(row.itemId, row.count);
            --left;
        }
        for (; left > 0; --left) {
            const DrawRow& row = Pick(mainRows, engine);
            picks.emplace_back(row.itemId, row.count);
        }
        return 0;
    });
    // GrantDrops skips names it does not know, so a drawn name that is no item has to fail here,
    // or the player would get nothing for that pick.
    for (const auto& [itemId, count] : picks) {
        if (!table.parts.contains(itemId) && !IsRewardItem(table, itemId))
            throw FunctionFailure("the table \"" + draw->second.Table + "\" draws \"" + itemId + "\", no item");
    }
    std::vector<std::string> instanceIds;
    json answer = GrantDrops(context, source, picks, &instanceIds);
    json draws = json::array();
    // GrantDrops adds one identifier for each line, in order, so both lists share the index.
    for (size_t i = 0; i < picks.size(); ++i)
        draws.push_back(json{{"ItemId", picks[i].first}, {"Count", picks[i].second}, {"InstanceId", instanceIds[i]}});
    answer["Draws"] = std::move(draws);
    return answer;
}

// Moves one draw from the day's counter to its credit: 3 left and no credit become 2 left and 1
// credit, and the answer is 2.
json SubtractAdmob(ServerFunctionContext& context, const std::string& counter) {
    if (context.HasArgument()) Refuse("an ad draw's count takes no argument");
    const int64_t left = ReadOnlyWhole(context, counter);
    if (left == 0) Refuse("no ad draw is left today (\"" + counter + "\")", ErrorCode::InsufficientFunds);
    const std::string credit = CreditKeyOf(counter);
    // Both values go in one write, so the counter and its credit change together.
    context.SetReadOnlyData(
        {{counter, std::to_string(left - 1)}, {credit, std::to_string(ReadOnlyWhole(context, credit) + 1)}});
    return json{{"result", left - 1}};
}

// The pilots granted below all carry the item identifier "Pilot", so only the name in their custom
// data tells them apart.
bool OwnsPilot(ServerFunctionContext& context, const std::string& name) {
    for (const ItemInstance& item : context.GetInventory()) {
        const auto pilot = item.CustomData.find("PilotName");
        if (item.ItemClass == "Pilot" && pilot != item.CustomData.end() && pilot->second == name) return true;
    }
    return false;
}

// The contents are read and checked before the payment, so a faulty catalogue entry or a pilot the
// player already has ends the call with no currency taken.
json PurchasePackage(ServerFunctionContext& context, const RewardSource& source) {
    const ItemTable& table = *source.items;
    const json& argument = ArgumentOf(context, "PurchasePackage");
    const std::string& itemId = RequireString(argument, "ItemId");
    const CatalogItem* item = context.FindCatalogItem(itemId);
    if (!item || (item->ItemClass != "Package_Part" && item->ItemClass != "Package_Pilot"))
        Refuse("\"" + itemId + "\" is no package", ErrorCode::UnknownItem);
    const json contents = json::parse(item->CustomData, nullptr, false);
    if (!contents.is_object()) throw FunctionFailure("the catalogue's " + itemId + " holds no contents");

    // Stays empty for a package of parts; the grant below chooses its branch by that.
    std::string pilot;
    RewardLines lines;
    if (item->ItemClass == "Package_Pilot") {
        const auto name = contents.find("PilotName");
        if (name == contents.end() || !name->is_string() || !table.pilotNames.contains(name->get<std::string>()))
            throw FunctionFailure("the catalogue's " + itemId + " names no pilot of the tables");
        pilot = name->get<std::string>();
        if (OwnsPilot(context, pilot)) Refuse("the player has the pilot " + pilot + " already");
    } else {
        lines = RewardLinesOf(contents, "the catalogue's " + itemId);
    }
    // Unlike a gacha draw, a package must state its price, and it has to equal the store's.
    Pay(context, RequireString(argument, "StoreVersion"), itemId, RequireString(argument, "PayCode"),
        RequireInt(argument, "Price"));

    json answer;
    if (pilot.empty()) {
        answer = GrantDrops(context, source, lines, nullptr);
    } else {
        // A new pilot starts at level 1 with one ability point, rank 0 and eight ability levels of
        // 0, which are stored as the JSON text of a list because custom data holds texts.
        const ItemGrant grant{context.PlayerId(),
                              "Pilot",
                              "Pilot",
                              {{"PilotName", pilot},
                               {"PilotLevel", "1"},
                               {"AbilityPoint", "1"},
                               {"PilotRank", "0"},
                               {"AbilityLevel", json(std::vector<int>(8, 0)).dump()}}};
        // The empty "ItemIDs" and the zero "UserLevel" tell the client that no stack total and no
        // experience changed.
        answer = json{{"ItemGrantResults", context.GrantItems(kDefaultCatalogVersion, {grant})},
                      {"ItemIDs", json::object()},
                      {"UserLevel", 0}};
    }
    // The package itself is also granted as an item. Its instance is answered under its own key,
    // apart from the contents.
    const ItemGrant package{context.PlayerId(), itemId, "Purchase", {}};
    answer["Package"] = context.GrantItems(kDefaultCatalogVersion, {package}).at(0);
    return answer;
}

}  // namespace

// Each row covers the stretch of the running sum that ends at its own total, the end included.
// With weights 50, 30 and 20, r = 50 gives index 0 and r = 50.5 gives index 1. With weights 60 and
// 30 the sum stops at 90, so r = 95 falls to the last row. An empty list gives 0, which is no
// valid index, so callers must not index an empty table with it.
size_t PickRow(const std::vector<double>& weights, double r) {
    double sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double before = sum;
        sum += weights[i];
        if (before < r && r <= sum) return i;
    }
    return weights.empty() ? 0 : weights.size() - 1;
}

// Works in two passes: the first filters the lines and pays them in a single grant, the second
// matches each original line to an instance in the answer. Without a list to fill, the second pass
// is skipped.
json GrantDrops(ServerFunctionContext& context, const RewardSource& source, const RewardLines& lines,
                std::vector<std::string>* instanceIds) {
    const ItemTable& table = *source.items;
    RewardLines paid;
    size_t partCount = 0;
    for (const auto& [itemId, count] : lines) {
        // A count of zero or less pays nothing; the second pass repeats this test for parts to
        // stay in step.
        if (count <= 0) continue;
        if (table.parts.contains(itemId)) {
            paid.emplace_back(itemId, 1);  // a drawn part is one part whatever its row's count
            ++partCount;
        } else if (IsRewardItem(table, itemId)) {
            paid.emplace_back(itemId, count);
        }
    }
    json answer = GrantRewards(context, source, paid);
    if (!instanceIds) return answer;

    // Each line's instance: the parts are the last new instances, in their order; a stack the one its
    // identifier went to.
    const json& made = answer["ItemGrantResults"];
    // With 5 new instances of which 2 are parts, the parts begin at index 3.
    size_t nextPart = made.size() - partCount;
    for (const auto& [itemId, count] : lines) {
        std::string instance;
        if (table.parts.contains(itemId)) {
            // Advances only for lines that were paid, so a skipped part line does not take the
            // instance of the next one.
            if (count > 0) instance = made.at(nextPart++).value("ItemInstanceId", "");
        } else {
            for (const json& item : made)
                if (item.value("ItemId", "") == itemId) instance = item.value("ItemInstanceId", "");
            // No new instance means the item may have joined a stack the player already had. Those
            // appear in "ItemIDs" by instance identifier, so each is looked up to see which item
            // it holds.
            if (instance.empty()) {
                for (const auto& [stackId, total] : answer["ItemIDs"].items()) {
                    const auto stack = context.FindItem(stackId);
                    if (stack && stack->ItemId == itemId) instance = stackId;
                }
            }
        }
        // A line without an instance still adds an empty text; leaving it out would shift the
        // identifiers of all later lines.
        instanceIds->push_back(instance);
    }
    return answer;
}

GachaRules LoadGachaRules(const std::string& contentFolder) {
    const RulesFile file(contentFolder, "gacha.json");
    GachaRules rules;
    for (const auto& item : file.Object("Draws").items()) {
        const std::string& productId = item.key();
        const auto& entry = item.value();
        // An optional key may be left out and then reads as an empty text, but one that is present
        // must be a text with content, so an empty entry in the file is an error and not a way to
        // switch the option off.
        const auto text = [&](const char* key, bool required) {
            const auto found = entry.find(key);
            if (found == entry.end() && !required) return std::string();
            if (found == entry.end() || !found->is_string() || found->get<std::string>().empty())
                file.Fail("\"Draws." + productId + "." + key + "\" must be a text");
            return found->get<std::string>();
        };
        GachaDraw draw;
        draw.Table = text("Table", true);
        draw.Guaranteed = text("Guaranteed", false);
        draw.AdCounter = text("AdCounter", false);
        // The bounds 1 and 100 keep a product from drawing nothing and limit the picks of one
        // purchase.
        draw.Count = RulesFile::WholeOf(file, entry, "Count", 1, 100);
        rules.Draws.emplace(productId, std::move(draw));
    }
    return rules;
}

void RegisterGachaFunctions(ServerFunctionRegistry& registry, GachaRules rules,
                            std::shared_ptr<const ItemTable> table, std::shared_ptr<const PartTables> parts,
                            std::shared_ptr<DrawRandom> random) {
    const auto shared = std::make_shared<const GachaRules>(std::move(rules));
    // The purchase handlers capture this by value, and its shared pointers keep the tables and the
    // random source alive. The item table and the random source are dereferenced without a check
    // and must not be null.
    const RewardSource source{std::move(table), std::move(parts), std::move(random)};
    registry.Register("PurchaseGacha", [=](ServerFunctionContext& context) {
        return PurchaseGacha(context, *shared, source);
    });
    registry.Register("PurchasePackage",
                      [=](ServerFunctionContext& context) { return PurchasePackage(context, source); });
    // The counter name must equal the "AdCounter" of the draws it is meant for; otherwise the
    // credit lands under a key that no draw spends.
    registry.Register("SubtractPartAdmob",
                      [](ServerFunctionContext& context) { return SubtractAdmob(context, "PartAdmob"); });
    registry.Register("SubtractPilotAdmob",
                      [](ServerFunctionContext& context) { return SubtractAdmob(context, "PilotAdmob"); });
}

}  // namespace backend
