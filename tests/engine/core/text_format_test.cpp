/*
 * Checks the text formatter against tables of patterns, arguments and expected results. One table
 * holds valid items and requires that nothing is logged as an error; the other holds faulty ones,
 * which must stay in the output as written and be logged with a reason. FormatList joins the
 * tables to Format by spreading a vector of arguments into a braced list. A short test between
 * them calls Format with plain arguments.
 */
#include "engine/core/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time_span.h"

namespace engine {
namespace {

// The pattern is a view and does not own its text, so it should be given a string literal, as the
// tables do.
struct FormatCase {
    std::string_view pattern;
    std::vector<FormatArg> args;
    std::string expected;
};

// The braced list that Format takes has a length fixed when the code is compiled, while the cases
// keep their arguments in a vector. Each size therefore needs its own branch, and zero to three
// arguments are covered.
std::string FormatList(std::string_view pattern, const std::vector<FormatArg>& a) {
    switch (a.size()) {
        case 0:
            return Format(pattern, {});
        case 1:
            return Format(pattern, {a[0]});
        case 2:
            return Format(pattern, {a[0], a[1]});
        case 3:
            return Format(pattern, {a[0], a[1], a[2]});
    }
    // A case with four or more arguments fails here with a clear message, not merely through the
    // empty string returned below.
    ADD_FAILURE() << "add a case to FormatList for " << a.size() << " arguments";
    return "";
}

// Builds a span from readable parts: Span(0, 3, 4, 5) is 03:04:05. Days, hours and minutes are
// whole numbers of ticks, and only the seconds pass through a double, so that they can carry a
// fraction such as 0.5.
TimeSpan Span(int days, int hours, int minutes, double seconds) {
    return TimeSpan(days * TimeSpan::kTicksPerDay + hours * TimeSpan::kTicksPerHour +
                    minutes * TimeSpan::kTicksPerMinute) +
           TimeSpan::FromSeconds(seconds);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Rounding works on the decimal text of a number and not on its binary value. The double nearest
// to 2.675 lies slightly below it, yet two decimals must give 2.68; likewise 0.35f with one
// decimal gives 0.4. Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The sign is
// settled after rounding: -0.001 with two decimals is 0.00, and -0.3 picks the zero section of a
// three-part format.
TEST(FormatTest, FillsItems) {
    // Some values worth tracing: P0 turns 0.125 into 12.5 and then 13 %. With two trailing commas
    // 1234567890 is divided by 1000 twice, giving 1234.56789, which is shown as 1,235. Hex follows
    // the type of the argument, so -1 has eight digits as an int and sixteen as a long long. The
    // Korean word has two characters but six bytes in UTF-8, so a width of 4 adds two spaces. Time
    // spans are cut and not rounded: 1.9999999 seconds still shows 00:00:01.
    const std::vector<FormatCase> cases = {
        // The game's own texts.
        {"{0}", {42}, "42"},
        {"{1}", {1, "second"}, "second"},
        {"Lv.{0}", {7}, "Lv.7"},
        {"X {0:n0}", {1234567}, "X 1,234,567"},
        {"{0:00}:{1:00}:{2:00}", {1, 2, 30}, "01:02:30"},
        {"{0:hh\\:mm\\:ss}", {Span(0, 3, 4, 5)}, "03:04:05"},
        {"{1} then {0}, {0} again", {"a", "b"}, "b then a, a again"},
        {"no items", {}, "no items"},

        // N: grouped, two decimals unless told.
        {"{0:N}", {1234.567}, "1,234.57"},
        {"{0:n}", {1234}, "1,234.00"},
        {"{0:n0}", {1234.5f}, "1,235"},
        {"{0:N0}", {-1234.5}, "-1,235"},
        {"{0:N0}", {999.5}, "1,000"},
        {"{0:N1}", {-0.05}, "-0.1"},
        {"{0:N2}", {-0.001}, "0.00"},  // rounds to zero: no minus sign
        {"{0:N0}", {LLONG_MIN}, "-9,223,372,036,854,775,808"},
        {"{0:N0}", {ULLONG_MAX}, "18,446,744,073,709,551,615"},

        // F: fixed, rounding half away from zero on the value as written.
        {"{0:F}", {2.5}, "2.50"},
        {"{0:f0}", {2.5}, "3"},
        {"{0:F0}", {-2.5}, "-3"},
        {"{0:F0}", {0.5f}, "1"},
        {"{0:F2}", {2.675}, "2.68"},
        {"{0:F1}", {0.35f}, "0.4"},
        {"{0:F3}", {1e-7}, "0.000"},
        {"{0:F1}", {1e20}, "100000000000000000000.0"},
        {"{0:F2}", {12345}, "12345.00"},

        // D: integers zero-padded to the precision.
        {"{0:D5}", {-42}, "-00042"},
        {"{0:d}", {0}, "0"},
        {"{0:D3}", {1234}, "1234"},
        {"{0:D}", {4294967295u}, "4294967295"},

        // P: times 100, grouped, invariant " %".
        {"{0:P}", {0.125}, "12.50 %"},
        {"{0:P0}", {0.125}, "13 %"},
        {"{0:p1}", {-0.5}, "-50.0 %"},
        {"{0:P0}", {12.345}, "1,235 %"},
        {"{0:P0}", {1}, "100 %"},

        // X: hex of the argument's own width.
        {"{0:X}", {255}, "FF"},
        {"{0:x4}", {255}, "00ff"},
        {"{0:X}", {-1}, "FFFFFFFF"},
        {"{0:X}", {-1LL}, "FFFFFFFFFFFFFFFF"},
        {"{0:X}", {0}, "0"},

        // G or nothing: shortest text that reads back as the same value.
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {1e-5f}, "1E-05"},
        {"{0:g}", {1e-5}, "1e-05"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0}", {2.5f}, "2.5"},
        {"{0}", {1.0}, "1"},
        {"{0}", {-100.0}, "-100"},
        {"{0}", {0.1 + 0.2}, "0.30000000000000004"},
        {"{0}", {1.0 / 3}, "0.3333333333333333"},
        {"{0}", {1e14}, "100000000000000"},
        {"{0}", {1e15}, "1E+15"},
        {"{0}", {1e7f}, "1E+07"},
        {"{0}", {16777216.0f}, "16777216"},
        {"{0}", {-0.0}, "0"},
        {"{0}", {LLONG_MIN}, "-9223372036854775808"},
        {"{0}", {1000000}, "1000000"},
        {"{0:G3}", {12345}, "1.23E+04"},
        {"{0:G3}", {0.0012345}, "0.00123"},
        {"{0:G}", {kNaN}, "NaN"},
        {"{0}", {-kInfinity}, "-Infinity"},
        {"{0:n0}", {kInfinity}, "Infinity"},
        {"{0:0.00}", {kNaN}, "NaN"},

        // Custom: '0' always a digit, '#' only when significant.
        {"{0:00}", {5}, "05"},
        {"{0:00}", {123}, "123"},
        {"{0:00}", {-5}, "-05"},
        {"{0:00}", {4.5}, "05"},
        {"{0:#}", {0}, ""},
        {"{0:#}", {12}, "12"},
        {"{0:#}", {0.4}, ""},
        {"{0:#}", {0.5}, "1"},
        {"{0:0.#}", {1.25}, "1.3"},
        {"{0:0.#}", {1.25f}, "1.3"},
        {"{0:0.#}", {-1.25}, "-1.3"},
        {"{0:0.#}", {2}, "2"},
        {"{0:0.#}", {-0.04}, "0"},
        {"{0:#.#}", {0.4}, ".4"},
        {"{0:#,0}", {1234567}, "1,234,567"},
        {"{0:#,0}", {0}, "0"},
        {"{0:#,0}", {-1234}, "-1,234"},
        {"{0:#,###}", {0}, ""},
        {"{0:#,###}", {123}, "123"},
        {"{0:#,###}", {1234}, "1,234"},
        {"{0:#,###}", {1234567.6}, "1,234,568"},
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:0.00}", {2.675}, "2.68"},
        {"{0:0.00}", {9.995}, "10.00"},
        {"{0:0.00}", {0.005}, "0.01"},
        {"{0:0.00}", {7}, "7.00"},
        {"{0:0.0#}", {1.5}, "1.5"},
        {"{0:0.0#}", {1.234}, "1.23"},
        {"{0:.00}", {0.5}, ".50"},
        {"{0:.00}", {12.5}, "12.50"},
        {"{0:0-0}", {12345}, "1234-5"},  // extra digits go to the first placeholder
        {"{0:Lv 00}", {5}, "Lv 05"},     // plain letters are literals
        {"{0:0'#0'}", {5}, "5#0"},       // quoted
        {"{0:0\\#}", {5}, "5#"},         // escaped
        {"{0:0%}", {0.256}, "26%"},
        {"{0:0,}", {1234567}, "1235"},  // a trailing comma divides by 1000
        {"{0:#,##0,,}", {1234567890}, "1,235"},
        {"{0:0;(0);zero}", {5}, "5"},
        {"{0:0;(0);zero}", {-5}, "(5)"},
        {"{0:0;(0);zero}", {0}, "zero"},
        {"{0:0;(0);zero}", {-0.3}, "zero"},  // rounded to zero shows the zero section
        {"{0:0.0;minus 0.0}", {-1.25}, "minus 1.3"},
        {"{0:0;;zero}", {-5}, "-5"},  // an empty negative section falls back to the first
        {"{0:0';'0}", {12}, "1;2"},   // a quoted ';' does not split sections

        // Alignment pads with spaces, counted in characters.
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0, 5}]", {42}, "[   42]"},
        {"[{0,3}]", {12345}, "[12345]"},
        {"[{0,6:0.0}]", {1.25}, "[   1.3]"},
        {"[{0,-6:N0}]", {1234}, "[1,234 ]"},
        {"[{0,4}]", {"기사"}, "[  기사]"},

