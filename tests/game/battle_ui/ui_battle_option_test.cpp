// The battle menu: the stage it shows, the owned skills' icons and the side their tooltip opens to, a
// pointer press hiding the tooltip, resume, back to the lobby, and the pause handler once it is closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/battle/battle_scene.h"
#include "game/battle_ui/battle_doubles.h"
#include "game/battle_ui/battle_panel_fixture.h"
#include "game/battle_ui/skill_element.h"
#include "game/battle_ui/ui_battle_option.h"
#include "game/framework/game_manager.h"
#include "game/framework/game_scenes.h"
#include "game/framework/sound_manager.h"
#include "game/ui/ui_popup.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill.h"
#include "game/skills/skill_spell.h"

namespace {

// A skill for the robot to own in these tests. Clone copies the whole object as a HeldSkill, so a
// copy keeps the name and count that Hold gave it.
class HeldSkill : public Skill_DeadAfter {
public:
    std::shared_ptr<Skill> Clone() const override { return std::make_shared<HeldSkill>(*this); }
};

// Opens the battle menu for a robot whose skills the test chooses. The driver gets a registry
// double in place of the real one, so Hold decides both what the robot owns and which icon each
// skill has.
class UiBattleOptionTest : public korvane_test::BattlePanelTest {
protected:
    void SetUp() override {
        BattlePanelTest::SetUp();
        robot = engine::SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
        robot->skillCtrl = std::make_shared<SkillCtrl>();
        driver->RoboPlayer = robot;
        registry = std::make_shared<korvane_test::SkillRegistry>();
        driver->SkillDataSetter = registry;
    }
    // Gives the robot count skills with values that follow from their index: i = 2 makes
    // Skill_Held2 with a count of 3 and the sprite Icon2, which the menu labels "X 3". Call it
    // before the menu is created, since the menu builds its icons from what the robot owns.
    void Hold(int count) {
        for (int i = 0; i < count; ++i) {
            auto skill = std::make_shared<HeldSkill>();
            skill->Init();
            // Name and count are set after Init, so that they stand whatever Init puts there.
            skill->SkillName = "Skill_Held" + std::to_string(i);
            skill->SkillCount = i + 1;
            robot->skillCtrl->skillMap[SkillType::DeadAfter].push_back(skill);
            registry->Add(skill->SkillName, "Icon" + std::to_string(i));
        }
    }
    // Returns the grid's active children in child order, which the test relies on to match icon i
    // with skill i. Inactive children are left out.
    std::vector<engine::SceneObject*> Icons(const UIBattleOption& menu) {
        std::vector<engine::SceneObject*> icons;
        engine::Transform* grid = menu.hasSkillParent.get();
        for (int i = 0; i < grid->childCount(); ++i)
            if (engine::SceneObject* icon = grid->GetChild(i)->sceneObject(); icon->activeSelf()) icons.push_back(icon);
        return icons;
    }
    RoboPlayer* robot = nullptr;
    std::shared_ptr<korvane_test::SkillRegistry> registry;
};

TEST_F(UiBattleOptionTest, ItShowsTheStageInPlayAndPausesTheBattle) {
    const struct {
        int counter;  // the driver's stage counter, one ahead
        const char* shown;
    } cases[] = {{2, " : 1"}, {1, " : 0"}, {12, " : 11"}};
    for (const auto& c : cases) {
        UIBattleOption* menu = UIBattleOption::Create(c.counter, nullptr);
        ASSERT_NE(menu, nullptr);
        Frames(1);
        // The shown number is the counter less one, so a counter of 1 gives 0 and 12 gives 11.
        EXPECT_EQ(menu->currentStageText->text, UITextTool::Get().GetUIText(Infos::UIText::CURRENT_STAGE) + c.shown);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_EQ(UIBase::battlePopup.get(), menu);
        menu->OnClickPlayButton();
        // The clock runs again at once, while the popup itself needs one more frame to go.
        EXPECT_EQ(engine::Time::timeScale(), 1);
        Frames(1);
        EXPECT_FALSE(UIBase::battlePopup);
    }
}

TEST_F(UiBattleOptionTest, SkillIconsOpenTheirTooltipAwayFromTheGridsEdge) {
    Hold(6);
    UIBattleOption* menu = UIBattleOption::Create(3, nullptr);
    Frames(2);  // the grid places its icons
    const std::vector<engine::SceneObject*> icons = Icons(*menu);
    ASSERT_EQ(icons.size(), 6u);
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(icons[i]->GetComponent<engine::Image>()->sprite, "Icon" + std::to_string(i));
        EXPECT_EQ(icons[i]->GetComponentInChildren<engine::Text>()->text, "X " + std::to_string(i + 1));
        // The tooltip is not hidden between presses, so each press must move the one tooltip to
        // the new icon and refill it.
        icons[i]->GetComponent<engine::Button>()->Press();
        ASSERT_TRUE(menu->toolTip->activeSelf());
        // The icon and the tooltip have different parents. The icon's world position is brought
        // into the space of the tooltip's parent, where it can be compared with the tooltip's
        // local x.
        const float iconX = menu->toolTip->transform()->parent()->InverseTransformPoint(icons[i]->transform()->position()).x;
        const float tipX = menu->toolTip->transform()->localPosition().x;
        // The fourth and fifth icons open to the left; the sixth opens to the right again, like
        // the first three.
        const bool opensLeft = i == 3 || i == 4;
        EXPECT_EQ(tipX < iconX, opensLeft) << "icon at " << iconX << ", tooltip at " << tipX;
        // The expected title is the wording SkillNameText gives for a name without a record.
        EXPECT_EQ(menu->toolTipTitleText->text, battle_ui::SkillNameText(nullptr, "Skill_Held" + std::to_string(i)));
    }
    // A press of the pointer anywhere hides it.
    engine::Input::SetMouseButton(0, true);
    Frames(1);
    // The button is held for just the one frame in which the menu looks at it. Input is shared
    // state, so it is released before the checks, which may end the test.
    engine::Input::SetMouseButton(0, false);
    EXPECT_FALSE(menu->toolTip->activeSelf());
}

