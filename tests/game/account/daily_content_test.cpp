// The account's daily content, achievements and dispatches against the in-process backend with the
// shipped game data: claims the backend pays, what a refusal or a changed period runs, the achievement
// ladders, the dispatch timer, the content tables' read, account deletion, and the backend's reward
// payment against the client's own grant payload for each kind of item.
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "backend/functions/reward_grant.h"
#include "backend/service/account_store.h"
#include "backend/service/database.h"
#include "engine/ui/graphic.h"
#include "game/account/pending_reward.h"

namespace korvane_test {
namespace {

using namespace Infos;
using backend::InjectedFault;
using nlohmann::json;
using Items = std::vector<std::shared_ptr<Item>>;

// The epoch day itself is period 1: the two dates are 121 days apart (31 + 29 + 31 + 30, 2024
// being a leap year) and the count is one more.
constexpr int kPeriod = 122;  // 2024-05-01 from the tests' epoch 2024-01-01

// Runs the account on shipped content with rules files written here, so dates and limits are
// fixed. The successes and failures counters behind CountSuccess() and CountFailure() add up
// through a whole test unless it resets them, so a later expectation includes the earlier
// outcomes.
class DailyContentTest : public AccountTest {
protected:
    // The copies replace files of the same name already in the content folder; without
    // overwrite_existing, copy_file would report an existing target as an error.
    void AddContent(const std::filesystem::path& content) override {
        const std::filesystem::path shipped = SourceTree() / "content" / "backend";
        for (const char* key :
             {"Achievements_0.1", "DailyMission", "DailyMission_Datas", "DailyMission_Reward", "DailyReward"})
            std::filesystem::copy_file(shipped / "game_data" / (std::string(key) + ".txt"),
                                       content / "game_data" / (std::string(key) + ".txt"),
                                       std::filesystem::copy_options::overwrite_existing);
        // This epoch and the test clock's date together give kPeriod; changing either one breaks
        // the check at the end of SetUp().
        WriteFile(content / "rules" / "daily.json",
                  R"({"DailyMissionEpoch": "2024-01-01", "PartAdmob": 3, "PilotAdmob": 3,
                  "BattlePassProduct": "battlepass_1", "BattlePassDays": 30})");
        // The window from April 1 to June 1 contains the tests' date of May 1, so the mail can be
        // delivered. Its three stamps are the amount the mail test expects to own.
        WriteFile(content / "rules" / "mail.json",
                  R"({"Mails": [{"MailKey": "welcome", "Title": "#MAIL_1", "Message": "m",
                  "From": "2024-04-01T00:00:00.000Z", "Until": "2024-06-01T00:00:00.000Z",
                  "Rewards": [{"ItemId": "Itm_UP_N_Stamp", "Count": 3}]}]})");
    }

    // The base set-up comes first because client and the player are used right after it. The
    // content read is asynchronous, so the period can be checked only after Settle(). The log is
    // cleared last, so that a test's Logged() checks cannot match a line written during set-up.
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* name : {"RoboPartInfos", "A_Parts_06_Option", "UseitemInfos", "D_DropItemInfo",
                                 "PilotInfos", "Time_Reward"})
            LoadShippedTable(name);
        Player().accountID = client->PlayerId();
        Player().GetTitleContentData();
        Settle();
        ASSERT_EQ(Record().DailyMissionDayCount, kPeriod);
        log.Clear();
    }

    // The bundled file wraps the table in "fields", and SetTable takes text, so the inner object
    // is dumped back to a string. The lines below pick the target by name; a name without a line
    // changes nothing, so a new table needs a line here as well as an entry in the SetUp() list.
    void LoadShippedTable(const std::string& name) {
        const std::string text = json::parse(ReadFile(SourceTree() / "content" / "bundles" / "local" /
                                                      "Datas" / "Local" / (name + ".json")))["fields"]
                                     .dump();
        if (name == "RoboPartInfos") SetTable(Player().RoboPartInfos, text, name);
        if (name == "A_Parts_06_Option") SetTable(Player().OptionInfos, text, name);
        if (name == "UseitemInfos") SetTable(Player().UseitemInfos, text, name);
        if (name == "D_DropItemInfo") SetTable(Player().DropItemInfo, text, name);
        if (name == "PilotInfos") SetTable(Player().PilotInfos, text, name);
        if (name == "Time_Reward") SetTable(Player().Time_Reward, text, name);
    }
    // Adds the pilot to the client's list alone; the backend hears nothing of it. A test whose
    // backend call depends on the pilot must grant it there too, as the dispatch test does. The
    // instance id comes from the name, so owning the same name twice would give two pilots one id.
    std::shared_ptr<Pilot> OwnPilot(const std::string& name, PilotRank rank = PilotRank::C_Rank) {
        auto pilot = Pilot::Create(Player().PilotInfos->FindPilotInfo(name), 1, 1, rank, std::nullopt,
                                   "pilot-" + name);
        Player().hasPilotList.push_back(pilot);
        return pilot;
    }
    int64_t Owned(ItemID id) {
        const auto stack = Player().FindContainUseItem(id);
        return stack ? stack->itemValue : 0;
    }
    // Progress 1 means reached and not yet claimed; a claimed achievement stands at 2 and is left
    // out. The result keeps the iteration order of AchievementsInfos, and the ladder test needs
    // that order to be sorted.
    std::vector<AchievementsType> Reached() {
        std::vector<AchievementsType> reached;
        for (const auto& [type, progress] : Record().AchievementsInfos)
            if (progress == 1) reached.push_back(type);
        return reached;
    }
};

