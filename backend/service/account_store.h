#pragma once
// Reads and writes one player's account inside the request's transaction. Everything it touches belongs to
// the player it was made for: instance ids of other players' items are not found, and grants naming another
// player are refused. Game-wide data and leaderboards, which belong to no one player, are the free functions
// below.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/protocol/records.h"
#include "backend/service/backend_content.h"
#include "backend/service/database.h"

namespace backend {

enum class DataScope { Player, ReadOnly };

class AccountStore {
public:
    AccountStore(Connection& db, const BackendContent& content, std::string playerId,
                 std::chrono::system_clock::time_point now);

    // Creates an account with the starting balances of every currency; returns its id.
    static std::string CreateAccount(Connection& db, const BackendContent& content,
                                     std::chrono::system_clock::time_point now);

    const std::string& PlayerId() const { return playerId_; }

    std::string DisplayName();
    std::string Language();
    void SetDisplayName(std::string_view name);
    void SetLanguage(std::string_view language);

    // All keys, or only those of `keys` that exist.
    StringMap ReadData(DataScope scope, const std::vector<std::string>* keys = nullptr);
    std::optional<std::string> ReadValue(DataScope scope, std::string_view key);
    void WriteData(DataScope scope, const StringMap& data);

    std::vector<ItemInstance> Inventory();
    // The same records in their JSON form, built straight from the rows: a read that only answers with
    // them skips the copies a big inventory would cost.
    nlohmann::json InventoryJson();
    std::optional<ItemInstance> FindItem(std::string_view instanceId);
    ItemInstance GrantItem(const Catalog& catalog, const ItemGrant& grant);
    ItemInstance CreateItem(const CatalogItem& item, std::string_view annotation,
                            const StringMap& customData);
    void RevokeItem(std::string_view instanceId);
    // Sets the given keys of the item's custom data; other keys stay.
    void UpdateItemCustomData(std::string_view instanceId, const StringMap& data);

    // Balances include what has recharged up to now.
    std::map<std::string, int64_t> Balances();
    std::map<std::string, RechargeTime> RechargeTimes();
    int64_t Balance(std::string_view code);
    // Both refuse negative amounts; SubtractCurrency refuses amounts above the balance. They return the new
    // balance.
    int64_t AddCurrency(std::string_view code, int64_t amount);
    int64_t SubtractCurrency(std::string_view code, int64_t amount);

    // `region` empty keeps the region the statistic had.
    void UpdateStatistic(std::string_view name, int64_t value, std::string_view region);
    std::optional<int64_t> Statistic(std::string_view name);

    void WriteEvent(std::string_view name, const nlohmann::json& body);

    // Adds `amount` to the player's count of `name` for the current UTC day and returns the new count;
    // refuses (QuotaExceeded, naming `what`) when the count would pass `limit`.
    int64_t CountToday(std::string_view name, int64_t amount, int64_t limit, std::string_view what);
    void RegisterPush(std::string_view deviceToken, const std::optional<std::string>& confirmationMessage);

private:
    struct Wallet {
        int64_t balance = 0;
        int64_t sinceSeconds = 0;  // start of the recharge interval under way
    };
    Wallet LoadWallet(std::string_view code);
    void StoreWallet(std::string_view code, const Wallet& wallet);
    int64_t NowSeconds() const;
    int64_t NowMs() const;

    Connection& db_;
    const BackendContent& content_;
    std::string playerId_;
    std::chrono::system_clock::time_point now_;
};

StringMap ReadGameData(Connection& db, const std::vector<std::string>* keys = nullptr);
void WriteGameData(Connection& db, std::string_view key, std::string_view value);

// Board of one statistic, highest value first (ties: who reached it first); `region` empty = every region.
std::vector<LeaderboardEntry> ReadLeaderboard(Connection& db, std::string_view statistic,
                                              std::string_view region, int64_t startPosition,
                                              int64_t maxCount);
// The rows around the player's own place (from the top when the player has no value).
std::vector<LeaderboardEntry> ReadLeaderboardAroundPlayer(Connection& db, std::string_view statistic,
                                                          std::string_view region, std::string_view playerId,
                                                          int64_t maxCount);

}  // namespace backend
