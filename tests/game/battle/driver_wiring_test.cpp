// A real battle with nothing standing in for the driver's calls: the scene change starts the first
// chapter from the packed bundles and the in-process backend, and the driver reaches the real robot (the
// starting set, built from the shipped models), the touch area, the stick and the heads-up display of the
// installed battle scene. The start roulette opens on the first pass of the play loop, spins on a tap and
// applies its winner; its result's button lets play go on. A run sent to the background is stored on the backend and the
// next game resumes it from there.
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_script.h"
#include "engine/assets/asset.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/interface_system.h"
#include "game/account/account_keys.h"
#include "game/account/pending_reward.h"
#include "game/battle/drop_item_setter.h"
#include "game/battle/quit_game_writer.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_setter.h"
#include "game/battle_ui/joy_stick_ctrl.h"
#include "game/battle_ui/touch_area.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_reward_panel.h"
#include "game/data/item_manager.h"
#include "game/data/robo_static.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_ctrl.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"
#include "game/battle_ui/battle_option_effects.h"
#include "game/battle_ui/battle_roulette.h"
#include "game/battle_ui/ui_battle_event.h"
#include "battle_fixture.h"
#include "scene_run_fixture.h"

namespace {

using backend::InjectedFault;
using engine::Vector3;

class DriverWiringTest : public korvane_test::SceneRunTest {
protected:
    void SetUp() override {
        SceneRunTest::SetUp();
        GiveStartingRobot();
        Player().accountID = client->PlayerId();
        engine::InputSystem::Install();
        engine::InterfaceSystem::Install();
        engine::UiScreen::SetSize({1080, 1920});
    }

    // The first chapter up to the load of its index 0.
    Managers::PlayManager* StartChapter() {
        StartFirstChapter();
        Managers::PlayManager* driver = nullptr;
        EXPECT_TRUE(RunUntil(
            [&] {
                driver = Managers::PlayManager::FindExisting();
                return driver && driver->stage == 1;
            },
            10))
            << "the drop table came and index 0 loaded";
        return driver;
    }

    void Play(const std::string& script) {
        std::string error;
        std::optional<engine::InputScript> parsed = engine::InputScript::Parse(script, error);
        ASSERT_TRUE(parsed) << error;
        engine::InputSystem::Install().PlayScript(std::move(*parsed));
    }

    // The start roulette the first pass of the play loop opens, at time scale 0; none when it did not open.
    BattleRoulette* OpenedRoulette(Managers::PlayManager* driver) {
        EXPECT_TRUE(RunUntil([&] { return driver->updateInit; }, 3));
        auto* event = dynamic_cast<UIBattleEvent*>(UIBase::battlePopup.get());
        if (!event || !event->battleRoulette || !event->battleRoulette->activeSelf()) return nullptr;
        RunUntil([] { return false; }, 0.05f);  // its first frame fills the wheel
        return event->battleRoulette->GetComponent<BattleRoulette>();
    }
    // Leaves the start roulette by its close button, as a player who does not spin; play goes on.
    void PassStartRoulette(Managers::PlayManager* driver) {
        BattleRoulette* roulette = OpenedRoulette(driver);
        ASSERT_NE(roulette, nullptr);
        roulette->closeButton->Press();
        ASSERT_TRUE(RunUntil([] { return engine::Time::timeScale() == 1; }, 2));
    }
    // The screen pixel at the middle of an interface element (the canvas lies in screen pixels).
    static engine::Vector2 Pixel(const engine::Component* element) {
        const Vector3 p = element->transform()->position();
        return {p.x, p.y};
    }
    static std::string Tap(double at, engine::Vector2 p) {
        return std::to_string(at) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }

    static std::string Shown(const engine::Text* text) {
        if (!text) return "(no text)";
        return text->sceneObject()->activeSelf() ? text->text : "(hidden)";
    }
};

TEST_F(DriverWiringTest, TheRealRobotIsSteeredByTheStickAndTheDisplayShowsTheStage) {
    Managers::PlayManager* driver = StartChapter();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->RoboPlayer) << "the run made its robot";
    RoboPlayer* robot = driver->RoboPlayer.get();
    ASSERT_TRUE(robot->Status && robot->weapon) << "built from the starting set";
    ASSERT_TRUE(driver->StageSetter && driver->StageSetter->playerPoint);
    const Vector3 start = driver->StageSetter->playerPoint->position();
    EXPECT_LT(Vector3::Distance(robot->transform()->position(), start), 1e-3f) << "at the start point";

