#pragma once
// What the game calls to reach its backend. Every request takes a success action and a failure action; both
// run on the main thread, from the main-thread queue (the frame loop drains it), never inside the call
// itself. Several requests may be in flight at once and their answers may arrive in any order.
//
// A failure action receives a BackendError: either the service refused the request (Error names why) or the
// request produced no answer at all (Error == "TransportError"). A server function that fails is not a
// failure of the request: its success action receives a FunctionResult with Error set.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/client/backend_transport.h"
#include "backend/protocol/records.h"
#include "engine/core/main_thread_queue.h"

namespace backend {

struct BackendError {
    std::string Error;  // an ErrorCode
    std::string ErrorMessage;
    int HttpStatus = 0;  // 0 when nothing was answered

    bool IsTransportFailure() const;
    // One line for the log: "InsufficientFunds: the balance of CO is 5, less than 10 (HTTP 400)".
    std::string ErrorReport() const;
};

struct FunctionResult {
    std::string FunctionName;
    nlohmann::json Result;               // null when the function returned nothing
    std::optional<FunctionError> Error;  // set when the function failed; nothing it wrote was kept
    bool Repeated = false;  // the stored answer of an earlier call with the same request id

    bool Failed() const { return Error.has_value(); }
};

struct CombinedInfoRequest {
    std::string PlayerId;  // the signed-in player's id; another player's id is refused
    bool GetProfile = true;
    bool GetPlayerData = true;
    bool GetInventory = true;
    bool GetCurrencies = true;
};

// Test hook: make the next request to an operation or server function fail without reaching the service.
enum class InjectedFault {
    TransportFailure,  // no answer at all
    FunctionError,     // a server function answers with a function error; a data operation with a refusal
    AnswerLost,        // the request reaches the service and runs, but its answer never arrives
};

class BackendClient {
public:
    template <typename T>
    using Success = std::function<void(const T&)>;
    using Done = std::function<void()>;
    using Failure = std::function<void(const BackendError&)>;

    explicit BackendClient(std::shared_ptr<BackendTransport> transport,
                           engine::MainThreadQueue& queue = engine::MainThreadQueue::Main(),
                           size_t workerCount = 4);
    // Waits for requests already being sent; their answers, and those of requests not yet sent, are dropped.
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Sign-in. On success the client keeps the session and sends it with every later request.
    void SignInWithPlatform(const std::string& authCode, bool createAccount, Success<SignInResult> onSuccess,
                            Failure onFailure);
    void SignInWithDeviceId(const std::string& deviceId, bool createAccount, Success<SignInResult> onSuccess,
                            Failure onFailure);
    // Refused unless the backend runs with the developer setting that allows it.
    void SignInWithCustomId(const std::string& customId, bool createAccount, Success<SignInResult> onSuccess,
                            Failure onFailure);
    bool IsSignedIn() const;
    // The signed-in player's backend id; empty before sign-in.
    std::string PlayerId() const;

    // Data operations.
    void ReadCombined(const CombinedInfoRequest& request, Success<CombinedInfo> onSuccess, Failure onFailure);
    void ReadGameData(const std::vector<std::string>& keys, Success<StringMap> onSuccess, Failure onFailure);
    void WritePlayerData(const StringMap& data, Done onSuccess, Failure onFailure);
    // All keys when `keys` is none.
    void ReadReadOnlyData(const std::string& playerId, const std::optional<std::vector<std::string>>& keys,
                          Success<StringMap> onSuccess, Failure onFailure);
    void ReadInventory(Success<InventoryResult> onSuccess, Failure onFailure);
    void ReadServerTime(Success<std::chrono::system_clock::time_point> onSuccess, Failure onFailure);
    void WritePlayerEvent(const std::string& eventName, const nlohmann::json& body, Done onSuccess,
                          Failure onFailure);
    void WriteDisplayName(const std::string& displayName, Done onSuccess, Failure onFailure);
    void WriteProfileLanguage(const std::string& languageCode, Done onSuccess, Failure onFailure);
    void RegisterPush(const std::string& deviceToken, bool sendConfirmation,
                      const std::string& confirmationMessage, Done onSuccess, Failure onFailure);
    // The default catalogue when `catalogVersion` is empty.
    void ReadCatalogue(const std::string& catalogVersion, Success<std::vector<CatalogItem>> onSuccess,
                       Failure onFailure);
    void ReadStoreItems(const std::string& storeId, Success<std::vector<StoreItem>> onSuccess,
                        Failure onFailure);
    // `price` is the price the player was shown; a different current price is refused.
    void PurchaseWithCurrency(const std::string& storeId, const std::string& itemId,
                              const std::string& currencyCode, int64_t price,
                              Success<PurchaseResult> onSuccess, Failure onFailure);

    // Server functions. No argument at all when `argument` is none; `recordEvent` asks the backend to record
    // a player event for the call. The argument is sent with its keys in the order it holds them.
    // A non-empty `requestId` travels beside the argument: the service answers a repeat of the same id (a
    // retry after a lost answer) with the answer it gave first, without running the function again.
    void CallServerFunction(const std::string& functionName,
                            const std::optional<nlohmann::ordered_json>& argument, bool recordEvent,
                            Success<FunctionResult> onSuccess, Failure onFailure,
                            const std::string& requestId = {});

    // Statistics and leaderboards; an empty `region` is the global board (and, for an update, keeps the
    // region).
    void UpdateStatistics(const std::vector<StatisticUpdate>& statistics, const std::string& region,
                          Done onSuccess, Failure onFailure);
    void ReadLeaderboard(const std::string& statisticName, int64_t startPosition, int64_t maxCount,
                         const std::string& region, Success<std::vector<LeaderboardEntry>> onSuccess,
                         Failure onFailure);
    void ReadLeaderboardAroundPlayer(const std::string& statisticName, int64_t maxCount,
                                     const std::string& region,
                                     Success<std::vector<LeaderboardEntry>> onSuccess, Failure onFailure);

    // Test hook: the next request to `target` (an operation name such as "WritePlayerData", or a server
    // function name) fails this way instead of being sent. Faults for one target are used in the order given.
    void FailNext(const std::string& target, InjectedFault fault,
                  const std::string& message = "injected failure");

private:
    struct Session {
        std::string playerId;
        std::string ticket;
    };
    struct Job {
        std::string operation;
        nlohmann::ordered_json request;  // as written: a server function's argument keeps its key order
        std::string ticket;
        std::function<void(const TransportResponse&)> deliver;
    };
    using DataHandler = std::function<void(const nlohmann::json& data)>;

    // Sends one request; `onData` runs on the main thread with the answer's "data" object.
    void Submit(std::string_view operation, nlohmann::ordered_json request, DataHandler onData,
                Failure onFailure, const std::string& faultTarget = {});
    template <typename T>
    void SubmitFor(std::string_view operation, nlohmann::json request, std::string_view field,
                   Success<T> onSuccess, Failure onFailure);
    void SignIn(std::string_view operation, nlohmann::json request, Success<SignInResult> onSuccess,
                Failure onFailure);
    std::optional<std::pair<InjectedFault, std::string>> TakeFault(const std::string& target,
                                                                    std::string_view operation);
    static TransportResponse FaultResponse(InjectedFault fault, const std::string& message,
                                           std::string_view operation, const std::string& target);
    void WorkerLoop();

    std::shared_ptr<BackendTransport> transport_;
    engine::MainThreadQueue& queue_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
    std::map<std::string, std::deque<std::pair<InjectedFault, std::string>>, std::less<>> faults_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace backend
