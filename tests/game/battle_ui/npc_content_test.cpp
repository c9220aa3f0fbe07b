// The shipped characters: each model of the bundle "npc" is an Npc of its kind with a trigger the robot
// walks into (the plane has none) and a hidden talk box; the operator's and the supply character's panels
// and the management, broker and secretary panels in the event container open with every widget set,
// offering registered skills only.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/template.h"
#include "game/battle_ui/broker_shop_broker.h"
#include "game/battle_ui/management_cash.h"
#include "game/battle_ui/npc_panel_fixture.h"
#include "game/battle_ui/secretary_ray.h"
#include "game/battle_ui/supply_jackie.h"
#include "game/battle_ui/support_panel_hana.h"
#include "game/ui/animate_ui.h"

namespace {

using NpcType = Npc::NpcType;

// Checks that shipped models and panels arrive with their references set, not how the characters
// behave. The first test instantiates models straight from the bundle under the driver's monster
// parent. The other two go through OpenEvent, which creates the container, runs one frame and
// returns null if the container has already closed. A panel is read from the container's field for
// its kind, then the container is closed and a frame run before the next kind opens. The fixture
// clears the log at the end of its SetUp, so the log checks that end the tests see only what the
// test caused.
class NpcContentTest : public korvane_test::NpcPanelTest {};

TEST_F(NpcContentTest, EachModelIsItsKindWithATriggerAndAHiddenTalkBox) {
    const struct {
        // Serves both as the key in the bundle and as the value ModelPath must return for the
        // type.
        const char* path;
        NpcType type;
    } models[] = {
        {"Models/Npc/Npc_Broker_1", NpcType::Broker},
        {"Models/Npc/Npc_Management_1", NpcType::Management},
        {"Models/Npc/Npc_Operator_1", NpcType::Operator},
        {"Models/Npc/Npc_Sercretary_1", NpcType::Sercretary},
        {"Models/Npc/Npc_Cat_1", NpcType::Supply},
        {"Models/Npc/Npc_Cat_Airplane_1_Field", NpcType::Supply_Plane},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.path);
        const auto* model = RoboResources::Load<engine::TemplateAsset>(m.path, "npc");
        ASSERT_NE(model, nullptr);
        // Nothing is destroyed between rounds, so all six characters stand in the scene when the
        // frames after the loop run.
        engine::SceneObject* placed = engine::Instantiate(model->root(), driver->monsterParent.get(), false);
        const Npc* npc = placed->GetComponent<Npc>();
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->myType, m.type);
        // Ties ModelPath to the bundle: for Broker it must return exactly
        // "Models/Npc/Npc_Broker_1", so renaming a model means changing ModelPath too. The plane
        // is exempt from this check.
        if (m.type != NpcType::Supply_Plane) {
            EXPECT_EQ(Npc::ModelPath(m.type), m.path);
        }
        const engine::Collider* trigger = placed->GetComponent<engine::Collider>();
        if (m.type == NpcType::Supply_Plane) {
            EXPECT_EQ(trigger, nullptr);
        } else {
            ASSERT_NE(trigger, nullptr);
            EXPECT_TRUE(trigger->isTrigger());
        }
        ASSERT_TRUE(npc->npcTalkBox);
        // Read before any frame has run, so the box must be hidden by the time Instantiate
        // returns, not by a later update.
        EXPECT_FALSE(npc->npcTalkBox->activeSelf());
    }
    Frames(2);
    // Only errors count here; a warning passes, whereas the panel tests below reject every line
    // that is not Info.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(NpcContentTest, TheOperatorAndSupplyPanelsOpenWithEveryWidget) {
    UIBattleEvent* event = OpenEvent(UIBattleEvent::EventType::Operator);
    ASSERT_NE(event, nullptr);
    SupportPanel_Hana* hana = event->operatorPanel->GetComponent<SupportPanel_Hana>();
    ASSERT_NE(hana, nullptr);
    // The panel must point back at the very container that opened it, not merely at some
    // container.
    EXPECT_EQ(hana->uiParent.get(), event);
    EXPECT_TRUE(hana->selectImg_1 && hana->selectText_1 && hana->selectImg_2 && hana->selectText_2 &&
                hana->closePanel && hana->closeText && hana->hanaText);
    // 0.5 has an exact binary form, so comparing the floats for equality is sound.
    EXPECT_EQ(hana->closePanelShowTime, 0.5f);
    ASSERT_EQ(hana->buttons.size(), 2u);
    for (const auto& button : hana->buttons) {
        ASSERT_TRUE(button);
        engine::Animator* animator = button->sceneObject()->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // The effect of the trigger is not asserted; a complaint logged about it would fail the
        // log loop at the end of the test.
        animator->SetTrigger("Start");
    }
    // An empty list would let the loop below pass without checking anything, hence the two
    // assertions first.
    ASSERT_FALSE(hana->slot1_SkillNames.empty());
    ASSERT_FALSE(hana->slot2_SkillNames.empty());
    for (const auto* list : {&hana->slot1_SkillNames, &hana->slot2_SkillNames})
        for (const std::string& name : *list) EXPECT_NE(registry->FindRegistered(name), nullptr) << name;
    // The container is closed and given a frame before the next one opens; hana and its buttons
    // are not touched after this.
    event->Close();
    Frames(1);

    event = OpenEvent(UIBattleEvent::EventType::Supply);
    ASSERT_NE(event, nullptr);
    Supply_Jackie* jackie = event->supplyPanel->GetComponent<Supply_Jackie>();
    ASSERT_NE(jackie, nullptr);
    EXPECT_EQ(jackie->uiBattleEvent.get(), event);
    EXPECT_TRUE(jackie->button && jackie->closeButton);
    event->Close();
    Frames(2);
    // ADD_FAILURE does not stop the test, so every offending line is reported in one run.
    for (const engine::LogLine& line : log.Lines())
        if (line.level != engine::LogLevel::Info) ADD_FAILURE() << "logged: " << line.text;
}

