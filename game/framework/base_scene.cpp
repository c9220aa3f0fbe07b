#include "game/framework/base_scene.h"

#include "engine/core/application.h"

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
    engine::Application::OpenURL(storeAddress);
    engine::Application::Quit();
}

}  // namespace Base
