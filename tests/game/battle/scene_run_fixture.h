#pragma once
// A run of the installed battle scene started as the lobby starts one: a fresh account on the in-process
// backend, which serves the first chapter's shipped drop table, the built-in scenes and resources, the
// packed bundles a chapter run reads (the robot's models included), and frames that take the backend's
// answers in.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "game/account/account_fixture.h"
#include "game/battle/play_manager.h"
#include "game/data/data_texts.h"
#include "game/data/item_manager.h"
#include "game/data/robo_static.h"
#include "game/framework/game_manager.h"
#include "game/framework/game_scenes.h"
#include "game/framework/robo_resources.h"
#include "game/robot/pilot.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_fixture.h"
#include "support/stand_in_texts.h"

namespace korvane_test {

class SceneRunTest : public AccountTest {
protected:
    void SetUp() override {
        WriteFile(folder / "content" / "game_data" / "DropTable_1_0.4.txt",
                  ReadFile(SourceTree() / "content" / "backend" / "game_data" / "DropTable_1_0.4.txt"));
        AccountTest::SetUp();
        Record().IsTutorial = false;
        engine::Preferences::SetString("VoiceLanguage", "ja");  // as the boot stores it
        saved_ = engine::Application::builtinResourcesPath();
        engine::Application::SetPaths(folder / "data", folder / "cache", KORVANE_RESOURCES_DIR);
        UseShippedContent();
    }
    // The built-in scenes and the packed bundles a chapter run reads, and the account's tables from them.
    void UseShippedContent() {
        UITextTool::Release();  // its rows point into the text tables unloaded here
        engine::Resources::UnloadAll();
        Base::RegisterBuiltinScenes();
        ASSERT_NO_FATAL_FAILURE(
            UseShippedBundles({"local", "chapter1", "stage", "effect", "ui", "robopart", "npc"}));
    }
    // The next start of the game on the same backend account: a fresh engine, content and account object
    // with an empty record.
    void StartNextGame() {
        engine::Engine::Get().Reset();
        engine::Time::SetTimeScale(1);
        korvane_test::ForgetPlayerInfo();
        Player().backendClient = client;
        Player().user = std::make_unique<Infos::User>();
        Record().IsTutorial = false;
        UseShippedContent();
    }
    void TearDown() override {
        Infos::DataTexts::Get() = Infos::DataTexts();
        RoboResources::UnLoadAll();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(folder / "data", folder / "cache", saved_);
        engine::Time::SetTimeScale(1);
        engine::Preferences::ResetForTests();
        AccountTest::TearDown();
    }

    // Frames of 1/60 s with the backend's answers taken in, until done holds or the seconds run out.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (done()) return true;
            engine::Engine::Get().RunFrames(1, 1.0f / 60);
            engine::MainThreadQueue::Main().RunPending();
            if (static_cast<int>(t * 60) % 30 == 0) Settle();
        }
        return done();
    }

    // The starting robot: Juin with the Normal soul set and assault rifle.
    static void GiveStartingRobot() {
        Player().currentPilot = Infos::Pilot::Create(Player().PilotInfos->FindPilotInfo("Juin"), 1,
                                                     RoboStatic::PilotInitAbiltyPoint, Infos::PilotRank::C_Rank,
                                                     std::nullopt, "");
        const char* parts[] = {"Cha_AL_AssaultRifle01", "Arm_Soul", "Body_Soul", "Leg_Soul"};
        for (size_t slot = 0; slot < std::size(parts); ++slot)
            Player().currentPartSets[slot] = Infos::ItemManager::RoboPart_Create(
                false, Player().RoboPartInfos->FindRoboPartData(parts[slot]),
                std::vector<Infos::ItemOption>{Infos::ItemOption::Create(Infos::ItemOptionKey::Rank, 0, "")});
    }

    // The lobby's start of the first chapter, from index 0 of its 31.
    static void StartFirstChapter() {
        Managers::GameManager::GetManager()->LoadChapter(1, 0, 31, Managers::PlayType::BasicNormalMode,
                                                         std::nullopt);
    }

private:
    std::filesystem::path saved_;
};

}  // namespace korvane_test
