#include "game/lobby/nick_name_rules.h"

#include "engine/ui/utf8.h"

namespace Lobby {
namespace {

bool IsSymbol(char32_t c) { return std::u32string_view(U"~!@#$%^&*()_+|<>?:{}").find(c) != std::u32string_view::npos; }

// Hangul compatibility jamo: the consonants U+3131 to U+314E and the vowels U+314F to U+3163.
bool IsLoneJamo(char32_t c) { return c >= 0x3131 && c <= 0x3163; }

// Every code point that counts as white space in Unicode.
bool IsWhitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

int Utf16Length(std::u32string_view text) {
    int units = 0;
    for (char32_t c : text) units += c > 0xFFFF ? 2 : 1;
    return units;
}

NickNameCheck CheckNickName(std::string_view typed, bool rename, const std::vector<Infos::UIText_Base>& filterRows,
                            int language) {
    NickNameCheck check;
    if (typed.empty()) return check;
    const std::u32string points = engine::DecodeUtf8(typed);
    std::u32string stored;
    for (char32_t c : points) {
        if (IsSymbol(c)) {
            check.verdict = NickNameVerdict::Symbol;
            return check;
        }
        if (IsLoneJamo(c)) {
            check.verdict = NickNameVerdict::LoneJamo;
            return check;
        }
        if (!rename && c == U' ') continue;
        if (IsWhitespace(c)) {
            check.verdict = NickNameVerdict::Whitespace;
            return check;
        }
        stored.push_back(c);
    }
    // The stored name is measured, so spaces a new name drops never make a short name pass.
    const int length = Utf16Length(stored);
    if (length < kNickNameMinLength || length > kNickNameMaxLength) {
        check.verdict = NickNameVerdict::Length;
        return check;
    }
    const std::string name = engine::EncodeUtf8(stored);
    for (const Infos::UIText_Base& row : filterRows) {
        const std::string* word = row.Column(language);
        if (!word || word->empty() || name.find(*word) == std::string::npos) continue;
        check.verdict = NickNameVerdict::Banned;
        check.bannedWord = *word;
        return check;
    }
    check.verdict = NickNameVerdict::Accepted;
    check.name = name;
    return check;
}

}  // namespace Lobby
