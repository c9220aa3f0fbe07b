#include "game/ui/item_element.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/template.h"
#include "game/ui/fill_parent.h"
#include "game/ui/ui_base.h"

ItemElement* ItemElement::Create(engine::Transform* parent, const ItemElement* prototype,
                                 std::shared_ptr<Infos::Item> item, ClickAction clickAction,
                                 bool isInventory) {
    if (!prototype || !parent) {
        engine::Debug::LogError(std::string("ItemElement::Create has no ") +
                                (prototype ? "parent" : "template"));
        return nullptr;
    }
    engine::SceneObject* made = engine::Instantiate(prototype->sceneObject(), parent);
    made->SetActive(true);
    ui_support::AttachAt(made->transform(), parent);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(made->transform())) ui_support::FillParent(rect);
    auto* slot = made->GetComponent<ItemElement>();
    slot->item = std::move(item);
    slot->clickAction = std::move(clickAction);
    slot->isInventory = isInventory;
    if (engine::Button* tap = slot->button.get()) tap->onClick.AddListener([slot] { slot->OnClick(); });
    slot->Fill();
    return slot;
}

void ItemElement::OnClick() {
    if (clickAction) clickAction(this);
}

// The icon and the count; the inventory's marks, levels and set badges come with the inventory screens.
void ItemElement::Fill() {
    if (!item) return;
    if (engine::Image* image = icon.get(); image && item->info)
        image->sprite = ui_support::SpriteName(item->info->itemIcon.path);
    if (engine::Text* count = countText.get())
        count->text = item->itemType == Infos::ItemType::Use ? std::to_string(item->itemValue) : "";
}
