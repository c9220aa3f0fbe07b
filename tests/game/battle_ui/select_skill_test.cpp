// The skill choice: no offers (its heading, and the close after three real seconds of a paused game, or
// at once on confirm), the first offer selected, re-clicks, two offers of one skill, and a confirm that
// takes exactly the selected offer once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/battle_ui/battle_doubles.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/select_skill.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/robot/robo_player.h"
#include "game/text/ui_text_tool.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Runs the skill choice against doubles: OfferedSkills holds the offers and records what is
// granted, SkillRegistry knows two skills and their icons. Offers are queued before Open(), which
// creates the container and runs the frame that builds one element per offer. A click on an
// element changes selectSkill and moves the selection frame; confirming grants that offer and
// closes the container, whose callback raises afterRuns. Offers are told apart by DropCount,
// numbered from 0 in the order they were queued, since two may share a name. Time scale is 0
// throughout, so the panel's own wait must run on real time.
class SelectSkillTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        // Comes first because the lines below use the driver that the base fixture sets up.
        BattleUiTest::SetUp();
        robot = engine::SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
        // Shows up in the heading, which TheFirstOfferStartsSelected expects to end in " 4".
        robot->BattleLevel = 4;
        offers = std::make_shared<korvane_test::OfferedSkills>();
        robot->skillCtrl = offers;
        registry = std::make_shared<korvane_test::SkillRegistry>();
        registry->Add("Skill_AttackBooster", "Coin");
        registry->Add("Skill_CriticalMaster", "Ruby");
        driver->SkillDataSetter = registry;
        engine::Time::SetTimeScale(0);  // the level-up routine pauses before it opens the choice
    }
    void TearDown() override {
        // The time scale is global; left at 0 it would keep the game paused in the tests that
        // follow.
        engine::Time::SetTimeScale(1);
        BattleUiTest::TearDown();
    }
    SelectSkill* Open() {
        UIBattleEvent* event =
            UIBattleEvent::Create(driver->battleUIparent.get(), UIBattleEvent::EventType::SelectSkill, robot,
                                  [this] { ++afterRuns; });
        Frames(1);
        return event->selectSkillPanel->GetComponent<SelectSkill>();
    }
    // The selection frame is attached to the chosen element, so the parent of its image tells
    // which offer is selected.
    static engine::Transform* FrameHolder(const SelectSkill* panel) { return panel->selectImage->parent(); }
    std::string Text(Infos::UIText key) { return UITextTool::Get().GetUIText(key); }

    RoboPlayer* robot = nullptr;
    std::shared_ptr<korvane_test::OfferedSkills> offers;
    std::shared_ptr<korvane_test::SkillRegistry> registry;
    // Counts runs of the container's closing callback, so a test can tell one close from two.
    int afterRuns = 0;
};

TEST_F(SelectSkillTest, NoOffersSaysSoAndClosesAfterThreeRealSeconds) {
    SelectSkill* panel = Open();
    // If the text were missing, an empty heading would match it and the next check would prove
    // nothing.
    ASSERT_FALSE(Text(Infos::UIText::NONESKILL).empty());
    EXPECT_EQ(panel->text_lv->text, Text(Infos::UIText::NONESKILL));
    EXPECT_FALSE(panel->selectImage->sceneObject()->activeSelf());
    // With frames of 1/60 s, 170 of them are about 2.8 s and the 15 further down bring it to about
    // 3.1 s, so the two checks bracket the three-second close.
    Frames(170);
    EXPECT_TRUE(UIBase::battlePopup) << "a paused game still counts real seconds";
    EXPECT_EQ(afterRuns, 0);
    Frames(15);
    EXPECT_FALSE(UIBase::battlePopup);
    EXPECT_EQ(afterRuns, 1);
}

TEST_F(SelectSkillTest, ConfirmWithNoOffersClosesAtOnceAndGrantsNothing) {
    SelectSkill* panel = Open();
    panel->OnClickSkillSelect();
    Frames(1);
    EXPECT_FALSE(UIBase::battlePopup);
    EXPECT_EQ(afterRuns, 1);
    EXPECT_TRUE(offers->granted.empty());
    // At 1/60 s a frame this is four seconds, longer than the panel's own wait, so a timed close
    // still pending would run the callback a second time.
    Frames(240);
    EXPECT_EQ(afterRuns, 1) << "the waiting close does not come back";
}

