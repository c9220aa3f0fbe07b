/*
 * Checks the texts and JSON fields of a request and refuses bad ones by throwing ServiceError,
 * usually with a message that names the field. The Validate functions judge a value already in
 * hand, while the Require and Optional readers take a field out of the request and check its type.
 * Optional readers treat a missing field and a null alike, but a value of the wrong type is still
 * refused. Text taken from JSON is checked as UTF-8 on the way, and the helpers that count or
 * decode code points rely on that check having been made.
 */
#include "backend/service/validation.h"

#include <charconv>
#include <limits>

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"

namespace backend {
namespace {

[[noreturn]] void RefuseField(std::string_view field, const std::string& problem) {
    throw ServiceError(ErrorCode::InvalidRequest, "\"" + std::string(field) + "\" " + problem);
}

const nlohmann::json* Find(const nlohmann::json& request, std::string_view field) {
    // On a value that is not an object, find returns end(), so such a request reads as one with
    // every field missing.
    const auto found = request.find(field);
    return found == request.end() ? nullptr : &*found;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // any non-ASCII text would count as holding a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    }
    return false;
}

size_t CountCodePoints(std::string_view text) {
    size_t count = 0;
    // Counts the bytes that do not continue a character (10xxxxxx), so the two bytes c3 a9 count
    // as one.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

// The code points of valid UTF-8.
std::vector<uint32_t> CodePoints(std::string_view text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Any lead byte that fits no shorter form is taken as the start of four bytes, which holds
        // only for text that has passed IsValidUtf8.
        const size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 4;
        uint32_t point = length == 1   ? lead
                         : length == 2 ? lead & 0x1f
                         : length == 3 ? lead & 0x0f
                                       : lead & 0x07;
        // Each further byte adds six bits: e2 80 ae starts as 0x2, becomes 0x80, then 0x202e, one
        // of the points ValidateDisplayName refuses.
        for (size_t k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

std::string CheckedText(const nlohmann::json& value, std::string_view field) {
    // The value must already be known to be a string; get_ref throws the JSON library's own error
    // otherwise.
    const auto& text = value.get_ref<const std::string&>();
    if (!IsValidUtf8(text)) RefuseField(field, "is not valid UTF-8 text");
    return text;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            point = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            point = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            point = lead & 0x07;
        } else {
            // Reached by a continuation byte with no lead before it and by bytes from 0xf8 up.
            return false;
        }
        // Must come before the loop, which reads length - 1 bytes further on; a character cut off
        // at the end is refused here.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by length, the table gives the smallest point that needs that many bytes. For c0
        // af the length is 2 and the point 0x2f, below 0x80, so it is refused.
        if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

void ValidateKey(std::string_view field, std::string_view key) {
    // The message spells the limit out, so a change to kMaxKeyBytes has to be made in the text
    // too.
    if (key.empty() || key.size() > kMaxKeyBytes) RefuseField(field, "needs keys of 1 to 128 bytes");
    if (!IsValidUtf8(key) || HasControlCharacter(key)) RefuseField(field, "has a key that is not printable UTF-8");
}

// An empty value passes, and so do control characters such as line breaks, unlike in keys.
void ValidateValue(std::string_view field, std::string_view value) {
    if (value.size() > kMaxValueBytes) RefuseField(field, "has a value longer than 256 KiB");
    if (!IsValidUtf8(value)) RefuseField(field, "has a value that is not valid UTF-8");
}

void ValidateName(std::string_view field, std::string_view name, size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes) {
        // Bytes can be called characters here because the set allowed below is ASCII only.
        RefuseField(field, "must be 1 to " + std::to_string(maxBytes) + " characters long");
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.' || c == ':';
        if (!allowed) RefuseField(field, "may hold only letters, digits and _ - . :");
    }
}

void ValidateDisplayName(std::string_view name) {
    // Has to come first: the counting and decoding below assume valid UTF-8.
    if (!IsValidUtf8(name) || HasControlCharacter(name)) RefuseField("DisplayName", "is not printable UTF-8 text");
    const size_t length = CountCodePoints(name);
    if (length == 0 || length > kMaxDisplayNameCodePoints)
        RefuseField("DisplayName", "must be 1 to 25 characters");
    // Direction overrides turn the text around it on leaderboards; a name of blanks shows nothing at all.
    bool visible = false;
    for (const uint32_t point : CodePoints(name)) {
        if ((point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069)) {
            RefuseField("DisplayName", "may not hold text-direction controls");
        }
        const bool blank = point == ' ' || point == 0xa0 || point == 0x3000 || point == 0x3164 ||
                           point == 0x115f || point == 0x1160 || point == 0xfeff || point == 0x2060 ||
                           point == 0x180e || point == 0x200e || point == 0x200f || point == 0x061c ||
                           (point >= 0x2000 && point <= 0x200d) || (point >= 0x205f && point <= 0x2064);
        // One visible character is enough, but the loop runs on so that a direction control later
        // in the name is still found.
        visible = visible || !blank;
    }
    if (!visible) RefuseField("DisplayName", "must hold a visible character");
}

void ValidateCurrencyCode(std::string_view code) {
    if (!IsCurrencyCode(code)) {
        throw ServiceError(ErrorCode::UnknownCurrency, "unknown currency code \"" + std::string(code) + "\"");
    }
}

std::optional<int64_t> ParseWhole(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12a" fails on stop != end; "-5"
    // parses but is negative, and 9223372036854775808 reports overflow.
    if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
    return value;
}

const std::string& RequireString(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || !value->is_string()) RefuseField(field, "must be given as a text");
    if (!IsValidUtf8(value->get_ref<const std::string&>())) RefuseField(field, "is not valid UTF-8 text");
    // The reference points into the request, so it is valid only while the request lives
    // unchanged.
    return value->get_ref<const std::string&>();
}

std::optional<std::string> OptionalString(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || value->is_null()) return std::nullopt;
    return RequireString(request, field);
}

int64_t RequireInt(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || !value->is_number_integer()) RefuseField(field, "must be given as a whole number");
    // The parser stores non-negative numbers as unsigned, so 9223372036854775808 gets this far and
    // would turn negative in the conversion below.
    if (value->is_number_unsigned() &&
        value->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
        RefuseField(field, "is too large");
    }
    return value->get<int64_t>();
}

std::optional<int64_t> OptionalInt(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || value->is_null()) return std::nullopt;
    return RequireInt(request, field);
}

