/*
 * Collects input events as they arrive and applies them in BeginFrame, so what the queries return
 * holds still for the whole frame. The feeding methods only append to a queue; BeginFrame clears
 * the last frame's one-frame facts and then passes the queue through Apply. A finger, button or
 * key goes down or up at most once a frame, and further changes wait, so a quick tap is still seen
 * as a press and then a release. Everything lives in one unlocked static state, so feeding and
 * reading belong on one thread.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace engine {
namespace {

// Paired with the id, this keeps finger 1, mouse button 1 and a key numbered 1 apart.
enum class Channel { Touch, MouseButton, Key };

// MouseMove, Scroll and Typed fill channel and id only as placeholders; Apply handles them before
// looking at either.
struct InputEvent {
    enum Kind { Press, Move, Release, Cancel, MouseMove, Scroll, Typed } kind;
    Channel channel;
    int id;  // finger, button or key
    Vector2 position{};  // or the wheel's turn
    std::string text{};  // typed
};

// The held members last until a release, while the down and up members, scrollDelta and typed
// describe one frame only. waiting holds what is fed between frames and what a frame had to put
// off.
struct InputState {
    std::vector<InputEvent> waiting;
    std::vector<Touch> touches;
    Vector2 mousePosition;
    bool mousePresent = false;
    std::array<bool, 3> buttonsHeld{}, buttonsDown{}, buttonsUp{};
    std::set<int> keysHeld, keysDown, keysUp;
    Vector2 scrollDelta;
    std::string typed;
};

InputState& State() {
    static InputState state;
    return state;
}

// The pointer goes into the touches vector, so adding or removing a touch makes it invalid.
Touch* FindTouch(int fingerId) {
    auto& touches = State().touches;
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches.end() ? nullptr : &*it;
}

// Apply indexes the button arrays unchecked and relies on SetMouseButton having turned away other
// numbers.
bool ValidButton(int button) { return button >= 0 && button < 3; }

// Applies one event; false when it must wait for the next frame (its finger, button or key already
// changed state in this one).
bool Apply(const InputEvent& e, std::set<std::pair<Channel, int>>& changed) {
    InputState& s = State();
    if (e.kind == InputEvent::MouseMove) {
        s.mousePosition = e.position;
        s.mousePresent = true;
        return true;
    }
    if (e.kind == InputEvent::Scroll) {
        s.scrollDelta += e.position;
        return true;
    }
    if (e.kind == InputEvent::Typed) {
        s.typed += e.text;
        return true;
    }
    const auto channel = std::make_pair(e.channel, e.id);
    if (changed.count(channel)) return false;
    switch (e.channel) {
        case Channel::Touch: {
            Touch* touch = FindTouch(e.id);
            if (e.kind == InputEvent::Press) {
                if (touch) return true;  // already down: nothing new
                s.touches.push_back({e.id, e.position, Vector2::zero(), TouchPhase::Began});
                changed.insert(channel);
                return true;
            }
            if (!touch) return true;  // a finger that is not down
            // A cancel carries no position, so the touch keeps its last one.
            if (e.kind != InputEvent::Cancel) {
                // Several moves in a frame add up: from x = 10 to 12 and then 15 gives a delta of
                // 5. A move after a press waits a frame, so a Began touch shows its starting
                // position and a zero delta.
                touch->deltaPosition += e.position - touch->position;
                touch->position = e.position;
            }
            if (e.kind == InputEvent::Move) {
                if (!(touch->deltaPosition == Vector2::zero())) touch->phase = TouchPhase::Moved;
            } else {
                // The touch stays listed with this phase until the next BeginFrame, so the end can
                // be seen for one frame.
                touch->phase = e.kind == InputEvent::Cancel ? TouchPhase::Canceled : TouchPhase::Ended;
                changed.insert(channel);
            }
            return true;
        }
        case Channel::MouseButton: {
            const bool down = e.kind == InputEvent::Press;
            // A repeated press or release changes nothing, and does not use up the button's one
            // change for this frame.
            if (s.buttonsHeld[e.id] == down) return true;
            s.buttonsHeld[e.id] = down;
            (down ? s.buttonsDown : s.buttonsUp)[e.id] = true;
            changed.insert(channel);
            return true;
        }
        case Channel::Key: {
            const bool down = e.kind == InputEvent::Press;
            // A set counts 0 or 1, so this catches a key already in the wanted state, such as the
            // presses of keyboard auto-repeat.
            if (s.keysHeld.count(e.id) == (down ? 1u : 0u)) return true;
            if (down) {
                s.keysHeld.insert(e.id);
                s.keysDown.insert(e.id);
            } else {
                s.keysHeld.erase(e.id);
                s.keysUp.insert(e.id);
            }
            changed.insert(channel);
            return true;
        }
    }
    return true;
}

void Feed(InputEvent e) { State().waiting.push_back(e); }

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

namespace {
struct NamedKey {
    const char* name;
    KeyCode key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},           {"Return", KeyCode::Return},
    {"Escape", KeyCode::Escape},       {"Space", KeyCode::Space},       {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow}, {"RightArrow", KeyCode::RightArrow}, {"LeftArrow", KeyCode::LeftArrow},
};
}  // namespace

// Letters of either case give the same key, with the lower-case character as its code: 'A' and 'a'
// both give 97. An empty or unknown name gives nullopt.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) return k.key;
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c);
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
    }
    return std::nullopt;
}

// Letters come back in upper case, which KeyCodeFromName reads again. "None", for other keys, is
// not a name it accepts.
std::string KeyCodeName(KeyCode key) {
    for (const NamedKey& k : kNamedKeys)
        if (key == k.key) return k.name;
    const int c = static_cast<int>(key);
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c >= '0' && c <= '9') return std::string(1, static_cast<char>(c));
    return "None";
}

int Input::touchCount() { return static_cast<int>(State().touches.size()); }
// at() throws std::out_of_range for a bad index, and a negative one turns into a huge size_t and
// throws too.
const Touch& Input::GetTouch(int index) { return State().touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& Input::touches() { return State().touches; }

// The touch listed longest wins over the mouse. In its last frame it is still returned, with
// pressed false, so a caller sees the release before another finger or the mouse takes over. The
// mouse has id -1.
PrimaryPointer Input::primaryPointer() {
    const InputState& s = State();
    if (!s.touches.empty()) {
        const Touch& t = s.touches.front();
        const bool pressed = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        return {true, t.fingerId, t.position, pressed};
    }
    return {s.mousePresent, -1, s.mousePosition, s.buttonsHeld[0]};
}

Vector2 Input::mousePosition() { return State().mousePosition; }
bool Input::mousePresent() { return State().mousePresent; }
// The check comes first, so a number outside 0 to 2 answers false without touching the array.
bool Input::GetMouseButton(int button) { return ValidButton(button) && State().buttonsHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && State().buttonsDown[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && State().buttonsUp[button]; }
Vector2 Input::mouseScrollDelta() { return State().scrollDelta; }
const std::string& Input::inputString() { return State().typed; }
bool Input::GetKey(KeyCode key) { return State().keysHeld.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyDown(KeyCode key) { return State().keysDown.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyUp(KeyCode key) { return State().keysUp.count(static_cast<int>(key)) > 0; }

void Input::PressTouch(int fingerId, Vector2 position) {
    Feed({InputEvent::Press, Channel::Touch, fingerId, position});
}
void Input::MoveTouch(int fingerId, Vector2 position) { Feed({InputEvent::Move, Channel::Touch, fingerId, position}); }
void Input::ReleaseTouch(int fingerId, Vector2 position) {
    Feed({InputEvent::Release, Channel::Touch, fingerId, position});
}
void Input::CancelTouch(int fingerId) { Feed({InputEvent::Cancel, Channel::Touch, fingerId, {}}); }
// No button is meant by the 0 here; the wheel and typed text pass a 0 in the same way.
void Input::MoveMouse(Vector2 position) { Feed({InputEvent::MouseMove, Channel::MouseButton, 0, position}); }
void Input::ScrollMouse(Vector2 delta) { Feed({InputEvent::Scroll, Channel::MouseButton, 0, delta}); }
void Input::TypeText(std::string_view text) {
    if (!text.empty()) Feed({InputEvent::Typed, Channel::Key, 0, {}, std::string(text)});
}
void Input::SetMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    Feed({down ? InputEvent::Press : InputEvent::Release, Channel::MouseButton, button, {}});
}
void Input::SetKey(KeyCode key, bool down) {
    Feed({down ? InputEvent::Press : InputEvent::Release, Channel::Key, static_cast<int>(key), {}});
}

// Runs once a frame, before anything reads the input; until then fed events are invisible.
void Input::BeginFrame() {
    InputState& s = State();
    // Finished touches must go before the loop below, which would turn them into Stationary ones
    // that stay down.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero();
    }
    s.buttonsDown.fill(false);
    s.buttonsUp.fill(false);
    s.keysDown.clear();
    s.keysUp.clear();
    s.scrollDelta = Vector2::zero();
    s.typed.clear();

    // Taken out first, because the loop puts postponed events back into s.waiting for the next
    // frame.
    std::vector<InputEvent> events = std::move(s.waiting);
    s.waiting.clear();
    std::set<std::pair<Channel, int>> changed;
    std::set<std::pair<Channel, int>> deferred;
    for (const InputEvent& e : events) {
        // Once one event of a finger, button or key waits, the later ones wait behind it.
        const auto channel = std::make_pair(e.channel, e.id);
        // Press, release and press of one key in a single batch take three frames, one change
        // each, in order. Mouse moves, the wheel and text are not held back, even while a button's
        // events wait.
        const bool positional = e.kind == InputEvent::MouseMove || e.kind == InputEvent::Scroll || e.kind == InputEvent::Typed;
        if (!positional && deferred.count(channel)) {
            s.waiting.push_back(e);
        } else if (!Apply(e, changed)) {
            deferred.insert(channel);
            s.waiting.push_back(e);
        }
    }
}

// Drops queued events and held states alike, so nothing held before is reported as going up.
void Input::Clear() { State() = InputState(); }

}  // namespace engine
