#pragma once
// The game's button: the toolkit's button that plays the interface click sound after its listeners.
// Every button of the game's templates is one.
#include "engine/core/behaviour.h"
#include "engine/ui/button.h"

// Held by a button's template: a panel shown over the button while it is interactable.
class Qelt_Button_Editor : public engine::Behaviour {
    KORVANE_COMPONENT(Qelt_Button_Editor, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<Qelt_Button_Editor>& f) {
        f.Add("blockPanel", &Qelt_Button_Editor::blockPanel);
    }
    engine::Ref<engine::SceneObject> blockPanel;

    void SetInteractable(bool flag);
};

class Qelt_Button : public engine::Button {
    KORVANE_COMPONENT(Qelt_Button, engine::Button)

public:
    static void DeclareFields(engine::FieldTable<Qelt_Button>& f) {
        f.Add("editor", &Qelt_Button::editor);
    }
    engine::Ref<Qelt_Button_Editor> editor;

    inline static const char* kClickSound = "S_Ui_itemclick";

    void OnPointerClick(engine::PointerEvent& event) override;
};