TEST_F(DailyContentTest, TheCalendarAndAMailArePaidByTheBackendOnce) {
    // The currencies are read first so that Gold is the backend's balance and the payment can be
    // checked as a difference from it.
    Player().UpdateUserCurrency();
    Settle();
    const int64_t gold = Record().Gold;
    Player().UpdateDailyReward(CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(Record().IsTodayReceive);
    EXPECT_EQ(Record().Gold, gold + 1000) << "day 1 of the calendar";
    // The second claim on the same day ends in the failure callback, and gold is compared with the
    // same gold + 1000, so a second payment would show.
    Player().UpdateDailyReward(CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 1) << "taken today";
    EXPECT_EQ(Record().Gold, gold + 1000);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "ReceiveDailyReward Error"));

    UIMail::MailData mail;
    mail.mailIdx = 1;  // the shipped-window mail, delivered at the first mailbox read
    std::vector<std::string> order;
    // The hook and the success callback write to one list, so their order is checked too: the
    // callback runs before the panel. The number is the count of items, not of pieces, so one item
    // of three stamps gives "panel 1".
    Player().hooks.ShowRewards = [&](const Items& items, float) {
        order.push_back("panel " + std::to_string(items.size()));
    };
    const Items shown = {Player().CreateDropItem(ItemID::Itm_UP_N_Stamp, 3)};
    // The second round claims a mail already received. Neither callback runs: the list keeps its
    // two entries, the stamps stay at 3 instead of 6, and failures is still 1 from the calendar,
    // which is why the unknown mail below brings it to 2.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Player().ReceiveMail(
            mail, shown, [&] { order.push_back("after"); }, CountFailure());
        Settle();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"after", "panel 1"})) << "a received mail runs nothing";
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Stamp), 3);
    mail.mailIdx = 9;
    Player().ReceiveMail(mail, std::nullopt, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 2) << "no such mail";
}

