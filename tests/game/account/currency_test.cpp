// Currencies against the real backend: the three payments, the battle entry, balance reads, the recharge
// count-downs on the test clock and the server clock.
#include <gtest/gtest.h>

#include <chrono>

#include "account_fixture.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace korvane_test {
namespace {

using namespace Infos;
using backend::InjectedFault;
using nlohmann::json;
using std::chrono::seconds;

using Operation = std::function<void(PlayerInfo&, PlayerInfo::Action ok, PlayerInfo::Action failed)>;

class CurrencyTest : public AccountTest {
protected:
    // Works once per currency on an untouched account, since it expects the opening balance plus
    // the amount: 50 cores give 50, while 50 papers would give 150. A failed assertion leaves only
    // this helper, not the calling test.
    void Grant(const std::string& code, int amount) {
        Player().AddCurrency(code, amount);
        Settle();
        ASSERT_EQ(Balances()[code], amount + (code == "BA" ? 5 : code == "PC" ? 100 : code == "RT" ? 8 : 0));
    }
    // Payments update balances but not the recharge timers, so tests that need a running timer
    // call this after spending.
    void ReRead() {
        Player().UpdateUserCurrency();
        Settle();
    }
    // Goes through ticks in whole numbers, so comparisons with the record's timers are exact.
    static engine::TimeSpan Seconds(int64_t s) {
        return engine::TimeSpan(s * engine::TimeSpan::kTicksPerSecond);
    }
};

// The backend counts 5 batteries where the record holds 25; the other currencies are carried over
// one to one.
TEST_F(CurrencyTest, TheStartingBalancesAreTheBackendsWithTheBatteryTimesFive) {
    EXPECT_EQ(Record().Battery, 25);
    EXPECT_EQ(Record().PaperCount, 100);
    EXPECT_EQ(Record().RankingTicket, 8);
    EXPECT_EQ(Record().Core, 0);
    EXPECT_EQ(Record().BatteryTimer, engine::TimeSpan());  // full: nothing to wait for
}

// The cases build on each other, so their order matters and the expected values are running
// totals. Cores go 500, then 380 after paying 120, then 300 and 140 after the ranked entries at 80
// and 160.
TEST_F(CurrencyTest, EachPaymentOnSuccessChangesTheRecordAndRunsItsSuccessAction) {
    struct Case {
        const char* what;
        Operation call;
        int64_t core;
        int64_t battery;
        int step;
        const char* logged;
    };
    // A grant may exceed the recharge cap: 5 batteries plus 2 are 7, or 35 in the record, and
    // paying one leaves 30. The step changes with ranked entries only and stays at 2 through the
    // battery cases.
    const Case cases[] = {
        {"add 500 core", [](PlayerInfo& p, auto ok, auto no) { p.AddCurrency("CO", 500, ok, no); }, 500, 25,
         0, "GetCurrency Success"},
        {"pay 120 core", [](PlayerInfo& p, auto ok, auto no) { p.SubtractCurrency("CO", 120, ok, no); }, 380,
         25, 0, "PayCurrency Success"},
        {"first ranked entry",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractGlobalBattleCost("CO", 80, ok, no); }, 300, 25, 1,
         "SubtractGlobalBattleCost Success"},
        {"second ranked entry",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractGlobalBattleCost("CO", 160, ok, no); }, 140, 25, 2,
         "SubtractGlobalBattleCost Success"},
        {"two batteries above the cap",
         [](PlayerInfo& p, auto ok, auto no) { p.AddCurrency("BA", 2, ok, no); }, 140, 35, 2,
         "GetCurrency Success"},
        {"pay a battery", [](PlayerInfo& p, auto ok, auto no) { p.SubtractCurrency("BA", 1, ok, no); }, 140,
         30, 2, "PayCurrency Success"},
    };
    int expectedSuccesses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect the same success text, so a line left from the earlier one would hide a
        // missing log.
        log.Clear();
        c.call(Player(), CountSuccess(), CountFailure());
        Settle();
        // The macro evaluates its argument once, so the expected count rises by exactly one per
        // case.
        EXPECT_EQ(successes, ++expectedSuccesses);
        EXPECT_EQ(Record().Core, c.core);
        EXPECT_EQ(Record().Battery, c.battery);
        EXPECT_EQ(Record().RankingTicket_Cost, c.step);
        EXPECT_TRUE(Logged(engine::LogLevel::Info, c.logged));
        // The backend agrees.
        EXPECT_EQ(Balances()["CO"], c.core);
        // Converts backend batteries to the record's scale before comparing.
        EXPECT_EQ(Balances()["BA"] * 5, c.battery);
    }
    // The step is also stored on the server, as text, which is what decides the price of the next
    // entry.
    EXPECT_EQ(ReadOnlyData().at("RankingTicket_Cost"), "2");
    EXPECT_EQ(failures, 0);
}

