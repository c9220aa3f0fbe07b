#pragma once
// Touches, mouse and keys as the game reads them: fixed for a frame, taken at the frame's input stage from
// the events that back ends (the window, an input script) fed since the frame before.
//
// A touch is Began in the frame it went down, then Moved or Stationary each frame, Ended or Canceled in
// the frame it went up, and gone the frame after. A touch that goes down and up before a frame still shows
// Began in one frame and Ended in the next: a finger's events that would give it two phases in one frame
// wait for the next frame. Positions are screen pixels, from the bottom-left corner, Y up.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the frame before
    TouchPhase phase = TouchPhase::Began;
};

// Keys by their character where they have one ('a' to 'z', '0' to '9'); Escape is the device back key.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
};
// "Escape", "Return", "Space", "Backspace", "Tab", "UpArrow"..., "A" to "Z", "0" to "9".
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string KeyCodeName(KeyCode key);

// The pointer that drives the interface: the first touch, or else the mouse with its left button.
struct PrimaryPointer {
    bool present = false;  // a touch is down, or there is a mouse
    int id = -1;           // the finger id; -1 for the mouse
    Vector2 position;
    bool pressed = false;
};

class Input {
public:
    // ---- this frame's state ----
    static int touchCount();
    static const Touch& GetTouch(int index);  // 0 <= index < touchCount()
    static const std::vector<Touch>& touches();
    static PrimaryPointer primaryPointer();
    static Vector2 mousePosition();
    static bool mousePresent();
    static bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();  // this frame's wheel turn; y up is away from the player
    // The text typed this frame, UTF-8 (for the focused text field).
    static const std::string& inputString();
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // ---- fed by back ends between frames ----
    static void PressTouch(int fingerId, Vector2 position);
    static void MoveTouch(int fingerId, Vector2 position);
    static void ReleaseTouch(int fingerId, Vector2 position);
    static void CancelTouch(int fingerId);
    static void MoveMouse(Vector2 position);
    static void SetMouseButton(int button, bool down);
    static void SetKey(KeyCode key, bool down);
    static void ScrollMouse(Vector2 delta);
    static void TypeText(std::string_view text);

    // Takes the events fed so far into this frame's state (the input system does it each frame).
    static void BeginFrame();
    // Forgets every touch, button, key and waiting event.
    static void Clear();
};

}  // namespace engine
