#pragma once
// The system's date and time, for game rules that must not follow the game clock (a swipe is timed on it,
// so a paused or slowed game does not change the test). Headless runs and tests replace its source so the
// same inputs give the same run.
#include <chrono>
#include <functional>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // Seconds from `since` to now.
    static double SecondsSince(TimePoint since);
    // Replaces the source; an empty function goes back to the system clock.
    static void SetSource(std::function<TimePoint()> source);
    // A source that starts at `start` and follows the engine's real-time frame clock, so frame times
    // decide what it reads.
    static void FollowFrameClock(TimePoint start);
};

}  // namespace engine