bool OptionalBool(const nlohmann::json& request, std::string_view field, bool fallback) {
    const auto* value = Find(request, field);
    if (!value || value->is_null()) return fallback;
    if (!value->is_boolean()) RefuseField(field, "must be true or false");
    return value->get<bool>();
}

StringMap RequireStringMap(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || !value->is_object()) RefuseField(field, "must be given as an object of texts");
    StringMap map;
    for (const auto& [key, entry] : value->items()) {
        if (!entry.is_string()) RefuseField(field, "has a value for \"" + key + "\" that is not a text");
        ValidateKey(field, key);
        // Only the encoding of a value is checked here, not its length; ValidateValue has that
        // limit.
        map.emplace(key, CheckedText(entry, field));
    }
    return map;
}

std::vector<std::string> RequireStringList(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || !value->is_array()) RefuseField(field, "must be given as a list of texts");
    std::vector<std::string> list;
    for (const auto& entry : *value) {
        if (!entry.is_string()) RefuseField(field, "holds an entry that is not a text");
        // Order and repeats are kept, and an empty list is accepted.
        list.push_back(CheckedText(entry, field));
    }
    return list;
}

std::optional<std::vector<std::string>> OptionalStringList(const nlohmann::json& request,
                                                           std::string_view field) {
    const auto* value = Find(request, field);
    // None means the list was not given, which callers can tell from a list given empty.
    if (!value || value->is_null()) return std::nullopt;
    return RequireStringList(request, field);
}

const nlohmann::json& RequireObject(const nlohmann::json& request, std::string_view field) {
    const auto* value = Find(request, field);
    if (!value || !value->is_object()) RefuseField(field, "must be given as an object");
    return *value;
}

}  // namespace backend
