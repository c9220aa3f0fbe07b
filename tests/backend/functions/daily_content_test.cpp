// The daily content on the server, on a fresh service with the shipped content and a movable clock: the
// start of a player's day, the attendance calendar, mission points and point rewards, achievements,
// dispatches, mail and account deletion. Every claim pays from the server's own rows once; the state is
// read back through the client.
#include <fstream>

#include "backend/backend_test_support.h"
#include "backend/functions/daily_functions.h"
#include "backend/functions/game_functions.h"
#include "backend/functions/item_functions.h"
#include "backend/functions/mail_functions.h"
#include "backend/protocol/time_text.h"
#include "backend/service/database.h"

namespace backend::testing {
namespace {

using nlohmann::json;
using namespace std::chrono;

// 2026-03-10, one second before midnight UTC.
system_clock::time_point LateEvening() {
    // sys_days is midnight UTC at the start of the date, so the sum is 23:59:59 of that day and
    // advancing the clock by one second lands exactly on the next.
    return system_clock::time_point(sys_days(year{2026} / 3 / 10)) + hours(23) + minutes(59) + seconds(59);
}

// The clock stands one second before midnight, so a test crosses into a new day with one step.
// Reads made after that step already show the new day, with no function call in between. A step of
// a whole day also ends the session, so such tests sign in again.
class DailyContentTest : public ::testing::Test {
protected:
    // The callable fills the content folder when the backend is built. A derived fixture passes
    // its own to change a rule file before SetUp registers the functions that read it.
    explicit DailyContentTest(std::function<void(const std::string&)> content = UseShippedContent)
        : backend(TransportKind::InProcess, false, content) {}

    void SetUp() override {
        // The clock is set first, so that the session and the account's first day both count from
        // this moment and not from whatever time the backend started with.
        backend.Clock().Set(LateEvening());
        RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder());
        client = backend.SignedIn("daily-player");
    }

    FunctionResult Call(const std::string& name, const std::optional<json>& argument = std::nullopt) {
        return CallFunction(backend, *client, name, argument);
    }
    // Gives the error code, or an empty string when the call was accepted. The case tables rely on
    // this: an empty expected code means success.
    std::string Refusal(const std::string& name, const std::optional<json>& argument = std::nullopt) {
        const FunctionResult result = Call(name, argument);
        return result.Failed() ? result.Error->Error : std::string();
    }
    // Passing no key list asks for all of the player's read-only data. A failed read is reported
    // and gives an empty map, so the caller goes on with a test already marked as failed.
    StringMap ReadOnly() {
        auto read = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadReadOnlyData(client->PlayerId(), std::nullopt, ok, fail);
        });
        EXPECT_TRUE(read.value) << read.Report();
        return read.value.value_or(StringMap{});
    }
    // A missing key reads as a marker text, which keeps it apart from a key stored with an empty
    // value.
    std::string ReadOnly(const std::string& key) {
        const StringMap data = ReadOnly();
        return data.contains(key) ? data.at(key) : "(absent)";
    }
    CombinedInfo Combined() {
        auto read = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadCombined(CombinedInfoRequest{client->PlayerId()}, ok, fail);
        });
        EXPECT_TRUE(read.value) << read.Report();
        return read.value.value_or(CombinedInfo{});
    }
    std::string PlayerData(const std::string& key) {
        const CombinedInfo info = Combined();
        return info.PlayerData.contains(key) ? info.PlayerData.at(key) : "(absent)";
    }
    int64_t Balance(const std::string& code) { return Combined().Currencies[code]; }
    // The count of the player's stack of that item, 0 without one.
    int64_t Stack(const std::string& itemId) {
        // The loop binds to a member of the returned temporary, which keeps the whole record alive
        // until the loop ends. The count is text in the item's custom data, and the first matching
        // item decides the answer.
        for (const ItemInstance& item : Combined().Inventory)
            if (item.ItemId == itemId) return std::stoll(item.CustomData.at("ItemValue"));
        return 0;
    }
    // The assertion ends only this helper when it fails; the calling test continues.
    void SetReadOnly(const StringMap& data) {
        ASSERT_FALSE(Call("SetReadOnlyData", json{{"Data", data}}).Failed());
    }
    // The rank goes in as text, like the rest of an item's custom data. The dispatch tests choose
    // it for the bonus the pilot brings.
    void GivePilot(const std::string& name, int rank) {
        const json grant{
            {"PlayerId", client->PlayerId()},
            {"ItemId", "Pilot"},
            {"Annotation", "Pilot"},
            {"Data", {{"PilotName", name}, {"PilotRank", std::to_string(rank)}, {"PilotLevel", "1"}}}};
        ASSERT_FALSE(
            Call("GrantItems", json{{"CatalogVersion", "ver_0.1"}, {"ItemGrants", {grant}}}).Failed());
    }
    // Computes the period from the same rules and the same clock as the server, so a request built
    // with it counts as today's until the clock passes midnight.
    int64_t Period() {
        return DailyMissionDayCount(LoadDailyRules(backend.ContentFolder()), backend.Clock().Now());
    }

    // Must outlive the client, so it is declared first: members are destroyed in reverse order.
    TestBackend backend;
    std::unique_ptr<BackendClient> client;
};

// ---- the calendar and the start of the day ----

