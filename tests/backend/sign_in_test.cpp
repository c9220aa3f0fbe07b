// Sign-in: accounts are created once and found again, each link kind stays apart, custom ids are off unless
// the developer setting allows them, platform codes must carry a valid signature and sign in once before
// they expire, and sessions gate every request.
#include <filesystem>
#include <thread>

#include "backend_test_support.h"
#include "engine/crypto/crypto.h"
#include "platform/game_services/local_auth_code.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Runs each test on a backend that accepts custom ids, so that all three kinds of sign-in can be
// tried on both transports.
class SignInTest : public ::testing::TestWithParam<TransportKind> {
protected:
    TestBackend backend{GetParam(), /*allowCustomId=*/true};

    // Starts the sign-in that matches the kind and waits for its outcome. The kind must be one of
    // the three names below: another one would start no request, and no callback would ever answer
    // the wait.
    Outcome<SignInResult> SignIn(BackendClient& client, const std::string& kind, const std::string& id,
                                 bool create) {
        return Await<SignInResult>(backend.Queue(), [&](auto ok, auto fail) {
            if (kind == "platform") client.SignInWithPlatform(id, create, ok, fail);
            if (kind == "device") client.SignInWithDeviceId(id, create, ok, fail);
            if (kind == "custom") client.SignInWithCustomId(id, create, ok, fail);
        });
    }
};

// Signs in three times for each kind, every time from a new client: first to create the account,
// then with creation allowed, then without it. All three must reach the same player.
TEST_P(SignInTest, CreatesTheAccountOnceAndFindsItAgain) {
    const struct {
        std::string kind;
        std::function<std::string()> id;  // a platform code signs in once, so each sign-in gets a new one
    } cases[] = {
        {"device", [] { return "device-0001"; }},
        {"platform", [this] { return backend.PlatformCode("player.one"); }},
        {"custom", [] { return "tester_7"; }},
    };
    // The rows share one backend, so NewlyCreated in a later row also shows that its id did not
    // match an account made by an earlier row.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.kind);
        auto first = backend.NewClient();
        auto created = SignIn(*first, row.kind, row.id(), true);
        ASSERT_TRUE(created.value) << created.Report();
        EXPECT_TRUE(created.value->NewlyCreated);
        EXPECT_FALSE(created.value->PlayerId.empty());
        EXPECT_TRUE(first->IsSignedIn());
        EXPECT_EQ(first->PlayerId(), created.value->PlayerId);

        auto second = backend.NewClient();
        auto found = SignIn(*second, row.kind, row.id(), true);
        ASSERT_TRUE(found.value);
        EXPECT_FALSE(found.value->NewlyCreated);
        EXPECT_EQ(found.value->PlayerId, created.value->PlayerId);
        // The account is the same, but each sign-in opens a session with a ticket of its own.
        EXPECT_NE(found.value->SessionTicket, created.value->SessionTicket);

        // The temporary client lives until the end of this statement, and SignIn waits for the
        // answer inside it, so the client is still there when its callbacks run.
        auto without = SignIn(*backend.NewClient(), row.kind, row.id(), false);
        ASSERT_TRUE(without.value);
        EXPECT_EQ(without.value->PlayerId, created.value->PlayerId);
    }
}

TEST_P(SignInTest, TheSameIdUnderAnotherKindIsAnotherAccount) {
    auto device = SignIn(*backend.NewClient(), "device", "same-id", true);
    auto custom = SignIn(*backend.NewClient(), "custom", "same-id", true);
    ASSERT_TRUE(device.value && custom.value);
    EXPECT_NE(device.value->PlayerId, custom.value->PlayerId);
}

// The same client tries again after the refusal, so the failed attempt must leave it usable.
// NewlyCreated on the second try proves that the first one stored no account.
TEST_P(SignInTest, WithoutCreateAMissingAccountIsNotFoundAndNotMade) {
    auto client = backend.NewClient();
    auto missing = SignIn(*client, "device", "never-seen", false);
    EXPECT_EQ(missing.ErrorCode(), "AccountNotFound");
    EXPECT_EQ(missing.error->HttpStatus, 404);
    EXPECT_FALSE(client->IsSignedIn());
    auto created = SignIn(*client, "device", "never-seen", true);
    ASSERT_TRUE(created.value);
    EXPECT_TRUE(created.value->NewlyCreated);
}

