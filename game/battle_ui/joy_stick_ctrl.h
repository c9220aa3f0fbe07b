#pragma once
// The floating stick's knob, a child of its round pad. A touch shows the pad under the finger; a drag
// moves the knob inside the pad and gives the play loop a unit direction (Value); lifting the finger
// hides the pad. While reset is set (a paused battle, a new stage) a drag only clears the stick.
#include "engine/core/behaviour.h"
#include "engine/core/rect_transform.h"
#include "engine/math/vector2.h"
#include "engine/ui/pointer_events.h"

class JoyStickCtrl : public engine::Behaviour {
    KORVANE_COMPONENT(JoyStickCtrl, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<JoyStickCtrl>& f) { f.Add("arrow", &JoyStickCtrl::arrow); }

    float limit = 0;  // the pad's radius, whole interface units
    engine::Ref<engine::Transform> arrow;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::RectTransform> parentTransform;

    engine::Vector2 Value;  // a unit direction, or zero
    bool reset = false;

    void OnPointerDown(engine::PointerEvent& event);
    void OnDrag(engine::PointerEvent& event);
    void OnPointerUp(engine::PointerEvent& event);

protected:
    void OnCreated() override;

private:
    void HidePad();
};
