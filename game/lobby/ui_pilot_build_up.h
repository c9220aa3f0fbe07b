#pragma once
// The pilot rank-up page. The lobby opens it through Create, which the page's own area fills; unset, the
// lobby logs that the page is missing.
#include <functional>
#include <string>

#include "engine/core/transform.h"

class UIPilot;

class UIPilot_BuildUp {
public:
    // (headerMenu, uiPilot, popupParent, pilotName): "" opens it without a selected pilot.
    inline static std::function<void(engine::Transform* headerMenu, UIPilot* uiPilot, engine::Transform* popupParent,
                                     const std::string& pilotName)>
        Create;
};
