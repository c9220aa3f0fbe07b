#pragma once
// The settings of the desktop stand-ins for the phone's services. A phone answers these from its own
// services and its player; on the desktop they come from here, so headless runs and tests choose every
// outcome. One set for the whole process: Configure() replaces it, Settings() reads it.
#include <filesystem>
#include <string>

namespace platform {

// What a rewarded ad does when shown (and whether one loads at all).
enum class AdOutcome {
    Panel,        // the player decides on a full-screen panel with a countdown and a close button
    Reward,       // watched to the end: earned reward, then closed
    Close,        // closed before the end: closed, no reward
    NoFill,       // no ad to load: failed to load
    ShowFailure,  // loads, then fails to show
};

// What the player answers when a purchase asks for confirmation.
enum class PurchaseOutcome {
    Ask,      // the confirmation waits for the player (Store::PendingConfirmation)
    Confirm,  // completed (no money is ever taken on the desktop)
    Cancel,   // cancelled by the player
    Decline,  // the payment is declined
};

struct PlatformSettings {
    // The stand-ins' own files: the local game-services account, the device id, the push token, the store's
    // record of subscriptions, and the sign-in secret shared with an in-process backend.
    std::filesystem::path dataFolder = ".";
    // The shipped content folder; the store sells the products of "backend/catalogs/ver_0.1.json" at the
    // prices in "platform/store_prices.json".
    std::filesystem::path contentFolder = "content";
    // The device language: empty for the desktop's locale, else a locale ("ko_KR.UTF-8") or a language name
    // of the platform's enumeration ("Korean").
    std::string language;
    // The game-services sign-in: whether the local user accepts, and the name of the local account.
    bool signInSucceeds = true;
    std::string signInFailureMessage = "The player cancelled the sign-in";
    std::string localPlayerName = "Player";
    AdOutcome adOutcome = AdOutcome::Reward;
    float adPanelSeconds = 5;  // the panel's countdown to the reward
    PurchaseOutcome purchaseOutcome = PurchaseOutcome::Confirm;
};

void Configure(PlatformSettings settings);
const PlatformSettings& Settings();

}  // namespace platform
