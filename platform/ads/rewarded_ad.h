#pragma once
// A rewarded video ad of one ad unit, as a desktop stand-in. Load it, wait for the loaded event, show it; a
// shown ad is used up (load a new one for the next show).
//
// Its six events run on the ad's own thread, as a phone's ad service raises them: the handlers must only note
// what happened and leave the rest to the main thread. Set them before LoadAd(). Destroying the ad drops any
// event not yet delivered (and waits for one being delivered).
//
// What happens comes from the setting `adOutcome`: headless, one fixed outcome; `Panel`, a full-screen panel
// with a countdown that the player watches or closes (ShownPanel()).
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_panel.h"

namespace platform {

struct AdReward {
    std::string type;
    double amount = 0;
};

class RewardedAd {
public:
    explicit RewardedAd(std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void(const std::string& message)> onAdFailedToShow;
    std::function<void()> onAdClosed;
    std::function<void(const AdReward& reward)> onUserEarnedReward;

    const std::string& AdUnitId() const { return adUnitId_; }
    void LoadAd();
    bool IsLoaded() const { return loaded_; }
    void Show();

    // The panel of the ad on screen (one at a time), or null: the window draws it and drives it.
    static std::shared_ptr<AdPanel> ShownPanel();

private:
    class EventThread;

    void Raise(std::function<void()> event);

    std::string adUnitId_;
    std::atomic<bool> loaded_ = false;
    std::shared_ptr<AdPanel> panel_;
    std::unique_ptr<EventThread> events_;
};

}  // namespace platform
