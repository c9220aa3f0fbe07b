#pragma once
// The battle scene's script. When the game goes to the background in a chapter battle it opens the battle
// menu and stores the run as the player data "QuitGame", so that the lobby can offer to resume it; closing
// that menu (or the popup that was open) clears the record again. Nothing is stored while a rewarded ad is
// on screen.
#include <functional>
#include <optional>

#include "game/battle/quit_game_info.h"
#include "game/framework/base_scene.h"

namespace Managers {
class PlayManager;
}

class BattleScene : public Base::Scene {
    KORVANE_COMPONENT(BattleScene, Base::Scene)

public:
    void OnApplicationPause(bool pause) override;
    // The record of the run the driver plays; none in the tutorial, before the first stage, after the end
    // of the run or the robot's death.
    static std::optional<QuitGameInfo> BuildRecord(const Managers::PlayManager& driver);

private:
    std::function<void()> clearRecord_;
};
