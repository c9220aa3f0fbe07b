#pragma once
// The account level-up popup. Opened through Create, which the popup's own area fills; unset, the caller
// logs that the popup is missing.
#include <functional>

class UILobby;

class UIUserLevelPopUp {
public:
    // (cores granted, the lobby).
    inline static std::function<void(int cores, UILobby* uiLobby)> Create;
};