TEST_F(DailyContentTest, MissionPointsAndRewardsFollowTheBackendsAnswer) {
    std::vector<std::string> notDay;
    // Makes a new Action for each call, all appending to one list, so the changed-period outcome
    // is told apart from success and failure.
    const auto NotDay = [&notDay] {
        return Infos::PlayerInfo::Action([&notDay] { notDay.push_back("notDay"); });
    };
    // The progress has to be on the backend before the points are asked for, hence the Settle()
    // between the two calls. Mission 1 then adds 20 points and is listed as taken.
    Player().UpdateDailyMissionCount({{DailyMissionType::SpendBattery, 3}});
    Settle();
    Player().UpdateDailyMissionPoint(1, CountSuccess(), NotDay(), CountFailure());
    Settle();
    EXPECT_EQ(Record().DailyMissionPoint, 20);
    EXPECT_EQ(Record().DailyMissionProgressInfos, std::vector<int>{1});

    Player().UpdateUserCurrency();
    Settle();
    const int64_t gold = Record().Gold;
    // The first round claims row 0 of the 20-point step, which is recorded as "20_0". The second
    // asks for the same row and is not paid, so gold rises by 1000 and not by 2000.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Player().DailyMissionReward(20, 0, false, CountSuccess(), NotDay(), CountFailure());
        Settle();
    }
    EXPECT_EQ(successes, 2) << "the points once and the row once; the repeat answers false and runs nothing";
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Record().DailyMissionReceiveRewards, std::vector<std::string>{"20_0"});
    EXPECT_EQ(Record().Gold, gold + 1000);

    // A screen holding yesterday's period: notDay only, nothing changes.
    Record().DailyMissionDayCount = kPeriod - 1;
    // Each of the two calls adds one "notDay" entry, while successes stays at the 2 from above and
    // the 20 points stand.
    Player().UpdateDailyMissionPoint(2, CountSuccess(), NotDay(), CountFailure());
    Player().DailyMissionReward(40, 0, false, CountSuccess(), NotDay(), CountFailure());
    Settle();
    EXPECT_EQ(notDay, (std::vector<std::string>{"notDay", "notDay"}));
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(Record().DailyMissionPoint, 20);
}

TEST_F(DailyContentTest, TheDailyShopCountsAPurchaseOnceItIsWritten) {
    // The fault is spent on the next write alone, so the first purchase fails and the identical
    // call after it goes through.
    client->FailNext("WritePlayerData", InjectedFault::TransportFailure);
    Player().UpdateDailyShopCount(true, 5, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Record().DailyShopInfo, DailyShopInfo{}) << "the failed write counted nothing";
    // The flag chooses the counter, true for count_admobs and false for count_cores, and the
    // number is the slot. The calls are sent without waiting in between, and both valid ones must
    // survive in the final record. Slot 6 is refused, which takes failures from 1 to 2.
    Player().UpdateDailyShopCount(true, 5, CountSuccess(), CountFailure());
    Player().UpdateDailyShopCount(false, 0, CountSuccess(), CountFailure());
    Player().UpdateDailyShopCount(true, 6, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(failures, 2) << "there is no slot 6";
    DailyShopInfo expected;
    expected.count_admobs[5] = 1;
    expected.count_cores[0] = 1;
    EXPECT_EQ(Record().DailyShopInfo, expected);
    // Both sides are parsed before comparing, so key order and spacing in the stored text do not
    // matter.
    EXPECT_EQ(json::parse(PlayerData("DailyShopInfo")), json::parse(ToJsonText(expected)));
}

TEST_F(DailyContentTest, TheContentReadIsRetriedAndABadKeyEmptiesOnlyItsTable) {
    // These sizes come from the shipped tables read in SetUp(). The log line and the bad-key rows
    // below repeat them, so a change to the shipped content has to be carried through all three
    // places.
    EXPECT_EQ(Player().AchievementsDatas.size(), 176u);
    EXPECT_EQ(Player().DailyMissionInfos.size(), 15u);
    EXPECT_EQ(Player().DailyMissionDatas.size(), 7u);
    // Each injected fault uses up one ReadGameData call, so three of them leave the fourth try to
    // succeed.
    for (int i = 0; i < 3; ++i) client->FailNext("ReadGameData", InjectedFault::TransportFailure);
    Player().GetTitleContentData(CountSuccess(), CountFailure());
    // Each try is sent from the failure of the one before, so it waits for the outcome, not for the queue.
    EXPECT_TRUE(Pump([&] { return successes + failures > 0; }));
    EXPECT_EQ(successes, 1) << "the fourth try reads";
    EXPECT_TRUE(LoggedText("Content data: 176 achievements, 15 missions, 7 today"));
    // A fourth fault uses up the last try, so this read ends in failure. The earlier success is
    // still counted, so the pump waits for the sum to pass 1.
    for (int i = 0; i < 4; ++i) client->FailNext("ReadGameData", InjectedFault::TransportFailure);
    Player().GetTitleContentData(CountSuccess(), CountFailure());
    EXPECT_TRUE(Pump([&] { return successes + failures > 1; }));
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Achievements Error"));

    // Each row spoils one key in a different way: valid JSON without the expected content, text
    // that does not parse, and a bare number. The sizes are those expected afterwards, 0 for the
    // spoiled table and the shipped size for the other two.
    const struct {
        const char* key;
        const char* value;
        size_t achievements, missions, today;
    } bad[] = {{"Achievements_0.1", "{}", 0, 15, 7},
               {"DailyMission", "not json", 176, 0, 7},
               {"DailyMission_Datas", "7", 176, 15, 0}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.key);
        // A second connection to the backend's own file changes the stored text underneath the
        // running service. The old text is read before it is overwritten and put back at the end
        // of the round; otherwise the next row would meet two bad keys.
        backend::Database db((folder / "backend.db").string());
        std::string kept;
        db.Write([&](backend::Connection& connection) {
            const std::vector<std::string> keys{c.key};
            kept = backend::ReadGameData(connection, &keys).at(c.key);
            backend::WriteGameData(connection, c.key, c.value);
        });
        // Clearing the log and the counter ties the error line and the single success to this row
        // rather than to an earlier one.
        log.Clear();
        successes = 0;
        Player().GetTitleContentData(CountSuccess(), CountFailure());
        Settle();
        EXPECT_EQ(successes, 1) << "after runs all the same";
        EXPECT_TRUE(Logged(engine::LogLevel::Error, c.key));
        EXPECT_EQ(Player().AchievementsDatas.size(), c.achievements);
        EXPECT_EQ(Player().DailyMissionInfos.size(), c.missions);
        EXPECT_EQ(Player().DailyMissionDatas.size(), c.today);
        db.Write([&](backend::Connection& connection) { backend::WriteGameData(connection, c.key, kept); });
    }
}