// Most platform rows break one thing in an otherwise good code, so each check has to work by
// itself. All of them ask for account creation, so a refusal cannot come from a missing account.
TEST_P(SignInTest, RefusesBadIdsAndForgedPlatformCodes) {
    // Issued before the loop and first used after it, which shows that the altered copies did not
    // use up the real code. The clock is not advanced in between, so it has not expired.
    const std::string valid = backend.PlatformCode("player.two");
    // The secret is loaded from the folder that holds the backend's database, so codes signed here
    // carry a signature that the backend accepts.
    const std::string secret =
        platform::LoadPlatformSecret(std::filesystem::path(backend.DatabasePath()).parent_path()).value();
    // Taken from the backend's clock, as the validity of a code is judged by that time and not by
    // the machine's.
    const auto now = backend.Clock().Now();
    // Signed with the right secret but not in the form of a code, so only the form can refuse it.
    auto signedText = [&](const std::string& text) {
        return text + ":" + engine::ToHex(engine::HmacSha256(secret, text));
    };
    // A well-formed nonce: 32 lowercase hexadecimal digits. The rows below shorten it to 31 or use
    // capitals, and both must be refused.
    const std::string nonce(32, 'a');
    // Five minutes ahead in whole seconds since the epoch, so the rows that use it cannot be
    // refused for being expired.
    const std::string expires = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>((now + std::chrono::minutes(5)).time_since_epoch())
            .count());
    // The second row changes the last signature digit: a "0" becomes "1" and anything else becomes
    // "0", so it differs in every case. The signed texts lack the nonce, have a space in the name,
    // or carry a malformed nonce or expiry. The last two platform codes are properly issued, but
    // six minutes ago and an hour ahead, so their times must refuse them.
    const struct {
        std::string kind;
        std::string id;
        std::string error;
    } cases[] = {
        {"platform", platform::IssueLocalAuthCode("another secret", "player.two", now), "InvalidAuthCode"},
        {"platform", valid.substr(0, valid.size() - 1) + (valid.back() == '0' ? "1" : "0"),
         "InvalidAuthCode"},
        {"platform", "local:player.two", "InvalidAuthCode"},
        {"platform", "local::" + valid.substr(valid.rfind(':') + 1), "InvalidAuthCode"},
        {"platform", "player.two", "InvalidAuthCode"},
        {"platform", "", "InvalidAuthCode"},
        {"platform", signedText("local:player.two:" + expires), "InvalidAuthCode"},
        {"platform", signedText("local:player two:" + expires + ":" + nonce), "InvalidAuthCode"},
        {"platform", signedText("local:player.two:" + expires + ":" + nonce.substr(1)), "InvalidAuthCode"},
        {"platform", signedText("local:player.two:" + expires + ":" + std::string(32, 'A')),
         "InvalidAuthCode"},
        {"platform", signedText("local:player.two:-5:" + nonce), "InvalidAuthCode"},
        {"platform", signedText("local:player.two:5x:" + nonce), "InvalidAuthCode"},
        {"platform", platform::IssueLocalAuthCode(secret, "player.two", now - std::chrono::minutes(6)),
         "InvalidAuthCode"},
        {"platform", platform::IssueLocalAuthCode(secret, "player.two", now + std::chrono::hours(1)),
         "InvalidAuthCode"},
        {"device", "", "InvalidRequest"},
        {"device", "has space", "InvalidRequest"},
        {"device", std::string(129, 'd'), "InvalidRequest"},
        {"custom", "quote'; DROP TABLE accounts; --", "InvalidRequest"},
    };
    for (const auto& row : cases) {
        // Names the row in a failure message, since the rows share the checks below.
        SCOPED_TRACE(row.kind + " " + row.id);
        auto client = backend.NewClient();
        EXPECT_EQ(SignIn(*client, row.kind, row.id, true).ErrorCode(), row.error);
        EXPECT_FALSE(client->IsSignedIn());
    }
    // The valid code still works after all of that.
    EXPECT_TRUE(SignIn(*backend.NewClient(), "platform", valid, true).value);
}

// Covers the two ways a genuine code stops working. Both give the same error code, so the message
// is searched as well to tell which of the two checks refused it.
TEST_P(SignInTest, APlatformCodeSignsInOnceAndNotAfterItExpires) {
    const std::string code = backend.PlatformCode("player.three");
    auto first = SignIn(*backend.NewClient(), "platform", code, true);
    ASSERT_TRUE(first.value) << first.Report();

    // The same code again, even a second later and from another client, is refused and signs no one in.
    backend.Clock().Advance(std::chrono::seconds(1));
    // A separate client, so IsSignedIn below cannot be true because of the first sign-in.
    auto replay = backend.NewClient();
    auto again = SignIn(*replay, "platform", code, true);
    EXPECT_EQ(again.ErrorCode(), "InvalidAuthCode");
    EXPECT_NE(again.Report().find("already used"), std::string::npos) << again.Report();
    EXPECT_FALSE(replay->IsSignedIn());

    // A fresh code for the same player signs in to the same account; one left lying past its expiry does not.
    auto fresh = SignIn(*backend.NewClient(), "platform", backend.PlatformCode("player.three"), false);
    ASSERT_TRUE(fresh.value) << fresh.Report();
    EXPECT_EQ(fresh.value->PlayerId, first.value->PlayerId);
    const std::string late = backend.PlatformCode("player.three");
    // Moves the clock by exactly the lifetime, not a second more, so a code already counts as
    // expired at the moment its lifetime is over.
    backend.Clock().Advance(platform::kLocalAuthCodeLifetime);
    auto expired = SignIn(*backend.NewClient(), "platform", late, true);
    EXPECT_EQ(expired.ErrorCode(), "InvalidAuthCode");
    EXPECT_NE(expired.Report().find("expired"), std::string::npos) << expired.Report();
}

