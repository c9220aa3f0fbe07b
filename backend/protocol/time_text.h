#pragma once
// The service's UTC times as text: "2024-05-01T12:00:00.000Z" (milliseconds, always UTC).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

std::string FormatUtcTime(std::chrono::system_clock::time_point time);
// None when the text is not in the form above.
std::optional<std::chrono::system_clock::time_point> ParseUtcTime(std::string_view text);

}  // namespace backend