TEST_F(DailyContentTest, TheLaddersReachTheFirstOpenRungAndTheChaptersInOneWrite) {
    OwnPilot("Juin");
    const auto A = [](const char* name) {
        AchievementsType type{};
        EXPECT_TRUE(engine::ParseEnum(name, type)) << name;
        return type;
    };
    // The check is stored as a function so that it runs at its turn in the loop, not while the
    // table is being built. A step lists only what it adds, so its expectation depends on the
    // steps before it.
    struct Step {
        const char* what;
        std::function<void()> check;
        std::vector<const char*> reached;  // newly reached, in value order
    };
    // With the first chapter's achievement already at 2, the next open one is CHAPTER_2_CLEAR.
    // ClearNormalChapter = 1 marks chapter 1 as cleared, which is why the step for its stage 30
    // expects nothing.
    Record().AchievementsInfos[A("CHAPTER_1_CLEAR")] = 2;
    Record().ClearInfo.ClearNormalChapter = 1;
    // A part check reaches one rung at a time: level 12 is past both 5 and 10 but sets 5, the
    // first open one, and 10 waits for the next check. Dispatch and ranked-stage rungs must be
    // passed, not just met: 5 dispatches add nothing, 6 reach DISPATCH_5. Stage rungs count when
    // met and are taken together: stage 25 gives 10 and 20, hard stage 10 gives 10. Clearing
    // chapter 3 gives its four stage rungs and CHAPTER_2_CLEAR. Reordering the steps changes what
    // they reach.
    const Step steps[] = {
        {"a part to level 2", [&] { Player().CheckAchievements_PartLevelUps(2); }, {"PART_LEVELUP_1"}},
        {"a part to level 12", [&] { Player().CheckAchievements_PartLevelUps(12); }, {"PART_LEVELUP_5"}},
        {"a part to level 13", [&] { Player().CheckAchievements_PartLevelUps(13); }, {"PART_LEVELUP_10"}},
        {"the first dispatch", [&] { Player().CheckAchievements_DisPatch(1); }, {"FIRST_DISPATCH"}},
        {"the fifth dispatch", [&] { Player().CheckAchievements_DisPatch(5); }, {}},
        {"the sixth dispatch", [&] { Player().CheckAchievements_DisPatch(6); }, {"DISPATCH_5"}},
        {"chapter 2 stage 25",
         [&] { Player().CheckAchievements_Chapter(2, 25, false); },
         {"STAGE_2_10_CLEAR", "STAGE_2_20_CLEAR"}},
        {"a stage of a cleared chapter", [&] { Player().CheckAchievements_Chapter(1, 30, false); }, {}},
        {"chapter 3 cleared",
         [&] { Player().CheckAchievements_Chapter(3, 0, true); },
         {"STAGE_3_10_CLEAR", "STAGE_3_20_CLEAR", "STAGE_3_30_CLEAR", "STAGE_3_40_CLEAR", "CHAPTER_2_CLEAR"}},
        {"chapter 8", [&] { Player().CheckAchievements_Chapter(8, 0, true); }, {}},
        {"hard chapter 1 stage 10",
         [&] { Player().CheckAchievements_HardChapter(1, 10, false); },
         {"HARD_STAGE_1_10_CLEAR"}},
        {"ranked stage 1", [&] { Player().CheckAchievements_GlobalStage(1); }, {}},
        {"ranked stage 2", [&] { Player().CheckAchievements_GlobalStage(2); }, {"GLOBAL_STAGE_1_CLEAR"}},
        {"Juin to level 10",
         [&] { Player().CheckAchievements_LevelUpPilot("Juin", 10); },
         {"PILOT_JUIN_LEVELUP_5"}},
        {"a pilot without achievements", [&] { Player().CheckAchievements_GetPilot("Edwin"); }, {}},
    };
    std::vector<AchievementsType> before = Reached();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.check();
        Settle();
        std::vector<AchievementsType> now = Reached(), added;
        // set_difference needs both ranges sorted, which Reached() supplies through the record's
        // order. It yields the types at 1 now that were not at 1 before the step; the expected
        // names must be listed in that same order.
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
        std::vector<AchievementsType> expected;
        for (const char* name : step.reached) expected.push_back(A(name));
        EXPECT_EQ(added, expected);
        before = now;
    }
    // The backend holds what the record holds.
    const json stored = json::parse(PlayerData("UserAchievements"));
    // The stored entries hold the type by name and are searched, so their order is not assumed. A
    // missing entry must stop the test, because the next line dereferences the iterator.
    for (AchievementsType type : Reached()) {
        const auto entry = std::find_if(stored.begin(), stored.end(),
                                        [&](const json& e) { return e["type"] == NameOf(type); });
        ASSERT_NE(entry, stored.end()) << NameOf(type);
        EXPECT_EQ((*entry)["progressIDX"], 1) << NameOf(type);
    }

    // After a single-type update, the current pilot's achievement follows.
    Player().currentPilot = OwnPilot("Katie");
    // The call names only a part achievement, so GET_PILOT_KATIE at 1 can come only from the
    // follow-up check of the current pilot.
    Player().UpdateAchievements(A("PART_LEVELUP_15"));
    Settle();
    EXPECT_EQ(Player().AchievementProgress(A("GET_PILOT_KATIE")), 1);
}

