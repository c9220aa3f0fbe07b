#pragma once
// A one-line text field: its text, a limit on its length in characters (0 for none), and events for each
// change and for the end of an edit (Return, or losing focus).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

class TextInput : public Component, public PointerClickHandler {
    KORVANE_COMPONENT(TextInput, Component)

public:
    static void DeclareFields(FieldTable<TextInput>& f) {
        f.Add("text", &TextInput::text_)
            .Add("characterLimit", &TextInput::characterLimit_)
            .Add("interactable", &TextInput::interactable);
    }

    bool interactable = true;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to the character limit (whole characters, never inside one); the listeners run when it changed.
    void SetText(std::string_view text);
    int characterLimit() const { return characterLimit_; }
    // A lower limit cuts the text now.
    void SetCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    void Focus();
    // The fields focused now, in the order they took focus: the interface hands them the frame's typing
    // without searching the scenes for fields every frame.
    static const std::vector<TextInput*>& Focused() { return focusedFields_; }
    // Ends the edit: onEndEdit with the text.
    void EndEdit();
    // Typed text while focused: characters are added up to the limit, a backspace takes the last
    // character off, Return ends the edit; other control characters are dropped.
    void Type(std::string_view typed);

    void OnPointerClick(PointerEvent& event) override;
    void OnFieldsLoaded() override;
    void OnNotLive() override;
    ~TextInput() override;

private:
    std::string Limited(std::string_view text) const;
    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
    inline static std::vector<TextInput*> focusedFields_;
};

}  // namespace engine
