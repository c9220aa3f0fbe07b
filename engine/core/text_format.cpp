/*
 * Fills the numbered items of a text pattern, such as {0,8:N2}, from a list of typed arguments.
 * Format walks the pattern and passes the text between braces to FormatItem, which reads index,
 * width and format and has FormatValue choose a path by the argument's type. Numbers first become
 * a Decimal, so rounding and layout work on digit text, and are then shown by a standard
 * one-letter format or a custom picture; time spans are split into whole units and have their own
 * format letters. A failure travels back as an empty optional with its reason in the error string.
 * Format then logs it and leaves the item's source text in the result.
 */
#include "engine/core/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Items beyond these are typing mistakes, not texts; refusing them keeps a typo from allocating megabytes.
constexpr int kIndexLimit = 1'000'000;
constexpr int kWidthLimit = 1'000'000;

// ASCII only and independent of the locale. Unlike std::isdigit, it is also defined for the
// negative char values that bytes of UTF-8 text can have.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A number as decimal digits: value = 0.digits x 10^scale, so 12.5 is "125" with scale 2 and 0.05 is "5"
// with scale -1. Zero has no digits. Working on digits keeps rounding exact and away from zero.
struct Decimal {
    // Can stay set after the digits have rounded away to nothing, so output goes through Sign,
    // which ignores it for zero.
    bool negative = false;
    std::string digits;  // no leading or trailing zeros
    // When positive, the count of digits left of the point; when negative, its size is the count
    // of zeros between the point and the first digit.
    int scale = 0;
};

// Dropping zeros at the end leaves the value alone, since the digits are read from the point
// rightwards: 0.1200 x 10^4 is 0.12 x 10^4. Only zero needs its scale reset, so that it has a
// single form.
void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.scale = 0;
}

Decimal FromMagnitude(unsigned long long magnitude, bool negative) {
    Decimal d;
    d.negative = negative;
    if (magnitude != 0) d.digits = std::to_string(magnitude);
    // Taken before the zeros are stripped: 1200 gets scale 4 and then keeps only the digits "12".
    // After the strip the scale would come out as 2, which is 12.
    d.scale = static_cast<int>(d.digits.size());
    StripTrailingZeros(d);
    return d;
}

template <class T>
Decimal FromInteger(T v) {
    if constexpr (std::is_signed_v<T>) {
        // Through unsigned so the most negative value does not overflow.
        const auto magnitude = static_cast<unsigned long long>(v);
        // Unsigned subtraction wraps, which undoes the wrap of the conversion: -5 became 2^64 - 5,
        // and 0 minus that is 5 again.
        return v < 0 ? FromMagnitude(0 - magnitude, true) : FromMagnitude(magnitude, false);
    } else {
        return FromMagnitude(v, false);
    }
}

// From the shortest text that reads back as the same value, so 0.1f is "1" with scale 0, not
// 0.100000001490116...
template <class F>
Decimal FromFloating(F v) {
    // The value must be finite, because the parsing below relies on finding an 'e' in the text.
    // FloatingNumber keeps NaN and the infinities away.
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0) return d;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (IsDigit(c)) d.digits += c;
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars does not accept a leading plus, and to_chars writes one for exponents of
    // zero and up.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // Scientific text has one digit before the point where Decimal has none, hence the one extra.
    // 12.5 is written 1.25e+01, which gives "125" and scale 2.
    d.scale = exponent + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundDigits(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The first digit lies at least one place below the digit that decides the rounding, so the
    // value is under a tenth of the last kept unit and becomes zero. 0.001 at one decimal has
    // scale -2, so keep is -1. With keep at 0 the first digit still decides: 0.06 rounds to 0.1.
    if (keep < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') --i;
        // Every kept digit was a 9, or none was kept, so the carry makes a new leading 1 one place
        // higher. 9.96 at one decimal is "996" with scale 1; keeping two digits leaves "99", which
        // turns into "1" with scale 2, that is 10.
        if (i < 0) {
            d.digits = "1";
            d.scale += 1;
        } else {
            d.digits[static_cast<size_t>(i)]++;
            // The nines passed on the way became zeros and are cut off: "1299" kept to three
            // digits rounds up to "13", with the scale unchanged.
            d.digits.resize(static_cast<size_t>(i) + 1);
        }
    }
    StripTrailingZeros(d);
}

