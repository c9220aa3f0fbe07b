/*
 * Turns the text of table cells into numbers, lists, random draws and item counts. Every numeric
 * text form goes through ReadNumber, which accepts a piece only if all of it is a number; the list
 * parsers first cut the cell with Split. Item counts are read as JSON instead. Bad text never
 * throws here: it is logged with the cell's name, and the caller gets an empty result or false.
 */
#include "game/data/cell_forms.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace Infos {

namespace {

// The result is a view into the same characters, so it is valid only as long as the caller's text.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The tables were written by hand: spaces around a number and a leading '+' are accepted.
template <class T>
bool ReadNumber(std::string_view text, T& out) {
    text = Trim(text);
    // from_chars takes no leading '+', so one is removed. "+-5" keeps its plus and is therefore
    // refused, instead of being read as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses leftovers: "12x" fails, and so does "1.5" read as an integer. A number
    // too large for T fails through error.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floating-point values; a table cell may not
        // hold them.
        if (!std::isfinite(value)) return false;
    }
    // Written only on success, so a failed read leaves the caller's variable alone.
    out = value;
    return true;
}

template <class T>
std::optional<std::vector<T>> ParseSlashList(std::string_view text, std::string_view where,
                                             const char* kind) {
    std::vector<T> values;
    for (std::string_view piece : Split(text, '/')) {
        T value{};
        // One bad entry discards the whole list, because dropping just that entry would shift the
        // later ones to wrong indexes. An empty piece is bad too, as in "10//30" or "10/20/".
        if (!ReadNumber(piece, value)) {
            engine::Debug::LogError(std::string(where) + ": \"" + std::string(text) + "\" is not a list of " +
                                    kind + " separated by \"/\"");
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

}  // namespace

// Gives one piece more than there are separators, so empty text yields a single empty piece. The
// pieces point into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        pieces.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

std::optional<std::vector<int>> ParseSlashInts(std::string_view text, std::string_view where) {
    if (text.find('/') == std::string_view::npos) return std::nullopt;
    return ParseSlashList<int>(text, where, "integers");
}

std::optional<std::vector<float>> ParseSlashFloats(std::string_view text, std::string_view where) {
    // Needed before the split: a blank cell would come out as one empty piece and be logged as an
    // error.
    if (Trim(text).empty()) return std::vector<float>{};
    return ParseSlashList<float>(text, where, "decimals");
}

std::optional<float> ParseSingle(std::string_view text, std::string_view where) {
    if (Trim(text).empty()) return std::nullopt;
    float value = 0;
    if (ReadNumber(text, value)) return value;
    engine::Debug::LogError(std::string(where) + ": \"" + std::string(text) + "\" is not a decimal number");
    return std::nullopt;
}

bool ParseIntOrRange(std::string_view text, engine::Random& random, int64_t& value, std::string_view where) {
    // True here means that nothing was malformed, not that value was set; the caller must give
    // value its default beforehand.
    if (text.empty()) return true;
    int64_t whole = 0;
    if (ReadNumber(text, whole)) {
        value = whole;
        return true;
    }
    const std::vector<std::string_view> bounds = Split(text, '~');
    int64_t min = 0, max = 0;
    // The size test comes first, so both bounds exist when they are read. With '~' as the
    // separator, negative bounds such as "-5~-2" stay unambiguous.
    if (bounds.size() == 2 && ReadNumber(bounds[0], min) && ReadNumber(bounds[1], max) && min <= max) {
        value = random.Range64(min, max);
        return true;
    }
    engine::Debug::LogError("옵션 수치 변환 에러 : " + std::string(text) +
                            (where.empty() ? std::string() : " (" + std::string(where) + ")"));
    return false;
}

std::vector<std::pair<ItemID, int>> ParseItemCounts(std::string_view text, std::string_view where) {
    std::vector<std::pair<ItemID, int>> counts;
    if (Trim(text).empty()) return counts;
    // Key order is the order of the rewards, so the object is read with its keys as written.
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!object.is_object()) {
        engine::Debug::LogError(std::string(where) + ": \"" + std::string(text) +
                                "\" is not a JSON object of item counts");
        return counts;
    }
    for (const auto& [key, count] : object.items()) {
        ItemID id = ItemID::none_drop;
        if (!engine::ParseEnum(key, id)) {
            engine::Debug::LogWarning(std::string(where) + ": \"" + key + "\" names no item; left out");
            continue;
        }
        // The range is checked in 64 bits before narrowing to int: 3000000000 is left out rather
        // than wrapped, and 2.5 fails the integer test.
        if (!count.is_number_integer() || count.get<int64_t>() < INT32_MIN ||
            count.get<int64_t>() > INT32_MAX) {
            engine::Debug::LogError(std::string(where) + ": the count of \"" + key +
                                    "\" is not an integer; left out");
            continue;
        }
        counts.emplace_back(id, count.get<int>());
    }
    return counts;
}

}  // namespace Infos
