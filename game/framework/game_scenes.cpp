#include "game/framework/game_scenes.h"

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/core/time.h"

namespace Base {

int RegisterBuiltinScenes() {
    int count = 0;
    for (engine::SceneAsset* scene : engine::Resources::LoadAll<engine::SceneAsset>("Scenes")) {
        engine::Engine::Get().RegisterSceneTemplate(scene->name(), scene->json());
        ++count;
    }
    return count;
}

void LoadingIndicator::OnUpdate() {
    // Real time, so it turns while the game's time is paused.
    transform()->Rotate({0, 0, -360.0f * turnsPerSecond * engine::Time::unscaledDeltaTime()});
}

}  // namespace Base
