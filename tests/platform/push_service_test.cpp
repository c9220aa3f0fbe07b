// Push: the registration token arrives once per subscription on the main thread, stays the same across
// restarts and is never logged; delivered messages reach the subscribed handler and no other.
#include <vector>

#include "engine/core/log.h"
#include "platform_fixture.h"

namespace platform::testing {
namespace {

using PushServiceTest = PlatformTest;

TEST_F(PushServiceTest, TheTokenArrivesOnTheMainThreadAndStaysAcrossRestarts) {
    engine::LogCapture log;
    std::vector<std::string> tokens;
    PushService::Subscribe([&](const std::string& token) { tokens.push_back(token); }, nullptr);
    EXPECT_TRUE(tokens.empty());  // not inside the call
    ASSERT_TRUE(RunMainThreadUntil([&] { return !tokens.empty(); }));
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_FALSE(tokens[0].empty());

    Reset();  // a restart
    std::string again;
    PushService::Subscribe([&](const std::string& token) { again = token; }, nullptr);
    ASSERT_TRUE(RunMainThreadUntil([&] { return !again.empty(); }));
    EXPECT_EQ(again, tokens[0]);
    EXPECT_EQ(tokens.size(), 1u);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(tokens[0]), std::string::npos) << line.text;
}

TEST_F(PushServiceTest, MessagesReachTheSubscribedHandler) {
    std::vector<PushMessage> received;
    PushService::Subscribe(nullptr, [&](const PushMessage& message) { received.push_back(message); });
    PushService::Deliver(
        {"korvane-backend", {{"kind", "mail"}, {"count", "2"}}, PushNotification{"Mail", "2 new"}});
    PushService::Deliver({"korvane-backend", {}, std::nullopt});
    ASSERT_TRUE(RunMainThreadUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].from, "korvane-backend");
    EXPECT_EQ(received[0].data.at("kind"), "mail");
    ASSERT_TRUE(received[0].notification);
    EXPECT_EQ(received[0].notification->body, "2 new");
    EXPECT_FALSE(received[1].notification);

    // After unsubscribing, a message is dropped rather than sent to the old handler.
    PushService::Deliver({"korvane-backend", {}, std::nullopt});
    PushService::Unsubscribe();
    engine::MainThreadQueue::Main().RunPending();
    EXPECT_EQ(received.size(), 2u);
}

}  // namespace
}  // namespace platform::testing