// The digits to keep are those left of the point plus the wanted decimals. 12.5 at no decimals has
// scale 2, keeps two digits and becomes 13.
void RoundToDecimals(Decimal& d, int decimals) {
    if (!d.digits.empty()) RoundDigits(d, d.scale + decimals);
}

// Moves the point without touching the digits, so nothing is lost. Zero is left out to hold its
// scale at 0.
void Scale(Decimal& d, int powerOfTen) {
    if (!d.digits.empty()) d.scale += powerOfTen;
}

bool IsZero(const Decimal& d) {
    return d.digits.empty();
}

// A rounded-away value such as -0.001 at two decimals reads "0.00", not "-0.00".
std::string Sign(const Decimal& d) {
    return d.negative && !IsZero(d) ? "-" : "";
}

// Digits left of the decimal point; empty below one.
std::string IntegerDigits(const Decimal& d) {
    if (d.scale <= 0) return "";
    const size_t whole = static_cast<size_t>(d.scale);
    std::string text = d.digits.substr(0, std::min(whole, d.digits.size()));
    // Puts back zeros that were stripped from the digits: 1200 is stored as "12" with scale 4 and
    // needs two more.
    text.append(whole - text.size(), '0');
    return text;
}

// Cuts rather than rounds, so the caller rounds first. Positions outside the stored digits read as
// '0': 0.05 is "5" with scale -1, so for two decimals index -1 gives '0' and index 0 gives '5'.
std::string FractionDigits(const Decimal& d, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int index = d.scale + i;
        const bool inside = index >= 0 && index < static_cast<int>(d.digits.size());
        text += inside ? d.digits[static_cast<size_t>(index)] : '0';
    }
    return text;
}

// Expects bare digits without a sign, since the commas are placed by the number of digits still to
// the right: 1234567 becomes 1,234,567.
std::string Grouped(const std::string& digits) {
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        text += digits[i];
        const size_t right = digits.size() - 1 - i;
        if (right > 0 && right % 3 == 0) text += ',';
    }
    return text;
}

std::string Fixed(Decimal d, int decimals, bool grouped) {
    // Rounding must come before the split into whole and fraction and before the sign, as it can
    // change all of them: 999.996 at two decimals becomes 1,000.00.
    RoundToDecimals(d, decimals);
    std::string whole = IntegerDigits(d);
    if (whole.empty()) whole = "0";
    std::string text = Sign(d) + (grouped ? Grouped(whole) : whole);
    if (decimals > 0) text += '.' + FractionDigits(d, decimals);
    return text;
}

// Plain digits while the point falls within maxDigits (and not too far right of it), else d.ddE+xx.
std::string General(Decimal d, int maxDigits, char exponentLetter) {
    if (IsZero(d)) return "0";
    std::string text = Sign(d);
    // Scale is one more than the scientific exponent. With maxDigits 15, 1e15 has scale 16 and
    // reads 1E+15; 0.0001 has scale -3 and stays plain, while 0.00001 has scale -4 and reads
    // 1E-05.
    if (d.scale > maxDigits || d.scale < -3) {
        text += d.digits[0];
        if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
        const int exponent = d.scale - 1;
        std::string exponentDigits = std::to_string(std::abs(exponent));
        if (exponentDigits.size() < 2) exponentDigits.insert(0, "0");
        return text + exponentLetter + (exponent < 0 ? '-' : '+') + exponentDigits;
    }
    if (d.scale > 0) {
        text += IntegerDigits(d);
        const size_t whole = static_cast<size_t>(d.scale);
        if (d.digits.size() > whole) text += '.' + d.digits.substr(whole);
        return text;
    }
    return text + "0." + std::string(static_cast<size_t>(-d.scale), '0') + d.digits;
}