TEST_F(UiBattleOptionTest, HomeAsksAndItsOkLeavesForTheLobby) {
    // The built-in scenes have to be registered for the lobby to load at the end of the test.
    Base::RegisterBuiltinScenes();
    RoboResources::SetBundle("chapter1", korvane_test::ShippedBundle("chapter1"));
    // Names the bundle set up above as the run's own, which is how leaving knows what to let go.
    driver->LoadBundle = "chapter1";
    UIBattleOption* menu = UIBattleOption::Create(3, nullptr);
    Frames(1);
    menu->OnClickHomeButton();
    auto* ask = engine::FindObjectOfType<UIPopUp>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->msgText->text, UITextTool::Get().GetUIText(Infos::UIText::LOSTREWARD));
    ask->OnClickCancel();
    Frames(1);
    EXPECT_FALSE(menu->isClosed()) << "cancel leaves the menu open";
    EXPECT_EQ(engine::Time::timeScale(), 0);

    // Its ok ends the run's shared spell objects and its sounds before it leaves.
    Skill_Spell::shieldSkills = std::vector<engine::Ref<SkillShield>>(1);
    Managers::SoundManager* sound = Managers::SoundManager::GetManager();
    sound->PlaySound("Dash_1", Managers::SoundManager::SoundTypes::Fx, 1);
    // Makes sure that a sound is counted first; otherwise the zero after leaving would prove
    // nothing.
    ASSERT_EQ(sound->GetFxSoundPlayer()->oneShotCount(), 1);
    menu->OnClickHomeButton();
    // The popup is looked up again because the first one was cancelled and the second press on
    // home opened another.
    engine::FindObjectOfType<UIPopUp>()->OnClickOk();
    // The list must still exist and be empty, not be reset; the next line then drops it, so that
    // this shared state does not reach other tests.
    EXPECT_TRUE(Skill_Spell::shieldSkills->empty());
    Skill_Spell::shieldSkills.reset();
    EXPECT_EQ(sound->GetFxSoundPlayer()->oneShotCount(), 0);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(RoboResources::Find("chapter1"), nullptr) << "the run's bundle is let go";
    EXPECT_TRUE(FramesUntil([&] { return log.Contains("Scene loaded: LobbyScene"); }, 5));
}

// The pause handler hands the open popup the clearing of the stored run; a popup that has closed (this
// frame, or before) cannot run it, so the handler opens the menu instead, whose close clears the record.
TEST_F(UiBattleOptionTest, ThePauseHandlerAfterAPopupHasClosed) {
    auto* scene = engine::SceneObject::Create("BattleScene")->AddComponent<BattleScene>();
    Frames(1);  // the driver wires its hooks
    // Without a frame after the close, the closed menu has not been destroyed yet; with one, it is
    // gone. The handler has to open a new menu in both cases.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed this frame");
        UIBattleOption* first = UIBattleOption::Create(3, nullptr);
        Frames(1);
        first->OnClickPlayButton();
        if (destroyed) Frames(1);
        scene->OnApplicationPause(true);
        // The cast gives null when there is no popup or one of another kind, so the ASSERT below
        // also checks that it is a menu.
        auto* menu = dynamic_cast<UIBattleOption*>(UIBase::battlePopup.get());
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu, first) << "a new menu was opened";
        EXPECT_TRUE(menu->closeAction) << "its close clears the stored run";
        // Closes the new menu, so the second case does not begin with a popup left over from the
        // first.
        menu->OnClickPlayButton();
        Frames(1);
    }
}

}  // namespace
