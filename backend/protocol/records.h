#pragma once
// Records that cross between the game and the backend service, in their JSON form. The field names are the
// JSON keys; both transports carry exactly these objects.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

using StringMap = std::map<std::string, std::string>;

// The ten virtual currencies, in `CurrencyCode` order.
inline constexpr std::array<std::string_view, 10> kCurrencyCodes = {"CO", "GD", "BA", "PC", "RN",
                                                                    "RR", "PN", "PR", "RC", "RT"};
bool IsCurrencyCode(std::string_view code);

// An achievement's progress as the account stores it: open, reached (its reward waits), claimed.
inline constexpr int kAchievementOpen = 0;
inline constexpr int kAchievementReached = 1;
inline constexpr int kAchievementClaimed = 2;

// The catalogue and store every client call names unless it says otherwise.
inline constexpr std::string_view kDefaultCatalogVersion = "ver_0.1";

struct SignInResult {
    std::string PlayerId;
    std::string SessionTicket;
    bool NewlyCreated = false;
};

// One owned item.
struct ItemInstance {
    std::string ItemInstanceId;
    std::string ItemId;
    std::string ItemClass;
    std::string Annotation;
    StringMap CustomData;
};

// A request to create one item instance for a player; `PlayerId` must be the player the request runs for.
struct ItemGrant {
    std::string PlayerId;
    std::string ItemId;
    std::string Annotation;
    StringMap Data;
};

// Seconds until the next unit of a recharging currency arrives (0 while it is at its cap) and the cap.
struct RechargeTime {
    int64_t SecondsToRecharge = 0;
    int64_t RechargeMax = 0;
};

struct CombinedInfo {
    std::string PlayerId;
    std::string DisplayName;
    std::string Language;
    StringMap PlayerData;
    std::vector<ItemInstance> Inventory;
    std::map<std::string, int64_t> Currencies;
    std::map<std::string, RechargeTime> RechargeTimes;
};

struct InventoryResult {
    std::vector<ItemInstance> Inventory;
    std::map<std::string, int64_t> Currencies;
    std::map<std::string, RechargeTime> RechargeTimes;
};

struct CatalogItem {
    std::string ItemId;
    std::string ItemClass;
    std::string DisplayName;
    std::string CustomData;  // free text, usually JSON
    // Currencies a purchase adds instead of creating an item instance.
    std::map<std::string, int64_t> BundledCurrencies;
};

struct StoreItem {
    std::string ItemId;
    std::map<std::string, int64_t> VirtualCurrencyPrices;
};

struct PurchaseResult {
    std::vector<ItemInstance> Items;  // the instances created; empty for a currency bundle
};

struct StatisticUpdate {
    std::string StatisticName;
    int64_t Value = 0;
};

struct LeaderboardEntry {
    std::string PlayerId;
    std::string DisplayName;
    int64_t Position = 0;  // 0-based place on the board
    int64_t StatValue = 0;
    std::string Region;  // empty when the player has none
};

// Why a server function failed: a short code and a message for the log.
struct FunctionError {
    std::string Error;
    std::string Message;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SignInResult, PlayerId, SessionTicket, NewlyCreated)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ItemInstance, ItemInstanceId, ItemId, ItemClass, Annotation, CustomData)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ItemGrant, PlayerId, ItemId, Annotation, Data)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RechargeTime, SecondsToRecharge, RechargeMax)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CombinedInfo, PlayerId, DisplayName, Language, PlayerData, Inventory,
                                   Currencies, RechargeTimes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(InventoryResult, Inventory, Currencies, RechargeTimes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CatalogItem, ItemId, ItemClass, DisplayName, CustomData, BundledCurrencies)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StoreItem, ItemId, VirtualCurrencyPrices)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PurchaseResult, Items)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StatisticUpdate, StatisticName, Value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LeaderboardEntry, PlayerId, DisplayName, Position, StatValue, Region)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FunctionError, Error, Message)

}  // namespace backend
