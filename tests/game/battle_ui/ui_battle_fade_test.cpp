// The end fade: it un-pauses, plays the clear or defeat sound and the pilot's line, waits, fades to
// black, runs its action, fades back and closes, on real time with the template's defaults.
#include <gtest/gtest.h>

#include "game/battle_ui/battle_panel_fixture.h"
#include "game/battle_ui/ui_battle_fade.h"
#include "game/framework/sound_manager.h"
#include "game/robot/pilot.h"

namespace {

class UiBattleFadeTest : public korvane_test::BattlePanelTest {
protected:
    void SetUp() override {
        BattlePanelTest::SetUp();
        Player().currentPilot = Infos::Pilot::Create(Player().PilotInfos->FindPilotInfo("Juin"), 1, 1,
                                                     Infos::PilotRank::C_Rank, std::nullopt, "");
    }
};

TEST_F(UiBattleFadeTest, WaitsFadesInRunsItsActionFadesOutAndCloses) {
    for (const bool allClear : {true, false}) {
        SCOPED_TRACE(allClear ? "cleared" : "lost");
        log.Clear();
        engine::Time::SetTimeScale(0);
        int afterRuns = 0;
        UIBattleFade* fade = UIBattleFade::Create([&] { ++afterRuns; }, allClear);
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->waitForSecond, 1.5f);
        EXPECT_EQ(fade->lerpTime, 1);
        EXPECT_EQ(fade->maxAlpha, 1);
        EXPECT_EQ(UIBase::battlePopup.get(), fade);
        engine::Ref<UIBattleFade> held(fade);
        Frames(1);
        EXPECT_EQ(engine::Time::timeScale(), 1) << "the fade runs with the game clock going";
        Managers::SoundManager* sound = Managers::SoundManager::GetManager();
        EXPECT_EQ(sound->GetUIPlayer()->oneShotCount(), 1);
        EXPECT_EQ(sound->GetVoicePlayer()->oneShotCount(), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "every sound it plays is there";

        Frames(80);  // 1.35 s: still waiting
        EXPECT_EQ(held->target->color.a, 0);
        Frames(40);  // 2.0 s: half-way in
        EXPECT_NEAR(held->target->color.a, 0.5f, 0.05f);
        EXPECT_EQ(afterRuns, 0);
        Frames(32);  // 2.53 s: black, the action has run, fading out
        EXPECT_EQ(afterRuns, 1);
        EXPECT_GT(held->target->color.a, 0.9f);
        Frames(60);  // 3.53 s: clear again and closed
        EXPECT_EQ(afterRuns, 1);
        EXPECT_TRUE(!held || held->isClosed());
        Frames(2);
        EXPECT_FALSE(held);
    }
}

}  // namespace
