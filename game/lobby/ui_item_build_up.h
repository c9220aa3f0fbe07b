#pragma once
// The part build-up page. The lobby opens it through Create, which the page's own area fills; unset, the
// lobby logs that the page is missing.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "game/data/item.h"
#include "game/ui/ui_base.h"

class ItemElement;
class UIInventory;

class UIItem_BuildUp : public UIBase {
    KORVANE_COMPONENT(UIItem_BuildUp, UIBase)

public:
    // (headerMenu, popupParent, uiInventory) -> the new page, or none.
    inline static std::function<UIItem_BuildUp*(engine::Transform* headerMenu, engine::Transform* popupParent,
                                                UIInventory* uiInventory)>
        Create;

    // The entries of the page's grid, which its cells show by index.
    std::vector<std::shared_ptr<Infos::Item>> CurrentItemElements;
    // A tap on a cell, and the cell's ticks, covers and check boxes for the page's state; filled by the
    // page's area (unset, nothing).
    inline static std::function<void(UIItem_BuildUp& page, ItemElement* element)> onClickItemElement;
    inline static std::function<void(UIItem_BuildUp& page, ItemElement* element)> refreshItemSlot;
    void OnClickItemElement(ItemElement* element) {
        if (onClickItemElement) onClickItemElement(*this, element);
    }
    void RefreshItemSlot(ItemElement* element) {
        if (refreshItemSlot) refreshItemSlot(*this, element);
    }
};
