#pragma once
// The factory of the daily attendance reward, which its own area fills; unset, the lobby logs that the screen is missing.
#include <functional>

class UILobby;
class UIChapter;

class UIDailyReward {
public:
    inline static std::function<void(UIChapter* uiChapter)> Create;
};