TEST_F(DailyContentTest, AFailedUpdateTakesBackOnlyWhatItSetAndAClaimPays) {
    const AchievementsType start = AchievementsType::START_GAME, first = AchievementsType::PART_LEVELUP_1;
    client->FailNext("UpdateAchievements", InjectedFault::TransportFailure);
    Player().UpdateAchievements({start, first}, CountSuccess(), CountFailure());
    // Set before Settle(), while the update's outcome has not been handled yet. The roll-back then
    // returns start from 1 to 0 but leaves first alone, because 2 is not the value the update had
    // set.
    Record().AchievementsInfos[first] = 2;  // moved on meanwhile
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Player().AchievementProgress(start), 0);
    EXPECT_EQ(Player().AchievementProgress(first), 2);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "UpdateAchievements Error"));

    // The fault is spent, so this update arrives. The backend has to hold start as reached before
    // the claim below can move it from 1 to 2 and pay the 50 core.
    Player().UpdateAchievements(start);
    Settle();
    Player().UpdateUserCurrency();
    Settle();
    const int64_t core = Record().Core;
    Player().RewardAchievement(start, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(Player().AchievementProgress(start), 2);
    EXPECT_EQ(Record().Core, core + 50);
    // The one update that named first failed, so the backend has no such achievement to pay. The
    // record says 2 at the first claim and 1 at the second; together the two claims raise failures
    // by one, from 1 to 2.
    Player().RewardAchievement(first, CountSuccess(), CountFailure());  // not reached on the backend
    Record().AchievementsInfos[first] = 1;
    Player().RewardAchievement(first, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(Player().AchievementProgress(first), 1) << "a refused claim is reached again";
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "RewardAchievement Error"));
}

