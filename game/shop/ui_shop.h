#pragma once
// The shop tab (tab 4 of the lobby) as far as the lobby needs it: the store's item list ("ver_0.1"),
// which the lobby waits for before it lets the player in, and the two offer popups standing in the lobby.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/protocol/records.h"
#include "engine/core/routine.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class UIShop : public UIBase {
    KORVANE_COMPONENT(UIShop, UIBase)

public:
    static constexpr const char* kStoreId = "ver_0.1";
    static constexpr float kReconnectSeconds = 3;

    // True once a store item list has been received.
    bool IsStoreItems() const { return storeItems.has_value(); }
    // Reads the store. A failure logs "Error Store Items" and, while no list was ever received, asks again
    // 3 s of real time later; each failed answer schedules one more attempt.
    void GetStoreItems();
    // The first store item of that item id; none before the list or without one.
    const backend::StoreItem* FindStoreItem(const std::string& itemId) const;

    std::optional<std::vector<backend::StoreItem>> storeItems;

private:
    // The shop's panel is hidden most of the time and a hidden object runs no routine, so the next
    // attempt waits on the game manager, which is always there; `self` tells whether the shop still is.
    engine::Routine ReconnetStoreItems(engine::Ref<UIShop> self);
};

// The sign-up offer and the chapter offers, popups standing in the lobby. What they show is the shop's;
// OnPopUp is filled by that area (unset, the popup is only shown).
class UIShop_Popup : public UIBase {
    KORVANE_COMPONENT(UIShop_Popup, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIShop_Popup>& f) { f.Add("closeButton", &UIShop_Popup::closeButton); }
    engine::Ref<Qelt_Button> closeButton;  // hides the popup
    inline static std::function<void(UIShop_Popup& popup, int chapter)> onPopUp;
    void OnPopUp(int chapter);
    void Hide() { Show(false); }
    void OnCreated() override;
};

class UIShop_Popup_Sign : public UIBase {
    KORVANE_COMPONENT(UIShop_Popup_Sign, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIShop_Popup_Sign>& f) { f.Add("closeButton", &UIShop_Popup_Sign::closeButton); }
    engine::Ref<Qelt_Button> closeButton;  // hides the popup
    inline static std::function<void(UIShop_Popup_Sign& popup, int chapter)> onPopUp;
    void OnPopUp(int chapter);
    void Hide() { Show(false); }
    void OnCreated() override;
};
