#pragma once
// The desktop window: opened only when the game runs with a display. It turns the window's events into
// the application's quit, focus and pause events and shows each finished frame.
#include <memory>
#include <string>

namespace engine {

class Window {
public:
    // nullptr (logged) when no window can be opened.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height);
    ~Window();

    // Handles pending window events; returns false once the window was closed.
    bool PumpEvents();
    // Shows the frame that was drawn.
    void Present();

private:
    Window() = default;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
