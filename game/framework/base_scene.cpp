/*
 * Loads a scene's tables, then its assets, then its interface on creation, and on destruction
 * releases the assets before the tables.
 */
#include "game/framework/base_scene.h"

#include "engine/core/application.h"
#include "game/framework/start_scene.h"

namespace Base {

void BaseScene::OnCreated() {
    LoadTable();
    LoadAsset();
    InitUI();
}

void BaseScene::OnDestroyed() {
    ReleaseAsset();
    ReleaseTable();
}

void Scene::GoStoreToUpdate() {
    engine::Application::OpenURL(StartScene::Boot().storeUrl);
    engine::Application::Quit();
}

}  // namespace Base
