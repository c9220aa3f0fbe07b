#pragma once
// Server functions: named C++ functions that run on the service for the signed-in player, inside that
// request's transaction. A function reads its argument and changes the player's account through the context;
// it fails by throwing (FunctionFailure for a failure of its own, or any error the context raises), and then
// nothing it wrote is kept and the client receives a function error with the message.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/protocol/records.h"
#include "backend/service/account_store.h"
#include "backend/service/platform_auth.h"

namespace backend {

class FunctionFailure : public std::runtime_error {
public:
    explicit FunctionFailure(const std::string& message, std::string code = "FunctionFailed")
        : std::runtime_error(message), code_(std::move(code)) {}
    const std::string& Code() const { return code_; }

private:
    std::string code_;
};

// A store purchase redeemed before, by whichever player.
struct RedeemedPurchase {
    std::string playerId;
    std::string productId;
    nlohmann::json answer;  // what the redemption answered
};

class ServerFunctionContext {
public:
    // `platform` checks what the platform's services signed; none refuses every receipt.
    ServerFunctionContext(Connection& db, const BackendContent& content, AccountStore& account,
                          const nlohmann::json& argument, std::chrono::system_clock::time_point now,
                          const PlatformAuthVerifier* platform = nullptr);

    const std::string& PlayerId() const { return account_.PlayerId(); }
    // The argument record; null when the call sent none.
    const nlohmann::json& Argument() const { return argument_; }
    bool HasArgument() const { return !argument_.is_null(); }
    std::chrono::system_clock::time_point ServerTime() const { return now_; }
    // The economy's limits of the game's rules (rules/limits.json).
    const EconomyLimits& Limits() const { return content_.Limits; }
    // Counts `amount` against a per-day limit of this player (see AccountStore::CountToday).
    int64_t CountToday(std::string_view name, int64_t amount, int64_t limit, std::string_view what) {
        return account_.CountToday(name, amount, limit, what);
    }

    std::optional<std::string> GetPlayerData(std::string_view key);
    StringMap GetAllPlayerData();
    void SetPlayerData(const StringMap& data);

    std::optional<std::string> GetReadOnlyData(std::string_view key);
    StringMap GetAllReadOnlyData();
    void SetReadOnlyData(const StringMap& data);

    std::optional<std::string> GetGameData(std::string_view key);
    void SetGameData(std::string_view key, std::string_view value);

    // The item of the default catalogue, or null.
    const CatalogItem* FindCatalogItem(std::string_view itemId) const;
    // The item a store sells, with its prices, or null.
    const StoreItem* FindStoreItem(std::string_view storeId, std::string_view itemId) const;

    // The store purchase a receipt stands for, or none when the platform's store did not sign it.
    std::optional<VerifiedStoreReceipt> VerifyStoreReceipt(std::string_view receipt) const;
    std::optional<RedeemedPurchase> FindRedeemedPurchase(std::string_view transactionId);
    // Records the transaction as this player's; it must not have been redeemed before.
    void RecordRedeemedPurchase(std::string_view transactionId, std::string_view productId,
                                const nlohmann::json& answer);
    // When this player last redeemed a store purchase of that product, or none.
    std::optional<std::chrono::system_clock::time_point> LastRedemption(std::string_view productId);

    // Removes every row that names this player, in every table (a walk over the schema); the session of
    // this request ends with it.
    void DeleteAccount();

    std::vector<ItemInstance> GetInventory();
    std::optional<ItemInstance> FindItem(std::string_view instanceId);
    // Every grant must name this player and an item of the catalogue.
    std::vector<ItemInstance> GrantItems(std::string_view catalogVersion,
                                         const std::vector<ItemGrant>& grants);
    void RevokeItem(std::string_view instanceId);
    void UpdateItemCustomData(std::string_view instanceId, const StringMap& data);

    int64_t GetBalance(std::string_view code);
    int64_t AddCurrency(std::string_view code, int64_t amount);
    int64_t SubtractCurrency(std::string_view code, int64_t amount);

    void UpdateStatistic(std::string_view name, int64_t value, std::string_view region = {});
    std::optional<int64_t> GetStatistic(std::string_view name);
    std::vector<LeaderboardEntry> GetLeaderboard(std::string_view name, std::string_view region,
                                                 int64_t startPosition, int64_t maxCount);
    std::vector<LeaderboardEntry> GetLeaderboardAroundPlayer(std::string_view name, std::string_view region,
                                                             int64_t maxCount);

private:
    Connection& db_;
    const BackendContent& content_;
    AccountStore& account_;
    const nlohmann::json& argument_;
    std::chrono::system_clock::time_point now_;
    const PlatformAuthVerifier* platform_;
};

// Returns the result record (null for none).
using ServerFunction = std::function<nlohmann::json(ServerFunctionContext&)>;
// Runs before every request of a signed-in player, in that request's transaction. In a read (`mayWrite`
// false) it only looks: it answers true when it has something to write, and the service then runs it once
// more in a write of its own before the read.
using PlayerRequestHook = std::function<bool(ServerFunctionContext&, bool mayWrite)>;

class ServerFunctionRegistry {
public:
    // A second function of the same name replaces the first.
    void Register(const std::string& name, ServerFunction function);
    // An empty function when no function has the name.
    ServerFunction Find(std::string_view name) const;
    void SetPlayerRequestHook(PlayerRequestHook hook);
    PlayerRequestHook PlayerRequestHookOf() const;
    // Player data only the server functions write: the generic player data write refuses these keys.
    void AddServerWrittenKeys(const std::vector<std::string>& keys);
    bool IsServerWritten(std::string_view key) const;

private:
    mutable std::mutex mutex_;
    PlayerRequestHook playerRequestHook_;
    std::set<std::string, std::less<>> serverWrittenKeys_;
    std::map<std::string, ServerFunction, std::less<>> functions_;
};

}  // namespace backend
