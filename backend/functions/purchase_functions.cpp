#include "backend/functions/purchase_functions.h"

#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

// What a grant does to the account, summed: parts by model and rank, stack growth by item identifier (new
// stacks and owned stacks together) and the counters by field.
struct GrantEffect {
    std::map<std::pair<std::string, int>, int64_t> parts;
    std::map<std::string, int64_t, std::less<>> stacks;
    std::map<std::string, int64_t, std::less<>> counters;

    bool operator==(const GrantEffect&) const = default;
};

// The counter field each counting use-item kind adds to, as the game fills the grant.
const std::map<std::string, std::string, std::less<>>& CounterOfKind() {
    static const std::map<std::string, std::string, std::less<>> counters = {
        {"Core", "CoreNum"},
        {"Gold", "GoldNum"},
        {"UserLevelExp", "UserLevel"},
        {"GlobalTicket", "RankingTicket"},
        {"Battery", "Battery"},
        {"Normal_Box_Key", "PartKey_N"},
        {"Rare_Box_Key", "PartKey_R"},
        {"Normal_Pilot_Key", "PilotKey_N"},
        {"Rare_Pilot_Key", "PilotKey_R"},
        {"GlobalCoin", "RankingCoin"}};
    return counters;
}

// A memory pack is granted as one chip of each of these, each of the pack's count.
constexpr const char* kMemoryPackChips[] = {"Itm_UP_N_MemChip_WP", "Itm_UP_N_MemChip_RH",
                                            "Itm_UP_N_MemChip_BD", "Itm_UP_N_MemChip_LEG",
                                            "Itm_UP_N_MemChip_PET"};

void Add(std::map<std::string, int64_t, std::less<>>& to, const std::string& key, int64_t amount) {
    if (amount != 0) to[key] += amount;
}

// What a package's catalogue record {ItemID name: count} grants. A part identifier makes one part of its
// model and rarity, as the game makes one drop item of it; names that are no item identifier are skipped.
GrantEffect PackageEffect(const CatalogItem& item, const ItemTable& table) {
    GrantEffect effect;
    if (item.CustomData.empty()) return effect;
    const json contents = json::parse(item.CustomData, nullptr, false);
    if (!contents.is_object())
        throw FunctionFailure("the catalogue's " + item.ItemId + " holds no {item: count}");
    for (const auto& [name, value] : contents.items()) {
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > kIntMax)
            throw FunctionFailure("the catalogue's " + item.ItemId + " gives " + value.dump() + " of " +
                                  name);
        const int64_t count = value.get<int64_t>();
        if (count == 0) continue;
        if (const auto part = table.parts.find(name); part != table.parts.end()) {
            ++effect.parts[{part->second.model, part->second.rank}];
            continue;
        }
        const std::string kind = table.UseItemKind(name);
        if (kind.empty()) continue;
        if (const auto counter = CounterOfKind().find(kind); counter != CounterOfKind().end()) {
            Add(effect.counters, counter->second, count);
        } else if (kind == "Memory_Pack") {
            for (const char* chip : kMemoryPackChips) Add(effect.stacks, chip, count);
        } else {
            Add(effect.stacks, name, count);
        }
    }
    return effect;
}

GrantEffect PayloadEffect(const GrantPayload& payload) {
    GrantEffect effect;
    effect.parts = payload.partsByModel;
    effect.stacks = payload.perItem;
    effect.counters = payload.counters;
    Add(effect.counters, "UserLevel", payload.experience);
    return effect;
}

json RedeemPurchase(ServerFunctionContext& context, const ItemTable& table) {
    const json& argument = ArgumentOf(context, "RedeemPurchase");
    const auto receipt = context.VerifyStoreReceipt(RequireString(argument, "Receipt"));
    if (!receipt) Refuse("the receipt is not one the store signed", ErrorCode::NotAuthorized);
    if (const auto earlier = context.FindRedeemedPurchase(receipt->transactionId)) {
        if (earlier->playerId != context.PlayerId())
            Refuse("the purchase was redeemed by another player", ErrorCode::NotAuthorized);
        // Marked, so that a client reporting the purchase again after a restart knows nothing was granted
        // now.
        nlohmann::json again = earlier->answer;
        again["Repeated"] = true;
        return again;
    }
    const CatalogItem* item = context.FindCatalogItem(receipt->productId);
    if (!item) Refuse("\"" + receipt->productId + "\" is not in the catalogue", ErrorCode::UnknownItem);
    const GrantPayload payload = ReadGrantPayload(context, argument, table);
    const bool isPackage = item->ItemClass == "Package";
    if (PayloadEffect(payload) != (isPackage ? PackageEffect(*item, table) : GrantEffect{}))
        Refuse("the payload is not what " + receipt->productId + " grants", ErrorCode::InvalidAmount);

    json answer = {{"ItemGrantResults", json::array()}, {"Package", nullptr}};
    if (isPackage) {
        answer["ItemGrantResults"] = WriteGrantPayload(context, payload);
        const ItemGrant package{context.PlayerId(), item->ItemId, "Purchase", {}};
        answer["Package"] = context.GrantItems(kDefaultCatalogVersion, {package}).at(0);
    }
    // Currencies the catalogue bundles with a product are the backend's to credit, whatever its class.
    for (const auto& [code, amount] : item->BundledCurrencies) context.AddCurrency(code, amount);
    context.RecordRedeemedPurchase(receipt->transactionId, receipt->productId, answer);
    return answer;
}

}  // namespace

void RegisterPurchaseFunctions(ServerFunctionRegistry& registry, ItemTable table) {
    const auto shared = std::make_shared<const ItemTable>(std::move(table));
    registry.Register("RedeemPurchase",
                      [shared](ServerFunctionContext& context) { return RedeemPurchase(context, *shared); });
}

}  // namespace backend
