// The game-services sign-in stand-in against the real backend: its code signs the player in once, and the
// same code is refused the second time, on both transports. The stand-in and the service share the secret
// kept in the folder of the service's database, as the game's in-process backend and its data folder do.
#include "backend_test_support.h"
#include "engine/core/main_thread_queue.h"
#include "platform/game_services/game_services.h"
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

INSTANTIATE_TEST_SUITE_P(BothTransports, PlatformSignInTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
