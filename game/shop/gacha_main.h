#pragma once
// The part draw's show. The lobby scene starts it through Show, which the show's own area fills; unset,
// the step runs at once.
#include <functional>
#include <memory>
#include <vector>

#include "backend/protocol/records.h"
#include "game/data/item.h"
#include "engine/core/behaviour.h"

class Gacha_Main : public engine::Behaviour {
    KORVANE_COMPONENT(Gacha_Main, engine::Behaviour)

public:
    using Action = std::function<void()>;
    // (the drawn items, the store item of the draw, the step once the draw is recorded, the buy-again step).
    inline static std::function<void(Gacha_Main& gacha, const std::vector<std::shared_ptr<Infos::Item>>& items,
                                     const backend::StoreItem* storeItem, Action step, Action rebuy)>
        show;
    void Show(const std::vector<std::shared_ptr<Infos::Item>>& items, const backend::StoreItem* storeItem, Action step,
              Action rebuy) {
        if (show) {
            show(*this, items, storeItem, std::move(step), std::move(rebuy));
        } else if (step) {
            step();
        }
    }
};
