// Rewarded ads: each outcome of the setting reaches the right events, once each, in order, from the ad's own
// thread; and the desktop panel's countdown and close button.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ads/rewarded_ad.h"
#include "platform_fixture.h"

namespace platform::testing {
namespace {

// Writes down every event of an ad as it arrives, from whichever thread raises it.
class EventLog {
public:
    explicit EventLog(RewardedAd& ad) {
        ad.onAdLoaded = [this] { Note("loaded"); };
        ad.onAdFailedToLoad = [this](const std::string& message) { Note("failed to load: " + message); };
        ad.onAdOpening = [this] { Note("opening"); };
        ad.onAdFailedToShow = [this](const std::string& message) { Note("failed to show: " + message); };
        ad.onAdClosed = [this] { Note("closed"); };
        ad.onUserEarnedReward = [this](const AdReward& reward) {
            Note("earned " + std::to_string(static_cast<int>(reward.amount)) + " " + reward.type);
        };
    }

    // Waits until `count` events arrived (30 s at most), then gives them all.
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= count; });
        return events_;
    }
    bool AllOffThread(std::thread::id caller) {
        std::lock_guard lock(mutex_);
        for (const auto& id : threads_) {
            if (id == caller) return false;
        }
        return true;
    }

private:
    void Note(const std::string& event) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
            threads_.push_back(std::this_thread::get_id());
        }
        arrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
};

using RewardedAdTest = PlatformTest;

TEST_F(RewardedAdTest, EachOutcomeReachesItsEventsOnce) {
    const struct {
        AdOutcome outcome;
        std::vector<std::string> events;
    } cases[] = {
        {AdOutcome::Reward, {"loaded", "opening", "earned 1 Reward", "closed"}},
        {AdOutcome::Close, {"loaded", "opening", "closed"}},
        {AdOutcome::ShowFailure, {"loaded", "failed to show: The ad could not be shown"}},
        {AdOutcome::NoFill, {"failed to load: No fill", "failed to show: The ad is not loaded"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.outcome));
        Set([&](PlatformSettings& s) { s.adOutcome = row.outcome; });
        RewardedAd ad("desktop-rewarded");
        EventLog log(ad);
        ad.LoadAd();
        // Show once the load has answered, as the game does on its next frame.
        log.WaitFor(1);
        EXPECT_EQ(ad.IsLoaded(), row.outcome != AdOutcome::NoFill);
        ad.Show();
        EXPECT_FALSE(ad.IsLoaded());  // a shown ad is used up
        EXPECT_EQ(log.WaitFor(row.events.size()), row.events);
        // Nothing more arrives: every event came once.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(log.WaitFor(row.events.size()).size(), row.events.size());
        EXPECT_TRUE(log.AllOffThread(std::this_thread::get_id()));
    }
}

TEST_F(RewardedAdTest, AShownAdMustBeLoadedAgainBeforeTheNextShow) {
    RewardedAd ad("desktop-rewarded");
    EventLog log(ad);
    ad.LoadAd();
    log.WaitFor(1);
    ad.Show();
    ad.Show();
    EXPECT_EQ(log.WaitFor(5), (std::vector<std::string>{"loaded", "opening", "earned 1 Reward", "closed",
                                                        "failed to show: The ad is not loaded"}));
}

TEST_F(RewardedAdTest, AnAdDestroyedWithEventsPendingDropsThem) {
    for (int i = 0; i < 50; ++i) {
        auto ad = std::make_unique<RewardedAd>("desktop-rewarded");
        EventLog log(*ad);
        ad->LoadAd();
        ad->Show();
        ad.reset();  // must neither crash nor deliver to the gone ad (the sanitizer build checks)
    }
}

TEST_F(RewardedAdTest, ThePanelEarnsAtTheEndOfItsCountdownAndClosesOnTheButton) {
    Set([](PlatformSettings& s) {
        s.adOutcome = AdOutcome::Panel;
        s.adPanelSeconds = 5;
    });
    const struct {
        const char* name;
        std::vector<float> ticks;  // real seconds fed to the panel before the player presses close
        std::vector<std::string> events;
    } cases[] = {
        {"watched", {1.0f, 2.0f, 2.5f}, {"loaded", "opening", "earned 1 Reward", "closed"}},
        {"closed early", {1.0f, 3.9f}, {"loaded", "opening", "closed"}},
        {"closed at once", {}, {"loaded", "opening", "closed"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RewardedAd ad("desktop-rewarded");
        EventLog log(ad);
        ad.LoadAd();
        log.WaitFor(1);
        ad.Show();
        const auto panel = RewardedAd::ShownPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->SecondsShown(), 5);
        for (const float seconds : row.ticks) panel->Tick(seconds);
        panel->PressClose();
        panel->PressClose();  // a second press does nothing
        panel->Tick(10);
        EXPECT_FALSE(panel->IsOpen());
        EXPECT_FALSE(RewardedAd::ShownPanel());
        EXPECT_EQ(log.WaitFor(row.events.size()), row.events);
    }
}

TEST(AdPanel, CountsDownInWholeSecondsAndEarnsOnce) {
    AdPanel panel(3);
    int earned = 0;
    panel.onRewardEarned = [&] { ++earned; };
    const struct {
        float tick;
        int shown;
        bool rewardEarned;
    } steps[] = {{0.0f, 3, false}, {0.5f, 3, false}, {1.0f, 2, false}, {1.25f, 1, false},
                 {0.25f, 0, true}, {5.0f, 0, true},  {-2.0f, 0, true}};
    for (const auto& step : steps) {
        panel.Tick(step.tick);
        EXPECT_EQ(panel.SecondsShown(), step.shown) << step.tick;
        EXPECT_EQ(panel.RewardEarned(), step.rewardEarned) << step.tick;
    }
    EXPECT_EQ(earned, 1);
    EXPECT_TRUE(panel.IsOpen());  // the player closes it
}

}  // namespace
}  // namespace platform::testing
