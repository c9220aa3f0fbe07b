#include "game/lobby/lobby_shop_link.h"

#include <utility>

#include "game/lobby/ui_lobby.h"

void OpenShopTab(UILobby& lobby, int subTab, std::function<void()> back) {
    lobby.OnClickTab(4);
    if (LobbyShopLink::selectTab) LobbyShopLink::selectTab(lobby, subTab);
    if (LobbyShopLink::setBackButton) LobbyShopLink::setBackButton(lobby, std::move(back));
}
