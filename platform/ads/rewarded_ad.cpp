/*
 * Turns load and show requests into ad events, which a worker thread delivers one at a time in the
 * order they were posted. LoadAd and Show choose the events from the outcome setting at the moment
 * of the call. With the panel outcome, only the opening event is posted at once; the reward and
 * close events follow from the panel's callbacks. The loaded flag is set on the worker thread and
 * taken by Show, so a load serves one show at most.
 */
#include "platform/ads/rewarded_ad.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/platform_settings.h"

namespace platform {

// Delivers the ad's events one after another on a thread of its own.
class RewardedAd::EventThread {
public:
    EventThread() : thread_([this] { Run(); }) {}
    ~EventThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            pending_.clear();
        }
        wake_.notify_one();
        thread_.join();
    }

    void Post(std::function<void()> event) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(event));
        }
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // Checked before the queue is read, since the destructor wakes this wait with an empty
            // queue.
            if (stopping_) return;
            auto event = std::move(pending_.front());
            pending_.pop_front();
            // The lock is released while the handler runs, so a handler may call LoadAd or Show,
            // which lock the same mutex in Post.
            lock.unlock();
            event();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> pending_;
    bool stopping_ = false;
    // Declared last: the thread starts in the constructor and uses the mutex, queue and flag at
    // once, so they must already exist.
    std::thread thread_;
};

namespace {

// A weak pointer, so being on screen does not keep a panel alive after its owners let go.
std::weak_ptr<AdPanel>& Shown() {
    static std::weak_ptr<AdPanel> panel;
    return panel;
}

}  // namespace

RewardedAd::RewardedAd(std::string adUnitId)
    : adUnitId_(std::move(adUnitId)), events_(std::make_unique<EventThread>()) {}

RewardedAd::~RewardedAd() {
    // Joins the worker first, so no event lambda can still be using this object while its members
    // are destroyed.
    events_.reset();
    // The window may still hold the panel; it no longer reaches this ad.
    if (panel_) {
        panel_->onRewardEarned = nullptr;
        panel_->onClosed = nullptr;
    }
}

void RewardedAd::Raise(std::function<void()> event) {
    events_->Post(std::move(event));
}

void RewardedAd::LoadAd() {
    if (Settings().adOutcome == AdOutcome::NoFill) {
        Raise([this] {
            if (onAdFailedToLoad) onAdFailedToLoad("No fill");
        });
        return;
    }
    Raise([this] {
        // Set before the handler runs, so IsLoaded() is already true inside onAdLoaded.
        loaded_ = true;
        if (onAdLoaded) onAdLoaded();
    });
}

void RewardedAd::Show() {
    auto opening = [this] {
        if (onAdOpening) onAdOpening();
    };
    auto earned = [this] {
        if (onUserEarnedReward) onUserEarnedReward(AdReward{"Reward", 1});
    };
    auto closed = [this] {
        if (onAdClosed) onAdClosed();
    };
    auto failedToShow = [this](std::string message) {
        return [this, message] {
            if (onAdFailedToShow) onAdFailedToShow(message);
        };
    };
    // Tests and clears the flag in one step; a show that then fails by setting has still used up
    // the load.
    if (!loaded_.exchange(false)) {
        Raise(failedToShow("The ad is not loaded"));
        return;
    }
    switch (Settings().adOutcome) {
        case AdOutcome::Reward:
            Raise(opening);
            Raise(earned);
            Raise(closed);
            return;
        case AdOutcome::Close:
            Raise(opening);
            Raise(closed);
            return;
        case AdOutcome::NoFill:
        case AdOutcome::ShowFailure:
            Raise(failedToShow("The ad could not be shown"));
            return;
        case AdOutcome::Panel:
            Raise(opening);
            panel_ = std::make_shared<AdPanel>(Settings().adPanelSeconds);
            panel_->onRewardEarned = [this, earned] { Raise(earned); };
            panel_->onClosed = [this, closed] {
                Raise(closed);
                Shown().reset();
            };
            Shown() = panel_;
            return;
    }
}

std::shared_ptr<AdPanel> RewardedAd::ShownPanel() {
    return Shown().lock();
}

}  // namespace platform