TEST_F(DailyContentTest, TheDispatchTimerCountsFromTheServersStart) {
    // A pilot of the tests' own table with 30 minutes off.
    json table = json::parse(ReadFile(SourceTree() / "content" / "bundles" / "local" / "Datas" / "Local" /
                                      "Time_Reward.json"))["fields"];
    // The new row is appended and row 0 removed afterwards, so the lookup for Juin finds this one.
    // All five addTimer entries are 30, so the result does not depend on which of them applies.
    table["Entities_FieldAddReward_Pilots"].push_back({{"pilotName", "Juin"},
                                                       {"addGold", "0"},
                                                       {"addMemory", "0"},
                                                       {"addStamp", "0"},
                                                       {"addCore", "0"},
                                                       {"addTimer", "30/30/30/30/30"},
                                                       {"addExp", "0"}});
    table["Entities_FieldAddReward_Pilots"].erase(0);  // the shipped Juin row
    SetTable(Player().Time_Reward, table.dump(), "Time_Reward");
    OwnPilot("Juin");
    using namespace std::chrono;
    // One fixed instant serves as the player's server time and as the base for each start time, so
    // no real time enters the arithmetic.
    const auto now = Player().ServerDateTime = sys_days(year(2024) / 5 / 1) + hours(12);
    struct Case {
        const char* what;
        const char* pilot;
        system_clock::duration sinceStart;
        bool finished;
        std::string text;
    };
    // A dispatch lasts 180 minutes less the pilot's time off, so Juin's takes 180 - 30 = 150,
    // while Nana's after 179 has one minute left. A negative sinceStart puts the start in the
    // future: 23 hours ahead plus 3 hours of dispatch leaves 26:00:00, so the hours do not wrap at
    // 24.
    const Case cases[] = {
        {"AddTime 30: done at 150 minutes", "Juin", minutes(150), true, "(unchanged)"},
        {"a second before", "Juin", minutes(150) - seconds(1), false, "00:00:01"},
        {"1 h 5 min 9 s left", "Juin", minutes(150) - (hours(1) + minutes(5) + seconds(9)), false,
         "01:05:09"},
        {"a start 23 h ahead of the clock", "Braken", -hours(23), false, "26:00:00"},
        {"a pilot not owned takes 180 minutes", "Nana", minutes(179), false, "00:01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Text text;
        // The marker shows whether the label was written: a finished dispatch leaves it standing,
        // a running one replaces it with the time left.
        text.text = "(unchanged)";
        TimeRewardInfo dispatch = TimeRewardInfo::Create(c.pilot, "PlainArea");
        dispatch.startTime = now - c.sinceStart;
        EXPECT_EQ(Player().CalculrationTimeReward(dispatch, &text), c.finished);
        EXPECT_EQ(text.text, c.text);
    }
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "no pilot \"Nana\""));
}

