#pragma once
// The robot as a battle builds it from the shipped content: the packed bundles "robopart", "effect" and
// "ui", the battle's cameras, canvas and heads-up display, the pilot Juin and the starting set (the Normal
// soul set and the Normal assault rifle) on the account. A test may put its own battle driver in place of
// the shared one.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/content/content_fixture.h"
#include "game/data/item_manager.h"
#include "game/data/robo_static.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_rows_not_built.h"
#include "game/text/ui_text_tool.h"

namespace korvane_test {

class RobotContentTest : public ContentTest {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        // The text tables (a taken skill's toast reads them) go with each test's resources.
        UITextTool::Release();
        ContentTest::SetUp();
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        engine::Application::SetPaths(saved_[0], saved_[1], KORVANE_RESOURCES_DIR);
        engine::Resources::UnloadAll();
        for (const char* bundle : {"robopart", "effect", "ui"})
            RoboResources::SetBundle(bundle, OpenShippedBundle(bundle));
        // A robot in play puts its hit-point bar under the battle driver's bar parent and keeps it over
        // itself on the screen, so the battle's cameras and canvas stand here too.
        for (const char* camera : {"MainCamera", "UICamera"}) {
            engine::SceneObject* o = engine::SceneObject::Create(camera);
            o->SetTag(camera);
            o->AddComponent<engine::Camera>()->SetOrthographic(std::string_view(camera) == "UICamera");
        }
        engine::SceneObject::Create("Canvas");
        driver_ = MakeDriver();
        ForgetSkillRowsNotBuilt();
        driver_->battleHpBarParent = engine::SceneObject::Create("BattleHpBarParent")->transform();
        // Its damage numbers stand under the heads-up display.
        UIBattleUI* hud = engine::SceneObject::Create("UIBattleUI")->AddComponent<UIBattleUI>();
        hud->popUpParent = engine::SceneObject::Create("PopUpParent")->transform();
        driver_->uiBattleUI = hud;
        Player().currentPilot = Infos::Pilot::Create(Player().PilotInfos->FindPilotInfo("Juin"), 1,
                                              RoboStatic::PilotInitAbiltyPoint, Infos::PilotRank::C_Rank, std::nullopt, "");
        Dress({"Cha_AL_AssaultRifle01", "Arm_Soul", "Body_Soul", "Leg_Soul"});
    }
    void TearDown() override {
        ForgetSkillRowsNotBuilt();
        engine::Engine::Get().Reset();
        ContentTest::TearDown();
        engine::Resources::UnloadAll();
        UITextTool::Release();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }

    // The battle driver the robot reports to: the shared one unless a test makes its own.
    virtual Managers::PlayManager* MakeDriver() { return Managers::PlayManager::GetManager(); }

    // Drops the skill registry's lines about rows not built yet (see skill_rows_not_built.h).
    void ForgetSkillRowsNotBuilt() { korvane_test::ForgetSkillRowsNotBuilt(log); }

    std::shared_ptr<Infos::RoboPart> Part(const std::string& name) {
        auto part = Infos::ItemManager::RoboPart_Create(
            false, Player().RoboPartInfos->FindRoboPartData(name),
            std::vector<Infos::ItemOption>{Infos::ItemOption::Create(Infos::ItemOptionKey::Rank, 0, "")});
        EXPECT_NE(part, nullptr) << name;
        return part;
    }
    void Dress(const std::vector<std::string>& names) {
        for (size_t slot = 0; slot < names.size(); ++slot) Player().currentPartSets[slot] = Part(names[slot]);
    }
    static void Frames(int count, float seconds = 1.0f / 60.0f) { engine::Engine::Get().RunFrames(count, seconds); }

private:
    Managers::PlayManager* driver_ = nullptr;
    std::array<std::string, 3> saved_;
};

}  // namespace korvane_test
