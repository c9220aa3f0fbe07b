// The game-services sign-in manager: made ready when created, and OnLogin's answers.
#include "game/services/google_play_manager.h"
#include "platform/game_services/game_services.h"
#include "services_fixture.h"

namespace korvane_test {
namespace {

// The services' activation and sign-in state is static and outlives a test, so it is reset on both
// sides of each one, inside the fixture's own set-up and tear-down. A sign-in left behind would
// make the next OnLogin ask nothing.
class GooglePlayManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        platform::GameServices::ResetForTests();
    }
    void TearDown() override {
        platform::GameServices::ResetForTests();
        ServicesTest::TearDown();
    }
};

TEST_F(GooglePlayManagerTest, OnLoginSignsInOnceAndSaysHowItWent) {
    const struct {
        const char* name;
        bool accepts;
        const char* logged;
    } cases[] = {
        {"accepted", true, "Success : Pilot Kim"},
        {"declined", false, "Fall"},
    };
    // Each row resets the engine and the services again, so the sign-in accepted in the first row
    // cannot answer for the declined one.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        engine::Engine::Get().Reset();
        platform::GameServices::ResetForTests();
        log.Clear();
        SetPlatform([&](platform::PlatformSettings& s) {
            s.signInSucceeds = row.accepts;
            s.localPlayerName = "Pilot Kim";
        });
        // No frame runs between this call and the two checks below it, so activation has to be
        // complete when GetManager returns.
        GooglePlayManager* manager = GooglePlayManager::GetManager();
        EXPECT_TRUE(platform::GameServices::IsActivated());
        EXPECT_TRUE(platform::GameServices::Configuration());
        EXPECT_TRUE(log.Contains("Game services: application korvane-desktop"));
        manager->OnLogin();
        ASSERT_TRUE(FramesUntil([&] { return log.Contains(row.logged); }));
        EXPECT_EQ(platform::GameServices::IsAuthenticated(), row.accepts);
        // The platform client's own log stays off unless a developer turns it on.
        EXPECT_FALSE(log.Contains("GameServices: "));
    }
    // Signed in already: nothing is asked again.
    log.Clear();
    // The last row was declined, so one accepted sign-in is needed first. The log is then cleared,
    // and the two frames after the second OnLogin give a repeated answer time to show.
    SetPlatform([](platform::PlatformSettings& s) { s.signInSucceeds = true; });
    GooglePlayManager::GetManager()->OnLogin();
    ASSERT_TRUE(FramesUntil([&] { return log.Contains("Success : "); }));
    log.Clear();
    GooglePlayManager::GetManager()->OnLogin();
    Frames(2);
    EXPECT_FALSE(log.Contains("Success : "));
}

}  // namespace
}  // namespace korvane_test
