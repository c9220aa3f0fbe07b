#pragma once
// The battle's popups and result panel over a fresh account on the in-process backend: the interface
// roots, the shipped bundles "ui" and "local" (with the account fixture's six-level table), the
// built-in texts and sounds, and a battle driver with its drop list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/core/rect_transform.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "game/account/account_fixture.h"
#include "game/battle/drop_item_setter.h"
#include "game/battle/play_manager.h"
#include "game/data/data_texts.h"
#include "game/framework/robo_resources.h"
#include "game/services/google_admob.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/fill_parent.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_fixture.h"
#include "platform/platform_settings.h"

namespace korvane_test {

class BattlePanelTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        saved_ = engine::Application::builtinResourcesPath();
        engine::Application::SetPaths(folder / "data", folder / "cache", KORVANE_RESOURCES_DIR);
        engine::Resources::UnloadAll();
        UITextTool::Release();
        engine::Preferences::ResetForTests();
        engine::Preferences::SetString("VoiceLanguage", "ja");
        platformSettings.dataFolder = folder / "platform";
        platform::Configure(platformSettings);
        ASSERT_NO_FATAL_FAILURE(UseShippedBundles({"ui", "local"}));
        SetTable(Player().UserLevelInfos, kUserLevelTable, "C_User_00_UserLevel");
        Player().accountID = client->PlayerId();
        engine::InputSystem::Install();
        engine::InterfaceSystem::Install();
        engine::UiScreen::SetSize({1080, 1920});
        canvas = ui_support::CreateFilling("Canvas", nullptr);
        canvas->sceneObject()->AddComponent<engine::Canvas>();
        canvas->sceneObject()->AddComponent<engine::CanvasScaler>();
        safeArea = ui_support::CreateFilling("SafeArea", canvas);
        uiParent = ui_support::CreateFilling("UIParent", safeArea);
        ui_support::CreateFilling("UIOverlapParent", safeArea);
        driver = Managers::PlayManager::GetManager();
        driver->ItemSetter = std::make_shared<DropItemSetter>();
        log.Clear();
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        Infos::DataTexts::Get() = Infos::DataTexts();
        RoboResources::UnLoadAll();
        UITextTool::Release();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(folder / "data", folder / "cache", saved_);
        platform::Configure(platform::PlatformSettings{});
        engine::Preferences::ResetForTests();
        AccountTest::TearDown();
    }

    // Frames of the given length with the backend's answers taken in.
    void Frames(int count, float seconds = 1.0f / 60) {
        for (int i = 0; i < count; ++i) {
            engine::Engine::Get().RunFrames(1, seconds);
            engine::MainThreadQueue::Main().RunPending();
        }
    }
    // Frames until done holds, the backend settled now and then; false after the seconds of frames.
    bool FramesUntil(const std::function<bool()>& done, float seconds = 30) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (done()) return true;
            Frames(1);
            if (static_cast<int>(t * 60) % 20 == 0) Settle();
        }
        return done();
    }
    // The rewarded ads end that way from now on. An ad that fills loads on the ad service's own thread, so
    // its loading is waited for in real time (a busy machine may take a while), then a frame hears of it.
    void UseAds(platform::AdOutcome outcome) {
        platformSettings.adOutcome = outcome;
        platform::Configure(platformSettings);
        GoogleAdmob* ads = Player().googleAdmob.get();
        if (ads) ads->RequestRewardedAd();
        if (!ads || outcome == platform::AdOutcome::NoFill) {
            Frames(30);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(ads->rewardedAd && ads->rewardedAd->IsLoaded()) && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Frames(2);
    }
    // Adds to the backend's balance and the record's.
    void Grant(const std::string& code, int amount) {
        Player().AddCurrency(code, amount);
        Settle();
    }
    platform::PlatformSettings platformSettings;
    engine::RectTransform* canvas = nullptr;
    engine::RectTransform* safeArea = nullptr;
    engine::RectTransform* uiParent = nullptr;
    Managers::PlayManager* driver = nullptr;

private:
    std::filesystem::path saved_;
};

}  // namespace korvane_test
