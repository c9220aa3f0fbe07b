#pragma once
// The lobby's shared pilot-portrait camera: it renders one pilot's animated portrait into a texture that
// interface images show. The pilot screen keeps it (UIPilot::Live2DCamera); whoever needs a portrait and
// finds none there makes one with Create. The portrait renderer is built with the pilot screen; until then
// its three operations go through the hooks below, and unset they do what a camera without portraits does.
#include <functional>
#include <string>

#include "engine/core/behaviour.h"

class Live2DCamera : public engine::Behaviour {
    KORVANE_COMPONENT(Live2DCamera, engine::Behaviour)

public:
    struct Hooks {
        std::function<Live2DCamera*()> create;
        std::function<bool(Live2DCamera& camera, const std::string& pilotName)> loadPilotLive2D;
        std::function<std::string(const Live2DCamera& camera)> getRenderTarget;
    };
    inline static Hooks hooks;

    // A new portrait camera; unset, an object "Live2DCamera" holding a camera that has no portraits.
    static Live2DCamera* Create();
    // True when that pilot's portrait was loaded; false when none exists (the current one stays).
    bool Load_PilotLive2D(const std::string& pilotName);
    // The texture the camera renders into.
    std::string GetRenderTarget() const;
};
