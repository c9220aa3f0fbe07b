#include "backend/functions/purchase_functions.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"

namespace backend {
namespace {

using nlohmann::json;

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

[[noreturn]] void Refuse(const std::string& message, std::string_view code = ErrorCode::InvalidRequest) {
    throw ServiceError(code, message);
}

// What a grant does to the account, summed per kind: the parts made (model and rank, each once per part),
// how much each stackable item grows (new stacks and owned stacks together, by item identifier) and what
// each counter field adds.
struct GrantEffect {
    std::map<std::pair<std::string, int>, int64_t> parts;
    std::map<std::string, int64_t> stacks;
    std::map<std::string, int64_t> counters;

    void Add(std::map<std::string, int64_t>& to, const std::string& key, int64_t amount) {
        if (amount != 0) to[key] += amount;
    }
    bool operator==(const GrantEffect&) const = default;
};

// The counter field each counting use-item kind adds to (the grant payload's own fields).
const std::map<std::string, std::string, std::less<>>& CounterOfKind() {
    static const std::map<std::string, std::string, std::less<>> counters = {
        {"Core", "CoreNum"},          {"Gold", "GoldNum"},           {"UserLevelExp", "UserLevel"},
        {"GlobalTicket", "RankingTicket"}, {"Battery", "Battery"},   {"Normal_Box_Key", "PartKey_N"},
        {"Rare_Box_Key", "PartKey_R"}, {"Normal_Pilot_Key", "PilotKey_N"}, {"Rare_Pilot_Key", "PilotKey_R"},
        {"GlobalCoin", "RankingCoin"}};
    return counters;
}

// A memory pack is granted as one chip of each of these kinds, each of the pack's count.
const std::vector<std::string>& MemoryPackChipKinds() {
    static const std::vector<std::string> kinds = {"Memory_Weapon", "Memory_Arm", "Memory_Body", "Memory_Leg",
                                                   "Memory_Pet"};
    return kinds;
}

// The drop identifier of the first use item of that kind.
std::string ItemOfKind(const ItemTable& table, const std::string& kind) {
    for (const auto& [itemId, itemKind] : table.useItems)
        if (itemKind == kind) return itemId;
    throw FunctionFailure("the drop table has no use item of the kind " + kind);
}

// What a package's catalogue record grants: {ItemID name: count}; names that are no item identifier are
// skipped, as the game skips them.
GrantEffect PackageEffect(const CatalogItem& item, const ItemTable& table) {
    GrantEffect effect;
    if (item.CustomData.empty()) return effect;
    const json contents = json::parse(item.CustomData, nullptr, false);
    if (!contents.is_object()) throw FunctionFailure("the catalogue's " + item.ItemId + " holds no {item: count}");
    for (const auto& [name, value] : contents.items()) {
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > kIntMax)
            throw FunctionFailure("the catalogue's " + item.ItemId + " gives " + value.dump() + " of " + name);
        const int64_t count = value.get<int64_t>();
        if (const auto part = table.parts.find(name); part != table.parts.end()) {
            if (count > 0) effect.parts[{part->second.model, part->second.rank}] += count;
            continue;
        }
        const std::string kind = table.UseItemKind(name);
        if (kind.empty()) continue;
        if (const auto counter = CounterOfKind().find(kind); counter != CounterOfKind().end()) {
            effect.Add(effect.counters, counter->second, count);
        } else if (kind == "Memory_Pack") {
            for (const auto& chipKind : MemoryPackChipKinds()) effect.Add(effect.stacks, ItemOfKind(table, chipKind), count);
        } else {
            effect.Add(effect.stacks, name, count);
        }
    }
    return effect;
}

// What the payload would do, each part and stack checked as "PushItems" checks them.
GrantEffect PayloadEffect(ServerFunctionContext& context, const json& argument, const std::vector<ItemGrant>& grants,
                          const ItemTable& table, std::vector<std::pair<std::string, int64_t>>& totals) {
    GrantEffect effect;
    for (const ItemGrant& grant : grants) {
        if (grant.ItemId == "RoboPart") {
            CheckPart(grant, table);
            ++effect.parts[{grant.Data.at("ItemName"), static_cast<int>(DataWhole(grant, "PartRank", 0, 4))}];
            continue;
        }
        const std::string kind = table.UseItemKind(grant.ItemId);
        if (kind.empty() || CounterOfKind().contains(kind) || kind == "Memory_Pack")
            Refuse("\"" + grant.ItemId + "\" is no part or stackable item", ErrorCode::UnknownItem);
        RequireDataKeys(grant, {"ItemName", "IsMark", "ItemValue"});
        effect.Add(effect.stacks, grant.ItemId, DataWhole(grant, "ItemValue", 1, kIntMax));
    }
    if (const auto stacks = argument.find("ItemIDs"); stacks != argument.end()) {
        if (!stacks->is_object()) Refuse("\"ItemIDs\" must map instance ids to counts");
        for (const auto& [instanceId, value] : stacks->items()) {
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > kIntMax)
                Refuse("\"ItemIDs\": the count of \"" + instanceId + "\" must be a whole number from 0 to " +
                           std::to_string(kIntMax),
                       ErrorCode::InvalidAmount);
            const auto item = context.FindItem(instanceId);
            const std::string kind = item ? table.UseItemKind(item->ItemId) : "";
            if (kind.empty() || CounterOfKind().contains(kind) || kind == "Memory_Pack")
                Refuse("\"ItemIDs\": the player owns no item stack \"" + instanceId + "\"", ErrorCode::ItemNotFound);
            const auto storedText = item->CustomData.find("ItemValue");
            const int64_t stored = storedText == item->CustomData.end() ? 0 : ParseWhole(storedText->second).value_or(0);
            const int64_t total = value.get<int64_t>();
            if (total < stored) Refuse("\"ItemIDs\": a purchase cannot lower the stack \"" + instanceId + "\"", ErrorCode::InvalidAmount);
            effect.Add(effect.stacks, item->ItemId, total - stored);
            totals.emplace_back(instanceId, total);
        }
    }
    for (const auto& [field, code] : GrantCounterFields()) {
        const int64_t amount = RequireInt(argument, field);
        if (amount < 0) Refuse("\"" + field + "\" must not be negative", ErrorCode::InvalidAmount);
        effect.Add(effect.counters, field, amount);
    }
    const int64_t experience = RequireInt(argument, "UserLevel");
    if (experience < 0) Refuse("\"UserLevel\" must not be negative", ErrorCode::InvalidAmount);
    effect.Add(effect.counters, "UserLevel", experience);
    return effect;
}

