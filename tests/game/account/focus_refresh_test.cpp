/*
 * Checks that regaining application focus makes the game reread the player's currencies, while
 * losing focus does not. Gold is added through a backend call whose answer is not applied to the
 * record, so Record().Gold lags behind until the refresh.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "game/framework/game_manager.h"
#include "game/account/account_fixture.h"

namespace {

class FocusRefreshTest : public korvane_test::AccountTest {
protected:
    // Gold added on the backend behind the game's back, as another device would.
    void GrantGoldOnTheBackend(int amount) {
        bool done = false;
        client->CallServerFunction(
            "GetCurrency", nlohmann::json{{"Key", "GD"}, {"Num", amount}}, false,
            [&](const backend::FunctionResult&) { done = true; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        ASSERT_TRUE(Pump([&] { return done; }));
    }
};

TEST_F(FocusRefreshTest, RegainingFocusReReadsTheCurrenciesAndLosingItSendsNothing) {
    Managers::GameManager::GetManager();
    ASSERT_EQ(Record().Gold, 0);
    GrantGoldOnTheBackend(50);

    engine::Application::SetFocus(false);
    Settle();
    EXPECT_EQ(Record().Gold, 0) << "losing focus reads nothing";

    engine::Application::SetFocus(true);
    Settle();
    EXPECT_EQ(Record().Gold, 50);

    // The second round shows that the refresh is repeated: 50 stands while focus is lost, then
    // becomes 50 + 25 = 75 on its return.
    GrantGoldOnTheBackend(25);
    engine::Application::SetFocus(false);
    Settle();
    EXPECT_EQ(Record().Gold, 50);
    engine::Application::SetFocus(true);
    Settle();
    EXPECT_EQ(Record().Gold, 75);
}

}  // namespace
