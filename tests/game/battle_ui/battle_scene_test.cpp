// The battle interface in the built battle scene: the heads-up display's widgets and gauge side, a
// scripted drag steering the stick and a quick swipe dashing the robot, a hit's number, and a level-up
// choice of two offers taken by scripted taps while the game is paused, after which play resumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/battle_camera_ctrl.h"
#include "game/battle_ui/battle_doubles.h"
#include "game/battle_ui/joy_stick_ctrl.h"
#include "game/battle_ui/select_skill.h"
#include "game/battle_ui/touch_area.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_damage.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/combat/unit.h"
#include "game/data/robo_static.h"
#include "game/framework/game_scenes.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill.h"
#include "game/ui/ui_fixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Runs the battle interface in the built scene instead of panels created one by one. LoadBattle
// loads the scene, connects the shared battle driver to the objects found in it and adds a robot
// that records its dashes. The tests then act through the driver's references or through scripted
// input, advance frames and read the widgets. Scripted times count from the moment Play is called,
// so the number of frames run afterwards decides which part of a script has happened when a check
// is made.
class BattleSceneTest : public korvane_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RoboResources::SetBundle("effect", korvane_test::ShippedBundle("effect"));
        // LoadSceneAsync finds the battle scene by name, so the built-in scenes have to be
        // registered before a test calls LoadBattle.
        ASSERT_GT(Base::RegisterBuiltinScenes(), 0);
        RoboStatic::SetDashSensor(0.5f);  // as the boot applies the stored option: 0.2 s, 11 units
    }
    void TearDown() override {
        // The level-up test pauses the game; if it fails before play resumes, the scale of 0 would
        // carry over into later tests.
        engine::Time::SetTimeScale(1);
        UiTest::TearDown();
    }
    // Loads the battle scene and hands the driver what the scene holds.
    void LoadBattle() {
        engine::Engine::Get().LoadSceneAsync("BattleScene");
        Frames(2);
        driver = Managers::PlayManager::GetManager();
        // Each reference is filled only if it is still empty, so whatever the scene set up itself
        // is kept. The touch area has to come first, because the stick is taken from it.
        if (!driver->touchArea) driver->touchArea = engine::FindObjectOfType<TouchArea>();
        if (!driver->joyStick) driver->joyStick = driver->touchArea->joyStick;
        if (!driver->uiBattleUI) driver->uiBattleUI = engine::FindObjectOfType<UIBattleUI>();
        // The result of Find is used without a check, so both parent objects must exist in the
        // scene under these names.
        auto find = [](const char* name) { return engine::SceneObject::Find(name)->transform(); };
        if (!driver->battleUIparent) driver->battleUIparent = find("BattleUIParent");
        if (!driver->battleHpBarParent) driver->battleHpBarParent = find("BattleHpBarParent");
        // The recorder takes the place of the real robot, so a dash can be read from a list
        // instead of from movement.
        robot = engine::SceneObject::Create("Robot")->AddComponent<korvane_test::DashRecorder>();
        robot->sceneObject()->SetLayer(engine::LayerMask::NameToLayer("Player"));
        driver->RoboPlayer = robot;
        Frames(1);
    }
    void Play(const std::string& script) {
        // A script that does not parse fails with the parser's message. The assertion leaves only
        // this helper, so the calling test goes on without input.
        std::string error;
        std::optional<engine::InputScript> parsed = engine::InputScript::Parse(script, error);
        ASSERT_TRUE(parsed) << error;
        engine::InputSystem::Install().PlayScript(std::move(*parsed));
    }
    // The screen pixel at the middle of an interface element (the canvas lies in screen pixels).
    static Vector2 Pixel(const engine::Component* element) {
        const Vector3 p = element->transform()->position();
        return {p.x, p.y};
    }
    // Builds one script line ending in a line break, so several taps can be joined with +; a tap
    // at 0.1 on (540, 960) becomes "0.100000 tap 540.000000 960.000000".
    static std::string Tap(double at, Vector2 p) {
        return std::to_string(at) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }

    Managers::PlayManager* driver = nullptr;
    korvane_test::DashRecorder* robot = nullptr;
};

