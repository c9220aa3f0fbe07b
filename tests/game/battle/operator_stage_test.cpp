// The operator's stage of the first chapter, headless, from the packed bundles: the run starts at index 5,
// whose layout places Hana from her template; the real robot, steered by a scripted drag, walks into her;
// her panel opens with play paused; a scripted tap takes the left skill, and play resumes with the robot
// holding it.
#include <string>

#include "battle_fixture.h"
#include "engine/core/time.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/ui/interface_system.h"
#include "game/battle/npc.h"
#include "game/battle_ui/support_panel_hana.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_ctrl.h"
#include "scene_run_fixture.h"

namespace {

using engine::Vector3;

class OperatorStageTest : public korvane_test::SceneRunTest {
protected:
    void SetUp() override {
        SceneRunTest::SetUp();
        // Monsters stand in (there are none at index 5); the characters are the shipped ones.
        battle_fixture::UseStandInMonsters();
        RoboResources::SetBundle("npc", korvane_test::ShippedBundle("npc"));
        ASSERT_NE(RoboResources::Find("npc"), nullptr);
        GiveStartingRobot();
        Player().accountID = client->PlayerId();
        engine::InputSystem::Install();
        engine::InterfaceSystem::Install();
        engine::UiScreen::SetSize({1080, 1920});
    }
    static void Play(const std::string& script) {
        std::string error;
        std::optional<engine::InputScript> parsed = engine::InputScript::Parse(script, error);
        ASSERT_TRUE(parsed) << error;
        engine::InputSystem::Install().PlayScript(std::move(*parsed));
    }
    static UIBattleEvent* OpenEvent() {
        UIBattleEvent* open = engine::FindObjectOfType<UIBattleEvent>();
        return open && !open->sceneObject()->IsDestroying() ? open : nullptr;
    }
};

TEST_F(OperatorStageTest, TheRobotWalksIntoHanaAndTakesTheLeftSkill) {
    Managers::GameManager::GetManager()->LoadChapter(1, 5, 31, Managers::PlayType::BasicNormalMode,
                                                     std::nullopt);
    Managers::PlayManager* driver = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            driver = Managers::PlayManager::FindExisting();
            return driver && driver->stage == 6;
        },
        10))
        << "index 5 loaded";
    ASSERT_NE(driver->currentStageInfo, nullptr);
    EXPECT_EQ(driver->currentStageInfo->name(), "Chapter1_Operator_05");
    const std::vector<Npc*> field = driver->GetFieldNpc();
    ASSERT_EQ(field.size(), 1u);
    Npc* hana = field[0];
    EXPECT_EQ(hana->myType, Npc::NpcType::Operator);
    EXPECT_TRUE(hana->sceneObject()->name().starts_with("Npc_Operator_1"));
    ASSERT_TRUE(driver->RoboPlayer);
    RoboPlayer* robot = driver->RoboPlayer.get();

    // The run's first frame offers the start roulette; whatever it opens is closed here.
    ASSERT_TRUE(RunUntil([&] { return driver->updateInit; }, 3));
    if (UIBattleEvent* roulette = OpenEvent()) roulette->Close();
    RunUntil([] { return false; }, 0.2f);
    ASSERT_EQ(engine::Time::timeScale(), 1);

    Play("0.1 drag 0 540 500 540 900 5.0\n");
    ASSERT_TRUE(RunUntil([] { return OpenEvent() != nullptr; }, 7)) << "the robot reached her";
    EXPECT_LT(Vector3::Distance(robot->transform()->position(), hana->transform()->position()), 2.5f);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    SupportPanel_Hana* panel = engine::FindObjectOfType<SupportPanel_Hana>();
    ASSERT_NE(panel, nullptr);
    RunUntil([] { return false; }, 5.2f);  // the drag runs out while the panel waits
    ASSERT_TRUE(OpenEvent()) << "the panel waits for a pick";
    ASSERT_FALSE(panel->skill_1.empty());
    const std::string left = panel->skill_1;

    const Vector3 at = panel->buttons[0]->transform()->position();
    Play("0.1 tap " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n");
    ASSERT_TRUE(RunUntil([] { return OpenEvent() == nullptr; }, 3)) << "the pick closes the panel";
    EXPECT_EQ(engine::Time::timeScale(), 1) << "play resumes";
    ASSERT_TRUE(robot->skillCtrl);
    const std::shared_ptr<Skill> held = robot->skillCtrl->FindHasSkill(left);
    ASSERT_NE(held, nullptr) << left;
    EXPECT_EQ(held->SkillCount, 1);
    EXPECT_EQ(robot->skillCtrl->GetSkillCount(), 1) << "the right offer was not taken";
}

}  // namespace