// Starts six sign-ins with one code before waiting for any of them. Checking the code and marking
// it as used must therefore act as one step, or two requests could both find it unused.
TEST_P(SignInTest, OfCodesSentAtOnceOnlyOneSignsIn) {
    const std::string code = backend.PlatformCode("player.four");
    std::vector<std::unique_ptr<BackendClient>> clients;
    // Sized once and not resized afterwards, because the callbacks hold a reference to the vector
    // and write to their own index. The clients are kept in a vector too, so they live until their
    // answers arrive.
    std::vector<Outcome<SignInResult>> outcomes(6);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        clients.push_back(backend.NewClient(1));
        clients.back()->SignInWithPlatform(
            code, true, [&outcomes, i](const SignInResult& r) { outcomes[i].value = r; },
            [&outcomes, i](const BackendError& e) { outcomes[i].error = e; });
    }
    ASSERT_TRUE(PumpUntil(backend.Queue(), [&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.Done(); });
    }));
    EXPECT_EQ(
        std::count_if(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.value.has_value(); }),
        1);
    // The losers must be refused as bad codes. An error from the database or the transport, caused
    // by the requests meeting, would fail here.
    for (const auto& outcome : outcomes) {
        if (outcome.error) {
            EXPECT_EQ(outcome.ErrorCode(), "InvalidAuthCode");
        }
    }
}

// Here, unlike with a platform code, every request must succeed: one creates the account, and the
// other seven have to find it even though it did not exist when they were sent.
TEST_P(SignInTest, ConcurrentFirstSignInsMakeOneAccount) {
    std::vector<std::unique_ptr<BackendClient>> clients;
    std::vector<Outcome<SignInResult>> outcomes(8);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        clients.push_back(backend.NewClient(1));
        clients.back()->SignInWithDeviceId(
            "shared-device", true, [&outcomes, i](const SignInResult& r) { outcomes[i].value = r; },
            [&outcomes, i](const BackendError& e) { outcomes[i].error = e; });
    }
    ASSERT_TRUE(PumpUntil(backend.Queue(), [&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.Done(); });
    }));
    int created = 0;
    for (const auto& outcome : outcomes) {
        // Checked before the value is read. The first pass covers outcomes[0], which the later
        // passes compare against.
        ASSERT_TRUE(outcome.value);
        // Adds one for true, so the total is the number of requests that claim to have created the
        // account.
        created += outcome.value->NewlyCreated;
        EXPECT_EQ(outcome.value->PlayerId, outcomes[0].value->PlayerId);
    }
    EXPECT_EQ(created, 1);
}

// Shows that a read works with a session, then that it is refused without a ticket, with an
// invented one and with one that has run out.
TEST_P(SignInTest, EveryRequestNeedsAValidSession) {
    auto signedIn = backend.SignedIn("session-owner");
    auto ok = Await<InventoryResult>(backend.Queue(), [&](auto s, auto f) { signedIn->ReadInventory(s, f); });
    EXPECT_TRUE(ok.value);

    auto anonymous = backend.NewClient();
    auto refused =
        Await<InventoryResult>(backend.Queue(), [&](auto s, auto f) { anonymous->ReadInventory(s, f); });
    EXPECT_EQ(refused.ErrorCode(), "InvalidSession");
    EXPECT_EQ(refused.error->HttpStatus, 401);

    // A made-up ticket of the right shape is no better than none.
    auto forged = backend.NewTransport()->Send("ReadInventory", std::string(64, 'a'), json::object());
    EXPECT_EQ(forged.body.value("error", ""), "InvalidSession");

    // Sessions end after the configured lifetime (two days in the test content).
    backend.Clock().Advance(std::chrono::hours(48) + std::chrono::seconds(1));
    // The same client and request that succeeded at the start of the test, so the passing of time
    // is what makes the difference.
    auto expired =
        Await<InventoryResult>(backend.Queue(), [&](auto s, auto f) { signedIn->ReadInventory(s, f); });
    EXPECT_EQ(expired.ErrorCode(), "InvalidSession");
}

// Stands apart from the fixture above, which has custom ids switched on. The request asks for
// creation, so the refusal does not depend on whether an account exists.
TEST(CustomIdSignIn, IsRefusedUnlessTheDeveloperSettingAllowsIt) {
    TestBackend backend(TransportKind::InProcess, /*allowCustomId=*/false);
    auto client = backend.NewClient();
    auto refused = Await<SignInResult>(
        backend.Queue(), [&](auto ok, auto fail) { client->SignInWithCustomId("dev", true, ok, fail); });
    EXPECT_EQ(refused.ErrorCode(), "SignInDisabled");
    EXPECT_FALSE(client->IsSignedIn());
}

// Every test of the fixture runs once in process and once over HTTP, under the same expectations.
INSTANTIATE_TEST_SUITE_P(BothTransports, SignInTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