TEST_F(DailyContentTest, ADispatchStartsAndIsCollectedByTheBackend) {
    OwnPilot("Juin");
    std::optional<backend::FunctionResult> granted;
    // OwnPilot() filled the client's list alone; the backend needs its own instance of the same
    // pilot, with matching name and rank, before it is asked to start the dispatch.
    const json pilot = {{"PlayerId", client->PlayerId()},
                        {"ItemId", "Pilot"},
                        {"Annotation", "Pilot"},
                        {"Data", {{"PilotName", "Juin"}, {"PilotRank", "0"}}}};
    service->Functions().Register("GrantPilotForTest", [pilot](backend::ServerFunctionContext& context) {
        return json{{"ItemGrantResults", context.GrantItems("ver_0.1", {pilot.get<backend::ItemGrant>()})}};
    });
    // The grant is awaited through its own flag, so the pilot is in place before the dispatch is
    // sent.
    client->CallServerFunction("GrantPilotForTest", std::nullopt, false,
                               [&](const backend::FunctionResult& r) { granted = r; }, {});
    ASSERT_TRUE(Pump([&] { return granted.has_value(); }));

    Player().PushTimeRewardInfo("PlainArea", "Juin", CountSuccess(), CountFailure());
    Settle();
    ASSERT_EQ(Record().TimeRewardInfos.size(), 1u);
    // The start time is the backend clock's, the same clock that is moved forward further down.
    EXPECT_EQ(Record().TimeRewardInfos[0].startTime, clock->Now());
    // A second dispatch for the same area and pilot is turned away at once, without a round trip:
    // the log is checked before any Settle(). It counts as the first failure, so the early
    // collection below is the second.
    Player().PushTimeRewardInfo("PlainArea", "Juin", CountSuccess(), CountFailure());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "타임 보상 중복 추가!"));

    // This has to be a copy, because a successful collection removes the entry from the vector and
    // a reference to it would dangle.
    const TimeRewardInfo running = Record().TimeRewardInfos[0];
    Player().UpdateTimeReward(running, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 2) << "refused before its time";
    EXPECT_EQ(Record().TimeRewardInfos.size(), 1u);
    // Reads calls afresh each time it is used, so one lambda serves both the check after the
    // refusal and the one after the payment.
    const auto missions = [&] {
        std::vector<std::string> counted;
        for (const std::string& call : calls)
            if (call.starts_with("DailyMission")) counted.push_back(call);
        return counted;
    };
    EXPECT_TRUE(missions().empty()) << "no mission counted for a refused collection";

    // 180 minutes is the full length without any time off, so the dispatch is due whatever the
    // shipped table grants Juin. Collecting it empties the list, moves TimeRewardIDX to 1, pays
    // the items and counts one mission and the first-dispatch achievement. The successes are the
    // start and this collection.
    clock->Advance(std::chrono::minutes(180));
    Player().UpdateTimeReward(running, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 2);
    EXPECT_TRUE(Record().TimeRewardInfos.empty());
    EXPECT_EQ(Record().TimeRewardIDX, 1);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_MemChip_WP), 3);
    EXPECT_EQ(Record().UserLevel, 20);
    EXPECT_EQ(missions(), std::vector<std::string>{"DailyMission Dispatch 1"});
    EXPECT_EQ(Player().AchievementProgress(AchievementsType::FIRST_DISPATCH), 1);
}

TEST_F(DailyContentTest, DeletingTheAccountDropsTheKeptRunAndARetryAfterALostAnswerIsDone) {
    PendingReward kept;
    kept.Grants.push_back({"run-1", json::array()});
    ASSERT_TRUE(PendingReward::Store(Player().accountID, kept));
    // AnswerLost lets the backend carry out the deletion and drops only its reply. The client
    // cannot tell this from a real failure, so it reports one and keeps the stored run.
    client->FailNext("DeleteAccount", InjectedFault::AnswerLost);
    Player().DeleteCurrentAccount(CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 1) << "the answer was lost";
    EXPECT_TRUE(PendingReward::Load(Player().accountID).has_value());
    Player().DeleteCurrentAccount(CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1) << "the retry finds the session gone: done";
    EXPECT_FALSE(PendingReward::Load(Player().accountID).has_value());
}

