// The reward panel and its slots on the shipped templates, flying icons and AnimateUI on real time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/template.h"
#include "game/ui/animate_ui.h"
#include "game/ui/reward_panel.h"
#include "game/ui/ui_fixture.h"

namespace {

using namespace engine;

// Builds reward widgets through their own factories and reads the resulting scene objects back,
// with no mock in between. Make takes items from the account, the factories hang them under the
// fixture's roots, and Slots or the widget's fields show what was built. Frames moves the clock at
// 60 frames a second, so waits are counted in frames, and several tests stop game time to tell it
// from real time. The stopped clock is not restored here: the fixture's TearDown sets the scale
// back to 1.
class RewardPanelTest : public korvane_test::UiTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros need a void function. A failed creation is
    // recorded and the null item still reaches the caller.
    static ItemPtr Make(Infos::ItemID id, int count) {
        ItemPtr item = Infos::PlayerInfo::Get().CreateDropItem(id, count);
        EXPECT_NE(item, nullptr) << Infos::NameOf(id);
        return item;
    }
    // Searches the grid afresh on each call, so the result is a snapshot. A test that lets frames
    // pass has to call it again to see new slots, and the raw pointers last only as long as the
    // panel.
    static std::vector<RewardSlotElement*> Slots(UIRewardSimplePanel* panel) {
        return panel->grid->sceneObject()->GetComponentsInChildren<RewardSlotElement>();
    }
};

TEST_F(RewardPanelTest, MemoryPacksAreLeftOutAndUsableItemsShowTheirCount) {
    LogCapture log;
    const std::vector<ItemPtr> rewards = {Make(Infos::ItemID::Itm_Wp_N_CShooter, 1),
                                          Make(Infos::ItemID::Itm_UP_N_MemChip_Pack, 1),
                                          Make(Infos::ItemID::Value_ACC_N_Gold, 500)};
    UIRewardSimplePanel* panel = UIRewardSimplePanel::Create(rewards, false, 0);
    ASSERT_NE(panel, nullptr);
    const auto slots = Slots(panel);
    // Three rewards go in and the memory pack gets no slot, so slots[1] holds rewards[2], the 500
    // gold. Indices into rewards and slots stop matching after a skipped item.
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0]->item, rewards[0]);
    EXPECT_EQ(slots[0]->countText->text, "");
    EXPECT_EQ(slots[0]->icon_panel->sprite, "Panel_Rank_0") << "a part's rank panel";
    EXPECT_EQ(slots[1]->countText->text, "X500");
    EXPECT_EQ(slots[1]->icon_panel->sprite, "Panel_Material");
    EXPECT_FALSE(panel->decompositionEffect->activeSelf());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // Closing clears the list; an empty list shows an empty panel, a decomposition its effect.
    Ref<SceneObject> object(panel->sceneObject());
    panel->button_Close->Press();
    // The list is emptied inside the press while the panel itself still exists. After the next
    // frame the panel pointer is dead, which is why the removal is checked through the Ref.
    EXPECT_TRUE(panel->items.empty());
    Frames(1);
    EXPECT_FALSE(object);
    UIRewardSimplePanel* empty = UIRewardSimplePanel::Create({}, true, 0.1f);
    EXPECT_TRUE(Slots(empty).empty());
    EXPECT_TRUE(empty->decompositionEffect->activeSelf());
}

TEST_F(RewardPanelTest, SlotsComeOneByOneOnGameTime) {
    std::vector<ItemPtr> rewards;
    // Counts 100 to 104 make the slots distinguishable: the fifth must read X104, which also
    // proves the order.
    for (int i = 0; i < 5; ++i) rewards.push_back(Make(Infos::ItemID::Value_ACC_N_Gold, 100 + i));
    UIRewardSimplePanel* panel = UIRewardSimplePanel::Create(rewards, false, 0.1f);
    std::vector<int> framesToSlot;
    framesToSlot.push_back(static_cast<int>(Slots(panel).size()));
    Time::SetTimeScale(0);
    // Thirty frames are half a second of real time, more than the 0.4 s that all five slots need,
    // so a slot timer on real time would show here.
    Frames(30);
    EXPECT_EQ(Slots(panel).size(), 1u) << "game time stands still";
    Time::SetTimeScale(1);
    int frames = 0;
    // The limit of 100 frames ends the loop if slots stop coming; the size is then still below 5
    // and the time check fails.
    while (Slots(panel).size() < 5 && frames < 100) {
        Frames(1);
        ++frames;
    }
    // Five slots have four gaps of 0.1 s, so about 24 frames are expected. The tolerance is
    // roughly two frames of 1/60 s.
    EXPECT_NEAR(frames / 60.0, 0.4, 0.034) << "the last slot 0.4 s after the first";
    EXPECT_EQ(Slots(panel)[4]->countText->text, "X104");
}

