#include "game/battle/play_manager.h"

#include "engine/core/log.h"
#include "game/ui/ui_popup.h"

namespace Managers {

PlayManager* PlayManager::FindExisting() {
    engine::SceneObject* found = engine::SceneObject::Find(StaticType().name);
    return found ? found->GetComponent<PlayManager>() : nullptr;
}

void PlayManager::GameStart(int chapter, int stage, int maxStage, PlayType playType,
                            std::optional<QuitGameInfo> /*quitGameinfo*/) {
    CurrentPlayType = playType;
    engine::Debug::Log("GameStart chapter " + std::to_string(chapter) + ", stage " + std::to_string(stage) + " of " +
                       std::to_string(maxStage) + ", mode " + std::to_string(static_cast<int>(playType)));
}

void PlayManager::GlobalBattleStart() {
    CurrentPlayType = PlayType::GlobalBattle;
    engine::Debug::Log("GlobalBattleStart");
}

std::vector<Monster*> PlayManager::GetMonsters() {
    return {};
}

void PlayManager::PushBattlePopUp(const std::string& text) {
    if (battlePopUp) battlePopUp->AddText(text);
}

}  // namespace Managers
