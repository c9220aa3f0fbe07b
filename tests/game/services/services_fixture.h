/*
 * Gives each test a reset engine and platform, and a way to wait for work that finishes in later
 * frames or on other threads. SetUp clears the static state of the preferences, store and push
 * service before it configures a temporary data folder and the shipped content; TearDown clears it
 * again and restores default settings. In between, a test changes settings through SetPlatform,
 * moves time on with Frames or FramesUntil, and compares what has gathered in calls and log.
 */
#pragma once
// A fresh engine and fresh platform stand-ins for each test of the platform wrappers, with the account's
// daily-mission counter written down.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "game/account/player_info.h"
#include "game/data/table_support.h"
#include "platform/platform_settings.h"
#include "platform/push/push_service.h"
#include "platform/store/store.h"
#include "support/test_files.h"

namespace korvane_test {

// Without the environment variable the root is found from this header's own path: four parent
// steps lead from tests/game/services/services_fixture.h through services, game and tests to the
// source root.
inline std::filesystem::path ShippedContent() {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return (root ? std::filesystem::path(root)
                 : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path()) /
           "content";
}

inline void Frames(int count) {
    engine::Engine::Get().RunFrames(count, 1.0f / 60.0f);
}

// Runs frames (and with them the main-thread queue) until done holds; false after 30 s of real time.
inline bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the first frame, so one that already holds runs no frame at
    // all. The short sleep below lets other threads get on with their work between frames.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        // Draining the queue after the reset runs calls left over from earlier work now, and not
        // in the first frame of the new test.
        engine::MainThreadQueue::Main().RunPending();
        engine::Preferences::ResetForTests();
        platform::Store::ResetForTests();
        platform::PushService::Unsubscribe();
        platformSettings.dataFolder = data.path();
        platformSettings.contentFolder = ShippedContent();
        platform::Configure(platformSettings);
        CountMissions();
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::MainThreadQueue::Main().RunPending();
        platform::Store::ResetForTests();
        platform::PushService::Unsubscribe();
        platform::Configure(platform::PlatformSettings{});
        engine::Preferences::ResetForTests();
    }

    void SetPlatform(const std::function<void(platform::PlatformSettings&)>& change) {
        // The change is made to the kept settings, so it adds to earlier ones and lasts until a
        // test sets the field again.
        change(platformSettings);
        platform::Configure(platformSettings);
    }
    // The account's daily-mission counter writes down here.
    void CountMissions() {
        // Each mission becomes one entry, for example "DailyMission ViewRewardAds 1". The
        // following action runs inside the call, so whoever waits for the count can go on.
        Infos::PlayerInfo::Get().hooks.UpdateDailyMissionCount =
            [this](const std::map<Infos::DailyMissionType, int>& missions, Infos::PlayerInfo::Action after) {
                for (const auto& [type, count] : missions)
                    calls.push_back("DailyMission " + Infos::NameOf(type) + " " + std::to_string(count));
                if (after) after();
            };
    }

    // The folder outlives TearDown, which points the platform away from it before it is destroyed.
    TempFolder data;
    platform::PlatformSettings platformSettings;
    std::vector<std::string> calls;
    engine::LogCapture log;
};

}  // namespace korvane_test
