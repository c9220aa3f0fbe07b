// The economy's limits on the shipped content (rules/limits.json): what a client may ask the server to grant,
// per call and per day, is what the game's own rewards can give. A refused call answers with an error and
// leaves the account exactly as it was.
#include <filesystem>
#include <fstream>
#include <limits>

#include "backend/backend_test_support.h"
#include "backend/functions/game_functions.h"
#include "backend/service/game_rules.h"

namespace backend::testing {
namespace {

using nlohmann::json;
// Adding any positive amount to this value overflows int64_t, so the cases that use it need the
// asked amount refused by itself, not by looking at the sum afterwards.
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();

// Each test gets its own in-process backend on the shipped content and one signed-in player. The
// helpers turn asynchronous client calls into plain values: an error code as text, or the account
// as JSON, so that a refusal is checked by its code and by comparing two snapshots.
class EconomyLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder());
        client = backend.SignedIn("economy");
    }

    // Everything a refused call could have touched.
    json Snapshot() {
        // Profile data and currencies come from here; the leaderboard is a separate read, so a
        // refused score has to be looked for there as well.
        auto combined = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
            CombinedInfoRequest request;
            request.PlayerId = client->PlayerId();
            client->ReadCombined(request, ok, fail);
        });
        auto board = Await<std::vector<LeaderboardEntry>>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadLeaderboard("GlobalBattleScore", 0, 10, "", ok, fail);
        });
        // Two failed reads would both fall back to empty defaults and compare as equal, so this
        // check keeps a before-and-after comparison from passing on nothing. It is EXPECT because
        // ASSERT returns void and cannot stand in a function that returns json.
        EXPECT_TRUE(combined.value && board.value);
        return json{{"Combined", combined.value.value_or(CombinedInfo{})},
                    {"Board", board.value.value_or(std::vector<LeaderboardEntry>{})}};
    }

    // The function error code, empty on success.
    std::string Function(const std::string& name, const json& argument) {
        // The error is only looked into when the call failed; success becomes the empty string the
        // tests compare with.
        const FunctionResult result = CallFunction(backend, *client, name, argument);
        return result.Failed() ? result.Error->Error : std::string();
    }

    // A session lasts a day, so the player signs in again.
    void NextDay() {
        // The clock moves before signing in, so the new session starts in the new day. The old
        // client is destroyed by the assignment, so no reference to it may be kept across this
        // call.
        backend.Clock().Advance(std::chrono::hours(24));
        client = backend.SignedIn("economy");
    }

    // Start is any callable that takes the ok and fail callbacks and starts one client call. As
    // with Function, an empty result means success.
    template <typename Start>
    std::string Operation(Start&& start) {
        return AwaitDone(backend.Queue(), std::forward<Start>(start)).ErrorCode();
    }

    // Declared before the client because members are destroyed in reverse order: the client goes
    // first, while the backend it was signed in on still exists.
    TestBackend backend{TransportKind::InProcess, false, UseShippedContent};
    std::unique_ptr<BackendClient> client;
};

TEST_F(EconomyLimitsTest, TheShippedLimitsAreRead) {
    const EconomyLimits limits = LoadEconomyLimits(backend.ContentFolder());
    EXPECT_TRUE(limits.Bounded);
    // ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(limits.GrantLimit("BA"), nullptr);
    EXPECT_EQ(limits.GrantLimit("BA")->PerDay, 5);  // the battery screen's five ad refills a day
    // A currency without a grant limit gives null. That is why one paper is refused below as
    // InvalidRequest, while too many cores are InvalidAmount.
    EXPECT_EQ(limits.GrantLimit("PC"), nullptr);
    EXPECT_EQ(limits.AdDrawsPerDay.at("GachaNormalPart_Admob"), 3);
}