// A refused payment runs its failure action, so a screen waiting on it can give up; the other
// operations run none.
TEST_F(CurrencyTest, AFunctionErrorChangesNothingAndRunsOnlyAPaymentsFailureAction) {
    // 50 cores are enough to tell the refusals apart: 51 is just above the balance, and a ranked
    // entry at its correct price of 80 is still unaffordable.
    Grant("CO", 50);
    const struct {
        const char* what;
        Operation call;
        // Each case but one passes a failure action; the count is 1 only for SubtractCurrency,
        // whichever reason the backend has for refusing. Grants and ranked entries get the action
        // and leave it alone.
        int failureRuns;
    } cases[] = {
        {"a payment above the balance",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractCurrency("CO", 51, ok, no); }, 1},
        {"a negative amount", [](PlayerInfo& p, auto ok, auto no) { p.AddCurrency("CO", -5, ok, no); }, 0},
        {"a negative payment", [](PlayerInfo& p, auto ok, auto no) { p.SubtractCurrency("CO", -5, ok, no); }, 1},
        {"a payment without a failure action", [](PlayerInfo& p, auto ok, auto) { p.SubtractCurrency("CO", 51, ok); },
         0},
        {"an unknown code", [](PlayerInfo& p, auto ok, auto no) { p.AddCurrency("XX", 5, ok, no); }, 0},
        {"a ranked entry at the wrong price",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractGlobalBattleCost("CO", 79, ok, no); }, 0},
        {"a ranked entry in gold",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractGlobalBattleCost("GD", 80, ok, no); }, 0},
        {"a ranked entry without the core",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractGlobalBattleCost("CO", 80, ok, no); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // Unlike the success cases, these are independent, so both counters start from zero each
        // time.
        successes = failures = 0;
        c.call(Player(), CountSuccess(), CountFailure());
        Settle();
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(failures, c.failureRuns);
        EXPECT_EQ(Record().Core, 50);
        EXPECT_EQ(Record().RankingTicket_Cost, 0);
        // Matches at any log level and covers the success texts of all three operations.
        EXPECT_FALSE(LoggedText("Success"));
    }
    EXPECT_EQ(Balances()["CO"], 50);
    // Even the ranked entries left no step behind on the server; a successful one would have
    // created the key.
    EXPECT_EQ(ReadOnlyData().count("RankingTicket_Cost"), 0u);
}

