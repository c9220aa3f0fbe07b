/*
 * Builds a disposable backend for tests: a temporary folder receives small content files and a
 * database path, a BackendService is created over them with a test clock, and an HTTP server is
 * put in front of it when that transport is chosen. Clients made here share one main-thread queue;
 * a request goes out through a client, and the waiting helper pumps that queue until a success or
 * failure action has filled the outcome. Request helpers record problems as non-fatal gtest
 * expectations and still return, so a caller can receive a default result in a test that has
 * already failed.
 */
#include "backend_test_support.h"

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/client/http_transport.h"
#include "backend/functions/game_functions.h"
#include "backend/client/in_process_transport.h"
#include "platform/game_services/local_auth_code.h"

namespace backend::testing {

using nlohmann::json;
namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X characters in place and creates the folder, so the pattern must
    // be a writable string and holds the real path only after the call.
    std::string pattern = (fs::temp_directory_path() / "korvane-backend-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the whole test run.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// service can read it straight away.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

void WriteTestContent(const std::string& folderText) {
    const fs::path folder(folderText);
    Write(folder / "settings.json", R"({
        "DefaultCatalogVersion": "ver_0.1",
        "SessionLifetimeSeconds": 172800,
        "Quotas": {"AccountsPerAddressPerMinute": 100000},
        "Currencies": {
            "CO": {"InitialBalance": 1000},
            "GD": {"InitialBalance": 1000},
            "BA": {"InitialBalance": 5, "RechargeSeconds": 600, "RechargeMax": 5}
        }
    })");
    // Raw string literals keep backslashes, so the escaped quotes of CustomData reach the file and
    // its value is JSON text inside a JSON string, not a nested object.
    Write(folder / "catalogs" / "ver_0.1.json", R"({
        "CatalogVersion": "ver_0.1",
        "Items": [
            {"ItemId": "RoboPart", "ItemClass": "RoboPart"},
            {"ItemId": "Pilot", "ItemClass": "Pilot"},
            {"ItemId": "Itm_UP_N_Stamp", "ItemClass": "UseItem", "DisplayName": "Stamp"},
            {"ItemId": "Battery_3", "ItemClass": "Battery", "BundledCurrencies": {"BA": 3}},
            {"ItemId": "Package_Part_Test", "ItemClass": "Package_Part", "CustomData": "{\"Itm_UP_N_Stamp\":2}"}
        ]
    })");
    Write(folder / "stores" / "ver_0.1.json", R"({
        "StoreId": "ver_0.1",
        "CatalogVersion": "ver_0.1",
        "Items": [
            {"ItemId": "Battery_3", "VirtualCurrencyPrices": {"CO": 30}},
            {"ItemId": "Itm_UP_N_Stamp", "VirtualCurrencyPrices": {"CO": 50, "GD": 500}}
        ]
    })");
    Write(folder / "game_data" / "ServerVersion.txt", "9\n");
    Write(folder / "game_data" / "DailyReward.txt",
          "[{\"day\":1,\"rewardKey1\":\"Value_ACC_N_Gold\",\"rewardValue1\":100}]\n");
}