// ---- Custom numeric formats ----

// Sections split on ';' outside quotes and escapes: positive;negative;zero. Any further ones are unused.
std::vector<std::string_view> SplitSections(std::string_view format) {
    // The result holds at least one section, and the views point into format, which has to outlive
    // them. An empty section, as after a trailing ';', is kept in the list, and Custom treats it
    // as absent.
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            // An unclosed quote swallows the rest of the format, semicolons included. WalkSection
            // reads such a quote the same way, and the two must stay in step.
            i = close == std::string_view::npos ? format.size() : close;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(std::min(start, format.size())));
    sections.resize(std::min<size_t>(sections.size(), 3));
    return sections;
}

// Calls onChar for every character of a section that is not quoted or escaped, and onLiteral for text
// that is; the two scans (layout, then output) must agree on what is a literal.
template <class OnChar, class OnLiteral>
void WalkSection(std::string_view section, OnChar onChar, OnLiteral onLiteral) {
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '\\') {
            // A backslash at the very end of the section has nothing to escape and is dropped.
            if (i + 1 < section.size()) onLiteral(section.substr(++i, 1));
        } else if (c == '\'' || c == '"') {
            size_t close = section.find(c, i + 1);
            if (close == std::string_view::npos) close = section.size();
            onLiteral(section.substr(i + 1, close - i - 1));
            i = close;
        } else {
            onChar(c);
        }
    }
}

// What a first pass over a custom section learns. Prepare needs it to scale and round the value,
// and Emit to line the digits up from the right, before any character can be written.
struct Layout {
    int integerPlaceholders = 0;
    // Counted from the first '0' to the last integer placeholder, whatever is in between: "#,##0"
    // gives 1 and "#0#0" gives 3.
    int minIntegerDigits = 0;
    int fractionPlaceholders = 0;
    int minFractionDigits = 0;
    bool grouping = false;
    int powerOfTen = 0;  // from '%' and scaling commas
};

// Whether a comma groups or scales depends on what follows it, so commas are judged only when a
// later comma or the end of the section is reached. In "#,##0,," the first comma has placeholders
// after it and turns grouping on; the last two divide by a million, so 12345678 shows as 12.
Layout ScanSection(std::string_view section) {
    Layout layout;
    bool inFraction = false;
    int firstZero = -1;
    int commaAt = -1;  // integer placeholders seen when the last run of commas started
    int commaRun = 0;
    WalkSection(
        section,
        [&](char c) {
            if (c == '0' || c == '#') {
                if (inFraction) {
                    ++layout.fractionPlaceholders;
                    if (c == '0') layout.minFractionDigits = layout.fractionPlaceholders;
                } else {
                    if (c == '0' && firstZero < 0) firstZero = layout.integerPlaceholders;
                    ++layout.integerPlaceholders;
                }
            } else if (c == '.') {
                inFraction = true;
            } else if (c == ',' && !inFraction && layout.integerPlaceholders > 0) {
                if (commaAt == layout.integerPlaceholders) {
                    ++commaRun;
                } else {
                    if (commaAt >= 0) layout.grouping = true;
                    commaAt = layout.integerPlaceholders;
                    commaRun = 1;
                }
            } else if (c == '%') {
                // Each unquoted '%' multiplies by 100, and Emit also prints the sign itself: 0.25
                // under "0%" reads 25%.
                layout.powerOfTen += 2;
            }
        },
        [](std::string_view) {});
    // Commas right after the last integer placeholder divide by 1000 each; any other comma groups.
    if (commaAt >= 0) {
        if (commaAt == layout.integerPlaceholders) {
            layout.powerOfTen -= 3 * commaRun;
        } else {
            layout.grouping = true;
        }
    }
    if (firstZero >= 0) layout.minIntegerDigits = layout.integerPlaceholders - firstZero;
    return layout;
}

