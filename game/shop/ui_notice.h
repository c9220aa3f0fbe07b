#pragma once
// The factory of the notices and patch notes, which its own area fills; unset, the lobby logs that the screen is missing.
#include <functional>

class UILobby;
class UIChapter;

class UINotice {
public:
    inline static std::function<void()> Create;
};
