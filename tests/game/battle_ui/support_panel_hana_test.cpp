// The operator's panel over the shipped template and the battle's skill registry: one offer from each
// slot list, sides by the draw c (the first list's skill on the left for c 51 to 99), a pick that takes
// its skill once and locks both offers, the close half a real second on, and panels that cannot run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/battle_ui/npc_panel_fixture.h"
#include "game/battle_ui/skill_element.h"
#include "game/battle_ui/support_panel_hana.h"

namespace {

// Drives the operator's panel inside a real UIBattleEvent container. Create opens the container
// for the fixture's robot, PanelOf takes the panel component from it, and Frames lets the panel
// start and act. The callback given to Create adds to containerCloses, so a test that opens
// several containers sets the counter back to zero before it counts.
class SupportPanelHanaTest : public korvane_test::NpcPanelTest {
protected:
    UIBattleEvent* Create() {
        return UIBattleEvent::Create(driver->battleUIparent.get(), UIBattleEvent::EventType::Operator, robot,
                                     [this] { ++containerCloses; });
    }
    static SupportPanel_Hana* PanelOf(UIBattleEvent* event) {
        // A null event gives a null panel, so a failed Create shows up in the caller's ASSERT_NE
        // instead of being dereferenced here.
        return event ? event->operatorPanel->GetComponent<SupportPanel_Hana>() : nullptr;
    }
    static bool In(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
};

TEST_F(SupportPanelHanaTest, OffersOneSkillOfEachListOnSidesByTheDraw) {
    int firstOnLeft = 0;
    // Every value the side draw can take is tried, 0 to 99. The 49 hits are 51 to 99, so 50 falls
    // on the other side; a rule that took 50 as well would count 50.
    for (int c = 0; c < 100; ++c) firstOnLeft += SupportPanel_Hana::FirstSlotOnLeft(c) ? 1 : 0;
    EXPECT_EQ(firstOnLeft, 49);

    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The seed goes in before the panel makes its draws, so a second generator with the same
        // seed gives the same values. Another draw from the game's generator in between would
        // shift the replay.
        engine::Random::Game().Seed(seed);
        UIBattleEvent* event = Create();
        SupportPanel_Hana* panel = PanelOf(event);
        ASSERT_NE(panel, nullptr);
        // Both lists are copied before the frame runs, so the replay works on the lists as the
        // template gave them.
        const std::vector<std::string> first = panel->slot1_SkillNames, second = panel->slot2_SkillNames;
        Frames(1);
        // The panel's three draws, replayed.
        engine::Random probe(seed);
        // The order of the draws is part of what is tested: an index into the first list, an index
        // into the second, then the side. Range leaves its upper bound out, so the size of a list
        // is the right limit for an index.
        const std::string a = first[probe.Range(0, static_cast<int>(first.size()))];
        const std::string b = second[probe.Range(0, static_cast<int>(second.size()))];
        const bool left = SupportPanel_Hana::FirstSlotOnLeft(probe.Range(0, 100));
        EXPECT_EQ(panel->skill_1, left ? a : b);
        EXPECT_EQ(panel->skill_2, left ? b : a);
        // The inequality of the two bools is an exclusive or: it fails when both offers come from
        // the first list and also when neither does.
        EXPECT_TRUE(In(first, panel->skill_1) != In(first, panel->skill_2)) << "one offer from each list";
        for (const auto& [name, icon, label] :
             {std::tuple{panel->skill_1, panel->selectImg_1.get(), panel->selectText_1.get()},
              std::tuple{panel->skill_2, panel->selectImg_2.get(), panel->selectText_2.get()}}) {
            const Infos::SkillInfo* record = registry->FindRegistered(name);
            ASSERT_NE(record, nullptr) << name;
            EXPECT_EQ(icon->sprite, ui_support::SpriteName(record->sprite.path));
            EXPECT_EQ(label->text, battle_ui::SkillNameText(record, name));
            EXPECT_FALSE(label->text.empty());
        }
        EXPECT_FALSE(panel->closePanel->activeSelf());
        // The container is closed and given a frame to go, so the next seed starts without an old
        // panel.
        event->Close();
        Frames(1);
    }
}

TEST_F(SupportPanelHanaTest, APickTakesItsSkillOnceLocksBothAndClosesHalfARealSecondOn) {
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        // A fresh skill control for each side, so that the counts from Held start at zero in the
        // second round too.
        robot->skillCtrl = SkillCtrl::Create(robot);
        containerCloses = 0;
        engine::Time::SetTimeScale(0);  // the meeting pauses play
        SupportPanel_Hana* panel = PanelOf(Create());
        Frames(1);
        ASSERT_NE(panel, nullptr);
        // A Ref is kept because the panel goes away later in the test; it is tested before it is
        // used below.
        const engine::Ref<SupportPanel_Hana> held(panel);
        const std::string chosen = side == 0 ? panel->skill_1 : panel->skill_2;
        const std::string other = side == 0 ? panel->skill_2 : panel->skill_1;
        engine::Button* button = panel->buttons[side].get();
        button->Press();
        panel->buttons[1 - side]->Press();  // the other offer, tapped before the close
        // Three presses in all, chosen, other, chosen again, and just the first may count: one of
        // the chosen skill and none of the other.
        button->Press();
        EXPECT_EQ(Held(chosen), 1);
        EXPECT_EQ(Held(other), 0);
        for (const auto& b : panel->buttons) EXPECT_FALSE(b->interactable);
        // The pressed button has become the last child of its parent.
        EXPECT_EQ(button->transform()->GetSiblingIndex(), button->transform()->parent()->childCount() - 1);
        EXPECT_TRUE(panel->closePanel->activeSelf());
        EXPECT_FALSE(panel->closeText->activeSelf());
        EXPECT_FALSE(panel->hanaText->activeSelf());
        EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Start"))
            << "the button's animator takes the trigger";
        // The time scale is still 0 here, so a close that counted game time would never come. 27
        // frames are 0.45 s and 6 more make 0.55 s, on either side of the half second.
        Frames(27);  // 0.45 s
        EXPECT_TRUE(held && !held->sceneObject()->IsDestroying());
        EXPECT_EQ(containerCloses, 0);
        Frames(6);
        EXPECT_EQ(containerCloses, 1);
        EXPECT_EQ(Held(chosen), 1);
    }
}

