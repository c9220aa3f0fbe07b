// Pick-ups from the drop to the grant, in frames of 0.02 s: the coin split and its gold, ranked coins that
// collect themselves, a pick-up that only the hand-over makes collectable, the run's collected items and
// the part templates, the count of pick-ups in the field, and templates that do not load.
#include "battle_fixture.h"
#include "engine/physics/collider.h"
#include "game/battle/drop_item.h"
#include "game/battle/drop_item_setter.h"
#include "game/robot/robo_part.h"

namespace {

using battle_fixture::BattleTest;
using engine::Vector3;
using Type = DropItemSetter::DropItemType;

// Plain step counts below are times in this unit: 50 steps are 1 s and 95 are 1.9 s. Another value
// would shift those waits against the game's own timers.
constexpr float kStep = 0.02f;

class DropsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        RegisterDropItems();
        MakeRobot();
        robot->sceneObject()->SetTag("Player");
        robotBody = robot->sceneObject()->AddComponent<engine::CapsuleCollider>();
        robot->transform()->SetPosition({0, 0, 1000});  // far enough that no flight arrives by itself
        driver->RoboPlayer = robot;
        Frames(1);  // the driver starts
    }
    static void Steps(int count) { Frames(count, kStep); }
    // Looks under the item parent and not in the setter's list, so a pick-up that was already
    // handed over is still found. The pointers are good only until the frame that destroys their
    // objects, so fetch them again after running frames.
    std::vector<DropItem*> PickUps() const {
        std::vector<DropItem*> found;
        for (int i = 0; i < driver->itemParent->childCount(); ++i)
            if (auto* drop = driver->itemParent->GetChild(i)->sceneObject()->GetComponent<DropItem>()) found.push_back(drop);
        return found;
    }
    // The extra frame lets the collected objects leave the scene, so that a following PickUps call
    // no longer returns them.
    void CollectAll() {
        for (DropItem* drop : PickUps()) drop->CountItem();
        Frames(1);
    }
    engine::Collider* robotBody = nullptr;
};

