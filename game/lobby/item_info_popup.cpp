#include "game/ui/item_info_popup.h"

#include <string>

void ItemInfoPopup::Open(ItemElement* opened, Shown kind) {
    slot = opened;
    shown = kind;
    sceneObject()->SetActive(true);
    const Infos::Item* item = opened ? opened->item.get() : nullptr;
    if (engine::Text* name = nameText.get()) name->text = item ? item->itemName : "";
    if (engine::Text* count = countText.get())
        count->text = item && kind == Shown::UseItem ? std::to_string(item->itemValue) : "";
}

void ItemInfoPopup::SetUpPopupUseItemInfo(ItemElement* opened) {
    buttonsDisabled = true;
    Open(opened, Shown::UseItem);
}

void ItemInfoPopup::SetUpPopupRoboPartInfo(ItemElement* opened, UIInventory* /*inventory*/, bool /*refresh*/,
                                           bool disableButtons) {
    buttonsDisabled = disableButtons;
    Open(opened, Shown::RoboPart);
}
