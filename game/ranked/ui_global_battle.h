#pragma once
// The factory of the ranked main screen, which its own area fills; unset, the lobby logs that the screen
// is missing.
#include <functional>

class UILobby;

class UIGlobalBattle {
public:
    inline static std::function<void(UILobby* uiLobby)> Create;
};
