/*
 * Converts between language values, their English names and locale strings. Names are looked up by
 * position in one table, in both directions, while locales are cut into lower-case parts and their
 * first part is searched for in a table of codes. Chinese takes its own path, because the parts
 * after the code decide which of its three values is returned. Text that fits nothing gives no
 * value when read as a name, but Unknown when read as a locale.
 */
#include "platform/device/system_language.h"

#include <array>
#include <cctype>
#include <vector>

namespace platform {
namespace {

// The position in this table is the numeric value of the language, and both name functions cast
// between the two. The order must therefore match the SystemLanguage enumerators; a name inserted
// or moved here alone would shift the meaning of the entries around it. The last entry doubles as
// the answer for values out of range, so "Unknown" has to stay at the end.
constexpr std::array<std::string_view, 43> kNames = {"Afrikaans",
                                                     "Arabic",
                                                     "Basque",
                                                     "Belarusian",
                                                     "Bulgarian",
                                                     "Catalan",
                                                     "Chinese",
                                                     "Czech",
                                                     "Danish",
                                                     "Dutch",
                                                     "English",
                                                     "Estonian",
                                                     "Faroese",
                                                     "Finnish",
                                                     "French",
                                                     "German",
                                                     "Greek",
                                                     "Hebrew",
                                                     "Hungarian",
                                                     "Icelandic",
                                                     "Indonesian",
                                                     "Italian",
                                                     "Japanese",
                                                     "Korean",
                                                     "Latvian",
                                                     "Lithuanian",
                                                     "Norwegian",
                                                     "Polish",
                                                     "Portuguese",
                                                     "Romanian",
                                                     "Russian",
                                                     "SerboCroatian",
                                                     "Slovak",
                                                     "Slovenian",
                                                     "Spanish",
                                                     "Swedish",
                                                     "Thai",
                                                     "Turkish",
                                                     "Ukrainian",
                                                     "Vietnamese",
                                                     "ChineseSimplified",
                                                     "ChineseTraditional",
                                                     "Unknown"};

struct CodeLanguage {
    std::string_view code;  // ISO 639-1, with the older and regional codes the desktop still uses
    SystemLanguage language;
};

// Codes are written in lower case because they are compared with lower-cased input. Several codes
// may lead to one language, as "no", "nb" and "nn" do. Chinese is absent because "zh" is handled
// before this table is searched.
constexpr CodeLanguage kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Taiwan, Hong Kong and Macau write traditional characters; a script subtag says so outright.
SystemLanguage ChineseOf(const std::vector<std::string>& subtags) {
    // The first subtag that is recognised decides, and others are skipped. For "zh_Hant_CN" the
    // subtags are "hant" and "cn", so the script wins and the result is traditional. The subtags
    // must arrive in lower case.
    for (const std::string& tag : subtags) {
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo")
            return SystemLanguage::ChineseTraditional;
        if (tag == "hans" || tag == "cn" || tag == "sg") return SystemLanguage::ChineseSimplified;
    }
    // Reached for a bare "zh" or when no subtag is recognised, leaving the script open.
    return SystemLanguage::Chinese;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
    const auto index = static_cast<size_t>(language);
    // A negative value becomes a very large size_t in the cast, so this one test covers both ends
    // of the range.
    return index < kNames.size() ? kNames[index] : kNames.back();
}

std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        // The match is exact, including case: "Korean" is found, "korean" is not. "Unknown" is a
        // valid name and gives a value, not an empty result.
        if (kNames[i] == name) return static_cast<SystemLanguage>(i);
    }
    return std::nullopt;
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // Drop the encoding and the modifier: "sr_RS.UTF-8@latin" -> "sr_RS".
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that an empty locale still yields one empty part, which keeps the front()
    // below valid. For "zh_TW", of size 5, the first pass takes 0 to 2 as "zh", the second starts
    // at 3 and takes "tw" up to 5, and start becomes 6, which ends the loop.
    while (start <= locale.size()) {
        const size_t end = std::min(locale.find_first_of("_-", start), locale.size());
        parts.push_back(Lower(locale.substr(start, end - start)));
        start = end + 1;
    }
    const std::string& code = parts.front();
    // Passes on the parts after the code; for a bare "zh" that list is empty.
    if (code == "zh") return ChineseOf({parts.begin() + 1, parts.end()});
    for (const auto& entry : kCodes) {
        if (entry.code == code) return entry.language;
    }
    // Locales such as "C" and "POSIX", an empty one, and codes missing from the table end here.
    return SystemLanguage::Unknown;
}

}  // namespace platform
