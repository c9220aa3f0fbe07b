/*
 * Maps a language index to its column name and text, and picks the player's text through
 * UITextTool.
 */
#include "game/text/ui_text_base.h"

#include "game/text/ui_text_tool.h"

namespace Infos {

const std::array<const char*, UIText_Base::LanguageCount>& UIText_Base::LanguageNames() {
    // Must keep the order of kColumns below: BuildTextAssets names the cells by position here, so
    // a swap would file texts under the wrong language.
    static constexpr std::array<const char*, LanguageCount> kNames = {
        "korean",      "english",  "japanese", "indonesia", "taiwan",  "germany", "france",
        "spain",       "thailand", "portugal", "china",     "vietnam", "italy",   "russia",
        "netherlands", "sweden",   "poland",   "norway",    "turkey"};
    return kNames;
}

std::string* UIText_Base::Column(int language) {
    static constexpr std::string UIText_Base::*kColumns[LanguageCount] = {
        &UIText_Base::korean,   &UIText_Base::english,  &UIText_Base::japanese,    &UIText_Base::indonesia,
        &UIText_Base::taiwan,   &UIText_Base::germany,  &UIText_Base::france,      &UIText_Base::spain,
        &UIText_Base::thailand, &UIText_Base::portugal, &UIText_Base::china,       &UIText_Base::vietnam,
        &UIText_Base::italy,    &UIText_Base::russia,   &UIText_Base::netherlands, &UIText_Base::sweden,
        &UIText_Base::poland,   &UIText_Base::norway,   &UIText_Base::turkey};
    if (language < 0 || language >= LanguageCount) return nullptr;
    return &(this->*kColumns[language]);
}

const std::string* UIText_Base::Column(int language) const {
    // Casting const away is harmless because the other overload only works out an address and
    // writes nothing.
    return const_cast<UIText_Base*>(this)->Column(language);
}

std::string UIText_Base::GetText() const {
    const std::optional<int> language = UITextTool::PlayerLanguage();
    // No language means no account record, whereas an index such as 19 passes here and gets
    // nullptr from Column.
    if (!language) return "";
    const std::string* text = Column(*language);
    return text ? *text : "";
}

}  // namespace Infos
