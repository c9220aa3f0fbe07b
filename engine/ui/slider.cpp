/*
 * Holds a number within a range and converts between it, a 0..1 share and a pointer's place on the
 * track. Every setter ends in Set, which clamps, rounds and then notifies on a change. Changing
 * the range or the whole-number mode passes the current value through again, so it fits the new
 * rule.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_raycast.h"

namespace engine {

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::Set(float value, bool notify) {
    // NaN would pass through the clamp and compare unequal to everything, so it must stop here.
    if (!std::isfinite(value)) return;
    // The minimum may be the larger end, but std::clamp needs its bounds in order.
    const float low = std::min(minValue_, maxValue_), high = std::max(minValue_, maxValue_);
    float clamped = std::clamp(value, low, high);
    // Rounding can leave the range: with a maximum of 2.5, 2.5 rounds to 3 and the second clamp
    // returns 2.
    if (wholeNumbers_) clamped = std::clamp(std::round(clamped), std::ceil(low), std::floor(high));
    if (clamped == value_) return;
    value_ = clamped;
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetRange(float minValue, float maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    SetValue(value_);
}

void Slider::SetValueFromPointer(Vector2 point, const Rect& track) {
    if (!interactable || !isLive()) return;
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float length = horizontal ? track.width : track.height;
    if (length <= 0) return;
    float t = horizontal ? (point.x - track.x) / length : (point.y - track.y) / length;
    // These directions start at the far edge: 30 along a track of 100 becomes 0.7. Points beyond
    // the track are clamped in SetNormalizedValue.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEvent& event) {
    if (const RectTransform* rect = sceneObject()->rectTransform()) SetValueFromPointer(event.position, ScreenRect(*rect));
}

void Slider::OnDrag(PointerEvent& event) { OnPointerDown(event); }

}  // namespace engine