TEST_F(DailyContentTest, TheCalendarPaysOncePerDayAndMovesOnOnlyAfterAClaim) {
    // Day 1 of the calendar is 1000 gold.
    const int64_t gold = Balance("GD");
    // UserDaily is an index from 0, so the first claim pays calendar day 1, and the value 1 after
    // midnight stands for day 2.
    const FunctionResult claim = Call("ReceiveDailyReward");
    ASSERT_FALSE(claim.Failed()) << claim.Error->Message;
    EXPECT_EQ(Balance("GD"), gold + 1000);
    EXPECT_EQ(ReadOnly("IsReceive"), "1");
    EXPECT_EQ(Refusal("ReceiveDailyReward"), "InvalidRequest") << "a repeat the same day";
    EXPECT_EQ(Balance("GD"), gold + 1000);

    // Midnight: the taken day moves the calendar on; the next day is 5 stamps.
    backend.Clock().Advance(seconds(1));
    EXPECT_EQ(ReadOnly("UserDaily"), "1");
    EXPECT_EQ(ReadOnly("IsReceive"), "0");
    ASSERT_FALSE(Call("ReceiveDailyReward").Failed());
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 5);

    // Day 2 was taken, so the next midnight moves on to day 3; a day without a claim moves nothing.
    backend.Clock().Advance(hours(24));
    client = backend.SignedIn("daily-player");  // a session lasts a day
    EXPECT_EQ(ReadOnly("UserDaily"), "2");
    // Day 3 was shown but not claimed, so IsReceive was still 0 at this midnight and the index
    // stays at 2. A player who skips a day loses no reward.
    backend.Clock().Advance(hours(24));
    client = backend.SignedIn("daily-player");
    EXPECT_EQ(ReadOnly("UserDaily"), "2") << "nothing was taken yesterday";
}

TEST_F(DailyContentTest, TheCalendarStopsAtItsLastDay) {
    // Index 19 is the last of 20 days, and it is marked as taken, which would move the calendar on
    // any other day. Index 20 would have no row to pay from.
    SetReadOnly({{"UserDaily", "19"}, {"IsReceive", "1"}});
    backend.Clock().Advance(seconds(1));
    EXPECT_EQ(ReadOnly("UserDaily"), "19") << "the calendar has 20 days";
    EXPECT_EQ(ReadOnly("IsReceive"), "0");
}

TEST_F(DailyContentTest, MidnightEmptiesTheDaysCountersAndStartsTheNextPeriod) {
    ASSERT_FALSE(Call("UpdateDailyMissionCount", json{{"Datas", R"({"SpendBattery": 3})"}}).Failed());
    // The values differ from what a new day starts with, so the checks after midnight can tell a
    // reset from a value that was not touched. The two ad counters go back up to 3 while the
    // others are emptied.
    SetReadOnly({{"DailyMissionPoint", "40"},
                 {"DailyMissionProgressInfos", "[1,2]"},
                 {"DailyMissionReceiveRewards", R"(["20_0"])"},
                 {"PartAdmob", "0"},
                 {"PilotAdmob", "1"}});
    // This counter is player data, which the client may write itself, so it is set without a
    // server function.
    const auto written = AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
        client->WritePlayerData({{"DailyAdmobBattery", "4"}}, ok, fail);
    });
    ASSERT_FALSE(written.error) << written.Report();
    // The shop's counters are the server's: a purchase of each kind fills them.
    ASSERT_FALSE(Call("AddCurrency", json{{"Key", "CO"}, {"Num", 20}}).Failed());
    // The goods in core slot 0 cost 20, exactly what was just added. One purchase on each tab
    // makes both counter lists non-zero before midnight.
    ASSERT_FALSE(Call("BuyDailyShopProduct", json{{"Tab", "core"}, {"Slot", 0}}).Failed());
    ASSERT_FALSE(Call("BuyDailyShopProduct", json{{"Tab", "admob"}, {"Slot", 5}}).Failed());
    const int64_t period = Period();
    // January has 31 days and February 2026 has 28, so 10 March is day 31 + 28 + 10 = 69, counting
    // 1 January as day 1.
    EXPECT_EQ(period, 69) << "2026-03-10 is the 69th day from 2026-01-01";
    // Reads the day count the way a client does, as shared game data. A failed read gives an empty
    // string, which no expected number equals.
    auto dayCount = [&] {
        auto read = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadGameData({"DailyMissionDayCount"}, ok, fail);
        });
        return read.value ? read.value->at("DailyMissionDayCount") : std::string();
    };
    EXPECT_EQ(dayCount(), std::to_string(period));
    // Checked before the clock moves: without it, a reset that came too early would pass the
    // checks below unnoticed.
    EXPECT_EQ(ReadOnly("DailyMissionPoint"), "40") << "still the same day";

    backend.Clock().Advance(seconds(1));  // 00:00:00 UTC
    EXPECT_EQ(dayCount(), std::to_string(period + 1));
    const StringMap readOnly = ReadOnly();
    // The lists are emptied, not removed: a client that parses them finds valid JSON on the new
    // day.
    EXPECT_EQ(readOnly.at("DailyMissionInfos"), "{}");
    EXPECT_EQ(readOnly.at("DailyMissionProgressInfos"), "[]");
    EXPECT_EQ(readOnly.at("DailyMissionReceiveRewards"), "[]");
    EXPECT_EQ(readOnly.at("DailyMissionPoint"), "0");
    EXPECT_EQ(readOnly.at("PartAdmob"), "3");
    EXPECT_EQ(readOnly.at("PilotAdmob"), "3");
    EXPECT_EQ(PlayerData("DailyAdmobBattery"), "0");
    // Both sides are parsed, so spacing and key order in the stored text do not matter.
    EXPECT_EQ(json::parse(PlayerData("DailyShopInfo")),
              json::parse(R"({"count_cores":[0,0,0,0,0,0],"count_admobs":[0,0,0,0,0,0]})"));
}