json RedeemPurchase(ServerFunctionContext& context, const ItemTable& table) {
    const json& argument = ArgumentOf(context, "RedeemPurchase");
    const auto receipt = context.VerifyStoreReceipt(RequireString(argument, "Receipt"));
    if (!receipt) Refuse("the receipt is not one the store signed", ErrorCode::NotAuthorized);
    if (const auto earlier = context.FindRedeemedPurchase(receipt->transactionId)) {
        if (earlier->playerId != context.PlayerId())
            Refuse("the purchase was redeemed by another player", ErrorCode::NotAuthorized);
        return earlier->answer;
    }
    const CatalogItem* item = context.FindCatalogItem(receipt->productId);
    if (!item) Refuse("\"" + receipt->productId + "\" is not in the catalogue", ErrorCode::UnknownItem);
    RequireCatalogue(argument);
    const std::vector<ItemGrant> grants = GrantList(argument, context.PlayerId());
    std::vector<std::pair<std::string, int64_t>> totals;
    const GrantEffect payload = PayloadEffect(context, argument, grants, table, totals);
    const GrantEffect granted = item->ItemClass == "Package" ? PackageEffect(*item, table) : GrantEffect{};
    if (payload != granted)
        Refuse("the payload is not what " + receipt->productId + " grants", ErrorCode::InvalidAmount);

    json answer = {{"ItemGrantResults", json::array()}, {"Package", nullptr}};
    if (item->ItemClass == "Package") {
        answer["ItemGrantResults"] = context.GrantItems(kDefaultCatalogVersion, grants);
        for (const auto& [instanceId, total] : totals)
            context.UpdateItemCustomData(instanceId, {{"ItemValue", std::to_string(total)}});
        for (const auto& [field, code] : GrantCounterFields()) {
            const auto amount = payload.counters.find(field);
            if (amount != payload.counters.end()) context.AddCurrency(code, amount->second);
        }
        if (const auto experience = payload.counters.find("UserLevel"); experience != payload.counters.end()) {
            const auto stored = context.GetPlayerData("UserLevel");
            const auto total = stored ? ParseWhole(*stored) : std::optional<int64_t>(0);
            if (!total || *total > kIntMax - experience->second)
                throw FunctionFailure("the stored \"UserLevel\" cannot take the purchase's experience");
            context.SetPlayerData({{"UserLevel", std::to_string(*total + experience->second)}});
        }
        const ItemGrant package{context.PlayerId(), item->ItemId, "Purchase", {}};
        answer["Package"] = context.GrantItems(kDefaultCatalogVersion, {package}).at(0);
    }
    context.RecordRedeemedPurchase(receipt->transactionId, receipt->productId, answer);
    return answer;
}

}  // namespace

void RegisterPurchaseFunctions(ServerFunctionRegistry& registry, ItemTable table) {
    const auto shared = std::make_shared<const ItemTable>(std::move(table));
    registry.Register("RedeemPurchase", [shared](ServerFunctionContext& context) {
        return RedeemPurchase(context, *shared);
    });
}

}  // namespace backend
