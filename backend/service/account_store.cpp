/*
 * Reads and writes one player's rows: profile, data, items, currencies, statistics, events and
 * push registration; free functions at the end handle game-wide data and leaderboards. Input is
 * validated before it is stored, and refusals are thrown as ServiceError. No transaction is opened
 * here, so the caller must provide one that undoes earlier writes when a later step throws. The
 * current time is fixed at construction, so all steps of a request agree on it. Currency recharge
 * is worked out when a wallet is loaded, not by a timer.
 */
#include "backend/service/account_store.h"

#include <algorithm>
#include <limits>

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"
#include "engine/crypto/crypto.h"

namespace backend {
namespace {

using namespace std::chrono;

// The queries come in pairs, one for each DataScope, because a table name cannot be passed as a
// bound parameter.
constexpr std::string_view kPlayerDataSelect =
    "SELECT key, value FROM player_data WHERE account_id = ?1 ORDER BY key";
constexpr std::string_view kReadOnlyDataSelect =
    "SELECT key, value FROM read_only_data WHERE account_id = ?1 ORDER BY key";
constexpr std::string_view kPlayerDataValue =
    "SELECT value FROM player_data WHERE account_id = ?1 AND key = ?2";
constexpr std::string_view kReadOnlyDataValue =
    "SELECT value FROM read_only_data WHERE account_id = ?1 AND key = ?2";
// excluded is the row the insert tried to add, so an existing key takes the new value.
constexpr std::string_view kPlayerDataUpsert =
    "INSERT INTO player_data (account_id, key, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kReadOnlyDataUpsert =
    "INSERT INTO read_only_data (account_id, key, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value";

// Ends in a space so that FindItem can append its WHERE clause. ReadItem and ReadItemJson read
// these columns by index, so the order here and in kInventorySelect must match theirs.
constexpr std::string_view kItemColumns =
    "SELECT instance_id, item_id, item_class, annotation, custom_data FROM items ";
constexpr std::string_view kInventorySelect =
    "SELECT instance_id, item_id, item_class, annotation, custom_data FROM items WHERE account_id = ?1 "
    "ORDER BY rowid";

ItemInstance ReadItem(const Statement& row) {
    ItemInstance item;
    item.ItemInstanceId = row.Text(0);
    item.ItemId = row.Text(1);
    item.ItemClass = row.Text(2);
    item.Annotation = row.Text(3);
    // Text that does not parse gives a discarded value, which is not an object, so the item is
    // returned with empty custom data instead of failing the whole read.
    const auto data = nlohmann::json::parse(row.Text(4), nullptr, false);
    if (data.is_object()) {
        for (const auto& [key, value] : data.items()) {
            // Custom data maps strings to strings, so members of another type are skipped.
            if (value.is_string()) item.CustomData[key] = value.get<std::string>();
        }
    }
    return item;
}

// The JSON form of ReadItem's record, ItemInstance's own keys, without the record in between.
nlohmann::json ReadItemJson(const Statement& row) {
    // Applies the same filter as ReadItem, so that both forms of an item agree: unreadable text
    // becomes an empty object and members that are not strings are removed.
    nlohmann::json data = nlohmann::json::parse(row.Text(4), nullptr, false);
    if (!data.is_object()) data = nlohmann::json::object();
    // erase returns the iterator after the removed member, so the loop steps forward either way
    // and never uses an erased one.
    for (auto value = data.begin(); value != data.end();)
        value = value->is_string() ? std::next(value) : data.erase(value);
    nlohmann::json item = nlohmann::json::object();
    item["ItemInstanceId"] = row.Text(0);
    item["ItemId"] = row.Text(1);
    item["ItemClass"] = row.Text(2);
    item["Annotation"] = row.Text(3);
    item["CustomData"] = std::move(data);
    return item;
}

// Writes the JSON object that ReadItem and ReadItemJson parse back.
std::string CustomDataText(const StringMap& data) {
    return nlohmann::json(data).dump();
}

void ValidateData(std::string_view field, const StringMap& data) {
    // The count is checked first, so an oversized map is refused before its entries are looked at.
    if (data.size() > kMaxKeysPerRequest) {
        throw ServiceError(ErrorCode::InvalidRequest,
                           "\"" + std::string(field) + "\" holds more than 100 keys");
    }
    for (const auto& [key, value] : data) {
        ValidateKey(field, key);
        ValidateValue(field, value);
    }
}

// Zero is allowed. Without this check, a negative amount would turn an addition into a subtraction
// and the reverse.
void ValidateAmount(int64_t amount) {
    if (amount < 0) {
        throw ServiceError(ErrorCode::InvalidAmount,
                           "amount " + std::to_string(amount) + " is negative; amounts must be 0 or more");
    }
}

// Expects the columns account, display name, value and region. The position comes from the caller,
// since the query does not return it.
LeaderboardEntry ReadEntry(const Statement& row, int64_t position) {
    return LeaderboardEntry{row.Text(0), row.Text(1), position, row.Int(2), row.Text(3)};
}

}  // namespace

// db and content are kept by reference and must outlive the store. now is copied and does not
// advance, so a store should not be kept beyond its request.
AccountStore::AccountStore(Connection& db, const BackendContent& content, std::string playerId,
                           system_clock::time_point now)
    : db_(db), content_(content), playerId_(std::move(playerId)), now_(now) {}

int64_t AccountStore::NowSeconds() const {
    return duration_cast<seconds>(now_.time_since_epoch()).count();
}

int64_t AccountStore::NowMs() const {
    return duration_cast<milliseconds>(now_.time_since_epoch()).count();
}

// Static, as there is no player to build a store for yet. It writes the account row and then one
// row for each currency code, so a new player starts with every initial balance in place.
std::string AccountStore::CreateAccount(Connection& db, const BackendContent& content,
                                        system_clock::time_point now) {
    const std::string playerId = engine::RandomHex(8);
    const int64_t nowMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
    db.Run("INSERT INTO accounts (account_id, created_at_ms) VALUES (?1, ?2)", playerId, nowMs);
    for (const auto code : kCurrencyCodes) {
        // Recharge times are stored in seconds and creation times in milliseconds: 1714564800123
        // ms becomes 1714564800 s.
        db.Run("INSERT INTO currencies (account_id, code, balance, recharge_since_s) VALUES (?1, ?2, ?3, ?4)",
               playerId, code, content.Currency(code).InitialBalance, nowMs / 1000);
    }
    return playerId;
}

std::string AccountStore::DisplayName() {
    auto row = db_.Query("SELECT display_name FROM accounts WHERE account_id = ?1", playerId_);
    return row.Step() ? row.Text(0) : std::string();
}

std::string AccountStore::Language() {
    auto row = db_.Query("SELECT language FROM accounts WHERE account_id = ?1", playerId_);
    return row.Step() ? row.Text(0) : std::string();
}

void AccountStore::SetDisplayName(std::string_view name) {
    // Validated first, so a refused name leaves the old one in place.
    ValidateDisplayName(name);
    db_.Run("UPDATE accounts SET display_name = ?2 WHERE account_id = ?1", playerId_, name);
}

void AccountStore::SetLanguage(std::string_view language) {
    ValidateName("Language", language, 16);
    db_.Run("UPDATE accounts SET language = ?2 WHERE account_id = ?1", playerId_, language);
}

// A null keys pointer means everything; an empty list reads nothing. Keys that are not stored are
// left out of the result rather than reported, and a key asked for twice appears once.
StringMap AccountStore::ReadData(DataScope scope, const std::vector<std::string>* keys) {
    StringMap data;
    if (!keys) {
        auto rows =
            db_.Query(scope == DataScope::Player ? kPlayerDataSelect : kReadOnlyDataSelect, playerId_);
        while (rows.Step()) data.emplace(rows.Text(0), rows.Text(1));
        return data;
    }
    if (keys->size() > kMaxKeysPerRequest) {
        throw ServiceError(ErrorCode::InvalidRequest, "\"Keys\" holds more than 100 keys");
    }
    for (const auto& key : *keys) {
        if (auto value = ReadValue(scope, key)) data.emplace(key, std::move(*value));
    }
    return data;
}

// None means the key is not stored, which differs from a key stored with an empty value.
std::optional<std::string> AccountStore::ReadValue(DataScope scope, std::string_view key) {
    auto row = db_.Query(scope == DataScope::Player ? kPlayerDataValue : kReadOnlyDataValue, playerId_, key);
    if (!row.Step()) return std::nullopt;
    return row.Text(0);
}

void AccountStore::WriteData(DataScope scope, const StringMap& data) {
    // The whole map is validated before the first row is written, so a bad entry is found before
    // anything changes.
    ValidateData("Data", data);
    for (const auto& [key, value] : data) {
        db_.Run(scope == DataScope::Player ? kPlayerDataUpsert : kReadOnlyDataUpsert, playerId_, key, value);
    }
    // The quota applies to player data only, and an empty write cannot increase what is stored.
    if (scope != DataScope::Player || data.empty()) return;
    // Checked on what is stored after the write; a refusal rolls the write back with the request.
    auto stored = db_.Query(
        "SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(key AS BLOB)) + LENGTH(CAST(value AS BLOB))), 0) "
        "FROM player_data WHERE account_id = ?1",
        playerId_);
    // An aggregate query always returns one row, so the result of Step needs no check. COALESCE
    // covers the sum over no rows, which would be NULL.
    stored.Step();
    const Quotas& quota = content_.Quota;
    // Sizes are in bytes because of the casts to BLOB; LENGTH on text counts characters. The key
    // "name" with the value "José" adds 4 + 5 = 9. Standing exactly at a limit is allowed.
    if (stored.Int(0) > quota.PlayerDataKeysPerPlayer || stored.Int(1) > quota.PlayerDataBytesPerPlayer) {
        throw ServiceError(ErrorCode::QuotaExceeded,
                           "the player data would hold " + std::to_string(stored.Int(0)) + " keys and " +
                               std::to_string(stored.Int(1)) + " bytes; a player may keep " +
                               std::to_string(quota.PlayerDataKeysPerPlayer) + " keys and " +
                               std::to_string(quota.PlayerDataBytesPerPlayer) + " bytes");
    }
}

std::vector<ItemInstance> AccountStore::Inventory() {
    std::vector<ItemInstance> items;
    auto rows = db_.Query(kInventorySelect, playerId_);
    while (rows.Step()) items.push_back(ReadItem(rows));
    return items;
}

nlohmann::json AccountStore::InventoryJson() {
    // Starts as an array so that a player without items gets [] rather than null.
    nlohmann::json items = nlohmann::json::array();
    auto rows = db_.Query(kInventorySelect, playerId_);
    while (rows.Step()) items.push_back(ReadItemJson(rows));
    return items;
}

// The account is part of the condition, so another player's item looks the same as one that does
// not exist.
std::optional<ItemInstance> AccountStore::FindItem(std::string_view instanceId) {
    auto row = db_.Query(std::string(kItemColumns) + "WHERE instance_id = ?1 AND account_id = ?2", instanceId,
                         playerId_);
    if (!row.Step()) return std::nullopt;
    return ReadItem(row);
}

// The checked way to add an item: the grant must name this store's player and an item in the
// catalogue. The item class is taken from the catalogue, as the grant is not asked for it.
ItemInstance AccountStore::GrantItem(const Catalog& catalog, const ItemGrant& grant) {
    if (grant.PlayerId != playerId_) {
        throw ServiceError(ErrorCode::NotAuthorized, "an item grant names another player");
    }
    const CatalogItem* item = catalog.Find(grant.ItemId);
    if (!item) {
        throw ServiceError(
            ErrorCode::UnknownItem,
            "item \"" + grant.ItemId + "\" is not in the catalogue \"" + catalog.CatalogVersion + "\"");
    }
    return CreateItem(*item, grant.Annotation, grant.Data);
}

// Does not look the item up, so the caller must pass one it has already found. It returns the
// record it stored, including the new instance id.
ItemInstance AccountStore::CreateItem(const CatalogItem& item, std::string_view annotation,
                                      const StringMap& customData) {
    ValidateValue("Annotation", annotation);
    ValidateData("Data", customData);
    ItemInstance instance{engine::RandomHex(8), item.ItemId, item.ItemClass, std::string(annotation),
                          customData};
    db_.Run(
        "INSERT INTO items (instance_id, account_id, item_id, item_class, annotation, custom_data, "
        "granted_at_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        instance.ItemInstanceId, playerId_, instance.ItemId, instance.ItemClass, instance.Annotation,
        CustomDataText(customData), NowMs());
    return instance;
}

void AccountStore::RevokeItem(std::string_view instanceId) {
    db_.Run("DELETE FROM items WHERE instance_id = ?1 AND account_id = ?2", instanceId, playerId_);
    // The delete serves as the ownership check too: no changed row means that this player has no
    // such item. Changes has to be read before another write replaces the count.
    if (db_.Changes() == 0) {
        throw ServiceError(ErrorCode::ItemNotFound,
                           "the player owns no item \"" + std::string(instanceId) + "\"");
    }
}

void AccountStore::UpdateItemCustomData(std::string_view instanceId, const StringMap& data) {
    auto item = FindItem(instanceId);
    if (!item) {
        throw ServiceError(ErrorCode::ItemNotFound,
                           "the player owns no item \"" + std::string(instanceId) + "\"");
    }
    // Merges into the stored data: named keys are added or replaced, the others stay, and nothing
    // is removed.
    for (const auto& [key, value] : data) item->CustomData[key] = value;
    // Checked after the merge, so the key limit applies to the combined map. With 60 stored keys,
    // 50 new ones of which 20 overlap make 90 and pass; with no overlap they make 110 and are
    // refused.
    ValidateData("Data", item->CustomData);
    db_.Run("UPDATE items SET custom_data = ?3 WHERE instance_id = ?1 AND account_id = ?2", instanceId,
            playerId_, CustomDataText(item->CustomData));
}

// Returns the wallet as it stands now, with the recharged units included but not saved. Callers
// that change the balance must pass the result to StoreWallet; for plain reads the same units are
// simply worked out again next time.
AccountStore::Wallet AccountStore::LoadWallet(std::string_view code) {
    ValidateCurrencyCode(code);
    // Used when the player has no row for this currency: nothing owned, with the interval starting
    // now.
    Wallet wallet{0, NowSeconds()};
    auto row =
        db_.Query("SELECT balance, recharge_since_s FROM currencies WHERE account_id = ?1 AND code = ?2",
                  playerId_, code);
    if (row.Step()) wallet = Wallet{row.Int(0), row.Int(1)};

    // Units that arrived since the interval began, up to the cap; the interval restarts at the last arrival.
    const CurrencyRule& rule = content_.Currency(code);
    const int64_t now = NowSeconds();
    // Nothing to add when the currency does not recharge, when the balance is at or above the cap,
    // or when the clock reads no later than the interval's start. A balance above the cap is kept,
    // not cut down.
    if (!rule.Recharges() || wallet.balance >= rule.RechargeMax || now <= wallet.sinceSeconds) return wallet;
    // With a balance of 3, a cap of 10, 300 seconds per unit, a start at 1000 and now at 1750,
    // this is 750 / 300 = 2 units.
    const int64_t units = (now - wallet.sinceSeconds) / rule.RechargeSeconds;
    // At 3100 the same wallet has earned 2100 / 300 = 7 units, all that it lacked, so it is full.
    // Comparing with the missing amount keeps a long absence from overflowing the sum.
    if (units >= rule.RechargeMax - wallet.balance) return Wallet{rule.RechargeMax, now};
    // In the example this gives a balance of 5 and a start at 1600. Moving the start by whole
    // intervals keeps the 150 seconds already waited for the next unit; setting it to now would
    // lose them.
    return Wallet{wallet.balance + units, wallet.sinceSeconds + units * rule.RechargeSeconds};
}

// Balance and start are written together. Saving a recharged balance with the old start would
// credit the same units again on the next load.
void AccountStore::StoreWallet(std::string_view code, const Wallet& wallet) {
    db_.Run(
        "INSERT INTO currencies (account_id, code, balance, recharge_since_s) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (account_id, code) DO UPDATE SET balance = excluded.balance, "
        "recharge_since_s = excluded.recharge_since_s",
        playerId_, code, wallet.balance, wallet.sinceSeconds);
}

std::map<std::string, int64_t> AccountStore::Balances() {
    std::map<std::string, int64_t> balances;
    // Each balance includes recharged units, so the player sees what could be spent now.
    for (const auto code : kCurrencyCodes) balances[std::string(code)] = LoadWallet(code).balance;
    return balances;
}

std::map<std::string, RechargeTime> AccountStore::RechargeTimes() {
    std::map<std::string, RechargeTime> times;
    for (const auto code : kCurrencyCodes) {
        const CurrencyRule& rule = content_.Currency(code);
        if (!rule.Recharges()) continue;
        const Wallet wallet = LoadWallet(code);
        // Creates the entry, so a recharging currency is listed even when it is full. The seconds
        // then keep their default value.
        RechargeTime& time = times[std::string(code)];
        time.RechargeMax = rule.RechargeMax;
        if (wallet.balance < rule.RechargeMax) {
            // LoadWallet has already taken out the whole intervals, so less than one has elapsed
            // and the result is at least 1. A start at 1600 with now at 1750 and 300 seconds per
            // unit leaves 150. The max covers a start that lies in the future.
            time.SecondsToRecharge =
                rule.RechargeSeconds - std::max<int64_t>(0, NowSeconds() - wallet.sinceSeconds);
        }
    }
    return times;
}

int64_t AccountStore::Balance(std::string_view code) {
    return LoadWallet(code).balance;
}

// The recharge cap does not limit what is added here, so a grant can lift the balance above it.
// The running interval is left as it was.
int64_t AccountStore::AddCurrency(std::string_view code, int64_t amount) {
    ValidateCurrencyCode(code);
    ValidateAmount(amount);
    Wallet wallet = LoadWallet(code);
    // Compares against the room that is left, because adding first would already overflow.
    if (amount > std::numeric_limits<int64_t>::max() - wallet.balance) {
        throw ServiceError(ErrorCode::InvalidAmount, "adding " + std::to_string(amount) + " " +
                                                         std::string(code) + " would overflow the balance");
    }
    wallet.balance += amount;
    StoreWallet(code, wallet);
    return wallet.balance;
}

int64_t AccountStore::SubtractCurrency(std::string_view code, int64_t amount) {
    ValidateCurrencyCode(code);
    ValidateAmount(amount);
    // Recharged units are included, so they can be spent even though no earlier request saved
    // them.
    Wallet wallet = LoadWallet(code);
    // Spending the exact balance is allowed and leaves 0.
    if (amount > wallet.balance) {
        throw ServiceError(ErrorCode::InsufficientFunds, "the balance of " + std::string(code) + " is " +
                                                             std::to_string(wallet.balance) + ", less than " +
                                                             std::to_string(amount));
    }
    const CurrencyRule& rule = content_.Currency(code);
    // Recharging starts when a full balance drops below its cap.
    if (rule.Recharges() && wallet.balance >= rule.RechargeMax &&
        wallet.balance - amount < rule.RechargeMax) {
        // While the wallet is full its start time goes stale, and without this reset the time
        // spent full would be paid out as units at once. With a cap of 10, going from 12 to 11
        // starts nothing, while going from 12 to 9 starts the interval now. A wallet already below
        // the cap keeps its running interval.
        wallet.sinceSeconds = NowSeconds();
    }
    wallet.balance -= amount;
    StoreWallet(code, wallet);
    return wallet.balance;
}

// The new value replaces the stored one even when it is lower. The update time changes on each
// call, and leaderboards rank the earlier time first among equal values, so sending the same score
// again can cost a place.
void AccountStore::UpdateStatistic(std::string_view name, int64_t value, std::string_view region) {
    ValidateName("StatisticName", name);
    // An empty region means not given: the update keeps the stored region instead of clearing it.
    if (!region.empty()) ValidateName("Region", region);
    db_.Run(
        "INSERT INTO statistics (account_id, name, value, region, updated_at_ms) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value, updated_at_ms = "
        "excluded.updated_at_ms, "
        "region = CASE WHEN excluded.region = '' THEN statistics.region ELSE excluded.region END",
        playerId_, name, value, region, NowMs());
}

// None when the statistic was never set, which differs from a stored 0.
std::optional<int64_t> AccountStore::Statistic(std::string_view name) {
    auto row = db_.Query("SELECT value FROM statistics WHERE account_id = ?1 AND name = ?2", playerId_, name);
    if (!row.Step()) return std::nullopt;
    return row.Int(0);
}

void AccountStore::WriteEvent(std::string_view name, const nlohmann::json& body) {
    ValidateName("EventName", name);
    std::string text;
    try {
        // dump throws on text that is not UTF-8. It is caught here so that the client learns its
        // input was at fault, rather than getting an internal error.
        text = body.dump();
    } catch (const nlohmann::json::exception&) {
        throw ServiceError(ErrorCode::InvalidRequest, "\"Body\" holds text that is not valid UTF-8");
    }
    ValidateValue("Body", text);
    const Quotas& quota = content_.Quota;
    // Both counts are charged before the event is stored. If the byte count is refused, the event
    // count has already been written, so this depends on the caller undoing the request's writes.
    CountToday("events", 1, quota.EventsPerPlayerPerDay, "player events");
    // Charges the body and the name together: the event "login" with the body {"n":1} costs 7 + 5
    // = 12 bytes.
    CountToday("event_bytes", static_cast<int64_t>(text.size() + name.size()),
               quota.EventBytesPerPlayerPerDay, "player event bytes");
    db_.Run("INSERT INTO player_events (account_id, name, body, created_at_ms) VALUES (?1, ?2, ?3, ?4)",
            playerId_, name, text, NowMs());
}

// Adds to a named daily counter, or throws and leaves it unchanged when the limit would be passed.
// Returns the new total for today.
int64_t AccountStore::CountToday(std::string_view name, int64_t amount, int64_t limit,
                                 std::string_view what) {
    // Whole days since 1970 in UTC, so counters start again at midnight UTC: 1714564800, a noon,
    // gives day 19844.
    const int64_t day = NowSeconds() / (24 * 60 * 60);
    int64_t counted = 0;
    {
        // The inner scope ends this read before the same table is written below.
        auto row =
            db_.Query("SELECT count FROM daily_counts WHERE account_id = ?1 AND name = ?2 AND day = ?3",
                      playerId_, name, day);
        if (row.Step()) counted = row.Int(0);
    }
    // With 95 of 100 used, an amount of 5 passes and 6 is refused. Subtracting from the limit
    // avoids overflow with a very large amount.
    if (amount > limit - counted) {
        throw ServiceError(ErrorCode::QuotaExceeded, std::string(what) + ": " + std::to_string(counted) +
                                                         " of " + std::to_string(limit) + " used today; " +
                                                         std::to_string(amount) +
                                                         " more would pass the limit");
    }
    // Removes the counter's earlier days, so the table does not grow with every day a player is
    // active.
    db_.Run("DELETE FROM daily_counts WHERE account_id = ?1 AND name = ?2 AND day < ?3", playerId_, name,
            day);
    // In the update, the bare count is the stored value and excluded.count the amount being added.
    db_.Run(
        "INSERT INTO daily_counts (account_id, name, day, count) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (account_id, name, day) DO UPDATE SET count = count + excluded.count",
        playerId_, name, day, amount);
    return counted + amount;
}

void AccountStore::RegisterPush(std::string_view deviceToken,
                                const std::optional<std::string>& confirmationMessage) {
    ValidateName("DeviceToken", deviceToken, 4096);
    if (confirmationMessage) ValidateValue("ConfirmationMessage", *confirmationMessage);
    // An account has one registration, so registering again replaces the earlier device along with
    // its message and time.
    db_.Run(
        "INSERT INTO push_registrations (account_id, device_token, confirmation_message, registered_at_ms) "
        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (account_id) DO UPDATE SET device_token = "
        "excluded.device_token, "
        "confirmation_message = excluded.confirmation_message, registered_at_ms = excluded.registered_at_ms",
        playerId_, deviceToken, confirmationMessage, NowMs());
}

// Follows the rules of AccountStore::ReadData for a table shared by all players: null reads
// everything, and missing keys are left out.
StringMap ReadGameData(Connection& db, const std::vector<std::string>* keys) {
    StringMap data;
    if (!keys) {
        auto rows = db.Query("SELECT key, value FROM game_data ORDER BY key");
        while (rows.Step()) data.emplace(rows.Text(0), rows.Text(1));
        return data;
    }
    if (keys->size() > kMaxKeysPerRequest) {
        throw ServiceError(ErrorCode::InvalidRequest, "\"Keys\" holds more than 100 keys");
    }
    for (const auto& key : *keys) {
        auto row = db.Query("SELECT value FROM game_data WHERE key = ?1", key);
        if (row.Step()) data.emplace(key, row.Text(0));
    }
    return data;
}

void WriteGameData(Connection& db, std::string_view key, std::string_view value) {
    // Both checks come before the write. An existing key has its value replaced.
    ValidateKey("Key", key);
    ValidateValue("Value", value);
    db.Run(
        "INSERT INTO game_data (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
        "excluded.value",
        key, value);
}

std::vector<LeaderboardEntry> ReadLeaderboard(Connection& db, std::string_view statistic,
                                              std::string_view region, int64_t startPosition,
                                              int64_t maxCount) {
    // Equal values are ordered by the earlier update and then by account id. That leaves no ties,
    // so neighbouring pages neither repeat nor skip a player while the scores stand still.
    constexpr std::string_view kGlobal =
        "SELECT s.account_id, COALESCE(a.display_name, ''), s.value, s.region FROM statistics s "
        "JOIN accounts a ON a.account_id = s.account_id WHERE s.name = ?1 "
        "ORDER BY s.value DESC, s.updated_at_ms, s.account_id LIMIT ?2 OFFSET ?3";
    // The region is ?4, after the shared parameters, so that both queries number the first three
    // alike.
    constexpr std::string_view kRegional =
        "SELECT s.account_id, COALESCE(a.display_name, ''), s.value, s.region FROM statistics s "
        "JOIN accounts a ON a.account_id = s.account_id WHERE s.name = ?1 AND s.region = ?4 "
        "ORDER BY s.value DESC, s.updated_at_ms, s.account_id LIMIT ?2 OFFSET ?3";
    std::vector<LeaderboardEntry> entries;
    auto rows = region.empty() ? db.Query(kGlobal, statistic, maxCount, startPosition)
                               : db.Query(kRegional, statistic, maxCount, startPosition, region);
    // Positions count from 0 and follow the offset: a page starting at 20 numbers its first row
    // 20, also within a region.
    int64_t position = startPosition;
    while (rows.Step()) entries.push_back(ReadEntry(rows, position++));
    return entries;
}

// Finds the player's position by counting who is ahead, then reads a page around it with
// ReadLeaderboard.
std::vector<LeaderboardEntry> ReadLeaderboardAroundPlayer(Connection& db, std::string_view statistic,
                                                          std::string_view region, std::string_view playerId,
                                                          int64_t maxCount) {
    // Stays 0 when the player has no value for this statistic, or has one in another region than
    // the one asked for; the result is then the top of the board.
    int64_t start = 0;
    auto own =
        db.Query("SELECT value, updated_at_ms, region FROM statistics WHERE account_id = ?1 AND name = ?2",
                 playerId, statistic);
    if (own.Step() && (region.empty() || own.Text(2) == region)) {
        // Has to mirror the ORDER BY in ReadLeaderboard: higher value, then earlier update, then
        // lower account id. The number of rows ahead is then the player's own position, counted
        // from 0.
        constexpr std::string_view kAhead =
            "SELECT COUNT(*) FROM statistics WHERE name = ?1 AND (value > ?2 OR (value = ?2 AND "
            "(updated_at_ms < ?3 OR (updated_at_ms = ?3 AND account_id < ?4))))";
        constexpr std::string_view kAheadInRegion =
            "SELECT COUNT(*) FROM statistics WHERE name = ?1 AND region = ?5 AND (value > ?2 OR (value = ?2 "
            "AND "
            "(updated_at_ms < ?3 OR (updated_at_ms = ?3 AND account_id < ?4))))";
        auto ahead = region.empty()
                         ? db.Query(kAhead, statistic, own.Int(0), own.Int(1), playerId)
                         : db.Query(kAheadInRegion, statistic, own.Int(0), own.Int(1), playerId, region);
        ahead.Step();
        // Puts the player in the middle of the page. With 50 ahead and a page of 11 it starts at
        // 50 - 5 = 45 and ends at 55; with 10 it starts at 46, leaving 4 above and 5 below. With 2
        // ahead and a page of 11, 2 - 5 is negative and the page starts at 0.
        start = std::max<int64_t>(0, ahead.Int(0) - (maxCount - 1) / 2);
    }
    return ReadLeaderboard(db, statistic, region, start, maxCount);
}

}  // namespace backend