TEST_F(DailyContentTest, ANewAccountStillReadsAsNewAfterItsFirstDayStarts) {
    EXPECT_TRUE(Combined().PlayerData.empty()) << "the day's start writes no player data a new account lacks";
    // The first check alone would also pass if no day had been started. This key shows that the
    // start did run and wrote to read-only data only.
    EXPECT_NE(ReadOnly("DailyDay"), "(absent)");
}

TEST_F(DailyContentTest, ARetriedClaimWhoseAnswerWasLostPaysOnce) {
    const int64_t gold = Balance("GD");
    // The server carries out the call, but its answer is dropped and the client sees an error. To
    // the player this looks the same as a call that did not arrive.
    client->FailNext("ReceiveDailyReward", InjectedFault::AnswerLost);
    // Both sends carry the same key, daily-1, by which the server recognises the second as a
    // repeat and returns the stored answer. Without it the second would be a new claim on the same
    // day and would be refused.
    const auto send = [&] {
        return Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
            client->CallServerFunction("ReceiveDailyReward", std::nullopt, false, ok, fail, "daily-1");
        });
    };
    ASSERT_TRUE(send().error);
    const auto retried = send();
    ASSERT_TRUE(retried.value && !retried.value->Failed());
    EXPECT_TRUE(retried.value->Repeated);
    EXPECT_EQ(Balance("GD"), gold + 1000);
}

// ---- daily missions ----

TEST_F(DailyContentTest, MissionPointsNeedTheCountAndAreTakenOncePerPeriod) {
    const int64_t period = Period();
    struct Case {
        const char* what;
        json argument;
        std::string code;  // "" = accepted
    };
    // The counts are chosen around the goals: KillMonster is one short of its 100, and
    // SpendBattery meets its 3 exactly.
    ASSERT_FALSE(Call("UpdateDailyMissionCount", json{{"Datas", R"({"SpendBattery": 3, "KillMonster": 99})"}})
                     .Failed());
    // The order matters: the row marked as taken before repeats the accepted row just above it.
    const Case cases[] = {
        {"counted 99 of 100", {{"MissionIdx", 3}, {"DayCount", period}}, "InvalidAmount"},
        {"not one of today's", {{"MissionIdx", 12}, {"DayCount", period}}, "ItemNotFound"},
        {"counted 3 of 3", {{"MissionIdx", 1}, {"DayCount", period}}, ""},
        {"taken before", {{"MissionIdx", 1}, {"DayCount", period}}, "InvalidRequest"},
        {"no argument record", json::array(), "InvalidRequest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal("UpdateDailyMissionPoint", c.argument), c.code);
    }
    EXPECT_EQ(ReadOnly("DailyMissionPoint"), "20");
    // The taken mission's index is kept in this list, which is what makes the second request for
    // mission 1 a refusal.
    EXPECT_EQ(ReadOnly("DailyMissionProgressInfos"), "[1]");

    // A screen left open over midnight asks with yesterday's period: it is told today's.
    backend.Clock().Advance(seconds(1));
    const FunctionResult stale =
        Call("UpdateDailyMissionPoint", json{{"MissionIdx", 1}, {"DayCount", period}});
    // An old period is not an error. The call succeeds, pays nothing and answers the current
    // period, so the client can tell that its screen is out of date.
    ASSERT_FALSE(stale.Failed());
    EXPECT_EQ(stale.Result, json({{"resultDay", period + 1}}));
}

TEST_F(DailyContentTest, APointRewardPaysItsRowOnceAndTheBattlePassRowNeedsAPass) {
    const int64_t period = Period();
    // Sets the points directly instead of earning them. 40 reaches the rows at 20 and 40 and falls
    // short of the one at 60.
    SetReadOnly({{"DailyMissionPoint", "40"}});
    const auto reward = [&](int point, int pass, int ad) {
        return Call(
            "DailyMissionReward",
            json{{"MissionPoint", point}, {"BattlePass", pass}, {"DayCount", period}, {"ViewAdmob", ad}});
    };
    const int64_t gold = Balance("GD");
    // Row 20: 1000 gold, 2000 after an ad.
    const FunctionResult first = reward(20, 0, 1);
    ASSERT_FALSE(first.Failed()) << first.Error->Message;
    EXPECT_EQ(first.Result["result"], true);
    // The key of a taken reward joins the point row and the battle-pass flag, 20 and 0 here, so
    // the free and the pass reward of one row are taken separately.
    EXPECT_EQ(first.Result["resultJson"], R"(["20_0"])");
    EXPECT_EQ(Balance("GD"), gold + 2000);
    // A repeat counts as a normal answer with result false, unlike the refusals below, which come
    // back as errors.
    EXPECT_EQ(reward(20, 0, 1).Result, json({{"result", false}})) << "a repeat";
    EXPECT_EQ(Balance("GD"), gold + 2000);

    struct Case {
        const char* what;
        int point, pass;
        std::string code;
    };
    // 60 has a row but needs more points than the 40 held, while 30 would be within reach but has
    // no row; the two give different codes.
    const Case refused[] = {
        {"points not reached", 60, 0, "InvalidAmount"},
        {"no such row", 30, 0, "ItemNotFound"},
        {"battle-pass row without a pass", 40, 1, "NotAuthorized"},
        {"BattlePass out of range", 40, 2, "InvalidAmount"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const FunctionResult refusal = reward(c.point, c.pass, 0);
        EXPECT_EQ(refusal.Failed() ? refusal.Error->Error : "", c.code);
    }
    // The refused rows included the one at 40, whose free reward is stamps. None may have arrived
    // before the valid claim that follows.
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 0);
    const FunctionResult plain = reward(40, 0, 0);  // row 40: 5 stamps without an ad
    ASSERT_FALSE(plain.Failed());
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 5);
    // ViewAdmob is left out and the period is yesterday's. The row at 40 has just been taken, yet
    // the answer is the current period and not result false, so the period is looked at first.
    const FunctionResult stale =
        Call("DailyMissionReward", json{{"MissionPoint", 40}, {"BattlePass", 0}, {"DayCount", period - 1}});
    EXPECT_EQ(stale.Result, json({{"resultDay", period}}));
}

