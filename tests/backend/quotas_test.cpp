// Quotas and guest sign-in: what one player may store, how many accounts one address may create, guest
// device ids kept only as hashes, a sign-in ending a device's earlier sessions, and display names that
// cannot disguise themselves. Over a quota the request is refused and nothing is written.
#include <filesystem>
#include <fstream>

#include "engine/crypto/crypto.h"
#include "backend/service/database.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Replaces the whole "Quotas" object in the content's settings.json and leaves every other setting
// as it was. A quota that the caller does not list is gone from the file afterwards; the old and
// new objects are not merged.
void SetQuotas(const std::string& contentFolder, const json& quotas) {
    const std::string file = contentFolder + "/settings.json";
    // The temporary input stream is destroyed when this statement ends, so the file is closed
    // again before the write below truncates it.
    json settings = json::parse(std::ifstream(file));
    settings["Quotas"] = quotas;
    // Another temporary stream: it is flushed and closed at the end of the statement, so the file
    // is complete when the function returns.
    std::ofstream(file) << settings.dump();
}

// Reads back what is stored through the client's combined read, asking for the player data. A
// failed read gives an empty map, which then shows up as a mismatch against the entries the test
// expects.
StringMap PlayerData(TestBackend& backend, BackendClient& client) {
    auto combined = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
        CombinedInfoRequest request;
        request.PlayerId = client.PlayerId();
        request.GetPlayerData = true;
        client.ReadCombined(request, ok, fail);
    });
    return combined.value ? combined.value->PlayerData : StringMap{};
}

