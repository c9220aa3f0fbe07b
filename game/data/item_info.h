#pragma once
// The base of every item definition (parts and usable items).
#include <string>

#include "game/data/table_support.h"

namespace Infos {

struct ItemInfo {
    std::string itemName;  // unique; the key of every look-up and the name of items made from it
    std::string company;
    std::string playName;  // authoring texts, not shown
    std::string playDesc;
    Picture itemIcon;
    ItemType itemType = ItemType::None;

    virtual ~ItemInfo() = default;

    // Derived definitions declare these first, then their own fields.
    template <class T>
    static void DeclareItemInfoFields(engine::FieldTable<T>& f) {
        f.template Add<std::string>("itemName", &T::itemName);
        f.template Add<std::string>("company", &T::company);
        f.template Add<std::string>("playName", &T::playName);
        f.template Add<std::string>("playDesc", &T::playDesc);
        f.template Add<Picture>("itemIcon", &T::itemIcon);
        f.template Add<ItemType>("itemType", &T::itemType);
    }
};

}  // namespace Infos