// ---- the daily shop ----

// Today's set is 0 in the shipped data: the core tab's slot 0 sells 10 stamps for 20 core, the ad tab's
// slot 0 sells 1000 gold.
TEST_F(DailyContentTest, TheDailyShopPaysGrantsAndCountsInOneCallUpToItsLimits) {
    ASSERT_FALSE(Call("AddCurrency", json{{"Key", "CO"}, {"Num", 100}}).Failed());
    const int64_t core = Balance("CO"), gold = Balance("GD");
    const auto buy = [&](const char* tab, int slot) {
        return Call("BuyDailyShopProduct", json{{"Tab", tab}, {"Slot", slot}});
    };
    // Three purchases reach the daily limit of the slot: 3 x 20 = 60 core paid and 3 x 10 = 30
    // stamps received.
    for (int n = 1; n <= 3; ++n) {
        const FunctionResult bought = buy("core", 0);
        ASSERT_FALSE(bought.Failed()) << bought.Error->Message;
        EXPECT_EQ(bought.Result["DailyShopInfo"]["count_cores"][0], n);
        // A purchase of one item is reported in one of the two lists, so their sizes are added and
        // the sum must be 1, whichever list was used.
        EXPECT_EQ(bought.Result["ItemIDs"].size() + bought.Result["ItemGrantResults"].size(), 1u);
    }
    EXPECT_EQ(Balance("CO"), core - 60);
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 30);
    EXPECT_EQ(Refusal("BuyDailyShopProduct", json{{"Tab", "core"}, {"Slot", 0}}), "InvalidRequest")
        << "three a day";

    // The same slot on the ad tab counts on its own, once.
    const FunctionResult ad = buy("admob", 0);
    ASSERT_FALSE(ad.Failed()) << ad.Error->Message;
    // The whole record is compared, to show that the ad purchase left the three core purchases
    // counted and touched no other slot.
    EXPECT_EQ(ad.Result["DailyShopInfo"], json::parse(R"({"count_cores":[3,0,0,0,0,0],
                                                          "count_admobs":[1,0,0,0,0,0]})"));
    EXPECT_EQ(Balance("GD"), gold + 1000);
    EXPECT_EQ(Balance("CO"), core - 60) << "ad-paid goods cost no core";
    EXPECT_EQ(Refusal("BuyDailyShopProduct", json{{"Tab", "admob"}, {"Slot", 0}}), "InvalidRequest");
    // What the call answers must be what it stored, since a client shows the answer without
    // reading the data again.
    EXPECT_EQ(json::parse(PlayerData("DailyShopInfo")), ad.Result["DailyShopInfo"]);

    // Midnight zeroes the counters.
    backend.Clock().Advance(seconds(1));
    EXPECT_EQ(json::parse(PlayerData("DailyShopInfo")),
              json::parse(R"({"count_cores":[0,0,0,0,0,0],"count_admobs":[0,0,0,0,0,0]})"));
    // Slot 0 was sold out before midnight, so a successful purchase shows that the limit uses the
    // emptied counters. 40 of the 100 core are left, enough for the price of 20.
    EXPECT_FALSE(buy("core", 0).Failed()) << "a new day sells again";
}

TEST_F(DailyContentTest, TheDailyShopRefusesBadRequestsAndKeepsEverything) {
    // One less than the 50 that slot 5 costs, to test the price at its edge.
    ASSERT_FALSE(Call("AddCurrency", json{{"Key", "CO"}, {"Num", 49}}).Failed());
    // Replaces the shipped goods with three entries. Today's set still names its six goods: slot 0
    // finds idx 1, slot 1 the goods with an unknown item, slot 5 the one at 50 core, and slot 2
    // finds nothing.
    const std::string goods = R"([{"idx": 1, "productKey": "Itm_UP_N_Stamp", "productValue": 10,
                                   "payType": "core", "payValue": 20},
                                  {"idx": 2, "productKey": "NoSuchItem", "productValue": 1,
                                   "payType": "core", "payValue": 1},
                                  {"idx": 16, "productKey": "Itm_UP_N_MemChip_Pack", "productValue": 10,
                                   "payType": "core", "payValue": 50}])";
    ASSERT_FALSE(Call("SetGameData", json{{"Key", "DailyShopProduct"}, {"Value", goods}}).Failed());
    const auto before = Combined().Currencies;
    struct Case {
        const char* what;
        json argument;
        std::string code;
    };
    const Case cases[] = {
        {"an unknown tab", {{"Tab", "gold"}, {"Slot", 0}}, "InvalidRequest"},
        {"no tab", {{"Slot", 0}}, "InvalidRequest"},
        {"a slot below 0", {{"Tab", "core"}, {"Slot", -1}}, "InvalidAmount"},
        {"a slot past 5", {{"Tab", "core"}, {"Slot", 6}}, "InvalidAmount"},
        {"goods the set names but the goods list lacks", {{"Tab", "core"}, {"Slot", 2}}, "ItemNotFound"},
        {"goods naming no item", {{"Tab", "core"}, {"Slot", 1}}, "ItemNotFound"},
        {"core one short of the price", {{"Tab", "core"}, {"Slot", 5}}, "InsufficientFunds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal("BuyDailyShopProduct", c.argument), c.code);
    }
    // Done after the loop, because from here on no slot can be resolved, not even slot 0 with its
    // valid goods.
    ASSERT_FALSE(Call("SetGameData", json{{"Key", "DailyShopProductIdx"}, {"Value", "7"}}).Failed());
    EXPECT_EQ(Refusal("BuyDailyShopProduct", json{{"Tab", "core"}, {"Slot", 0}}), "ItemNotFound")
        << "today names a set the list lacks";
    EXPECT_EQ(Combined().Currencies, before);
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 0);
    // The counters are created by the first purchase that succeeds. A refused one must not leave
    // even a row of zeros behind.
    EXPECT_EQ(PlayerData("DailyShopInfo"), "(absent)");
}

