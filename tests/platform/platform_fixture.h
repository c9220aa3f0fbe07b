#pragma once
// A fresh set of platform stand-ins for each test: their own data folder, the shipped content folder, and
// the main-thread queue drained by the test (their answers arrive there).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/core/main_thread_queue.h"
#include "platform/game_services/game_services.h"
#include "platform/platform_settings.h"
#include "platform/push/push_service.h"
#include "platform/store/store.h"
#include "support/test_files.h"

namespace platform::testing {

inline std::filesystem::path SourceFolder() {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? root : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// Drains the main-thread queue until `done` holds; false after 30 s without it.
inline bool RunMainThreadUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (engine::MainThreadQueue::Main().RunPending() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("KORVANE_PLATFORM_SECRET");
        Reset();
        settings.dataFolder = data.path();
        settings.contentFolder = SourceFolder() / "content";
        Configure(settings);
    }
    void TearDown() override {
        Reset();
        Configure(PlatformSettings{});
    }
    static void Reset() {
        engine::MainThreadQueue::Main().RunPending();
        GameServices::ResetForTests();
        Store::ResetForTests();
        PushService::Unsubscribe();
    }
    // Changes the settings of the running stand-ins.
    template <typename Change>
    void Set(Change change) {
        change(settings);
        Configure(settings);
    }

    korvane_test::TempFolder data;
    PlatformSettings settings;
};

}  // namespace platform::testing
