#include "engine/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

#if defined(__SANITIZE_ADDRESS__)
// The window library opens a desktop bus connection with its video subsystem and, in this version, never
// shuts the bus library down; what that library keeps to the end is its own, not a leak of the game's.
// Mesa's software OpenGL (the drawing tests' virtual display) keeps its compiler's allocations to the end
// too; its driver is held loaded so those are reported under its own name, not as an unknown module.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libLLVM\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libglapi.so\n";
}
#include <dlfcn.h>
#define KORVANE_KEEP_GL_DRIVER_LOADED 1
#endif

namespace engine {

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string videoDriver;
    bool leftButtonDown = false;
};

namespace {

// The finger the left mouse button stands for.
constexpr int kMouseFinger = 0;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Lets the video subsystem go, and the whole library with what it set up on the side (its desktop bus
// connection) once nothing else of it is in use.
void QuitVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& whyNot) {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        whyNot = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = std::string("no window: ") + SDL_GetError();
        if (SDL_WasInit(0) == 0) SDL_Quit();
        return nullptr;
    }
    // Without a reachable display the library falls back to drivers that show nothing.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver.empty() || driver == "offscreen" || driver == "dummy") {
        whyNot = "no display: the window library found only its \"" + driver + "\" video driver";
        QuitVideo();
        return nullptr;
    }
    auto window = std::unique_ptr<Window>(new Window());
    window->state_ = std::make_unique<State>();
    window->state_->videoDriver = driver;
#if defined(KORVANE_KEEP_GL_DRIVER_LOADED)
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
        dlopen(driver, RTLD_LAZY | RTLD_NODELETE);
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window->state_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                              height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->state_->window) {
        whyNot = std::string("no window: ") + SDL_GetError();
        return nullptr;  // the destructor lets the video subsystem go
    }
    window->state_->context = SDL_GL_CreateContext(window->state_->window);
    if (!window->state_->context) {
        whyNot = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // The frame loop paces itself; waiting for the display's refresh would only slow fixed-count runs.
    SDL_GL_SetSwapInterval(0);
    return window;
}

const std::string& Window::videoDriver() const { return state_->videoDriver; }

Window::~Window() {
    if (state_->context) SDL_GL_DeleteContext(state_->context);
    if (state_->window) SDL_DestroyWindow(state_->window);
    QuitVideo();
}

namespace {

std::optional<KeyCode> KeyFromSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_AC_BACK: return KeyCode::Escape;  // a device's back key
        default: break;
    }
    // Letters, digits and the named control keys share their character codes with ours.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9) || key == SDLK_ESCAPE ||
        key == SDLK_RETURN || key == SDLK_SPACE || key == SDLK_BACKSPACE || key == SDLK_TAB)
        return static_cast<KeyCode>(key);
    return std::nullopt;
}

}  // namespace

// Window events become the application's quit, focus and pause, and Input's touches, mouse and keys
// (positions turned to pixels from the bottom-left corner).
Vector2 Window::size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(state_->window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

bool Window::PumpEvents() {
    SDL_Event event;
    bool open = true;
    int width = 0, height = 0;
    SDL_GetWindowSize(state_->window, &width, &height);
    auto flip = [&](float x, float y) { return Vector2(x, static_cast<float>(height) - y); };
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
        switch (event.type) {
            case SDL_MOUSEMOTION: {
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                const Vector2 at = flip(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                Input::MoveMouse(at);
                if (state_->leftButtonDown) Input::MoveTouch(kMouseFinger, at);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (event.button.which == SDL_TOUCH_MOUSEID) break;
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                const Vector2 at = flip(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                Input::MoveMouse(at);
                // The game is played by touch: the left button is a finger on the screen.
                if (event.button.button == SDL_BUTTON_LEFT) {
                    if (down && !state_->leftButtonDown) Input::PressTouch(kMouseFinger, at);
                    if (!down && state_->leftButtonDown) Input::ReleaseTouch(kMouseFinger, at);
                    state_->leftButtonDown = down;
                } else if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
                    Input::SetMouseButton(event.button.button == SDL_BUTTON_RIGHT ? 1 : 2, down);
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                if (event.wheel.which != SDL_TOUCH_MOUSEID)
                    Input::ScrollMouse({static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int finger = static_cast<int>(event.tfinger.fingerId & 0x7FFFFFFF);
                const Vector2 at = flip(event.tfinger.x * static_cast<float>(width), event.tfinger.y * static_cast<float>(height));
                if (event.type == SDL_FINGERDOWN) Input::PressTouch(finger, at);
                if (event.type == SDL_FINGERMOTION) Input::MoveTouch(finger, at);
                if (event.type == SDL_FINGERUP) Input::ReleaseTouch(finger, at);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.repeat) break;
                if (auto key = KeyFromSdl(event.key.keysym.sym)) Input::SetKey(*key, event.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT: Input::TypeText(event.text.text); break;
            default: break;
        }
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocus(true);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocus(false);
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) Application::SetPaused(true);
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) Application::SetPaused(false);
        }
    }
    return open;
}

Vector2 Window::drawableSize() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state_->window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void* Window::GlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void Window::Present() { SDL_GL_SwapWindow(state_->window); }

}  // namespace engine