TEST_F(EconomyLimitsTest, WhatNoRewardGivesIsRefusedAndChangesNothing) {
    const json before = Snapshot();
    // Several rows sit one step past what the next test accepts: 1391 cores against 1390, 101 gold
    // for one paper against 200 for two, 7 experience for one paper against 12 for two.
    const struct {
        const char* why;
        const char* function;
        json argument;
        const char* error;
    } cases[] = {
        {"cores minted", "GetCurrency", {{"Key", "CO"}, {"Num", 2147483647}}, "InvalidAmount"},
        {"more cores than the whole level track gives",
         "GetCurrency",
         {{"Key", "CO"}, {"Num", 1391}},
         "InvalidAmount"},
        {"papers, which no reward grants this way",
         "GetCurrency",
         {{"Key", "PC"}, {"Num", 1}},
         "InvalidRequest"},
        {"two batteries from one ad", "GetCurrency", {{"Key", "BA"}, {"Num", 2}}, "InvalidAmount"},
        {"gold to 2^63-1 for one paper",
         "PushPaperData",
         {{"CatalogVersion", "ver_0.1"}, {"UserLevel", 0}, {"GoldNum", kLongMax}, {"PaperNum", 1}},
         "InvalidAmount"},
        {"101 gold for one paper",
         "PushPaperData",
         {{"CatalogVersion", "ver_0.1"}, {"UserLevel", 0}, {"GoldNum", 101}, {"PaperNum", 1}},
         "InvalidAmount"},
        {"7 experience for one paper",
         "PushPaperData",
         {{"CatalogVersion", "ver_0.1"}, {"UserLevel", 7}, {"GoldNum", 0}, {"PaperNum", 1}},
         "InvalidAmount"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Function(row.function, row.argument), row.error);
    }
    EXPECT_EQ(Operation([&](auto ok, auto fail) {
                  client->UpdateStatistics({StatisticUpdate{"GlobalBattleScore", kLongMax}}, "", ok, fail);
              }),
              "InvalidAmount");
    // Player data is text, so the total has to be read as a number before it can be judged. "0x10"
    // and "lots" check that odd text ends in the same refusal as a total that is too high.
    const struct {
        const char* why;
        const char* total;
    } experience[] = {
        {"a total no stage clear reaches", "99999"},
        {"a total that drops", "0x10"},
        {"not a number", "lots"},
    };
    for (const auto& row : experience) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Operation([&](auto ok, auto fail) {
                      client->WritePlayerData({{"UserLevel", row.total}}, ok, fail);
                  }),
                  "InvalidAmount");
    }
    // One comparison covers all the refusals above. If it fails while the codes are right, compare
    // after each row to find the call that wrote something.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EconomyLimitsTest, WhatTheGameGivesIsGrantedUpToTheDaysLimit) {
    // The battery screen's ad refill: one backend battery, five times a day; the next day again.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Function("GetCurrency", {{"Key", "BA"}, {"Num", 1}}), "") << i;
    // Taken after the five grants, so the comparison shows that the sixth call adds nothing and
    // takes nothing back.
    const json full = Snapshot();
    // The amount is fine for a single call, so the code is QuotaExceeded and not InvalidAmount:
    // only the day's total is passed.
    EXPECT_EQ(Function("GetCurrency", {{"Key", "BA"}, {"Num", 1}}), "QuotaExceeded");
    EXPECT_EQ(Snapshot(), full);
    NextDay();
    EXPECT_EQ(Function("GetCurrency", {{"Key", "BA"}, {"Num", 1}}), "");

    // Level-up cores: the whole track in one call is allowed, the day's total is not passed.
    EXPECT_EQ(Function("GetCurrency", {{"Key", "CO"}, {"Num", 1390}}), "");
    // The day now stands at 2780 cores. Another 221 would make 3001 and is refused, while 220
    // makes exactly 3000 and passes. This also shows that a refused call does not count towards
    // the day, or the 220 would fail too.
    EXPECT_EQ(Function("GetCurrency", {{"Key", "CO"}, {"Num", 1390}}), "");
    EXPECT_EQ(Function("GetCurrency", {{"Key", "CO"}, {"Num", 221}}), "QuotaExceeded");
    EXPECT_EQ(Function("GetCurrency", {{"Key", "CO"}, {"Num", 220}}), "");

    // Papers at the best class, a stage clear's experience, a ranked score's step.
    EXPECT_EQ(Function("PushPaperData",
                       {{"CatalogVersion", "ver_0.1"}, {"UserLevel", 12}, {"GoldNum", 200}, {"PaperNum", 2}}),
              "");
    EXPECT_EQ(Operation([&](auto ok, auto fail) {
                  client->WritePlayerData({{"UserLevel", "332"}}, ok, fail);
              }),
              "");
    // The limit is on the step from the stored total, so the order matters: after 332 is written,
    // 653 is a step of 321, one more than the 320 that lead from the papers' 12 to 332.
    EXPECT_EQ(Operation([&](auto ok, auto fail) {
                  client->WritePlayerData({{"UserLevel", "653"}}, ok, fail);
              }),
              "InvalidAmount");
    EXPECT_EQ(Operation([&](auto ok, auto fail) {
                  client->UpdateStatistics({StatisticUpdate{"GlobalBattleScore", 100000}}, "", ok, fail);
              }),
              "");
    // Measured from the stored 100000 this is a step of 100001, one more than the step just
    // accepted.
    EXPECT_EQ(Operation([&](auto ok, auto fail) {
                  client->UpdateStatistics({StatisticUpdate{"GlobalBattleScore", 200001}}, "", ok, fail);
              }),
              "InvalidAmount");
    // The end state holds the accepted calls only: 332 and not 653, 200 gold from the papers, 1390
    // + 1390 + 220 = 3000 cores, and the first score.
    const json after = Snapshot();
    EXPECT_EQ(after["Combined"]["PlayerData"]["UserLevel"], "332");
    EXPECT_EQ(after["Combined"]["Currencies"]["GD"], 200);
    EXPECT_EQ(after["Combined"]["Currencies"]["CO"], 3000);
    EXPECT_EQ(after["Board"][0]["StatValue"], 100000);
}