// The request gets no usable answer here, in contrast to a function that answers with an error.
// The outcome for the caller is the same: only the payment reports failure.
TEST_F(CurrencyTest, ATransportFailureLogsTheReportAndChangesNothing) {
    const struct {
        const char* function;
        Operation call;
        int failureRuns;
    } cases[] = {
        {"GetCurrency", [](PlayerInfo& p, auto ok, auto no) { p.AddCurrency("CO", 5, ok, no); }, 0},
        {"PayCurrency", [](PlayerInfo& p, auto ok, auto no) { p.SubtractCurrency("BA", 1, ok, no); }, 1},
        {"SubtractGlobalBattleCost",
         [](PlayerInfo& p, auto ok, auto no) { p.SubtractGlobalBattleCost("CO", 80, ok, no); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        log.Clear();
        successes = failures = 0;
        // The fault is tied to the function's name and hits its next call, so the server time
        // reads inside Settle are unaffected.
        client->FailNext(c.function, InjectedFault::TransportFailure, "cable cut");
        c.call(Player(), CountSuccess(), CountFailure());
        Settle();
        EXPECT_TRUE(Logged(engine::LogLevel::Error, "TransportError: cable cut"));
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(failures, c.failureRuns);
        EXPECT_EQ(Record().Core, 0);
        EXPECT_EQ(Record().Battery, 25);
    }
    // The failed payment took nothing on the server either. The clock has not moved, so a recharge
    // cannot be covering up a spent battery.
    EXPECT_EQ(Balances()["BA"], 5);
}

TEST_F(CurrencyTest, ARankedEntryAnswerWithoutAPriceStepChangesNothing) {
    // More cores than the price, so that a wrongly applied payment would show up as 20.
    Grant("CO", 100);
    Record().Core = 100;
    // A backend whose function answers without the step: the call stops without touching the record.
    service->Functions().Register("SubtractGlobalBattleCost",
                                  [](backend::ServerFunctionContext&) { return json(); });
    Player().SubtractGlobalBattleCost("CO", 80, CountSuccess());
    Settle();
    // A call that succeeded on the transport level still counts as unsuccessful when its answer
    // cannot be read.
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(Record().Core, 100);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "SubtractGlobalBattleCost: the answer holds no price step"));
}

// The clock stands still during the entries, so no battery returns between them and the record
// falls by 5 each time: 20, 15, 10, 5, 0.
TEST_F(CurrencyTest, BattleEntriesTakeABatteryUntilNoneIsLeft) {
    for (int entry = 1; entry <= 5; ++entry) {
        SCOPED_TRACE(entry);
        Player().SubtractBattery(CountSuccess());
        Settle();
        EXPECT_EQ(Record().Battery, 25 - 5 * entry);
        EXPECT_EQ(successes, entry);
    }
    // Compares the entire list, so it also proves that the entries opened no popup and loaded no
    // scene.
    EXPECT_EQ(calls, std::vector<std::string>(5, "DailyMission SpendBattery 1"));

    // The backend refuses a sixth: the error popup opens and nothing else happens.
    calls.clear();
    // An answer with an error opens the popup, whereas the unanswered call further down does not.
    Player().SubtractBattery(CountSuccess());
    Settle();
    EXPECT_EQ(calls, std::vector<std::string>{"CreateError"});
    EXPECT_EQ(successes, 5);
    EXPECT_EQ(Record().Battery, 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "SubtractJoinedBattery: InsufficientFunds"));

    // A call that got no answer only logs.
    calls.clear();
    // One recharge interval makes a battery available again, so the next call can fail only
    // through the injected fault and not for lack of funds.
    clock->Advance(seconds(900));
    client->FailNext("SubtractJoinedBattery", InjectedFault::TransportFailure, "cable cut");
    Player().SubtractBattery(CountSuccess());
    Settle();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(successes, 5);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "TransportError: cable cut"));
    EXPECT_EQ(Balances()["BA"], 1);  // recharged, not spent
}

