#pragma once
// The item model: everything the player owns or is shown as a reward is an Item (a part or a usable item).
#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "backend/protocol/records.h"
#include "game/data/item_info.h"
#include "game/data/use_item_infos.h"

namespace Infos {

struct ItemOption {
    ItemOptionKey Key = ItemOptionKey::Counting;
    int64_t Value = 0;
    std::string ValueStr;

    static ItemOption Create(ItemOptionKey key, int64_t value, std::string valueStr) {
        return ItemOption{key, value, std::move(valueStr)};
    }
    // The option's format text with its value in place of {0}; some options store tenths.
    std::string GetOptionText() const;

    bool operator==(const ItemOption&) const = default;
};

class Item {
public:
    virtual ~Item() = default;

    bool isOnlyShow = false;   // shown only to display an amount; opening it clears no mark
    bool isMark = false;       // new to the player
    ItemInfo* info = nullptr;  // the definition, owned by the tables
    std::string itemName;      // parts: the definition's name; usable items: their UseItemType's name
    int itemLevel = 0;
    int64_t itemValue = 0;  // the count of a usable item; 1 for parts
    ItemType itemType = ItemType::Basic;
    std::string instanceID;  // the backend inventory id; empty until stored
    std::optional<std::vector<ItemOption>> itemOptions;
    bool equipItem = false;  // in the current part set

    // The backend record that creates this item in the player's inventory; none for a plain item.
    virtual std::optional<backend::ItemGrant> GetItemGrant(const std::string& playerId) const;

    static void Init(Item& item, bool isMark, ItemInfo* info,
                     std::optional<std::vector<ItemOption>> itemOptions, int itemlevel, int64_t itemValue,
                     std::string id);

    // The first option with that key, or nullptr.
    const ItemOption* FindOptionKey(ItemOptionKey optionKey) const;
    ItemOption* FindOptionKey(ItemOptionKey optionKey);

    static bool IsSpecialOption(ItemOptionKey key) { return static_cast<int>(key) > 300; }

    // This item as T when its run-time class is exactly T, else nullptr.
    template <class T>
    T* Get() {
        return typeid(*this) == typeid(T) ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* Get() const {
        return typeid(*this) == typeid(T) ? static_cast<const T*>(this) : nullptr;
    }
};

class UseItem : public Item {
public:
    Infos::ItemID ItemID = Infos::ItemID::none_drop;

    // The definition as a usable-item definition.
    UseItemInfo* info() const { return dynamic_cast<UseItemInfo*>(Item::info); }

    // Same name and the same options, the count aside (Counting options are not compared).
    bool CompareItem(const Item* item) const;

    std::optional<backend::ItemGrant> GetItemGrant(const std::string& playerId) const override;
};

}  // namespace Infos
