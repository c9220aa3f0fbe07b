#pragma once
// The decomposition popup, opened from the item detail popup. Its own area fills Create; unset, the
// detail popup logs that the popup is missing.
#include <functional>
#include <vector>

#include "engine/math/color.h"
#include "game/ui/ui_base.h"

class ItemElement;

class UIDecompositionPopUp : public UIBase {
    KORVANE_COMPONENT(UIDecompositionPopUp, UIBase)

public:
    // (the element shown, the colours by grade, refresh after a decomposition) -> the popup, or none.
    inline static std::function<UIDecompositionPopUp*(ItemElement* element, const std::vector<engine::Color>& rarityColor,
                                                      std::function<void()> refresh)>
        Create;
};
