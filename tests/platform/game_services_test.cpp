// The game-services sign-in stand-in: it signs in only once initialised and activated and when the player
// accepts, answers on the main thread, keeps its local account across restarts, and hands out codes that are
// unique, short-lived and signed with the data folder's secret.
#include <sys/stat.h>

#include "engine/core/log.h"
#include "platform/game_services/local_auth_code.h"
#include "platform_fixture.h"

namespace platform::testing {
namespace {

// Drives the game-services sign-in through its static interface and checks the state, files and
// log lines it leaves behind. A sign-in needs Initialize and Activate first; its answer then waits
// in the main-thread queue until the test drains it. The sign-in state is shared by the whole
// process, so tests rely on the fixture's Reset to start signed out, while each test's own data
// folder holds what must outlast a reset. The later tests load the signing secret directly, to
// check codes against it and to see where it comes from and how its file is protected.
class GameServicesTest : public PlatformTest {
protected:
    struct Answer {
        bool done = false;
        bool success = false;
        std::string message;
    };
    // The callback writes into the local answer by reference, so the queue is drained here, before
    // that variable goes out of scope. If no answer comes within the 30 seconds, the expectation
    // fails and the returned answer still has done and success false.
    Answer Authenticate() {
        Answer answer;
        GameServices::Authenticate([&](bool success, const std::string& message) {
            answer = Answer{true, success, message};
        });
        EXPECT_FALSE(answer.done);  // never inside the call
        EXPECT_TRUE(RunMainThreadUntil([&] { return answer.done; }));
        return answer;
    }
    static void Start() {
        GameServices::Initialize({/*requestServerAuthCode=*/true, /*forceRefresh=*/false, {"profile"}});
        GameServices::Activate();
    }
};

TEST_F(GameServicesTest, SignsInOnlyWhenReadyAndThePlayerAccepts) {
    const struct {
        const char* name;
        bool initialise;
        bool activate;
        bool accepts;
        // An empty message marks the row that should succeed, so this one column also decides the
        // expected success flag, signed-in state and presence of a code.
        std::string message;
    } cases[] = {
        {"not initialised", false, true, true, "The game services are not initialised"},
        {"not activated", true, false, true, "The game services are not activated"},
        {"the player declines", true, true, false, "The player cancelled the sign-in"},
        {"signed in", true, true, true, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row initialised and activated; otherwise the "not activated"
        // row could inherit an activation.
        GameServices::ResetForTests();
        Set([&](PlatformSettings& s) { s.signInSucceeds = row.accepts; });
        if (row.initialise) GameServices::Initialize({true, false, {}});
        if (row.activate) GameServices::Activate();
        const Answer answer = Authenticate();
        EXPECT_EQ(answer.success, row.message.empty());
        EXPECT_EQ(answer.message, row.message);
        EXPECT_EQ(GameServices::IsAuthenticated(), row.message.empty());
        EXPECT_EQ(GameServices::GetServerAuthCode().empty(), !row.message.empty());
    }
    // Relies on the accepting row being last, which leaves the player signed in after the loop.
    EXPECT_EQ(GameServices::LocalUserName(), "Player");
}

TEST_F(GameServicesTest, TheLocalAccountStaysAcrossRestarts) {
    Start();
    ASSERT_TRUE(Authenticate().success);
    const std::string id = GameServices::LocalUserId();
    EXPECT_TRUE(IsPlatformPlayerId(id));
    Reset();
    EXPECT_FALSE(GameServices::IsAuthenticated());
    // The reset also undid initialisation and activation, so both are needed again before signing
    // in.
    Start();
    ASSERT_TRUE(Authenticate().success);
    EXPECT_EQ(GameServices::LocalUserId(), id);
}

TEST_F(GameServicesTest, CodesAreUniqueShortLivedSignedAndNeverLogged) {
    // Capturing starts before the sign-in so that the lines written while the secret is made are
    // searched too.
    engine::LogCapture log;
    Start();
    GameServices::SetDebugLog(true);
    ASSERT_TRUE(Authenticate().success);
    // A later initialisation with the default configuration keeps the codes coming.
    GameServices::Initialize();
    ASSERT_TRUE(GameServices::Configuration());
    EXPECT_FALSE(GameServices::Configuration()->requestServerAuthCode);
    const auto before = std::chrono::system_clock::now();
    const std::string first = GameServices::GetServerAuthCode();
    const std::string second = GameServices::GetServerAuthCode();
    EXPECT_NE(first, second);
    const auto secret = LoadPlatformSecret(data.path());
    ASSERT_TRUE(secret);
    const auto code = CheckLocalAuthCode(*secret, first);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->platformPlayerId, GameServices::LocalUserId());
    EXPECT_GT(code->expiresAt, before);
    // The clock is read again after the code was made, so the bound holds however slow the test
    // is: a code made at second 10 and checked at second 12 expires by 10 plus the lifetime, below
    // 12 plus the lifetime.
    EXPECT_LE(code->expiresAt, std::chrono::system_clock::now() + kLocalAuthCodeLifetime);
    EXPECT_NE(CheckLocalAuthCode(*secret, second)->nonce, code->nonce);
    EXPECT_FALSE(CheckLocalAuthCode("another secret", first));

    struct stat info {};
    ASSERT_EQ(stat((data / "platform_secret").c_str(), &info), 0);
    // The mask drops the file-type bits from st_mode and leaves the permissions, where 0600 is
    // read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(log.Contains("Platform sign-in secret: made and kept in"));
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(first), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(*secret), std::string::npos) << line.text;
    }
}

TEST_F(GameServicesTest, TheSecretComesFromTheEnvironmentWhenSet) {
    setenv("KORVANE_PLATFORM_SECRET", "deployment secret", 1);
    engine::LogCapture log;
    EXPECT_EQ(LoadPlatformSecret(data.path()), "deployment secret");
    EXPECT_TRUE(log.Contains("from the environment variable KORVANE_PLATFORM_SECRET"));
    EXPECT_FALSE(log.Contains("deployment secret"));
    // A secret taken from the environment must not be written to the data folder.
    EXPECT_FALSE(std::filesystem::exists(data / "platform_secret"));
    unsetenv("KORVANE_PLATFORM_SECRET");
}

TEST_F(GameServicesTest, ASecretFileOthersCouldReadIsNarrowedToItsOwner) {
    const std::string kept(64, 'c');
    // The newline is in the file but not in the expected value, so loading has to strip it.
    korvane_test::WriteFile(data / "platform_secret", kept + "\n");
    // Sets the mode explicitly, since the one a new file gets depends on the process's umask.
    // Loading must then take 0644 to 0600 while keeping the same secret.
    chmod((data / "platform_secret").c_str(), 0644);
    engine::LogCapture log;
    EXPECT_EQ(LoadPlatformSecret(data.path()), kept);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "readable by its owner only"));
    struct stat info {};
    ASSERT_EQ(stat((data / "platform_secret").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace platform::testing
