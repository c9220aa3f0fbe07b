/*
 * Requests a rewarded ad ahead of time, shows it on demand and runs one of the caller's two
 * actions when it ends. The ad's events come from its own thread, so OnMainThread posts them to
 * the main-thread queue with the serial of their ad. The handlers there only log and set
 * isEndVideo and rewardEnd; OnUpdate reads these flags, picks the action, clears the state and
 * requests the next ad.
 */
#include "game/services/google_admob.h"

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/services/service_settings.h"

GoogleAdmob::GoogleAdmob() : self_(std::make_shared<GoogleAdmob*>(this)) {}

GoogleAdmob::~GoogleAdmob() {
    // The ad's thread is joined here, before the fields its queued events would reach go away.
    rewardedAd.reset();
}

void GoogleAdmob::DeclareFields(engine::FieldTable<GoogleAdmob>& f) {
    f.Add("IsAdmob", &GoogleAdmob::IsAdmob)
        .Add("isEndVideo", &GoogleAdmob::isEndVideo)
        .Add("rewardEnd", &GoogleAdmob::rewardEnd);
}

void GoogleAdmob::OnStart() {
    RequestRewardedAd();
}

// Runs handler on the main thread if the component still exists and the event's ad is still the
// current one. The queued event holds only a weak_ptr to self_, which expires with the component.
// If ad 3 queued a close and ad 4 was requested before the queue ran, 3 differs from 4 and the
// close is ignored.
void GoogleAdmob::OnMainThread(uint64_t adSerial, std::function<void(GoogleAdmob&)> handler) {
    std::weak_ptr<GoogleAdmob*> target = self_;
    engine::MainThreadQueue::Main().Post([target, adSerial, handler = std::move(handler)] {
        const auto self = target.lock();
        if (!self) return;
        GoogleAdmob& admob = **self;
        if (adSerial != admob.adSerial_) {
            engine::Debug::Log("GoogleAdmob: an event of a replaced ad is ignored");
            return;
        }
        handler(admob);
    });
}

void GoogleAdmob::RequestRewardedAd() {
    // The old ad's thread stops here; whatever it already queued is ignored by its serial.
    rewardedAd = std::make_unique<platform::RewardedAd>(ServiceSettings::Current().adUnitId);
    adShown_ = false;
    const uint64_t serial = ++adSerial_;
    platform::RewardedAd& ad = *rewardedAd;
    ad.onAdLoaded = [this, serial] {
        OnMainThread(serial, [](GoogleAdmob& a) { a.HandleRewardedAdLoaded(); });
    };
    ad.onAdFailedToLoad = [this, serial](const std::string& message) {
        OnMainThread(serial, [message](GoogleAdmob& a) { a.HandleRewardedAdFailedToLoad(message); });
    };
    ad.onAdOpening = [this, serial] {
        OnMainThread(serial, [](GoogleAdmob& a) { a.HandleRewardedAdOpening(); });
    };
    ad.onAdFailedToShow = [this, serial](const std::string& message) {
        OnMainThread(serial, [message](GoogleAdmob& a) { a.HandleRewardedAdFailedToShow(message); });
    };
    ad.onAdClosed = [this, serial] {
        OnMainThread(serial, [](GoogleAdmob& a) { a.HandleRewardedAdClosed(); });
    };
    ad.onUserEarnedReward = [this, serial](const platform::AdReward& reward) {
        OnMainThread(serial, [reward](GoogleAdmob& a) { a.HandleUserEarnedReward(reward); });
    };
    ad.LoadAd();
}

void GoogleAdmob::AdsShow(Action result, Action close, bool isMissionCount) {
    resultCallBack = std::move(result);
    errorCallBack = close;
    IsAdmob = true;
    if (isMissionCount) {
        // Wrapping the result action makes the daily mission count an ad only when its reward is
        // earned; it counts even if the caller gave no result action.
        resultCallBack = [result = std::move(resultCallBack)] {
            if (result) result();
            auto& count = Infos::PlayerInfo::Get().hooks.UpdateDailyMissionCount;
            if (count) count({{Infos::DailyMissionType::ViewRewardAds, 1}}, {});
        };
    }
    // An ad on screen ends with the actions stored last; replacing it now would drop what its player earns.
    if (adShown_) return;
    if (rewardedAd && rewardedAd->IsLoaded()) {
        adShown_ = true;
        rewardedAd->Show();
        return;
    }
    // Nothing is shown, so no end event will come for these actions: a later failed load must not run
    // close a second time, and a paused battle must go on saving its run.
    resultCallBack = nullptr;
    errorCallBack = nullptr;
    IsAdmob = false;
    if (close) close();
    RequestRewardedAd();
}

void GoogleAdmob::OnUpdate() {
    if (!isEndVideo) return;
    // rewardEnd decides, so a reward and a close handled before the same update run the result
    // action once. The action is moved out and the state cleared before it runs, so an AdsShow
    // made inside it keeps the actions it stores.
    Action action = rewardEnd ? std::move(resultCallBack) : std::move(errorCallBack);
    resultCallBack = nullptr;
    errorCallBack = nullptr;
    IsAdmob = false;
    isEndVideo = false;
    rewardEnd = false;
    RequestRewardedAd();
    if (action) action();
}

void GoogleAdmob::HandleRewardedAdLoaded() {
    engine::Debug::Log("HandleRewardedAdLoaded event received");
}

void GoogleAdmob::HandleRewardedAdFailedToLoad(const std::string& message) {
    engine::Debug::Log("HandleRewardedAdFailedToLoad event received with message: " + message);
    // Set even when no show is pending: the stored actions are then empty, and OnUpdate just
    // requests another ad.
    isEndVideo = true;
}

void GoogleAdmob::HandleRewardedAdOpening() {
    engine::Debug::Log("HandleRewardedAdOpening event received");
}

void GoogleAdmob::HandleRewardedAdFailedToShow(const std::string& message) {
    engine::Debug::Log("HandleRewardedAdFailedToShow event received with message: " + message);
    isEndVideo = true;
}

void GoogleAdmob::HandleRewardedAdClosed() {
    engine::Debug::Log("HandleRewardedAdClosed event received");
    isEndVideo = true;
}

void GoogleAdmob::HandleUserEarnedReward(const platform::AdReward& reward) {
    engine::Debug::Log("HandleRewardedAdRewarded event received for " + engine::Format("{0}", reward.amount) +
                       " " + reward.type);
    // The reward ends the show without waiting for the close event; a close handled after OnUpdate
    // has requested the next ad carries an old serial and is dropped.
    isEndVideo = true;
    rewardEnd = true;
}
