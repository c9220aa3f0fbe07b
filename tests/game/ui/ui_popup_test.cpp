// The popup kit on the shipped "ui" templates: the factories' texts and card frames, the delayed pilot
// voice, the error popup, one action per popup, toasts and floating lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "game/framework/sound_manager.h"
#include "game/ui/animate_ui.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_fixture.h"

namespace {

using namespace engine;
using Managers::SoundManager;

// Opens popups, toasts and floating lines through their factories, then presses buttons or lets
// frames pass and reads back texts, sprites and recorded actions. Delays are checked from both
// sides at 60 frames a second: once shortly before the due time and once shortly after. Objects
// that may vanish are held by Ref, because the raw pointer is useless once the object is
// destroyed. Popups from earlier steps often stay open, so each check goes through its own
// pointer.
class UiPopupTest : public korvane_test::UiTest {
protected:
    // Returns null after recording the failure, so callers that dereference the card should test
    // it first. The count is fixed at 1 because the tests look at rank and pilot, not at amounts.
    std::shared_ptr<Infos::UseItem> Card(Infos::ItemID id) {
        auto item = std::dynamic_pointer_cast<Infos::UseItem>(Infos::PlayerInfo::Get().CreateDropItem(id, 1));
        EXPECT_NE(item, nullptr);
        return item;
    }
    static std::string MainFrame(UIPopUp* popup) { return popup->image_IDCard_Main->sprite; }
    // Looks at the number of one-shot sounds on the voice player. A test has to stop an earlier
    // voice before it can use this to show silence.
    static bool VoicePlaying() { return SoundManager::GetManager()->GetVoicePlayer()->oneShotCount() > 0; }
};

TEST_F(UiPopupTest, CreateShopWritesGroupedCounts) {
    // The rows cover zero, a minus sign before the grouped digits, and the largest int with its
    // three separators. The target count carries an "X " prefix and the price does not.
    const struct {
        int target, pay;
        const char* targetText;
        const char* payText;
    } cases[] = {
        {1500, 30000, "X 1,500", "30,000"},
        {0, 0, "X 0", "0"},
        {-1500, -30000, "X -1,500", "-30,000"},
        {INT_MAX, INT_MAX, "X 2,147,483,647", "2,147,483,647"},
    };
    for (const auto& c : cases) {
        UIPopUp* popup = UIPopUp::Create_Shop("Shop", "Buy?", "Coin", c.target, "Ruby", c.pay, nullptr, nullptr);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->targetValue->text, c.targetText);
        EXPECT_EQ(popup->payValue->text, c.payText);
        EXPECT_EQ(popup->targetImage->sprite, "Coin");
        EXPECT_EQ(popup->payImage->sprite, "Ruby");
        EXPECT_EQ(popup->titleText->text, "Shop");
        // The shop factory takes no parent here, so the popup goes to the default one.
        EXPECT_EQ(popup->transform()->parent(), uiParent);
    }
}