// Feeds answers straight into the parser without a request. It accepts an object whose result
// names a known currency and holds a numeric balance; the text "3" is not converted.
TEST_F(CurrencyTest, OnAccepctCurrencyAppliesOnlyAReadableBalance) {
    const struct {
        const char* result;
        bool applied;
    } cases[] = {
        {R"({"result": {"VirtualCurrency": "BA", "Balance": 3}})", true},
        {R"({"result": {"VirtualCurrency": "GD", "Balance": 40}})", true},
        {"null", false},
        {"{}", false},
        {R"({"result": 5})", false},
        {R"({"result": {"VirtualCurrency": "XX", "Balance": 1}})", false},
        {R"({"result": {"VirtualCurrency": "BA"}})", false},
        {R"({"result": {"VirtualCurrency": "BA", "Balance": "3"}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        calls.clear();
        // Puts the record back, so that a balance applied by one case does not carry into the
        // next.
        Record().Battery = 25;
        Record().Gold = 0;
        EXPECT_EQ(Player().OnAccepctCurrency(json::parse(c.result)), c.applied);
        // An accepted answer records no call, while a refused one has to leave a trace in the
        // list.
        EXPECT_EQ(calls.empty(), c.applied);
    }
    Player().OnAccepctCurrency(json::parse(R"({"result": {"VirtualCurrency": "BA", "Balance": 3}})"));
    // The battery factor applies on this path as well: a balance of 3 is stored as 15.
    EXPECT_EQ(Record().Battery, 15);
}

// Spending first takes three currencies below their caps, which starts their recharge: 4
// batteries, 90 papers and 6 tickets remain.
TEST_F(CurrencyTest, ABalanceReadSetsEveryBalanceAndTimerThenRefreshes) {
    Player().SubtractCurrency("BA", 1);
    Player().SubtractCurrency("PC", 10);
    Player().SubtractCurrency("RT", 2);
    Player().AddCurrency("RC", 7);
    Settle();
    // The backend gains on its own: three minutes of recharge, and a grant the record has not seen.
    clock->Advance(seconds(180));
    // Goes through the client instead of the account object, so the record does not learn of the
    // 60 gold until it reads the balances.
    client->CallServerFunction(
        "GetCurrency", json{{"Key", "GD"}, {"Num", 60}}, false, [](const backend::FunctionResult&) {},
        [](const backend::BackendError&) {});
    Settle();
    Record().Gold = 0;
    calls.clear();
    // The refresh double is told which lobby it was called for, so a lobby has to be set before
    // the read.
    Player().LobbyUI = Lobby();
    Player().UpdateUserCurrency(CountSuccess());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"RefreshResourcesTab (lobby)"});
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "UpdateUserCurrency..."));
    EXPECT_EQ(Record().Battery, 20);
    // The three minutes passed are part of a longer interval, so no balance rises and each timer
    // shows what is left: 720 s, 420 s and 3420 s.
    EXPECT_EQ(Record().BatteryTimer, Seconds(900 - 180));
    EXPECT_EQ(Record().PaperCount, 90);
    EXPECT_EQ(Record().PaperTimer, Seconds(600 - 180));
    EXPECT_EQ(Record().RankingTicket, 6);
    EXPECT_EQ(Record().RankingTicketTimer, Seconds(3600 - 180));
    EXPECT_EQ(Record().RankingCoin, 7);
    EXPECT_EQ(Record().Gold, 60);
    // All ten balances come from the read, whatever the record held.
    User& record = Record();
    // Fills the fields with a value no balance has; one the read forgot would still hold 999.
    record.Core = record.Gold = record.Battery = 999;
    record.PaperCount = record.RoboPartKey_Normal = record.RoboPartKey_Rare = record.PilotKey_Normal =
        record.PilotKey_Rare = record.RankingCoin = record.RankingTicket = 999;
    ReRead();
    const std::map<std::string, int64_t> expected = {{"CO", 0}, {"GD", 60}, {"BA", 4}, {"PC", 90}, {"RN", 0},
                                                     {"RR", 0}, {"PN", 0},  {"PR", 0}, {"RC", 7},  {"RT", 6}};
    EXPECT_EQ(Balances(), expected);
    // The battery is divided by five to bring the record back to backend units, so that both maps
    // can be compared whole.
    const std::map<std::string, int64_t> held = {{"CO", record.Core},
                                                 {"GD", record.Gold},
                                                 {"BA", record.Battery / 5},
                                                 {"PC", record.PaperCount},
                                                 {"RN", record.RoboPartKey_Normal},
                                                 {"RR", record.RoboPartKey_Rare},
                                                 {"PN", record.PilotKey_Normal},
                                                 {"PR", record.PilotKey_Rare},
                                                 {"RC", record.RankingCoin},
                                                 {"RT", record.RankingTicket}};
    EXPECT_EQ(held, expected);

    // A failed read keeps every value and runs nothing.
    calls.clear();
    client->FailNext("ReadInventory", InjectedFault::TransportFailure, "cable cut");
    Player().UpdateUserCurrency(CountSuccess());
    Settle();
    // Still 1 from the successful read above; the failed one added nothing.
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Error"));
    // The clock has not moved since the last good read, and only the count-down call lowers the
    // timer, so 720 s must still be there.
    EXPECT_EQ(Record().BatteryTimer, Seconds(720));
    EXPECT_EQ(Record().Battery, 20);
}

