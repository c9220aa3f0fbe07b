#pragma once
// Reading the custom data the backend keeps for an owned part or pilot (text keys to text values): one
// place for the number and JSON forms, so every account path reads them alike. A missing or malformed
// value is logged with the item it belongs to and answered with the caller's fall-back; nothing throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/protocol/records.h"
#include "engine/core/fields.h"

namespace RoboData {

// The value under key, or none (logged) when it is missing.
std::optional<std::string> ReadText(const backend::StringMap& data, std::string_view key,
                                    std::string_view item);
// A decimal integer within [min, max]; a missing, malformed or out-of-range value is logged and gives
// fallback (out of range: the nearest bound, so a count never wraps).
int64_t ReadInt(const backend::StringMap& data, std::string_view key, int64_t fallback, int64_t min,
                int64_t max, std::string_view item);
// The text parsed as JSON; none, logged, when it is not JSON.
std::optional<engine::Json> ParseJson(std::string_view text, std::string_view key, std::string_view item);

}  // namespace RoboData