        // Braces.
        {"{{{0}}}", {7}, "{7}"},
        {"{{0}}", {}, "{0}"},
        {"}}", {}, "}"},

        // Strings and bools ignore the format.
        {"{0}", {true}, "True"},
        {"{0:0.00}", {false}, "False"},
        {"{0:N2}", {"text"}, "text"},
        {"{0}", {std::string("owned")}, "owned"},
        {"{0}", {std::string_view("viewed")}, "viewed"},
        {"[{0}]", {static_cast<const char*>(nullptr)}, "[]"},

        // Time spans: "c" or nothing is [-][d.]hh:mm:ss[.fffffff]; custom parts have no sign.
        {"{0}", {TimeSpan::FromSeconds(3725)}, "01:02:05"},
        {"{0:c}", {Span(1, 2, 0, 0.5)}, "1.02:00:00.5000000"},
        {"{0}", {-TimeSpan::FromMinutes(90)}, "-01:30:00"},
        {"{0}", {TimeSpan()}, "00:00:00"},
        {"{0:hh\\:mm\\:ss}", {-TimeSpan::FromMinutes(90)}, "01:30:00"},
        {"{0:hh\\:mm\\:ss}", {Span(1, 2, 0, 0)}, "02:00:00"},
        {"{0:hh\\:mm\\:ss}", {TimeSpan::FromSeconds(1.9999999)}, "00:00:01"},  // truncated, not rounded
        {"{0:h\\:m\\:s}", {Span(0, 3, 4, 5)}, "3:4:5"},
        {"{0:dd\\.hh}", {Span(2, 3, 0, 0)}, "02.03"},
        {"{0:d}", {Span(2, 3, 0, 0)}, "2"},
        {"{0:ss\\.fff}", {TimeSpan::FromSeconds(1.2345)}, "01.234"},
        {"{0:mm':'ss}", {Span(0, 0, 4, 5)}, "04:05"},
        {"{0:mm\"m \"ss}", {Span(0, 0, 4, 5)}, "04m 05"},
        {"[{0,10:mm\\:ss}]", {Span(0, 0, 4, 5)}, "[     04:05]"},
    };
    for (const FormatCase& c : cases) {
        // Names the pattern and the expected text in a failure, since the table rows share the
        // same check lines.
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.expected);
        LogCapture log;
        EXPECT_EQ(FormatList(c.pattern, c.args), c.expected);
        // The text alone is not enough: an item that cannot be formatted is left as written, so a
        // valid one must also leave no error behind.
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

