#pragma once
// The item detail popup: a usable item's name, description and count, or a robot part's stats and
// options (read-only when its buttons are disabled). It stands in its screen's template and is shown
// and hidden. The inventory screens give it its full content; here it holds what it shows.
#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"
#include "game/ui/item_element.h"

class UIInventory;

class ItemInfoPopup : public engine::Behaviour {
    KORVANE_COMPONENT(ItemInfoPopup, engine::Behaviour)

public:
    enum class Shown { None, UseItem, RoboPart };
    static void DeclareFields(engine::FieldTable<ItemInfoPopup>& f) {
        f.Add("nameText", &ItemInfoPopup::nameText)
            .Add("descText", &ItemInfoPopup::descText)
            .Add("countText", &ItemInfoPopup::countText);
    }

    engine::Ref<engine::Text> nameText, descText, countText;
    engine::Ref<ItemElement> slot;  // the slot whose item is shown
    Shown shown = Shown::None;
    bool buttonsDisabled = false;

    // Shows the popup for the slot's usable item.
    void SetUpPopupUseItemInfo(ItemElement* slot);
    // Shows the popup for the slot's part; inventory is the screen it was opened from, or none.
    void SetUpPopupRoboPartInfo(ItemElement* slot, UIInventory* inventory, bool refresh, bool disableButtons);

private:
    void Open(ItemElement* slot, Shown kind);
};
