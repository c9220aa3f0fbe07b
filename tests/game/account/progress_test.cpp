// Account level and chapter progress against the real backend: the level of a total, stage-clear
// experience, level-up rewards, paper spends, chapter and stage clears with their restore, the last
// chapter, the language and new-marks.
#include <gtest/gtest.h>

#include "account_fixture.h"

namespace korvane_test {
namespace {

using namespace Infos;
using backend::InjectedFault;
using nlohmann::json;

// Drives the player's progress methods through a client and checks three places after each change:
// the local record, the data the backend stores, and the recorded `calls` to UI, achievements and
// missions. A call only starts the work, so a test arms faults before it, inspects the immediate
// state, then runs `Settle()` before reading the outcome. Experience, language and last chapter
// change locally only after the backend accepts them, whereas clears and new-marks change at once
// and are undone on failure. State carries over between table rows, so rows reset what they
// compare or keep running totals.
class ProgressTest : public AccountTest {
protected:
    // The total both here and on the backend.
    void SetTotal(int total) {
        // Both sides must start equal, because the tests later compare the record and the stored
        // text with the same expected number.
        Record().UserLevel = total;
        bool written = false;
        client->WritePlayerData(
            {{"UserLevel", std::to_string(total)}}, [&] { written = true; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        // The write is answered later, so the pump must run until the callback sets `written`. A
        // failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Pump([&] { return written; }));
    }
    static const std::vector<UserLevel_NeedExp>& Levels() {
        return Player().UserLevelInfos->Entities_NeedExp;
    }
};

TEST_F(ProgressTest, TheLevelOfATotalAtAndAroundEachThreshold) {
    for (size_t i = 0; i < Levels().size(); ++i) {
        const UserLevel_NeedExp row = Levels()[i];
        // A total under the first threshold still counts as level 1; under any later threshold it
        // has the level of the row before.
        const int below = i == 0 ? 1 : Levels()[i - 1].level;
        // Thresholds are inclusive: one point short keeps the lower level, while the exact total
        // already gives the row's level.
        const std::pair<int, int> cases[] = {
            {row.need_exp - 1, below}, {row.need_exp, row.level}, {row.need_exp + 1, row.level}};
        for (const auto& [total, level] : cases) {
            Record().UserLevel = total;
            EXPECT_EQ(Player().CalculationUserLevel(), level) << "total " << total;
            EXPECT_EQ(Player().IsMaxLevel(), total >= 2000) << "total " << total;
        }
    }
}

TEST_F(ProgressTest, AClearedStageAddsItsExperienceOnceTheBackendHasTheTotal) {
    // Traced: 90 + 40 = 130 passes the level 2 threshold and raises the popup flag, while 130 + 60
    // = 190 stays within level 2. From 1990 at most 10 points can be added, because the total
    // stops at 2000. A gain of nothing is still written and logged as a success.
    const struct {
        const char* what;
        int before, chapter, stage, after;
        bool levelUp;
    } cases[] = {
        {"chapter 1 stage 0 gives 40", 90, 1, 0, 130, true},
        {"chapter 2 stage 0 gives 60", 130, 2, 0, 190, false},
        {"capped at the last level", 1990, 1, 1, 2000, true},
        {"nothing at the maximum, still written", 2000, 1, 1, 2000, false},
        {"chapter 9 gives nothing", 500, 9, 0, 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTotal(c.before);
        // Nothing in this loop lowers the flag once a level-up has raised it, so without this
        // reset the first row's level-up would show up in the second row. The log is cleared for
        // the same reason: an earlier success line would satisfy the check below.
        Player().IsShowUIUserLevelPopUp = false;
        log.Clear();
        Player().UpdateUserLevelExp(c.chapter, c.stage);
        EXPECT_EQ(Record().UserLevel, c.before);  // not before the backend has it
        Settle();
        EXPECT_EQ(Record().UserLevel, c.after);
        EXPECT_EQ(PlayerData("UserLevel"), std::to_string(c.after));
        EXPECT_EQ(Player().IsShowUIUserLevelPopUp, c.levelUp);
        EXPECT_TRUE(Logged(engine::LogLevel::Info, "Success UpdateUserTitleData"));
    }
}

TEST_F(ProgressTest, AFailedStageExperienceWriteLeavesTheTotal) {
    for (const InjectedFault fault : {InjectedFault::TransportFailure, InjectedFault::FunctionError}) {
        SetTotal(90);
        log.Clear();
        // The fault hits the next call of that name, so it has to be armed after `SetTotal`, which
        // itself uses `WritePlayerData`.
        client->FailNext("WritePlayerData", fault, "refused");
        Player().UpdateUserLevelExp(1, 0);
        Settle();
        EXPECT_EQ(Record().UserLevel, 90);
        EXPECT_EQ(PlayerData("UserLevel"), "90");
        EXPECT_FALSE(Player().IsShowUIUserLevelPopUp);
        EXPECT_TRUE(Logged(engine::LogLevel::Error, "Error UpdateUserTitleData"));
    }
}

// A set `LobbyUI` is what makes `LevelUpCheck` pay immediately instead of raising the flag. The
// popup and icon calls are expected before `Settle()`, the core only after it, both in the record
// and as the backend's "CO" balance.
TEST_F(ProgressTest, ALevelUpInTheLobbyIsRewardedAtOnce) {
    // From level 4 to level 6: the retain rows at positions 3 and 4.
    Player().LobbyUI = Lobby();
    // The arguments are the old and new totals. Reaching level n pays the retain row at position n
    // - 2, so levels 5 and 6 pay positions 3 and 4, together 90.
    Player().LevelUpCheck(500, 2000);
    EXPECT_EQ(Player().levelUpCount, 2);
    EXPECT_FALSE(Player().IsShowUIUserLevelPopUp);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"UIUserLevelPopUp 90 (lobby)", "RefreshGlobalBattleIcon (lobby)"}));
    Settle();
    EXPECT_EQ(Record().Core, 90);
    EXPECT_EQ(Balances()["CO"], 90);
}

TEST_F(ProgressTest, ALevelUpElsewhereWaitsForTheLobby) {
    Record().UserLevel = 250;
    Player().LevelUpCheck(0, 250);  // level 1 to 3, in battle
    EXPECT_TRUE(Player().IsShowUIUserLevelPopUp);
    EXPECT_TRUE(calls.empty());
    // Experience that reaches no new level leaves the reward due...
    Player().LevelUpCheck(250, 260);
    EXPECT_TRUE(Player().IsShowUIUserLevelPopUp);
    // ...and a further level adds to it.
    Record().UserLevel = 500;
    Player().LevelUpCheck(260, 500);
    // The count accumulates until the lobby pays: two levels from 0 to 250, none from 250 to 260,
    // one more from 260 to 500.
    EXPECT_EQ(Player().levelUpCount, 3);

    // The reward covers the last `levelUpCount` levels up to the current one. With level 4 and a
    // count of 3 these are levels 2, 3 and 4, so positions 0 to 2 pay 60 in one popup.
    Player().AfterLevelUp(Lobby(), -1);  // the lobby opens: -1 is the record's total (level 4)
    EXPECT_EQ(calls,
              (std::vector<std::string>{"UIUserLevelPopUp 60 (lobby)", "RefreshGlobalBattleIcon (lobby)"}));
    EXPECT_FALSE(Player().IsShowUIUserLevelPopUp);
    Settle();
    EXPECT_EQ(Record().Core, 60);

    // Nothing is due any more.
    calls.clear();
    Player().AfterLevelUp(Lobby(), -1);
    EXPECT_TRUE(calls.empty());
}

// A missing row is logged and skipped while the remaining rows still pay: with two rows left,
// positions 0 and 1 give 30 and position 2 gives nothing. A null lobby is accepted too.
TEST_F(ProgressTest, RetainRowsMissingFromTheTableGiveNothing) {
    Player().UserLevelInfos->Entities_UserRetain.resize(2);
    Player().LevelUpCheck(0, 500);  // levels 2, 3 and 4: positions 0 to 2
    Player().AfterLevelUp(nullptr, 500);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"UIUserLevelPopUp 30 (none)", "RefreshGlobalBattleIcon (none)"}));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "C_User_00_UserLevel.Entities_UserRetain[2]: no such row"));

    // No core at all: the popup still opens and nothing is paid.
    calls.clear();
    Player().UserLevelInfos->Entities_UserRetain.clear();
    Player().LevelUpCheck(0, 100);
    Player().AfterLevelUp(nullptr, 100);
    EXPECT_EQ(calls.front(), "UIUserLevelPopUp 0 (none)");
    Settle();
    // This is the first settle in the test, so the balance covers both level-ups: 30 from the
    // first and nothing from the second.
    EXPECT_EQ(Balances()["CO"], 30);
}