    // The scene's own interface, found by the driver.
    TouchArea* touch = driver->touchArea.get();
    JoyStickCtrl* stick = driver->joyStick.get();
    UIBattleUI* hud = driver->uiBattleUI.get();
    ASSERT_TRUE(touch && stick && hud);
    EXPECT_EQ(touch->joyStick.get(), stick);
    EXPECT_TRUE(stick->reset) << "the stage load";
    EXPECT_EQ(Shown(hud->stageText.get()), "0");
    EXPECT_EQ(Shown(hud->stageMaxText.get()), "/30");
    EXPECT_EQ(Shown(hud->waveText.get()), "(hidden)");
    EXPECT_EQ(Shown(hud->timerText.get()), "(hidden)");
    EXPECT_TRUE(hud->chapterBattleUI->activeSelf());
    EXPECT_FALSE(hud->globalBattleUI->activeSelf());

    // The first pass opens the start roulette; leaving it lets play go on, with the way on open.
    PassStartRoulette(driver);
    EXPECT_TRUE(driver->StageSetter->gate->OpenGate());

    struct PauseCase {
        bool pause;
        float timeScale;
    };
    for (const PauseCase& c : {PauseCase{true, 0}, PauseCase{false, 1}}) {
        SCOPED_TRACE(c.pause);
        driver->SetPauseTime(c.pause);
        EXPECT_EQ(engine::Time::timeScale(), c.timeScale);
        EXPECT_EQ(touch->image->raycastTarget, !c.pause);
        EXPECT_EQ(stick->reset, c.pause);
    }

    // A slow drag upwards: the stick points up the screen and the loop walks the robot away from the
    // camera, on the arena's floor.
    Play("0.1 drag 0 540 500 540 900 1.0\n");
    RunUntil([] { return false; }, 0.7f);
    EXPECT_NEAR(stick->Value.x, 0, 1e-4f);
    EXPECT_NEAR(stick->Value.y, 1, 1e-4f);
    const Vector3 walked = robot->transform()->position() - start;
    EXPECT_GT(walked.z, 0.5f);
    EXPECT_NEAR(walked.x, 0, 0.05f);
    RunUntil([] { return false; }, 0.6f);
    EXPECT_EQ(stick->Value, engine::Vector2::zero());

    // The next stage load sets the stick's reset again and the display shows its index.
    EXPECT_FALSE(stick->reset) << "the touch cleared it";
    driver->LoadFadeStart();
    ASSERT_TRUE(RunUntil([&] { return driver->stage == 2; }, 3));
    EXPECT_TRUE(stick->reset);
    EXPECT_EQ(Shown(hud->stageText.get()), "1");
    EXPECT_EQ(driver->RoboPlayer.get(), robot) << "one robot for the run";
}

// A run lost in the first fight: the revive popup runs out, the fade, the result panel and its confirm
// lead back to the lobby with the clock running, and the account holds the drops, the gold and the
// experience once. With the backend out of reach the confirm still comes with a toast, and the next start
// grants the run once.
TEST_F(DriverWiringTest, TheStartRouletteSpinsOnATapAppliesItsWinnerOnceAndItsResultResumesPlay) {
    Managers::PlayManager* driver = StartChapter();
    ASSERT_NE(driver, nullptr);
    RoboPlayer* robot = driver->RoboPlayer.get();
    ASSERT_TRUE(robot && robot->Status);
    // The hp booster is the one option the driver hands on through a hook; the rest it writes itself.
    float hpBooster = 0;
    int hpBoosts = 0;
    auto booster = driver->hooks.SetUpHpBooster;
    driver->hooks.SetUpHpBooster = [&](RoboPlayer& r, float ratio) {
        hpBooster = ratio;
        ++hpBoosts;
        if (booster) booster(r, ratio);
    };
    BattleRoulette* roulette = OpenedRoulette(driver);
    ASSERT_NE(roulette, nullptr) << "the first pass of the play loop opens it";
    EXPECT_EQ(engine::Time::timeScale(), 0);
    ASSERT_EQ(roulette->slots().size(), 6u);
    EXPECT_EQ(roulette->optionValue, 10);
    const std::map<std::string, float> before = korvane_test::BattleOptionEffects(*driver, robot->Status.get(), 0);

    Play(Tap(0.1, Pixel(roulette->startButton.get())));
    ASSERT_TRUE(RunUntil([&] { return roulette->spinning(); }, 1)) << "the tap pressed the start button";
    ASSERT_TRUE(RunUntil([&] { return roulette->resultPanel->activeSelf(); }, 5));
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the wheel runs on real time";
    const std::string winner = roulette->winner();
    EXPECT_EQ(roulette->txt_optionValue->text, "+10%");
    const std::map<std::string, float> changed = korvane_test::ChangedEffects(
        before, korvane_test::BattleOptionEffects(*driver, robot->Status.get(), hpBooster));
    ASSERT_EQ(changed.size(), 1u) << "one option applied";
    EXPECT_EQ(changed.begin()->first, winner);
    EXPECT_NEAR(changed.begin()->second, 0.1f, 1e-6f);
    EXPECT_EQ(hpBoosts, winner == "Health" ? 1 : 0);

    Play(Tap(0.1, Pixel(roulette->resultCloseButton.get())));
    ASSERT_TRUE(RunUntil([] { return engine::Time::timeScale() == 1; }, 2)) << "the result's button resumes play";
    EXPECT_FALSE(UIBase::battlePopup);
    EXPECT_TRUE(driver->StageSetter->gate->OpenGate());
    RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(korvane_test::ChangedEffects(before, korvane_test::BattleOptionEffects(*driver, robot->Status.get(),
                                                                                     hpBooster)),
              changed)
        << "applied once";
    korvane_test::ResetBattleOptions();
}

