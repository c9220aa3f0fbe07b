// The event container: the panel of each kind, the tooltip, Reinforce closing at once, and closes that
// count real time while the battle is paused, with the after-action run once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/time.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"

namespace {

using Type = UIBattleEvent::EventType;

// Opens containers of each kind for a robot that has skills and a registry. Open's callback adds
// to afterRuns, which is not set back within a test, so the expected counts add up from one
// container to the next.
class UiBattleEventTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        // The base goes first: it prepares the driver that the lines below fill in.
        BattleUiTest::SetUp();
        robot = engine::SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
        // What the characters' panels need to stay open: the robot's skills and the battle's registry.
        robot->skillCtrl = SkillCtrl::Create(robot);
        driver->SkillDataSetter = std::make_shared<SkillDataSetter>();
        driver->SkillDataSetter->Init();
    }
    UIBattleEvent* Open(Type type) {
        return UIBattleEvent::Create(driver->battleUIparent.get(), type, robot, [this] { ++afterRuns; });
    }
    void TearDown() override {
        // The time scale is global, so a test that paused the game has to give it back, or the
        // next test would start paused.
        engine::Time::SetTimeScale(1);
        BattleUiTest::TearDown();
    }
    RoboPlayer* robot = nullptr;
    int afterRuns = 0;
};

TEST_F(UiBattleEventTest, EachKindOpensItsPanel) {
    // End and the out-of-range 42 still give a container that can be closed; it just has no panel
    // open.
    const struct {
        Type type;
        const char* panel;  // nullptr: none
    } cases[] = {
        {Type::Operator, "OperatorPanel"},        {Type::Management, "ManagementPanel"},
        {Type::Secretary, "SecretaryPanel"},      {Type::Broker, "BrokerPanel"},
        {Type::BattleRoulette, "BattleRoulette"}, {Type::Supply, "SupplyPanel"},
        {Type::SelectSkill, "SelectSkillPanel"},  {Type::End, nullptr},
        {static_cast<Type>(42), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        UIBattleEvent* event = Open(c.type);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(UIBase::battlePopup.get(), event);
        EXPECT_EQ(event->player.get(), robot);
        EXPECT_EQ(event->transform()->parent(), driver->battleUIparent.get());
        // The open panels are counted over all seven, so a second panel left active fails the test
        // even when the right one is open too.
        int open = 0;
        for (engine::SceneObject* panel :
             {event->selectSkillPanel.get(), event->operatorPanel.get(), event->managementPanel.get(),
              event->secretaryPanel.get(), event->brokerPanel.get(), event->battleRoulette.get(),
              event->supplyPanel.get()}) {
            ASSERT_NE(panel, nullptr);
            if (panel->activeSelf()) {
                ++open;
                EXPECT_EQ(panel->name(), c.panel);
            }
        }
        EXPECT_EQ(open, c.panel ? 1 : 0);
        Frames(1);
        EXPECT_FALSE(event->tooltip->activeSelf()) << "hidden when it starts";
        event->Close();
        Frames(1);
    }
    // One run for each of the nine cases, those without a panel included.
    EXPECT_EQ(afterRuns, 9);
}

TEST_F(UiBattleEventTest, ReinforceClosesAtOnceAndStillRunsItsAfterAction) {
    UIBattleEvent* event = Open(Type::Reinforce);
    ASSERT_NE(event, nullptr);
    // The container is already closed when Create returns it, yet the pointer can still be used
    // until the next frame.
    EXPECT_TRUE(event->isClosed());
    EXPECT_EQ(afterRuns, 0) << "the after-action runs when the container is gone";
    Frames(1);
    EXPECT_EQ(afterRuns, 1);
    EXPECT_FALSE(UIBase::battlePopup);
    Frames(3);
    EXPECT_EQ(afterRuns, 1);
}

TEST_F(UiBattleEventTest, DelayedClosesCountRealTimeWhileThePauseHoldsTheGame) {
    engine::Time::SetTimeScale(0);
    UIBattleEvent* waiting = Open(Type::Operator);
    // Three seconds are 180 frames. The checks stand at 170 and at 185 frames (3.08 s), so a close
    // that comes too early is caught as well as one that never comes.
    waiting->Close(3);
    Frames(170);  // 2.83 s
    EXPECT_TRUE(UIBase::battlePopup);
    EXPECT_EQ(afterRuns, 0);
    Frames(15);
    EXPECT_FALSE(UIBase::battlePopup) << "closed after three real seconds";
    EXPECT_EQ(afterRuns, 1);

    // A close without delay while a delayed one waits closes now, and only once.
    UIBattleEvent* confirmed = Open(Type::Operator);
    confirmed->Close(3);
    Frames(30);
    // This comes 0.5 s into the three-second wait. The 200 frames further down (3.3 s) run past
    // the moment the delayed close was due, which shows that it does not run the after-action
    // again.
    confirmed->Close();
    Frames(1);
    EXPECT_FALSE(UIBase::battlePopup);
    EXPECT_EQ(afterRuns, 2);
    Frames(200);
    EXPECT_EQ(afterRuns, 2);

    // A second delayed close does not put off the first.
    UIBattleEvent* twice = Open(Type::Operator);
    twice->Close(1);
    Frames(30);
    // Asked for 0.5 s into the first wait. After 35 more frames 1.08 s have passed, enough for the
    // first close; had the second one replaced it, the container would stay until 5.5 s.
    twice->Close(5);
    Frames(35);
    EXPECT_FALSE(UIBase::battlePopup);
    EXPECT_EQ(afterRuns, 3);
}

TEST_F(UiBattleEventTest, TheTooltipShowsAfreshWithItsText) {
    UIBattleEvent* event = Open(Type::Broker);
    Frames(1);
    event->SetUpToolTip("first");
    EXPECT_TRUE(event->tooltip->activeSelf());
    EXPECT_EQ(event->tooltiptext->text, "first");
    // The second call comes while the tooltip is still showing, so it has to replace the text and
    // leave the tooltip open.
    event->SetUpToolTip("second");
    EXPECT_TRUE(event->tooltip->activeSelf());
    EXPECT_EQ(event->tooltiptext->text, "second");
}

}  // namespace
