/*
 * Counts a clamped timer down to zero and reports the reward and the close at most once each,
 * setting each flag before its callback runs.
 */
#include "platform/ads/ad_panel.h"

#include <algorithm>
#include <cmath>

namespace platform {

void AdPanel::Tick(float realSeconds) {
    if (!open_ || rewardEarned_) return;
    secondsLeft_ = std::max(0.0f, secondsLeft_ - std::max(0.0f, realSeconds));
    if (secondsLeft_ > 0) return;
    rewardEarned_ = true;
    if (onRewardEarned) onRewardEarned();
}

void AdPanel::PressClose() {
    if (!open_) return;
    open_ = false;
    if (onClosed) onClosed();
}

int AdPanel::SecondsShown() const {
    return static_cast<int>(std::ceil(secondsLeft_));
}

}  // namespace platform
