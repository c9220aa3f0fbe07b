/*
 * Ties a script to the engine's frames: at the input stage the script's due events go in before
 * Input::BeginFrame, so they count in that same frame.
 */
#include "engine/input/input_system.h"

#include <chrono>

#include "engine/core/time.h"
#include "engine/input/wall_clock.h"

namespace engine {

InputSystem& InputSystem::Install() {
    static InputSystem* system = [] {
        static InputSystem instance;
        Engine::Get().AddSystem(instance, {FrameStage::Input});
        return &instance;
    }();
    return *system;
}

void InputSystem::PlayScript(InputScript script) {
    script_ = std::move(script);
    scriptStart_ = Time::realtimeAsDouble();
    WallClock::FollowFrameClock(std::chrono::system_clock::now());
}

void InputSystem::RunStage(FrameStage stage) {
    if (stage != FrameStage::Input) return;
    if (script_) script_->FeedUntil(Time::realtimeAsDouble() - scriptStart_);
    Input::BeginFrame();
}

void InputSystem::OnReset() {
    Input::Clear();
    // Only a playing script's clock is undone; without one, a source set elsewhere stays.
    if (script_) WallClock::SetSource({});
    script_.reset();
}

}  // namespace engine
