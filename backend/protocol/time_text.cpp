/*
 * Converts between system_clock time points and 24-character UTC text with milliseconds. Both
 * directions split the time into whole seconds, which the C calendar functions handle, and a
 * millisecond part carried beside them. Neither direction consults the local time zone.
 */
#include "backend/protocol/time_text.h"

#include <cstdio>
#include <ctime>

namespace backend {

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    // Rounds down rather than toward zero, so the millisecond part stays within 0 to 999 before
    // 1970 too. For ms = -1, seconds is (-1 - 999) / 1000 = -1 and millis is -1 + 1000 = 999.
    const time_t seconds = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[96];  // room for any int fields, so the compiler can see nothing is cut
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

std::optional<std::chrono::system_clock::time_point> ParseUtcTime(std::string_view text) {
    if (text.size() != 24) return std::nullopt;
    const std::string copy(text);
    std::tm tm{};
    int millis = 0;
    char zone = 0;
    int consumed = 0;
    // The eight conversions do not include %n, which sscanf leaves out of its result. Requiring
    // consumed to be 24 also rejects text with an embedded NUL, where scanning stops early.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis, &zone, &consumed) != 8 ||
        consumed != 24 || zone != 'Z') {
        return std::nullopt;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
    const time_t seconds = timegm(&tm);
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds) +
                                                 std::chrono::milliseconds(millis));
}

}  // namespace backend