std::chrono::system_clock::time_point TestEpoch() {
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(1'767'225'600));  // 2026-01-01 00:00 UTC
}

// Uses the real steady clock, since the test clock moves only as a test decides. The condition is
// checked before the deadline, so work already done succeeds without running the queue. The thread
// sleeps only when RunPending returns 0, which lets a chain of queued actions run without pauses.
bool PumpUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (queue.RunPending() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// gtest accepts only letters, digits and underscores in a parameter name, and the names must
// differ within a suite.
std::string TransportName(const ::testing::TestParamInfo<TransportKind>& info) {
    return info.param == TransportKind::InProcess ? "InProcess" : "Http";
}

// Arguments are read with at(), which throws when a field is absent; the service turns that into
// the error "FunctionFailed". Functions with nothing to report return a null json.
void RegisterTestFunctions(ServerFunctionRegistry& registry) {
    registry.Register("Echo", [](ServerFunctionContext& context) {
        return json{{"HasArgument", context.HasArgument()}, {"Argument", context.Argument()}};
    });
    registry.Register("AddCurrency", [](ServerFunctionContext& context) {
        const json& argument = context.Argument();
        return json{{"Balance", context.AddCurrency(argument.at("Key").get<std::string>(),
                                                    argument.at("Num").get<int64_t>())}};
    });
    registry.Register("PayCurrency", [](ServerFunctionContext& context) {
        const json& argument = context.Argument();
        return json{{"Balance", context.SubtractCurrency(argument.at("Key").get<std::string>(),
                                                         argument.at("Num").get<int64_t>())}};
    });
    registry.Register("GrantItems", [](ServerFunctionContext& context) {
        const json& argument = context.Argument();
        const auto granted = context.GrantItems(argument.at("CatalogVersion").get<std::string>(),
                                                argument.at("ItemGrants").get<std::vector<ItemGrant>>());
        return json{{"ItemGrantResults", granted}};
    });
    registry.Register("RevokeItem", [](ServerFunctionContext& context) {
        context.RevokeItem(context.Argument().at("ItemInstanceId").get<std::string>());
        return json();
    });
    registry.Register("UpdateItemCustomData", [](ServerFunctionContext& context) {
        const json& argument = context.Argument();
        context.UpdateItemCustomData(argument.at("ItemInstanceId").get<std::string>(),
                                     argument.at("Data").get<StringMap>());
        return json();
    });
    registry.Register("SetReadOnlyData", [](ServerFunctionContext& context) {
        context.SetReadOnlyData(context.Argument().at("Data").get<StringMap>());
        return json();
    });
    registry.Register("SetGameData", [](ServerFunctionContext& context) {
        const json& argument = context.Argument();
        context.SetGameData(argument.at("Key").get<std::string>(), argument.at("Value").get<std::string>());
        return json();
    });
    registry.Register("Increment", [](ServerFunctionContext& context) {
        // Player data holds text, so a missing counter is read as "0" and the first call stores
        // "1"; the second reads "1" and stores "2".
        const int64_t counter = std::stoll(context.GetPlayerData("Counter").value_or("0")) + 1;
        context.SetPlayerData({{"Counter", std::to_string(counter)}});
        context.AddCurrency("GD", 1);
        return json{{"Counter", counter}};
    });
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void. Every write comes before the throw, so a test can check that the failure undoes all of
    // them.
    registry.Register("WriteThenFail", [](ServerFunctionContext& context) -> json {
        context.SetPlayerData({{"Written", "1"}});
        context.SetReadOnlyData({{"Written", "1"}});
        context.AddCurrency("GD", 500);
        context.GrantItems("ver_0.1", {ItemGrant{context.PlayerId(), "Itm_UP_N_Stamp", "", {}}});
        throw FunctionFailure("the function gave up", "GaveUp");
    });
    registry.Register("Sleep", [](ServerFunctionContext& context) {
        const int64_t ms = context.Argument().at("Ms").get<int64_t>();
        // Blocks the calling thread in real time; the test clock does not move.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return json{{"Slept", ms}};
    });
    registry.Register("SubmitScore", [](ServerFunctionContext& context) {
        const json& argument = context.Argument();
        context.UpdateStatistic(argument.at("StatisticName").get<std::string>(),
                                argument.at("Value").get<int64_t>(), argument.value("Region", std::string()));
        return json();
    });
}

// Without the environment variable, three parent steps lead from
// tests/backend/backend_test_support.cpp to the root: tests/backend, then tests, then the tree
// itself.
std::string SourceFolder() {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? root : fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// Both targets are emptied first because fs::copy reports an error for a file that already exists.
// Call it before the service reads its content, for example as the `changeContent` argument of
// TestBackend.
void UseShippedContent(const std::string& contentFolder) {
    fs::remove_all(contentFolder);
    fs::copy(fs::path(SourceFolder()) / "content" / "backend", contentFolder, fs::copy_options::recursive);
    // The item functions read the game's tables where they are shipped, beside the backend's content.
    const fs::path tables = DefaultTablesFolder(contentFolder);
    fs::remove_all(tables);
    fs::create_directories(tables);
    fs::copy(fs::path(SourceFolder()) / "content" / "bundles" / "local" / "Datas" / "Local", tables,
             fs::copy_options::recursive);
}

// The paths are built from folder_, so it must stay declared before them. Content is written and
// then changed before the service is constructed, and the test functions are registered before the
// HTTP server can accept a request.
TestBackend::TestBackend(TransportKind kind, bool allowCustomId,
                         const std::function<void(const std::string& contentFolder)>& changeContent)
    : kind_(kind),
      databasePath_(folder_.File("backend.db")),
      contentFolder_(folder_.File("content")),
      clock_(std::make_shared<TestClock>(TestEpoch())) {
    WriteTestContent(contentFolder_);
    if (changeContent) changeContent(contentFolder_);
    ServiceOptions options;
    options.databasePath = databasePath_;
    options.contentFolder = contentFolder_;
    options.allowCustomIdSignIn = allowCustomId;
    options.clock = clock_;
    service_ = std::make_shared<BackendService>(options);
    RegisterTestFunctions(service_->Functions());
    if (kind_ == TransportKind::Http) {
        http_ = std::make_unique<BackendHttpServer>(service_, HttpServerOptions{});
        std::string error;
        if (!http_->Start(error)) throw std::runtime_error("the test server did not start: " + error);
    }
}

// Members are destroyed in reverse order of declaration: the queue, then the HTTP server, then
// this object's hold on the service, and the folder with the database after them.
TestBackend::~TestBackend() = default;

std::string TestBackend::PlatformCode(const std::string& platformPlayerId) {
    // The secret lies in the folder that holds the database, and exists only once the service has
    // been constructed.
    const auto secret = platform::LoadPlatformSecret(folder_.Path());
    EXPECT_TRUE(secret);
    return platform::IssueLocalAuthCode(secret.value_or(""), platformPlayerId, clock_->Now());
}

std::shared_ptr<BackendTransport> TestBackend::NewTransport() {
    // The HTTP address comes from the running server, while the in-process transport shares
    // ownership of the service.
    if (kind_ == TransportKind::Http) return std::make_shared<HttpTransport>(http_->Url());
    return std::make_shared<InProcessTransport>(service_);
}

std::unique_ptr<BackendClient> TestBackend::NewClient(size_t workers) {
    return std::make_unique<BackendClient>(NewTransport(), queue_, workers);
}

std::unique_ptr<BackendClient> TestBackend::SignedIn(const std::string& deviceId, size_t workers) {
    auto client = NewClient(workers);
    BackendClient* raw = client.get();
    auto outcome = Await<SignInResult>(
        queue_, [&](auto ok, auto fail) { raw->SignInWithDeviceId(deviceId, true, ok, fail); });
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed sign-in marks the
    // test and the client is returned anyway.
    EXPECT_TRUE(outcome.value) << (outcome.error ? outcome.Report() : "");
    return client;
}

// A server function that fails is still an answered call, so it passes the expectation here and
// its error has to be looked for in the returned result.
FunctionResult CallFunction(TestBackend& backend, BackendClient& client, const std::string& name,
                            const std::optional<json>& argument) {
    auto outcome = Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
        client.CallServerFunction(name, argument, false, ok, fail);
    });
    EXPECT_TRUE(outcome.value) << (outcome.error ? outcome.Report() : "");
    return outcome.value.value_or(FunctionResult{});
}

}  // namespace backend::testing