TEST_F(EconomyLimitsTest, AdPaidDrawsAreNoPlainStorePurchase) {
    // The ad draw is "PurchaseGacha" spending a watched ad's credit; bought here it would grant nothing.
    const json before = Snapshot();
    EXPECT_EQ(Await<PurchaseResult>(backend.Queue(),
                                    [&](auto ok, auto fail) {
                                        // The offered price is 0, so the refusal cannot come from
                                        // a lack of cores.
                                        client->PurchaseWithCurrency("ver_0.1", "GachaNormalPart_Admob", "CO", 0,
                                                                     ok, fail);
                                    })
                  .ErrorCode(),
              "InvalidRequest");
    EXPECT_EQ(Snapshot(), before);
}

TEST(GameRules, FaultyLimitFilesNameTheirFault) {
    // Each text has one fault, and the later ones carry the sections before it so that reading
    // gets that far. "PerDay" must be at least "PerCall", hence "from 5" for a day limit of 4; a
    // draw count may be 0, a statistic step may not.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"[]", "must hold a JSON object"},
        {R"({"CurrencyGrants": {"XX": {"PerCall": 1, "PerDay": 1}}})", "unknown currency code \"XX\""},
        {R"({"CurrencyGrants": {"CO": {"PerCall": 5, "PerDay": 4}}})",
         "\"PerDay\" must be a whole number from 5"},
        {R"({"CurrencyGrants": {}, "AdDrawsPerDay": {"A": -1}})", "\"A\" must be a whole number from 0"},
        {R"({"CurrencyGrants": {}, "AdDrawsPerDay": {}, "StatisticStepMax": 0})", "\"StatisticStepMax\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        // A new folder for each row, so no limits file is left over from the row before.
        TempFolder folder;
        std::filesystem::create_directories(folder.File("rules"));
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before it is loaded.
        std::ofstream(folder.File("rules/limits.json")) << row.text;
        try {
            LoadEconomyLimits(folder.Path());
            // Reached only when loading did not throw, which would mean a faulty file was
            // accepted.
            ADD_FAILURE() << "read without a fault";
        } catch (const std::runtime_error& e) {
            // The message has to name both the faulty entry and the file, so that whoever edits
            // the limits can find the place.
            EXPECT_NE(std::string(e.what()).find(row.fault), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("limits.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace backend::testing