TEST_F(DriverWiringTest, ALostRunEndsInTheResultPanelWhoseConfirmLeadsToTheLobby) {
    for (const bool backendDown : {false, true}) {
        SCOPED_TRACE(backendDown ? "backend down" : "backend up");
        log.Clear();
        Managers::PlayManager* driver = StartChapter();
        ASSERT_NE(driver, nullptr);
        PassStartRoulette(driver);
        driver->LoadFadeStart();
        ASSERT_TRUE(RunUntil([&] { return driver->stage == 2 && driver->updateInit && driver->RoboPlayer; }, 5));
        const int64_t goldBefore = Balances()["GD"];
        const int expBefore = Record().UserLevel;
        const int64_t stampsBefore = Player().GetHasStamp();
        driver->battleDropCoin = 50;
        driver->ItemSetter->DropInvenItems.push_back(Player().CreateDropItem(Infos::ItemID::Itm_UP_N_Stamp, 2));
        const int exp = Player().GetClearUserLevelExp(1, 0);
        if (backendDown)
            for (int i = 0; i < 4; ++i) client->FailNext("PushItems", InjectedFault::TransportFailure, "down");
        driver->RoboPlayer->destroyed = true;

        UIRewardPanel* panel = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                panel = engine::FindObjectOfType<UIRewardPanel>();
                return panel && panel->confrimButton->sceneObject()->activeSelf();
            },
            25))
            << "the popup gave up, the fade ran and the panel offers its confirm";
        EXPECT_EQ(engine::Time::timeScale(), 0) << "paused until the confirm";
        int64_t stampsWon = 0;
        for (const auto& item : panel->rewardItems)
            if (item->itemName == "Stamp") stampsWon += item->itemValue;
        EXPECT_GE(stampsWon, 2);
        EXPECT_EQ(panel->clearStageText->text, "0");
        if (backendDown) {
            ASSERT_TRUE(RunUntil([&] { return engine::FindObjectOfType<UIToastMessage>() != nullptr; }, 15));
            EXPECT_EQ(engine::FindObjectOfType<UIToastMessage>()->message->text,
                      UITextTool::Get().GetUIText(Infos::UIText::REWARD_RETRY));
            EXPECT_EQ(Balances()["GD"], goldBefore);
        }
        panel->confrimButton->Press();
        ASSERT_TRUE(RunUntil([&] { return log.Contains("Scene loaded: LobbyScene"); }, 8));
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_EQ(Managers::PlayManager::FindExisting(), nullptr);
        Settle();
        RunUntil([] { return false; }, 0.2f);
        Settle();
        // Backend down: the lobby's entry sent the kept grant again.
        EXPECT_EQ(Balances()["GD"], goldBefore + 50);
        EXPECT_EQ(Player().GetHasStamp(), stampsBefore + stampsWon);
        EXPECT_EQ(Record().UserLevel, expBefore + exp);
        const std::string stored = PlayerData("UserLevel");
        EXPECT_EQ(stored == "(none)" ? 0 : std::stoi(stored), expBefore + exp) << "counted once";
        EXPECT_FALSE(Infos::PendingReward::Load(client->PlayerId()).has_value());
    }
}

