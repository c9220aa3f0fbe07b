#pragma once
// Shared pieces of the backend tests: a fresh service on its own SQLite file with a test clock and a small
// content folder, reachable in-process or through a real loopback HTTP server, plus helpers that start a
// request and pump the main-thread queue until it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/client/backend_client.h"
#include "backend/server/backend_http_server.h"
#include "backend/service/backend_service.h"
#include "engine/core/main_thread_queue.h"

namespace backend::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The test content: sessions last two days, CO and GD start at 1000, BA recharges one unit per 600 s up to 5
// (starting full), the catalogue "ver_0.1" holds RoboPart, Pilot, Itm_UP_N_Stamp, Battery_3 (bundles 3 BA)
// and Package_Part_Test; the store "ver_0.1" sells Battery_3 for 30 CO and Itm_UP_N_Stamp for 50 CO or 500
// GD.
void WriteTestContent(const std::string& folder);

// The start time of every test clock.
std::chrono::system_clock::time_point TestEpoch();

// Runs the queue until `done` holds; false after 30 s without it.
bool PumpUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done);

struct Nothing {};

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::optional<BackendError> error;
    bool Done() const { return value.has_value() || error.has_value(); }
    std::string ErrorCode() const { return error ? error->Error : std::string(); }
    std::string Report() const { return error ? error->ErrorReport() : std::string("no error"); }
};

// `start(onSuccess, onFailure)` sends the request; the answer is awaited on `queue`.
template <typename T, typename Start>
Outcome<T> Await(engine::MainThreadQueue& queue, Start&& start) {
    Outcome<T> outcome;
    start([&outcome](const T& value) { outcome.value = value; },
          [&outcome](const BackendError& error) { outcome.error = error; });
    EXPECT_TRUE(PumpUntil(queue, [&outcome] { return outcome.Done(); })) << "no answer";
    return outcome;
}

// The same for requests whose success action takes nothing.
template <typename Start>
Outcome<Nothing> AwaitDone(engine::MainThreadQueue& queue, Start&& start) {
    Outcome<Nothing> outcome;
    start([&outcome] { outcome.value = Nothing{}; },
          [&outcome](const BackendError& error) { outcome.error = error; });
    EXPECT_TRUE(PumpUntil(queue, [&outcome] { return outcome.Done(); })) << "no answer";
    return outcome;
}

enum class TransportKind { InProcess, Http };
std::string TransportName(const ::testing::TestParamInfo<TransportKind>& info);

// Server functions the tests call (the game's own come with the game):
//   Echo {any} -> {"HasArgument", "Argument"}; AddCurrency / PayCurrency {Key, Num} -> {"Balance"};
//   GrantItems {CatalogVersion, ItemGrants} -> {"ItemGrantResults"}; RevokeItem {ItemInstanceId};
//   UpdateItemCustomData {ItemInstanceId, Data}; SetReadOnlyData {Data}; SetGameData {Key, Value};
//   Increment -> adds 1 to player data "Counter" and 1 GD, {"Counter"}; WriteThenFail -> writes data,
//   currency and an item, then fails; Sleep {Ms}; SubmitScore {StatisticName, Value, Region}.
void RegisterTestFunctions(ServerFunctionRegistry& registry);

class TestBackend {
public:
    // `changeContent` may add to or replace the test content before the service reads it.
    explicit TestBackend(TransportKind kind = TransportKind::InProcess, bool allowCustomId = false,
                         const std::function<void(const std::string& contentFolder)>& changeContent = {});
    ~TestBackend();

    BackendService& Service() { return *service_; }
    TestClock& Clock() { return *clock_; }
    engine::MainThreadQueue& Queue() { return queue_; }
    const std::string& DatabasePath() const { return databasePath_; }
    const std::string& ContentFolder() const { return contentFolder_; }
    std::string Url() const { return http_ ? http_->Url() : std::string(); }

    // A server authorisation code of the platform's sign-in stand-in for that player, issued now by the test
    // clock with the secret the service made beside its database.
    std::string PlatformCode(const std::string& platformPlayerId);

    std::shared_ptr<BackendTransport> NewTransport();
    std::unique_ptr<BackendClient> NewClient(size_t workers = 4);
    // A client signed in with the device id (the account is created on first use).
    std::unique_ptr<BackendClient> SignedIn(const std::string& deviceId, size_t workers = 4);

private:
    TransportKind kind_;
    TempFolder folder_;
    std::string databasePath_;
    std::string contentFolder_;
    std::shared_ptr<TestClock> clock_;
    std::shared_ptr<BackendService> service_;
    std::unique_ptr<BackendHttpServer> http_;
    engine::MainThreadQueue queue_;
};

// The source tree (for the shipped content).
std::string SourceFolder();
// Replaces the test content with the shipped backend content (content/backend), with the game's tables
// beside it where the item functions look for them.
void UseShippedContent(const std::string& contentFolder);

// Calls a server function and waits for its answer (a transport failure fails the test).
FunctionResult CallFunction(TestBackend& backend, BackendClient& client, const std::string& name,
                            const std::optional<nlohmann::json>& argument = std::nullopt);

}  // namespace backend::testing
