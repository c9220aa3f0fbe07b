// The shipped templates of the battle's popups and result panel: each opens through its factory with
// every widget its class names set, and nothing logged but information.
#include <gtest/gtest.h>

#include "game/battle_ui/battle_panel_fixture.h"
#include "game/battle_ui/ui_battle_fade.h"
#include "game/battle_ui/ui_battle_option.h"
#include "game/battle_ui/ui_reward_panel.h"
#include "game/battle_ui/ui_timer_popup.h"

namespace {

// Opens the countdown popup, the option menu, the fade and the reward panel in turn through their
// Create functions, and checks right after each opening that the widget references are set. All
// four share one test body, so the log read at the end covers every opening as well as the frames
// that follow.
class BattlePanelsContentTest : public korvane_test::BattlePanelTest {};

TEST_F(BattlePanelsContentTest, EachTemplateOpensWithEveryWidget) {
    UITimerPopUp* timer = UITimerPopUp::Create(nullptr, nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->titleText && timer->countText && timer->msgText && timer->button_Ok && timer->button_Core &&
                timer->button_Cancel);
    ASSERT_FALSE(timer->blockButtons.empty());
    // A blocker has to be bound and still inactive at this point; the short-circuit turns a
    // missing one into a plain failure instead of a null access.
    for (const auto& blocker : timer->blockButtons) EXPECT_TRUE(blocker && !blocker->activeSelf());
    timer->isClicked = true;  // its countdown stops here
    timer->Close();

    UIBattleOption* menu = UIBattleOption::Create(2, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->hasSkillParent && menu->skillElement && menu->toolTip && menu->toolTipTitleText &&
                menu->toolTipContentText && menu->currentStageText && menu->playButton && menu->homeButton &&
                menu->soundButton);
    EXPECT_TRUE(menu->skillElement->GetComponent<engine::Button>() && menu->skillElement->GetComponent<engine::Image>() &&
                menu->skillElement->GetComponentInChildren<engine::Text>(true));
    EXPECT_TRUE(menu->toolTip->GetComponent<engine::Text>()) << "the sizing text";
    Frames(1);
    menu->OnClickPlayButton();

    UIBattleFade* fade = UIBattleFade::Create(nullptr, false);
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->target);

    UIRewardPanel* panel = UIRewardPanel::Create(9, 1, Managers::PlayType::BasicNormalMode, false);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->chpaterText && panel->clearStageText && panel->allClearTextObject && panel->buttonImage &&
                panel->confrimButton && panel->rankFillImage && panel->rankPercentText && panel->userLevelText &&
                panel->userLevelSlider && panel->levelPercentText && panel->rewardItemParent && panel->scrollRect &&
                panel->emptyText && panel->itemInfoPopup && panel->itemElement && panel->itemElementParent);
    EXPECT_TRUE(panel->buttonImage->sceneObject()->GetComponent<engine::Button>()) << "the full-panel confirm";
    // 400 frames of 1/60 s are about 6.7 s, which lets timed work of the fade and the result panel
    // run and log before the lines are read.
    Frames(400);
    Settle();
    // The fixture clears the log as the last step of its setup, so these lines come from the test
    // body alone. ADD_FAILURE does not stop the loop, so one run lists all the offending lines.
    for (const engine::LogLine& line : log.Lines())
        if (line.level != engine::LogLevel::Info) ADD_FAILURE() << "logged: " << line.text;
}

}  // namespace
