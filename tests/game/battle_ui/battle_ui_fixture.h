#pragma once
// The battle interface in a headless engine: the interface roots, the shipped bundle "ui", a battle
// camera and an interface camera, and a battle driver whose scene parents and heads-up display are
// plain objects made here.
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_damage.h"
#include "game/framework/utility_tool.h"
#include "game/ui/ui_fixture.h"

namespace korvane_test {

class BattleUiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::SceneObject* main = engine::SceneObject::Create("Main Camera");
        main->SetTag("MainCamera");
        main->transform()->SetPosition({0, 0, -10});
        battleCamera = main->AddComponent<engine::Camera>();
        engine::SceneObject* ui = engine::SceneObject::Create("UI Camera");
        ui->SetTag("UICamera");
        ui->transform()->SetPosition({0, 0, -10});
        ui->AddComponent<engine::Camera>()->SetOrthographic(true);
        driver = Managers::PlayManager::GetManager();
        driver->battleUIparent = Rect("BattleUIParent", safeArea);
        driver->battleHpBarParent = Rect("BattleHpBarParent", safeArea);
        hud = Rect("UIBattleUI", safeArea)->sceneObject()->AddComponent<UIBattleUI>();
        hud->popUpParent = Rect("PopUpParent", hud->transform());
        driver->uiBattleUI = hud;
        Frames(1);  // the canvas takes its place on the screen
    }
    static void ExpectNear(const engine::Vector3& a, const engine::Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }

    // The components T under parent, in child order.
    template <class T>
    static std::vector<T*> Under(engine::Transform* parent) {
        std::vector<T*> found;
        for (int i = 0; i < parent->childCount(); ++i)
            if (T* t = parent->GetChild(i)->sceneObject()->GetComponent<T>();
                t && !t->sceneObject()->IsDestroying())
                found.push_back(t);
        return found;
    }
    std::vector<UIDamage*> Numbers() const { return Under<UIDamage>(hud->popUpParent.get()); }
    std::vector<UIDamage*> Labels() const { return Under<UIDamage>(driver->battleUIparent.get()); }

    engine::Camera* battleCamera = nullptr;
    Managers::PlayManager* driver = nullptr;
    UIBattleUI* hud = nullptr;
};

}  // namespace korvane_test