// Scaling has to come first, since it decides which digits count as fraction. 0.125 under "0%"
// becomes 12.5 and then 13; rounded first, it would be 0.
Decimal Prepare(Decimal value, const Layout& layout) {
    Scale(value, layout.powerOfTen);
    RoundToDecimals(value, layout.fractionPlaceholders);
    return value;
}

// Expects a value already put through Prepare with the same layout. Digits are matched to
// placeholders from the right, so literals can stand between them: 1234567 under "000-0000" reads
// 123-4567.
std::string Emit(std::string_view section, const Layout& layout, const Decimal& value, bool withSign) {
    std::string whole = IntegerDigits(value);
    if (static_cast<int>(whole.size()) < layout.minIntegerDigits) {
        whole.insert(0, static_cast<size_t>(layout.minIntegerDigits) - whole.size(), '0');
    }
    std::string fraction = FractionDigits(value, layout.fractionPlaceholders);
    // Drops optional zeros back to the last '0' placeholder: 1.5 under "0.0##" starts with
    // fraction "500" and keeps "5".
    while (static_cast<int>(fraction.size()) > layout.minFractionDigits && fraction.back() == '0') {
        fraction.pop_back();
    }

    // The sign goes before the whole section, literals included: -5 under "$0" reads -$5.
    std::string text = withSign ? Sign(value) : "";
    const int length = static_cast<int>(whole.size());
    const auto wholeDigit = [&](int i) {
        text += whole[static_cast<size_t>(i)];
        const int right = length - 1 - i;
        if (layout.grouping && right > 0 && right % 3 == 0) text += ',';
    };
    // Digits beyond the integer placeholders all go where the first placeholder (or the point) is.
    bool overflowWritten = false;
    // Runs at the first integer placeholder, or at the point when there is none before it, and
    // works once. 12345 under "0-00" has three placeholders for five digits, so "12" is written
    // first and the result is 123-45.
    const auto writeOverflow = [&] {
        if (overflowWritten) return;
        overflowWritten = true;
        for (int i = 0; i < length - layout.integerPlaceholders; ++i) wholeDigit(i);
    };
    bool inFraction = false;
    int integerSeen = 0;
    size_t fractionSeen = 0;
    WalkSection(
        section,
        [&](char c) {
            if (c == '0' || c == '#') {
                if (inFraction) {
                    if (fractionSeen < fraction.size()) text += fraction[fractionSeen];
                    ++fractionSeen;
                } else {
                    writeOverflow();
                    // Index of the digit that belongs to this placeholder. It is negative when the
                    // number is shorter than the placeholders, and then nothing is written: 5
                    // under "##0" gives -2, -1 and 0.
                    const int i = length - (layout.integerPlaceholders - integerSeen);
                    if (i >= 0) wholeDigit(i);
                    ++integerSeen;
                }
            } else if (c == '.') {
                if (inFraction) return;  // only the first point counts
                writeOverflow();
                inFraction = true;
                // With every optional decimal gone the point goes too: 3 under "0.##" reads 3.
                if (!fraction.empty()) text += '.';
            } else if (c != ',') {
                text += c;
            }
        },
        [&](std::string_view literal) { text += literal; });
    return text;
}

