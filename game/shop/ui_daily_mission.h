#pragma once
// The factory of the daily missions, which its own area fills; unset, the lobby logs that the screen is missing.
#include <functional>

class UILobby;
class UIChapter;

class UIDailyMission {
public:
    inline static std::function<void()> Create;
};
