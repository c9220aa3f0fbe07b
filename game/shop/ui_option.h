#pragma once
// The options screen. What the boot needs of it comes first: the stored options applied at start.
#include <functional>

namespace Shop {

class UIOption {
public:
    // Applies the stored options, writing each missing one with its default first: "Quality" (1: the
    // render quality level 2, else 0), "BGM", "FX" (effects and interface sounds) and "Voice" (1 on, 0
    // off), "DashSensor" (0.5) and "VoiceLanguage" (the device's voice language when missing or empty).
    static void InitSet();
    // Opens the options screen; filled by the screen's own area (unset, the lobby logs it is missing).
    inline static std::function<void()> Create;
};

}  // namespace Shop