TEST_F(DailyContentTest, ARepeatedDailyShopRequestGetsItsStoredAnswer) {
    ASSERT_FALSE(Call("AddCurrency", json{{"Key", "CO"}, {"Num", 100}}).Failed());
    // The purchase goes through and only its answer is lost, the case in which a careless retry
    // would charge twice.
    client->FailNext("BuyDailyShopProduct", InjectedFault::AnswerLost);
    const auto send = [&] {
        return Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
            client->CallServerFunction("BuyDailyShopProduct", json{{"Tab", "core"}, {"Slot", 0}}, false, ok,
                                       fail, "shop-1");
        });
    };
    ASSERT_TRUE(send().error);
    const auto retried = send();
    ASSERT_TRUE(retried.value && !retried.value->Failed());
    EXPECT_TRUE(retried.value->Repeated);
    EXPECT_EQ(retried.value->Result["DailyShopInfo"]["count_cores"][0], 1);
    // One charge of 20 from the 100 added. A second run would have left 60 core, 20 stamps and a
    // count of 2.
    EXPECT_EQ(Balance("CO"), 80);
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 10);
}

// ---- achievements ----

TEST_F(DailyContentTest, AchievementsAreReachedAndClaimedOnlyByTheServerFunctions) {
    // What a dishonest client would send: a list with an achievement already at 2, the value a
    // claimed one has.
    const json start = json::array(
        {{{"type", "START_GAME"}, {"progressIDX", 0}}, {{"type", "FIRST_DISPATCH"}, {"progressIDX", 2}}});
    // The game's own write of the list is refused, as are writes of the dispatch keys.
    for (const char* key : {"UserAchievements", "TimeRewardInfos", "TimeRewardIDX"}) {
        SCOPED_TRACE(key);
        const auto write = AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
            client->WritePlayerData({{key, start.dump()}}, ok, fail);
        });
        EXPECT_EQ(write.ErrorCode(), "NotAuthorized");
    }
    // Creates the account's achievement list on the server. It has to run before
    // UpdateAchievements, as the refused writes above left no list behind.
    EXPECT_FALSE(
        Call("InitNewUser", json{{"Nickname", "Tester"}, {"Language", 1}, {"PartSetList", "[]"}}).Failed());
    const std::string initial = PlayerData("UserAchievements");

    // Reaching an achievement sets its progressIDX to 1, and claiming its reward sets it to 2. A
    // claim needs exactly 1, so the order is reach first, then claim.
    ASSERT_FALSE(Call("UpdateAchievements", json{{"Types", {"START_GAME", "PART_LEVELUP_1"}}}).Failed());
    json list = json::parse(PlayerData("UserAchievements"));
    ASSERT_EQ(list.size(), json::parse(initial).size()) << "the order and the entries are kept";
    EXPECT_EQ(list[0], json({{"type", "START_GAME"}, {"progressIDX", 1}}));
    EXPECT_EQ(list[1], json({{"type", "PART_LEVELUP_1"}, {"progressIDX", 1}}));

    // START_GAME: 1000 gold and 50 core.
    const int64_t gold = Balance("GD"), core = Balance("CO");
    const FunctionResult claim = Call("RewardAchievement", json{{"Type", "START_GAME"}});
    ASSERT_FALSE(claim.Failed()) << claim.Error->Message;
    EXPECT_EQ(Balance("GD"), gold + 1000);
    EXPECT_EQ(Balance("CO"), core + 50);
    struct Case {
        const char* what;
        const char* function;
        json argument;
        std::string code;
    };
    // The last row is accepted, not refused: reporting an achievement again does nothing. The
    // check after the loop makes sure it did not set a claimed entry from 2 back to 1, which would
    // open it for a second reward.
    const Case cases[] = {
        {"a claim of a claimed one", "RewardAchievement", {{"Type", "START_GAME"}}, "InvalidRequest"},
        {"a claim of an open one", "RewardAchievement", {{"Type", "DISPATCH_5"}}, "InvalidRequest"},
        {"an unknown type", "UpdateAchievements", {{"Types", {"NO_SUCH"}}}, "ItemNotFound"},
        {"no list", "UpdateAchievements", {{"Types", "START_GAME"}}, "InvalidRequest"},
        {"reached again is no change", "UpdateAchievements", {{"Types", {"START_GAME"}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.function, c.argument), c.code);
    }
    EXPECT_EQ(json::parse(PlayerData("UserAchievements"))[0]["progressIDX"], 2) << "claimed stays claimed";
    EXPECT_EQ(Balance("GD"), gold + 1000);

    // PART_LEVELUP_1: 2 memory packs (two of each chip) and 400 gold.
    ASSERT_FALSE(Call("RewardAchievement", json{{"Type", "PART_LEVELUP_1"}}).Failed());
    // The reward names packs, but the inventory receives what they hold: 2 packs with one of each
    // chip give 2 in each of the five stacks.
    for (const char* chip : {"Itm_UP_N_MemChip_WP", "Itm_UP_N_MemChip_RH", "Itm_UP_N_MemChip_BD",
                             "Itm_UP_N_MemChip_LEG", "Itm_UP_N_MemChip_PET"})
        EXPECT_EQ(Stack(chip), 2) << chip;
}