TEST_F(BattleSceneTest, TheHudHoldsItsWidgetsAndPutsTheGaugeOnTheChosenSide) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Has to be set before the scene loads, as the side is already expected to be right when
        // LoadBattle returns. Mode 1 shows the left gauge and mode 0 the right one.
        engine::Preferences::SetInt("LeftRightMode", mode);
        LoadBattle();
        UIBattleUI* hud = driver->uiBattleUI.get();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->uiSkillGage_Left->activeSelf(), mode == 1);
        EXPECT_EQ(hud->uiSkillGage_Right->activeSelf(), mode == 0);
        EXPECT_FALSE(hud->globalSkill_Icon->activeSelf());
        // Widgets of different types are gathered as plain object pointers so that one loop can
        // check them all. A failure prints the position in this list, counted from 0: "widget 4"
        // is globalGoldText.
        const std::vector<const engine::Object*> widgets = {hud->globalSkill_Grid.get(),
                                                            hud->globalBattleUI.get(),
                                                            hud->globalBattleTimeIcon.get(),
                                                            hud->globalBattleTimeLimitIcon.get(),
                                                            hud->globalGoldText.get(),
                                                            hud->globalWaveCurText.get(),
                                                            hud->globalWaveMaxText.get(),
                                                            hud->globalRcoinText.get(),
                                                            hud->globalScoreText.get(),
                                                            hud->globalStageText.get(),
                                                            hud->globalTimerText.get(),
                                                            hud->rCoinAnimUI.get(),
                                                            hud->rCoinTransform.get(),
                                                            hud->chapterBattleUI.get(),
                                                            hud->goldPanel.get(),
                                                            hud->goldText.get(),
                                                            hud->sliderPanel.get(),
                                                            hud->sliderAnimator.get(),
                                                            hud->levelBarSlider.get(),
                                                            hud->levelBarText.get(),
                                                            hud->stageText.get(),
                                                            hud->stageMaxText.get(),
                                                            hud->timerText.get(),
                                                            hud->waveText.get(),
                                                            hud->menuPanel.get(),
                                                            hud->coinAnimUI.get(),
                                                            hud->coinTransform.get(),
                                                            hud->popUpParent.get()};
        for (size_t i = 0; i < widgets.size(); ++i) EXPECT_NE(widgets[i], nullptr) << "widget " << i;
        for (const char* trigger : {"BossHP", "LevelUP"}) {
            // A new capture for each trigger keeps an error about the first from being counted
            // against the second. The log is what is checked here, as the call itself reports
            // nothing to the test.
            engine::LogCapture log;
            hud->sliderAnimator->SetTrigger(trigger);
            EXPECT_FALSE(log.Contains(engine::LogLevel::Error, trigger)) << trigger;
        }
        // The boss bar is the scene's slider form.
        UIHpBar* boss = engine::SceneObject::Find("SliderPanel")
                            ->transform()
                            ->Find("BossHpBar")
                            ->sceneObject()
                            ->GetComponent<UIHpBar>();
        ASSERT_NE(boss, nullptr);
        EXPECT_FALSE(boss->IsFloating());
        EXPECT_TRUE(boss->fadeSlider);
        BattleCameraCtrl* camera = engine::FindObjectOfType<BattleCameraCtrl>();
        ASSERT_NE(camera, nullptr);
        EXPECT_TRUE(camera->battleCamera);
        EXPECT_NE(camera->postMaterial, nullptr);
    }
}

// A held skill as the ranked mode lists it.
class HeldSkill : public Skill {
public:
    // Sets just the name, the overlap type and the count, which decide the icon, whether a count
    // is shown and its number.
    HeldSkill(const char* name, OverlapType overlap, int count) {
        SkillName = name;
        overlapType = overlap;
        SkillCount = count;
    }
    // Copies the whole object, so a clone is again a HeldSkill with the same three values.
    std::shared_ptr<Skill> Clone() const override { return std::make_shared<HeldSkill>(*this); }
};

