/*
 * Checks that a JSON value turns into an integer only if it is a number, is whole and lies within
 * the target type's range; otherwise the result is empty. One table of JSON texts is parsed and
 * each value is read as three integer types, so a single row shows where their ranges part.
 */
#include "engine/core/whole_number.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using nlohmann::json;

// The edges are where a conversion goes wrong: the last value a type holds, the first past it, and floats
// whose nearest double is exactly the type's bound.
TEST(WholeNumberTest, TakesOnlyWholeNumbersTheTypeHolds) {
    struct Case {
        const char* text;
        std::optional<int> asInt;
        std::optional<std::int64_t> asInt64;
        std::optional<std::uint64_t> asUint64;
    };
    // 9223372036854775808.0 is 2^63, one past the signed 64-bit maximum, and that maximum rounds
    // up to the same double. A check with "not greater than the maximum" would let it through.
    // 2147483647 is written with - 1 because 2147483648 doesn't fit an int literal.
    const Case cases[] = {
        {"7", 7, 7, 7},
        {"-7", -7, -7, std::nullopt},
        {"3.0", 3, 3, 3},
        {"3.5", std::nullopt, std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648, 2147483648u},
        {"-2147483648", -2147483647 - 1, -2147483648LL, std::nullopt},
        {"-2147483648.0", -2147483647 - 1, -2147483648LL, std::nullopt},
        {"2147483648.0", std::nullopt, 2147483648, 2147483648u},
        {"18446744073709551615", std::nullopt, std::nullopt, 18446744073709551615u},
        {"9223372036854775808.0", std::nullopt, std::nullopt, 9223372036854775808u},
        {"-9223372036854775808.0", std::nullopt, std::numeric_limits<std::int64_t>::min(), std::nullopt},
        {"18446744073709551616.0", std::nullopt, std::nullopt, std::nullopt},
        {"2.5e101", std::nullopt, std::nullopt, std::nullopt},
        {"-1e300", std::nullopt, std::nullopt, std::nullopt},
        {"\"3\"", std::nullopt, std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The parser keeps "3" and "3.0" as different kinds of number, so the text decides which
        // conversion path a row takes.
        const json value = json::parse(c.text);
        EXPECT_EQ(WholeNumber<int>(value), c.asInt) << c.text;
        EXPECT_EQ(WholeNumber<std::int64_t>(value), c.asInt64) << c.text;
        EXPECT_EQ(WholeNumber<std::uint64_t>(value), c.asUint64) << c.text;
    }
}

}  // namespace
}  // namespace engine
