/*
 * Exercises signed time spans held as a 64-bit count of ticks: building them from fractional
 * units, splitting them into parts, and doing arithmetic at the ends of the range. The tests share
 * no state beyond the two bounds below. Results past a bound are expected to stop at that bound
 * and log an error, so the last test counts log entries as well as values.
 */
#include "engine/core/time_span.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(TimeSpanTest, SplitsIntoParts) {
    const TimeSpan span = TimeSpan::FromHours(26) + TimeSpan::FromMinutes(3) + TimeSpan::FromSeconds(4.567);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 2);
    EXPECT_EQ(span.Minutes(), 3);
    EXPECT_EQ(span.Seconds(), 4);
    EXPECT_EQ(span.Milliseconds(), 567);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 26 + 3 / 60.0 + 4.567 / 3600);
    EXPECT_DOUBLE_EQ(span.TotalMinutes(), 26 * 60 + 3 + 4.567 / 60);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 26 * 3600 + 3 * 60 + 4.567);
}

// 90.5 minutes are 1 hour, 30 minutes and 30 seconds, so the negated span gives -1, -30 and -30.
TEST(TimeSpanTest, NegativePartsCarryTheSign) {
    const TimeSpan span = -TimeSpan::FromMinutes(90.5);
    EXPECT_EQ(span.Hours(), -1);
    EXPECT_EQ(span.Minutes(), -30);
    EXPECT_EQ(span.Seconds(), -30);
    EXPECT_DOUBLE_EQ(span.TotalMinutes(), -90.5);
}

// A second is 10,000,000 ticks. 0.00000006 s is 0.6 of a tick and becomes 1, where truncation
// would give 0.
TEST(TimeSpanTest, FromRoundsToTheNearestTick) {
    EXPECT_EQ(TimeSpan::FromSeconds(0.1).Ticks(), 1'000'000);
    EXPECT_EQ(TimeSpan::FromSeconds(0.00000006).Ticks(), 1);
    EXPECT_EQ(TimeSpan::FromSeconds(-0.00000006).Ticks(), -1);
    EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan::FromSeconds(90));
    EXPECT_EQ(TimeSpan::FromHours(0.5), TimeSpan::FromMinutes(30));
}

TEST(TimeSpanTest, ComparesAndAdds) {
    const TimeSpan minute = TimeSpan::FromMinutes(1);
    const TimeSpan second = TimeSpan::FromSeconds(1);
    EXPECT_LT(second, minute);
    EXPECT_GT(minute, second);
    EXPECT_EQ(minute - second, TimeSpan::FromSeconds(59));
    EXPECT_EQ(second - minute, -TimeSpan::FromSeconds(59));
    EXPECT_EQ(TimeSpan(), TimeSpan(0));
}

TEST(TimeSpanTest, BadInputLogsAndNeverWraps) {
    // Must exist before the first bad call: the seven checks below log one error each.
    LogCapture log;
    EXPECT_EQ(TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), TimeSpan());
    EXPECT_EQ(TimeSpan::FromHours(1e300).Ticks(), kMax);
    EXPECT_EQ(TimeSpan::FromMinutes(-std::numeric_limits<double>::infinity()).Ticks(), kMin);
    EXPECT_EQ((TimeSpan(kMax) + TimeSpan(1)).Ticks(), kMax);
    EXPECT_EQ((TimeSpan(kMin) - TimeSpan(1)).Ticks(), kMin);
    EXPECT_EQ((TimeSpan(kMax) - TimeSpan(-1)).Ticks(), kMax);
    EXPECT_EQ((-TimeSpan(kMin)).Ticks(), kMax);
    EXPECT_EQ(log.Count(LogLevel::Error), 7);
}

}  // namespace
}  // namespace engine
