#pragma once
// A length of time in 100-nanosecond ticks, used for countdowns, stamina refills and other timers shown
// to the player. Ticks keep whole seconds exact, which a double of seconds would not after many additions.
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/log.h"

namespace engine {

class TimeSpan {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}

    // Rounded to the nearest tick. NaN logs an error and gives zero; values beyond the range log an error
    // and give the nearest end of it.
    static TimeSpan FromSeconds(double seconds) { return FromUnits(seconds, kTicksPerSecond, "seconds"); }
    static TimeSpan FromMinutes(double minutes) { return FromUnits(minutes, kTicksPerMinute, "minutes"); }
    static TimeSpan FromHours(double hours) { return FromUnits(hours, kTicksPerHour, "hours"); }

    constexpr std::int64_t Ticks() const { return ticks_; }

    // The parts carry the sign of the span: -90 minutes is Hours() == -1, Minutes() == -30.
    constexpr int Days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }

    constexpr double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }

    constexpr auto operator<=>(const TimeSpan&) const = default;

    // Overflow logs an error and saturates instead of wrapping around.
    TimeSpan operator+(TimeSpan other) const {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(ticks_, other.ticks_, &sum))
            return Saturated(other.ticks_ > 0, "addition");
        return TimeSpan(sum);
    }
    TimeSpan operator-(TimeSpan other) const {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(ticks_, other.ticks_, &difference)) {
            return Saturated(other.ticks_ < 0, "subtraction");
        }
        return TimeSpan(difference);
    }
    TimeSpan operator-() const {
        if (ticks_ == kMinTicks) return Saturated(true, "negation");
        return TimeSpan(-ticks_);
    }

private:
    static constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kMinTicks = std::numeric_limits<std::int64_t>::min();

    static TimeSpan FromUnits(double value, std::int64_t ticksPerUnit, const char* unit) {
        if (std::isnan(value)) {
            Debug::LogError(std::string("TimeSpan: NaN ") + unit + " given; using zero");
            return TimeSpan();
        }
        const double ticks = std::round(value * static_cast<double>(ticksPerUnit));
        // 2^63 is exactly representable; anything at or past it does not fit in the tick count.
        constexpr double kLimit = 9223372036854775808.0;
        if (ticks >= kLimit || ticks < -kLimit) {
            Debug::LogError("TimeSpan: " + std::to_string(value) + " " + unit + " is out of range; clamped");
            return TimeSpan(ticks > 0 ? kMaxTicks : kMinTicks);
        }
        return TimeSpan(static_cast<std::int64_t>(ticks));
    }

    static TimeSpan Saturated(bool positive, const char* operation) {
        Debug::LogError(std::string("TimeSpan: overflow in ") + operation + "; clamped");
        return TimeSpan(positive ? kMaxTicks : kMinTicks);
    }

    std::int64_t ticks_ = 0;
};

}  // namespace engine