// The rows fit half the coin count rounded down, at most 4 in normal mode and 2 in the ranked one,
// with the gold shared out in whole numbers. Ten in normal mode is 5 coins cut to 4, each worth 10
// / 4 = 2, so 8 is granted and the remainder dropped. Ranked, 2 coins of 5 keep all 10. One gives
// 1 / 2 = 0 coins.
TEST_F(DropsTest, CoinsSplitTheGoldUnderTheModesCap) {
    struct Case {
        const char* name;
        Managers::PlayType mode;
        float coinCount;
        int gold;
        int coins;
        int total;  // the gold the coins grant together
    } cases[] = {
        {"ten gold in four coins of two", Managers::PlayType::BasicNormalMode, 10, 10, 4, 8},
        {"three gold in one coin", Managers::PlayType::BasicHardMode, 3, 3, 1, 3},
        {"one gold gives nothing", Managers::PlayType::BasicNormalMode, 1, 1, 0, 0},
        {"the ranked cap is two", Managers::PlayType::GlobalBattle, 10, 10, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->CurrentPlayType = c.mode;
        driver->battleDropCoin = 0;
        driver->DropCoin({1, 0, 2}, c.coinCount, c.gold, 0, false);
        EXPECT_EQ(static_cast<int>(PickUps().size()), c.coins);
        for (DropItem* coin : PickUps()) EXPECT_EQ(coin->dropItemType, Type::Coin);
        CollectAll();
        EXPECT_EQ(driver->battleDropCoin, c.total);
        EXPECT_TRUE(PickUps().empty());
        // The coins were collected directly and not through ClearItems, which is what empties this
        // list, so it is cleared by hand before the next case.
        driver->ItemSetter->DropItems.clear();
    }
}

TEST_F(DropsTest, RankingCoinsComeThirtyAtMostAndFlyAtOnce) {
    driver->CurrentPlayType = Managers::PlayType::GlobalBattle;
    // The cap cuts the number of coins and not their sum: 45 become 30, which together still grant
    // 90, or 3 each.
    driver->ItemSetter->DropRCoin({0, 0, 0}, driver->itemParent.get(), 45, 90);
    EXPECT_EQ(PickUps().size(), 30u);
    for (DropItem* coin : PickUps()) {
        EXPECT_EQ(coin->dropItemType, Type::RCoin);
        EXPECT_EQ(coin->player.get(), robot->transform());
    }
    CollectAll();
    EXPECT_FLOAT_EQ(driver->globalBattleRcoin, 90);
}

TEST_F(DropsTest, RankedCoinsCollectThemselvesHalfASecondAfterLanding) {
    driver->CurrentPlayType = Managers::PlayType::GlobalBattle;
    driver->DropCoin({0, 0, 0}, 4, 4, 0, false);
    ASSERT_EQ(PickUps().size(), 2u);
    // The reference turns false once the coin's object is destroyed, which the second loop below
    // waits for. A plain pointer would dangle there.
    engine::Ref<DropItem> coin = PickUps().front();
    EXPECT_EQ(coin->player.get(), nullptr) << "it flies to no HUD";
    int steps = 0;
    while (!coin->randing && steps < 200) Steps(1), ++steps;
    // Both loops have a step limit, 200 and then 400 in total, so a coin that never lands or never
    // collects itself fails the test instead of hanging it.
    ASSERT_TRUE(coin->randing);
    const int landed = steps;
    // Collected, it is gone at the end of its frame.
    while (coin && steps < 400) Steps(1), ++steps;
    EXPECT_FALSE(coin);
    // Half a second is 25 steps, and the tolerance lets 23 to 27 pass.
    EXPECT_NEAR((steps - landed) * kStep, 0.5f, 0.05f);
    Frames(1);
    EXPECT_EQ(driver->battleDropCoin, 4);
}

TEST_F(DropsTest, AGroundPickUpIsCollectedOnlyAfterItsHandOver) {
    struct Case {
        const char* name;
        bool touch;      // the robot walks over it after the hand-over
        float seconds;   // when it is collected, after the hand-over
    } cases[] = {{"by contact", true, 0}, {"at the end of its flight", false, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int granted = 0;
        engine::Ref<DropItem> skill =
            driver->ItemSetter->DropSkill({2, 0, 3}, "Skill A", driver->itemParent.get(), [&] { ++granted; });
        ASSERT_NE(skill, nullptr);
        EXPECT_EQ(skill->itemkey, "Skill A");
        Steps(50);  // landed
        skill->OnTriggerEnter(robotBody);
        EXPECT_EQ(granted, 0) << "not handed over yet";
        // Hands the listed pick-up over with the robot as its target and empties the list. The
        // same contact that was ignored just above counts from here on.
        driver->ItemSetter->ClearItems(robot->transform(), nullptr, nullptr);
        EXPECT_TRUE(driver->ItemSetter->DropItems.empty());
        if (c.touch) {
            skill->OnTriggerEnter(robotBody);
            EXPECT_EQ(granted, 1);
        } else {
            // The flight ends 0.5 + 1.5 = 2 s after the hand-over, which is step 100. The check at
            // step 95 falls just before it and the one at step 105 just after. The robot is too
            // far away for contact to collect it first.
            Steps(95);  // 0.5 s of label, then accTime reaches 3 after 1.5 s
            EXPECT_EQ(granted, 0);
            EXPECT_TRUE(skill->followPlayer);
            Steps(10);
            EXPECT_EQ(granted, 1);
        }
        // By now the pick-up may be destroyed, so the reference is tested first. If it still
        // exists, another touch must not grant again.
        if (skill) skill->OnTriggerEnter(robotBody);
        EXPECT_EQ(granted, 1) << "collected once";
        Frames(1);
    }
}

TEST_F(DropsTest, ASecondHandOverDoesNothing) {
    int granted = 0;
    DropItem* heart = driver->ItemSetter->DropHealingHeart({0, 0, 0}, driver->itemParent.get(), [&] { ++granted; }, nullptr);
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    // The flag asks for a flight to the target. The second call differs in both target and flag,
    // so either one leaking through would show in the checks below.
    heart->AcquisitionDropItem(robot->transform(), false);
    heart->AcquisitionDropItem(other->transform(), true);
    EXPECT_EQ(heart->player.get(), robot->transform());
    // These 4 s are twice what a flying pick-up needs in the test above, so a flight would have
    // granted by now.
    Steps(200);
    EXPECT_EQ(granted, 0) << "the first hand-over asked for no flight";
    EXPECT_FALSE(heart->followPlayer);
    heart->OnTriggerEnter(robotBody);
    EXPECT_EQ(granted, 1);
}

std::shared_ptr<Infos::Item> Usable(const std::string& name, int64_t count, bool ranked) {
    auto item = std::make_shared<Infos::UseItem>();
    item->itemName = name;
    item->itemValue = count;
    // Only the presence of a Rank option makes an item ranked for the merge rule; its value is not
    // what the cases vary.
    if (ranked) item->itemOptions = std::vector<Infos::ItemOption>{{Infos::ItemOptionKey::Rank, 2, ""}};
    return item;
}

// Differs from Usable in the item's type, so the parts row, with equal names and no rank, shows
// that the type alone prevents merging.
std::shared_ptr<Infos::Item> Part(const std::string& name, bool ranked) {
    auto part = std::make_shared<Infos::RoboPart>();
    part->itemName = name;
    part->itemValue = 1;
    if (ranked) part->itemOptions = std::vector<Infos::ItemOption>{{Infos::ItemOptionKey::Rank, 1, ""}};
    return part;
}

TEST_F(DropsTest, CollectedItemsMergeByNameUnlessBothAreRankedAndPartsNever) {
    struct Case {
        const char* name;
        std::shared_ptr<Infos::Item> first, second;
        std::vector<int64_t> counts;  // of the entries after both
    } cases[] = {
        {"same name sums", Usable("Gold", 3, false), Usable("Gold", 4, false), {7}},
        {"one ranked still sums", Usable("Stamp", 1, true), Usable("Stamp", 2, false), {3}},
        {"both ranked stay apart", Usable("Stamp", 1, true), Usable("Stamp", 2, true), {1, 2}},
        {"other names stay apart", Usable("Gold", 1, false), Usable("Core", 1, false), {1, 1}},
        {"parts never merge", Part("Arm_1", false), Part("Arm_1", false), {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropItemSetter setter;
        setter.AddInvenItem(c.first);
        setter.AddInvenItem(c.second);
        std::vector<int64_t> counts;
        for (const auto& item : setter.DropInvenItems) counts.push_back(item->itemValue);
        EXPECT_EQ(counts, c.counts);
    }
}

// The left arm is given the highest rank here and still gets the weapon template, so its type
// decides before the rank does. The right arm goes by rank like the body and the leg.
TEST_F(DropsTest, APartTakesTheWeaponsTemplateOrItsRaritysOne) {
    struct Case {
        Infos::RoboPartType type;
        int rank;
        const char* path;
    } cases[] = {
        {Infos::RoboPartType::Arm_Left, 4, "Prefabs/DropItem/Item_Drop_Weapon_1"},
        {Infos::RoboPartType::Arm_Right, 0, "Prefabs/DropItem/Item_Drop_Parts_Normal"},
        {Infos::RoboPartType::Body, 1, "Prefabs/DropItem/Item_Drop_Parts_High"},
        {Infos::RoboPartType::Leg, 2, "Prefabs/DropItem/Item_Drop_Parts_Rare"},
        {Infos::RoboPartType::Body, 3, "Prefabs/DropItem/Item_Drop_Parts_Epic"},
        {Infos::RoboPartType::Leg, 4, "Prefabs/DropItem/Item_Drop_Parts_Legend"},
    };
    DropItemSetter setter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Infos::RoboPartInfo info;
        info.partType = c.type;
        Infos::RoboPart part;
        // The part keeps only the address of the local info, and so does the copy made for
        // DropPart. Both may be read only within this pass of the loop.
        part.Item::info = &info;
        part.itemOptions = std::vector<Infos::ItemOption>{{Infos::ItemOptionKey::Rank, c.rank, ""}};
        EXPECT_EQ(setter.PartPrefabPath(part), c.path);
        DropItem* dropped = setter.DropPart({0, 0, 0}, std::make_shared<Infos::RoboPart>(part), driver->itemParent.get(), nullptr);
        ASSERT_NE(dropped, nullptr);
        const std::string templateName = std::string(c.path).substr(std::string("Prefabs/DropItem/").size());
        // A prefix match, so the instance's name may carry something after the template's name.
        EXPECT_EQ(dropped->sceneObject()->name().rfind(templateName, 0), 0u) << dropped->sceneObject()->name();
        EXPECT_EQ(dropped->dropItemType, Type::Parts);
        ASSERT_TRUE(dropped->sprtieRenderer);
        EXPECT_FLOAT_EQ(dropped->sprtieRenderer->color().a, 0.5f) << "faded until it flies";
    }
}

TEST_F(DropsTest, ThePickUpCountFollowsTheFieldAndNeverGoesBelowZero) {
    EXPECT_EQ(DropItem::ItemCount, 0) << "the battle start cleared it";
    driver->DropCoin({0, 0, 0}, 8, 8, 0, false);
    Frames(1);
    EXPECT_EQ(DropItem::ItemCount, 4);
    std::vector<DropItem*> coins = PickUps();
    coins[0]->CountItem();
    // The count falls inside CountItem itself, before any frame removes the object. The later
    // removal must not subtract again, which the 2 further down confirms: 4, less one collected,
    // less one destroyed.
    EXPECT_EQ(DropItem::ItemCount, 3);
    coins[0]->CountItem();
    EXPECT_EQ(DropItem::ItemCount, 3) << "collected once";
    engine::Destroy(coins[1]->sceneObject());  // a pick-up removed with its stage, never collected
    Frames(1);
    EXPECT_EQ(DropItem::ItemCount, 2);
    // Removing the two leftovers would take a plain counter from 0 to -2.
    DropItem::ItemCount = 0;  // a new battle while two are still in the field
    for (DropItem* left : PickUps()) engine::Destroy(left->sceneObject());
    Frames(1);
    EXPECT_EQ(DropItem::ItemCount, 0);
}

TEST_F(DropsTest, NothingIsLostWhenATemplateOrTheHudCoinIsMissing) {
    driver->DropCoin({0, 0, 0}, 6, 6, 0, true);  // the robot is at hand but there is no HUD to fly to
    ASSERT_EQ(PickUps().size(), 3u);
    Steps(60);
    EXPECT_EQ(driver->battleDropCoin, 6) << "collected where they landed";

    // From here on the templates cannot be loaded, so the setter has no object to drop and the
    // reward has to be granted on the spot.
    RoboResources::UnLoadBundle("dropitem");
    int healed = 0;
    driver->hooks.HealRobot = [&](RoboPlayer&, int hp, bool levelHeal) {
        healed += hp;
        EXPECT_FALSE(levelHeal);
    };
    driver->DropCoin({0, 0, 0}, 4, 4, 0, false);
    driver->DropHealingHearts(2, {0, 0, 0}, 300, false);
    // The 6 collected above plus the 4 granted directly. The hearts likewise heal 2 * 300 = 600
    // through the hook, with no frame run in between.
    EXPECT_EQ(driver->battleDropCoin, 10);
    EXPECT_EQ(healed, 600);
    EXPECT_TRUE(log.Contains("Prefabs/DropItem/Coin"));
    EXPECT_TRUE(log.Contains("Prefabs/DropItem/Item_Drop_Healing_1"));
}

}  // namespace