TEST(FormatTest, TakesArgumentsDirectly) {
    // Arguments of different types are passed without building a list. The float 2.25 is a half at
    // one decimal and rounds away from zero to 2.3.
    EXPECT_EQ(Format("{0} {1:0.0} {2} {3}", 1, 2.25f, "three", std::string("four")), "1 2.3 three four");
    EXPECT_EQ(Format("{0:00}:{1:00}", 5u, 7LL), "05:07");
    EXPECT_EQ(Format("plain"), "plain");
    EXPECT_EQ(Format("{0}", TimeSpan::FromHours(1)), "01:00:00");
}

// The expected text repeats the faulty item unchanged, while the reason needs to be only a part of
// the logged message.
struct BadCase {
    std::string_view pattern;
    std::vector<FormatArg> args;
    std::string expected;
    std::string_view reason;  // part of the logged error
};

// One bad item does not spoil the rest of the pattern. "{0} and {5}" with the single argument 1
// gives "1 and {5}", and a stray closing brace is kept while the item after it is still filled in.
TEST(FormatTest, BadItemsAreLoggedAndLeftAsWritten) {
    // Its value never reaches an expected text, because the formats used with it are themselves
    // faulty; what matters is that the argument is a time span and so follows the time span rules.
    const TimeSpan span = Span(0, 1, 2, 3);
    const std::vector<BadCase> cases = {
        {"Lv.{0", {5}, "Lv.{0", "unclosed"},
        {"{0} and {1", {5}, "5 and {1", "unclosed"},
        {"{1}", {5}, "{1}", "argument 1"},
        {"{0} and {5}", {1}, "1 and {5}", "argument 5"},
        {"{0}", {}, "{0}", "argument 0"},
        {"{}", {5}, "{}", "argument number"},
        {"{a}", {5}, "{a}", "argument number"},
        {"{-1}", {5}, "{-1}", "argument number"},
        {"{99999999999}", {5}, "{99999999999}", "too large"},
        {"{0,x}", {5}, "{0,x}", "alignment"},
        {"{0,}", {5}, "{0,}", "alignment"},
        {"{0,-}", {5}, "{0,-}", "alignment"},
        {"{0,99999999}", {5}, "{0,99999999}", "alignment"},
        {"{0 x}", {5}, "{0 x}", "unexpected 'x'"},
        {"a } b {0}", {5}, "a } b 5", "'}' without '{'"},
        {"{0:{1}}", {5, 6}, "{0:{1}}", "'{' inside"},
        {"{0:Q}", {5}, "{0:Q}", "unknown number format"},
        {"{0:E2}", {5.0}, "{0:E2}", "unknown number format"},
        {"{0:N100}", {5}, "{0:N100}", "precision"},
        {"{0:D}", {2.5}, "{0:D}", "needs an integer"},
        {"{0:X}", {2.5f}, "{0:X}", "needs an integer"},
        {"{0:hh:mm}", {span}, "{0:hh:mm}", "quoted or escaped"},
        {"{0:hhh}", {span}, "{0:hhh}", "too many 'h'"},
        {"{0:ffffffff}", {span}, "{0:ffffffff}", "too many 'f'"},
        {"{0:hh'h}", {span}, "{0:hh'h}", "unclosed quote"},
        {"{0:hh\\}", {span}, "{0:hh\\}", "ends with"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Created anew for each case, so an error from an earlier pattern cannot pass for this
        // one.
        LogCapture log;
        EXPECT_EQ(FormatList(c.pattern, c.args), c.expected);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason));
        // The log has to quote the whole pattern, not just the faulty item, so that the text it
        // came from can be found.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "\"" + std::string(c.pattern) + "\""));
    }
}

}  // namespace
}  // namespace engine
