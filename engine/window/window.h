#pragma once
// The desktop window with an OpenGL 3.3 core context: opened only when the game runs with a display. It
// turns the window's events into the application's quit, focus and pause events and Input's touches
// (the left mouse button is finger 0), mouse and keys, and shows each finished frame.
#include <memory>
#include <string>

#include "engine/math/vector2.h"

namespace engine {

class Window {
public:
    // nullptr, with the reason in whyNot, when no window can be opened: no display (neither DISPLAY nor
    // WAYLAND_DISPLAY is set, or the window library found only its off-screen or dummy driver), no OpenGL
    // 3.3 core context, or the window library failed.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& whyNot);
    ~Window();

    // The window library's video driver ("x11", "wayland", ...).
    const std::string& videoDriver() const;
    // The window's size in the pixels its pointer positions are given in.
    Vector2 size() const;
    // The size of the picture drawn into it, in pixels (larger than size() on a high-density screen).
    Vector2 drawableSize() const;
    // Finds an OpenGL function of the window's context.
    static void* GlFunction(const char* name);

    // Handles pending window events; returns false once the window was closed.
    bool PumpEvents();
    // Shows the frame that was drawn (swaps the context's buffers).
    void Present();

private:
    Window() = default;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
