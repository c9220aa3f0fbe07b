#pragma once
// The battle's full-screen touch surface. It hands touches and drags to the stick and, at the end of a
// drag, dashes the robot on a short fast swipe. The swipe is timed on the wall clock, so a paused or
// slowed game does not change the test.
#include "engine/core/behaviour.h"
#include "engine/input/wall_clock.h"
#include "engine/math/vector3.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

class JoyStickCtrl;
class RoboPlayer;

class TouchArea : public engine::Behaviour,
                  public engine::PointerDownHandler,
                  public engine::PointerUpHandler,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler {
    KORVANE_COMPONENT(TouchArea, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<TouchArea>& f);

    engine::Ref<JoyStickCtrl> joyStick;
    engine::Ref<engine::Image> image;  // takes the touches while its raycast-target flag is set
    engine::Ref<RoboPlayer> roboPlayer;
    engine::Vector3 inputPos;
    engine::WallClock::TimePoint inputTime = engine::WallClock::Now();

    void OnPointerDown(engine::PointerEvent& event) override;
    void OnPointerUp(engine::PointerEvent& event) override;
    void OnBeginDrag(engine::PointerEvent& event) override;
    void OnDrag(engine::PointerEvent& event) override;
    void OnEndDrag(engine::PointerEvent& event) override;

    // Touches arrive while flag is set; while it is clear a drag under way only clears the stick.
    void SetRayCast(bool flag);

protected:
    void OnStart() override;

private:
    RoboPlayer* Robot();
};