TEST_F(SelectSkillTest, TheFirstOfferStartsSelected) {
    offers->Offer("Skill_AttackBooster");
    offers->Offer("Skill_CriticalMaster");
    SelectSkill* panel = Open();
    EXPECT_EQ(panel->text_lv->text, Text(Infos::UIText::LVUP) + " 4");
    ASSERT_EQ(panel->skillElements.size(), 2u);
    // Elements are placed directly under the grid, not under the prototype's parent by default.
    EXPECT_EQ(panel->skillElements[0]->transform()->parent(), panel->elementGrid.get());
    EXPECT_EQ(panel->skillElements[0]->image->sprite, "Coin");
    EXPECT_EQ(panel->skillElements[1]->image->sprite, "Ruby");
    // Nothing has been clicked yet, so the panel must have made this selection itself while
    // opening.
    ASSERT_TRUE(panel->selectSkill);
    EXPECT_EQ(panel->selectSkill->DropCount, 0);
    EXPECT_EQ(FrameHolder(panel), panel->skillElements[0]->transform());
    EXPECT_EQ(panel->image_SelectSkill->sprite, "Coin");
    const Infos::UIText_Base* name = UITextTool::Get().GetUISkillNameText("Skill_AttackBooster");
    const Infos::UIText_Base* desc = UITextTool::Get().GetUISkillDescText("Skill_AttackBooster");
    ASSERT_TRUE(name && desc);
    EXPECT_EQ(panel->selectskill_Title->text, name->GetText());
    EXPECT_EQ(panel->text_SelectSkill->text, desc->GetText());
    // Equality with the table's name would also hold for two empty strings, so the title must
    // contain something.
    EXPECT_FALSE(panel->selectskill_Title->text.empty());
    EXPECT_FALSE(panel->elementProto->sceneObject()->activeSelf()) << "the prototype stays hidden";
}

TEST_F(SelectSkillTest, OffersOfOneSkillAreToldApartAndReClicksChangeNothing) {
    offers->Offer("Skill_CriticalMaster");
    offers->Offer("Skill_CriticalMaster");
    offers->Offer("Skill_AttackBooster");
    SelectSkill* panel = Open();
    ASSERT_EQ(panel->skillElements.size(), 3u);
    // Offers 0 and 1 have the same skill name; only DropCount and the place of the frame show
    // which was picked.
    panel->skillElements[1]->OnClick();
    EXPECT_EQ(panel->selectSkill->DropCount, 1);
    EXPECT_EQ(FrameHolder(panel), panel->skillElements[1]->transform());
    // The same offer again: nothing is redone.
    panel->selectskill_Title->text = "kept";
    // The title was overwritten as a marker: selecting the offer anew would write the skill's name
    // over "kept".
    panel->skillElements[1]->OnClick();
    EXPECT_EQ(panel->selectskill_Title->text, "kept");
    // Its twin is another offer.
    panel->skillElements[0]->OnClick();
    EXPECT_EQ(panel->selectSkill->DropCount, 0);
    EXPECT_EQ(FrameHolder(panel), panel->skillElements[0]->transform());
}

TEST_F(SelectSkillTest, ConfirmTakesExactlyTheSelectedOfferOnce) {
    offers->Offer("Skill_CriticalMaster");
    offers->Offer("Skill_CriticalMaster");
    offers->Offer("Skill_AttackBooster");
    SelectSkill* panel = Open();
    panel->skillElements[1]->OnClick();
    // Goes through the button's event, so it also proves that the button is wired to the confirm.
    panel->confirmButton->onClick.Invoke();
    panel->OnClickSkillSelect();  // a second press before the container is gone
    ASSERT_EQ(offers->granted.size(), 1u);
    EXPECT_EQ(offers->granted[0].DropCount, 1);
    EXPECT_EQ(offers->granted[0].SkillName, "Skill_CriticalMaster");
    // Offers 0, 1 and 2 were queued and 1 was taken. The remaining two keep their numbers, 0 and
    // 2, instead of being renumbered.
    ASSERT_EQ(offers->DropSkillList.size(), 2u);
    EXPECT_EQ(offers->DropSkillList[0].DropCount, 0);
    EXPECT_EQ(offers->DropSkillList[1].DropCount, 2);
    Frames(1);
    EXPECT_EQ(afterRuns, 1);
    EXPECT_FALSE(UIBase::battlePopup);
}

TEST_F(SelectSkillTest, AnUnknownSkillHasNoIconAndIsLogged) {
    offers->Offer("Skill_Nobody");
    // Capturing starts before Open(), since the failed lookup is logged while the elements are
    // being built.
    LogCapture log;
    SelectSkill* panel = Open();
    ASSERT_EQ(panel->skillElements.size(), 1u);
    EXPECT_EQ(panel->skillElements[0]->image->sprite, "");
    // The message must contain the skill's name, and its wording is matched literally, so changing
    // the text breaks this test.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Skill_Nobody 스킬을 찾을 수 없음"));
    EXPECT_TRUE(panel->selectSkill) << "it can still be chosen";
}

TEST_F(SelectSkillTest, TheNameKeyedFormHandsBackTheName) {
    offers->Offer("Skill_AttackBooster");
    // Opened only for its prototype and grid, which the clone below needs.
    SelectSkill* panel = Open();
    std::string clicked;
    // Built from a name alone: Skill_CriticalMaster is not among the offers, yet it gets its icon
    // "Ruby" from the registry. The callback writes to a local by reference, so the element must
    // not be clicked after this test returns.
    SkillElement* element = SkillElement::CloneElement(panel->elementProto.get(), panel->elementGrid.get(),
                                                       std::string("Skill_CriticalMaster"),
                                                       [&](std::string name) { clicked = name; });
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->skillName, "Skill_CriticalMaster");
    EXPECT_EQ(element->image->sprite, "Ruby");
    EXPECT_TRUE(element->button);
    element->OnClick();
    EXPECT_EQ(clicked, "Skill_CriticalMaster");
}

}  // namespace