TEST_F(UiPopupTest, CardFramesFollowTheCardsRankOneUpAndThePilotsRankAsItIs) {
    Infos::PlayerInfo::Get().PilotInfos->FindPilotInfo("Katie")->idCardIcon = {"Pilots/Katie_IDCard", ""};
    LogCapture log;
    // The five card ids follow each other from C upwards, so C + 2 is the A card. Its rank index 2
    // plus one gives IDCard_Frame_3.
    const struct {
        Infos::ItemID card;
        const char* frame;
    } cards[] = {
        {Infos::ItemID::Itm_UP_N_Katie_IDCard_C, "IDCard_Frame_1"},
        {static_cast<Infos::ItemID>(static_cast<int>(Infos::ItemID::Itm_UP_N_Katie_IDCard_C) + 1), "IDCard_Frame_2"},
        {static_cast<Infos::ItemID>(static_cast<int>(Infos::ItemID::Itm_UP_N_Katie_IDCard_C) + 2), "IDCard_Frame_3"},
        {static_cast<Infos::ItemID>(static_cast<int>(Infos::ItemID::Itm_UP_N_Katie_IDCard_C) + 3), "IDCard_Frame_4"},
        {static_cast<Infos::ItemID>(static_cast<int>(Infos::ItemID::Itm_UP_N_Katie_IDCard_C) + 4), "IDCard_Frame_5"},
    };
    for (const auto& c : cards) {
        auto card = Card(c.card);
        ASSERT_NE(card, nullptr);
        UIPopUp* popup = UIPopUp::Create_Get_Card("Get", *card);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(MainFrame(popup), c.frame) << Infos::NameOf(c.card);
        EXPECT_TRUE(popup->image_IDCard_Main->sceneObject()->activeSelf());
        EXPECT_FALSE(popup->image_Pilot->sceneObject()->activeSelf());
        EXPECT_EQ(popup->image_IDCard_Sub->sprite, "Katie_IDCard");
    }
    // The same frame list is indexed by the pilot's rank without the extra one: rank 2 gives
    // IDCard_Frame_2. Sharing one index rule between the two factories would shift one of them by
    // a frame.
    for (int rank = 0; rank <= 4; ++rank) {
        UIPopUp* popup = UIPopUp::Create_UpgradePilot("Up", static_cast<Infos::PilotRank>(rank), "Katie");
        EXPECT_EQ(MainFrame(popup), "IDCard_Frame_" + std::to_string(rank));
    }
    // Checked before the failing cases below, which log errors into the same capture.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // A card without a rank, or a rank past the frames, is logged and keeps the template's frame.
    auto noRank = Card(Infos::ItemID::Itm_UP_N_Katie_IDCard_C);
    // remove_if moves the options to keep to the front and erase cuts off the rest, so this card
    // is left without a rank entry.
    noRank->itemOptions->erase(std::remove_if(noRank->itemOptions->begin(), noRank->itemOptions->end(),
                                              [](const Infos::ItemOption& o) { return o.Key == Infos::ItemOptionKey::Rank; }),
                               noRank->itemOptions->end());
    EXPECT_EQ(MainFrame(UIPopUp::Create_Get_Card("Get", *noRank)), "IDCard_Frame_0");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no Rank option"));
    // The six frames have indices 0 to 5, so rank 6 is the first one past the end. IDCard_Frame_0
    // is also what rank 0 shows, so the frame alone does not prove the failure; the log line does.
    EXPECT_EQ(MainFrame(UIPopUp::Create_UpgradePilot("Up", static_cast<Infos::PilotRank>(6), "Katie")),
              "IDCard_Frame_0");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "index 6 outside its 6 sprites"));
}

TEST_F(UiPopupTest, TheVoiceComesAfterASecondAndAHalfUnlessThePopupClosedFirst) {
    auto card = Card(Infos::ItemID::Itm_UP_N_Katie_IDCard_C);
    UIPopUp::Create_Get_Card("Get", *card);
    Frames(80);  // 1.33 s
    EXPECT_FALSE(VoicePlaying());
    // 95 frames in total are 1.58 s, just past the 1.5 s delay.
    Frames(15);
    EXPECT_TRUE(VoicePlaying());

    // Silences the first voice, which would otherwise make the check after the closed popup fail.
    SoundManager::GetManager()->StopPilotVoice();
    UIPopUp* closed = UIPopUp::Create_UpgradePilot("Up", Infos::PilotRank::A_Rank, "Katie");
    Frames(30);
    closed->OnClickOk();
    // With the 30 frames before the press this makes 2 s since the popup opened, well past the
    // time its voice was due.
    Frames(90);
    EXPECT_FALSE(VoicePlaying()) << "closed before its voice";

    UIPopUp* portrait = UIPopUp::Create_Get_Pilot("Get", "Katie", "Live2DCamera_Texture");
    EXPECT_EQ(portrait->image_Pilot_Get->texture, "Live2DCamera_Texture");
    // Counted from this popup's creation; the closed popup before it left the voice player silent,
    // so a voice now belongs to this one.
    Frames(95);
    EXPECT_TRUE(VoicePlaying());
}

TEST_F(UiPopupTest, BothButtonsOfTheErrorPopupQuit) {
    for (const bool ok : {true, false}) {
        // The quit request is global and stays set after the first round. Clearing it makes the
        // second button prove itself.
        Application::CancelQuit();
        UIPopUp* error = UIPopUp::CreateError();
        ASSERT_NE(error, nullptr);
        // Only presence is checked, because the wording comes from the text tables.
        EXPECT_FALSE(error->titleText->text.empty());
        EXPECT_FALSE(error->msgText->text.empty());
        (ok ? error->button_Ok : error->button_Cancel)->Press();
        EXPECT_TRUE(Application::quitRequested()) << (ok ? "OK" : "cancel");
    }
}

