#pragma once
// A button: clicking it, or Press(), calls its click listeners while it is interactable and live.
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Component, public PointerClickHandler {
    KORVANE_COMPONENT(Button, Component)

public:
    static void DeclareFields(FieldTable<Button>& f) { f.Add("interactable", &Button::interactable); }

    bool interactable = true;
    UiEvent<> onClick;

    // Clicks the button from code: the listeners run as for a click, under the same conditions.
    void Press();
    void OnPointerClick(PointerEvent& event) override;
};

}  // namespace engine
