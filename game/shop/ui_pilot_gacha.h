#pragma once
// The pilot draw's show, built in its own area: Create opens it over the drawn items (already granted),
// with the one-more action, the store item id of the draw and the shop for its price label. Unset, the
// shop logs that the show is missing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/item.h"

class UIShop;

class UIPilotGacha {
public:
    inline static std::function<void(const std::vector<std::shared_ptr<Infos::Item>>& items,
                                     std::function<void()> reBuyAction, const std::string& storeID, UIShop* uiShop)>
        Create;
};