std::string Custom(const Decimal& value, std::string_view format) {
    const std::vector<std::string_view> sections = SplitSections(format);
    const auto usable = [&](size_t index) { return index < sections.size() && !sections[index].empty(); };
    size_t index = IsZero(value) ? 2 : value.negative ? 1 : 0;
    // A missing or empty section falls back to the first, which then writes the sign: -5 reads (5)
    // under "0;(0)" but -5 under "0".
    if (!usable(index)) index = 0;
    Layout layout = ScanSection(sections[index]);
    Decimal shown = Prepare(value, layout);
    if (IsZero(shown) && index != 2) {
        // Rounded away to nothing: the zero section (or the first) shows it, as for a real zero.
        index = usable(2) ? 2 : 0;
        // Only the layout is read again. The shown value is zero, which no scaling or rounding
        // changes. -0.001 under "0.00;(0.00);none" ends up as none.
        layout = ScanSection(sections[index]);
    }
    // The negative section writes its own sign.
    return Emit(sections[index], layout, shown, index == 0);
}

// ---- Standard formats ----

struct Standard {
    char letter = 0;     // upper case
    bool lower = false;  // 'x' gives lower-case hex, 'g' a lower-case exponent
    int precision = -1;  // none given
};

// Tells a standard format (one letter and an optional precision) from a custom one.
bool ParseStandard(std::string_view format, Standard& standard) {
    if (format.empty() || !IsLetter(format[0])) return false;
    // One letter followed only by digits counts as standard, so a lone letter is not taken as
    // custom text. Anything else, such as "0.00" or "#,##0", goes to Custom.
    if (!std::all_of(format.begin() + 1, format.end(), IsDigit)) return false;
    standard.lower = format[0] >= 'a';
    standard.letter = static_cast<char>(standard.lower ? format[0] - 'a' + 'A' : format[0]);
    if (format.size() > 1) {
        // A precision of three or more characters is not parsed at all, which keeps std::stoi
        // within range. The 100 makes FormatNumber refuse it.
        standard.precision = format.size() > 3 ? 100 : std::stoi(std::string(format.substr(1)));
    }
    return true;
}

