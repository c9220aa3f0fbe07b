#pragma once
// The game backend: accounts, sign-in, sessions, player data, items, currencies, statistics and server
// functions over one SQLite database. Handle() serves one request in one transaction; it is safe to call from
// many threads at once. Both transports (in-process and HTTP) carry the same request and answer JSON.
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/service/backend_content.h"
#include "backend/service/clock.h"
#include "backend/service/database.h"
#include "backend/service/platform_auth.h"
#include "backend/service/server_functions.h"

namespace backend {

class AccountStore;

struct ServiceOptions {
    std::string databasePath;
    std::string contentFolder = "content/backend";
    // Developer setting: sign-in with a custom id has no secret, so it stays off in shipped builds.
    bool allowCustomIdSignIn = false;
    std::shared_ptr<const Clock> clock;                        // default: the system clock
    // Default: LocalPlatformAuthVerifier with the platform secret of the database's folder
    // (platform::LoadPlatformSecret).
    std::shared_ptr<const PlatformAuthVerifier> platformAuth;
};

// An answer: HTTP-style status and {"data": ...} on success or {"error": code, "errorMessage": text}.
struct ServiceResponse {
    int status = 200;
    nlohmann::json body;
};

class BackendService {
public:
    // Loads the content, opens the database and seeds the game-wide data. Throws std::runtime_error with a
    // clear message when either fails.
    explicit BackendService(ServiceOptions options);

    // `clientAddress` is the peer's address over HTTP (empty in-process); account creation is limited per
    // address.
    ServiceResponse Handle(std::string_view operation, std::string_view sessionTicket,
                           const nlohmann::json& request, std::string_view clientAddress = {});

    ServerFunctionRegistry& Functions() { return functions_; }
    const BackendContent& Content() const { return content_; }

    static ServiceResponse Refusal(std::string_view code, const std::string& message);

    struct RequestScope;

private:
    using Handler = nlohmann::json (BackendService::*)(RequestScope&, const nlohmann::json&);
    struct OperationEntry {
        std::string_view name;
        Handler handler;
        bool needsSession;
        bool writes;
    };
    static const OperationEntry* FindOperation(std::string_view name);

    std::string CheckSession(Connection& db, std::string_view ticket,
                             std::chrono::system_clock::time_point now);
    nlohmann::json SignIn(RequestScope& scope, std::string_view kind, const std::string& externalId,
                          const nlohmann::json& request);
    void CheckStageClearExperience(AccountStore& account, const std::string& total);
    void CountAccountCreation(std::string_view clientAddress, std::chrono::system_clock::time_point now);

    nlohmann::json SignInWithPlatform(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json SignInWithDeviceId(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json SignInWithCustomId(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadCombined(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadGameData(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json WritePlayerData(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadReadOnlyData(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadInventory(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadServerTime(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json WritePlayerEvent(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json WriteDisplayName(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json WriteProfileLanguage(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json RegisterPush(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadCatalogue(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadStoreItems(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json PurchaseWithCurrency(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json CallServerFunction(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json RunServerFunction(RequestScope& scope, const std::string& name, const nlohmann::json& argument,
                                     bool recordEvent);
    // The answer given to the player's earlier call with that request id within the last 30 days.
    std::optional<nlohmann::json> StoredAnswer(RequestScope& scope, const std::string& requestId,
                                               const std::string& functionName);
    void StoreAnswer(RequestScope& scope, const std::string& requestId, const std::string& functionName,
                     const nlohmann::json& answer);
    nlohmann::json UpdateStatistics(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadLeaderboard(RequestScope& scope, const nlohmann::json& request);
    nlohmann::json ReadLeaderboardAroundPlayer(RequestScope& scope, const nlohmann::json& request);

    ServiceOptions options_;
    BackendContent content_;
    std::unique_ptr<Database> database_;
    ServerFunctionRegistry functions_;
    std::mutex creationsMutex_;
    std::map<std::string, std::deque<std::chrono::system_clock::time_point>, std::less<>> creations_;
};

// The HTTP status that goes with an error code.
int HttpStatusFor(std::string_view errorCode);

}  // namespace backend
