// Rewarded ads for the account: which of the caller's actions runs for each way an ad ends, the daily
// mission it counts, a show with no ad loaded, two shows before an end, and the ad's own thread.
#include <thread>

#include "game/services/google_admob.h"
#include "services_fixture.h"

namespace korvane_test {
namespace {

class GoogleAdmobTest : public ServicesTest {
protected:
    GoogleAdmob* MakeAdmob() {
        admob = Infos::PlayerInfo::Get().googleAdmob.get();  // the account object's own
        Frames(1);                                           // its first frame asks for an ad
        return admob;
    }
    bool WaitForLoad() {
        return FramesUntil([&] { return admob->rewardedAd && admob->rewardedAd->IsLoaded(); });
    }
    GoogleAdmob::Action Note(std::string what) {
        return [this, what] {
            calls.push_back(what);
            threads.push_back(std::this_thread::get_id());
        };
    }

    GoogleAdmob* admob = nullptr;
    std::vector<std::thread::id> threads;
};

TEST_F(GoogleAdmobTest, EachEndRunsOneActionOnTheMainThread) {
    const struct {
        const char* name;
        platform::AdOutcome outcome;
        bool isMissionCount;
        std::vector<std::string> calls;
        const char* logged;
    } cases[] = {
        {"earned and closed",
         platform::AdOutcome::Reward,
         true,
         {"result", "DailyMission ViewRewardAds 1"},
         "HandleRewardedAdRewarded event received for 1 Reward"},
        {"earned, not counted",
         platform::AdOutcome::Reward,
         false,
         {"result"},
         "HandleRewardedAdOpening event received"},
        {"closed only", platform::AdOutcome::Close, true, {"close"}, "HandleRewardedAdClosed event received"},
        {"failed to show",
         platform::AdOutcome::ShowFailure,
         true,
         {"close"},
         "HandleRewardedAdFailedToShow event received with message: The ad could not be shown"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        engine::Engine::Get().Reset();
        CountMissions();
        calls.clear();
        threads.clear();
        log.Clear();
        SetPlatform([&](platform::PlatformSettings& s) { s.adOutcome = row.outcome; });
        MakeAdmob();
        ASSERT_TRUE(WaitForLoad());

        admob->AdsShow(Note("result"), Note("close"), row.isMissionCount);
        EXPECT_TRUE(admob->IsAdmob);
        EXPECT_TRUE(calls.empty());  // nothing runs inside the call, nor on the ad's thread
        ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
        Frames(3);  // a late event of the shown ad changes nothing
        EXPECT_EQ(calls, row.calls);
        for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
        EXPECT_TRUE(log.Contains(row.logged));
        EXPECT_FALSE(admob->IsAdmob);
        EXPECT_FALSE(admob->isEndVideo);
        EXPECT_FALSE(admob->rewardEnd);
        EXPECT_FALSE(admob->resultCallBack);
        EXPECT_FALSE(admob->errorCallBack);
        // A new ad is on its way for the next show.
        EXPECT_TRUE(WaitForLoad());
        EXPECT_TRUE(log.Contains("HandleRewardedAdLoaded event received"));
    }
}

TEST_F(GoogleAdmobTest, WithNoAdLoadedCloseRunsOnceAndNothingStaysStored) {
    SetPlatform([](platform::PlatformSettings& s) { s.adOutcome = platform::AdOutcome::NoFill; });
    MakeAdmob();
    const platform::RewardedAd* before = admob->rewardedAd.get();
    admob->AdsShow(Note("result"), Note("close"), true);
    EXPECT_EQ(calls, std::vector<std::string>{"close"});  // at once
    EXPECT_FALSE(admob->IsAdmob);                         // a paused battle goes on saving its run
    EXPECT_FALSE(admob->resultCallBack);
    EXPECT_FALSE(admob->errorCallBack);
    EXPECT_NE(admob->rewardedAd.get(), before);  // a new ad was asked for

    // The loads keep failing; none of them runs close again.
    ASSERT_TRUE(FramesUntil(
        [&] { return log.Contains("HandleRewardedAdFailedToLoad event received with message: No fill"); }));
    Frames(5);
    EXPECT_EQ(calls, std::vector<std::string>{"close"});

    // A show without a close action gets nothing on failure.
    admob->AdsShow(Note("result"), {}, true);
    Frames(3);
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
}

TEST_F(GoogleAdmobTest, ASecondShowBeforeTheEndReplacesTheActions) {
    const struct {
        platform::AdOutcome outcome;
        std::vector<std::string> calls;
    } cases[] = {
        {platform::AdOutcome::Reward, {"second result", "DailyMission ViewRewardAds 1"}},
        {platform::AdOutcome::Close, {"second close"}},
    };
    for (const auto& row : cases) {
        engine::Engine::Get().Reset();
        CountMissions();
        calls.clear();
        SetPlatform([&](platform::PlatformSettings& s) { s.adOutcome = row.outcome; });
        MakeAdmob();
        ASSERT_TRUE(WaitForLoad());
        admob->AdsShow(Note("first result"), Note("first close"), true);
        admob->AdsShow(Note("second result"), Note("second close"), true);
        EXPECT_TRUE(calls.empty());
        ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
        Frames(3);
        EXPECT_EQ(calls, row.calls);
    }
}

TEST_F(GoogleAdmobTest, EventsQueuedForARemovedComponentAreDropped) {
    MakeAdmob();
    ASSERT_TRUE(WaitForLoad());
    admob->AdsShow(Note("result"), Note("close"), true);
    engine::DestroyImmediate(admob->sceneObject());
    Frames(1);
    // Its ad stopped with it; whatever it had queued finds nothing to reach.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Frames(3);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace korvane_test
