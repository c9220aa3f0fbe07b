// Touches, keys and the input script, driven through the engine's frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/input/wall_clock.h"
#include "engine/core/scene_object.h"
#include "support/engine_fixture.h"

namespace {

using engine::Input;
using engine::InputScript;
using engine::InputSystem;
using engine::TouchPhase;

// Each test plays a script of timed steps, runs frames of a fixed length by hand, then reads what
// Input reports. A step shows in the first frame whose clock has reached its time: with 0.1 s
// frames, a step at 0.15 shows in the second frame.
class InputTest : public korvane_test::EngineTest {
protected:
    // The base fixture is set up first, then the input system is installed. Tests call Install()
    // again to reach the system, and rely on it still holding the script that an earlier call
    // started.
    void SetUp() override {
        EngineTest::SetUp();
        InputSystem::Install();
    }
    // Parses script text that a test expects to be good. A parse error is recorded as a test
    // failure with its message, and an empty script is returned so the caller still has something
    // to play. EXPECT is needed here because ASSERT macros only work in functions that return
    // void.
    static InputScript Script(const std::string& text) {
        std::string error;
        auto script = InputScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script ? *script : *InputScript::Parse("", error);
    }
    // Finger 0's phase and position each frame, as "Phase x,y" ("-" with no touch).
    static std::vector<std::string> FingerEachFrame(int frames, float seconds) {
        // Holds one entry per frame, including frames without a touch, so an expected list checks
        // timing as well as order.
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            Frames(1, seconds);
            if (Input::touchCount() == 0) {
                seen.push_back("-");
                continue;
            }
            // The argument is an index into the current touches, not a finger id. Coordinates are
            // cut to whole numbers below, not rounded, so 299.9 would read as 299.
            const engine::Touch& t = Input::GetTouch(0);
            seen.push_back(std::string(engine::TouchPhaseName(t.phase)) + " " +
                           std::to_string(static_cast<int>(t.position.x)) + "," +
                           std::to_string(static_cast<int>(t.position.y)));
        }
        return seen;
    }
};

TEST_F(InputTest, ScriptedSwipeGoesThroughTheTouchPhases) {
    // Frames of 0.1 s: the first frame's clock reads 0.1.
    InputSystem::Install().PlayScript(Script("0.2 drag 0 100 500 500 500 0.4\n0.9 tap 50 60\n"));
    // The drag covers 400 units in 0.4 s from time 0.2, which is 100 per frame: x is 100 at 0.2,
    // 300 at 0.4 and 500 at 0.6, where it ends. The tap at 0.9 begins in the ninth frame and ends
    // in the tenth.
    EXPECT_EQ(FingerEachFrame(10, 0.1f), (std::vector<std::string>{
                                             "-", "Began 100,500", "Moved 200,500", "Moved 300,500",
                                             "Moved 400,500", "Ended 500,500", "-", "-", "Began 50,60",
                                             "Ended 50,60"}));
    EXPECT_FALSE(InputSystem::Install().scriptPlaying());
}

TEST_F(InputTest, HeldStillTouchIsStationaryAndDeltaIsPerFrame) {
    // The frames fall at 0.1, 0.2, 0.3 and 0.4, so the first three each pick up one step and the
    // fourth has none left.
    InputSystem::Install().PlayScript(Script("0 down 3 10 10\n0.15 move 3 40 10\n0.25 move 3 40 30\n"));
    Frames(1, 0.1f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // Finger 3 is the only touch, so it sits at index 0 while keeping its own id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    Frames(1, 0.1f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2(30, 0));
    Frames(1, 0.1f);
    // The delta counts from the previous frame's position (40,10), not from where the finger went
    // down; otherwise it would be (30,20).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2(0, 20));
    Frames(1, 0.1f);
    // No up step was given, so the finger stays down after the script's last step and is still the
    // primary pointer.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vector2::zero());
    EXPECT_EQ(Input::primaryPointer().id, 3);
    EXPECT_TRUE(Input::primaryPointer().pressed);
}

TEST_F(InputTest, KeysAndMouseButtonsAreDownHeldAndUp) {
    // The three steps at time 0 all land in the first frame, the releases at 0.15 in the second
    // and the Escape press at 0.25 in the third.
    InputSystem::Install().PlayScript(
        Script("0 key-down Space\n0 mouse 7 8\n0 mouse-down 0\n0.15 key-up Space\n0.15 mouse-up 0\n0.25 key Escape"));
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(engine::KeyCode::Space));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::primaryPointer().position, engine::Vector2(7, 8));
    // With no touch down, the primary pointer is the mouse, which has id -1 where a touch would
    // give its finger id.
    EXPECT_EQ(Input::primaryPointer().id, -1);
    Frames(1, 0.1f);
    // The down flag lasts one frame. In the release frame the up flag is set and the key no longer
    // counts as held.
    EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(engine::KeyCode::Space));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A press and release before one frame is down in that frame and up in the next.
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Escape));
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(engine::KeyCode::Escape));
}