TEST_F(SupportPanelHanaTest, APanelThatCannotRunClosesItsContainer) {
    const struct {
        const char* what;
        bool emptyFirst, emptySecond, unknownName, noRobot;
    } cases[] = {
        {"an empty first list", true, false, false, false},
        {"an empty second list", false, true, false, false},
        {"a name that is not registered", false, false, true, false},
        {"no robot", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        containerCloses = 0;
        log.Clear();
        RoboPlayer* owner = c.noRobot ? nullptr : robot;
        UIBattleEvent* event =
            UIBattleEvent::Create(driver->battleUIparent.get(), UIBattleEvent::EventType::Operator, owner,
                                  [this] { ++containerCloses; });
        SupportPanel_Hana* panel = PanelOf(event);
        ASSERT_NE(panel, nullptr);
        // The lists are spoiled after Create but before the first frame, which is when the panel
        // reads them.
        if (c.emptyFirst) panel->slot1_SkillNames.clear();
        if (c.emptySecond) panel->slot2_SkillNames.clear();
        // With a single name in the list, the draw can give no other, whatever the generator's
        // state.
        if (c.unknownName) panel->slot1_SkillNames = {"Skill_NoSuchSkill"};
        Frames(2);
        EXPECT_EQ(containerCloses, 1);
        EXPECT_FALSE(ContainerOpen());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "operator's panel"));
        // A panel that gives up must not have handed over a skill on the way, not even the valid
        // offer of the other list.
        EXPECT_EQ(robot->skillCtrl->GetSkillCount(), 0);
    }
}

}  // namespace
