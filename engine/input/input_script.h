#pragma once
// Input from a script, for tests and for playing a run without a window: timed touches, drags, mouse and
// key presses, one a line, times in seconds of real (unscaled) time from when the script starts:
//
//   # comment
//   0.5  down 0 540 400              finger 0 goes down at (540, 400)
//   0.6  move 0 600 400
//   0.7  up 0 600 400                (also: cancel 0)
//   1.0  tap 540 960                 finger 0 down and up
//   1.5  drag 0 100 200 500 200 0.25 finger 0 down at the first point, moved each frame along the line,
//                                    up at the second point 0.25 s later
//   2.0  key Escape                  pressed and released (also: key-down NAME, key-up NAME)
//   3.0  mouse 100 100               the mouse moves (also: mouse-down BUTTON, mouse-up BUTTON)
//   3.5  mouse-scroll 0 -1           the wheel turns one step towards the player
//   4.0  type Ace Pilot              the rest of the line is typed (UTF-8; no '#' in it)
//   5.0  wait UINickname             the script stands still until an active object of that name (the
//                                    rest of the line) exists; later times count on from when it appeared
//   6.0  wait-gone LoadingPanel      the same, until no active object of that name is left
//
// Positions are screen pixels from the bottom-left corner. Lines may come in any order of time.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace engine {

class InputScript {
public:
    // nullopt, with "line N: why" in error, for a script with any bad line.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string& error);

    // Feeds Input every event due by `elapsedSeconds` that was not fed yet, and moves running drags.
    void FeedUntil(double elapsedSeconds);
    bool finished() const;
    // Whether a "wait" step stands still now, its object not there (a "wait-gone" step: still there).
    bool waiting() const { return waitingSince_ >= 0; }

private:
    struct Step {
        enum Kind { Down, Move, Up, Cancel, Tap, Drag, Key, KeyDown, KeyUp, Mouse, MouseDown, MouseUp, Scroll, Type, Wait, WaitGone } kind;
        double time = 0;
        int id = 0;  // finger or button
        KeyCode key = KeyCode::None;
        Vector2 from, to;
        double duration = 0;
        std::string text;
    };
    static std::optional<Step> ParseLine(std::string_view line, std::string& error);
    void Start(const Step& step);

    std::vector<Step> steps_;  // by time
    size_t next_ = 0;
    std::vector<Step> drags_;  // started, not yet up
    double stoodStill_ = 0;     // seconds the script waited for objects, taken off the elapsed time
    double waitingSince_ = -1;  // when the running wait began; negative while none runs
};

}  // namespace engine