TEST_F(InputTest, TypedTextAndTheWheelLastOneFrame) {
    // Spaces around the typed text are dropped but the one inside is kept. Steps that land in the
    // same frame add up: the two texts join in script order, and the scrolls of -1 and -2 give -3.
    InputSystem::Install().PlayScript(Script("0 type  Ace Pilot \n0 type 전투\n0 mouse-scroll 0 -1\n0 mouse-scroll 0 -2"));
    Frames(1, 0.1f);
    EXPECT_EQ(Input::inputString(), "Ace Pilot전투");
    EXPECT_EQ(Input::mouseScrollDelta(), engine::Vector2(0, -3));
    Frames(1, 0.1f);
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mouseScrollDelta(), engine::Vector2::zero());
}

TEST_F(InputTest, ScriptedRunReadsTheWallClockFromFrameTimes) {
    // An empty script is enough to make the wall clock follow frame times. Three frames of 0.25 s
    // then count as 0.75 s, however fast the test really runs.
    InputSystem::Install().PlayScript(Script(""));
    const auto start = engine::WallClock::Now();
    Frames(3, 0.25f);
    EXPECT_NEAR(engine::WallClock::SecondsSince(start), 0.75, 1e-3);
}

// Waits stand the script still until the object appears (or goes); the later steps keep their spacing.
TEST_F(InputTest, ScriptedWaitsHoldTheStepsAfterThemUntilTheObjectAppearsOrGoes) {
    InputSystem::Install().PlayScript(
        Script("0.1 wait Target Panel\n0.25 tap 10 20\n0.35 wait-gone Target Panel\n0.45 tap 30 40\n"));
    // These frames reach 0.5, past both tap times as written, so the lack of touches shows that
    // the first wait holds back everything after it.
    EXPECT_EQ(FingerEachFrame(5, 0.1f), (std::vector<std::string>(5, "-")));
    engine::SceneObject* target = engine::SceneObject::Create("Target Panel");
    target->SetActive(false);
    EXPECT_EQ(FingerEachFrame(2, 0.1f), (std::vector<std::string>(2, "-"))) << "an inactive object is not there";
    target->SetActive(true);
    // The wait was due at 0.1 and is met in the frame at 0.8, which moves later steps by 0.7. The
    // tap goes from 0.25 to 0.95, so it begins in the frame at 1.0, the third here.
    EXPECT_EQ(FingerEachFrame(4, 0.1f), (std::vector<std::string>{"-", "-", "Began 10,20", "Ended 10,20"}));
    EXPECT_EQ(FingerEachFrame(3, 0.1f), (std::vector<std::string>(3, "-")));
    target->SetActive(false);
    // Deactivating the object is enough for wait-gone; it need not be destroyed. The wait ends in
    // the first of these frames, and the tap written 0.1 s after it begins in the next.
    EXPECT_EQ(FingerEachFrame(4, 0.1f), (std::vector<std::string>{"-", "Began 30,40", "Ended 30,40", "-"}));
    EXPECT_FALSE(InputSystem::Install().scriptPlaying());
}

TEST(InputScriptTest, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0.1 down 0 1 2\nsoon tap 1 2", "line 2: expected '<seconds> <event> ...'"},
        {"0.1 jump 1 2", "line 1: unknown event 'jump'"},
        {"# a comment\n0 key Hyper", "line 2: unknown key 'Hyper'"},
        {"0 tap 1", "line 1: 'tap' takes 2 values"},
        {"0 down -1 5 5", "line 1: '-1' is not a finger or button number"},
        {"0 drag 0 1 2 3 4 -1", "line 1: a drag cannot take negative time"},
        {"0 mouse-down 7", "line 1: 'mouse-down' takes a button: 0, 1 or 2"},
        {"0 move 0 nan 5", "line 1: 'nan' is not a number"},
        {"-1 tap 1 2", "line 1: expected '<seconds> <event> ...'"},
        {"1 type   ", "line 1: 'type' takes the text to type"},
        {"1 mouse-scroll 1", "line 1: 'mouse-scroll' takes 2 values"},
        {"1 wait  ", "line 1: 'wait' takes an object's name"},
        {"1 wait-gone", "line 1: 'wait-gone' takes an object's name"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps one case's message from passing for another's.
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // A file that cannot be read gives an error with its path and no line number, since nothing
    // was parsed.
    EXPECT_FALSE(InputScript::Load("/nonexistent/input.txt", error));
    EXPECT_EQ(error, "cannot read /nonexistent/input.txt");
}

}  // namespace
