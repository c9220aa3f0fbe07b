/*
 * Edits a string under a character limit while the field has focus. Focus enters the field in a
 * list shared by all fields, and EndEdit or destruction takes it out. Type works on a decoded copy
 * and stores it through SetText, so a batch of typing raises at most one change event.
 */
#include "engine/ui/text_input.h"

#include <algorithm>

#include "engine/ui/utf8.h"

namespace engine {

std::string TextInput::Limited(std::string_view text) const {
    std::u32string characters = DecodeUtf8(text);
    if (characterLimit_ > 0 && characters.size() > static_cast<size_t>(characterLimit_))
        characters.resize(static_cast<size_t>(characterLimit_));
    return EncodeUtf8(characters);
}

void TextInput::SetText(std::string_view text) {
    // Built before text_ is touched, because SetCharacterLimit passes text_ itself as the view.
    std::string limited = Limited(text);
    if (limited == text_) return;
    text_ = std::move(limited);
    onValueChanged.Invoke(text_);
}

void TextInput::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    SetText(text_);
}

void TextInput::OnFieldsLoaded() {
    if (characterLimit_ < 0) characterLimit_ = 0;
    // Loading writes the fields directly, so the limit is applied here, without telling listeners.
    text_ = Limited(text_);
}

void TextInput::Focus() {
    if (focused_ || !interactable || !isLive()) return;
    focused_ = true;
    focusedFields_.push_back(this);
}

void TextInput::EndEdit() {
    if (!focused_) return;
    // Focus is cleared before the listeners run, so a nested EndEdit returns at once.
    focused_ = false;
    std::erase(focusedFields_, this);
    onEndEdit.Invoke(text_);
}

void TextInput::Type(std::string_view typed) {
    if (!focused_ || !interactable) return;
    std::u32string characters = DecodeUtf8(text_);
    for (char32_t c : DecodeUtf8(typed)) {
        if (c == U'\b') {
            if (!characters.empty()) characters.pop_back();
        } else if (c == U'\n' || c == U'\r') {
            // The text is stored first so that onEndEdit reports it complete; anything typed after
            // Return is dropped.
            SetText(EncodeUtf8(characters));
            EndEdit();
            return;
        } else if (c >= 0x20 && c != 0x7F) {
            if (characterLimit_ == 0 || characters.size() < static_cast<size_t>(characterLimit_))
                characters.push_back(c);
        }
    }
    SetText(EncodeUtf8(characters));
}

void TextInput::OnPointerClick(PointerEvent&) { Focus(); }

void TextInput::OnNotLive() { EndEdit(); }

// The list holds raw pointers, so a destroyed field must not remain in it.
TextInput::~TextInput() { std::erase(focusedFields_, this); }

}  // namespace engine