TEST_F(DriverWiringTest, ARunSentToTheBackgroundIsResumedByTheNextGameFromTheBackend) {
    battle_fixture::UseStandInMonsters();  // alive, they keep a battle stage's gate closed
    Managers::PlayManager* driver = StartChapter();
    ASSERT_NE(driver, nullptr);
    PassStartRoulette(driver);
    driver->LoadFadeStart(7);
    ASSERT_TRUE(RunUntil([&] { return driver->stage == 8; }, 3)) << "index 7 in play";
    ASSERT_FALSE(driver->StageSetter->gate->OpenGate());
    RoboPlayer* robot = driver->RoboPlayer.get();
    ASSERT_TRUE(robot && robot->skillCtrl);
    const std::vector<std::string> held = {"Skill_AttackBooster", "Skill_AttackBooster", "Skill_AttackBooster",
                                           "Skill_HpBooster"};
    const std::vector<std::string> offered = {"Skill_CriticalMaster", "Skill_EvasionMaster"};
    for (const std::string& skill : held) driver->hooks.AddSkill(*robot, skill);
    for (const std::string& skill : offered) driver->hooks.AddDropSkill(*robot, skill);
    robot->BattleLevel = 4;
    driver->PlayerExp = 123;

    engine::Engine::Get().SendApplicationPause(true);
    QuitGameWriter* writer = QuitGameWriter::FindExisting();
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return writer->Idle(); }, 5));
    Settle();

    // The next game reads the run from the backend as its start-up does.
    StartNextGame();
    battle_fixture::UseStandInMonsters();
    GiveStartingRobot();
    Player().accountID = client->PlayerId();
    Infos::ReadPlayerDataKeys(Combined().PlayerData, Record());
    ASSERT_TRUE(Record().QuitGame) << PlayerData("QuitGame");
    const QuitGameInfo run = *Record().QuitGame;
    EXPECT_EQ(std::tie(run.Chapter, run.Stage, run.Level, run.Exp), std::make_tuple(1, 7, 4, 123));
    engine::InputSystem::Install();
    engine::InterfaceSystem::Install();

    // The lobby resumes it on the stage before: a cleared room whose open gate shows 7 and leads to index 7.
    Managers::GameManager::GetManager()->LoadChapter(1, run.Stage - 1, 31, Managers::PlayType::BasicNormalMode, run);
    Managers::PlayManager* resumed = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            resumed = Managers::PlayManager::FindExisting();
            return resumed && resumed->stage == 7 && resumed->RoboPlayer;
        },
        10));
    StageGate* gate = resumed->StageSetter->gate.get();
    EXPECT_TRUE(gate->OpenGate());
    const engine::Material* digit = gate->close_number1->material();
    const auto* atlas = dynamic_cast<const engine::Texture2D*>(digit->mainTexture());
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->name(), "StageGate_Numbers");
    EXPECT_EQ(digit->mainTextureScale(), engine::Vector2(0.25f, 0.25f));
    EXPECT_EQ(digit->mainTextureOffset(), engine::Vector2(0.75f, -0.25f)) << "the atlas's cell 7";
    RoboPlayer* again = resumed->RoboPlayer.get();
    std::vector<std::string> skills, offers;
    for (const std::shared_ptr<Skill>& skill : again->skillCtrl->GetHasAllSkillDatas())
        for (int i = 0; i < skill->SkillCount; ++i) skills.push_back(skill->SkillName);
    for (const DropSkill& offer : again->skillCtrl->DropSkillList) offers.push_back(offer.SkillName);
    EXPECT_EQ(skills, held);
    EXPECT_EQ(offers, offered);
    EXPECT_EQ(again->BattleLevel, 4);
    EXPECT_EQ(resumed->PlayerExp, 123);

    // Open once the clip has turned the trigger on and switched the closed door, a wall, off.
    engine::Transform* closed = gate->transform()->Find("Closed");
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(RunUntil(
        [&] { return !closed->sceneObject()->activeSelf() && gate->GetComponent<engine::Collider>()->enabled(); }, 2));
    again->transform()->SetPosition(gate->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return resumed->stage == 8; }, 3)) << "the gate leads to index 7";
}

}  // namespace
