// korvane-server as a program: run in a child process exactly as its main runs it, killed with SIGKILL while
// requests are under way, and started again on the same database: every answered write is still there.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "backend/client/http_transport.h"
#include "backend/server/server_main.h"
#include "backend/service/database.h"
#include "backend_test_support.h"
#include "platform/game_services/local_auth_code.h"
#include "server_process.h"

namespace backend::testing {
namespace {

using nlohmann::json;

class KorvaneServerTest : public ::testing::Test {
protected:
    void SetUp() override { WriteTestContent(content); }

    std::vector<std::string> Arguments() const {
        return {"--listen", "127.0.0.1:0", "--db", database, "--content", content};
    }

    TempFolder folder;
    std::string database = folder.File("server.db");
    std::string content = folder.File("content");
    engine::MainThreadQueue queue;
};

TEST_F(KorvaneServerTest, AKilledServerKeepsEverythingItAnswered) {
    std::string playerId;
    std::set<int> acknowledged;
    {
        ServerProcess server(Arguments());
        ASSERT_FALSE(server.Url().empty());
        BackendClient client(std::make_shared<HttpTransport>(server.Url()), queue, 8);
        auto signedIn = Await<SignInResult>(
            queue, [&](auto ok, auto fail) { client.SignInWithDeviceId("durable-device", true, ok, fail); });
        ASSERT_TRUE(signedIn.value) << signedIn.Report();
        playerId = signedIn.value->PlayerId;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Await<PurchaseResult>(queue, [&](auto ok, auto fail) {
                            client.PurchaseWithCurrency("ver_0.1", "Itm_UP_N_Stamp", "CO", 50, ok, fail);
                        }).value);
        }
        ASSERT_TRUE(AwaitDone(queue, [&](auto ok, auto fail) {
                        client.WriteDisplayName("Survivor", ok, fail);
                    }).value);

        // A burst of writes; the server dies as soon as 100 of them are answered, with the rest under way.
        constexpr int kWrites = 300;
        int answered = 0;
        for (int i = 0; i < kWrites; ++i) {
            client.WritePlayerData(
                {{"Key" + std::to_string(i), "Value" + std::to_string(i)}},
                [&, i] {
                    acknowledged.insert(i);
                    ++answered;
                },
                [&](const BackendError&) { ++answered; });
        }
        ASSERT_TRUE(PumpUntil(queue, [&] { return acknowledged.size() >= 100; }));
        EXPECT_EQ(server.Signal(SIGKILL), -1);
        ASSERT_TRUE(PumpUntil(queue, [&] { return answered == kWrites; }));
    }
    ASSERT_GE(acknowledged.size(), 100u);

    ServerProcess restarted(Arguments());
    ASSERT_FALSE(restarted.Url().empty());
    {
        BackendClient client(std::make_shared<HttpTransport>(restarted.Url()), queue);
        auto signedIn = Await<SignInResult>(
            queue, [&](auto ok, auto fail) { client.SignInWithDeviceId("durable-device", false, ok, fail); });
        ASSERT_TRUE(signedIn.value) << signedIn.Report();
        EXPECT_EQ(signedIn.value->PlayerId, playerId);
        auto combined = Await<CombinedInfo>(
            queue, [&](auto ok, auto fail) { client.ReadCombined(CombinedInfoRequest{playerId}, ok, fail); });
        ASSERT_TRUE(combined.value) << combined.Report();
        for (const int i : acknowledged) {
            const auto found = combined.value->PlayerData.find("Key" + std::to_string(i));
            ASSERT_NE(found, combined.value->PlayerData.end()) << "lost write " << i;
            EXPECT_EQ(found->second, "Value" + std::to_string(i));
        }
        EXPECT_EQ(combined.value->DisplayName, "Survivor");
        EXPECT_EQ(combined.value->Currencies.at("CO"), 850);
        EXPECT_EQ(combined.value->Inventory.size(), 3u);
    }
    EXPECT_EQ(restarted.Signal(SIGTERM), 0);
}

TEST_F(KorvaneServerTest, StopsCleanlyAndServesThePatchFolder) {
    const std::string patch = folder.File("patch");
    std::filesystem::create_directories(patch + "/Korvane/Patches_0.4");
    std::ofstream(patch + "/Korvane/Patches_0.4/ServerAssetBundles.ver") << "local 3\nui 7\n";
    auto arguments = Arguments();
    arguments.insert(arguments.end(), {"--patch-dir", patch});
    ServerProcess server(arguments);
    ASSERT_FALSE(server.Url().empty());

    // The patch files are plain static files; fetch one with the HTTP transport's library.
    std::string body;
    CURL* curl = curl_easy_init();
    const std::string url = server.Url() + "/patch/Korvane/Patches_0.4/ServerAssetBundles.ver";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "local 3\nui 7\n");

    EXPECT_EQ(server.Signal(SIGTERM), 0);
}

