#pragma once
// Fills placeholders in game texts: "Lv.{0}", "X {0:n0}", "{0:00}:{1:00}:{2:00}", "{0:hh\:mm\:ss}".
//
// Items are {index[,alignment][:format]}; "{{" and "}}" are literal braces. Alignment pads with spaces to
// its width (right-aligned when positive, left when negative). Numbers use ',' to group and '.' for
// decimals whatever the device language, so texts look the same everywhere.
//
// Numbers (integers, float, double):
//   N/n[p]  grouped, p decimals (default 2)       F/f[p]  fixed, p decimals (default 2)
//   P/p[p]  times 100, grouped, then " %"          G/g[p]  general; no precision = shortest round-trip text
//   D/d[p]  integers only, zero-padded to p digits X/x[p]  integers only, hex, zero-padded to p digits
//   custom  '0' digit or zero, '#' digit if any, '.' decimal point, ',' grouping between digit
//           placeholders (or /1000 each right before the decimal point), '%' times 100, 'text' or "text"
//           or \c literals, ';' sections positive;negative;zero. No exponent notation.
// Rounding is half away from zero on the shortest decimal text of the value, so 2.675 at two decimals
// is 2.68 as the player would expect. A value that rounds to zero is shown without a minus sign.
// Time spans: "c" or none gives [-][d.]hh:mm:ss[.fffffff]; custom d..dddddddd, h, hh, m, mm, s, ss,
// f..fffffff with other characters quoted or escaped ("hh\:mm\:ss"); custom parts have no sign.
// Strings and bools ignore the format; bools read "True" / "False".
//
// A bad item (unclosed brace, missing argument, bad alignment, unknown format) logs an error naming the
// pattern and is left in the result as written; the rest of the text is still filled.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/time_span.h"

namespace engine {

struct FormatArg {
    FormatArg(int v) : value(v) {}
    FormatArg(long v) : value(static_cast<long long>(v)) {}
    FormatArg(long long v) : value(v) {}
    FormatArg(unsigned v) : value(v) {}
    FormatArg(unsigned long v) : value(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned long long v) : value(v) {}
    FormatArg(float v) : value(v) {}
    FormatArg(double v) : value(v) {}
    FormatArg(bool v) : value(v) {}
    FormatArg(const char* v) : value(std::string(v ? v : "")) {}
    FormatArg(std::string v) : value(std::move(v)) {}
    FormatArg(std::string_view v) : value(std::string(v)) {}
    FormatArg(TimeSpan v) : value(v) {}

    // int and unsigned stay apart from the 64-bit kinds so hex of a negative int shows 8 digits.
    std::variant<int, long long, unsigned, unsigned long long, float, double, bool, std::string, TimeSpan>
        value;
};

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
    return Format(pattern, {FormatArg(args)...});
}

}  // namespace engine
