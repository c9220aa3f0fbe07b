/*
 * Fills the label beside the component once, at start: cleans the key, chooses a UIText, fetches
 * its text and applies the optional format.
 */
#include "game/text/ui_text_caller.h"

#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "game/text/text.h"
#include "game/text/ui_text_tool.h"

namespace {

// The length of the white-space character at the start of s (ASCII and the Unicode space characters,
// in UTF-8), or 0.
size_t WhiteSpaceAt(std::string_view s) {
    // Reads s[0] unchecked, so s must not be empty; the loop in WithoutWhiteSpace ensures that.
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    static constexpr std::string_view kWide[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (std::string_view w : kWide)
        if (s.starts_with(w)) return w.size();
    return 0;
}

std::string WithoutWhiteSpace(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t space = WhiteSpaceAt(std::string_view(text).substr(i));
        if (space) {
            i += space;
        } else {
            // Copying single bytes is enough for longer UTF-8 characters: their continuation bytes
            // never match the first byte of a listed space.
            out += text[i];
            ++i;
        }
    }
    return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is never replaced again. An
    // empty from would never finish.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void UITextCaller::DeclareFields(engine::FieldTable<UITextCaller>& f) {
    f.Add("textKeyIdx", &UITextCaller::textKeyIdx)
        .Add("key", &UITextCaller::key)
        .Add("textKey", &UITextCaller::textKey)
        .Add("stringFormat", &UITextCaller::stringFormat)
        .Add("formatTargetUIText", &UITextCaller::formatTargetUIText);
}

Infos::UIText UITextCaller::ChooseKey() const {
    using Infos::UIText;
    if (textKeyIdx > 0) return static_cast<UIText>(textKeyIdx);
    if (!key.empty()) {
        UIText found = UIText::END;
        // A key that names no UIText gives END at once; textKey is not tried.
        return engine::ParseEnum(key, found) ? found : UIText::END;
    }
    return textKey == UIText::NONE ? UIText::END : textKey;
}

void UITextCaller::OnStart() {
    // Must come before ChooseKey, which parses the key as it stands.
    key = WithoutWhiteSpace(key);
    Text* txt = GetComponent<Text>();
    std::string text = UITextTool::Get().GetUIText(ChooseKey(), txt);
    if (!stringFormat.empty()) {
        ReplaceAll(stringFormat, "/n", "\n");
        // With the text "Lv {0}" and stringFormat "5", the flag gives "Lv 5". Without it, the text
        // "5" and stringFormat "Lv {0}" give the same.
        text = formatTargetUIText ? engine::Format(text, stringFormat) : engine::Format(stringFormat, text);
    }
    if (!txt) {
        engine::Debug::LogWarning("UITextCaller on \"" + name() + "\": no Text to fill");
        return;
    }
    txt->text = text;
}