TEST_F(NpcContentTest, TheManagementBrokerAndSecretaryPanelsOpenWithEveryWidget) {
    // The same value the fixture sets, repeated so that this test stays on stage 3 if the
    // fixture's default changes.
    driver->stage = 3;
    UIBattleEvent* event = OpenEvent(UIBattleEvent::EventType::Management);
    ASSERT_NE(event, nullptr);
    Management_Cash* cash = event->managementPanel->GetComponent<Management_Cash>();
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->uiParent.get(), event);
    // The three lists run in parallel, slot i being a button, an icon and a text. The sizes are
    // asserted, not just expected, because the loop indexes all three up to 5.
    ASSERT_EQ(cash->slotButtons.size(), 6u);
    ASSERT_EQ(cash->elementIcons.size(), 6u);
    ASSERT_EQ(cash->elementTexts.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(cash->slotButtons[i] && cash->elementIcons[i] && cash->elementTexts[i]) << i;
        EXPECT_TRUE(cash->slotButtons[i]->sceneObject()->GetComponent<AnimateUI>()) << i;
    }
    EXPECT_TRUE(cash->selectSlotParent && cash->slotParentAni && cash->slotParnetAnimate &&
                cash->closePanel && cash->adButton && !cash->coreSprite.empty() && !cash->coinSprite.empty());
    event->Close();
    Frames(1);

    event = OpenEvent(UIBattleEvent::EventType::Broker);
    ASSERT_NE(event, nullptr);
    BrokerShop_broker* shop = event->brokerPanel->GetComponent<BrokerShop_broker>();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->slotElement && shop->layoutGroup && shop->bargainButton && shop->blockBargainButton &&
                shop->goldText && shop->coreText && shop->closeButton);
    // The number of goods is left open, but there must be at least one or the slot checks below
    // would check nothing.
    ASSERT_FALSE(shop->elements.empty()) << "the chapter's goods";
    for (const auto& slot : shop->elements) {
        EXPECT_TRUE(slot->slotTitleText && slot->itemLevelText && slot->slotImage && slot->itemImage &&
                    slot->itemTypeIcon && slot->priceText && slot->currencyIcon && slot->adsIcon &&
                    slot->saleTagObject && slot->saleTagText && slot->button);
        EXPECT_EQ(slot->uiParent.get(), event);
        EXPECT_EQ(slot->rankSlotSprites.size(), 5u);
        EXPECT_EQ(slot->roboPartTypeIcons.size(), 6u);
        EXPECT_TRUE(slot->sceneObject()->activeSelf());
    }
    // The listed slots are active while slotElement is not, so slotElement cannot be one of the
    // goods itself.
    EXPECT_FALSE(shop->slotElement->sceneObject()->activeSelf());
    event->Close();
    Frames(1);

    event = OpenEvent(UIBattleEvent::EventType::Secretary);
    ASSERT_NE(event, nullptr);
    Secretary_Ray* ray = event->secretaryPanel->GetComponent<Secretary_Ray>();
    ASSERT_NE(ray, nullptr);
    ASSERT_EQ(ray->elements.size(), 8u);
    for (const auto& entry : ray->elements) {
        EXPECT_TRUE(entry->Find("TitleText") && entry->Find("Icon"));
        EXPECT_EQ(entry->parent(), ray->elements[0]->parent()) << "one parent";
    }
    // Eight entries sharing this parent and exactly eight children leave no room for any other
    // object under it.
    EXPECT_EQ(ray->elements[0]->parent()->childCount(), 8) << "the reel's parent holds the entries only";
    EXPECT_TRUE(ray->arrow && ray->end && ray->button && ray->buttons && ray->closeButton &&
                ray->SelectItemPanel && ray->select_Item && ray->lostSkill_Item && ray->uiAnimate &&
                ray->audioSource && !ray->blankSprite.empty());
    EXPECT_EQ(ray->showCount, 4);
    EXPECT_EQ(ray->maxTimer, 1);
    // Guards the loop below, which an empty list would pass unchecked.
    ASSERT_FALSE(ray->elementRandomSkills.empty());
    for (const std::string& name : ray->elementRandomSkills)
        EXPECT_NE(registry->FindRegistered(name), nullptr) << name;
    event->Close();
    Frames(2);
    for (const engine::LogLine& line : log.Lines())
        if (line.level != engine::LogLevel::Info) ADD_FAILURE() << "logged: " << line.text;
}

}  // namespace
