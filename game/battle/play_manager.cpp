#include "game/battle/play_manager.h"

#include "engine/core/log.h"

namespace Managers {

void PlayManager::GameStart(int chapter, int stage, int maxStage, PlayType playType,
                            std::optional<QuitGameInfo> /*quitGameinfo*/) {
    engine::Debug::Log("GameStart chapter " + std::to_string(chapter) + ", stage " + std::to_string(stage) + " of " +
                       std::to_string(maxStage) + ", mode " + std::to_string(static_cast<int>(playType)));
}

void PlayManager::GlobalBattleStart() { engine::Debug::Log("GlobalBattleStart"); }

}  // namespace Managers