TEST_F(CurrencyTest, TheBatteryCountDownRunsToZeroAndThenReReadsOnce) {
    Player().SubtractBattery();
    Settle();
    ReRead();  // 4 batteries: the record holds 20 and the next one is 900 s away
    ASSERT_EQ(Record().BatteryTimer, Seconds(900));

    std::string text;
    // The text shows the time before the tick, then one second is taken off: 900 s prints 15:00
    // and leaves 899, the next call prints 14:59 and leaves 898. False means the count-down goes
    // on.
    EXPECT_FALSE(Player().CalculrationBatteryTimeCharge(text, CountSuccess()));
    EXPECT_EQ(text, "15:00");
    EXPECT_FALSE(Player().CalculrationBatteryTimeCharge(text, CountSuccess()));
    EXPECT_EQ(text, "14:59");
    EXPECT_EQ(Record().BatteryTimer, Seconds(898));

    // Jumps to the last second. The call prints 00:01 and brings the timer to zero, but the read
    // has to wait for the following tick.
    Record().BatteryTimer = Seconds(1);
    EXPECT_FALSE(Player().CalculrationBatteryTimeCharge(text, CountSuccess()));
    EXPECT_EQ(text, "00:01");
    Settle();
    EXPECT_EQ(successes, 0);  // above zero: no read

    // At zero the backend has recharged; one tick starts one read, which brings the full battery.
    clock->Advance(seconds(900));
    // Still false, because the answer has not arrived yet and the record holds 20 batteries.
    EXPECT_FALSE(Player().CalculrationBatteryTimeCharge(text, CountSuccess()));
    EXPECT_EQ(text, "00:00");
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(Record().Battery, 25);

    // A full battery shows 00:00 and ends the count-down.
    EXPECT_TRUE(Player().CalculrationBatteryTimeCharge(text, {}));
    EXPECT_EQ(text, "00:00");
}

TEST_F(CurrencyTest, ATimerAtZeroReadsOnEveryTickUntilTheReadAnswers) {
    // The payment lowers the battery to 20 but leaves the timer at zero, and no re-read follows.
    // That is the state in which each tick asks the backend.
    Player().SubtractBattery();
    Settle();
    std::string text;
    Player().CalculrationBatteryTimeCharge(text, CountSuccess());  // the record still says 0: read
    Player().CalculrationBatteryTimeCharge(text, CountSuccess());  // no answer yet: read again
    Settle();
    // Both reads were sent before the queue was pumped, so both answers arrive and each runs its
    // action.
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(Record().BatteryTimer, Seconds(900));
    // The timer now stands at 900 s, so this tick only counts down.
    Player().CalculrationBatteryTimeCharge(text, CountSuccess());
    Settle();
    EXPECT_EQ(successes, 2);
}

TEST_F(CurrencyTest, PaperAndRankingTicketCountDowns) {
    Player().SubtractCurrency("PC", 1);
    Player().SubtractCurrency("RT", 1);
    Settle();
    ReRead();
    ASSERT_EQ(Record().PaperCount, 99);

    // This variant has no text to fill; the timer alone shows that the tick took one second off.
    EXPECT_FALSE(Player().CalculrationPaperTimeCharge());
    EXPECT_EQ(Record().PaperTimer, Seconds(599));

    std::string text;
    Player().CalculrationRakingTicket_TimeCharge(text);
    // The ticket text includes hours, unlike the battery's, since its interval is a full hour.
    EXPECT_EQ(text, "01:00:00");
    Player().CalculrationRakingTicket_TimeCharge(text);
    EXPECT_EQ(text, "00:59:59");

    // Once a paper has come back the papers are full and the lobby stops ticking.
    clock->Advance(seconds(600));
    // Setting the timer to zero stands for the remaining 599 ticks; the backend clock was moved
    // separately, as the two do not drive each other.
    Record().PaperTimer = engine::TimeSpan();
    // False although the backend already has 100 papers: the record still says 99 until the read
    // is answered.
    EXPECT_FALSE(Player().CalculrationPaperTimeCharge(CountSuccess()));
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(Record().PaperCount, 100);
    EXPECT_TRUE(Player().CalculrationPaperTimeCharge());
}

