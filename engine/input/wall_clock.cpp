/*
 * Reads the time through one replaceable source, falling back to the system clock while none is
 * set.
 */
#include "engine/input/wall_clock.h"

#include "engine/core/time.h"

namespace engine {
namespace {
std::function<WallClock::TimePoint()>& Source() {
    static std::function<WallClock::TimePoint()> source;
    return source;
}
}  // namespace

WallClock::TimePoint WallClock::Now() { return Source() ? Source()() : std::chrono::system_clock::now(); }

double WallClock::SecondsSince(TimePoint since) { return std::chrono::duration<double>(Now() - since).count(); }

void WallClock::SetSource(std::function<TimePoint()> source) { Source() = std::move(source); }

void WallClock::FollowFrameClock(TimePoint start) {
    const double startRealtime = Time::realtimeAsDouble();
    // Both start values are captured by copy, since the function outlives this call. Each read
    // adds the real time elapsed since then to start.
    SetSource([start, startRealtime] {
        auto elapsed = std::chrono::duration<double>(Time::realtimeAsDouble() - startRealtime);
        return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
    });
}

}  // namespace engine
