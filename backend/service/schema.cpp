#include <iterator>
#include <string>
#include <vector>

#include "engine/crypto/crypto.h"
#include "backend/service/database.h"

namespace backend {
namespace {

// Version 1. A later version adds its changes as a step from the version before, so old files are upgraded.
constexpr const char* kSchemaVersion1 = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
CREATE TABLE accounts (
    account_id TEXT PRIMARY KEY,
    display_name TEXT,
    language TEXT,
    created_at_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE sign_in_links (
    kind TEXT NOT NULL,
    external_id TEXT NOT NULL,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    PRIMARY KEY (kind, external_id)
) WITHOUT ROWID;
CREATE TABLE sessions (
    ticket_hash TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    expires_at_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_expiry ON sessions(expires_at_ms);
CREATE TABLE game_data (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE player_data (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (account_id, key)
) WITHOUT ROWID;
CREATE TABLE read_only_data (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (account_id, key)
) WITHOUT ROWID;
CREATE TABLE items (
    instance_id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    item_id TEXT NOT NULL,
    item_class TEXT NOT NULL,
    annotation TEXT NOT NULL,
    custom_data TEXT NOT NULL,
    granted_at_ms INTEGER NOT NULL
);
CREATE INDEX items_by_account ON items(account_id);
CREATE TABLE currencies (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    code TEXT NOT NULL,
    balance INTEGER NOT NULL,
    recharge_since_s INTEGER NOT NULL,
    PRIMARY KEY (account_id, code)
) WITHOUT ROWID;
CREATE TABLE statistics (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    region TEXT NOT NULL,
    updated_at_ms INTEGER NOT NULL,
    PRIMARY KEY (account_id, name)
) WITHOUT ROWID;
CREATE INDEX statistics_global ON statistics(name, value DESC, updated_at_ms, account_id);
CREATE INDEX statistics_regional ON statistics(name, region, value DESC, updated_at_ms, account_id);
CREATE TABLE push_registrations (
    account_id TEXT PRIMARY KEY REFERENCES accounts(account_id),
    device_token TEXT NOT NULL,
    confirmation_message TEXT,
    registered_at_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE player_events (
    event_id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    created_at_ms INTEGER NOT NULL
);
)sql";

// Version 2: the platform sign-in codes already used, kept until they expire so none signs in twice.
constexpr const char* kSchemaStepTo2 = R"sql(
CREATE TABLE used_platform_codes (
    nonce TEXT PRIMARY KEY,
    expires_at_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX used_platform_codes_by_expiry ON used_platform_codes(expires_at_ms);
)sql";

// Version 3: per-day counts of the economy's limits and quotas; sessions remember the sign-in they came from
// (so a new sign-in can end them); guest device ids are kept only as hashes, like tickets.
constexpr const char* kSchemaStepTo3 = R"sql(
CREATE TABLE daily_counts (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    name TEXT NOT NULL,
    day INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (account_id, name, day)
) WITHOUT ROWID;
ALTER TABLE sessions ADD COLUMN sign_in_key TEXT;
CREATE INDEX sessions_by_sign_in ON sessions(sign_in_key);
)sql";

// Version 4: the answers of server-function calls that carried a request id, so that a retry of a call
// whose answer was lost gets the same answer instead of running the function twice.
constexpr const char* kSchemaStepTo4 = R"sql(
CREATE TABLE IF NOT EXISTS function_answers (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    request_id TEXT NOT NULL,
    function_name TEXT NOT NULL,
    answer TEXT NOT NULL,
    created_at_ms INTEGER NOT NULL,
    PRIMARY KEY (account_id, request_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS function_answers_by_age ON function_answers(account_id, created_at_ms);
)sql";

// Version 5: the store purchases redeemed, one row per store transaction, with the answer the redemption
// gave, so a receipt grants once and a repeat gets the first answer again.
constexpr const char* kSchemaStepTo5 = R"sql(
CREATE TABLE IF NOT EXISTS redeemed_purchases (
    transaction_id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    product_id TEXT NOT NULL,
    answer TEXT NOT NULL,
    redeemed_at_ms INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

void HashDeviceIds(Connection& connection) {
    std::vector<std::string> deviceIds;
    {
        auto rows = connection.Query("SELECT external_id FROM sign_in_links WHERE kind = 'device'");
        while (rows.Step()) deviceIds.push_back(rows.Text(0));
    }
    for (const auto& id : deviceIds) {
        connection.Run("UPDATE sign_in_links SET external_id = ?2 WHERE kind = 'device' AND external_id = ?1", id,
                       engine::ToHex(engine::Sha256(id)));
    }
}

struct SchemaStep {
    const char* sql;
    void (*after)(Connection&);  // data changes that SQL alone cannot make, or null
};

// The steps that bring a database of version i + 1 to version i + 2.
constexpr SchemaStep kSchemaSteps[] = {
    {kSchemaStepTo2, nullptr}, {kSchemaStepTo3, HashDeviceIds}, {kSchemaStepTo4, nullptr}, {kSchemaStepTo5, nullptr}};
static_assert(std::size(kSchemaSteps) + 1 == Database::kSchemaVersion);

void Upgrade(Connection& connection, int64_t fromVersion) {
    for (int64_t version = fromVersion; version < Database::kSchemaVersion; ++version) {
        const SchemaStep& step = kSchemaSteps[version - 1];
        connection.Execute(step.sql);
        if (step.after) step.after(connection);
    }
    connection.Run("UPDATE schema_version SET version = ?1", Database::kSchemaVersion);
}

bool HasVersionTable(Connection& connection) {
    auto query =
        connection.Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    return query.Step();
}

}  // namespace

void PrepareSchema(Connection& connection) {
    if (!HasVersionTable(connection)) {
        auto anyTable = connection.Query("SELECT name FROM sqlite_master WHERE type = 'table' LIMIT 1");
        if (anyTable.Step()) {
            throw StorageError(
                "the database holds tables but no schema_version table; it is not a Korvane "
                "backend database");
        }
        connection.Execute(kSchemaVersion1);
        connection.Run("INSERT INTO schema_version (version) VALUES (?1)", 1);
        Upgrade(connection, 1);
        return;
    }
    int64_t version = 0;
    {
        auto query = connection.Query("SELECT version FROM schema_version");
        if (!query.Step()) throw StorageError("the schema_version table is empty");
        version = query.Int(0);
    }
    if (version > Database::kSchemaVersion) {
        throw StorageError("the database has schema version " + std::to_string(version) +
                           ", newer than this program's version " + std::to_string(Database::kSchemaVersion) +
                           "; refusing to open it");
    }
    if (version < 1)
        throw StorageError("the database has an invalid schema version " + std::to_string(version));
    if (version < Database::kSchemaVersion) Upgrade(connection, version);
}

}  // namespace backend
