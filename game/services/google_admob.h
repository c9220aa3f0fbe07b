#pragma once
// Rewarded video ads for the account: GoogleAdmob::AdsShow shows one and runs the caller's result action when
// the player earned the reward, its close action otherwise. It sits on the account's scene object.
//
// The ad service raises its events on a thread of its own. Each handler only hands the event to the
// main-thread queue; there it is logged and noted in the flags, and the per-frame work runs the stored
// action on the main thread. Events of an ad that has since been replaced are logged and otherwise ignored.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "platform/ads/rewarded_ad.h"

class GoogleAdmob : public engine::Behaviour {
    KORVANE_COMPONENT(GoogleAdmob, engine::Behaviour)

public:
    using Action = std::function<void()>;

    GoogleAdmob();
    ~GoogleAdmob() override;
    static void DeclareFields(engine::FieldTable<GoogleAdmob>& f);

    std::unique_ptr<platform::RewardedAd> rewardedAd;  // loading, loaded or shown
    Action resultCallBack;                             // the reward was earned
    Action errorCallBack;                              // the ad ended without a reward
    // An ad asked for by AdsShow whose end is not handled yet; the battle keeps a paused run unsaved then.
    bool IsAdmob = false;
    bool isEndVideo = false;  // an end event arrived: earned, closed, failed to show or to load
    bool rewardEnd = false;   // the earned event arrived

    void OnStart() override;
    void OnUpdate() override;

    // Shows the loaded ad. While an ad is on screen the new actions replace the stored ones and wait for its
    // end. With none loaded, close runs at once, nothing stays stored and a new ad loads. isMissionCount
    // also counts one ViewRewardAds daily mission after result.
    void AdsShow(Action result, Action close, bool isMissionCount);
    // Replaces the ad with a new one of the ad unit and starts loading it.
    void RequestRewardedAd();

    // The six event handlers, on the main thread.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const platform::AdReward& reward);

private:
    // Runs handler on the main thread if this component and that ad are still there.
    void OnMainThread(uint64_t adSerial, std::function<void(GoogleAdmob&)> handler);

    bool adShown_ = false;   // the current ad was shown and its end is not handled yet
    uint64_t adSerial_ = 0;  // counts the ads made, so a replaced ad's late events are told apart
    // Owned here and watched by the queued events: gone with the component.
    std::shared_ptr<GoogleAdmob*> self_;
};
