/*
 * Turns touches on a floating pad into a unit direction. A press places the pad under the finger
 * and clears reset, each drag then moves the knob and writes Value, and lifting hides the pad with
 * the knob back at its centre.
 */
#include "game/battle_ui/joy_stick_ctrl.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "game/framework/utility_tool.h"

namespace {

engine::Vector3 TouchPoint(const engine::PointerEvent& event) {
    return UtilityTool::Get().GetScreenInputPosition({event.position.x, event.position.y, 0});
}

}  // namespace

void JoyStickCtrl::OnCreated() {
    rectTransform = sceneObject()->rectTransform();
    parentTransform = transform()->parent() ? transform()->parent()->sceneObject()->rectTransform() : nullptr;
    // Half the width cut to whole units: a pad 245 wide gives 122.
    if (parentTransform) limit = std::trunc(parentTransform->rect().width * 0.5f);
    if (parentTransform) parentTransform->sceneObject()->SetActive(false);
}

void JoyStickCtrl::HidePad() {
    if (parentTransform) parentTransform->sceneObject()->SetActive(false);
    transform()->SetLocalPosition(engine::Vector3::zero());
}

void JoyStickCtrl::OnPointerDown(engine::PointerEvent& event) {
    reset = false;
    if (!parentTransform) return;
    parentTransform->sceneObject()->SetActive(true);
    parentTransform->SetPosition(TouchPoint(event));
}

void JoyStickCtrl::OnDrag(engine::PointerEvent& event) {
    if (reset) {
        HidePad();
        Value = engine::Vector2::zero();
        return;
    }
    transform()->SetPosition(TouchPoint(event));
    engine::Vector2 offset{transform()->localPosition().x, transform()->localPosition().y};
    // The touch, read back as an offset from the pad's centre, is cut to the radius: with limit
    // 100, (300, 400) becomes (60, 80) and Value (0.6, 0.8).
    if (offset.magnitude() > limit) offset = offset.normalized() * limit;
    transform()->SetLocalPosition({offset.x, offset.y, 0});
    // A finger resting on the pad's centre gives no direction (normalized() of nearly zero is zero).
    Value = offset.normalized();
    // With x passed first the angle counts from straight up: up (0, 1) gives 0 degrees, right (1,
    // 0) gives -90.
    if (arrow)
        arrow->SetLocalRotation(
            engine::Quaternion::Euler(0, 0, -std::atan2(Value.x, Value.y) * 180.0f / 3.14159265358979f));
}

void JoyStickCtrl::OnPointerUp(engine::PointerEvent& /*event*/) {
    HidePad();
}