TEST_F(UiPopupTest, APopupRunsOneActionBeforeClosingAndIgnoresLaterPresses) {
    std::vector<std::string> ran;
    UIPopUp* popup = UIPopUp::Create("Title", "Message", "Sub", [&] { ran.push_back("ok"); },
                                     [&] { ran.push_back("cancel"); });
    EXPECT_EQ(popup->msgText->text, "Message");
    EXPECT_EQ(popup->subText->text, "Sub");
    Ref<SceneObject> object(popup->sceneObject());
    // Recording the close in the same list as the button actions shows their order: the OK action
    // runs first, then the close action.
    popup->baseCloseAction = [&] { ran.push_back("closed"); };
    popup->button_Ok->Press();
    // The object still exists until the frame ends, so these presses do reach the popup. It has to
    // ignore them itself, or "ok" would run twice and "cancel" would follow.
    popup->button_Ok->Press();
    popup->button_Cancel->Press();
    EXPECT_EQ(ran, (std::vector<std::string>{"ok", "closed"}));
    Frames(1);
    EXPECT_FALSE(object);

    // A popup closing with a delay takes no second press either.
    ran.clear();
    UIPopUp* confirm = UIPopUp::Create_Confrim("Title", "Sure?", [&] { ran.push_back("ok"); });
    confirm->Close(2);
    // The popup stays in the scene for 2 s while closing. A late press in that time must not run
    // the action of a choice that is over.
    confirm->OnClickOk();
    EXPECT_TRUE(ran.empty());
    // A button without an action only closes its popup.
    UIPopUp* plain = UIPopUp::Create("t", "m", "", nullptr, nullptr);
    Ref<SceneObject> plainObject(plain->sceneObject());
    plain->button_Cancel->Press();
    Frames(1);
    EXPECT_FALSE(plainObject);
}

TEST_F(UiPopupTest, ToastsGoAfterTheirTimeAndAnimateWhenAsked) {
    // Without a parent the toast goes under uiParent; the second one names safeArea. Their lives
    // of 3 s and 1.5 s let one frame count separate them.
    Ref<SceneObject> quiet(UIToastMessage::Create(nullptr, "No core", 3, false)->sceneObject());
    UIToastMessage* animated = UIToastMessage::Create(safeArea, "Core!", 1.5f, true);
    Ref<SceneObject> loud(animated->sceneObject());
    EXPECT_EQ(quiet->transform()->parent(), uiParent);
    EXPECT_EQ(quiet->GetComponent<UIToastMessage>()->message->text, "No core");
    // The animation component stays on the toast and is just disabled, so it can still be read
    // here.
    EXPECT_FALSE(quiet->GetComponent<UIToastMessage>()->animateUI->enabled());
    EXPECT_TRUE(animated->animateUI->enabled());
    EXPECT_TRUE(animated->animateUI->isAnimating);
    // 1.58 s: past the 1.5 s toast, short of the 3 s one. The 90 frames further down bring the
    // total to 3.08 s.
    Frames(95);
    EXPECT_TRUE(quiet);
    EXPECT_FALSE(loud);
    Frames(90);
    EXPECT_FALSE(quiet);
}

TEST_F(UiPopupTest, TenLinesAtOnceEachGoThreeSecondsAfterItsCall) {
    // A small screen written as a template, so the component references "Lines" and "Line" are
    // resolved by name on loading. The line prototype is a sibling of the list and not a child of
    // it, so it does not add to the child count checked below.
    auto screen = Template::FromJson(Json::parse(R"({"name": "Lobby", "components": [
        {"type": "RectTransform"}, {"type": "PushPopUp", "popUpTexts": "Lines", "textElement": "Line"}],
        "children": [
          {"name": "Lines", "components": [{"type": "RectTransform"}, {"type": "VerticalLayoutGroup"}]},
          {"name": "Line", "components": [{"type": "RectTransform"},
              {"type": "Animation", "clip": "UI/Anim/PushLine", "updateMode": "UnscaledTime"}],
           "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})"),
                                     "Lobby");
    ASSERT_TRUE(screen);
    SceneObject* lobby = Instantiate(*screen, safeArea);
    auto* push = lobby->GetComponent<PushPopUp>();
    EXPECT_FALSE(push->textElement->activeSelf()) << "the prototype is hidden";
    std::vector<Ref<SceneObject>> lines;
    for (int i = 0; i < 10; ++i) {
        lines.emplace_back(push->AddText("Line " + std::to_string(i)));
        // Line i is added 6 * i frames after the first, and the loop ends 60 frames after the
        // first call.
        Frames(6);  // a tenth of a second apart
    }
    // None has expired yet: the oldest line is one second old.
    EXPECT_EQ(push->popUpTexts->childCount(), 10);
    EXPECT_EQ(lines[3]->GetComponentInChildren<Text>()->text, "Line 3");
    EXPECT_TRUE(lines[3]->activeSelf());
    Frames(123);  // 3.05 s after the first call
    EXPECT_FALSE(lines[0]);
    EXPECT_TRUE(lines[1]);
    Frames(54);
    // 237 frames after the first call. The last line came at frame 54 and is 3.05 s old, so the
    // whole list has to be gone.
    for (const auto& line : lines) EXPECT_FALSE(line);
}

}  // namespace
