/*
 * Sends the game's backend requests without blocking the caller. A request method builds a JSON
 * body and hands it to Submit, which queues a job under a lock; a worker thread sends it through
 * the transport and posts the response to the main-thread queue, where a handler turns it into a
 * typed result or a BackendError. Callbacks therefore run when that queue is drained, not inside
 * the call. The session and the injected faults have no lock, so calls belong on the thread that
 * drains the queue.
 */
#include "backend/client/backend_client.h"

#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"

namespace backend {

using nlohmann::json;

namespace {

// For answers that arrived with status 200 but do not have the expected shape. They get the
// transport error code, so IsTransportFailure is true for them as well.
BackendError UnreadableAnswer(const std::string& why) {
    return BackendError{std::string(ErrorCode::TransportError), "unreadable answer: " + why, 200};
}

// Reads a transport response: the "data" object, or the error that takes its place.
const json* AnswerData(const TransportResponse& response, BackendError& error) {
    // Nothing came back, so the body is not looked at; the transport's own failure text becomes
    // the message.
    if (!response.delivered) {
        error = BackendError{std::string(ErrorCode::TransportError), response.failure, response.status};
        return nullptr;
    }
    const json& body = response.body;
    if (response.status == 200 && body.is_object()) {
        const auto data = body.find("data");
        // The pointer leads into response.body, so it is good only while the response lives. A 200
        // whose data is missing or not an object falls through to the error cases below.
        if (data != body.end() && data->is_object()) return &*data;
    }
    // The service's own error code is kept whatever the HTTP status, which lets callers tell a
    // refusal from a lost connection.
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
        error = BackendError{body["error"].get<std::string>(), body.value("errorMessage", std::string()),
                             response.status};
        return nullptr;
    }
    error = BackendError{std::string(ErrorCode::TransportError),
                         "unexpected answer (HTTP " + std::to_string(response.status) + ")", response.status};
    return nullptr;
}

}  // namespace

// Goes by the code, not the status: a 500 that carries the service's own error is not a transport
// failure, while a 200 that cannot be read is.
bool BackendError::IsTransportFailure() const {
    return Error == ErrorCode::TransportError;
}

std::string BackendError::ErrorReport() const {
    std::string report = Error + ": " + ErrorMessage;
    // Status 0 stands for no HTTP answer and is left out; a status of 500 adds " (HTTP 500)" to
    // the end.
    if (HttpStatus != 0) report += " (HTTP " + std::to_string(HttpStatus) + ")";
    return report;
}

