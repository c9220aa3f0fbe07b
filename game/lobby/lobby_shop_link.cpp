#include "game/lobby/lobby_shop_link.h"

#include <utility>

#include "game/lobby/ui_lobby.h"
#include "game/shop/ui_shop.h"

void OpenShopTab(UILobby& lobby, int subTab, std::function<void()> back) {
    if (LobbyShopLink::selectTab) {
        lobby.OnClickTab(4);
        LobbyShopLink::selectTab(lobby, subTab);
    } else {
        OpenShopTab(&lobby, subTab);  // the shop's tab, then its sub-tab
    }
    // After the tab: showing the shop hides its back button.
    if (LobbyShopLink::setBackButton)
        LobbyShopLink::setBackButton(lobby, std::move(back));
    else if (UIShop* shop = lobby.uiShop.get())
        shop->SetPopupBackButton(std::move(back));
}