// ---- dispatches ----

TEST_F(DailyContentTest, ADispatchPaysItsFieldAndThePilotsBonusesOnceItsTimeIsUp) {
    // The bonus counts from the pilot's rank: Braken at rank 4 shortens the trip to 180 - 24 = 156
    // minutes, while Juin leaves the time alone and adds gold.
    GivePilot("Braken", 4);  // 24 minutes off the 180
    GivePilot("Juin", 1);    // 60 more gold
    struct Case {
        const char* what;
        json argument;
        std::string code;
    };
    // The rows build on each other. The first sends Braken to the jungle, which makes both the
    // field and the pilot busy for the next two; the last uses a free field and a free pilot and
    // succeeds.
    const Case starts[] = {
        {"Braken to the jungle", {{"FieldName", "JungleArea"}, {"PilotName", "Braken"}}, ""},
        {"the field is busy", {{"FieldName", "JungleArea"}, {"PilotName", "Juin"}}, "InvalidRequest"},
        {"the pilot is away", {{"FieldName", "Ruins"}, {"PilotName", "Braken"}}, "InvalidRequest"},
        {"a pilot not owned", {{"FieldName", "Ruins"}, {"PilotName", "Nana"}}, "ItemNotFound"},
        {"no such field", {{"FieldName", "Moon"}, {"PilotName", "Juin"}}, "ItemNotFound"},
        {"Juin to the plain", {{"FieldName", "PlainArea"}, {"PilotName", "Juin"}}, ""},
    };
    for (const Case& c : starts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal("StartDispatch", c.argument), c.code);
    }
    const json running = json::parse(PlayerData("TimeRewardInfos"));
    ASSERT_EQ(running.size(), 2u);
    // The start is the server's own clock, written as text. The request has no time in it, so a
    // client cannot claim to have started earlier.
    EXPECT_EQ(running[0]["startTime"], FormatUtcTime(LateEvening()));

    // One second short of Braken's 156 minutes. With the next second the time is exactly reached,
    // and that already counts as finished.
    backend.Clock().Advance(minutes(156) - seconds(1));
    EXPECT_EQ(Refusal("CollectDispatch", json{{"FieldName", "JungleArea"}}), "InvalidRequest")
        << "one second early";
    backend.Clock().Advance(seconds(1));
    const int64_t gold = Balance("GD"), core = Balance("CO");
    const FunctionResult jungle = Call("CollectDispatch", json{{"FieldName", "JungleArea"}});
    ASSERT_FALSE(jungle.Failed()) << jungle.Error->Message;
    // Counts the dispatches collected so far: 1 here, and 2 after the second field further down.
    EXPECT_EQ(jungle.Result["TimeRewardIDX"], 1);
    EXPECT_EQ(jungle.Result["UserLevel"], 40);
    EXPECT_EQ(Balance("GD"), gold + 1200);
    EXPECT_EQ(Balance("CO"), core + 5);
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 5);
    EXPECT_EQ(Stack("Itm_UP_N_MemChip_LEG"), 4);
    EXPECT_EQ(Stack("Itm_UP_N_MemChip_PET"), 2);
    EXPECT_EQ(Stack("Itm_UP_N_MemChip_BD"), 3);
    EXPECT_EQ(PlayerData("UserLevel"), "40");
    // Collecting removes the entry, so a second attempt finds no dispatch at all, while one that
    // is still running gives InvalidRequest.
    EXPECT_EQ(Refusal("CollectDispatch", json{{"FieldName", "JungleArea"}}), "ItemNotFound") << "collected";
    EXPECT_EQ(Refusal("CollectDispatch", json{{"FieldName", "PlainArea"}}), "InvalidRequest")
        << "Juin needs 180";

    // 156 + 24 = 180 minutes since both pilots left, the full time for the field without a
    // shortening bonus.
    backend.Clock().Advance(minutes(24));
    const int64_t before = Balance("GD");
    ASSERT_FALSE(Call("CollectDispatch", json{{"FieldName", "PlainArea"}}).Failed());
    // 600 from the field and 60 from Juin.
    EXPECT_EQ(Balance("GD"), before + 600 + 60);
    EXPECT_EQ(Stack("Itm_UP_N_MemChip_WP"), 3);
    EXPECT_EQ(PlayerData("TimeRewardIDX"), "2");
    EXPECT_EQ(PlayerData("TimeRewardInfos"), "[]");
}

// ---- mail ----

