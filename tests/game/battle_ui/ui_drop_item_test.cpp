// Floating labels over dropped items: the name in every name text, following the item, closing when the
// item is gone or starts flying to the robot, the rarity outline of parts, and the label's own timer on
// game time.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/battle/drop_item.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/ui_drop_item.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Each test starts with one live item at (2, 0, 3) and adds its own labels. The labels are looked
// up under the driver's UI parent, so a test sees what is really on screen and not just what a
// factory returned.
class UiDropItemTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        BattleUiTest::SetUp();
        item = engine::SceneObject::Create("Drop")->AddComponent<DropItem>();
        item->SetRandingRand(false);  // it stays where it is put
        item->transform()->SetPosition({2, 0, 3});
    }
    void TearDown() override {
        // The time scale is global, so it goes back to 1 here even when the paused test stops
        // early on a failed assertion.
        engine::Time::SetTimeScale(1);
        BattleUiTest::TearDown();
    }
    std::vector<UIDropItem*> Shown() const { return Under<UIDropItem>(driver->battleUIparent.get()); }
    // The offset is added after the projection, so it is a height in screen units and does not
    // depend on how far the item is from the camera.
    engine::Vector3 Over(const engine::Vector3& point, const UIDropItem* label) const {
        return UtilityTool::Get().GetScreenPosition(point) + engine::Vector3(0, label->offsetHeight, 0);
    }
    DropItem* item = nullptr;
};

TEST_F(UiDropItemTest, EveryKindWritesTheNameAndFollowsItsItem) {
    for (UIDropItem* label :
         {UIDropItem::Create_Skill(item, "Skill_HeadShot"), UIDropItem::Create_UseItem(item, "Gold"),
          UIDropItem::Create_PartItem(item, 0, "Arm")}) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->transform()->parent(), driver->battleUIparent.get());
        EXPECT_EQ(label->target.get(), item);
        ASSERT_EQ(label->nameTexts.size(), 2u) << "the name and its shadow";
        // All texts are compared with the first, so a shadow left with other wording fails here.
        for (const auto& text : label->nameTexts) EXPECT_EQ(text->text, label->nameTexts[0]->text);
        EXPECT_FALSE(label->nameTexts[0]->text.empty());
        ExpectNear(label->transform()->position(), Over(item->transform()->position(), label));
    }
    // The index follows the order of creation above: skill, use item, part.
    EXPECT_EQ(Shown()[0]->name(), "UIDropSkill");
    EXPECT_EQ(Shown()[1]->name(), "UIDropUseItem");
    item->transform()->SetPosition({-3, 0, 6});
    // A label takes the new position while frames run, not at the SetPosition call.
    Frames(2);
    for (const UIDropItem* label : Shown())
        ExpectNear(label->transform()->position(), Over({-3, 0, 6}, label));
}

TEST_F(UiDropItemTest, ALabelClosesWhenItsItemFliesOrGoes) {
    UIDropItem* flying = UIDropItem::Create_Skill(item, "Skill_HeadShot");
    DropItem* other = engine::SceneObject::Create("Other")->AddComponent<DropItem>();
    UIDropItem* orphan = UIDropItem::Create_UseItem(other, "Gold");
    ASSERT_TRUE(flying && orphan);
    // Both labels must outlive a few frames while their items are at rest, otherwise the empty
    // list at the end would prove nothing.
    Frames(2);
    EXPECT_EQ(Shown().size(), 2u);
    // Here the item still exists and just the flag changes; the other label loses its item
    // altogether. Each label thus closes for a different reason.
    item->followPlayer = true;
    engine::Destroy(other->sceneObject());
    Frames(3);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(UiDropItemTest, APartsOutlineTakesItsRaritysColour) {
    const UIDropItem* plain = UIDropItem::Create_UseItem(item, "Gold");
    // A use item is created without a rarity, so its outline still has the colour of the template.
    const engine::Color templateColour = plain->textOutLine->color;
    ASSERT_EQ(plain->rarityColor.size(), 4u);
    // Rarities 2 to 4 take the entry one below their number: rarity 3 gives index 2. Rarity 5
    // would need index 4, past the four colours, so it keeps the template's colour and logs an
    // error. 0, 1 and negative values keep it silently.
    const struct {
        int rarity;
        int colour;  // index in rarityColor, -1: the template's
        bool logged;
    } cases[] = {{0, -1, false}, {1, -1, false}, {2, 1, false},  {3, 2, false},
                 {4, 3, false},  {5, -1, true},  {-7, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rarity);
        // A new capture for each case keeps the error of rarity 5 from counting for the case after
        // it.
        LogCapture log;
        const UIDropItem* label = UIDropItem::Create_PartItem(item, c.rarity, "Body");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textOutLine->color, c.colour < 0 ? templateColour : label->rarityColor[c.colour]);
        EXPECT_EQ(log.Contains(LogLevel::Error, "no outline colour"), c.logged);
    }
}

TEST_F(UiDropItemTest, TheLabelsTimerIsGameTime) {
    const UIDropItem* label = UIDropItem::Create_UseItem(item, "Gold");
    // Read before any frame runs, so this is the full lifetime.
    const float life = label->deadTimer;
    ASSERT_GT(life, 1);
    engine::Time::SetTimeScale(0);
    // At 60 frames a second this is half a second more than the whole life: a life of 3 would give
    // 210 frames. A timer on real time would have closed the label by then.
    Frames(static_cast<int>(life * 60) + 30);
    EXPECT_EQ(Shown().size(), 1u) << "a paused battle keeps it";
    engine::Time::SetTimeScale(1);
    Frames(static_cast<int>(life * 60) - 10);
    EXPECT_EQ(Shown().size(), 1u);
    // The label was last seen ten frames before its end; twenty more carry it ten frames past.
    Frames(20);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(UiDropItemTest, ALabelWithoutItemOrParentIsLoggedAndNotMade) {
    LogCapture log;
    EXPECT_EQ(UIDropItem::Create_Skill(nullptr, "Skill_HeadShot"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no item"));
    // The parent is removed after the first check, so the missing item is the sole cause of the
    // first error and the missing parent of the second.
    driver->battleUIparent = nullptr;
    EXPECT_EQ(UIDropItem::Create_UseItem(item, "Gold"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no parent"));
}

}  // namespace
