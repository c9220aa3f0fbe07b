#pragma once
// The part build-up page. The lobby opens it through Create, which the page's own area fills; unset, the
// lobby logs that the page is missing.
#include <functional>

#include "engine/core/transform.h"
#include "game/ui/ui_base.h"

class UIInventory;

class UIItem_BuildUp : public UIBase {
    KORVANE_COMPONENT(UIItem_BuildUp, UIBase)

public:
    // (headerMenu, popupParent, uiInventory) -> the new page, or none.
    inline static std::function<UIItem_BuildUp*(engine::Transform* headerMenu, engine::Transform* popupParent,
                                                UIInventory* uiInventory)>
        Create;
};
