// The supply character's panel: the ad's outcome decides the driver's supply flag, the container closes
// either way, once; the decline button closes without an ad.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/battle_ui/npc_panel_fixture.h"
#include "game/battle_ui/supply_jackie.h"

namespace {

class SupplyJackieTest : public korvane_test::NpcPanelTest {
protected:
    Supply_Jackie* OpenSupply() {
        return Open<Supply_Jackie>(UIBattleEvent::EventType::Supply, &UIBattleEvent::supplyPanel);
    }
};

TEST_F(SupplyJackieTest, TheAdsRewardBuysTheSupplyAndEveryOutcomeCloses) {
    const struct {
        const char* what;
        platform::AdOutcome outcome;
        bool bought;
    } cases[] = {
        {"rewarded", platform::AdOutcome::Reward, true},
        {"closed early", platform::AdOutcome::Close, false},
        {"none loaded", platform::AdOutcome::NoFill, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->Supply_Jackie = false;
        containerCloses = 0;
        UseAds(c.outcome);
        Supply_Jackie* panel = OpenSupply();
        ASSERT_NE(panel, nullptr);
        panel->OnClickButton();
        panel->OnClickButton();  // a second press before the answer is ignored
        ASSERT_TRUE(FramesUntil([&] { return containerCloses > 0; }, 10));
        Settle();
        Frames(3);
        EXPECT_EQ(driver->Supply_Jackie, c.bought);
        EXPECT_EQ(containerCloses, 1);
        EXPECT_FALSE(ContainerOpen());
    }
}

TEST_F(SupplyJackieTest, TheDeclineButtonClosesWithoutAnAd) {
    UseAds(platform::AdOutcome::Reward);
    Supply_Jackie* panel = OpenSupply();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->closeButton);
    panel->closeButton->Press();
    Frames(2);
    EXPECT_EQ(containerCloses, 1);
    EXPECT_FALSE(driver->Supply_Jackie);
}

}  // namespace
