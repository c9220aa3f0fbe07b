// The stick and the swipe: the pad's radius, a tap, the knob held on the rim, the direction of the last
// drag, the dash test on the wall clock (injected here), the stopped robot, Value cleared after every
// drag, and a pause in the middle of a drag.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/input/wall_clock.h"
#include "engine/ui/pointer_events.h"
#include "game/battle_ui/battle_doubles.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/joy_stick_ctrl.h"
#include "game/battle_ui/touch_area.h"
#include "game/data/robo_static.h"
#include "game/robot/robo_player.h"

namespace {

using engine::PointerEvent;
using engine::Vector2;
using engine::Vector3;
using engine::WallClock;

class BattleInputTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        BattleUiTest::SetUp();
        // The clock reads the fixture's now, so a swipe lasts just as long as the test says,
        // however slowly the test itself runs.
        WallClock::SetSource([this] { return now; });
        RoboStatic::SetDashSensor(0.5f);  // 0.2 s, 11 units
        robot = engine::SceneObject::Create("Robot")->AddComponent<korvane_test::DashRecorder>();
        driver->RoboPlayer = robot;
        engine::RectTransform* surface = Rect("TouchArea", safeArea);
        touch = surface->sceneObject()->AddComponent<TouchArea>();
        touch->image = surface->sceneObject()->AddComponent<engine::Image>();
        pad = Rect("Pad", surface);
        pad->SetAnchorMin({0.5f, 0.5f});
        pad->SetAnchorMax({0.5f, 0.5f});
        // An odd width shows the whole-unit halving: 101 / 2 gives a radius of 50.
        pad->SetSizeDelta({101, 101});
        engine::RectTransform* knob = Rect("Knob", pad);
        knob->SetAnchorMin({0.5f, 0.5f});
        knob->SetAnchorMax({0.5f, 0.5f});
        knob->SetSizeDelta({40, 40});
        arrow = Rect("Arrow", knob);
        stick = knob->sceneObject()->AddComponent<JoyStickCtrl>();
        stick->arrow = arrow;
        touch->joyStick = stick;
        // The links between the touch area, the stick and the arrow are set before this frame, in
        // which the start steps run.
        Frames(1);
    }
    void TearDown() override {
        // The source captures this fixture, so it is taken out before the fixture goes away.
        WallClock::SetSource(nullptr);
        BattleUiTest::TearDown();
    }
    static PointerEvent At(Vector2 pixels) {
        PointerEvent event;
        event.position = pixels;
        return event;
    }
    // The interface world point of a screen pixel, as the touch surface sees it.
    static Vector3 World(Vector2 pixels) {
        return UtilityTool::Get().GetScreenInputPosition({pixels.x, pixels.y, 0});
    }
    // Pixels per interface world unit along x, and per unit of the pad's own space.
    static float PixelsPerUnit() { return 1 / (World({1001, 960}).x - World({1000, 960}).x); }
    float PixelsPerPadUnit() const { return PixelsPerUnit() * pad->lossyScale().x; }
    Vector2 KnobOffset() const {
        return {stick->transform()->localPosition().x, stick->transform()->localPosition().y};
    }
    bool PadShown() const { return pad->sceneObject()->activeSelf(); }

    // A whole swipe: down, begin, drags through the points, released at the last point (or at release)
    // after the time it took, up.
    void Swipe(Vector2 from, const std::vector<Vector2>& through, std::chrono::nanoseconds took,
               std::optional<Vector2> release = std::nullopt) {
        PointerEvent down = At(from);
        touch->OnPointerDown(down);
        touch->OnBeginDrag(down);
        for (Vector2 p : through) {
            PointerEvent drag = At(p);
            touch->OnDrag(drag);
        }
        // The direction is read before OnEndDrag, which clears Value. The clock moves on just
        // before the release, so all of the swipe's time lies between the touch down and
        // OnEndDrag.
        lastDragValue = stick->Value;
        now += took;
        // An explicit release point comes first, then the last point dragged through, then the
        // start for a swipe with no drags.
        PointerEvent end = At(release ? *release : through.empty() ? from : through.back());
        touch->OnEndDrag(end);
        touch->OnPointerUp(end);
    }

    // The start time is arbitrary, as the dash test uses the time between two readings.
    WallClock::TimePoint now = WallClock::TimePoint(std::chrono::seconds(1'800'000'000));
    korvane_test::DashRecorder* robot = nullptr;
    TouchArea* touch = nullptr;
    engine::RectTransform* pad = nullptr;
    engine::RectTransform* arrow = nullptr;
    JoyStickCtrl* stick = nullptr;
    Vector2 lastDragValue;
};

TEST_F(BattleInputTest, ThePadsRadiusIsHalfItsWidthInWholeUnitsAndItStartsHidden) {
    EXPECT_EQ(stick->limit, 50);
    EXPECT_FALSE(PadShown());
    EXPECT_EQ(stick->parentTransform.get(), pad);
}

TEST_F(BattleInputTest, ATapShowsAndHidesThePadAndLeavesValue) {
    const Vector2 centre{540, 960};
    PointerEvent down = At(centre);
    touch->OnPointerDown(down);
    EXPECT_TRUE(PadShown());
    EXPECT_NEAR(Vector3::Distance(pad->position(), World(centre)), 0, 1e-4f);
    EXPECT_EQ(KnobOffset(), Vector2::zero()) << "the knob stays centred";
    touch->OnPointerUp(down);
    EXPECT_FALSE(PadShown());
    EXPECT_EQ(stick->Value, Vector2::zero());
}

// Offsets beyond the radius of 50 are cut back along their own direction. (300, -400) is 500 long,
// so the unit direction is (0.6, -0.8) and the knob stands at 50 times that, (30, -40). The arrow
// points up at 0 degrees, which puts its angle at atan2(-0.8, 0.6) - 90 = -143.13. An offset of
// zero must give zero, not the NaN of a division by its length.
TEST_F(BattleInputTest, DragsGiveAUnitDirectionAndTheKnobStaysInsideThePad) {
    const float px = PixelsPerPadUnit();
    const Vector2 centre{540, 960};
    const struct {
        const char* what;
        Vector2 offset;  // pad units
        Vector2 knob;
        Vector2 value;
        float arrowZ;  // degrees
    } cases[] = {
        {"inside, up", {0, 20}, {0, 20}, {0, 1}, 0},
        {"inside, right", {30, 0}, {30, 0}, {1, 0}, -90},
        {"past the rim, left", {-400, 0}, {-50, 0}, {-1, 0}, 90},
        {"past the rim, diagonal", {300, -400}, {30, -40}, {0.6f, -0.8f}, -143.1301f},
        {"on the centre", {0, 0}, {0, 0}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PointerEvent down = At(centre);
        touch->OnPointerDown(down);
        PointerEvent drag = At(centre + c.offset * px);
        touch->OnDrag(drag);
        EXPECT_NEAR(KnobOffset().x, c.knob.x, 1e-2f);
        EXPECT_NEAR(KnobOffset().y, c.knob.y, 1e-2f);
        EXPECT_NEAR(stick->Value.x, c.value.x, 1e-4f);
        EXPECT_NEAR(stick->Value.y, c.value.y, 1e-4f);
        EXPECT_FALSE(std::isnan(stick->Value.x) || std::isnan(stick->Value.y));
        float z = arrow->localEulerAngles().z;
        // Euler angles are read here as 0 to 360, so 270 is turned into the -90 that the table
        // holds.
        if (z > 180) z -= 360;
        // A zero direction has no angle, so the arrow is not checked on the centre.
        if (c.value != Vector2::zero()) {
            EXPECT_NEAR(z, c.arrowZ, 1e-2f);
        }
        touch->OnPointerUp(drag);
        EXPECT_EQ(KnobOffset(), Vector2::zero());
    }
}

TEST_F(BattleInputTest, ASwipeDashesOnlyWhenQuickLongAndTheRobotCanMove) {
    const float px = PixelsPerUnit();
    // Rounding up keeps the converted time from falling just under the timer, which would turn the
    // row that lasts exactly as long into a dash.
    const auto timer = std::chrono::ceil<std::chrono::nanoseconds>(
        std::chrono::duration<double>(RoboStatic::DashSensorTimer));
    const float dist = RoboStatic::DashSensorDist;
    ASSERT_FLOAT_EQ(dist, 11);
    const Vector2 start{540, 960};
    // The rows lie on either side of both limits: 12 and 10 units around the distance of 11, and
    // half, exactly and three times the timer. A swipe must be shorter than the timer and longer
    // than the distance, and equality fails on both.
    const struct {
        const char* what;
        std::vector<Vector2> through;  // pixels
        std::chrono::nanoseconds took;
        bool stopped;
        std::optional<Vector3> dash;
        std::optional<Vector2> release = std::nullopt;
    } cases[] = {
        {"quick and long", {start + Vector2(0, 12) * px}, timer / 2, false, Vector3(0, 1, 0)},
        {"as long as the timer", {start + Vector2(0, 12) * px}, timer, false, std::nullopt},
        {"slower", {start + Vector2(0, 12) * px}, timer * 3, false, std::nullopt},
        {"too short", {start + Vector2(0, 10) * px}, timer / 2, false, std::nullopt},
        {"robot stopped", {start + Vector2(0, 12) * px}, timer / 2, true, std::nullopt},
        // Along the last drag's direction, not from the start to the release.
        {"a hook",
         {start + Vector2(0, 3) * px, start + Vector2(3, 0) * px},
         timer / 2,
         false,
         Vector3(1, 0, 0),
         start + Vector2(0, 12) * px},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        robot->dashes.clear();
        robot->isStop = c.stopped;
        Swipe(start, c.through, c.took, c.release);
        if (c.dash) {
            ASSERT_EQ(robot->dashes.size(), 1u);
            // Dash must receive the stick's last Value unchanged, hence the tight tolerance. The
            // wider one below compares the same vector with the direction the row intends.
            EXPECT_NEAR(robot->dashes[0].x, lastDragValue.x, 1e-6f);
            EXPECT_NEAR(robot->dashes[0].y, lastDragValue.y, 1e-6f);
            EXPECT_NEAR(robot->dashes[0].x, c.dash->x, 0.1f);
            EXPECT_NEAR(robot->dashes[0].y, c.dash->y, 0.1f);
            EXPECT_EQ(robot->dashes[0].z, 0);
        } else {
            EXPECT_TRUE(robot->dashes.empty());
        }
        EXPECT_EQ(stick->Value, Vector2::zero()) << "every drag's end clears the stick";
    }
    // A swipe exactly as long as the dash distance does not dash either.
    robot->isStop = false;
    robot->dashes.clear();
    const Vector2 release = start + Vector2(0, 12) * px;
    // The limit is measured with the same conversion of the same two points, so the swipe's length
    // equals it exactly and the test shows that the distance has to be exceeded.
    RoboStatic::DashSensorDist = Vector3::Distance(World(release), World(start));
    Swipe(start, {release}, timer / 2);
    EXPECT_TRUE(robot->dashes.empty());
}

TEST_F(BattleInputTest, TheRobotIsFetchedAgainWhenMissing) {
    touch->roboPlayer = nullptr;
    const float px = PixelsPerUnit();
    // 50 ms and 12 units pass both dash tests, so the missing robot is what could still stop the
    // dash.
    Swipe({540, 960}, {Vector2(540, 960) + Vector2(-12, 0) * px}, std::chrono::milliseconds(50));
    EXPECT_EQ(robot->dashes.size(), 1u);
    EXPECT_EQ(touch->roboPlayer.get(), robot);
}

TEST_F(BattleInputTest, APauseInTheMiddleOfADragOnlyClearsTheStick) {
    const float px = PixelsPerPadUnit();
    const Vector2 centre{540, 960};
    PointerEvent down = At(centre);
    touch->OnPointerDown(down);
    PointerEvent drag = At(centre + Vector2(20, 0) * px);
    touch->OnDrag(drag);
    ASSERT_NE(stick->Value, Vector2::zero());
    touch->SetRayCast(false);
    EXPECT_FALSE(touch->image->raycastTarget);
    EXPECT_TRUE(stick->reset);
    // The finger is still down, so a drag can still arrive after the pause. While reset is set it
    // must not move the knob or show the pad.
    PointerEvent more = At(centre + Vector2(0, 30) * px);
    touch->OnDrag(more);
    EXPECT_FALSE(PadShown());
    EXPECT_EQ(stick->Value, Vector2::zero());
    EXPECT_EQ(KnobOffset(), Vector2::zero());
    // Resuming lets touches in again; the next touch down clears reset.
    touch->SetRayCast(true);
    EXPECT_TRUE(touch->image->raycastTarget);
    EXPECT_FALSE(stick->reset);
    stick->reset = true;  // as a stage load leaves it
    touch->OnPointerDown(down);
    EXPECT_FALSE(stick->reset);
    // The drag to the right works again, which shows that clearing reset is enough to free the
    // stick.
    touch->OnDrag(drag);
    EXPECT_NEAR(stick->Value.x, 1, 1e-4f);
}

}  // namespace