TEST_F(ProgressTest, SpendingPapersForExperienceAndGold) {
    const struct {
        const char* what;
        // `exp` and `gold` are the amounts asked for, `papers` the price. Gold is paid in full
        // even when experience is cut: 1997 + 10 stops at 2000, yet the 20 gold and the one paper
        // are still booked.
        int total, exp, gold, papers;
        int totalAfter;
    } cases[] = {
        {"two papers", 0, 120, 300, 2, 120},
        {"three short of the maximum: three sent", 1997, 10, 20, 1, 2000},
        {"at the maximum: only gold", 2000, 10, 50, 1, 2000},
    };
    // Gold and papers are running totals, since `SetTotal` resets only the experience. After the
    // three rows gold stands at 300, 320 and 370, and papers at 98, 97 and 96.
    int64_t gold = 0;
    int papers = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTotal(c.total);
        calls.clear();
        successes = 0;
        // The lobby passed here receives the resources refresh but does not count as being in the
        // lobby for level-ups. `LobbyUI` stays unset, so the reward waits behind the popup flag.
        Player().UpdateUserInfo(c.exp, c.gold, c.papers, Lobby(), CountSuccess());
        Settle();
        gold += c.gold;
        papers -= c.papers;
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(calls.back(), "RefreshResourcesTab (lobby)");
        EXPECT_EQ(Record().UserLevel, c.totalAfter);
        EXPECT_EQ(Record().Gold, gold);
        EXPECT_EQ(Record().PaperCount, papers);
        EXPECT_EQ(PlayerData("UserLevel"), std::to_string(c.totalAfter));
        EXPECT_EQ(Balances()["GD"], gold);
        EXPECT_EQ(Balances()["PC"], papers);
    }
    EXPECT_TRUE(Player().IsShowUIUserLevelPopUp);  // 0 to 120 reached level 2 outside the lobby
}

