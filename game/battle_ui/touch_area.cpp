/*
 * Passes touches on to the joystick and turns a quick, long drag into a dash. OnBeginDrag notes
 * place and time, and OnEndDrag measures against them before it clears the stick.
 */
#include "game/battle_ui/touch_area.h"

#include "engine/core/log.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/joy_stick_ctrl.h"
#include "game/data/robo_static.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_player.h"

namespace {

// Both ends of a swipe go through this conversion, so their distance is in the same units as each
// other.
engine::Vector3 TouchPoint(const engine::PointerEvent& event) {
    return UtilityTool::Get().GetScreenInputPosition({event.position.x, event.position.y, 0});
}

}  // namespace

void TouchArea::DeclareFields(engine::FieldTable<TouchArea>& f) {
    f.Add("joyStick", &TouchArea::joyStick).Add("image", &TouchArea::image);
}

RoboPlayer* TouchArea::Robot() {
    // Looked up again until a robot is found, so starting before the PlayManager has one does no
    // harm.
    if (!roboPlayer)
        if (Managers::PlayManager* driver = Managers::PlayManager::FindExisting())
            roboPlayer = driver->RoboPlayer;
    return roboPlayer.get();
}

void TouchArea::OnStart() {
    Robot();
}

void TouchArea::OnPointerDown(engine::PointerEvent& event) {
    if (joyStick) joyStick->OnPointerDown(event);
}

void TouchArea::OnPointerUp(engine::PointerEvent& event) {
    if (joyStick) joyStick->OnPointerUp(event);
}

void TouchArea::OnDrag(engine::PointerEvent& event) {
    if (joyStick) joyStick->OnDrag(event);
}

void TouchArea::OnBeginDrag(engine::PointerEvent& event) {
    inputPos = TouchPoint(event);
    inputTime = engine::WallClock::Now();
}

void TouchArea::OnEndDrag(engine::PointerEvent& event) {
    const engine::Vector3 release = TouchPoint(event);
    const double elapsed = engine::WallClock::SecondsSince(inputTime);
    // Both limits are strict: a swipe exactly at either one is no dash. The dash follows the
    // stick's Value, not the swipe's own direction, so the Value may be zeroed only afterwards.
    if (elapsed < RoboStatic::DashSensorTimer &&
        engine::Vector3::Distance(release, inputPos) > RoboStatic::DashSensorDist)
        if (RoboPlayer* robot = Robot(); robot && !robot->isStop && joyStick)
            robot->Dash({joyStick->Value.x, joyStick->Value.y, 0});
    if (joyStick) joyStick->Value = engine::Vector2::zero();
}

void TouchArea::SetRayCast(bool flag) {
    if (image) image->raycastTarget = flag;
    if (joyStick) joyStick->reset = !flag;
}