TEST_F(BattleSceneTest, TheRankedSkillIconsAreRebuiltInListOrder) {
    LoadBattle();
    // Maps each skill name to a sprite name. Two different sprites are used so that the order of
    // the icons can be told from their pictures.
    auto registry = std::make_shared<korvane_test::SkillRegistry>();
    registry->Add("Skill_AttackBooster", "Coin");
    registry->Add("Skill_CriticalMaster", "Ruby");
    driver->SkillDataSetter = registry;
    UIBattleUI* hud = driver->uiBattleUI.get();
    engine::Transform* grid = hud->globalSkill_Grid.get();
    hud->Refresh_GlobalBattle_SkillInfos(
        {std::make_shared<HeldSkill>("Skill_AttackBooster", Skill::OverlapType::Counting, 3),
         std::make_shared<HeldSkill>("Skill_CriticalMaster", Skill::OverlapType::OnlyOne, 1)});
    Frames(1);
    ASSERT_EQ(grid->childCount(), 2);
    // Children are expected in the order of the list handed over: the counting skill first with
    // its "x3", then the single one, whose count label is hidden.
    const engine::SceneObject* counting = grid->GetChild(0)->sceneObject();
    const engine::SceneObject* single = grid->GetChild(1)->sceneObject();
    EXPECT_TRUE(counting->activeSelf());
    EXPECT_EQ(counting->GetComponent<engine::Image>()->sprite, "Coin");
    EXPECT_EQ(counting->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text, "x3");
    EXPECT_EQ(single->GetComponent<engine::Image>()->sprite, "Ruby");
    EXPECT_FALSE(single->transform()->GetChild(0)->sceneObject()->activeSelf());
    // The second list is shorter and starts with a different skill. Icons added to the old ones
    // would make three children, and a reused first icon would still show "Coin".
    hud->Refresh_GlobalBattle_SkillInfos(
        {std::make_shared<HeldSkill>("Skill_CriticalMaster", Skill::OverlapType::OnlyOne, 1)});
    // The children are counted only after a frame has passed, not straight after the refresh.
    Frames(1);
    ASSERT_EQ(grid->childCount(), 1);
    EXPECT_EQ(grid->GetChild(0)->sceneObject()->GetComponent<engine::Image>()->sprite, "Ruby");
    EXPECT_FALSE(hud->globalSkill_Icon->activeSelf()) << "the template stays hidden";
}

TEST_F(BattleSceneTest, AScriptedDragSteersTheStickAndAQuickSwipeDashes) {
    LoadBattle();
    JoyStickCtrl* stick = driver->joyStick.get();
    // The stick's reach in pixels. The slow drag covers 400, well past it, yet the value checked
    // below stays at length 1.
    EXPECT_EQ(stick->limit, 150);
    // A slow drag upwards, then after it a quick swipe to the right: 400 pixels in 0.1 s.
    Play(
        "0.2 drag 0 540 500 540 900 1.0\n"
        "2.5 drag 0 300 700 700 700 0.1\n");
    // The drag lasts from 0.2 s to 1.2 s, so the finger is still down at this point and the stick
    // must hold its value.
    Frames(60);  // 1 s: half way up
    EXPECT_NEAR(stick->Value.x, 0, 1e-4f);
    EXPECT_NEAR(stick->Value.y, 1, 1e-4f);
    EXPECT_TRUE(stick->parentTransform->sceneObject()->activeSelf());
    // This reaches 2 s, which lies between the end of the drag at 1.2 s and the start of the swipe
    // at 2.5 s, so the stick must be at rest and hidden.
    Frames(60);
    EXPECT_EQ(stick->Value, Vector2::zero()) << "cleared at the drag's end";
    EXPECT_TRUE(robot->dashes.empty()) << "a slow drag does not dash";
    EXPECT_FALSE(stick->parentTransform->sceneObject()->activeSelf());
    // This reaches about 3.2 s, past the end of the swipe at 2.6 s. Exactly one dash is expected,
    // as a unit vector to the right and not the 400 pixels travelled.
    Frames(70);
    ASSERT_EQ(robot->dashes.size(), 1u);
    EXPECT_NEAR(robot->dashes[0].x, 1, 1e-4f);
    EXPECT_NEAR(robot->dashes[0].y, 0, 1e-4f);
    EXPECT_EQ(stick->Value, Vector2::zero());
}

