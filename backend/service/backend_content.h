#pragma once
// What the service is seeded with from content/backend/ (the folder's README gives the file formats): service
// settings and currency rules, catalogues, stores and the game-wide data.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/protocol/records.h"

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

struct BackendContent {
    std::string DefaultCatalogVersion{kDefaultCatalogVersion};
    int64_t SessionLifetimeSeconds = 24 * 60 * 60;
    std::map<std::string, CurrencyRule> Currencies;  // every one of the ten codes
    std::map<std::string, Catalog> Catalogs;         // by version
    std::map<std::string, Store> Stores;             // by id
    StringMap GameData;

    const Catalog* FindCatalog(std::string_view version) const;
    const Store* FindStore(std::string_view storeId) const;
    const CurrencyRule& Currency(std::string_view code) const;
};

// Reads the folder. Throws std::runtime_error naming the file and what is wrong with it.
BackendContent LoadBackendContent(const std::string& folder);

}  // namespace backend
