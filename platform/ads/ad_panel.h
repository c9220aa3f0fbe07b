#pragma once
// What a rewarded ad shows on the desktop: a full-screen panel with a countdown and a close button. The
// countdown runs on real time; when it reaches zero the reward is earned, and the player may close the panel
// at any moment (before the end, without the reward). This is the panel's state; the window draws it and
// feeds it time and the close button.
#include <functional>

namespace platform {

class AdPanel {
public:
    explicit AdPanel(float seconds) : secondsLeft_(seconds > 0 ? seconds : 0) {}

    // Run by the panel: the countdown reached zero (once), the player closed it (once).
    std::function<void()> onRewardEarned;
    std::function<void()> onClosed;

    // Counts down; does nothing once closed. A panel of no length earns its reward at the first tick.
    void Tick(float realSeconds);
    void PressClose();

    bool IsOpen() const { return open_; }
    bool RewardEarned() const { return rewardEarned_; }
    float SecondsLeft() const { return secondsLeft_; }
    // The whole seconds shown on the countdown (2.1 s left shows 3), 0 once earned.
    int SecondsShown() const;

private:
    float secondsLeft_;
    bool open_ = true;
    bool rewardEarned_ = false;
};

}  // namespace platform
