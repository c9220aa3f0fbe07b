/*
 * Turns text values from a string map into bounded integers or JSON, logging a failure with its
 * item and key. ReadInt fetches through ReadText, so a missing key is logged there and not a
 * second time.
 */
#include "game/robot/custom_data.h"

#include <charconv>
#include <limits>

#include "engine/core/log.h"

namespace RoboData {

namespace {

std::string Where(std::string_view item, std::string_view key) {
    return "item " + std::string(item) + " \"" + std::string(key) + "\"";
}

}  // namespace

std::optional<std::string> ReadText(const backend::StringMap& data, std::string_view key,
                                    std::string_view item) {
    auto found = data.find(std::string(key));
    if (found == data.end()) {
        engine::Debug::LogError(Where(item, key) + " is missing");
        return std::nullopt;
    }
    return found->second;
}

int64_t ReadInt(const backend::StringMap& data, std::string_view key, int64_t fallback, int64_t min,
                int64_t max, std::string_view item) {
    std::optional<std::string> text = ReadText(data, key, item);
    if (!text) return fallback;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [stop, error] = std::from_chars(text->data(), end, value);
    // from_chars leaves value unchanged on overflow, so the sign picks the int64 limit and the
    // range check below brings it to the caller's bound.
    if (error == std::errc::result_out_of_range) {
        value = text->starts_with('-') ? std::numeric_limits<int64_t>::min()
                                       : std::numeric_limits<int64_t>::max();
    } else if (error != std::errc() || stop != end) {
        engine::Debug::LogError(Where(item, key) + " is not a whole number: \"" + *text + "\"");
        return fallback;
    }
    if (value < min || value > max) {
        // With bounds 0 to 99, "150" gives 99 and "-3" gives 0; the fallback isn't used.
        const int64_t kept = value < min ? min : max;
        engine::Debug::LogError(Where(item, key) + " = " + *text + " is outside " + std::to_string(min) +
                                " to " + std::to_string(max) + "; " + std::to_string(kept) + " kept");
        return kept;
    }
    return value;
}

std::optional<engine::Json> ParseJson(std::string_view text, std::string_view key, std::string_view item) {
    // The last argument turns exceptions off, so bad text yields a discarded value to test for.
    engine::Json parsed = engine::Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        engine::Debug::LogError(Where(item, key) + " is not JSON: \"" + std::string(text) + "\"");
        return std::nullopt;
    }
    return parsed;
}

}  // namespace RoboData
