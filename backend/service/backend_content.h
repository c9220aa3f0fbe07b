#pragma once
// What the service is seeded with from content/backend/ (the folder's README gives the file formats): service
// settings and currency rules, catalogues, stores and the game-wide data.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/protocol/records.h"
#include "backend/service/game_rules.h"

namespace backend {

struct CurrencyRule {
    int64_t InitialBalance = 0;
    int64_t RechargeSeconds = 0;  // seconds per recharged unit; 0 = does not recharge
    int64_t RechargeMax = 0;      // recharging stops at this balance
    bool Recharges() const { return RechargeSeconds > 0; }
};

struct Catalog {
    std::string CatalogVersion;
    std::vector<CatalogItem> Items;
    const CatalogItem* Find(std::string_view itemId) const;
};

struct Store {
    std::string StoreId;
    std::string CatalogVersion;
    std::vector<StoreItem> Items;
    const StoreItem* Find(std::string_view itemId) const;
};

// What one player, or one client address, may store or create (settings.json "Quotas"); over a quota a
// request is refused and writes nothing.
struct Quotas {
    int64_t EventsPerPlayerPerDay = 2000;
    int64_t EventBytesPerPlayerPerDay = 4 * 1024 * 1024;
    int64_t PlayerDataKeysPerPlayer = 300;
    int64_t PlayerDataBytesPerPlayer = 4 * 1024 * 1024;
    int64_t AccountsPerAddressPerMinute = 10;
};

struct BackendContent {
    std::string DefaultCatalogVersion{kDefaultCatalogVersion};
    int64_t SessionLifetimeSeconds = 24 * 60 * 60;
    std::map<std::string, CurrencyRule> Currencies;  // every one of the ten codes
    std::map<std::string, Catalog> Catalogs;         // by version
    std::map<std::string, Store> Stores;             // by id
    StringMap GameData;
    Quotas Quota;
    EconomyLimits Limits;  // rules/limits.json

    const Catalog* FindCatalog(std::string_view version) const;
    const Store* FindStore(std::string_view storeId) const;
    const CurrencyRule& Currency(std::string_view code) const;
};

// Reads the folder. Throws std::runtime_error naming the file and what is wrong with it.
BackendContent LoadBackendContent(const std::string& folder);

}  // namespace backend