class MailDeliveryTest : public DailyContentTest {
protected:
    MailDeliveryTest()
        : DailyContentTest([](const std::string& folder) {
              // The shipped content goes in first and its mail rules are then overwritten. In the
              // other order the shipped file would replace the test's mails.
              UseShippedContent(folder);
              // The spring mail closes at midnight after 10 March, one second after the fixture's
              // clock, so it is still open. The other one opens in April and must not be
              // delivered.
              std::ofstream(folder + "/rules/mail.json") << R"({"Mails": [
                {"MailKey": "spring", "Title": "#MAIL_SPRING", "Message": "Welcome", "From": "2026-03-01T00:00:00.000Z",
                 "Until": "2026-03-11T00:00:00.000Z", "Rewards": [{"ItemId": "Itm_ACC_N_Core", "Count": 30},
                 {"ItemId": "Itm_UP_N_Stamp", "Count": 2}]},
                {"MailKey": "later", "Title": "t", "Message": "m", "From": "2026-04-01T00:00:00.000Z",
                 "Until": "2026-04-02T00:00:00.000Z", "Rewards": []}]})";
          }) {}
};

TEST_F(MailDeliveryTest, AMailArrivesOnceInItsWindowAndPaysOnce) {
    const FunctionResult box = Call("GetMailData");
    ASSERT_FALSE(box.Failed()) << box.Error->Message;
    ASSERT_EQ(box.Result["result"].size(), 1u) << "only the open window's mail";
    // Takes the first entry through an iterator, so the test does not depend on how the entries
    // are keyed.
    const json mail = box.Result["result"].begin().value();
    EXPECT_EQ(mail["mailKey"], "spring");
    EXPECT_EQ(mail["isConfrim"], 0);
    EXPECT_EQ(mail["rewardKey1"], "Itm_ACC_N_Core");
    // The rewards are flattened into numbered fields that start at 1, so this is the count of the
    // second reward, the 2 stamps.
    EXPECT_EQ(mail["rewardValue2"], 2);
    EXPECT_EQ(Call("GetMailData").Result["result"].size(), 1u) << "delivered once";

    const int64_t core = Balance("CO");
    const FunctionResult claim = Call("ReceiveMailReward", json{{"MailIdx", mail["mailIdx"]}});
    ASSERT_FALSE(claim.Failed()) << claim.Error->Message;
    EXPECT_EQ(claim.Result["result"], true);
    EXPECT_EQ(Balance("CO"), core + 30);
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 2);
    // Claiming again is answered with result false and pays nothing, while a mail index the player
    // does not have is refused as an error.
    EXPECT_EQ(Call("ReceiveMailReward", json{{"MailIdx", mail["mailIdx"]}}).Result,
              json({{"result", false}}));
    EXPECT_EQ(Balance("CO"), core + 30);
    EXPECT_EQ(Refusal("ReceiveMailReward", json{{"MailIdx", 99}}), "ItemNotFound");
    // The claimed mail stays in the box with its flag changed from 0 to 1; it is not deleted and
    // not delivered anew.
    EXPECT_EQ(Call("GetMailData").Result["result"].begin().value()["isConfrim"], 1);
}

TEST(MailRules, AMailPaysOnlyWhatARewardCanPay) {
    // Each row is complete apart from the one thing its label names, so the loader has only that
    // reason to reject it.
    const struct {
        const char* what;
        const char* mails;
    } faulty[] = {
        {"a package",
         R"([{"MailKey": "k", "Title": "t", "Message": "m", "From": "2026-01-01T00:00:00.000Z", "Until": "2026-01-02T00:00:00.000Z", "Rewards": [{"ItemId": "Package_Pilot_Juin", "Count": 1}]}])"},
        {"five rewards",
         R"([{"MailKey": "k", "Title": "t", "Message": "m", "From": "2026-01-01T00:00:00.000Z", "Until": "2026-01-02T00:00:00.000Z", "Rewards": [{"ItemId": "Itm_ACC_N_Core", "Count": 1},{"ItemId": "Itm_ACC_N_Core", "Count": 1},{"ItemId": "Itm_ACC_N_Core", "Count": 1},{"ItemId": "Itm_ACC_N_Core", "Count": 1},{"ItemId": "Itm_ACC_N_Core", "Count": 1}]}])"},
        {"a time that is no UTC text",
         R"([{"MailKey": "k", "Title": "t", "Message": "m", "From": "yesterday", "Until": "2026-01-02T00:00:00.000Z", "Rewards": []}])"},
        {"two mails of one key",
         R"([{"MailKey": "k", "Title": "t", "Message": "m", "From": "2026-01-01T00:00:00.000Z", "Until": "2026-01-02T00:00:00.000Z", "Rewards": []},{"MailKey": "k", "Title": "t", "Message": "m", "From": "2026-01-01T00:00:00.000Z", "Until": "2026-01-02T00:00:00.000Z", "Rewards": []}])"},
    };
    // Built for its content folder, which holds the shipped files; no player signs in here.
    TestBackend backend{TransportKind::InProcess, false, UseShippedContent};
    const ItemTable table = LoadItemTable(DefaultTablesFolder(backend.ContentFolder()));
    // The shipped mails: open from 2025 on with no end, each reward a known item within one grant's limits.
    const GrantRules limits = LoadGrantRules(backend.ContentFolder(), table);
    const std::vector<ScheduledMail> shipped = LoadMailRules(backend.ContentFolder(), table);
    ASSERT_EQ(shipped.size(), 2u);
    EXPECT_EQ(shipped[0].mail.Rewards.size(), 3u) << "the welcome gift: core, gold, stamps";
    EXPECT_TRUE(shipped[1].mail.Rewards.empty()) << "a note";
    for (const ScheduledMail& mail : shipped) {
        SCOPED_TRACE(mail.mail.MailKey);
        EXPECT_LE(mail.From, sys_days(year(2025) / 1 / 1));
        // A mail without an end is loaded with the latest time the clock type can hold, so the
        // window test needs no special case.
        EXPECT_EQ(mail.Until, system_clock::time_point::max());
        EXPECT_LE(mail.mail.Title.size(), 2000u);
        EXPECT_LE(mail.mail.Message.size(), 2000u);
        EXPECT_FALSE(mail.mail.Title.empty());
        EXPECT_LE(mail.mail.Rewards.size(), kMailRewardSlots);
        for (const auto& [itemId, count] : mail.mail.Rewards) {
            SCOPED_TRACE(itemId);
            const std::string kind = table.UseItemKind(itemId);
            ASSERT_FALSE(kind.empty()) << "no use item";
            // An item's limit can be in either of two tables: under its kind if it is kept as a
            // stack, or under the kind followed by Num if it is a counter. One of them must have
            // it, and the count is checked against the one found.
            const auto stack = limits.UseItems.find(kind);
            const auto counter = limits.Counters.find(kind + "Num");
            ASSERT_TRUE(stack != limits.UseItems.end() || counter != limits.Counters.end()) << "no limit for " << kind;
            EXPECT_GE(count, 1);
            EXPECT_LE(count, stack != limits.UseItems.end() ? stack->second : counter->second);
        }
    }
    for (const auto& c : faulty) {
        SCOPED_TRACE(c.what);
        // Overwrites the shipped mail rules in the same folder, so the checks of the shipped mails
        // have to be finished before this loop.
        std::ofstream(backend.ContentFolder() + "/rules/mail.json") << R"({"Mails": )" << c.mails << "}";
        EXPECT_THROW(LoadMailRules(backend.ContentFolder(), table), std::runtime_error);
    }
}

