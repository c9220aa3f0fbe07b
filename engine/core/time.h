#pragma once
// The engine's clock. The frame loop advances it; game code reads it. Game time is scaled by the time
// scale (0 stands it still); real time is not. Inside a physics step deltaTime() reads the step length.
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime() { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float time() { return static_cast<float>(inPhysicsStep_ ? fixedTime_ : time_); }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static float realtimeSinceStartup() { return static_cast<float>(realtime_); }
    static int64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }
    // The most game time one frame may advance, so a long stall does not run hundreds of physics steps.
    static float maximumDeltaTime() { return maximumDeltaTime_; }
    static void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    static bool inPhysicsStep() { return inPhysicsStep_; }

    // Precise readings for the scheduler.
    static double timeAsDouble() { return time_; }
    static double realtimeAsDouble() { return realtime_; }

private:
    friend class Engine;
    static void Reset();

    inline static float deltaTime_ = 0;
    inline static float unscaledDeltaTime_ = 0;
    inline static double time_ = 0;
    inline static double unscaledTime_ = 0;
    inline static double realtime_ = 0;
    inline static double fixedTime_ = 0;
    inline static int64_t frameCount_ = 0;
    inline static float timeScale_ = 1;
    inline static float fixedDeltaTime_ = 0.02f;
    inline static float maximumDeltaTime_ = 1.0f / 3.0f;
    inline static bool inPhysicsStep_ = false;
};

}  // namespace engine
