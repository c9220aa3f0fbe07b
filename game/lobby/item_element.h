#pragma once
// An inventory slot showing one owned or rewarded item: its icon and count, and a tap that hands the
// item to the slot's click action. The inventory screens build their lists of it; other screens show
// one inside an item's detail popup.
#include <functional>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/data/item.h"

class ItemElement : public engine::Behaviour {
    KORVANE_COMPONENT(ItemElement, engine::Behaviour)

public:
    using ClickAction = std::function<void(ItemElement*)>;
    static void DeclareFields(engine::FieldTable<ItemElement>& f) {
        f.Add("icon", &ItemElement::icon)
            .Add("countText", &ItemElement::countText)
            .Add("button", &ItemElement::button);
    }

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::Button> button;
    std::shared_ptr<Infos::Item> item;
    ClickAction clickAction;
    bool isInventory = false;

    // A copy of the template stretched over parent, holding the item and the click action, filled from
    // the item; none, logged, without a template or a parent.
    static ItemElement* Create(engine::Transform* parent, const ItemElement* prototype,
                               std::shared_ptr<Infos::Item> item, ClickAction clickAction, bool isInventory);
    void OnClick();

private:
    void Fill();
};
