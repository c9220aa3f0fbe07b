// Push registration: the token arrives from the push service, RegisterForPush registers it with the
// backend once per device (the preference "FCM"), and a failure leaves the next run to try again.
#include "game/services/fcm.h"
#include "engine/core/preferences.h"
#include "game/account/account_fixture.h"
#include "platform/platform_settings.h"
#include "platform/push/push_service.h"

namespace korvane_test {
namespace {

class FCMTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        engine::Preferences::ResetForTests();
        platform::PlatformSettings settings;
        settings.dataFolder = folder.path();
        platform::Configure(settings);
        fcm = Player().fcm.get();  // the account object's own
        ASSERT_NE(fcm, nullptr);
        engine::Engine::Get().RunFrames(1, 1.0f / 60.0f);  // subscribes; the token follows
    }
    void TearDown() override {
        platform::PushService::Unsubscribe();
        platform::Configure(platform::PlatformSettings{});
        engine::Preferences::ResetForTests();
        AccountTest::TearDown();
    }
    bool WaitForToken() {
        return Pump([&] { return !fcm->pushToken.empty(); });
    }
    size_t Position(std::string_view text) const {
        const auto lines = log.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(text) != std::string::npos) return i;
        return std::string::npos;
    }

    int Count(std::string_view text) const {
        int count = 0;
        for (const auto& line : log.Lines()) count += line.text.find(text) != std::string::npos;
        return count;
    }

    FCM* fcm = nullptr;
};

TEST_F(FCMTest, RegistersTheTokenOnceAfterTheLanguage) {
    ASSERT_TRUE(WaitForToken());
    fcm->RegisterForPush();
    Settle();
    ASSERT_TRUE(engine::Preferences::HasKey("FCM"));
    EXPECT_EQ(engine::Preferences::GetInt("FCM", -1), 0);
    EXPECT_TRUE(LoggedText("Push registration succeeded"));
    ASSERT_NE(Position("Update Local Code"), std::string::npos);
    EXPECT_LT(Position("Update Local Code"), Position("Push registration succeeded"));
    EXPECT_FALSE(LoggedText(fcm->pushToken));  // the token is a secret of the device

    // Registered on this device: the next call sends nothing.
    log.Clear();
    client->FailNext("WriteProfileLanguage", backend::InjectedFault::TransportFailure);
    fcm->RegisterForPush();
    Settle();
    EXPECT_FALSE(LoggedText("Not Find System Local Code!"));
}

TEST_F(FCMTest, DoesNothingWithoutATokenOrOnceRegistered) {
    const struct {
        const char* name;
        bool token;
        bool registeredBefore;
    } cases[] = {
        {"no token yet", false, false},
        {"registered before", true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        engine::Preferences::ResetForTests();
        log.Clear();
        if (row.token) {
            ASSERT_TRUE(WaitForToken());
        }
        if (!row.token) fcm->pushToken.clear();
        if (row.registeredBefore) engine::Preferences::SetInt("FCM", 0);
        // Any request would fail and be logged; none is sent.
        client->FailNext("WriteProfileLanguage", backend::InjectedFault::TransportFailure);
        fcm->RegisterForPush();
        Settle();
        EXPECT_FALSE(LoggedText("Not Find System Local Code!"));
        EXPECT_FALSE(LoggedText("Update Local Code"));
        EXPECT_EQ(engine::Preferences::HasKey("FCM"), row.registeredBefore);
    }
}

TEST_F(FCMTest, AFailedRegistrationWritesNothing) {
    const struct {
        const char* name;
        const char* operation;
        const char* logged;
    } cases[] = {
        {"language refused", "WriteProfileLanguage", "Not Find System Local Code!"},
        {"registration lost", "RegisterPush", "TransportError"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WaitForToken());
        log.Clear();
        client->FailNext(row.operation, backend::InjectedFault::TransportFailure);
        fcm->RegisterForPush();
        Settle();
        EXPECT_TRUE(Logged(engine::LogLevel::Error, row.logged));
        // A lost language write still lets the registration go; a lost registration is not noted.
        EXPECT_EQ(engine::Preferences::HasKey("FCM"), std::string(row.operation) == "WriteProfileLanguage");
        engine::Preferences::DeleteKey("FCM");
    }
}

TEST_F(FCMTest, LogsWhatAMessageCarries) {
    platform::PushService::Deliver(
        {"korvane-desktop", {{"event", "sale"}}, platform::PushNotification{"t", "b"}});
    platform::PushService::Deliver({"other-sender", {}, std::nullopt});
    ASSERT_TRUE(Pump([&] { return LoggedText("Received a new message from: other-sender"); }));
    EXPECT_TRUE(LoggedText("Received a new message from: korvane-desktop"));
    EXPECT_TRUE(LoggedText("event,sale"));
    EXPECT_EQ(Count("Received a notification"), 1);  // only the first carries one
    EXPECT_EQ(Count("Message data:"), 1);
}

}  // namespace
}  // namespace korvane_test
