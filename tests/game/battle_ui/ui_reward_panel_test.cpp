// The result panel: the progress it records and shows, the daily-mission counts by mode and chapter,
// the level bar (a level cap, two levels at once, a gain up to the last level), the listed items and their
// taps, and what the player sees when the mission count or the grant fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/account/pending_reward.h"
#include "game/battle_ui/battle_panel_fixture.h"
#include "game/battle_ui/ui_reward_panel.h"
#include "game/data/table_fixtures.h"
#include "game/ui/reward_panel.h"

namespace {

using backend::InjectedFault;
using Infos::DailyMissionType;
using Managers::PlayType;

// Levels 1 to 6 at 0, 100, 250, 500, 1000 and 2000; a stage gives 40, 300 or 2500 in chapter 1.
const char* kLevels = R"({
  "Entities_NeedExp": [{"level": 1, "need_exp": 0}, {"level": 2, "need_exp": 100}, {"level": 3, "need_exp": 250},
                       {"level": 4, "need_exp": 500}, {"level": 5, "need_exp": 1000}, {"level": 6, "need_exp": 2000}],
  "Entities_Exp": [{"stage": 0, "chapter1": 40}, {"stage": 1, "chapter1": 300}, {"stage": 2, "chapter1": 2500}],
  "Entities_UserRetain": []})";

// The fixture replaces the level table with a small one, so the expected levels and percentages
// can be worked out by hand, and stops game time for each test. Tests then create a panel and
// either wait for its confirm button or let the backend calls settle.
class UiRewardPanelTest : public korvane_test::BattlePanelTest {
protected:
    void SetUp() override {
        BattlePanelTest::SetUp();
        korvane_test::SetTable(Player().UserLevelInfos, kLevels, "C_User_00_UserLevel");
        // The result shows over a stopped battle, so the panel's waits and bar have to advance
        // without game time. A step that waited on scaled time would never reach the confirm
        // button.
        engine::Time::SetTimeScale(0);
    }
    // Runs the panel until its confirm button shows; false when it never does.
    bool UntilConfirm(UIRewardPanel* panel, float seconds = 20) {
        // The held reference turns empty if the panel is destroyed while frames run, which makes
        // the condition false where a raw pointer would dangle.
        engine::Ref<UIRewardPanel> held(panel);
        return FramesUntil([&] { return held && held->confrimButton->sceneObject()->activeSelf(); }, seconds);
    }
    std::vector<std::string> Listed(const UIRewardPanel& panel) const {
        std::vector<std::string> names;
        // Name and amount are joined so that one list comparison checks contents, amounts and
        // order together.
        for (const auto& item : panel.rewardItems) names.push_back(item->itemName + " " + std::to_string(item->itemValue));
        return names;
    }
};