// One client runs into both limits on events and both limits on stored data. The accepted writes
// that follow a refused one prove that the refusal used up no quota.
TEST(Quotas, PlayerEventsAndDataStopAtTheirQuota) {
    TestBackend backend(TransportKind::InProcess, false, [](const std::string& content) {
        SetQuotas(content, {{"EventsPerPlayerPerDay", 3},
                            {"EventBytesPerPlayerPerDay", 2000},
                            {"PlayerDataKeysPerPlayer", 4},
                            {"PlayerDataBytesPerPlayer", 1000}});
    });
    auto client = backend.SignedIn("quota-device");
    // Gives the error code of one event write; an empty string means it was accepted.
    const auto event = [&](const json& body) {
        return AwaitDone(backend.Queue(),
                         [&](auto ok, auto fail) { client->WritePlayerEvent("Play", body, ok, fail); })
            .ErrorCode();
    };
    // The text alone is 1500 of the 2000 bytes. The next event brings at least 600 more, which
    // makes 2100 or more, so it is refused although only one of the three events has been used.
    EXPECT_EQ(event({{"Text", std::string(1500, 'x')}}), "");
    EXPECT_EQ(event({{"Text", std::string(600, 'x')}}), "QuotaExceeded");  // bytes
    // This and the next event are the second and third of the day. Had the refused one been
    // counted, "Stage" 2 would be the fourth and would fail.
    EXPECT_EQ(event({{"Stage", 1}}), "");
    EXPECT_EQ(event({{"Stage", 2}}), "");
    // These small events add few bytes to the first 1500, so here the limit of three events is
    // what refuses the write.
    EXPECT_EQ(event({{"Stage", 3}}), "QuotaExceeded");  // count
    // A full day on the backend's clock reaches the next day whatever time the test began at, and
    // the counts start again.
    backend.Clock().Advance(std::chrono::hours(24));
    EXPECT_EQ(event({{"Stage", 4}}), "");

    const auto write = [&](const StringMap& data) {
        return AwaitDone(backend.Queue(),
                         [&](auto ok, auto fail) { client->WritePlayerData(data, ok, fail); })
            .ErrorCode();
    };
    // Uses three of the four keys.
    EXPECT_EQ(write({{"A", "1"}, {"B", "2"}, {"C", "3"}}), "");
    // D alone would still fit as the fourth key, but E would be a fifth. The write is refused as a
    // whole, and E must be missing from the map read at the end.
    EXPECT_EQ(write({{"D", "4"}, {"E", "5"}}), "QuotaExceeded");
    // A is an existing key, so the key count stays at three. The new value fills the 1000 bytes by
    // itself, and the values of B and C take the total past the limit.
    EXPECT_EQ(write({{"A", std::string(1000, 'y')}}), "QuotaExceeded");
    EXPECT_EQ(write({{"A", "changed"}, {"D", "4"}}), "");  // overwriting a key costs no new key
    // The complete map is compared, so a leftover from either refused write, such as E or the long
    // value of A, would fail here.
    EXPECT_EQ(PlayerData(backend, *client),
              (StringMap{{"A", "changed"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}));
}

// Two accounts may be created within a minute. Each sign-in uses a new client, so the count has to
// be kept by the service for the address and not for a client.
TEST(Quotas, AccountsPerAddressPerMinute) {
    TestBackend backend(TransportKind::Http, false, [](const std::string& content) {
        SetQuotas(content, {{"AccountsPerAddressPerMinute", 2}});
    });
    const auto signIn = [&](const std::string& device, bool create) {
        auto client = backend.NewClient();
        return Await<SignInResult>(
                   backend.Queue(),
                   [&](auto ok, auto fail) { client->SignInWithDeviceId(device, create, ok, fail); })
            .ErrorCode();
    };
    EXPECT_EQ(signIn("first", true), "");
    EXPECT_EQ(signIn("second", true), "");
    EXPECT_EQ(signIn("third", true), "QuotaExceeded");
    EXPECT_EQ(signIn("third", false), "AccountNotFound");  // the refused creation left nothing behind
    // The quota is already used up at this point, so this passes only if a sign-in to an existing
    // account is not counted as a creation.
    EXPECT_EQ(signIn("first", true), "");                  // signing in again creates nothing
    // One second more than the minute, so the two earlier creations no longer count against the
    // address.
    backend.Clock().Advance(std::chrono::seconds(61));
    EXPECT_EQ(signIn("third", true), "");
}

// Works on a bare transport so that the test can hold several tickets for one device side by side
// and choose which of them to send.
TEST(GuestSignIn, DeviceIdsAreStoredAsHashesAndASignInCanEndEarlierSessions) {
    TestBackend backend(TransportKind::Http);
    auto transport = backend.NewTransport();
    // Signs the same device in and returns the new ticket. The flag is left out of the request
    // when it is not wanted, which also covers requests that do not know it.
    const auto signIn = [&](bool endEarlier) {
        json request{{"DeviceId", "guest-device-1"}, {"CreateAccount", true}};
        if (endEarlier) request["EndEarlierSessions"] = true;
        return transport->Send("SignInWithDeviceId", "", request).body["data"].value("SessionTicket", "");
    };
    // Tells whether a ticket still opens a session, by sending it with a request that changes
    // nothing.
    const auto answers = [&](const std::string& ticket) {
        return transport->Send("ReadServerTime", ticket, json::object()).status == 200;
    };
    const std::string first = signIn(false);
    const std::string second = signIn(false);
    // Without the flag a second sign-in leaves the first session running, so both tickets work
    // until the third sign-in.
    EXPECT_TRUE(answers(first));
    EXPECT_TRUE(answers(second));
    const std::string third = signIn(true);
    EXPECT_FALSE(answers(first));
    EXPECT_FALSE(answers(second));
    EXPECT_TRUE(answers(third));

    // Opens the service's database file directly, since the stored form of the id cannot be seen
    // through the answers. The test has signed in just one device, so the first row is the one
    // wanted.
    Connection raw(backend.DatabasePath());
    auto link = raw.Query("SELECT external_id FROM sign_in_links WHERE kind = 'device'");
    ASSERT_TRUE(link.Step());
    EXPECT_EQ(link.Text(0), engine::ToHex(engine::Sha256("guest-device-1")));
}

// Creates an account with the current service, takes the database back to the older schema by
// hand, then starts a second service on the same file. That service has to upgrade the file, or
// the last sign-in cannot find the account.
TEST(GuestSignIn, AnOlderDatabaseHasItsDeviceIdsHashed) {
    TempFolder folder;
    WriteTestContent(folder.File("content"));
    const std::string database = folder.File("old.db");
    std::string playerId;
    {
        // The service lives only inside this block, so it is gone before the tables are altered.
        ServiceOptions options{database, folder.File("content"), false, nullptr, nullptr};
        BackendService service(options);
        playerId =
            service.Handle("SignInWithDeviceId", "", {{"DeviceId", "old-device"}, {"CreateAccount", true}})
                .body["data"]["PlayerId"];
    }
    {
        // Version 1: device ids in the clear, no sign-in on sessions, no day counts, no used platform codes.
        Connection raw(database);
        raw.Execute("DROP TABLE used_platform_codes");
        raw.Execute("UPDATE sign_in_links SET external_id = 'old-device' WHERE kind = 'device'");
        raw.Execute("DROP TABLE daily_counts");
        // The index has to go before the column, as SQLite refuses to drop a column that an index
        // still uses.
        raw.Execute("DROP INDEX sessions_by_sign_in");
        raw.Execute("ALTER TABLE sessions DROP COLUMN sign_in_key");
        // The recorded version is what marks the file as old for the next start; without this line
        // the altered tables would pass for current ones.
        raw.Execute("UPDATE schema_version SET version = 1");
    }
    ServiceOptions options{database, folder.File("content"), false, nullptr, nullptr};
    BackendService service(options);
    // With CreateAccount false, a device link lost in the upgrade gives an error instead of being
    // hidden behind a new account.
    const auto answer =
        service.Handle("SignInWithDeviceId", "", {{"DeviceId", "old-device"}, {"CreateAccount", false}});
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(answer.body["data"].value("PlayerId", ""), playerId);
}

TEST(DisplayNames, DisguisedNamesAreRefused) {
    TestBackend backend;
    auto client = backend.SignedIn("named-device");
    // U+202E and U+2066 change the direction of text and are refused even next to visible letters.
    // The zero-width characters, spaces and U+3164 show nothing, and a name made only of them is
    // refused, while one zero-width space between letters is accepted.
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Pilot", true},       {"Grüße 名前", true}, {"A\u200bB", true},  // a zero-width space between
                                                                          // visible letters
        {"\u202eevil", false}, {"ok\u2066x", false}, {"\u200b\u200b", false}, {"\u200d\ufeff", false},
        {"   ", false},        {"\u3164", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto outcome = AwaitDone(
            backend.Queue(), [&](auto ok, auto fail) { client->WriteDisplayName(row.name, ok, fail); });
        EXPECT_EQ(outcome.value.has_value(), row.accepted) << outcome.Report();
        // A refused name must fail as a bad request; another error, such as a lost session, would
        // also leave the value empty.
        if (!row.accepted) {
            EXPECT_EQ(outcome.ErrorCode(), "InvalidRequest");
        }
    }
}

}  // namespace
}  // namespace backend::testing
