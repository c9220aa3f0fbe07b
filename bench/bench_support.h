#pragma once
// What the benches share: the project's layers, the build's patch folder, interface roots and a battle's
// interface.
#include <cstdlib>
#include <filesystem>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/layer_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/framework/robo_resources.h"

namespace bench_support {

// The project's layers and layer collisions, read from the source tree's built-in resources as the game
// reads them from its own.
inline void UseProjectLayers() {
    static const bool done = [] {
        const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench";
        engine::Application::SetPaths(scratch / "data", scratch / "cache", source / "content/builtin");
        return engine::LayerSettings::ApplyBuiltin();
    }();
    if (!done) std::abort();
}

inline std::filesystem::path PatchBundle(const char* name) {
    return std::filesystem::path(KORVANE_BENCH_PATCH_DIR) / "Korvane" / "Patches_0.4" / "Android" / name;
}

// A rectangle that fills its parent.
inline engine::RectTransform* Root(const char* name, engine::Transform* parent) {
    engine::RectTransform* rect =
        engine::SceneObject::Create(name, engine::TransformKind::Rect)->rectTransform();
    if (parent) rect->SetParent(parent, false);
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    return rect;
}

// A fresh scene with a battle's interface, as the battle scene has it: the cameras, the canvas, the
// driver's bar and label parents and the heads-up display with its number parent. Returns the battle camera.
inline engine::Transform* BattleInterface() {
    using namespace engine;
    Engine::Get().Reset();
    static const bool installed = [] {
        InterfaceSystem::Install();
        return true;
    }();
    (void)installed;
    if (!RoboResources::Find("ui")) RoboResources::SetBundle("ui", AssetBundle::LoadFromFile(PatchBundle("ui")));
    UiScreen::SetSize({1080, 1920});
    SceneObject* main = SceneObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->transform()->SetPosition({0, 12, -8});
    main->transform()->SetEulerAngles({55, 0, 0});
    main->AddComponent<Camera>();
    SceneObject* ui = SceneObject::Create("UI Camera");
    ui->SetTag("UICamera");
    ui->transform()->SetPosition({540, 960, -100});
    auto* uiCamera = ui->AddComponent<Camera>();
    uiCamera->SetOrthographic(true);
    uiCamera->SetOrthographicSize(960);
    RectTransform* canvas = Root("Canvas", nullptr);
    canvas->sceneObject()->AddComponent<Canvas>();
    canvas->sceneObject()->AddComponent<CanvasScaler>();
    Managers::PlayManager* driver = Managers::PlayManager::GetManager();
    driver->battleHpBarParent = Root("BattleHpBarParent", canvas);
    driver->battleUIparent = Root("BattleUIParent", canvas);
    UIBattleUI* hud = Root("UIBattleUI", canvas)->sceneObject()->AddComponent<UIBattleUI>();
    hud->popUpParent = Root("PopUpParent", hud->transform());
    driver->uiBattleUI = hud;
    return main->transform();
}

}  // namespace bench_support
