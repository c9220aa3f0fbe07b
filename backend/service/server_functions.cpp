/*
 * Gives a server function its hold on one player's account, and keeps the table in which functions
 * are found by name. Most context methods forward to the AccountStore they were given, or to
 * database-wide reads and writes; purchase records and account deletion run their SQL here, on the
 * connection the context holds. A redemption reads the receipt, looks the transaction up and only
 * then records it, because the table takes each transaction once. The registry shares its maps,
 * key set and hook between threads under one mutex and returns copies, so that a function or hook
 * can run after the lock is released.
 */
#include "backend/service/server_functions.h"

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"

namespace backend {

// Everything but the time is kept as a reference or a plain pointer, so the connection, content,
// account, argument and verifier must outlive the context. The time is copied once, so all that a
// function does in one call carries the same moment.
ServerFunctionContext::ServerFunctionContext(Connection& db, const BackendContent& content,
                                             AccountStore& account, const nlohmann::json& argument,
                                             std::chrono::system_clock::time_point now,
                                             const PlatformAuthVerifier* platform)
    : db_(db), content_(content), account_(account), argument_(argument), now_(now), platform_(platform) {}

std::optional<std::string> ServerFunctionContext::GetPlayerData(std::string_view key) {
    return account_.ReadValue(DataScope::Player, key);
}

StringMap ServerFunctionContext::GetAllPlayerData() {
    return account_.ReadData(DataScope::Player);
}

// The registry's server-written keys are not consulted here: they bind the generic player data
// write, while a server function may set them.
void ServerFunctionContext::SetPlayerData(const StringMap& data) {
    account_.WriteData(DataScope::Player, data);
}

std::optional<std::string> ServerFunctionContext::GetReadOnlyData(std::string_view key) {
    return account_.ReadValue(DataScope::ReadOnly, key);
}

StringMap ServerFunctionContext::GetAllReadOnlyData() {
    return account_.ReadData(DataScope::ReadOnly);
}

void ServerFunctionContext::SetReadOnlyData(const StringMap& data) {
    account_.WriteData(DataScope::ReadOnly, data);
}

std::optional<std::string> ServerFunctionContext::GetGameData(std::string_view key) {
    const std::vector<std::string> keys{std::string(key)};
    auto data = ReadGameData(db_, &keys);
    // The read takes a list of keys, so one key goes in as a list of one, and a key with no value
    // shows as an empty result instead of an error.
    if (data.empty()) return std::nullopt;
    return std::move(data.begin()->second);
}

void ServerFunctionContext::SetGameData(std::string_view key, std::string_view value) {
    WriteGameData(db_, key, value);
}

const CatalogItem* ServerFunctionContext::FindCatalogItem(std::string_view itemId) const {
    // Looks only in the default catalogue version. If the content lacks that version the answer is
    // null, the same as for an unknown item.
    const Catalog* catalog = content_.FindCatalog(content_.DefaultCatalogVersion);
    return catalog ? catalog->Find(itemId) : nullptr;
}

const StoreItem* ServerFunctionContext::FindStoreItem(std::string_view storeId, std::string_view itemId) const {
    const Store* store = content_.FindStore(storeId);
    return store ? store->Find(itemId) : nullptr;
}

std::optional<VerifiedStoreReceipt> ServerFunctionContext::VerifyStoreReceipt(std::string_view receipt) const {
    return platform_ ? platform_->VerifyReceipt(receipt) : std::nullopt;
}

// Searches by transaction alone, not by player, so the row found may belong to another account;
// the returned playerId lets the caller tell the two cases apart.
std::optional<RedeemedPurchase> ServerFunctionContext::FindRedeemedPurchase(std::string_view transactionId) {
    auto row = db_.Query(
        "SELECT account_id, product_id, answer FROM redeemed_purchases WHERE transaction_id = ?1", transactionId);
    if (!row.Step()) return std::nullopt;
    // With exceptions switched off, the parser returns a discarded value for bad text, which the
    // next line turns into a function failure of our own wording.
    nlohmann::json answer = nlohmann::json::parse(row.Text(2), nullptr, false);
    if (answer.is_discarded()) throw FunctionFailure("a stored redemption answer is not JSON");
    return RedeemedPurchase{row.Text(0), row.Text(1), std::move(answer)};
}

void ServerFunctionContext::RecordRedeemedPurchase(std::string_view transactionId, std::string_view productId,
                                                   const nlohmann::json& answer) {
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count();
    // transaction_id is the table's primary key, so SQLite refuses a second row for the same
    // purchase even if the caller did not look first.
    db_.Run(
        "INSERT INTO redeemed_purchases (transaction_id, account_id, product_id, answer, redeemed_at_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        transactionId, PlayerId(), productId, answer.dump(), nowMs);
}

std::optional<std::chrono::system_clock::time_point> ServerFunctionContext::LastRedemption(
    std::string_view productId) {
    auto row = db_.Query(
        "SELECT MAX(redeemed_at_ms) FROM redeemed_purchases WHERE account_id = ?1 AND product_id = ?2",
        PlayerId(), productId);
    // MAX without GROUP BY yields one row even when nothing matches, holding NULL. The null test
    // is therefore what detects a product never redeemed; without it that case would be read as a
    // time.
    if (!row.Step() || row.IsNull(0)) return std::nullopt;
    // Reverses the conversion in RecordRedeemedPurchase: a stored 1500 becomes the moment 1.5
    // seconds after the epoch.
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(row.Int(0)));
}

void ServerFunctionContext::DeleteAccount() {
    // Every table with an account column, found in the schema itself, so a table added later is covered;
    // the table names come from the database, never from a request.
    std::vector<std::string> tables;
    {
        // Pairs every table with its columns and keeps those that have account_id, such as
        // sessions and daily_counts; used_platform_codes has no such column and stays. The names
        // are gathered first, so the schema query is finished before rows are deleted.
        auto rows = db_.Query(
            "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
            "WHERE m.type = 'table' AND c.name = 'account_id' AND m.name <> 'accounts'");
        while (rows.Step()) tables.push_back(rows.Text(0));
    }
    // SQL cannot bind a table name as a parameter, so the name is joined into the text in quotes,
    // while the player id is still bound.
    for (const std::string& table : tables)
        db_.Run("DELETE FROM \"" + table + "\" WHERE account_id = ?1", PlayerId());
    // The accounts row goes last because the other tables' account_id columns reference it; where
    // foreign keys are enforced, deleting it earlier would fail.
    db_.Run("DELETE FROM accounts WHERE account_id = ?1", PlayerId());
}

std::vector<ItemInstance> ServerFunctionContext::GetInventory() {
    return account_.Inventory();
}

std::optional<ItemInstance> ServerFunctionContext::FindItem(std::string_view instanceId) {
    return account_.FindItem(instanceId);
}

std::vector<ItemInstance> ServerFunctionContext::GrantItems(std::string_view catalogVersion,
                                                            const std::vector<ItemGrant>& grants) {
    const Catalog* catalog = content_.FindCatalog(catalogVersion);
    // Tested before the first grant, so an unknown catalogue changes nothing.
    if (!catalog) {
        throw ServiceError(ErrorCode::UnknownCatalog, "no catalogue \"" + std::string(catalogVersion) + "\"");
    }
    std::vector<ItemInstance> granted;
    // Grants are made one at a time, in order, so granted[i] answers grants[i]. If a later grant
    // throws, the earlier ones are already written, and it is the rollback of the request's
    // transaction that takes them back.
    for (const auto& grant : grants) granted.push_back(account_.GrantItem(*catalog, grant));
    return granted;
}

void ServerFunctionContext::RevokeItem(std::string_view instanceId) {
    account_.RevokeItem(instanceId);
}

void ServerFunctionContext::UpdateItemCustomData(std::string_view instanceId, const StringMap& data) {
    account_.UpdateItemCustomData(instanceId, data);
}

int64_t ServerFunctionContext::GetBalance(std::string_view code) {
    return account_.Balance(code);
}

int64_t ServerFunctionContext::AddCurrency(std::string_view code, int64_t amount) {
    return account_.AddCurrency(code, amount);
}

int64_t ServerFunctionContext::SubtractCurrency(std::string_view code, int64_t amount) {
    return account_.SubtractCurrency(code, amount);
}

void ServerFunctionContext::UpdateStatistic(std::string_view name, int64_t value, std::string_view region) {
    account_.UpdateStatistic(name, value, region);
}

std::optional<int64_t> ServerFunctionContext::GetStatistic(std::string_view name) {
    return account_.Statistic(name);
}

std::vector<LeaderboardEntry> ServerFunctionContext::GetLeaderboard(std::string_view name,
                                                                    std::string_view region,
                                                                    int64_t startPosition, int64_t maxCount) {
    return ReadLeaderboard(db_, name, region, startPosition, maxCount);
}

std::vector<LeaderboardEntry> ServerFunctionContext::GetLeaderboardAroundPlayer(std::string_view name,
                                                                                std::string_view region,
                                                                                int64_t maxCount) {
    return ReadLeaderboardAroundPlayer(db_, name, region, PlayerId(), maxCount);
}

void ServerFunctionRegistry::Register(const std::string& name, ServerFunction function) {
    std::lock_guard lock(mutex_);
    functions_[name] = std::move(function);
}

void ServerFunctionRegistry::SetPlayerRequestHook(PlayerRequestHook hook) {
    std::lock_guard lock(mutex_);
    playerRequestHook_ = std::move(hook);
}

PlayerRequestHook ServerFunctionRegistry::PlayerRequestHookOf() const {
    std::lock_guard lock(mutex_);
    return playerRequestHook_;
}

void ServerFunctionRegistry::AddServerWrittenKeys(const std::vector<std::string>& keys) {
    std::lock_guard lock(mutex_);
    // Adds to the keys already listed; repeats have no effect.
    serverWrittenKeys_.insert(keys.begin(), keys.end());
}

bool ServerFunctionRegistry::IsServerWritten(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return serverWrittenKeys_.contains(key);
}

ServerFunction ServerFunctionRegistry::Find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto found = functions_.find(name);
    // Returns a copy, so replacing the function later does not disturb a call in progress. For an
    // unknown name the result is empty, and calling it would throw std::bad_function_call, so test
    // it first.
    return found == functions_.end() ? ServerFunction() : found->second;
}

}  // namespace backend
