#include "engine/window/window.h"

#include <SDL.h>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogWarning(std::string("No window: ") + SDL_GetError());
        return nullptr;
    }
    auto window = std::unique_ptr<Window>(new Window());
    window->state_ = std::make_unique<State>();
    window->state_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                              height, SDL_WINDOW_RESIZABLE);
    if (!window->state_->window) {
        Debug::LogWarning(std::string("No window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->state_->renderer = SDL_CreateRenderer(window->state_->window, -1, 0);
    return window;
}

Window::~Window() {
    if (state_->renderer) SDL_DestroyRenderer(state_->renderer);
    if (state_->window) SDL_DestroyWindow(state_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::PumpEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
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
