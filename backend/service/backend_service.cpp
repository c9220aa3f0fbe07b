/*
 * Carries out the game's backend calls: an operation name, a session ticket and a JSON body go in,
 * an HTTP status with a JSON answer comes out. Handle looks the name up in a fixed table, opens
 * the database for reading or writing as the entry says, checks the session and passes a
 * per-request scope to the handler. Handlers refuse by throwing ServiceError, which Handle turns
 * into the error answer. Game content is loaded at construction and kept in memory, while players,
 * sessions and stored answers live in the database. A sign-in must come first, as it issues the
 * ticket the other operations need.
 */
#include "backend/service/backend_service.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"
#include "backend/service/account_store.h"
#include "backend/service/service_error.h"
#include "backend/service/validation.h"
#include "engine/core/log.h"
#include "engine/crypto/crypto.h"
#include "platform/game_services/local_auth_code.h"

namespace backend {

using nlohmann::json;
using namespace std::chrono;

// Built afresh for each pass over the database, so nothing in it outlives the connection it refers
// to. The account is filled in only for table entries that need a session; in the sign-in handlers
// it is empty.
struct BackendService::RequestScope {
    Connection& db;
    system_clock::time_point now;
    std::optional<AccountStore> account;  // set for requests that run for a signed-in player
    std::string_view clientAddress;