TEST_F(BattleSceneTest, AHitShowsItsNumber) {
    LoadBattle();
    Unit* monster = engine::SceneObject::Create("Monster")->AddComponent<Unit>();
    auto hit = Infos::DamageInfo::Create();
    // The fraction is chosen above one half on purpose: cutting it off gives "42", while rounding
    // would give "43".
    hit->Damage = 42.7f;
    monster->SetHit(hit);
    UIBattleUI* hud = driver->uiBattleUI.get();
    // No frame is run between the hit and this check, so the number has to be created within
    // SetHit itself.
    ASSERT_EQ(hud->popUpParent->childCount(), 1);
    UIDamage* number = hud->popUpParent->GetChild(0)->sceneObject()->GetComponent<UIDamage>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->name(), "UIDamage");
    EXPECT_EQ(number->damageText->text, "42");
}

TEST_F(BattleSceneTest, ALevelUpChoiceIsTakenByTapsWhilePausedAndPlayResumes) {
    LoadBattle();
    auto offers = std::make_shared<korvane_test::OfferedSkills>();
    offers->Offer("Skill_AttackBooster");
    offers->Offer("Skill_CriticalMaster");
    // The offers and the registry must be in place before the choice is opened below, since the
    // panel builds its elements from them.
    robot->skillCtrl = offers;
    auto registry = std::make_shared<korvane_test::SkillRegistry>();
    registry->Add("Skill_AttackBooster", "Coin");
    registry->Add("Skill_CriticalMaster", "Ruby");
    driver->SkillDataSetter = registry;

    // What the level-up does: pause, then open the choice with an after-action that resumes.
    engine::Time::SetTimeScale(0);
    driver->touchArea->SetRayCast(false);
    UIBattleEvent* event = UIBattleEvent::Create(driver->battleUIparent.get(),
                                                 UIBattleEvent::EventType::SelectSkill, robot, [this] {
                                                     // Runs when the choice closes and undoes both halves
                                                     // of the pause: the time scale and the touch area's
                                                     // raycasts. Both are checked at the end of the test.
                                                     engine::Time::SetTimeScale(1);
                                                     driver->touchArea->SetRayCast(true);
                                                 });
    ASSERT_NE(event, nullptr);
    // Lets the panel build its elements before their positions are turned into tap coordinates.
    Frames(2);
    SelectSkill* panel = event->selectSkillPanel->GetComponent<SelectSkill>();
    ASSERT_EQ(panel->skillElements.size(), 2u);
    // The first offer is the selected one on opening, so the test taps the second; otherwise a tap
    // that did nothing would go unnoticed.
    ASSERT_EQ(panel->selectSkill->DropCount, 0);
    // Both positions are read before the script starts, while the panel is open and its widgets
    // exist.
    Play(Tap(0.1, Pixel(panel->skillElements[1].get())) + Tap(0.5, Pixel(panel->confirmButton.get())));
    // 20 frames are about 0.33 s, between the tap at 0.1 s and the one at 0.5 s: the choice has
    // changed but is not confirmed, so the game must still be paused.
    Frames(20);
    EXPECT_EQ(panel->selectSkill->DropCount, 1) << "the tap chose the second offer";
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Brings the total to 50 frames, about 0.83 s, which is past the confirming tap. The script
    // advances although the time scale is 0.
    Frames(30);
    ASSERT_EQ(offers->granted.size(), 1u);
    EXPECT_EQ(offers->granted[0].SkillName, "Skill_CriticalMaster");
    // The granted skill leaves the list of offers and the other one stays in it.
    ASSERT_EQ(offers->DropSkillList.size(), 1u);
    EXPECT_EQ(offers->DropSkillList[0].SkillName, "Skill_AttackBooster");
    // This flag is static, so one left set by the closed choice would outlive the panel.
    EXPECT_FALSE(UIBase::battlePopup);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(driver->touchArea->image->raycastTarget);
}

}  // namespace
