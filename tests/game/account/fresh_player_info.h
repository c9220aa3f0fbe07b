#pragma once
// Tests start from a fresh account singleton: the object "PlayerInfo" of the last test goes at once, so
// the next PlayerInfo::Get() makes a new one.
#include "engine/core/engine.h"
#include "game/account/player_info.h"

namespace korvane_test {

inline void ForgetPlayerInfo() {
    while (engine::SceneObject* object = engine::SceneObject::Find("PlayerInfo"))
        engine::DestroyImmediate(object);
    Infos::PlayerInfo::instance = nullptr;
}

}  // namespace korvane_test
