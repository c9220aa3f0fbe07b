#include "game/shop/ui_shop.h"

#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/framework/game_manager.h"

void UIShop::GetStoreItems() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    engine::Ref<UIShop> self(this);
    auto failed = [self](const std::string& why) {
        engine::Debug::LogError("Error Store Items: " + why);
        if (self && !self->storeItems)
            Managers::GameManager::GetManager()->StartRoutine(self->ReconnetStoreItems(self), "ReconnetStoreItems");
    };
    if (!player.backendClient) {
        failed("no backend");
        return;
    }
    player.backendClient->ReadStoreItems(
        kStoreId,
        [self](const std::vector<backend::StoreItem>& items) {
            if (self) self->storeItems = items;
        },
        [failed](const backend::BackendError& error) { failed(error.ErrorReport()); });
}

engine::Routine UIShop::ReconnetStoreItems(engine::Ref<UIShop> self) {
    co_await engine::WaitForSecondsRealtime(kReconnectSeconds);
    if (self && !self->storeItems) self->GetStoreItems();
}

const backend::StoreItem* UIShop::FindStoreItem(const std::string& itemId) const {
    if (!storeItems) return nullptr;
    for (const backend::StoreItem& item : *storeItems)
        if (item.ItemId == itemId) return &item;
    return nullptr;
}

void UIShop_Popup::OnPopUp(int chapter) {
    Show(true);
    if (onPopUp) onPopUp(*this, chapter);
}

void UIShop_Popup_Sign::OnPopUp(int chapter) {
    Show(true);
    if (onPopUp) onPopUp(*this, chapter);
}

void UIShop_Popup::OnCreated() {
    if (Qelt_Button* button = closeButton.get()) button->onClick.AddListener([this] { Hide(); });
}

void UIShop_Popup_Sign::OnCreated() {
    if (Qelt_Button* button = closeButton.get()) button->onClick.AddListener([this] { Hide(); });
}
