// The client: answers arrive only through the main-thread queue, several requests run at once and answer in
// the order they finish, injected faults drive the failure paths, and an unreachable server is a transport
// failure.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "backend/client/http_transport.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

TEST(BackendClient, AnswersRunOnlyWhenTheQueueIsDrained) {
    TestBackend backend;
    auto client = backend.SignedIn("queue-device");
    bool answered = false;
    client->ReadServerTime([&](const auto&) { answered = true; },
                           [&](const BackendError&) { answered = true; });
    EXPECT_FALSE(answered);
    // Wait until the worker has posted the answer, without running it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (backend.Queue().Empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(backend.Queue().Empty());
    EXPECT_FALSE(answered);
    backend.Queue().RunPending();
    EXPECT_TRUE(answered);
}

TEST(BackendClient, RequestsInFlightAnswerInTheOrderTheyFinish) {
    TestBackend backend;
    auto client = backend.SignedIn("order-device", 2);
    std::vector<std::string> order;
    client->CallServerFunction(
        "Sleep", json{{"Ms", 300}}, false, [&](const FunctionResult&) { order.push_back("Sleep"); }, nullptr);
    // A read runs beside the function's write transaction and answers first.
    client->ReadServerTime([&](const auto&) { order.push_back("ReadServerTime"); }, nullptr);
    ASSERT_TRUE(PumpUntil(backend.Queue(), [&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"ReadServerTime", "Sleep"}));
}

TEST(BackendClient, InjectedFaultsFailTheNextCallOnly) {
    TestBackend backend;
    auto client = backend.SignedIn("fault-device");
    const auto pay = [&] {
        return Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
            client->CallServerFunction("PayCurrency", json{{"Key", "CO"}, {"Num", 100}}, true, ok, fail);
        });
    };
    const auto write = [&] {
        return AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
            client->WritePlayerData({{"Nickname", "Faulty"}}, ok, fail);
        });
    };

    client->FailNext("PayCurrency", InjectedFault::TransportFailure, "cable cut");
    auto lost = pay();
    ASSERT_TRUE(lost.error);
    EXPECT_TRUE(lost.error->IsTransportFailure());
    EXPECT_EQ(lost.error->ErrorMessage, "cable cut");

    client->FailNext("PayCurrency", InjectedFault::FunctionError, "script broke");
    auto scriptError = pay();
    ASSERT_TRUE(scriptError.value);
    ASSERT_TRUE(scriptError.value->Failed());
    EXPECT_EQ(scriptError.value->Error->Message, "script broke");

    client->FailNext("WritePlayerData", InjectedFault::FunctionError, "refused");
    auto refused = write();
    ASSERT_TRUE(refused.error);
    EXPECT_FALSE(refused.error->IsTransportFailure());
    EXPECT_EQ(refused.ErrorCode(), "InternalError");

    client->FailNext("WritePlayerData", InjectedFault::TransportFailure);
    EXPECT_TRUE(write().error);

    // Faulted calls reached nothing; the next calls go through.
    auto inventory =
        Await<InventoryResult>(backend.Queue(), [&](auto ok, auto fail) { client->ReadInventory(ok, fail); });
    EXPECT_EQ(inventory.value->Currencies.at("CO"), 1000);
    auto paid = pay();
    ASSERT_TRUE(paid.value && !paid.value->Failed());
    EXPECT_EQ(paid.value->Result["Balance"], 900);
    EXPECT_TRUE(write().value);
}

TEST(BackendClient, AnUnreachableServerIsATransportFailure) {
    // A port that was free a moment ago and has no listener now.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);

    engine::MainThreadQueue queue;
    BackendClient client(
        std::make_shared<HttpTransport>("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port))),
        queue);
    auto outcome = Await<SignInResult>(
        queue, [&](auto ok, auto fail) { client.SignInWithDeviceId("x", true, ok, fail); });
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->IsTransportFailure());
    EXPECT_EQ(outcome.error->HttpStatus, 0);
    EXPECT_FALSE(client.IsSignedIn());
}

TEST(BackendClient, ErrorReportNamesCodeMessageAndStatus) {
    EXPECT_EQ((BackendError{"InsufficientFunds", "the balance of CO is 5, less than 10", 400}).ErrorReport(),
              "InsufficientFunds: the balance of CO is 5, less than 10 (HTTP 400)");
    EXPECT_EQ((BackendError{"TransportError", "Couldn't connect to server", 0}).ErrorReport(),
              "TransportError: Couldn't connect to server");
}

TEST(BackendClient, DestroyingTheClientDropsRequestsNotYetSent) {
    TestBackend backend;
    bool echoRan = false;
    {
        auto client = backend.SignedIn("short-lived", 1);
        // One worker: Echo waits behind Sleep and is still unsent when the client goes.
        client->CallServerFunction("Sleep", json{{"Ms", 500}}, false, nullptr, nullptr);
        client->CallServerFunction(
            "Echo", std::nullopt, false, [&](const auto&) { echoRan = true; }, nullptr);
    }
    // Whatever the finished request posted still runs safely after the client is gone.
    backend.Queue().RunPending();
    EXPECT_FALSE(echoRan);
}

}  // namespace
}  // namespace backend::testing