TEST_F(UiRewardPanelTest, TheRunsProgressIsRecordedOnlyWhenItIsAhead) {
    // The stage passed in is the one reached. A lost run therefore counts one less: stage 5 shows
    // and records 4. A cleared run shows its own stage, 30. Clearing chapter 2 after chapter 1
    // records chapter 2 with stage 0, as the stage counts progress inside the next chapter. Hard
    // mode has its own stage field, so 7 becomes 6 there and the normal fields stay.
    const struct {
        const char* what;
        PlayType mode;
        int chapter, stage;
        bool allClear;
        Infos::ClearInfo before, after;
        const char* shownStage;
    } cases[] = {
        {"lost on stage 5 of the next chapter, 3 recorded", PlayType::BasicNormalMode, 2, 5, false, {1, 3, 0, 0}, {1, 4, 0, 0}, "4"},
        {"lost in a cleared chapter", PlayType::BasicNormalMode, 1, 9, false, {1, 3, 0, 0}, {1, 3, 0, 0}, "8"},
        {"lost before the recorded stage", PlayType::BasicNormalMode, 2, 3, false, {1, 3, 0, 0}, {1, 3, 0, 0}, "2"},
        {"cleared the next chapter", PlayType::BasicNormalMode, 2, 30, true, {1, 3, 0, 0}, {2, 0, 0, 0}, "30"},
        {"cleared below the record", PlayType::BasicNormalMode, 1, 30, true, {2, 0, 0, 0}, {2, 0, 0, 0}, "30"},
        {"lost in hard mode", PlayType::BasicHardMode, 1, 7, false, {2, 0, 0, 2}, {2, 0, 0, 6}, "6"},
        {"ranked records nothing", PlayType::GlobalBattle, 1, 7, false, {0, 0, 0, 0}, {0, 0, 0, 0}, "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets the record it starts from, so the outcome of one case does not feed the
        // next.
        Record().ClearInfo = c.before;
        UIRewardPanel* panel = UIRewardPanel::Create(c.chapter, c.stage, c.mode, c.allClear);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(UIBase::battlePopup.get(), panel);
        // The texts are checked straight after Create, before the backend has answered; the record
        // is compared after Settle.
        EXPECT_EQ(panel->chpaterText->text, std::to_string(c.chapter));
        EXPECT_EQ(panel->clearStageText->text, c.shownStage);
        EXPECT_EQ(panel->allClearTextObject->activeSelf(), c.allClear);
        Settle();
        EXPECT_EQ(Record().ClearInfo.ClearNormalChapter, c.after.ClearNormalChapter);
        EXPECT_EQ(Record().ClearInfo.ClearNormalStage, c.after.ClearNormalStage);
        EXPECT_EQ(Record().ClearInfo.ClearHardStage, c.after.ClearHardStage);
        panel->Close();
        // The frame lets the closed panel go before the next case creates its own.
        Frames(1);
    }
    // The 6 comes from the hard-mode case. The ranked case ran after it with a record of zeros, so
    // a write from that mode would have replaced this value.
    EXPECT_EQ(nlohmann::json::parse(PlayerData("ClearInfo"))["ClearHardStage"], 6);
    EXPECT_FALSE(Infos::PendingReward::Load(client->PlayerId()).has_value()) << "every write went through";
}

TEST_F(UiRewardPanelTest, MissionCountsByModeAndChapterLostRunsIncluded) {
    using Counts = std::map<DailyMissionType, int>;
    // A run counts for its chapter under a type chosen by mode and chapter; chapters 6 and 7 have
    // none, and a ranked run gets none even in chapter 1. Kills count in each mode, and a count of
    // zero gives no entry at all.
    const struct {
        const char* what;
        int bosses, monsters;
        PlayType mode;
        int chapter;
        Counts counts;
    } cases[] = {
        {"normal chapter 3", 1, 40, PlayType::BasicNormalMode, 3,
         {{DailyMissionType::ChapterClear_3, 1}, {DailyMissionType::KillBoss, 1}, {DailyMissionType::KillMonster, 40}}},
        {"hard chapter 5, no boss", 0, 12, PlayType::BasicHardMode, 5,
         {{DailyMissionType::HardChapterClear_5, 1}, {DailyMissionType::KillMonster, 12}}},
        {"chapter 6", 0, 3, PlayType::BasicNormalMode, 6, {{DailyMissionType::KillMonster, 3}}},
        {"ranked", 2, 0, PlayType::GlobalBattle, 1, {{DailyMissionType::KillBoss, 2}}},
        {"nothing", 0, 0, PlayType::BasicNormalMode, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole maps are compared, so an extra entry with the value 0 fails too.
        EXPECT_EQ(UIRewardPanel::MissionCounts(c.bosses, c.monsters, c.mode, c.chapter), c.counts);
    }
    // The counts of a lost run reach the account.
    driver->KillMonsterCount = 40;
    // Stage 4 with no all-clear is a lost run, yet it still counts for chapter 3.
    UIRewardPanel::Create(3, 4, PlayType::BasicNormalMode, false);
    Settle();
    Frames(1);
    EXPECT_EQ(Record().DailyMissionInfos[DailyMissionType::ChapterClear_3], 1);
    // The exact object is expected: no boss was killed, so there must be no KillBoss key.
    EXPECT_EQ(nlohmann::json::parse(ReadOnlyData().at("DailyMissionInfos")),
              nlohmann::json({{"ChapterClear_3", 1}, {"KillMonster", 40}}));
}

TEST_F(UiRewardPanelTest, AnEmptyRunStillGrantsAndOffersTheConfirm) {
    // The experience table has a column for chapter 1 alone, so chapter 9 gives no experience, and
    // with no drops or coins the list stays empty.
    UIRewardPanel* panel = UIRewardPanel::Create(9, 3, PlayType::BasicNormalMode, false);
    ASSERT_TRUE(UntilConfirm(panel));
    EXPECT_TRUE(panel->emptyText->sceneObject()->activeSelf());
    EXPECT_TRUE(panel->rewardItems.empty());
    EXPECT_TRUE(panel->buttonImage->raycastTarget);
    EXPECT_EQ(panel->rankPercentText->text, "50%");
    EXPECT_FLOAT_EQ(panel->rankFillImage->fillAmount, 0.5f);
    EXPECT_TRUE(driver->EndGame);
    Settle();
    // The grant goes through with nothing to grant; otherwise an empty run could hang before its
    // confirm button.
    EXPECT_TRUE(LoggedText("Push Item Success"));
}

TEST_F(UiRewardPanelTest, TheLevelBar) {
    // Lost on stage 1 reads the row of stage 0, 40 experience: 10 + 40 = 50 of the 100 for level
    // 2, so 50%. 90 + 300 = 390 lies between 250 and 500, so level 3 at 140 of 250, 56%. 0 + 2500
    // passes the last threshold of 2000, so the bar ends at the maximum. An account already there
    // keeps gathering experience: 2000 + 40 = 2040.
    const struct {
        const char* what;
        int before;  // the account's experience
        int stage;   // the stage reached, one past the row of its experience when lost
        std::vector<std::string> levels;  // the level texts shown, in order
        const char* percent;              // at the end
        int after;                        // the account's experience once granted
    } cases[] = {
        {"a gain within the level", 10, 1, {"1"}, "50%", 50},
        {"two levels at once", 90, 2, {"1", "2", "3"}, "56%", 390},
        {"up to the last level", 0, 3, {"1", "2", "3", "4", "5", "6"}, "Lv.Max!!", 2500},
        {"at the cap", 2000, 1, {"1", "6"}, "Lv.Max!!", 2040},  // the template's "1" until the counts are in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Record().UserLevel = c.before;
        const std::string stored = PlayerData("UserLevel");
        // Only the local record is set for each case; the backend keeps what earlier cases
        // granted. Its value is therefore read first and the gain checked against it. Before the
        // first write there is none, which counts as 0.
        const int backendBefore = stored == "(none)" ? 0 : std::stoi(stored);
        UIRewardPanel* panel = UIRewardPanel::Create(1, c.stage, PlayType::BasicNormalMode, false);
        std::vector<std::string> levels;
        std::map<std::string, std::vector<float>> fills;  // the bar's value frame by frame, per level shown
        engine::Ref<UIRewardPanel> held(panel);
        // The condition runs on each frame and doubles as the recorder: it notes a level when the
        // text changes and the bar's value every time, and ends the wait once the confirm button
        // shows.
        ASSERT_TRUE(FramesUntil([&] {
            if (!held) return false;
            const std::string& shown = held->userLevelText->text;
            if (levels.empty() || levels.back() != shown) levels.push_back(shown);
            fills[shown].push_back(held->userLevelSlider->value());
            return held->confrimButton->sceneObject()->activeSelf();
        }));
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(panel->levelPercentText->text, c.percent);
        // Just the case with two levels at once shows three texts, and so has a first and a second
        // level to compare.
        if (levels.size() == 3) {
            // The bar rises faster at each level gained.
            // (The first frame at a new level still shows the value that filled the last.)
            const auto rate = [](const std::vector<float>& values) {
                float most = 0;
                // The speed is the largest rise between two neighbouring frames. Starting at 2
                // leaves out the step from the first frame, whose value belongs to the level
                // before.
                for (size_t i = 2; i < values.size(); ++i) most = std::max(most, values[i] - values[i - 1]);
                return most;
            };
            ASSERT_GE(fills["1"].size(), 2u);
            ASSERT_GE(fills["2"].size(), 2u);
            EXPECT_GT(rate(fills["2"]), rate(fills["1"]));
        }
        // One less than the stage reached, the same row the panel reads for a lost run.
        const int exp = Player().GetClearUserLevelExp(1, c.stage - 1);
        ASSERT_FALSE(panel->rewardItems.empty());
        EXPECT_EQ(panel->rewardItems.back()->itemValue, exp) << "the experience item is listed";
        Settle();
        // The record must hold the start plus one gain. Adding it once for the bar and again for
        // the grant would show up here as 80 above the start in the first case.
        EXPECT_EQ(Record().UserLevel, c.after) << "counted once";
        EXPECT_EQ(PlayerData("UserLevel"), std::to_string(backendBefore + exp)) << "and once on the backend";
        panel->Close();
        Frames(1);
    }
}

TEST_F(UiRewardPanelTest, ItemsAreListedThenGrantedOnceAndTheirSlotsOpenTheirDetail) {
    // Coins and drops are put on the driver before Create, because the panel collects its items
    // from there.
    driver->battleDropCoin = 120;
    driver->ItemSetter->DropInvenItems.push_back(Player().CreateDropItem(Infos::ItemID::Itm_UP_N_Stamp, 3));
    UIRewardPanel* panel = UIRewardPanel::Create(1, 1, PlayType::BasicNormalMode, false);
    ASSERT_TRUE(UntilConfirm(panel));
    // The order is fixed: dropped items first, then gold, then experience. The taps below rely on
    // these positions.
    EXPECT_EQ(Listed(*panel), (std::vector<std::string>{"Stamp 3", "Gold 120", "UserLevelExp 40"}));
    EXPECT_FALSE(panel->emptyText->sceneObject()->activeSelf());
    Settle();
    // Listing alone pays nothing out, so balances, stamps and experience are read after the grant
    // has settled.
    EXPECT_EQ(Balances()["GD"], 120);
    EXPECT_EQ(Player().GetHasStamp(), 3);
    EXPECT_EQ(Record().UserLevel, 40);

    ItemInfoPopup* popup = panel->itemInfoPopup.get();
    // Experience has no detail to open. It is tapped first, while the popup is still closed, so
    // that a wrong opening is seen.
    panel->OnClickElement(panel->rewardItems[2]);  // the experience
    EXPECT_FALSE(popup->sceneObject()->activeSelf());
    panel->OnClickElement(panel->rewardItems[1]);  // the gold
    EXPECT_TRUE(popup->sceneObject()->activeSelf());
    ASSERT_TRUE(popup->itemElement);
    EXPECT_EQ(popup->itemElement->item, panel->rewardItems[1]);
    // The detail shows the item in a slot of its own under the popup's parent, apart from the slot
    // in the list.
    EXPECT_EQ(popup->itemElement->transform()->parent(), panel->itemElementParent.get());
    EXPECT_EQ(popup->itemLevel_Use->text, "X 120");
}

TEST_F(UiRewardPanelTest, AFailedMissionCountStillRunsTheBar) {
    driver->KillMonsterCount = 5;
    // Set before Create, since the panel sends the count by itself once it exists.
    client->FailNext("UpdateDailyMissionCount", InjectedFault::FunctionError, "refused");
    UIRewardPanel* panel = UIRewardPanel::Create(1, 1, PlayType::BasicNormalMode, false);
    EXPECT_TRUE(UntilConfirm(panel));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "UpdateDailyMissionCount Error"));
    // The local record takes a count after the backend accepts it, so a refused one leaves no
    // entry behind.
    EXPECT_EQ(Record().DailyMissionInfos.count(DailyMissionType::KillMonster), 0u);
}

}  // namespace