TEST_F(CurrencyTest, TheServerClockAndTheDailyRefresh) {
    using namespace std::chrono;
    // Times within the day the sign-in stays valid.
    const struct {
        sys_seconds now;
        // The next midnight after now. Midnight itself belongs to the new day, so its refresh is a
        // full 24 hours away.
        sys_seconds refresh;
    } cases[] = {
        {sys_days(year(2024) / 5 / 1) + hours(23) + minutes(59) + seconds(59), sys_days(year(2024) / 5 / 2)},
        {sys_days(year(2024) / 5 / 2), sys_days(year(2024) / 5 / 3)},
        {sys_days(year(2024) / 5 / 1) + hours(12), sys_days(year(2024) / 5 / 2)},
    };
    for (const auto& c : cases) {
        // Set may also move the clock back, as the third case does after the second.
        clock->Set(c.now);
        Player().GetServerTime();
        Settle();
        EXPECT_EQ(Player().DailyRefreshTime, c.refresh);
        // The routine counts the first second at once.
        EXPECT_EQ(Player().ServerDateTime, c.now + seconds(1));
    }
    // One clock runs, and it goes on in real seconds whatever the time scale.
    EXPECT_EQ(engine::RoutineScheduler::Get().runningCount(), 1u);
    engine::Time::SetTimeScale(0);
    // Four frames of 0.25 s make one real second. With the scale at zero a scaled wait would never
    // end, yet the clock goes from one to two seconds past the last answer.
    engine::Engine::Get().RunFrames(4, 0.25f);
    EXPECT_EQ(Player().ServerDateTime, cases[2].now + seconds(2));
    engine::Time::SetTimeScale(1);

    // A second answer restarts the clock from the new time; the old routine has stopped.
    const engine::RoutineHandle first = Player().serverDateTimeRoutine.handle();
    clock->Set(cases[0].now);
    Player().GetServerTime();
    Settle();
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(engine::RoutineScheduler::Get().runningCount(), 1u);
    EXPECT_EQ(Player().ServerDateTime, cases[0].now + seconds(1));

    // A failed read logs and the clock keeps running from its last value.
    client->FailNext("ReadServerTime", InjectedFault::TransportFailure, "cable cut");
    // This read is sent ahead of those in Settle, so it is the one that meets the injected fault.
    Player().GetServerTime();
    Settle();
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "ServerTime Error"));
    engine::Engine::Get().RunFrames(4, 0.25f);
    // One second from the start of the routine and one from the four frames, counted from the last
    // good answer.
    EXPECT_EQ(Player().ServerDateTime, cases[0].now + seconds(2));
}

TEST_F(CurrencyTest, WithoutABackendEveryCallFailsAsIfUnanswered) {
    // Only the account object loses its client; the fixture keeps its own, so TearDown can still
    // settle.
    Player().backendClient.reset();
    Player().AddCurrency("CO", 5, CountSuccess(), CountFailure());
    Player().SubtractBattery(CountSuccess());
    Player().UpdateUserCurrency(CountSuccess());
    Player().GetServerTime();
    // No request went out, so there is nothing to wait behind; emptying the queue is enough to
    // deliver failures posted there.
    Pump([] { return engine::MainThreadQueue::Main().Empty(); });
    // Neither counter ever goes down, so a sum of zero means that no action of either kind ran.
    EXPECT_EQ(successes + failures, 0);
    EXPECT_EQ(Record().Core, 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "no backend client; GetCurrency was not called"));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "ServerTime Error"));
}

