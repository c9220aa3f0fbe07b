#pragma once
// A slider: a value between a minimum and a maximum (whole numbers if asked), set from code or by a
// pointer pressed or dragged along its track (its own rectangle).
#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Component, public PointerDownHandler, public DragHandler {
    KORVANE_COMPONENT(Slider, Component)

public:
    static void DeclareFields(FieldTable<Slider>& f) {
        f.Add("minValue", &Slider::minValue_)
            .Add("maxValue", &Slider::maxValue_)
            .Add("value", &Slider::value_)
            .Add("wholeNumbers", &Slider::wholeNumbers_)
            .Add("direction", &Slider::direction)
            .Add("interactable", &Slider::interactable);
    }

    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded to a whole number if asked); the listeners run when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void SetRange(float minValue, float maxValue);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool whole);

    // The value at a screen point over the track (the screen rectangle the handle moves in): what a
    // pointer pressed or dragged there sets.
    void SetValueFromPointer(Vector2 point, const Rect& track);

    // A press or drag over its rectangle moves the handle under the pointer.
    void OnPointerDown(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnFieldsLoaded() override { SetValueWithoutNotify(value_); }

private:
    void Set(float value, bool notify);
    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
    bool wholeNumbers_ = false;
};

}  // namespace engine