// ---- account deletion ----

TEST_F(DailyContentTest, DeletingAnAccountLeavesNoRowNamingThePlayer) {
    // The control for the search below. If it found nothing for this player either, finding
    // nothing for the deleted one would prove nothing.
    auto other = backend.SignedIn("daily-other");
    const std::string playerId = client->PlayerId();
    // Rows in as many tables as the game fills: data, read-only data, items, currencies, counts, events,
    // statistics, stored answers.
    GivePilot("Juin", 0);
    ASSERT_FALSE(Call("StartDispatch", json{{"FieldName", "Ruins"}, {"PilotName", "Juin"}}).Failed());
    ASSERT_FALSE(Call("UpdateDailyMissionCount", json{{"Datas", R"({"KillBoss": 1})"}}).Failed());
    // The key makes the server keep this answer, which adds a stored answer to the rows that the
    // deletion has to remove.
    Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
        client->CallServerFunction("ReceiveDailyReward", std::nullopt, true, ok, fail, "kept-answer");
    });
    AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
        client->UpdateStatistics({{"GlobalBattleScore", 10}}, "", ok, fail);
    });

    const FunctionResult deleted = Call("DeleteAccount");
    ASSERT_FALSE(deleted.Failed()) << deleted.Error->Message;
    // Sent with the same client, whose session went with the account. A client that lost the first
    // answer can take this error as a sign that the deletion worked.
    const auto signedOut = Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
        client->CallServerFunction("DeleteAccount", std::nullopt, false, ok, fail);
    });
    EXPECT_EQ(signedOut.ErrorCode(), "InvalidSession")
        << "a retry finds the session gone: the deletion is done";

    // Every text column of every table, searched for the id.
    int found = 0, otherFound = 0;
    // Opens the service's database file directly, because a read through the client could show
    // only what the protocol offers.
    Database db(backend.DatabasePath());
    db.Read([&](Connection& connection) {
        // The column list is collected completely first, and the inner block ends that query
        // before the searches begin.
        std::vector<std::pair<std::string, std::string>> columns;
        {
            // Asks SQLite itself for the tables and their columns, so a table added later is
            // searched without a change to this test.
            auto rows = connection.Query(
                "SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = "
                "'table'");
            while (rows.Step()) columns.emplace_back(rows.Text(0), rows.Text(1));
        }
        for (const auto& [table, column] : columns) {
            // Names of tables and columns cannot be bound as parameters, so they are quoted into
            // the text, while the id is bound. The cast lets columns of other types be searched
            // too, and instr also finds the id inside longer text such as stored JSON.
            const std::string sql = "SELECT COUNT(*) FROM \"" + table + "\" WHERE instr(CAST(\"" + column +
                                    "\" AS TEXT), ?1) > 0";
            auto mine = connection.Query(sql, playerId);
            // COUNT(*) gives exactly one row, even for an empty table, so one step is enough.
            mine.Step();
            if (mine.Int(0) > 0) ADD_FAILURE() << table << "." << column << " still names the player";
            found += static_cast<int>(mine.Int(0));
            auto theirs = connection.Query(sql, other->PlayerId());
            theirs.Step();
            // Added up over all columns, since it does not matter in which of them the other
            // player appears, only that some rows are left.
            otherFound += static_cast<int>(theirs.Int(0));
        }
    });
    EXPECT_EQ(found, 0);
    EXPECT_GT(otherFound, 0) << "the other player's rows stay";
}

}  // namespace
}  // namespace backend::testing
