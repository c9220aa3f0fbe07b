#pragma once
// The factory of the battery purchase popup, which its own area fills; unset, the lobby logs that the screen is missing.
#include <functional>

class UILobby;
class UIChapter;

class UIBattery {
public:
    inline static std::function<void(UILobby* uiLobby)> Create;
};
