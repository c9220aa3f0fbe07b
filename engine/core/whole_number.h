#pragma once
// A whole number read from JSON that came from outside (a stored record, a server answer): only a number
// with no fraction that the target type can hold is taken. The library's own get<int>() converts a float
// as it stands, and a float out of the type's range is undefined behaviour there.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace engine {

template <std::integral T>
std::optional<T> WholeNumber(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto read = value.get<std::uint64_t>();
        if (std::in_range<T>(read)) return static_cast<T>(read);
    } else if (value.is_number_integer()) {
        const auto read = value.get<std::int64_t>();
        if (std::in_range<T>(read)) return static_cast<T>(read);
    } else if (value.is_number_float()) {
        // The upper bound is 2^digits, exact as a double where the type's largest value is not.
        const double read = value.get<double>();
        if (std::isfinite(read) && read == std::floor(read) &&
            read >= static_cast<double>(std::numeric_limits<T>::min()) &&
            read < std::ldexp(1.0, std::numeric_limits<T>::digits))
            return static_cast<T>(read);
    }
    return std::nullopt;
}

// The same, for a record that is unreadable without it: anything else throws the library's type error,
// naming what was read.
template <std::integral T>
T RequireWholeNumber(const nlohmann::json& value, const std::string& what) {
    const std::optional<T> read = WholeNumber<T>(value);
    if (!read)
        throw nlohmann::json::type_error::create(
            302, what + " must be a whole number that fits, not " + value.dump(), &value);
    return *read;
}

}  // namespace engine
