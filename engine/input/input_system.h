#pragma once
// The engine system that takes input in at the input stage of each frame: it feeds a playing input script
// first, then fixes the frame's touches, mouse and keys (Input::BeginFrame).
#include <optional>

#include "engine/core/engine.h"
#include "engine/input/input_script.h"

namespace engine {

class InputSystem : public System {
public:
    // The one input system, added to the engine on first use.
    static InputSystem& Install();

    // Plays the script from now on (the engine's real-time clock); replaces a script already playing.
    // The wall clock then follows the frame clock, so a scripted run times swipes the same every time.
    void PlayScript(InputScript script);
    bool scriptPlaying() const { return script_.has_value() && !script_->finished(); }

    std::string_view name() const override { return "Input"; }
    void RunStage(FrameStage stage) override;
    // Reset drops the state, the waiting events and the script.
    void OnReset() override;

private:
    InputSystem() = default;
    std::optional<InputScript> script_;
    double scriptStart_ = 0;
};

}  // namespace engine
