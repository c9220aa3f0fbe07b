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
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace engine {

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string videoDriver;
};

namespace {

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
    window->state_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                              height, SDL_WINDOW_RESIZABLE);
    if (!window->state_->window) {
        whyNot = std::string("no window: ") + SDL_GetError();
        return nullptr;  // the destructor lets the video subsystem go
    }
    window->state_->renderer = SDL_CreateRenderer(window->state_->window, -1, 0);
    return window;
}

const std::string& Window::videoDriver() const { return state_->videoDriver; }

Window::~Window() {
    if (state_->renderer) SDL_DestroyRenderer(state_->renderer);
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
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID)
                    Input::MoveMouse(flip(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (event.button.which == SDL_TOUCH_MOUSEID) break;
                const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                                   : event.button.button == SDL_BUTTON_RIGHT ? 1
                                   : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                              : -1;
                Input::MoveMouse(flip(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
                if (button >= 0) Input::SetMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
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

void Window::Present() {
    if (!state_->renderer) return;
    SDL_SetRenderDrawColor(state_->renderer, 18, 20, 28, 255);
    SDL_RenderClear(state_->renderer);
    SDL_RenderPresent(state_->renderer);
}

}  // namespace engine
