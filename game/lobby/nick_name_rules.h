#pragma once
// The rules a nickname must pass before it goes to the backend, as one pure function: the nickname and
// rename screens ask it and show its verdict. Lengths are UTF-16 units, as the backend's display names
// count them; characters are tested by code point, so multi-byte letters are never split.
#include <string>
#include <string_view>
#include <vector>

#include "game/text/ui_text_base.h"

namespace Lobby {

enum class NickNameVerdict {
    Accepted,
    Empty,       // nothing typed
    Length,      // the stored name is not 2 to 10 UTF-16 units long
    Symbol,      // one of ~!@#$%^&*()_+|<>?:{}
    LoneJamo,    // a lone Korean consonant or vowel letter (U+3131 to U+3163)
    Whitespace,  // whitespace other than the spaces a new name drops, or any whitespace in a rename
    Banned,      // a filter word of the player's language
};

struct NickNameCheck {
    NickNameVerdict verdict = NickNameVerdict::Empty;
    std::string name;        // the name to store (spaces of a new name removed); set when accepted
    std::string bannedWord;  // the filter word met, for the developer log
    bool accepted() const { return verdict == NickNameVerdict::Accepted; }
};

inline constexpr int kNickNameMinLength = 2;
inline constexpr int kNickNameMaxLength = 10;

// typed: the entry as typed (UTF-8). A new name (rename false) loses its spaces (U+0020) and is refused
// when other whitespace remains; a rename is refused for any whitespace. The length is that of the name
// to store. filterRows: one banned word per row in every language; language: the column (0 to 18) whose
// non-empty words the name must not contain.
NickNameCheck CheckNickName(std::string_view typed, bool rename, const std::vector<Infos::UIText_Base>& filterRows,
                            int language);

// The text's length in UTF-16 units (a code point above U+FFFF counts 2).
int Utf16Length(std::u32string_view text);

}  // namespace Lobby