TEST_F(RewardPanelTest, AnIDCardShowsTheFrameOfItsRankAndThePilotsPicture) {
    // Set before the panel is created, because with an interval of 0 the slot is already filled
    // when Create returns. The sprite checked below is the last part of this path.
    Infos::PlayerInfo::Get().PilotInfos->FindPilotInfo("Katie")->idCardIcon = {"Pilots/Katie_IDCard", ""};
    UIRewardSimplePanel* panel =
        UIRewardSimplePanel::Create({Make(Infos::ItemID::Itm_UP_N_Katie_IDCard_C, 3)}, false, 0);
    RewardSlotElement* slot = Slots(panel).at(0);
    EXPECT_FALSE(slot->icon->sceneObject()->activeSelf());
    Transform* cards = slot->idCards.get();
    EXPECT_TRUE(cards->sceneObject()->activeSelf());
    EXPECT_TRUE(cards->GetChild(0)->sceneObject()->activeSelf());
    // The C card lights child 0; the frames of the four higher ranks have to be off, or several
    // would overlap.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(cards->GetChild(i)->sceneObject()->activeSelf()) << i;
    Transform* picture = cards->Find("Idcard_pilot");
    EXPECT_TRUE(picture->sceneObject()->activeSelf());
    EXPECT_EQ(picture->sceneObject()->GetComponent<Image>()->sprite, "Katie_IDCard");
    EXPECT_EQ(slot->countText->text, "X3");

    // A press runs the slot's action with its item.
    ItemPtr pressed;
    RewardSlotElement* clickable = RewardSlotElement::CreateRewardSlot(
        uiParent, Make(Infos::ItemID::Value_ACC_N_Gold, 1), [&](const ItemPtr& item) { pressed = item; });
    clickable->button->Press();
    EXPECT_EQ(pressed, clickable->item);
}

TEST_F(RewardPanelTest, AFlightReachesItsDestinationAtTwoAndRunsOnRealTime) {
    const Vector3 start(100, 200, 100), dest(600, 1500, 100);
    // A positive, a negative and a zero pull bend the path differently, but the end point must not
    // depend on the bend.
    for (const float pull : {25.0f, -2.5f, 0.0f}) {
        const Vector3 at = UIRetain::FlightPosition(start, dest, pull, 2);
        EXPECT_NEAR(at.x, dest.x, 1e-3f);
        EXPECT_NEAR(at.y, dest.y, 1e-3f);
    }

    RectTransform* counter = Rect("CoinCounter", canvas);
    counter->SetPosition({600, 1500, 0});
    int arrived = 0;
    Time::SetTimeScale(0);
    UIRetain* coin = UIRetain::Create_UI(UIRetain::RetainType::Coin, safeArea, {100, 200, 0}, counter, [&] { ++arrived; });
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->retainImages[0]->sceneObject()->activeSelf());
    EXPECT_FALSE(coin->retainImages[2]->sceneObject()->activeSelf());
    Ref<SceneObject> icon(coin->sceneObject());
    // The start was given with z 0, so the factory itself puts the icon at depth 100.
    EXPECT_EQ(icon->transform()->position().z, 100);
    Frames(60);
    EXPECT_EQ(arrived, 1) << "flights run while the game is paused";
    EXPECT_FALSE(icon);

    // A flight whose destination is its start ends after its first step.
    RectTransform* here = Rect("Here", canvas);
    // Depth 100 matches the depth the icon gets from the factory, so start and destination
    // coincide in all three coordinates.
    here->SetPosition({300, 300, 100});
    bool endSeen = false;
    // Declared ahead of the call so the lambda can capture it by reference. The action runs in a
    // later frame, when the pointer has been assigned.
    UIRetain* still = nullptr;
    still = UIRetain::Create_UI(UIRetain::RetainType::Ruby, safeArea, {300, 300, 0}, here, [&] {
        ++arrived;
        endSeen = still->IsEnd();
    });
    EXPECT_FALSE(still->IsEnd());
    Frames(2);
    EXPECT_EQ(arrived, 2);
    EXPECT_TRUE(endSeen) << "IsEnd is set before the arrival action";
}

TEST_F(RewardPanelTest, AnimateUIRunsItsEndActionOnceAlsoWhileTheGameIsPaused) {
    // playOnEnabled is off so that nothing plays before endAction is set; PlayAnimation is then
    // the sole start.
    auto made = Template::FromJson(Json::parse(R"({"name": "Badge", "components": [
        {"type": "RectTransform"},
        {"type": "Animation", "clip": "UI/Anim/ToastIntro"},
        {"type": "AnimateUI", "playOnEnabled": false, "introAnimation": "UI/Anim/ToastIntro"}]})"),
                                   "Badge");
    ASSERT_TRUE(made);
    SceneObject* badge = Instantiate(*made, safeArea);
    auto* animate = badge->GetComponent<AnimateUI>();
    int ends = 0;
    animate->endAction = [&] { ++ends; };
    Time::SetTimeScale(0);
    animate->PlayAnimation();
    Frames(1);
    EXPECT_NEAR(badge->transform()->localScale().x, 0.6f, 1e-4f) << "the clip's first frame";
    Frames(30);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(animate->isAnimating);
    EXPECT_NEAR(badge->transform()->localScale().x, 1, 1e-4f) << "the clip's end";
    // The clip can be replayed, but the first run consumed endAction. A caller that wants it again
    // has to assign it again.
    animate->PlayAnimation();
    Frames(30);
    EXPECT_EQ(ends, 1) << "the action was used up";
    animate->ResetAnimation();
    // The reset shows at once: no frame passes between the call and the check.
    EXPECT_NEAR(badge->transform()->localScale().x, 0.6f, 1e-4f);
}

}  // namespace
