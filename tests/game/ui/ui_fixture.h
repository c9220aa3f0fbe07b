/*
 * Gives the interface tests a known starting state and puts the process-wide state back
 * afterwards. SetUp saves the paths, clears caches and preferences, loads the bundles through
 * UseShippedBundles and ends with MakeRoots, whose objects the tests use as parents. Much of what
 * it touches is global, so TearDown undoes it step by step and restores the saved paths last.
 * Tests derive from UiTest and may call MakeRoots again after a scene change.
 */
#pragma once
// A headless engine with the interface roots the game's scenes have ("Canvas" > "SafeArea" >
// "UIParent" and "UIOverlapParent"), the shipped bundles "ui" and "local" (the pilot tables), and the
// built-in resources (texts and sounds).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "game/account/fresh_player_info.h"
#include "game/account/player_info.h"
#include "game/data/data_texts.h"
#include "game/framework/robo_resources.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/fill_parent.h"
#include "game/ui/ui_base.h"
#include "support/engine_fixture.h"
#include "support/stand_in_texts.h"

namespace korvane_test {

// The returned pointer owns the bundle. The result is not checked here: UseShippedBundles looks
// the bundle up after registering it.
inline std::unique_ptr<engine::AssetBundle> ShippedBundle(const std::string& name) {
    return engine::AssetBundle::LoadFromFile(std::filesystem::path(KORVANE_PATCH_DIR) / "Korvane" / "Patches_0.4" /
                                             "Android" / name);
}

// Registers the packed bundles a test reads in place of any loaded before, gives every item a stand-in text and
// reads the account's tables from them. Call it under ASSERT_NO_FATAL_FAILURE: a missing bundle fails the test.
inline void UseShippedBundles(std::initializer_list<const char*> names) {
    RoboResources::UnLoadAll();
    for (const char* name : names) {
        RoboResources::SetBundle(name, ShippedBundle(name));
        ASSERT_NE(RoboResources::Find(name), nullptr) << name;
    }
    GiveEveryItemAStandInText();
    // Runs after the loop because it reads its tables from the bundles registered there.
    Infos::PlayerInfo::Get().LoadLocalFile();
}

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Taken before SetPaths below; otherwise TearDown would restore the test's own resource
        // path.
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        engine::Application::SetPaths(saved_[0], saved_[1], KORVANE_RESOURCES_DIR);
        // Cached resources are dropped after the path change, so later loads come from the new
        // directory.
        engine::Resources::UnloadAll();
        UITextTool::Release();
        engine::Preferences::ResetForTests();
        // Has to follow ResetForTests, which would wipe it.
        engine::Preferences::SetString("VoiceLanguage", "ja");
        // A fixed seed gives the same random sequence in each run.
        engine::Random::Game().Seed(7);
        // The account is discarded first, so the tables loaded on the next line go into a fresh
        // one.
        korvane_test::ForgetPlayerInfo();
        // On a fatal failure SetUp returns here with the roots still null, and gtest then skips
        // the test body.
        ASSERT_NO_FATAL_FAILURE(UseShippedBundles({"ui", "local"}));
        Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
        player.user = std::make_unique<Infos::User>();
        engine::InputSystem::Install();
        engine::InterfaceSystem::Install();
        // Pointer positions in the tests rely on this size: (540, 960) is the centre of the
        // screen.
        engine::UiScreen::SetSize({1080, 1920});
        MakeRoots();
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Application::CancelQuit();
        EngineTest::TearDown();
        UITextTool::Release();
        korvane_test::ForgetPlayerInfo();
        Infos::DataTexts::Get() = Infos::DataTexts();
        RoboResources::UnLoadAll();
        engine::Preferences::ResetForTests();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }

    static engine::RectTransform* Rect(const std::string& name, engine::Transform* parent) {
        return ui_support::CreateFilling(name, parent);
    }
    // Overwrites the four root members without destroying earlier roots, so call it when those are
    // gone.
    void MakeRoots() {
        canvas = Rect("Canvas", nullptr);
        canvas->sceneObject()->AddComponent<engine::Canvas>();
        canvas->sceneObject()->AddComponent<engine::CanvasScaler>();
        safeArea = Rect("SafeArea", canvas);
        uiParent = Rect("UIParent", safeArea);
        overlapParent = Rect("UIOverlapParent", safeArea);
    }

    engine::RectTransform* canvas = nullptr;
    engine::RectTransform* safeArea = nullptr;
    engine::RectTransform* uiParent = nullptr;
    engine::RectTransform* overlapParent = nullptr;
    std::array<std::filesystem::path, 3> saved_;
};

}  // namespace korvane_test