TEST_F(ProgressTest, APaperSpendThatFailsChangesNothing) {
    SetTotal(10);
    // Without papers nothing is sent.
    Record().PaperCount = 0;
    Player().UpdateUserInfo(50, 50, 1, Lobby(), CountSuccess());
    Settle();
    EXPECT_EQ(Balances()["PC"], 100);
    Record().PaperCount = 100;

    const struct {
        const char* what;
        std::function<void()> arrange;
        int papers;
    } cases[] = {
        {"more papers than the backend holds", [] {}, 150},
        {"no answer",
         [this] { client->FailNext("PushPaperData", InjectedFault::TransportFailure, "cable cut"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        c.arrange();
        Player().UpdateUserInfo(50, 50, c.papers, Lobby(), CountSuccess());
        Settle();
        EXPECT_TRUE(Logged(engine::LogLevel::Error, "PushPaperData Error"));
        EXPECT_EQ(Record().UserLevel, 10);
        EXPECT_EQ(Record().Gold, 0);
        EXPECT_EQ(Record().PaperCount, 100);
    }
    // The counter and `calls` are not reset in this test, so these checks cover the unsent spend
    // as well as both failures.
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(PlayerData("UserLevel"), "10");
    EXPECT_EQ(Balances()["PC"], 100);
}

TEST_F(ProgressTest, AClearedChapterIsSavedWithItsAchievementsAndMissions) {
    // Normal clears report one achievement. Hard clears report a different one and, for chapters 2
    // and 5 but not 6, a daily mission as well.
    const struct {
        int chapter, playType;
        std::vector<std::string> calls;
    } cases[] = {
        {3, 0, {"Achievements_Chapter 3 0 cleared"}},
        {2, 1, {"Achievements_HardChapter 2 0 cleared", "DailyMission HardChapterClear_2 1"}},
        {5, 1, {"Achievements_HardChapter 5 0 cleared", "DailyMission HardChapterClear_5 1"}},
        {6, 1, {"Achievements_HardChapter 6 0 cleared"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        calls.clear();
        // Both stages start at 17 to show that a chapter clear resets the stage of its own mode to
        // 0 and leaves the other mode's alone.
        Record().ClearInfo.ClearNormalStage = 17;
        Record().ClearInfo.ClearHardStage = 17;
        Player().UpdateClearChapter(c.chapter, c.playType);
        Settle();
        const ClearInfo& info = Record().ClearInfo;
        EXPECT_EQ(c.playType == 0 ? info.ClearNormalChapter : info.ClearHardChapter, c.chapter);
        EXPECT_EQ(c.playType == 0 ? info.ClearNormalStage : info.ClearHardStage, 0);
        EXPECT_EQ(c.playType == 0 ? info.ClearHardStage : info.ClearNormalStage, 17);
        EXPECT_EQ(Record().LastClickChapter, c.chapter);
        EXPECT_EQ(Record().LastClickChapterMode, c.playType);
        EXPECT_EQ(calls, c.calls);
        const auto data = Combined().PlayerData;
        EXPECT_EQ(data.at("ClearInfo"), ToJsonText(info));
        EXPECT_EQ(data.at("LastClickChapter"), std::to_string(c.chapter));
        EXPECT_EQ(data.at("LastClickChapterMode"), std::to_string(c.playType));
    }
}

TEST_F(ProgressTest, AFailedClearIsPutBack) {
    // The order is normal chapter, normal stage, hard chapter, hard stage. A chapter clear sets
    // its chapter and zeroes its stage, so clearing normal chapter 3 gives {3, 0, 1, 3}. A stage
    // clear stores only the stage: `UpdateClearStage(3, 12, 0)` leaves the chapter at 2.
    const ClearInfo before{2, 7, 1, 3};
    const struct {
        const char* what;
        std::function<void()> clear;
        ClearInfo meanwhile;
    } cases[] = {
        {"normal chapter", [] { Player().UpdateClearChapter(3, 0); }, {3, 0, 1, 3}},
        {"hard chapter", [] { Player().UpdateClearChapter(2, 1); }, {2, 7, 2, 0}},
        {"normal stage", [] { Player().UpdateClearStage(3, 12, 0); }, {2, 12, 1, 3}},
        {"hard stage", [] { Player().UpdateClearStage(2, 9, 1); }, {2, 7, 1, 9}},
    };
    for (const InjectedFault fault : {InjectedFault::TransportFailure, InjectedFault::FunctionError}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Record().ClearInfo = before;
            Record().LastClickChapter = 1;
            client->FailNext("WritePlayerData", fault, "refused");
            c.clear();
            EXPECT_EQ(Record().ClearInfo, c.meanwhile);  // written first
            Settle();
            EXPECT_EQ(Record().ClearInfo, before);
            EXPECT_EQ(Record().LastClickChapter, 1);
        }
    }
    // Achievements and missions are reported only once the write has succeeded, so a clear that is
    // put back leaves no trace in them.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(PlayerData("ClearInfo"), "(none)");
}

// Two clears in flight, one refused: the record ends as the backend keeps it. A refused write puts back
// what it replaced only while the field still holds its own value, never over a later clear.
TEST_F(ProgressTest, OverlappingClearWritesEndAsTheBackendKeepsThem) {
    // Normal stage, starting at 5: the writes set 7 and then 13. If the first is refused, the
    // field holds 13 rather than its 7, so nothing is undone. If the second is refused, its 13 is
    // still there and goes back to 7. For hard chapters both writes set the stage to 0, so the
    // stage alone cannot tell whose value it is; restoring it on that basis would wrongly bring
    // back 3.
    const struct {
        const char* what;
        std::function<void(int value)> clear;
        bool firstRefused;
        ClearInfo saved;
    } cases[] = {
        {"stage, first refused", [](int v) { Player().UpdateClearStage(1, v, 0); }, true, {2, 13, 1, 3}},
        {"stage, second refused", [](int v) { Player().UpdateClearStage(1, v, 0); }, false, {2, 7, 1, 3}},
        {"hard chapter, first refused",
         [](int v) { Player().UpdateClearChapter(v, 1); },
         true,
         {2, 5, 13, 0}},
        {"hard chapter, second refused",
         [](int v) { Player().UpdateClearChapter(v, 1); },
         false,
         {2, 5, 7, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Record().ClearInfo = ClearInfo{2, 5, 1, 3};
        // A fault is taken by the next call made, not the next answer. Arming it before the first
        // clear or between the two therefore picks which write is refused, although both are in
        // flight together.
        if (c.firstRefused) client->FailNext("WritePlayerData", InjectedFault::TransportFailure, "refused");
        c.clear(7);
        if (!c.firstRefused) client->FailNext("WritePlayerData", InjectedFault::TransportFailure, "refused");
        c.clear(13);
        Settle();
        EXPECT_EQ(Record().ClearInfo, c.saved);
        EXPECT_EQ(PlayerData("ClearInfo"), ToJsonText(c.saved));
    }
}

TEST_F(ProgressTest, AClearedStageIsSavedWithItsAchievements) {
    Record().ClearInfo = ClearInfo{2, 7, 1, 3};
    // Both modes are written without settling in between, so the second write must carry the first
    // one's stage as well. The chapter argument reaches the achievement call but not the record,
    // whose normal chapter stays 2.
    Player().UpdateClearStage(3, 12, 0);
    Player().UpdateClearStage(2, 4, 1);
    Settle();
    EXPECT_EQ(Record().ClearInfo, (ClearInfo{2, 12, 1, 4}));
    EXPECT_EQ(calls, (std::vector<std::string>{"Achievements_Chapter 3 12", "Achievements_HardChapter 2 4"}));
    EXPECT_EQ(PlayerData("ClearInfo"), ToJsonText(ClearInfo{2, 12, 1, 4}));
}

// Only play types 0 (normal) and 1 (hard) have progress fields; for any other value both methods
// must leave the record, the backend and the achievements untouched.
TEST_F(ProgressTest, OtherPlayTypesWriteNothingAndChangeNothing) {
    Record().ClearInfo = ClearInfo{2, 7, 1, 3};
    Player().UpdateClearChapter(4, 2);
    Player().UpdateClearStage(4, 5, 2);
    Settle();
    EXPECT_EQ(Record().ClearInfo, (ClearInfo{2, 7, 1, 3}));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Combined().PlayerData.empty());
}

TEST_F(ProgressTest, TheLastChapterAndTheLanguage) {
    Player().UpdateLastClickChapter(4, 1);
    Player().SetUpLanguage(7);
    Settle();
    EXPECT_EQ(Record().LastClickChapter, 4);
    EXPECT_EQ(Record().LastClickChapterMode, 1);
    EXPECT_EQ(Record().Language, 7);
    EXPECT_EQ(calls, std::vector<std::string>{"LoadLevel LobbyScene ''"});
    auto data = Combined().PlayerData;
    EXPECT_EQ(data.at("LastClickChapter"), "4");
    EXPECT_EQ(data.at("LastClickChapterMode"), "1");
    EXPECT_EQ(data.at("Language"), "7");

    // A failed write changes nothing and reloads nothing.
    calls.clear();
    // Each armed fault covers one call, so two are needed: one for the last chapter and one for
    // the language.
    client->FailNext("WritePlayerData", InjectedFault::TransportFailure, "cable cut");
    client->FailNext("WritePlayerData", InjectedFault::TransportFailure, "cable cut");
    Player().UpdateLastClickChapter(6, 0);
    Player().SetUpLanguage(2);
    Settle();
    EXPECT_EQ(Record().LastClickChapter, 4);
    EXPECT_EQ(Record().Language, 7);
    EXPECT_TRUE(calls.empty());

    // An index past the nineteen languages is never stored.
    Player().SetUpLanguage(19);
    Settle();
    EXPECT_EQ(Record().Language, 7);
    EXPECT_EQ(Combined().PlayerData.at("Language"), "7");
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "SetUpLanguage: 19 is no language index"));
}

TEST_F(ProgressTest, ClearingANewMarkHereAndOnTheBackend) {
    // Changing a mark on the backend needs an item instance the player really owns, so a server
    // function registered for this test grants one and returns its id.
    service->Functions().Register("GrantTestPart", [](backend::ServerFunctionContext& context) {
        const auto granted = context.GrantItems(
            "ver_0.1",
            {backend::ItemGrant{
                context.PlayerId(), "RoboPart", "Cha_AL_Gun", {{"IsMark", "True"}, {"ItemLevel", "3"}}}});
        return json{{"ItemGrantResults", granted}};
    });
    std::string instanceId;
    client->CallServerFunction(
        "GrantTestPart", std::nullopt, false,
        [&](const backend::FunctionResult& answer) {
            instanceId = answer.Result.at("ItemGrantResults").at(0).at("ItemInstanceId").get<std::string>();
        },
        [](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
    ASSERT_TRUE(Pump([&] { return !instanceId.empty(); }));

    auto part = std::make_shared<Item>();
    part->instanceID = instanceId;
    part->isMark = true;
    EXPECT_TRUE(Player().CheckMarkItem(part));
    EXPECT_FALSE(part->isMark);  // at once
    Settle();
    EXPECT_FALSE(part->isMark);
    const auto owned = Combined().Inventory;
    ASSERT_EQ(owned.size(), 1u);
    // The update changes only "IsMark" and keeps the item's other custom data, here "ItemLevel".
    EXPECT_EQ(owned[0].CustomData, (backend::StringMap{{"IsMark", "False"}, {"ItemLevel", "3"}}));

    // The mark comes back when the backend does not take the change.
    const struct {
        const char* what;
        std::string instanceId;
        bool cut;
    } failures[] = {{"an item the player does not own", "no-such-item", false},
                    {"no answer", instanceId, true}};
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        log.Clear();
        auto item = std::make_shared<Item>();
        item->instanceID = c.instanceId;
        item->isMark = true;
        if (c.cut) client->FailNext("UpdateItemMark", InjectedFault::TransportFailure, "cable cut");
        // The return value is true even when the write later fails, so it says nothing about the
        // backend's answer; only the restored mark and the log do. A null item also returns true.
        EXPECT_TRUE(Player().CheckMarkItem(item));
        Settle();
        EXPECT_TRUE(item->isMark);
        EXPECT_TRUE(Logged(engine::LogLevel::Error, "UpdateItemCustomError"));
    }
    EXPECT_TRUE(Player().CheckMarkItem(nullptr));
}

TEST_F(ProgressTest, WithoutABackendAClearIsPutBack) {
    Player().backendClient.reset();
    Record().ClearInfo = ClearInfo{2, 7, 1, 3};
    Player().UpdateClearChapter(3, 0);
    // Even with no client the clear must end in the failure path, so the test drains the
    // main-thread queue before checking that the record was put back.
    Pump([] { return engine::MainThreadQueue::Main().Empty(); });
    EXPECT_EQ(Record().ClearInfo, (ClearInfo{2, 7, 1, 3}));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Error UpdateUserTitleData"));
}

}  // namespace
}  // namespace korvane_test
