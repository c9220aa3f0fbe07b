// The game-services sign-in stand-in against the real backend: its code signs the player in once, and the
// same code is refused the second time, on both transports. The stand-in and the service share the secret
// kept in the folder of the service's database, as the game's in-process backend and its data folder do; the
// service logs where that secret came from and never the secret.
#include <stdlib.h>

#include "backend_test_support.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "platform/game_services/game_services.h"
#include "platform/game_services/local_auth_code.h"
#include "platform/platform_settings.h"

namespace backend::testing {
namespace {

class PlatformSignInTest : public ::testing::TestWithParam<TransportKind> {
protected:
    void SetUp() override {
        platform::PlatformSettings settings;
        settings.dataFolder = std::filesystem::path(backend.DatabasePath()).parent_path();
        platform::Configure(settings);
        platform::GameServices::ResetForTests();
        platform::GameServices::Initialize({/*requestServerAuthCode=*/true, false, {"profile"}});
        platform::GameServices::Activate();
        // The stand-in dates its codes by the real clock.
        backend.Clock().Set(std::chrono::system_clock::now());
    }
    void TearDown() override {
        platform::GameServices::ResetForTests();
        platform::Configure({});
    }

    Outcome<SignInResult> SignIn(BackendClient& client, const std::string& code) {
        return Await<SignInResult>(
            backend.Queue(), [&](auto ok, auto fail) { client.SignInWithPlatform(code, true, ok, fail); });
    }

    TestBackend backend{GetParam()};
};

TEST_P(PlatformSignInTest, ACodeSignsInOnceAndIsRefusedTheSecondTime) {
    bool authenticated = false;
    platform::GameServices::Authenticate([&](bool success, const std::string&) { authenticated = success; });
    ASSERT_TRUE(PumpUntil(engine::MainThreadQueue::Main(), [&] { return authenticated; }));

    const std::string code = platform::GameServices::GetServerAuthCode();
    auto first = backend.NewClient();
    auto signedIn = SignIn(*first, code);
    ASSERT_TRUE(signedIn.value) << signedIn.Report();
    EXPECT_TRUE(signedIn.value->NewlyCreated);

    auto second = backend.NewClient();
    auto replay = SignIn(*second, code);
    EXPECT_EQ(replay.ErrorCode(), "InvalidAuthCode");
    EXPECT_FALSE(second->IsSignedIn());

    // The next code of the same local account reaches the same backend account.
    auto next = SignIn(*second, platform::GameServices::GetServerAuthCode());
    ASSERT_TRUE(next.value) << next.Report();
    EXPECT_EQ(next.value->PlayerId, signedIn.value->PlayerId);
    EXPECT_FALSE(next.value->NewlyCreated);
}

TEST(PlatformSecret, TheServiceSaysWhereItsSecretComesFromAndNeverWhatItIs) {
    TempFolder folder;
    WriteTestContent(folder.File("content"));
    ServiceOptions options;
    options.databasePath = folder.File("backend.db");
    options.contentFolder = folder.File("content");
    const struct {
        const char* environment;  // null: unset
        std::string logged;
    } cases[] = {
        {nullptr, "Platform sign-in secret: made and kept in " + folder.File("platform_secret")},
        {nullptr, "Platform sign-in secret: read from " + folder.File("platform_secret")},
        {"deployment secret",
         "Platform sign-in secret: from the environment variable KORVANE_PLATFORM_SECRET"},
    };
    for (const auto& row : cases) {
        if (row.environment) {
            setenv("KORVANE_PLATFORM_SECRET", row.environment, 1);
        } else {
            unsetenv("KORVANE_PLATFORM_SECRET");
        }
        engine::LogCapture log;
        BackendService service(options);
        EXPECT_TRUE(log.Contains(row.logged)) << row.logged;
        const auto secret = platform::LoadPlatformSecret(folder.Path());
        ASSERT_TRUE(secret);
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find(*secret), std::string::npos) << line.text;
    }
    unsetenv("KORVANE_PLATFORM_SECRET");
}

INSTANTIATE_TEST_SUITE_P(BothTransports, PlatformSignInTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
