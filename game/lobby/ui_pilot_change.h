#pragma once
// The pilot change popup, opened from the inventory. Its own area fills Create; unset, the inventory logs
// that the popup is missing.
#include <functional>

#include "game/ui/ui_base.h"

class UIInventory;
class UIPilot;

class UIPilot_Change : public UIBase {
    KORVANE_COMPONENT(UIPilot_Change, UIBase)

public:
    // (refresh after a change, the inventory, the pilot screen) -> the popup, or none.
    inline static std::function<UIPilot_Change*(std::function<void()> refresh, UIInventory* inventory, UIPilot* uiPilot)>
        Create;
};
