// korvane-server as a player meets it over HTTP with the shipped content: the attendance reward, an
// achievement and a mail are each paid once, the daily shop sells within its limits, and the game's own
// write of the achievement list is refused.
#include <filesystem>
#include <fstream>

#include "backend/client/http_transport.h"
#include "backend_test_support.h"
#include "server_process.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Runs a server in its own process and keeps the expected balances in a map beside it. Claims,
// repeats and purchases follow one another on one account, and the totals are compared once at the
// end.
TEST(DailyServerTest, ClaimsOverHttpArePaidOnceAndTheAchievementListIsTheServers) {
    TempFolder folder;
    const std::string content = folder.File("content");
    std::filesystem::create_directories(content);
    // The shipped files go in first and mail.json is written after them, so the single mail below
    // is what the server loads. Its window runs from 2000 to 2100, so the date of the test run
    // doesn't matter.
    UseShippedContent(content);
    std::ofstream(content + "/rules/mail.json")
        << R"({"Mails": [{"MailKey": "always", "Title": "t", "Message": "m",
        "From": "2000-01-01T00:00:00.000Z", "Until": "2100-01-01T00:00:00.000Z",
        "Rewards": [{"ItemId": "Itm_ACC_N_Core", "Count": 7}]}]})";
    // Port 0 lets the system pick a free port, which keeps parallel runs apart; the address to use
    // is then taken from Url().
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", folder.File("server.db"), "--content", content});
    ASSERT_FALSE(server.Url().empty());
    engine::MainThreadQueue queue;
    // Declared after the queue and the server, so it is destroyed before them and doesn't outlive
    // the queue it posts to.
    BackendClient client(std::make_shared<HttpTransport>(server.Url()), queue, 2);
    ASSERT_TRUE(Await<SignInResult>(queue, [&](auto ok, auto fail) {
                    client.SignInWithDeviceId("daily-http", true, ok, fail);
                }).value);
    // ASSERT macros can't be used in a lambda that returns a value, so a lost call is recorded by
    // EXPECT and an empty result is returned.
    const auto call = [&](const std::string& name, const std::optional<json>& argument = std::nullopt) {
        auto outcome = Await<FunctionResult>(
            queue, [&](auto ok, auto fail) { client.CallServerFunction(name, argument, false, ok, fail); });
        EXPECT_TRUE(outcome.value) << outcome.Report();
        return outcome.value.value_or(FunctionResult{});
    };
    const auto balances = [&] {
        auto read =
            Await<InventoryResult>(queue, [&](auto ok, auto fail) { client.ReadInventory(ok, fail); });
        return read.value ? read.value->Currencies : std::map<std::string, int64_t>{};
    };
    ASSERT_FALSE(
        call("InitNewUser", json{{"Nickname", "Http"}, {"Language", 1}, {"PartSetList", "[]"}}).Failed());
    // Read after InitNewUser, so whatever that call does to the balances is part of the starting
    // point and not of the rewards.
    const auto start = balances();

    struct Claim {
        const char* function;
        std::optional<json> argument;
        // What the first claim must add, by currency code; the second must add nothing.
        std::map<std::string, int64_t> pays;
    };
    const Claim claims[] = {
        {"ReceiveDailyReward", std::nullopt, {{"GD", 1000}}},  // day 1 of the calendar
        {"RewardAchievement", json{{"Type", "START_GAME"}}, {{"GD", 1000}, {"CO", 50}}},
        {"ReceiveMailReward", json{{"MailIdx", 1}}, {{"CO", 7}}},
    };
    // The achievement is reported and the mails are fetched before the loop claims the START_GAME
    // reward and mail 1.
    ASSERT_FALSE(call("UpdateAchievements", json{{"Types", {"START_GAME"}}}).Failed());
    ASSERT_FALSE(call("GetMailData").Failed());
    std::map<std::string, int64_t> expected = start;
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.function);
        const FunctionResult first = call(claim.function, claim.argument);
        ASSERT_FALSE(first.Failed()) << first.Error->Message;
        for (const auto& [code, amount] : claim.pays) expected[code] += amount;
        // A repeat may be refused in two ways, by a failed function or by a plain {"result":
        // false}. Either passes here, and a reward paid in spite of the refusal would still show
        // in the final balances.
        const FunctionResult again = call(claim.function, claim.argument);
        EXPECT_TRUE(again.Failed() || again.Result == json({{"result", false}})) << again.Result.dump();
    }
    // The daily shop: today's core slot 0 is 10 stamps for 20 core, the ad slot 0 is 1000 gold.
    const FunctionResult core = call("BuyDailyShopProduct", json{{"Tab", "core"}, {"Slot", 0}});
    ASSERT_FALSE(core.Failed()) << core.Error->Message;
    expected["CO"] -= 20;
    const FunctionResult ad = call("BuyDailyShopProduct", json{{"Tab", "admob"}, {"Slot", 0}});
    ASSERT_FALSE(ad.Failed()) << ad.Error->Message;
    expected["GD"] += 1000;
    // Each tab has its own counters: the core purchase raised the first and the ad purchase the
    // second, both in slot 0.
    EXPECT_EQ(ad.Result["DailyShopInfo"],
              json::parse(R"({"count_cores":[1,0,0,0,0,0],"count_admobs":[1,0,0,0,0,0]})"));
    EXPECT_TRUE(call("BuyDailyShopProduct", json{{"Tab", "admob"}, {"Slot", 0}}).Failed()) << "once a day";
    // Traced through, gold must be up by 1000 + 1000 + 1000 = 3000 and CO by 50 + 7 - 20 = 37.
    const auto now = balances();
    for (const char* code : {"GD", "CO"}) EXPECT_EQ(now.at(code), expected.at(code)) << code;

    for (const char* key : {"UserAchievements"}) {
        // The client tries to write the list itself through the ordinary player data call. The
        // error must carry the NotAuthorized code, so a failure for another reason doesn't pass.
        const auto refused = AwaitDone(queue, [&](auto ok, auto fail) {
            client.WritePlayerData({{key, R"([{"type": "START_GAME", "progressIDX": 1}])"}}, ok, fail);
        });
        EXPECT_EQ(refused.ErrorCode(), "NotAuthorized") << key;
    }
}

}  // namespace
}  // namespace backend::testing