    // Dereferences the optional without a check, so it may be called only after Handle has filled
    // the account, never from a sign-in handler.
    AccountStore& Account() { return *account; }
};

namespace {

// RowCount's error text spells this number out, so the two must be changed together.
constexpr int64_t kMaxLeaderboardRows = 100;
// How far the platform's clock may run ahead of the service's.
constexpr seconds kPlatformClockSkew{60};
// The error text in UpdateStatistics repeats this number as well.
constexpr size_t kMaxStatisticsPerRequest = 25;
// How long the answer of a call with a request id is kept for a retry: a run's rewards may be retried days
// after the answer was lost.
constexpr milliseconds kAnswerKeptFor = hours(24 * 30);

// The game's reads send its own account id; any other id is refused.
void RequireOwnPlayer(const json& request, const std::string& playerId) {
    // The id may be left out, as the session already says whose account is meant; it is compared
    // only when the request names one.
    const auto named = OptionalString(request, "PlayerId");
    if (named && *named != playerId) {
        throw ServiceError(ErrorCode::NotAuthorized, "a player may read and write only its own account");
    }
}

// A missing region and an empty one both come back as the empty string, which skips the name
// check; a region with text in it must pass ValidateName.
std::string Region(const json& request) {
    auto region = OptionalString(request, "Region").value_or("");
    if (!region.empty()) ValidateName("Region", region);
    return region;
}

// Counts out of range are refused, not clamped: 1 and 100 pass, 0 and 101 throw. The caller's
// fallback goes through the same check, so it too must lie in that range.
int64_t RowCount(const json& request, int64_t fallback) {
    const int64_t count = OptionalInt(request, "MaxResultsCount").value_or(fallback);
    if (count < 1 || count > kMaxLeaderboardRows) {
        throw ServiceError(ErrorCode::InvalidRequest, "\"MaxResultsCount\" must be 1 to 100");
    }
    return count;
}

}  // namespace

// Codes not named here answer 400, for example PriceMismatch or UnknownStore. A new code that is
// not a plain bad request needs its own line here. An error inside a server function does not come
// this way: it travels within a 200 answer.
int HttpStatusFor(std::string_view code) {
    if (code == ErrorCode::InvalidSession || code == ErrorCode::InvalidAuthCode) return 401;
    if (code == ErrorCode::NotAuthorized || code == ErrorCode::SignInDisabled) return 403;
    if (code == ErrorCode::AccountNotFound || code == ErrorCode::UnknownOperation) return 404;
    if (code == ErrorCode::RequestTooLarge) return 413;
    if (code == ErrorCode::QuotaExceeded) return 429;
    if (code == ErrorCode::InternalError) return 500;
    return 400;
}

// Failed requests carry "error" and "errorMessage" at the top level, while successful ones put
// their result under "data", so a client can tell them apart from the body alone.
ServiceResponse BackendService::Refusal(std::string_view code, const std::string& message) {
    return ServiceResponse{HttpStatusFor(code), json{{"error", code}, {"errorMessage", message}}};
}

// The order matters: missing options are filled in first, then the content is loaded, and only
// then is the database opened. A faulty content folder therefore throws before the database is
// touched.
BackendService::BackendService(ServiceOptions options) : options_(std::move(options)) {
    if (!options_.clock) options_.clock = std::make_shared<SystemClock>();
    if (!options_.platformAuth) {
        // A bare file name has no parent path, so the current folder is used: "game.db" gives "."
        // and "data/game.db" gives "data".
        const auto folder = std::filesystem::path(options_.databasePath).parent_path();
        const auto secret =
            platform::LoadPlatformSecret(folder.empty() ? std::filesystem::path(".") : folder);
        if (!secret) throw std::runtime_error("the platform sign-in secret can be neither read nor made");
        options_.platformAuth = std::make_shared<LocalPlatformAuthVerifier>(*secret);
    }
    // Read once here, so a change to the content files takes effect when the service is next
    // constructed.
    content_ = LoadBackendContent(options_.contentFolder);
    database_ = std::make_unique<Database>(options_.databasePath);
    // The content folder is the source of the game-wide values it holds; keys it lacks keep their stored
    // values.
    database_->Write([&](Connection& db) {
        for (const auto& [key, value] : content_.GameData) WriteGameData(db, key, value);
    });
}

// Returns null for an unknown name. A found entry lives in a static table, so the pointer stays
// valid after the call.
const BackendService::OperationEntry* BackendService::FindOperation(std::string_view name) {
    // The two flags are needsSession and writes, in that order. An entry marked as not writing
    // gets its handler run through the database's Read, so a handler that changes rows must have
    // the second flag set. The array size is written out and has to be raised when an operation is
    // added.
    static const std::array<OperationEntry, 20> kOperations = {{
        {Operation::SignInWithPlatform, &BackendService::SignInWithPlatform, false, true},
        {Operation::SignInWithDeviceId, &BackendService::SignInWithDeviceId, false, true},
        {Operation::SignInWithCustomId, &BackendService::SignInWithCustomId, false, true},
        {Operation::ReadCombined, &BackendService::ReadCombined, true, false},
        {Operation::ReadGameData, &BackendService::ReadGameData, true, false},
        {Operation::WritePlayerData, &BackendService::WritePlayerData, true, true},
        {Operation::ReadReadOnlyData, &BackendService::ReadReadOnlyData, true, false},
        {Operation::ReadInventory, &BackendService::ReadInventory, true, false},
        {Operation::ReadServerTime, &BackendService::ReadServerTime, true, false},
        {Operation::WritePlayerEvent, &BackendService::WritePlayerEvent, true, true},
        {Operation::WriteDisplayName, &BackendService::WriteDisplayName, true, true},
        {Operation::WriteProfileLanguage, &BackendService::WriteProfileLanguage, true, true},
        {Operation::RegisterPush, &BackendService::RegisterPush, true, true},
        {Operation::ReadCatalogue, &BackendService::ReadCatalogue, true, false},
        {Operation::ReadStoreItems, &BackendService::ReadStoreItems, true, false},
        {Operation::PurchaseWithCurrency, &BackendService::PurchaseWithCurrency, true, true},
        {Operation::CallServerFunction, &BackendService::CallServerFunction, true, true},
        {Operation::UpdateStatistics, &BackendService::UpdateStatistics, true, true},
        {Operation::ReadLeaderboard, &BackendService::ReadLeaderboard, true, false},
        {Operation::ReadLeaderboardAroundPlayer, &BackendService::ReadLeaderboardAroundPlayer, true, false},
    }};
    for (const auto& entry : kOperations) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// The name and the shape of the body are checked before the database is opened, so those two
// refusals cost no query. From there on, failures arrive as exceptions and are turned into answers
// at the end.
ServiceResponse BackendService::Handle(std::string_view operation, std::string_view sessionTicket,
                                       const json& request, std::string_view clientAddress) {
    const OperationEntry* entry = FindOperation(operation);
    if (!entry) {
        engine::Debug::LogWarning("Backend: unknown operation \"" + std::string(operation) + "\"");
        return Refusal(ErrorCode::UnknownOperation, "no operation \"" + std::string(operation) + "\"");
    }
    if (!request.is_object()) {
        engine::Debug::LogWarning("Backend refused " + std::string(operation) +
                                  ": the request is not an object");
        return Refusal(ErrorCode::InvalidRequest, "the request must be a JSON object");
    }
    // The time is taken once and shared by all passes, so session expiry, the hook and the handler
    // judge by the same instant even when the request opens the database three times.
    const auto now = options_.clock->Now();
    try {
        json data;
        // Sign-ins run without a hook, because there is no account to give it yet.
        const PlayerRequestHook playerHook = entry->needsSession ? functions_.PlayerRequestHookOf() : nullptr;
        bool hookMustWrite = false;
        // One pass: check the session, run the hook, then the handler. With hookOnly set the pass
        // ends after the hook, which is how a read gets its pending changes written without
        // running its handler in a write.
        auto run = [&](Connection& db, bool hookOnly) {
            RequestScope scope{db, now, std::nullopt, clientAddress};
            if (entry->needsSession) {
                scope.account.emplace(db, content_, CheckSession(db, sessionTicket, now), now);
            }
            if (playerHook) {
                const json noArgument;
                ServerFunctionContext context(db, content_, scope.Account(), noArgument, now,
                                              options_.platformAuth.get());
                // The hook's second argument tells it whether it may write. In a write operation
                // it does its work on the spot and the handler follows. In a read it gets false,
                // and a true result means it has something to write, so the pass stops before the
                // handler. In the hook-only pass it gets true, and its result no longer matters.
                hookMustWrite = playerHook(context, entry->writes || hookOnly) && !entry->writes && !hookOnly;
                if (hookMustWrite || hookOnly) return;
            }
            data = (this->*entry->handler)(scope, request);
        };
        if (entry->writes) {
            database_->Write([&](Connection& db) { run(db, false); });
        } else {
            // ReadInventory, for example, takes one pass when the hook has nothing to write.
            // Otherwise it takes a read that stops early, a write for the hook alone, and a second
            // read; the session is looked up again in each of them.
            database_->Read([&](Connection& db) { run(db, false); });
            // A read that met what the hook must write: the write first, then the read on its result.
            if (hookMustWrite) {
                database_->Write([&](Connection& db) { run(db, true); });
                hookMustWrite = false;
                database_->Read([&](Connection& db) { run(db, false); });
            }
        }
        return ServiceResponse{200, json{{"data", std::move(data)}}};
    } catch (const ServiceError& e) {
        engine::Debug::LogWarning("Backend refused " + std::string(operation) + ": " + e.Code() + ": " +
                                  e.what());
        return Refusal(e.Code(), e.what());
    } catch (const std::exception& e) {
        // The exception's own text goes to the log only. The client gets a fixed sentence, as the
        // text may hold internal details such as a storage error.
        engine::Debug::LogError("Backend failed " + std::string(operation) + ": " + e.what());
        return Refusal(ErrorCode::InternalError, "the backend could not complete the request");
    }
}

// Gives the account id a ticket belongs to, or throws InvalidSession. It changes nothing, so it
// can run inside a read; expired rows are deleted by SignIn instead.
std::string BackendService::CheckSession(Connection& db, std::string_view ticket,
                                         system_clock::time_point now) {
    if (ticket.empty())
        throw ServiceError(ErrorCode::InvalidSession, "the request carries no session; sign in first");
    // The length limit keeps an oversized ticket from being hashed. It is refused in the same
    // words as an unknown ticket.
    if (ticket.size() > 128) throw ServiceError(ErrorCode::InvalidSession, "the session ticket is not valid");
    auto row = db.Query("SELECT account_id, expires_at_ms FROM sessions WHERE ticket_hash = ?1",
                        engine::ToHex(engine::Sha256(ticket)));
    if (!row.Step()) throw ServiceError(ErrorCode::InvalidSession, "the session ticket is not valid");
    // A session ends at its expiry instant, not after it: equal times are refused, which matches
    // the condition SignIn uses to delete expired rows.
    if (row.Int(1) <= duration_cast<milliseconds>(now.time_since_epoch()).count()) {
        throw ServiceError(ErrorCode::InvalidSession, "the session has expired; sign in again");
    }
    return row.Text(0);
}

// A sliding window of one minute for each address. With a limit of 10 and creations from 0:05 to
// 0:50, an eleventh at 0:55 is refused; at 1:05 the oldest drops out and there is room again. The
// times are kept in memory, apart from the database, so a restart empties them and a creation that
// fails later in the request still counts.
void BackendService::CountAccountCreation(std::string_view clientAddress, system_clock::time_point now) {
    if (clientAddress.empty()) return;  // in-process: the game on this machine
    // The map is shared by all requests and is both read and changed below, so the lock is held to
    // the end of the function.
    std::lock_guard lock(creationsMutex_);
    auto& times = creations_[std::string(clientAddress)];
    while (!times.empty() && times.front() <= now - minutes(1)) times.pop_front();
    if (static_cast<int64_t>(times.size()) >= content_.Quota.AccountsPerAddressPerMinute) {
        throw ServiceError(ErrorCode::QuotaExceeded, "this address created " + std::to_string(times.size()) +
                                                         " accounts in the last minute; try again later");
    }
    // Added before the sweep below, so this address's newest time is current and its entry, which
    // is still referred to here, is not erased.
    times.push_back(now);
    // Addresses that created nothing for a minute are forgotten.
    for (auto it = creations_.begin(); it != creations_.end();) {
        it = (!it->second.empty() && it->second.back() > now - minutes(1)) ? std::next(it)
                                                                           : creations_.erase(it);
    }
}

// The common end of the three sign-in operations. It finds the account linked to the pair of kind
// and external id, or creates one if the request allows it, then issues a new session. The callers
// must have proved or checked the external id already, since nothing here verifies it.
json BackendService::SignIn(RequestScope& scope, std::string_view kind, const std::string& externalId,
                            const json& request) {
    // Both flags are off by default: an unknown id is then an error instead of a new account, and
    // sessions from earlier sign-ins stay valid.
    const bool create = OptionalBool(request, "CreateAccount", false);
    const bool endEarlierSessions = OptionalBool(request, "EndEarlierSessions", false);
    Connection& db = scope.db;
    SignInResult result;
    auto link = db.Query("SELECT account_id FROM sign_in_links WHERE kind = ?1 AND external_id = ?2", kind,
                         externalId);
    if (link.Step()) {
        result.PlayerId = link.Text(0);
    } else if (!create) {
        throw ServiceError(ErrorCode::AccountNotFound,
                           "no account is linked to this " + std::string(kind) + " id");
    } else {
        // Counted before the account is made, so an address over its quota is refused before any
        // row is written for the account.
        CountAccountCreation(scope.clientAddress, scope.now);
        result.PlayerId = AccountStore::CreateAccount(db, content_, scope.now);
        db.Run("INSERT INTO sign_in_links (kind, external_id, account_id) VALUES (?1, ?2, ?3)", kind,
               externalId, result.PlayerId);
        result.NewlyCreated = true;
    }
    const int64_t nowMs = duration_cast<milliseconds>(scope.now.time_since_epoch()).count();
    // The sign-in a session came from, so that a later sign-in there can end it.
    const std::string signInKey = engine::ToHex(engine::Sha256(std::string(kind) + ":" + externalId));
    // Must run before the new session is inserted: that row carries the same key and would be
    // deleted with the old ones.
    if (endEarlierSessions) db.Run("DELETE FROM sessions WHERE sign_in_key = ?1", signInKey);
    // Only a hash of the ticket is stored, so the database alone cannot be used to act as a player.
    result.SessionTicket = engine::RandomHex(32);
    // Clears expired sessions of all accounts, not just this one, so the table is trimmed whenever
    // somebody signs in.
    db.Run("DELETE FROM sessions WHERE expires_at_ms <= ?1", nowMs);
    // The lifetime is in seconds and the column in milliseconds: the default of 86400 seconds adds
    // 86400000. The plain ticket leaves only in the answer and cannot be read back from this row.
    db.Run(
        "INSERT INTO sessions (ticket_hash, account_id, expires_at_ms, sign_in_key) VALUES (?1, ?2, ?3, ?4)",
        engine::ToHex(engine::Sha256(result.SessionTicket)), result.PlayerId, nowMs + content_.SessionLifetimeSeconds * 1000,
        signInKey);
    return result;
}

// Exchanges a one-time platform code for a session. The checks go from the code's validity to its
// expiry and then to its nonce, and the account is looked up under the platform's player id, not
// under anything the client states itself.
json BackendService::SignInWithPlatform(RequestScope& scope, const json& request) {
    const auto code = options_.platformAuth->Verify(RequireString(request, "AuthCode"));
    if (!code) throw ServiceError(ErrorCode::InvalidAuthCode, "the platform authorisation code is not valid");
    // A code is good for minutes and once; a later expiry than any issued code can have is not trusted
    // either, as its nonce would have to be kept that long.
    if (code->expiresAt <= scope.now)
        throw ServiceError(ErrorCode::InvalidAuthCode, "the platform authorisation code has expired");
    if (code->expiresAt > scope.now + platform::kLocalAuthCodeLifetime + kPlatformClockSkew)
        throw ServiceError(ErrorCode::InvalidAuthCode, "the platform authorisation code expires too late");
    const int64_t nowMs = duration_cast<milliseconds>(scope.now.time_since_epoch()).count();
    // A nonce has to be remembered only until its code expires, because an expired code is refused
    // above before its nonce is looked up. This keeps the table small.
    scope.db.Run("DELETE FROM used_platform_codes WHERE expires_at_ms <= ?1", nowMs);
    if (scope.db.Query("SELECT 1 FROM used_platform_codes WHERE nonce = ?1", code->nonce).Step())
        throw ServiceError(ErrorCode::InvalidAuthCode, "the platform authorisation code was already used");
    // Recorded before the sign-in goes on, so a second request with the same code finds the nonce
    // and is refused.
    scope.db.Run("INSERT INTO used_platform_codes (nonce, expires_at_ms) VALUES (?1, ?2)", code->nonce,
                 duration_cast<milliseconds>(code->expiresAt.time_since_epoch()).count());
    return SignIn(scope, "platform", code->platformPlayerId, request);
}

// The link holds the hash in place of the id, so changing how the id is hashed would cut existing
// guests off from their accounts.
json BackendService::SignInWithDeviceId(RequestScope& scope, const json& request) {
    const std::string& deviceId = RequireString(request, "DeviceId");
    ValidateName("DeviceId", deviceId, kMaxIdBytes);
    // A guest's device id is its only credential: like a ticket, only its hash is stored.
    return SignIn(scope, "device", engine::ToHex(engine::Sha256(deviceId)), request);
}

// This sign-in asks for no proof beyond the id itself, so it works only where the options allow
// it. Unlike a device id, the custom id is stored as it was sent.
json BackendService::SignInWithCustomId(RequestScope& scope, const json& request) {
    if (!options_.allowCustomIdSignIn) {
        throw ServiceError(ErrorCode::SignInDisabled,
                           "sign-in with a custom id is turned off on this backend");
    }
    const std::string& customId = RequireString(request, "CustomId");
    ValidateName("CustomId", customId, kMaxIdBytes);
    return SignIn(scope, "custom", customId, request);
}

// Parts are added only when their flag is set, so a request without flags gets little more than
// the player id. This lets the game fetch what it needs at start in one call.
json BackendService::ReadCombined(RequestScope& scope, const json& request) {
    AccountStore& account = scope.Account();
    RequireOwnPlayer(request, account.PlayerId());
    CombinedInfo info;
    info.PlayerId = account.PlayerId();
    if (OptionalBool(request, "GetProfile", false)) {
        info.DisplayName = account.DisplayName();
        info.Language = account.Language();
    }
    if (OptionalBool(request, "GetPlayerData", false)) info.PlayerData = account.ReadData(DataScope::Player);
    if (OptionalBool(request, "GetCurrencies", false)) {
        info.Currencies = account.Balances();
        info.RechargeTimes = account.RechargeTimes();
    }
    // The inventory, the bulk of the answer, goes into it straight from its rows.
    json answer = info;
    if (OptionalBool(request, "GetInventory", false)) answer["Inventory"] = account.InventoryJson();
    return answer;
}

json BackendService::ReadGameData(RequestScope& scope, const json& request) {
    const auto keys = OptionalStringList(request, "Keys");
    // A missing list is passed on as null, which keeps "no keys named" distinct from an empty
    // list. The namespace is written out because the bare name would find this member function
    // instead of the free one.
    return json{{"Data", backend::ReadGameData(scope.db, keys ? &*keys : nullptr)}};
}

json BackendService::WritePlayerData(RequestScope& scope, const json& request) {
    const StringMap data = RequireStringMap(request, "Data");
    // The whole map is checked before anything is written, so one key reserved for server
    // functions refuses the request and the other keys are not saved either.
    for (const auto& [key, value] : data) {
        if (functions_.IsServerWritten(key))
            throw ServiceError(ErrorCode::NotAuthorized, "\"" + key + "\" is written by the game's server functions only");
    }
    const EconomyLimits& limits = content_.Limits;
    // The experience total is the one value here with a limit on its amount, checked only when the
    // limits are switched on and the request contains its key.
    if (const auto experience = data.find(limits.ExperienceKey); limits.Bounded && experience != data.end()) {
        CheckStageClearExperience(scope.Account(), experience->second);
    }
    scope.Account().WriteData(DataScope::Player, data);
    return json::object();
}

// The game saves a cleared stage's experience as the new total through the generic write; any other change
// of the total goes through the server functions that earn it.
void BackendService::CheckStageClearExperience(AccountStore& account, const std::string& text) {
    const EconomyLimits& limits = content_.Limits;
    const auto total = ParseWhole(text);
    // A total that is missing or not a whole number counts as 0, so a new account's first stage is
    // measured from there.
    const int64_t stored =
        ParseWhole(account.ReadValue(DataScope::Player, limits.ExperienceKey).value_or("0")).value_or(0);
    // The comparison with the stored total comes before the subtraction, so the difference is
    // never taken for a falling total. With 1200 stored and a stage maximum of 500, 1200 to 1700
    // would pass, while 1199 and 1701 are refused. An unchanged total passes, so saving the same
    // stage twice does no harm.
    if (!total || *total < stored || *total - stored > limits.StageClearExperienceMax ||
        *total > limits.ExperienceTotalMax) {
        throw ServiceError(ErrorCode::InvalidAmount,
                           "\"" + limits.ExperienceKey +
                               "\" may only grow by a cleared stage's experience (at most " +
                               std::to_string(limits.StageClearExperienceMax) + ", up to " +
                               std::to_string(limits.ExperienceTotalMax) + "): " + std::to_string(stored) +
                               " cannot become \"" + text + "\"");
    }
}

json BackendService::ReadReadOnlyData(RequestScope& scope, const json& request) {
    AccountStore& account = scope.Account();
    RequireOwnPlayer(request, account.PlayerId());
    const auto keys = OptionalStringList(request, "Keys");
    return json{{"Data", account.ReadData(DataScope::ReadOnly, keys ? &*keys : nullptr)}};
}

// The body is ignored: the account comes from the session, so there is no player id to compare
// here.
json BackendService::ReadInventory(RequestScope& scope, const json&) {
    AccountStore& account = scope.Account();
    return InventoryResult{account.Inventory(), account.Balances(), account.RechargeTimes()};
}

json BackendService::ReadServerTime(RequestScope& scope, const json&) {
    // This is the instant at which Handle began the request, the same one that session expiry is
    // judged by.
    return json{{"Time", FormatUtcTime(scope.now)}};
}

json BackendService::WritePlayerEvent(RequestScope& scope, const json& request) {
    const std::string& name = RequireString(request, "EventName");
    scope.Account().WriteEvent(name, RequireObject(request, "Body"));
    return json::object();
}

json BackendService::WriteDisplayName(RequestScope& scope, const json& request) {
    const std::string& name = RequireString(request, "DisplayName");
    scope.Account().SetDisplayName(name);
    // Sends the name back as it was received, once the account has accepted it without throwing.
    return json{{"DisplayName", name}};
}

json BackendService::WriteProfileLanguage(RequestScope& scope, const json& request) {
    scope.Account().SetLanguage(RequireString(request, "Language"));
    return json::object();
}

json BackendService::RegisterPush(RequestScope& scope, const json& request) {
    const std::string& token = RequireString(request, "DeviceToken");
    // Three cases are kept apart: no value means no confirmation is wanted, an empty string means
    // one is wanted without a text from the client, and otherwise the client's text is passed on.
    std::optional<std::string> confirmation;
    if (OptionalBool(request, "SendConfirmation", false)) {
        confirmation = OptionalString(request, "ConfirmationMessage").value_or("");
    }
    scope.Account().RegisterPush(token, confirmation);
    return json::object();
}

// Answered from the content in memory, so the request scope is not used; the database is still
// opened for the session check.
json BackendService::ReadCatalogue(RequestScope&, const json& request) {
    const std::string version =
        OptionalString(request, "CatalogVersion").value_or(content_.DefaultCatalogVersion);
    const Catalog* catalog = content_.FindCatalog(version);
    if (!catalog) throw ServiceError(ErrorCode::UnknownCatalog, "no catalogue \"" + version + "\"");
    return json{{"CatalogVersion", catalog->CatalogVersion}, {"Catalog", catalog->Items}};
}

json BackendService::ReadStoreItems(RequestScope&, const json& request) {
    const std::string& storeId = RequireString(request, "StoreId");
    const Store* store = content_.FindStore(storeId);
    if (!store) throw ServiceError(ErrorCode::UnknownStore, "no store \"" + storeId + "\"");
    return json{
        {"StoreId", store->StoreId}, {"CatalogVersion", store->CatalogVersion}, {"Store", store->Items}};
}

// Sells one store item for virtual currency. Everything about the offer is checked first, then the
// charge and the grant follow, so a refusal on price, store or item happens before the account is
// touched.
json BackendService::PurchaseWithCurrency(RequestScope& scope, const json& request) {
    const std::string& storeId = RequireString(request, "StoreId");
    const std::string& itemId = RequireString(request, "ItemId");
    const std::string& code = RequireString(request, "VirtualCurrency");
    const int64_t price = RequireInt(request, "Price");
    ValidateCurrencyCode(code);
    if (price < 0) throw ServiceError(ErrorCode::InvalidAmount, "the price must not be negative");
    const Store* store = content_.FindStore(storeId);
    if (!store) throw ServiceError(ErrorCode::UnknownStore, "no store \"" + storeId + "\"");
    const StoreItem* storeItem = store->Find(itemId);
    if (!storeItem)
        throw ServiceError(ErrorCode::UnknownItem, "store \"" + storeId + "\" sells no \"" + itemId + "\"");
    // An item may be priced in several currencies; the one the client named must be among them,
    // even when the stated price is 0.
    const auto listed = storeItem->VirtualCurrencyPrices.find(code);
    if (listed == storeItem->VirtualCurrencyPrices.end()) {
        throw ServiceError(ErrorCode::PriceMismatch, "\"" + itemId + "\" is not sold for " + code);
    }
    // The client states the price it showed; a stale price is refused rather than charged.
    if (listed->second != price) {
        throw ServiceError(ErrorCode::PriceMismatch, "\"" + itemId + "\" costs " +
                                                         std::to_string(listed->second) + " " + code +
                                                         ", not " + std::to_string(price));
    }
    // Relies on the content being consistent: the store's catalogue version must be loaded and
    // must contain each item the store lists, as neither lookup is checked here.
    const CatalogItem* item = content_.FindCatalog(store->CatalogVersion)->Find(itemId);
    // Draws and packages grant what the server decides, in their own functions; bought here they would
    // take the price and grant nothing.
    if (item->ItemClass == "Gacha" || item->ItemClass == "Package_Part" || item->ItemClass == "Package_Pilot") {
        throw ServiceError(ErrorCode::InvalidRequest, "\"" + itemId + "\" is bought with its server function");
    }
    AccountStore& account = scope.Account();
    // An item paid with a rewarded ad costs nothing here: the day's draws are what bounds it.
    if (const auto ad = content_.Limits.AdDrawsPerDay.find(itemId);
        ad != content_.Limits.AdDrawsPerDay.end()) {
        // The "ad:" prefix gives these draws a daily counter name of their own, separate for each
        // item. The count comes before the charge and the grant.
        account.CountToday("ad:" + itemId, 1, ad->second, "ad-paid draws of \"" + itemId + "\"");
    }
    account.SubtractCurrency(code, price);
    PurchaseResult result;
    // A catalogue item with bundled currencies is a currency pack: its amounts are added to the
    // balances and the answer lists no items. Anything else becomes one new item in the inventory,
    // which is listed in the answer.
    if (!item->BundledCurrencies.empty()) {
        for (const auto& [bundled, amount] : item->BundledCurrencies) account.AddCurrency(bundled, amount);
    } else {
        result.Items.push_back(account.CreateItem(*item, "", {}));
    }
    return result;
}

// Runs a named server function, at most once for a given request id while its answer is kept. A
// client that lost the answer repeats the call with the same id and gets the stored one; without
// an id each call runs the function again.
json BackendService::CallServerFunction(RequestScope& scope, const json& request) {
    const std::string& name = RequireString(request, "FunctionName");
    ValidateName("FunctionName", name);
    const auto requestId = OptionalString(request, "RequestId");
    if (requestId) ValidateName("RequestId", *requestId, kMaxIdBytes);
    const auto argumentEntry = request.find("FunctionArgument");
    // A missing argument reaches the function as JSON null, the same as one sent as null.
    const json argument = argumentEntry == request.end() ? json() : *argumentEntry;
    const bool recordEvent = OptionalBool(request, "RecordEvent", false);

    if (requestId) {
        if (auto stored = StoredAnswer(scope, *requestId, name)) return std::move(*stored);
    }
    json answer = RunServerFunction(scope, name, argument, recordEvent);
    // Answers that contain an "Error" are stored too, so repeating a failed call under the same id
    // returns the same failure. Trying again for real takes a new id.
    if (requestId) StoreAnswer(scope, *requestId, name, answer);
    return answer;
}

// Returns nothing when the id is new to this account or its answer is too old, and the caller then
// runs the function. Ids are looked up per account, so two players may use the same one.
std::optional<json> BackendService::StoredAnswer(RequestScope& scope, const std::string& requestId,
                                                 const std::string& functionName) {
    // Thirty days are 2592000000 milliseconds. A row exactly that old no longer counts here, and
    // StoreAnswer deletes it under the matching condition.
    const int64_t oldest = duration_cast<milliseconds>(scope.now.time_since_epoch() - kAnswerKeptFor).count();
    auto row = scope.db.Query(
        "SELECT function_name, answer FROM function_answers WHERE account_id = ?1 AND request_id = ?2 AND "
        "created_at_ms > ?3",
        scope.Account().PlayerId(), requestId, oldest);
    if (!row.Step()) return std::nullopt;
    // An id belongs to the function it was first used for, since another function's answer would
    // mislead the caller. The argument is not compared: the same id with a different argument
    // still gets the first answer.
    if (row.Text(0) != functionName) {
        throw ServiceError(ErrorCode::InvalidRequest, "the request id \"" + requestId +
                                                          "\" was already used for " + row.Text(0));
    }
    engine::Debug::Log("Backend: " + functionName + " " + requestId + " was answered before; sending that answer");
    // Marked, so a client that rebuilt the call after losing its state knows the call had been applied.
    json answer = json::parse(row.Text(1));
    // Set on the copy being sent; the stored answer stays without the mark.
    answer["Repeated"] = true;
    return answer;
}

void BackendService::StoreAnswer(RequestScope& scope, const std::string& requestId,
                                 const std::string& functionName, const json& answer) {
    const int64_t nowMs = duration_cast<milliseconds>(scope.now.time_since_epoch()).count();
    const int64_t oldest = duration_cast<milliseconds>(scope.now.time_since_epoch() - kAnswerKeptFor).count();
    const std::string& playerId = scope.Account().PlayerId();
    // Trims this account's old answers only; those of other accounts wait until they store one
    // themselves.
    scope.db.Run("DELETE FROM function_answers WHERE account_id = ?1 AND created_at_ms <= ?2", playerId, oldest);
    // The row is inserted only if the account still exists, so a function that removed the account
    // leaves no answer behind for it.
    scope.db.Run(
        "INSERT OR REPLACE INTO function_answers (account_id, request_id, function_name, answer, created_at_ms) "
        "SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS (SELECT 1 FROM accounts WHERE account_id = ?1)",
        playerId, requestId, functionName, answer.dump(), nowMs);
}

// Failures of the function become an "Error" entry in the answer and not an exception, so Handle
// finishes the request normally with status 200 and the answer can be stored for a retry.
json BackendService::RunServerFunction(RequestScope& scope, const std::string& name, const json& argument,
                                       bool recordEvent) {
    json answer{{"FunctionName", name}};
    const ServerFunction function = functions_.Find(name);
    if (!function) {
        engine::Debug::LogWarning("Backend: no server function \"" + name + "\"");
        answer["Error"] = FunctionError{std::string(FunctionErrorCode::UnknownFunction),
                                        "no server function \"" + name + "\""};
        return answer;
    }
    // The function's writes sit in a savepoint so that a failure takes back exactly what the function did.
    std::optional<FunctionError> error;
    scope.db.Execute("SAVEPOINT server_function");
    try {
        ServerFunctionContext context(scope.db, content_, scope.Account(), argument, scope.now,
                                      options_.platformAuth.get());
        json result = function(context);
        // A function that returns null has nothing to report, so the answer then has no
        // "FunctionResult" at all.
        if (!result.is_null()) answer["FunctionResult"] = std::move(result);
    } catch (const FunctionFailure& e) {
        error = FunctionError{e.Code(), e.what()};
    } catch (const ServiceError& e) {
        error = FunctionError{e.Code(), e.what()};
    } catch (const StorageError&) {
        // A failure of the database itself is passed on instead of being answered as the
        // function's error. It leaves the enclosing write as an exception, and neither the
        // rollback nor the release below is attempted.
        throw;
    } catch (const std::exception& e) {
        error = FunctionError{std::string(FunctionErrorCode::FunctionFailed), e.what()};
    }
    if (error) {
        // Rolling back to a savepoint undoes the changes made since but leaves the savepoint open,
        // so the release below is needed on this path as well as on success.
        scope.db.Execute("ROLLBACK TO server_function");
        engine::Debug::LogWarning("Server function " + name + " failed: " + error->Error + ": " +
                                  error->Message);
        answer.erase("FunctionResult");
        answer["Error"] = *error;
    }
    scope.db.Execute("RELEASE server_function");
    // Written after the savepoint is released and only on success. The event holds the function's
    // name, not its argument or result.
    if (recordEvent && !error) scope.Account().WriteEvent(name, json{{"FunctionName", name}});
    return answer;
}


json BackendService::UpdateStatistics(RequestScope& scope, const json& request) {
    const auto entries = request.find("Statistics");
    if (entries == request.end() || !entries->is_array() || entries->empty() ||
        entries->size() > kMaxStatisticsPerRequest) {
        throw ServiceError(ErrorCode::InvalidRequest, "\"Statistics\" must be a list of 1 to 25 statistics");
    }
    // One region applies to all statistics in the request.
    const std::string region = Region(request);
    for (const auto& entry : *entries) {
        if (!entry.is_object())
            throw ServiceError(ErrorCode::InvalidRequest, "every statistic must be an object");
        const std::string& name = RequireString(entry, "StatisticName");
        const int64_t value = RequireInt(entry, "Value");
        const EconomyLimits& limits = content_.Limits;
        if (limits.Bounded) {
            ValidateName("StatisticName", name);
            // A statistic the player does not have yet counts as 0, so its first value is held to
            // the same step limit. The previous value is read again for each entry in the list.
            const int64_t previous = scope.Account().Statistic(name).value_or(0);
            // The smaller value is subtracted from the larger, so a fall is limited just like a
            // rise. With a step limit of 1000 and a previous value of 5000, anything from 4000 to
            // 6000 passes.
            const bool within = value >= previous ? value - previous <= limits.StatisticStepMax
                                                  : previous - value <= limits.StatisticStepMax;
            if (!within) {
                throw ServiceError(ErrorCode::InvalidAmount,
                                   "\"" + name + "\" may move by at most " +
                                       std::to_string(limits.StatisticStepMax) + " in one update, not from " +
                                       std::to_string(previous) + " to " + std::to_string(value));
            }
        }
        scope.Account().UpdateStatistic(name, value, region);
    }
    return json::object();
}

// Without further settings this reads 10 rows from position 0. The region and row count are
// checked while the arguments are evaluated, so a bad one throws before the query.
json BackendService::ReadLeaderboard(RequestScope& scope, const json& request) {
    const std::string& name = RequireString(request, "StatisticName");
    ValidateName("StatisticName", name);
    const int64_t start = OptionalInt(request, "StartPosition").value_or(0);
    if (start < 0) throw ServiceError(ErrorCode::InvalidRequest, "\"StartPosition\" must not be negative");
    return json{{"Leaderboard",
                 backend::ReadLeaderboard(scope.db, name, Region(request), start, RowCount(request, 10))}};
}

// The player in question is the one signed in; the request has no say in whose surroundings are
// read. The row count defaults to 10 and has the same bounds as in ReadLeaderboard.
json BackendService::ReadLeaderboardAroundPlayer(RequestScope& scope, const json& request) {
    const std::string& name = RequireString(request, "StatisticName");
    ValidateName("StatisticName", name);
    return json{{"Leaderboard",
                 backend::ReadLeaderboardAroundPlayer(scope.db, name, Region(request),
                                                      scope.Account().PlayerId(), RowCount(request, 10))}};
}

}  // namespace backend