// The backend's payment of a reward and the client's grant payload of the same items have one effect.
TEST_F(DailyContentTest, TheBackendPaysEachKindOfItemAsTheGrantPayloadWould) {
    // The table is held by a shared pointer that the registered function copies, so it stays alive
    // for as long as the function is registered.
    const auto table = std::make_shared<backend::ItemTable>(
        backend::LoadItemTable(backend::DefaultTablesFolder((folder / "content").string())));
    service->Functions().Register("PayForTest", [table](backend::ServerFunctionContext& context) {
        return backend::GrantRewards(context, *table, backend::RewardLinesOf(context.Argument(), "the test"));
    });
    const ItemID kinds[] = {
        ItemID::Itm_ACC_N_Core,       ItemID::Value_ACC_N_Gold,      ItemID::Value_ACC_N_EXP,
        ItemID::Itm_SHOP_N_GBTicket,  ItemID::Itm_ACC_N_Battery,     ItemID::Itm_SHOP_N_NBoxKey,
        ItemID::Itm_SHOP_A_ABoxKey,   ItemID::Itm_SHOP_N_NPilotKey,  ItemID::Itm_SHOP_A_APilotKey,
        ItemID::Value_ACC_N_GBCoin,   ItemID::Itm_UP_N_MemChip_Pack, ItemID::Itm_UP_N_Stamp,
        ItemID::Itm_UP_N_MemChip_LEG, ItemID::Itm_UP_N_Juin_Resume,  ItemID::Itm_UP_N_Katie_IDCard_S};
    for (const ItemID id : kinds) {
        // The round without a stack must come first: its answer, applied at the end of the loop
        // body, creates the stack that the second round adds to. With Itm_UP_N_Stamp, the first
        // round makes a new stack of 7 and the second expects an owned total of 14.
        for (const bool owned : {false, true}) {
            SCOPED_TRACE(NameOf(id) + (owned ? " onto an owned stack" : ""));
            Items items = {Player().CreateDropItem(id, 7)};
            ASSERT_NE(items[0], nullptr);
            std::vector<backend::ItemGrant> grants;
            std::map<std::string, int> stacks;
            int64_t core = 0, gold = 0, paper = 0, exp = 0, battery = 0, keyN = 0, keyR = 0, pilotN = 0,
                    pilotR = 0, ticket = 0, coin = 0;
            // Splits the item into new stacks (grants), totals of owned stacks (stacks) and plain
            // amounts. The amounts are passed by position and share one type, so two swapped
            // arguments would still compile.
            Player().SerializeItems(items, grants, stacks, core, gold, paper, exp, battery, keyN, keyR,
                                    pilotN, pilotR, ticket, coin);

            // Balances are taken right before and after the payment, so earlier rounds do not
            // enter the difference.
            const auto balances = Balances();
            std::optional<backend::FunctionResult> paid;
            client->CallServerFunction("PayForTest", json{{NameOf(id), 7}}, false,
                                       [&](const backend::FunctionResult& r) { paid = r; }, {});
            ASSERT_TRUE(Pump([&] { return paid.has_value(); }));
            ASSERT_FALSE(paid->Failed()) << paid->Error->Message;
            const auto after = Balances();
            // Codes whose expected amount is 0 are compared as well, so a payment credited to the
            // wrong currency fails here.
            const std::map<std::string, int64_t> expected = {{"CO", core},    {"GD", gold},   {"RT", ticket},
                                                             {"BA", battery}, {"RN", keyN},   {"RR", keyR},
                                                             {"PN", pilotN},  {"PR", pilotR}, {"RC", coin}};
            for (const auto& [code, amount] : expected)
                EXPECT_EQ(after.at(code) - balances.at(code), amount) << code;
            // UserLevel in the answer is the experience of this payment, not a running total: both
            // rounds of the experience item compare it with that round's own exp.
            EXPECT_EQ(paid->Result["UserLevel"], exp);
            // The client's new stacks are the backend's new instances, its owned stacks' totals the same.
            std::map<std::string, std::string> made, payload;
            for (const auto& instance : paid->Result["ItemGrantResults"])
                made[instance["ItemId"]] = instance["CustomData"]["ItemValue"];
            for (const auto& grant : grants) payload[grant.ItemId] = grant.Data.at("ItemValue");
            EXPECT_EQ(made, payload);
            EXPECT_EQ((paid->Result["ItemIDs"].get<std::map<std::string, int>>()), stacks);
            Player().ApplyClaimAnswer(*paid);  // the account now owns what the backend holds
        }
    }
}

}  // namespace
}  // namespace korvane_test
