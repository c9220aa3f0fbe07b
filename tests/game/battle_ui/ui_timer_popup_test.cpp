// The revive popup: the core button pays, or says there is too little and leaves the other buttons
// live; a refused or unanswered payment gives up; the countdown gives up once; a press stops the count;
// the ad revives only when its reward is earned.
#include <gtest/gtest.h>

#include <string>

#include "game/battle_ui/battle_panel_fixture.h"
#include "game/battle_ui/ui_timer_popup.h"
#include "game/services/google_admob.h"
#include "game/ui/ui_popup.h"

namespace {

using backend::InjectedFault;

// The popup reports its outcome through the two callbacks alone, so the tests count their calls.
// That shows both which way a popup ended and whether it ended more than once.
class UiTimerPopUpTest : public korvane_test::BattlePanelTest {
protected:
    UITimerPopUp* Open() {
        return UITimerPopUp::Create([this] { ++revives; }, [this] { ++giveUps; });
    }
    static bool BlockersShown(const UITimerPopUp& popup) {
        // Empty entries are skipped, and a single active blocker is enough.
        for (const auto& blocker : popup.blockButtons)
            if (blocker && blocker->activeSelf()) return true;
        return false;
    }
    int revives = 0;
    int giveUps = 0;
};

TEST_F(UiTimerPopUpTest, TheCoreButtonPaysFifteenOrSaysThereIsTooLittle) {
    // The popup decides from the local record whether to ask for a payment, while the backend
    // checks its own balance. With 15 recorded and 14 on the backend the payment is sent and
    // refused, which gives up. With 14 recorded it is not sent: a toast appears and nothing ends.
    // An unanswered payment leaves all 15 on the backend.
    const struct {
        const char* what;
        int backendCore;             // granted on the backend
        int recordCore;              // what the account record believes
        bool cutTheLine;             // the payment gets no answer
        int revives, giveUps;
        bool closed;
        int64_t coreLeft;            // on the backend
    } cases[] = {
        {"exactly 15", 15, 15, false, 1, 0, true, 0},
        {"14: a toast, and the popup stays", 14, 14, false, 0, 0, false, 14},
        {"refused by the backend", 14, 15, false, 0, 1, true, 14},
        {"unanswered", 15, 15, true, 0, 1, true, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        revives = giveUps = 0;
        const int64_t had = Balances()["CO"];
        // Grants the difference to what earlier cases left over, so the balance is exactly the
        // case's value. The amount is negative if there is too much.
        Grant("CO", c.backendCore - static_cast<int>(had));
        Record().Core = c.recordCore;
        if (c.cutTheLine) client->FailNext("PayCurrency", InjectedFault::TransportFailure, "cable cut");
        UITimerPopUp* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(UIBase::battlePopup.get(), popup);
        // Closing may destroy the popup, which empties this reference; the checks below accept
        // either an empty reference or a closed popup.
        const engine::Ref<UITimerPopUp> held(popup);
        Frames(2);
        popup->OnClickCore();
        // Each case ends in a callback or in a toast, so waiting for whichever comes first covers
        // them all.
        ASSERT_TRUE(FramesUntil([&] { return revives + giveUps > 0 || engine::FindObjectOfType<UIToastMessage>(); }, 2));
        Settle();
        Frames(2);
        EXPECT_EQ(revives, c.revives);
        EXPECT_EQ(giveUps, c.giveUps);
        EXPECT_EQ(!held || held->isClosed(), c.closed);
        EXPECT_EQ(Balances()["CO"], c.coreLeft);
        if (!c.closed) {
            ASSERT_NE(engine::FindObjectOfType<UIToastMessage>(), nullptr);
            EXPECT_EQ(engine::FindObjectOfType<UIToastMessage>()->message->text,
                      UITextTool::Get().GetUIText(Infos::UIText::NONE_CORE));
            EXPECT_FALSE(popup->isClicked) << "the ad and give-up buttons answer again";
            EXPECT_FALSE(BlockersShown(*popup));
            const std::string before = popup->countText->text;
            // One and a half seconds is longer than any shown second lasts, so the text has to
            // change if the count is running.
            Frames(90);
            EXPECT_NE(popup->countText->text, before) << "the countdown goes on";
            popup->OnClickCancel();
            EXPECT_EQ(giveUps, 1);
        }
        // Two seconds let the toast and the popup go. A toast left over would satisfy the next
        // case's wait before its payment was answered.
        Frames(120);
    }
}

TEST_F(UiTimerPopUpTest, TheCountdownGivesUpExactlyOnce) {
    // The count must run on time that ignores the pause, or the player would never be released
    // from the popup.
    engine::Time::SetTimeScale(0);  // the battle is paused under it
    UITimerPopUp* popup = Open();
    ASSERT_NE(popup, nullptr);
    const engine::Ref<UITimerPopUp> held(popup);
    EXPECT_EQ(popup->titleText->text, UITextTool::Get().GetUIText(Infos::UIText::REVIVE_2));
    Frames(60);
    EXPECT_EQ(popup->countText->text, "4");
    // Four seconds in total, and the popup is still waiting; the 90 frames after this pass the
    // fifth.
    Frames(3 * 60);
    EXPECT_EQ(giveUps, 0);
    Frames(90);
    EXPECT_EQ(giveUps, 1);
    EXPECT_TRUE(!held || held->isClosed());
    // Another two seconds, in which a count that kept running after the close would give up again.
    Frames(120);
    EXPECT_EQ(giveUps, 1);
    EXPECT_EQ(revives, 0);
    // The shared popup slot must be free again for the next battle popup.
    EXPECT_FALSE(UIBase::battlePopup);
}

TEST_F(UiTimerPopUpTest, APressStopsTheCountAndKeepsItsText) {
    UseAds(platform::AdOutcome::Panel);  // the ad waits for a player who is not there
    UITimerPopUp* popup = Open();
    ASSERT_NE(popup, nullptr);
    const engine::Ref<UITimerPopUp> held(popup);
    Frames(100);
    const std::string shown = popup->countText->text;
    // 100 frames are about 1.7 seconds, so the count is stopped in the middle of a second and not
    // at a change of text.
    EXPECT_EQ(shown, "3");
    popup->OnClickOk();
    EXPECT_TRUE(BlockersShown(*popup));
    // Called directly, past the blockers that would catch a real tap. The popup itself has to
    // ignore it while the ad is open, which the zero give-ups below confirm.
    popup->OnClickCancel();  // the blockers keep further presses out
    Frames(30);
    ASSERT_TRUE(held) << "the popup stays open while the ad shows";
    EXPECT_EQ(popup->countText->text, shown);
    EXPECT_EQ(giveUps, 0);
}

TEST_F(UiTimerPopUpTest, TheAdRevivesOnlyWhenItsRewardIsEarned) {
    const struct {
        const char* what;
        platform::AdOutcome outcome;
        int revives, giveUps;
    } cases[] = {
        {"rewarded", platform::AdOutcome::Reward, 1, 0},
        {"closed early", platform::AdOutcome::Close, 0, 1},
        {"none loaded", platform::AdOutcome::NoFill, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        revives = giveUps = 0;
        // The ad's outcome is chosen before the popup opens and the button is pressed.
        UseAds(c.outcome);
        UITimerPopUp* popup = Open();
        ASSERT_NE(popup, nullptr);
        const engine::Ref<UITimerPopUp> held(popup);
        popup->OnClickOk();
        ASSERT_TRUE(FramesUntil([&] { return revives + giveUps > 0; }, 10));
        // A few more frames, so that a second callback after the first would still be counted.
        Frames(3);
        EXPECT_EQ(revives, c.revives);
        EXPECT_EQ(giveUps, c.giveUps);
        EXPECT_TRUE(!held || held->isClosed());
    }
}

}  // namespace