// The account object can go while a request is out (the game quits, a test starts over): the answer that
// comes later is dropped, and the object that took its place is left as it is.
TEST_F(CurrencyTest, AnAnswerArrivingAfterTheAccountObjectIsGoneIsDropped) {
    using Call = std::function<void(PlayerInfo&, PlayerInfo::Action ok)>;
    // One entry for each kind of request the account object sends here, since each has a callback
    // of its own that could reach a dead object.
    const std::pair<const char*, Call> cases[] = {
        {"GetCurrency", [](PlayerInfo& p, auto ok) { p.AddCurrency("CO", 500, ok); }},
        {"PayCurrency", [](PlayerInfo& p, auto ok) { p.SubtractCurrency("PC", 1, ok); }},
        {"SubtractGlobalBattleCost",
         [](PlayerInfo& p, auto ok) { p.SubtractGlobalBattleCost("CO", 80, ok); }},
        {"SubtractJoinedBattery", [](PlayerInfo& p, auto ok) { p.SubtractBattery(ok); }},
        {"balance read", [](PlayerInfo& p, auto ok) { p.UpdateUserCurrency(ok); }},
        {"server time", [](PlayerInfo& p, auto) { p.GetServerTime(); }},
        {"PushPaperData", [](PlayerInfo& p, auto ok) { p.UpdateUserInfo(40, 5, 1, nullptr, ok); }},
        {"experience", [](PlayerInfo& p, auto) { p.UpdateUserLevelExp(1, 1); }},
        {"last chapter", [](PlayerInfo& p, auto) { p.UpdateLastClickChapter(2, 1); }},
        {"cleared chapter", [](PlayerInfo& p, auto) { p.UpdateClearChapter(2, 1); }},
        {"cleared stage", [](PlayerInfo& p, auto) { p.UpdateClearStage(2, 3, 0); }},
        {"language", [](PlayerInfo& p, auto) { p.SetUpLanguage(3); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        // The object comes from the previous round or from SetUp; either way it needs a working
        // client for the request to go out.
        Player().backendClient = client;
        if (!Player().user) Player().user = std::make_unique<Infos::User>();
        // Gives the old record a value that differs from the new record's 0 checked below.
        Player().user->PaperCount = 10;
        call(Player(), CountSuccess());
        // Nothing pumps the queue between the call and this line, so the answer cannot have been
        // delivered to the old object.
        ForgetPlayerInfo();
        // The next object, set up as the game would before the answer arrives.
        PlayerInfo& next = Player();
        // The replacement is fully usable on purpose: a callback that looked up the singleton
        // again instead of checking its owner would find a record to write to and be caught.
        next.backendClient = client;
        next.user = std::make_unique<Infos::User>();
        next.hooks.LoadLevel = [this](const std::string& scene, const std::string&) {
            calls.push_back(scene);
        };
        next.hooks.RefreshResourcesTab = [this](UILobby*) { calls.push_back("RefreshResourcesTab"); };
        Settle();
        // The counters and the call list are not reset between rounds, so one late answer also
        // fails the rounds that follow.
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(calls.empty());
        const Infos::User& untouched = *next.user;
        EXPECT_EQ(untouched.Core, 0);
        EXPECT_EQ(untouched.PaperCount, 0);
        EXPECT_EQ(untouched.RankingTicket_Cost, 0);
        EXPECT_EQ(untouched.UserLevel, 0);
        EXPECT_EQ(untouched.LastClickChapter, 0);
        EXPECT_EQ(untouched.Language, 0);
        // A default time point means that no server time was ever set on this object.
        EXPECT_EQ(next.ServerDateTime, std::chrono::system_clock::time_point());
    }
    // The requests themselves went through.
    EXPECT_EQ(Balances()["CO"], 420);
    EXPECT_EQ(PlayerData("Language"), "3");
}

TEST_F(CurrencyTest, WithoutAnAccountRecordTheErrorPopupOpens) {
    // From here on Record must not be used, as it would dereference a null pointer.
    Player().user.reset();
    std::string text;
    // True ends the count-down, so a caller does not keep ticking, and opening the popup, without
    // a record.
    EXPECT_TRUE(Player().CalculrationBatteryTimeCharge(text));
    EXPECT_EQ(Player().GetUser(), nullptr);
    // One popup from the count-down and one from GetUser: each access reports the missing record
    // by itself.
    EXPECT_EQ(calls, (std::vector<std::string>{"CreateError", "CreateError"}));
}

}  // namespace
}  // namespace korvane_test
