#pragma once
// The one way the game changes scenes: every change passes through "LoadingScene", where bundles
// unloaded for the previous scene are fetched again, then loads the target and runs a follow-up there.
// It lives from its first use until the application ends.
#include <functional>
#include <optional>
#include <string>

#include "game/battle/play_type.h"
#include "game/battle/quit_game_info.h"
#include "game/framework/base_manager.h"

namespace Managers {

class GameManager : public Base::BaseManager<GameManager> {
    KORVANE_COMPONENT(GameManager, Base::BaseManager<GameManager>)

public:
    void OnCreated() override;
    void OnDestroyed() override;
    void OnApplicationFocus(bool hasFocus) override;

    // Unloads the named bundle (when given) and changes to the scene.
    void LoadLevel(const std::string& sceneName, const std::string& unLoadBundle);
    // Changes to the battle scene and starts a chapter run there.
    void LoadChapter(int chapter, int stage, int maxStage, PlayType playType, std::optional<QuitGameInfo> quitGameinfo);
    // Changes to the battle scene and starts a ranked run there.
    void LoadGlobalBattle();
    // Runs after once waitTimer seconds of real time have passed.
    void WaitAfter(float waitTimer, std::function<void()> after);

    engine::Routine LoadSceneRoutine(std::string sceneName, std::function<void()> action);
    // Fetches every registered bundle whose entry is empty, from the bundle cache when that version is
    // there; a failed fetch is logged and skipped.
    engine::Routine WaitLoadBundle();
};

}  // namespace Managers