TEST_F(KorvaneServerTest, MakesItsPlatformSecretOnceAndSignsEachCodeInOnceOverHttp) {
    const std::filesystem::path secretFile = folder.File("platform_secret");
    std::string code;
    std::string playerId;
    {
        ServerProcess server(Arguments());
        ASSERT_FALSE(server.Url().empty());
        // Made on the first start, beside the database, for its owner's eyes only.
        ASSERT_TRUE(std::filesystem::exists(secretFile));
        EXPECT_EQ(std::filesystem::status(secretFile).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const auto secret = platform::LoadPlatformSecret(folder.Path());
        ASSERT_TRUE(secret);
        code = platform::IssueLocalAuthCode(*secret, "http.player", std::chrono::system_clock::now());
        {
            BackendClient client(std::make_shared<HttpTransport>(server.Url()), queue);
            auto signedIn = Await<SignInResult>(
                queue, [&](auto ok, auto fail) { client.SignInWithPlatform(code, true, ok, fail); });
            ASSERT_TRUE(signedIn.value) << signedIn.Report();
            playerId = signedIn.value->PlayerId;
        }
        EXPECT_EQ(server.Signal(SIGTERM), 0);
    }
    // Started again, the server keeps its secret and still remembers the code it took.
    const auto secretBefore = platform::LoadPlatformSecret(folder.Path());
    ServerProcess restarted(Arguments());
    ASSERT_FALSE(restarted.Url().empty());
    EXPECT_EQ(platform::LoadPlatformSecret(folder.Path()), secretBefore);
    {
        BackendClient client(std::make_shared<HttpTransport>(restarted.Url()), queue);
        auto replay = Await<SignInResult>(
            queue, [&](auto ok, auto fail) { client.SignInWithPlatform(code, true, ok, fail); });
        EXPECT_EQ(replay.ErrorCode(), "InvalidAuthCode");
        EXPECT_EQ(replay.error->HttpStatus, 401);
        const std::string fresh =
            platform::IssueLocalAuthCode(*secretBefore, "http.player", std::chrono::system_clock::now());
        auto again = Await<SignInResult>(
            queue, [&](auto ok, auto fail) { client.SignInWithPlatform(fresh, false, ok, fail); });
        ASSERT_TRUE(again.value) << again.Report();
        EXPECT_EQ(again.value->PlayerId, playerId);
    }
    EXPECT_EQ(restarted.Signal(SIGTERM), 0);
}

TEST_F(KorvaneServerTest, AnOlderDatabaseIsUpgradedAndKeepsItsRows) {
    { Database created(database); }
    {
        // Back to version 1: the tables of used platform codes, day counts, kept answers and redeemed
        // purchases did not exist yet.
        Connection raw(database);
        raw.Execute("DROP TABLE used_platform_codes");
        raw.Execute("DROP TABLE function_answers");
        raw.Execute("DROP TABLE redeemed_purchases");
        raw.Execute("DROP TABLE daily_counts");
        raw.Execute("DROP INDEX sessions_by_sign_in");
        raw.Execute("ALTER TABLE sessions DROP COLUMN sign_in_key");
        raw.Run("UPDATE schema_version SET version = 1");
        raw.Run("INSERT INTO accounts (account_id, created_at_ms) VALUES ('kept', 1)");
    }
    { Database upgraded(database); }
    Connection raw(database);
    auto version = raw.Query("SELECT version FROM schema_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), Database::kSchemaVersion);
    EXPECT_TRUE(raw.Query("SELECT 1 FROM accounts WHERE account_id = 'kept'").Step());
    EXPECT_FALSE(raw.Query("SELECT 1 FROM used_platform_codes").Step());
    EXPECT_FALSE(raw.Query("SELECT 1 FROM redeemed_purchases").Step());
}

TEST_F(KorvaneServerTest, RefusesBadArgumentsAndNewerDatabases) {
    const struct {
        std::vector<std::string> arguments;
        int code;
    } cases[] = {
        {{}, 2},
        {{"--db", database}, 2},
        {{"--listen", "127.0.0.1", "--db", database}, 2},
        {{"--listen", "127.0.0.1:99999", "--db", database}, 2},
        {{"--listen", "127.0.0.1:0", "--db", database, "--bogus", "1"}, 2},
        {{"--listen", "127.0.0.1:0", "--db", database, "--content", folder.File("nowhere")}, 1},
        {{"--listen", "127.0.0.1:0", "--db", database, "--content", content, "--patch-dir",
          folder.File("nowhere")},
         1},
    };
    for (const auto& row : cases) {
        std::vector<std::string> arguments = row.arguments;
        arguments.insert(arguments.begin(), "korvane-server");
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        EXPECT_EQ(RunServerMain(static_cast<int>(argv.size()), argv.data()), row.code)
            << ::testing::PrintToString(row.arguments);
    }

    { Database created(database); }
    {
        Connection raw(database);
        raw.Run("UPDATE schema_version SET version = ?1", Database::kSchemaVersion + 1);
    }
    ServerProcess server(Arguments());
    EXPECT_TRUE(server.Url().empty());
    EXPECT_EQ(server.Wait(), 1);
    try {
        ServiceOptions options;
        options.databasePath = database;
        options.contentFolder = content;
        BackendService service(options);
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this program's version " +
                                             std::to_string(Database::kSchemaVersion)),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace backend::testing
