/*
 * Implements the item model: option texts, setup, option search, comparison and the backend grant.
 * Init fills the shared fields; the other methods read them, and a plain Item has no grant while
 * UseItem builds one.
 */
#include "game/data/item.h"

#include <algorithm>

#include "engine/core/text_format.h"
#include "game/data/data_texts.h"

namespace Infos {

std::string ItemOption::GetOptionText() const {
    // Converted to float first so that tenths survive: a stored 125 for death_percent_mon is shown
    // as 12.5.
    float v = static_cast<float>(Value);
    // These options are stored in tenths of their shown value.
    if (Key == ItemOptionKey::kill_montser_recovery || Key == ItemOptionKey::death_percent_mon ||
        Key == ItemOptionKey::death_percent_boss)
        v *= 0.1f;
    const DataTexts& texts = DataTexts::Get();
    // Calling an unset std::function would throw, so a missing look-up becomes an empty format.
    const std::string format = texts.GetOptionFormat ? texts.GetOptionFormat(Key) : std::string();
    return engine::Format(format, v);
}

std::optional<backend::ItemGrant> Item::GetItemGrant(const std::string&) const {
    return std::nullopt;
}

// Overwrites the listed fields only; itemType, isOnlyShow and equipItem keep their values. A null
// definition clears the name.
void Item::Init(Item& item, bool isMark, ItemInfo* info, std::optional<std::vector<ItemOption>> itemOptions,
                int itemlevel, int64_t itemValue, std::string id) {
    item.itemLevel = itemlevel;
    item.info = info;
    item.isMark = isMark;
    item.itemValue = itemValue;
    item.instanceID = std::move(id);
    item.itemOptions = std::move(itemOptions);
    item.itemName = info ? info->itemName : std::string();
}

const ItemOption* Item::FindOptionKey(ItemOptionKey optionKey) const {
    if (!itemOptions) return nullptr;
    for (const ItemOption& option : *itemOptions)
        if (option.Key == optionKey) return &option;
    return nullptr;
}

ItemOption* Item::FindOptionKey(ItemOptionKey optionKey) {
    // Casting const away is allowed because this overload runs on a non-const item.
    return const_cast<ItemOption*>(static_cast<const Item*>(this)->FindOptionKey(optionKey));
}

// Items without an option list never match, even each other. Counting values may differ, but those
// options still count towards the size.
bool UseItem::CompareItem(const Item* item) const {
    if (!item || !itemOptions || !item->itemOptions) return false;
    if (itemName != item->itemName || itemOptions->size() != item->itemOptions->size()) return false;
    for (const ItemOption& mine : *itemOptions) {
        if (mine.Key == ItemOptionKey::Counting) continue;
        const bool matched =
            std::any_of(item->itemOptions->begin(), item->itemOptions->end(), [&](const ItemOption& o) {
                return o.Key == mine.Key && o.ValueStr == mine.ValueStr && o.Value == mine.Value;
            });
        if (!matched) return false;
    }
    return true;
}

std::optional<backend::ItemGrant> UseItem::GetItemGrant(const std::string& playerId) const {
    backend::ItemGrant grant;
    grant.PlayerId = playerId;
    // ItemID is the member here, hiding the enum of the same name.
    grant.ItemId = NameOf(ItemID);
    grant.Annotation = itemName;
    grant.Data = {{"ItemName", itemName},
                  {"IsMark", isMark ? "True" : "False"},
                  {"ItemValue", std::to_string(itemValue)}};
    return grant;
}

}  // namespace Infos
