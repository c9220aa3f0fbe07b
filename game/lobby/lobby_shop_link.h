#pragma once
// The shop's sub-tabs and back button as the lobby's screens reach them: a screen sends the player to a
// sub-tab of the shop (tab 4) and gives the shop a back action that returns to it. Tests may stand in for
// the two calls; unset, they are the lobby's shop's own.
#include <functional>

class UILobby;

struct LobbyShopLink {
    // In place of UIShopTab::OnClick(subTab) of the lobby's shop.
    inline static std::function<void(UILobby& lobby, int subTab)> selectTab;
    // In place of UIShop::SetPopupBackButton(back) of the lobby's shop.
    inline static std::function<void(UILobby& lobby, std::function<void()> back)> setBackButton;
};

// Switches the lobby to the shop, chooses subTab and sets the shop's back button to back.
void OpenShopTab(UILobby& lobby, int subTab, std::function<void()> back);