std::string Hex(unsigned long long bits, const Standard& standard) {
    std::string text;
    const char* digits = standard.lower ? "0123456789abcdef" : "0123456789ABCDEF";
    // The body runs at least once, so zero gives "0" and not an empty text.
    do {
        text.insert(text.begin(), digits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    if (static_cast<int>(text.size()) < standard.precision) {
        text.insert(0, static_cast<size_t>(standard.precision) - text.size(), '0');
    }
    return text;
}

// Carries either a finite value or a special text; with special set, value stays at zero and must
// not be shown.
struct Number {
    Decimal value;
    bool integer = false;
    std::optional<unsigned long long> hexBits;  // two's complement in the argument's own width
    int generalDigits = 0;                      // float 7, double 15: where G turns to exponent form
    std::string_view special;                   // NaN and infinities
};

std::optional<std::string> FormatNumber(const Number& number, std::string_view format, std::string& error) {
    if (format.empty()) format = "G";
    Standard standard;
    if (!ParseStandard(format, standard)) {
        if (!number.special.empty()) return std::string(number.special);
        return Custom(number.value, format);
    }
    if (standard.precision > 99) {
        error = "precision over 99 in format '" + std::string(format) + "'";
        return std::nullopt;
    }
    const bool known = std::string_view("NFPGDX").find(standard.letter) != std::string_view::npos;
    if (!known) {
        error = "unknown number format '" + std::string(format) + "'";
        return std::nullopt;
    }
    if ((standard.letter == 'D' || standard.letter == 'X') && !number.integer) {
        error = "format '" + std::string(format) + "' needs an integer";
        return std::nullopt;
    }
    // Placed after the format checks, so a bad format is reported whatever the value is: NaN with
    // D2 is an error, not NaN.
    if (!number.special.empty()) return std::string(number.special);

    const int precision = standard.precision;
    Decimal value = number.value;
    switch (standard.letter) {
        case 'N':
            return Fixed(value, precision < 0 ? 2 : precision, true);
        case 'F':
            return Fixed(value, precision < 0 ? 2 : precision, false);
        case 'P':
            Scale(value, 2);
            return Fixed(value, precision < 0 ? 2 : precision, true) + " %";
        case 'D': {
            std::string digits = IntegerDigits(value);
            // At least one digit is asked for, because zero has none of its own. The padding
            // leaves out the sign: -42 as D5 reads -00042.
            if (static_cast<int>(digits.size()) < std::max(precision, 1)) {
                digits.insert(0, static_cast<size_t>(std::max(precision, 1)) - digits.size(), '0');
            }
            return Sign(value) + digits;
        }
        case 'X':
            // hexBits is filled for integers, and the check above has turned other numbers away.
            return Hex(*number.hexBits, standard);
        default:
            break;
    }
    // G
    const char exponentLetter = standard.lower ? 'e' : 'E';
    // G0 is treated like plain G. With a precision, the same number limits both the digits and the
    // plain form: 1234.5 as G3 is "123" with scale 4 and reads 1.23E+03.
    if (precision > 0) {
        RoundDigits(value, precision);
        return General(value, precision, exponentLetter);
    }
    const int digitCount = static_cast<int>(value.digits.size());
    // The limit is the number's own length, so an integer without a precision does not turn to
    // exponent form.
    if (number.integer) return General(value, std::max(value.scale, 1), exponentLetter);
    // The limit grows with the digits the value really has: the float 12345678 has eight and stays
    // plain, while 100000000 has one digit but scale 9, over the limit of 7, and reads 1E+08.
    return General(value, std::max(digitCount, number.generalDigits), exponentLetter);
}

template <class T>
Number IntegerNumber(T v) {
    Number number;
    number.value = FromInteger(v);
    number.integer = true;
    // Converting to the unsigned type of the same size first keeps the width: a 32-bit -1 gives
    // FFFFFFFF. Widened directly, it would give sixteen digits.
    number.hexBits = static_cast<std::make_unsigned_t<T>>(v);
    return number;
}

template <class F>
Number FloatingNumber(F v) {
    Number number;
    number.generalDigits = std::is_same_v<F, float> ? 7 : 15;
    if (std::isnan(v)) {
        number.special = "NaN";
    } else if (std::isinf(v)) {
        number.special = v < 0 ? "-Infinity" : "Infinity";
    } else {
        number.value = FromFloating(v);
    }
    return number;
}

// ---- Time spans ----

std::string Padded(unsigned long long value, int width) {
    std::string text = std::to_string(value);
    // The width is a minimum; longer numbers are not cut.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

struct SpanParts {
    bool negative;
    unsigned long long days, hours, minutes, seconds, fraction;  // fraction in ticks
};

SpanParts Split(TimeSpan span) {
    const std::int64_t ticks = span.Ticks();
    // Negated as unsigned, because the most negative tick count has no positive counterpart in the
    // signed type.
    const unsigned long long magnitude =
        ticks < 0 ? 0 - static_cast<unsigned long long>(ticks) : static_cast<unsigned long long>(ticks);
    const auto per = [](std::int64_t unit) { return static_cast<unsigned long long>(unit); };
    // Days take all that is left over, while the other units are remainders within the next larger
    // one: 26 hours are 1 day and 2 hours.
    return SpanParts{ticks < 0,
                     magnitude / per(TimeSpan::kTicksPerDay),
                     magnitude / per(TimeSpan::kTicksPerHour) % 24,
                     magnitude / per(TimeSpan::kTicksPerMinute) % 60,
                     magnitude / per(TimeSpan::kTicksPerSecond) % 60,
                     magnitude % per(TimeSpan::kTicksPerSecond)};
}

std::optional<std::string> FormatSpan(TimeSpan span, std::string_view format, std::string& error) {
    const SpanParts parts = Split(span);
    if (format.empty() || format == "c") {
        std::string text = parts.negative ? "-" : "";
        // Days and fraction appear only when they are not zero, so 90 seconds read 00:01:30 and a
        // day more reads 1.00:01:30.
        if (parts.days > 0) text += std::to_string(parts.days) + '.';
        text += Padded(parts.hours, 2) + ':' + Padded(parts.minutes, 2) + ':' + Padded(parts.seconds, 2);
        if (parts.fraction > 0) text += '.' + Padded(parts.fraction, 7);
        return text;
    }
    // Custom formats write the size of the span without its sign: minus 90 seconds under "m\:ss"
    // reads 1:30.
    std::string text;
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\\') {
            if (i + 1 >= format.size()) {
                error = "time format '" + std::string(format) + "' ends with '\\'";
                return std::nullopt;
            }
            text += format[i + 1];
            i += 2;
            continue;
        }
        if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            if (close == std::string_view::npos) {
                error = "unclosed quote in time format '" + std::string(format) + "'";
                return std::nullopt;
            }
            text += format.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        // A run of one letter is a single field, and its length is the smallest width: five hours
        // read 5 under "h" and 05 under "hh".
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        const int count = static_cast<int>(run);
        const auto tooLong = [&](int limit) {
            if (count <= limit) return false;
            error = "too many '" + std::string(1, c) + "' in time format '" + std::string(format) + "'";
            return true;
        };
        switch (c) {
            case 'd':
                if (tooLong(8)) return std::nullopt;
                text += Padded(parts.days, count);
                break;
            case 'h':
            case 'm':
            case 's': {
                if (tooLong(2)) return std::nullopt;
                text += Padded(c == 'h' ? parts.hours : c == 'm' ? parts.minutes : parts.seconds, count);
                break;
            }
            case 'f': {
                if (tooLong(7)) return std::nullopt;
                unsigned long long fraction = parts.fraction;
                // Each step drops one of the seven digits: 9999999 ticks under "ff" are divided
                // five times and give 99.
                for (int k = count; k < 7; ++k) fraction /= 10;  // truncated, never rounded up to a second
                text += Padded(fraction, count);
                break;
            }
            // Custom number formats copy plain characters, but here they are refused: "mm:ss"
            // fails at the colon, and "mm\:ss" is accepted.
            default:
                error = "'" + std::string(1, c) + "' must be quoted or escaped in time format '" +
                        std::string(format) + "'";
                return std::nullopt;
        }
        i += run;
    }
    return text;
}

// ---- Items ----

std::optional<std::string> FormatValue(const FormatArg& arg, std::string_view format, std::string& error) {
    return std::visit(
        [&](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            // Booleans and strings ignore the format, so even an unknown one gives no error for
            // them.
            if constexpr (std::is_same_v<T, bool>) {
                return std::string(v ? "True" : "False");
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, TimeSpan>) {
                return FormatSpan(v, format, error);
            } else if constexpr (std::is_floating_point_v<T>) {
                return FormatNumber(FloatingNumber(v), format, error);
            } else {
                return FormatNumber(IntegerNumber(v), format, error);
            }
        },
        arg.value);
}

// Width in characters, not bytes, so names in any script line up.
size_t CharacterCount(std::string_view text) {
    // Counts the bytes that start a UTF-8 sequence by skipping continuation bytes, which have the
    // form 10xxxxxx. A two-byte letter counts once, while a combining mark counts as a character
    // of its own.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

size_t SkipSpaces(std::string_view s, size_t p) {
    while (p < s.size() && s[p] == ' ') ++p;
    return p;
}

// Reads digits at p, stopping the value at limit so long runs cannot overflow. False when there are none.
bool ReadNumber(std::string_view s, size_t& p, int limit, int& value) {
    if (p >= s.size() || !IsDigit(s[p])) return false;
    value = 0;
    // Capping at every step keeps the product within int, yet p still moves past the whole run. A
    // result equal to limit therefore means "too large", which is how FormatItem tests it.
    for (; p < s.size() && IsDigit(s[p]); ++p) value = std::min(value * 10 + (s[p] - '0'), limit);
    return true;
}

// Fills one item, given the text between its braces.
std::optional<std::string> FormatItem(std::string_view item, std::initializer_list<FormatArg> args,
                                      std::string& error) {
    size_t p = 0;
    int index = 0;
    if (!ReadNumber(item, p, kIndexLimit, index)) {
        error = "item {" + std::string(item) + "} does not start with an argument number";
        return std::nullopt;
    }
    if (index >= kIndexLimit) {
        error = "argument number too large in item {" + std::string(item) + "}";
        return std::nullopt;
    }
    p = SkipSpaces(item, p);
    int width = 0;
    if (p < item.size() && item[p] == ',') {
        p = SkipSpaces(item, p + 1);
        const bool left = p < item.size() && item[p] == '-';
        if (left) ++p;
        if (!ReadNumber(item, p, kWidthLimit, width) || width >= kWidthLimit) {
            error = "bad alignment in item {" + std::string(item) + "}";
            return std::nullopt;
        }
        // A negative width stands for left alignment, with the padding after the text.
        if (left) width = -width;
        p = SkipSpaces(item, p);
    }
    std::string_view format;
    if (p < item.size()) {
        if (item[p] != ':') {
            error = "unexpected '" + std::string(1, item[p]) + "' in item {" + std::string(item) + "}";
            return std::nullopt;
        }
        // Everything after the first colon belongs to the format, including spaces and further
        // colons.
        format = item.substr(p + 1);
        // Catches an item that was left open and ran on into the next: in "{0:N2 and {1}" the
        // first '}' found is the one of item 1.
        if (format.find('{') != std::string_view::npos) {
            error = "'{' inside item {" + std::string(item) + "}";
            return std::nullopt;
        }
    }
    // Indexes count from zero. This comes after the syntax checks, so a malformed item is reported
    // for its syntax even when its argument is missing too.
    if (static_cast<size_t>(index) >= args.size()) {
        error = "item {" + std::string(item) + "} wants argument " + std::to_string(index) + " but " +
                std::to_string(args.size()) + " given";
        return std::nullopt;
    }
    std::optional<std::string> text = FormatValue(args.begin()[index], format, error);
    if (!text) return std::nullopt;
    const size_t length = CharacterCount(*text);
    const size_t target = static_cast<size_t>(std::abs(width));
    // The width only pads: 12.5 under {0,6} gets two spaces in front, and a longer text comes out
    // whole.
    if (length < target) {
        if (width > 0) {
            text->insert(0, target - length, ' ');
        } else {
            text->append(target - length, ' ');
        }
    }
    return text;
}

void LogBad(std::string_view pattern, const std::string& reason) {
    Debug::LogError("Format: " + reason + " in text \"" + std::string(pattern) + "\"");
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // A doubled brace stands for one literal brace, so "{{0}}" gives {0} and takes no
        // argument.
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if (c == '}') {
            if (!doubled) LogBad(pattern, "'}' without '{'");
            out += '}';
            i += doubled ? 2 : 1;
        } else if (c != '{') {
            out += c;
            ++i;
        } else if (doubled) {
            out += '{';
            i += 2;
        } else {
            // The first '}' ends the item, even inside quotes in its format, so a format cannot
            // contain that character.
            const size_t close = pattern.find('}', i + 1);
            if (close == std::string_view::npos) {
                LogBad(pattern, "unclosed '{'");
                // No closing brace is left anywhere in the pattern, so the rest is copied as it
                // stands and the walk ends.
                out += pattern.substr(i);
                break;
            }
            std::string error;
            const std::optional<std::string> text =
                FormatItem(pattern.substr(i + 1, close - i - 1), args, error);
            if (text) {
                out += *text;
            } else {
                LogBad(pattern, error);
                out += pattern.substr(i, close - i + 1);
            }
            i = close + 1;
        }
    }
    return out;
}

}  // namespace engine