BackendClient::BackendClient(std::shared_ptr<BackendTransport> transport, engine::MainThreadQueue& queue,
                             size_t workerCount)
    : transport_(std::move(transport)), queue_(queue) {
    // With no workers the queued jobs would wait forever, so 0 is raised to 1.
    if (workerCount == 0) workerCount = 1;
    for (size_t i = 0; i < workerCount; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

// Jobs still queued are dropped and neither of their callbacks runs. A request already being sent
// is finished and its response posted, so the joins can take as long as the slowest Send.
BackendClient::~BackendClient() {
    {
        std::lock_guard lock(jobsMutex_);
        // Set under the lock so that a worker between its check and its wait cannot miss the
        // change and sleep through the notify, which would hang the join.
        stopping_ = true;
        jobs_.clear();
    }
    jobsReady_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void BackendClient::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            // The condition is checked again on each wake-up, so a spurious one, or a job already
            // taken by another worker, just leads back to waiting.
            jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Sending happens outside the lock, so other workers and Submit are not held up meanwhile.
        // With several workers, answers can arrive in a different order than the requests were
        // submitted.
        TransportResponse response;
        try {
            response = transport_->Send(job.operation, job.ticket, job.request);
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the whole process, so it becomes
            // an undelivered response and reaches onFailure.
            response = TransportResponse{false, 0, {}, std::string("the transport failed: ") + e.what()};
        }
        queue_.Post(
            [deliver = std::move(job.deliver), response = std::move(response)] { deliver(response); });
    }
}

// Looks for a fault under the exact target first, then under the operation: one set for a server
// function's name is used before one set for CallServerFunction as a whole. Each match uses up one
// fault, oldest first.
std::optional<std::pair<InjectedFault, std::string>> BackendClient::TakeFault(const std::string& target,
                                                                             std::string_view operation) {
    auto found = faults_.find(target);
    if (found == faults_.end()) found = faults_.find(operation);
    if (found == faults_.end()) return std::nullopt;
    auto fault = found->second.front();
    found->second.pop_front();
    // A list that has run empty is removed, so an entry that is found has at least one fault and
    // front() is valid.
    if (found->second.empty()) faults_.erase(found);
    return fault;
}

// Builds the response a fault stands for. Faults other than FunctionError look undelivered, with
// status 0. For CallServerFunction, a FunctionError is a delivered 200 with the error inside its
// data, so it arrives through onSuccess in result.Error; other operations have no such place for
// it and get a 500 instead.
TransportResponse BackendClient::FaultResponse(InjectedFault fault, const std::string& message,
                                               std::string_view operation, const std::string& target) {
    if (fault != InjectedFault::FunctionError) return TransportResponse{false, 0, {}, message};
    if (operation == Operation::CallServerFunction) {
        const json error = FunctionError{"FunctionFailed", message};
        return TransportResponse{true, 200, json{{"data", {{"FunctionName", target}, {"Error", error}}}}, {}};
    }
    return TransportResponse{
        true, 500, json{{"error", ErrorCode::InternalError}, {"errorMessage", message}}, {}};
}

// Faults add up: three calls with the same target fail the next three matching requests, in the
// order given.
void BackendClient::FailNext(const std::string& target, InjectedFault fault, const std::string& message) {
    faults_[target].emplace_back(fault, message);
}

// Wraps both handlers into one function of the response, applies a waiting fault, then queues the
// job. onFailure may be empty, but onData is called unchecked and has to hold a function.
void BackendClient::Submit(std::string_view operation, nlohmann::ordered_json request, DataHandler onData,
                           Failure onFailure, const std::string& faultTarget) {
    std::function<void(const TransportResponse&)> deliver = [onData = std::move(onData),
                                                             onFailure = std::move(onFailure)](
                                                                const TransportResponse& response) {
        BackendError error;
        const json* data = AnswerData(response, error);
        if (!data) {
            if (onFailure) onFailure(error);
            return;
        }
        onData(*data);
    };
    const std::string target = faultTarget.empty() ? std::string(operation) : faultTarget;
    if (auto fault = TakeFault(target, operation)) {
        auto response = FaultResponse(fault->first, fault->second, operation, target);
        // Except for AnswerLost, the request does not reach the transport. The made-up response
        // still goes through the queue, so the failure arrives after this call has returned, as a
        // real one would.
        if (fault->first != InjectedFault::AnswerLost) {
            queue_.Post([deliver = std::move(deliver), response = std::move(response)] { deliver(response); });
            return;
        }
        // The request still goes out; whatever the service answers is dropped for the failure.
        deliver = [deliver = std::move(deliver), response = std::move(response)](const TransportResponse&) {
            deliver(response);
        };
    }
    {
        std::lock_guard lock(jobsMutex_);
        // The ticket is read here rather than on the worker, so workers stay away from the
        // session. A request submitted before a sign-in has been answered carries the ticket held
        // at that moment, not the new one.
        jobs_.push_back(
            Job{std::string(operation), std::move(request), session_->ticket, std::move(deliver)});
    }
    jobsReady_.notify_one();
}

// Submits a request and converts the answer to T, from the whole data object when field is empty,
// else from that member. A missing member or a wrong type throws inside the try and ends in
// onFailure. The handler keeps field as a view, so its text has to outlive the request; the
// callers here pass string literals.
template <typename T>
void BackendClient::SubmitFor(std::string_view operation, json request, std::string_view field,
                              Success<T> onSuccess, Failure onFailure) {
    // onFailure is copied here because there are two ways to fail: this handler reports unreadable
    // data, and Submit reports undelivered or refused requests.
    auto onData = [onSuccess = std::move(onSuccess), onFailure, field](const json& data) {
        T value;
        try {
            value = (field.empty() ? data : data.at(field)).template get<T>();
        } catch (const json::exception& e) {
            if (onFailure) onFailure(UnreadableAnswer(e.what()));
            return;
        }
        // Called outside the try, so a JSON exception thrown by the caller's own handler is not
        // reported as an unreadable answer.
        if (onSuccess) onSuccess(value);
    };
    Submit(operation, std::move(request), std::move(onData), std::move(onFailure));
}

namespace {

// Adapts a callback without arguments to SubmitFor<json>. Converting to json accepts whatever
// members the data has, so only a failed request or an answer without a data object leads to
// onFailure.
BackendClient::Success<json> Ignoring(BackendClient::Done onSuccess) {
    return [onSuccess = std::move(onSuccess)](const json&) {
        if (onSuccess) onSuccess();
    };
}

}  // namespace

// Shared by the three sign-in methods, which differ in the operation and the name of the
// credential they send. A failed sign-in leaves the session as it was.
void BackendClient::SignIn(std::string_view operation, json request, Success<SignInResult> onSuccess,
                           Failure onFailure) {
    // The handler holds the session rather than this, so it does not reach into the client when it
    // runs from the queue.
    auto session = session_;
    auto keep = [session, onSuccess = std::move(onSuccess)](const SignInResult& result) {
        // The session is filled before onSuccess runs, so that callback can submit requests with
        // the new ticket straight away.
        session->playerId = result.PlayerId;
        session->ticket = result.SessionTicket;
        if (onSuccess) onSuccess(result);
    };
    SubmitFor<SignInResult>(operation, std::move(request), "", std::move(keep), std::move(onFailure));
}

void BackendClient::SignInWithPlatform(const std::string& authCode, bool createAccount,
                                       Success<SignInResult> onSuccess, Failure onFailure) {
    SignIn(Operation::SignInWithPlatform, {{"AuthCode", authCode}, {"CreateAccount", createAccount}},
           std::move(onSuccess), std::move(onFailure));
}

void BackendClient::SignInWithDeviceId(const std::string& deviceId, bool createAccount,
                                       Success<SignInResult> onSuccess, Failure onFailure) {
    SignIn(Operation::SignInWithDeviceId, {{"DeviceId", deviceId}, {"CreateAccount", createAccount}},
           std::move(onSuccess), std::move(onFailure));
}

void BackendClient::SignInWithCustomId(const std::string& customId, bool createAccount,
                                       Success<SignInResult> onSuccess, Failure onFailure) {
    SignIn(Operation::SignInWithCustomId, {{"CustomId", customId}, {"CreateAccount", createAccount}},
           std::move(onSuccess), std::move(onFailure));
}

// Looks only at the ticket held locally and asks the service nothing, so it turns true once the
// sign-in answer has been handled, not when the request is sent.
bool BackendClient::IsSignedIn() const {
    return !session_->ticket.empty();
}

std::string BackendClient::PlayerId() const {
    return session_->playerId;
}

void BackendClient::ReadCombined(const CombinedInfoRequest& request, Success<CombinedInfo> onSuccess,
                                 Failure onFailure) {
    json body{{"PlayerId", request.PlayerId},
              {"GetProfile", request.GetProfile},
              {"GetPlayerData", request.GetPlayerData},
              {"GetInventory", request.GetInventory},
              {"GetCurrencies", request.GetCurrencies}};
    // The empty field name makes the whole data object the CombinedInfo; the flags above go to the
    // service as they are.
    SubmitFor<CombinedInfo>(Operation::ReadCombined, std::move(body), "", std::move(onSuccess),
                            std::move(onFailure));
}

void BackendClient::ReadGameData(const std::vector<std::string>& keys, Success<StringMap> onSuccess,
                                 Failure onFailure) {
    SubmitFor<StringMap>(Operation::ReadGameData, {{"Keys", keys}}, "Data", std::move(onSuccess),
                         std::move(onFailure));
}

void BackendClient::WritePlayerData(const StringMap& data, Done onSuccess, Failure onFailure) {
    SubmitFor<json>(Operation::WritePlayerData, {{"Data", data}}, "", Ignoring(std::move(onSuccess)),
                    std::move(onFailure));
}

void BackendClient::ReadReadOnlyData(const std::string& playerId,
                                     const std::optional<std::vector<std::string>>& keys,
                                     Success<StringMap> onSuccess, Failure onFailure) {
    json body{{"PlayerId", playerId}};
    // No list and an empty list are different requests: nullopt leaves "Keys" out, while an empty
    // vector sends "Keys": [].
    if (keys) body["Keys"] = *keys;
    SubmitFor<StringMap>(Operation::ReadReadOnlyData, std::move(body), "Data", std::move(onSuccess),
                         std::move(onFailure));
}

void BackendClient::ReadInventory(Success<InventoryResult> onSuccess, Failure onFailure) {
    // json::object() sends {}; a default-made json would be null.
    SubmitFor<InventoryResult>(Operation::ReadInventory, json::object(), "", std::move(onSuccess),
                               std::move(onFailure));
}

// Uses Submit directly because the time comes as text that needs ParseUtcTime, not a plain JSON
// conversion. A missing "Time", one that is not a string and one that does not parse all become
// nullopt and end in onFailure.
void BackendClient::ReadServerTime(Success<std::chrono::system_clock::time_point> onSuccess,
                                   Failure onFailure) {
    auto onData = [onSuccess = std::move(onSuccess), onFailure](const json& data) {
        const auto time = data.contains("Time") && data["Time"].is_string()
                              ? ParseUtcTime(data["Time"].get<std::string>())
                              : std::nullopt;
        if (!time) {
            if (onFailure) onFailure(UnreadableAnswer("no server time"));
            return;
        }
        if (onSuccess) onSuccess(*time);
    };
    Submit(Operation::ReadServerTime, json::object(), std::move(onData), std::move(onFailure));
}

void BackendClient::WritePlayerEvent(const std::string& eventName, const json& body, Done onSuccess,
                                     Failure onFailure) {
    SubmitFor<json>(Operation::WritePlayerEvent, {{"EventName", eventName}, {"Body", body}}, "",
                    Ignoring(std::move(onSuccess)), std::move(onFailure));
}

void BackendClient::WriteDisplayName(const std::string& displayName, Done onSuccess, Failure onFailure) {
    SubmitFor<json>(Operation::WriteDisplayName, {{"DisplayName", displayName}}, "",
                    Ignoring(std::move(onSuccess)), std::move(onFailure));
}

void BackendClient::WriteProfileLanguage(const std::string& languageCode, Done onSuccess, Failure onFailure) {
    SubmitFor<json>(Operation::WriteProfileLanguage, {{"Language", languageCode}}, "",
                    Ignoring(std::move(onSuccess)), std::move(onFailure));
}

void BackendClient::RegisterPush(const std::string& deviceToken, bool sendConfirmation,
                                 const std::string& confirmationMessage, Done onSuccess, Failure onFailure) {
    json body{{"DeviceToken", deviceToken},
              {"SendConfirmation", sendConfirmation},
              {"ConfirmationMessage", confirmationMessage}};
    SubmitFor<json>(Operation::RegisterPush, std::move(body), "", Ignoring(std::move(onSuccess)),
                    std::move(onFailure));
}

void BackendClient::ReadCatalogue(const std::string& catalogVersion,
                                  Success<std::vector<CatalogItem>> onSuccess, Failure onFailure) {
    // Starts as an empty object so that the request is still {} rather than null when no version
    // is given.
    json body = json::object();
    if (!catalogVersion.empty()) body["CatalogVersion"] = catalogVersion;
    SubmitFor<std::vector<CatalogItem>>(Operation::ReadCatalogue, std::move(body), "Catalog",
                                        std::move(onSuccess), std::move(onFailure));
}

void BackendClient::ReadStoreItems(const std::string& storeId, Success<std::vector<StoreItem>> onSuccess,
                                   Failure onFailure) {
    SubmitFor<std::vector<StoreItem>>(Operation::ReadStoreItems, {{"StoreId", storeId}}, "Store",
                                      std::move(onSuccess), std::move(onFailure));
}

void BackendClient::PurchaseWithCurrency(const std::string& storeId, const std::string& itemId,
                                         const std::string& currencyCode, int64_t price,
                                         Success<PurchaseResult> onSuccess, Failure onFailure) {
    json body{{"StoreId", storeId}, {"ItemId", itemId}, {"VirtualCurrency", currencyCode}, {"Price", price}};
    SubmitFor<PurchaseResult>(Operation::PurchaseWithCurrency, std::move(body), "", std::move(onSuccess),
                              std::move(onFailure));
}

void BackendClient::CallServerFunction(const std::string& functionName,
                                       const std::optional<nlohmann::ordered_json>& argument,
                                       bool recordEvent, Success<FunctionResult> onSuccess,
                                       Failure onFailure, const std::string& requestId) {
    nlohmann::ordered_json body{{"FunctionName", functionName}, {"RecordEvent", recordEvent}};
    if (!requestId.empty()) body["RequestId"] = requestId;
    // An absent argument is left out, while one that holds a JSON null is sent as null. The
    // ordered type keeps the members in the order the caller wrote them.
    if (argument) body["FunctionArgument"] = *argument;
    auto onData = [onSuccess = std::move(onSuccess), onFailure](const json& data) {
        FunctionResult result;
        try {
            result.FunctionName = data.at("FunctionName").get<std::string>();
            // Result, Error and Repeated are optional and keep their defaults when absent; only a
            // missing FunctionName makes the answer unreadable.
            if (data.contains("FunctionResult")) result.Result = data["FunctionResult"];
            if (data.contains("Error")) result.Error = data["Error"].get<FunctionError>();
            result.Repeated = data.value("Repeated", false);
        } catch (const json::exception& e) {
            if (onFailure) onFailure(UnreadableAnswer(e.what()));
            return;
        }
        if (onSuccess) onSuccess(result);
    };
    // The function's name is passed as the fault target, so FailNext can aim at one function and
    // leave the other calls alone.
    Submit(Operation::CallServerFunction, std::move(body), std::move(onData), std::move(onFailure),
           functionName);
}

void BackendClient::UpdateStatistics(const std::vector<StatisticUpdate>& statistics,
                                     const std::string& region, Done onSuccess, Failure onFailure) {
    json body{{"Statistics", statistics}};
    // An empty region is left out of the body instead of being sent as an empty string; both
    // leaderboard reads below do the same.
    if (!region.empty()) body["Region"] = region;
    SubmitFor<json>(Operation::UpdateStatistics, std::move(body), "", Ignoring(std::move(onSuccess)),
                    std::move(onFailure));
}

void BackendClient::ReadLeaderboard(const std::string& statisticName, int64_t startPosition, int64_t maxCount,
                                    const std::string& region,
                                    Success<std::vector<LeaderboardEntry>> onSuccess, Failure onFailure) {
    json body{
        {"StatisticName", statisticName}, {"StartPosition", startPosition}, {"MaxResultsCount", maxCount}};
    if (!region.empty()) body["Region"] = region;
    SubmitFor<std::vector<LeaderboardEntry>>(Operation::ReadLeaderboard, std::move(body), "Leaderboard",
                                             std::move(onSuccess), std::move(onFailure));
}

// Sends no start position and no player id; in this request only the session ticket can tell the
// service which player is meant.
void BackendClient::ReadLeaderboardAroundPlayer(const std::string& statisticName, int64_t maxCount,
                                                const std::string& region,
                                                Success<std::vector<LeaderboardEntry>> onSuccess,
                                                Failure onFailure) {
    json body{{"StatisticName", statisticName}, {"MaxResultsCount", maxCount}};
    if (!region.empty()) body["Region"] = region;
    SubmitFor<std::vector<LeaderboardEntry>>(Operation::ReadLeaderboardAroundPlayer, std::move(body),
                                             "Leaderboard", std::move(onSuccess), std::move(onFailure));
}

}  // namespace backend
