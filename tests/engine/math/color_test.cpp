/*
 * Checks how colours are parsed from text, converted between float and byte channels, and combined
 * by arithmetic and Lerp. Parsed colours are compared as Color32, so those cases depend on the
 * float to byte conversion that has its own test. Failed comparisons print readable channels
 * through the PrintTo overloads in the helper header.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <string_view>

#include "math_test_helpers.h"

namespace engine {
namespace {

TEST(MathColorTest, ParsesHtmlForms) {
    struct Case {
        std::string_view text;
        Color32 expected;
    };
    // Short forms double each digit, so 8 in #f80 becomes 0x88, which is 136. Eight digits put
    // alpha last, and without it alpha is 255. Digits and names are accepted in either case.
    const Case cases[] = {
        {"#ff8000", {255, 128, 0, 255}},
        {"#FF8000", {255, 128, 0, 255}},
        {"#f80", {255, 136, 0, 255}},
        {"#00000080", {0, 0, 0, 128}},
        {"#12aBcDeF", {0x12, 0xab, 0xcd, 0xef}},
        {"red", {255, 0, 0, 255}},
        {"White", {255, 255, 255, 255}},
        {"clear", {0, 0, 0, 0}},
        {"grey", {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        Color color;
        ASSERT_TRUE(ParseHtmlColor(c.text, color)) << c.text;
        EXPECT_EQ(Color32(color), c.expected) << c.text;
    }
}

TEST(MathColorTest, RejectsMalformedTextAndLeavesColorAlone) {
    // The last entry has the length of a valid #rrggbb, so only a check of each character refuses
    // its minus sign.
    const std::string_view bad[] = {"",        "#",       "#12",    "#12345", "#1234567", "#123456789",
                                    "#GGGGGG", "#ff00zz", "ff0000", "red ",   "purple",   "#-12345"};
    for (std::string_view text : bad) {
        // Starts from a colour that black or white defaults would not match, so even a partial
        // write before the refusal would show.
        Color color = Color::cyan();
        EXPECT_FALSE(ParseHtmlColor(text, color)) << text;
        EXPECT_EQ(color, Color::cyan()) << text;
    }
}

TEST(MathColorTest, Color32ConversionRoundsClampsAndRoundTrips) {
    // 0.5 becomes 127.5 and rounds up to 128. Below, 0.999 becomes about 254.7 and rounds to 255,
    // while 2 and -1 are clamped to 255 and 0.
    EXPECT_EQ(Color32(Color(1, 0.5f, 0, 1)), Color32(255, 128, 0, 255));
    EXPECT_EQ(Color32(Color(2, -1, 0.2f, 0.999f)), Color32(255, 0, 51, 255));
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int v = 0; v < 256; ++v) {
        const Color32 c(static_cast<uint8_t>(v), 0, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v));
        EXPECT_EQ(Color32(Color(c)), c) << v;
    }
    EXPECT_EQ(Color(Color32(255, 0, 51, 0)), Color(1, 0, 0.2f, 0));
}

TEST(MathColorTest, ArithmeticAndLerp) {
    // Alpha takes part like the other channels and sums are not clamped, so two opaque colours add
    // up to alpha 2.
    EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::white() - Color::red(), Color(0, 1, 1, 0));
    EXPECT_EQ(Color::yellow() * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.5f, 0.5f, 0, 0.5f));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color::gray());
    // Lerp clamps its factor to the range 0 to 1, so 4 gives the end colour and -1 the start
    // colour.
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4), Color::white());
    EXPECT_EQ(Color::Lerp(Color::clear(), Color::red(), -1), Color::clear());
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1);
    EXPECT_NE(Color(0.5f, 0.5f, 0.5f), Color(0.5f, 0.5f, 0.51f));
}

}  // namespace
}  // namespace engine
