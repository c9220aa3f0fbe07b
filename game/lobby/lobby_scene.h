#pragma once
// The lobby scene's script. The lobby's start (the interrupted-run question and the lobby's screens) is
// built with the lobby; the account finds the script through its object "LobbyScene".
#include "game/framework/base_scene.h"

class LobbyScene : public Base::Scene {
    KORVANE_COMPONENT(LobbyScene, Base::Scene)
};
