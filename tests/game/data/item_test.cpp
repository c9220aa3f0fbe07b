// The item model: identifiers, implied options, equality of stacks, option texts and the backend forms.
#include <gtest/gtest.h>

#include "game/data/item_manager.h"
#include "table_fixtures.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Gives each test a player whose item tables are loaded. The base set-up runs first, then the
// tables are loaded into Player(), where the two helpers look up definitions by type or by exact
// name.
class ItemTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        LoadItemTables(Player());
    }
    UseItemInfo* Use(UseItemType type) { return Player().UseitemInfos->FindUseItemInfo(type); }
    RoboPartInfo* Part(const std::string& name) { return Player().RoboPartInfos->FindRoboPartData(name); }
};

// Get compares the exact class and does not act as a cast up the hierarchy.
TEST_F(ItemTest, GetAnswersOnlyForTheExactClass) {
    // Both are held as the base class, so the static type says nothing and Get has to find the
    // real one.
    std::shared_ptr<Item> part =
        ItemManager::RoboPart_Create(false, Part("Leg_Soul"), std::vector<ItemOption>{});
    std::shared_ptr<Item> stamp =
        ItemManager::UseItem_Create(false, Use(UseItemType::Stamp), ItemID::Itm_UP_N_Stamp, 2);
    EXPECT_EQ(part->Get<RoboPart>(), part.get());
    EXPECT_EQ(part->Get<UseItem>(), nullptr);
    EXPECT_EQ(stamp->Get<UseItem>(), stamp.get());
    EXPECT_EQ(stamp->Get<RoboPart>(), nullptr);
    // A part is an Item, but its exact class is RoboPart, so asking for the base gives null. Code
    // that wants any item should use the base pointer it already has.
    EXPECT_EQ(part->Get<Item>(), nullptr);
}

TEST_F(ItemTest, IdentifiersByNameAndByPilot) {
    struct Case {
        const char* what;
        ItemID got;
        ItemID expected;
    };
    // Pilot names and the names inside identifiers are not always the same: Lean maps to the Rin
    // items and Nana to NaNa, while Rin as a pilot name finds nothing. Ranks run from 0 to 4, with
    // 0 as C, 3 as S and 4 as SS; 5 and -1 give none_drop. GetIDCard with a rank finds a card, and
    // with the name alone a resume. The end marker resolves like any other name, so a result other
    // than none_drop is not proof of a real item.
    const Case cases[] = {
        {"name", ItemTool::GetItemID("Itm_UP_N_Stamp"), ItemID::Itm_UP_N_Stamp},
        {"name in other case", ItemTool::GetItemID("itm_up_n_stamp"), ItemID::none_drop},
        {"end marker", ItemTool::GetItemID("ItemID_End"), ItemID::ItemID_End},
        {"empty", ItemTool::GetItemID(""), ItemID::none_drop},
        {"card S of Katie", ItemTool::GetIDCard(3, "Katie"), ItemID::Itm_UP_N_Katie_IDCard_S},
        {"card rank 5", ItemTool::GetIDCard(5, "Katie"), ItemID::none_drop},
        {"card rank -1", ItemTool::GetIDCard(-1, "Katie"), ItemID::none_drop},
        {"card C of Lean", ItemTool::GetIDCard(0, "Lean"), ItemID::Itm_UP_N_Rin_IDCard_C},
        {"card SS of Nana", ItemTool::GetIDCard(4, "Nana"), ItemID::Itm_UP_N_NaNa_IDCard_SS},
        {"card of the item name Rin", ItemTool::GetIDCard(0, "Rin"), ItemID::none_drop},
        {"resume of Lean", ItemTool::GetIDCard("Lean"), ItemID::Itm_UP_N_Rin_Resume},
        {"resume of Edwin", ItemTool::GetIDCard("Edwin"), ItemID::Itm_UP_N_Edwin_Resume},
        {"resume of nobody", ItemTool::GetIDCard("Rin"), ItemID::none_drop},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(ItemTest, UsableItemsCarryTheOptionsTheirIdentifierImplies) {
    using O = ItemOption;
    struct Case {
        ItemID id;
        std::vector<ItemOption> expected;
    };
    // The reverse of the lookup above: an identifier with Rin in it stores the pilot name Lean. A
    // card adds its rank as a number, so IDCard_A carries 2. A memory chip carries a part type, 0
    // for WP and 4 for PET, and the Random chip carries none.
    const Case cases[] = {
        {ItemID::Itm_UP_N_Juin_Resume, {O::Create(ItemOptionKey::PilotName, 0, "Juin")}},
        {ItemID::Itm_UP_N_NaNa_Resume, {O::Create(ItemOptionKey::PilotName, 0, "Nana")}},
        {ItemID::Itm_UP_N_Juin_IDCard_C,
         {O::Create(ItemOptionKey::PilotName, 0, "Juin"), O::Create(ItemOptionKey::Rank, 0, "")}},
        {ItemID::Itm_UP_N_Rin_IDCard_A,
         {O::Create(ItemOptionKey::PilotName, 0, "Lean"), O::Create(ItemOptionKey::Rank, 2, "")}},
        {ItemID::Itm_UP_N_NaNa_IDCard_SS,
         {O::Create(ItemOptionKey::PilotName, 0, "Nana"), O::Create(ItemOptionKey::Rank, 4, "")}},
        {ItemID::Itm_UP_N_MemChip_WP, {O::Create(ItemOptionKey::PartType, 0, "")}},
        {ItemID::Itm_UP_N_MemChip_PET, {O::Create(ItemOptionKey::PartType, 4, "")}},
        {ItemID::Itm_UP_N_MemChip_Random, {}},
        {ItemID::Itm_UP_N_Stamp, {}},
    };
    for (const Case& c : cases) {
        // Each identifier is paired with the Stamp definition on purpose: the options must follow
        // from the identifier, while the item name still comes from the definition.
        auto item = ItemManager::UseItem_Create(false, Use(UseItemType::Stamp), c.id, 1);
        // An item with nothing implied still holds a list, an empty one, which is not the same as
        // holding no list. The check also guards the dereference on the next line.
        ASSERT_TRUE(item->itemOptions.has_value()) << engine::EnumName(c.id);
        EXPECT_EQ(*item->itemOptions, c.expected) << engine::EnumName(c.id);
        EXPECT_EQ(item->itemName, "Stamp");
        EXPECT_EQ(item->itemLevel, 1);
        EXPECT_EQ(item->itemType, ItemType::Use);
    }
}

TEST_F(ItemTest, StacksCompareByNameAndOptionsNotCount) {
    auto stamp5 = ItemManager::UseItem_Create(false, Use(UseItemType::Stamp), ItemID::Itm_UP_N_Stamp, 5);
    // Differs from the first stack in its mark as well as its count, so the match below shows that
    // neither takes part in the comparison.
    auto stamp7 = ItemManager::UseItem_Create(true, Use(UseItemType::Stamp), ItemID::Itm_UP_N_Stamp, 7);
    auto core = ItemManager::UseItem_Create(false, Use(UseItemType::Core), ItemID::Itm_ACC_N_Core, 5);
    auto juin = ItemManager::UseItem_Create(false, Use(UseItemType::Resume), ItemID::Itm_UP_N_Juin_Resume, 1);
    auto katie =
        ItemManager::UseItem_Create(false, Use(UseItemType::Resume), ItemID::Itm_UP_N_Katie_Resume, 1);
    EXPECT_TRUE(stamp5->CompareItem(stamp7.get()));
    EXPECT_FALSE(stamp5->CompareItem(core.get()));
    // Both come from the Resume definition and share its name, so what sets them apart is the
    // pilot that the identifier implies.
    EXPECT_FALSE(juin->CompareItem(katie.get()));
    EXPECT_FALSE(stamp5->CompareItem(nullptr));

    // Counting options are the count's business.
    stamp5->itemOptions = std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Counting, 5, "")};
    // The two lists differ only in the value of Counting, 5 against 7, and the stacks still match.
    stamp7->itemOptions = std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Counting, 7, "")};
    EXPECT_TRUE(stamp5->CompareItem(stamp7.get()));
    // With no list on one side the stacks no longer match, even though the other side holds
    // nothing but a Counting option.
    stamp7->itemOptions.reset();
    EXPECT_FALSE(stamp5->CompareItem(stamp7.get()));
}

TEST_F(ItemTest, OptionTextShowsTenthsForTheOptionsStoredInTenths) {
    // Has to come before the format is installed below, as it checks the text given while there is
    // none.
    EXPECT_EQ(ItemOption::Create(ItemOptionKey::death_percent_mon, 15, "").GetOptionText(),
              "");  // no texts yet
    // Answers with the same format for every key, so any difference between the results comes from
    // how the number is scaled.
    DataTexts::Get().GetOptionFormat = [](ItemOptionKey) { return std::string("+{0}%"); };
    // Stored tenths are divided by ten: 15 shows as 1.5 and 3 as 0.3, while damage is stored whole
    // and its 15 stays 15.
    EXPECT_EQ(ItemOption::Create(ItemOptionKey::death_percent_mon, 15, "").GetOptionText(), "+1.5%");
    EXPECT_EQ(ItemOption::Create(ItemOptionKey::kill_montser_recovery, 3, "").GetOptionText(), "+0.3%");
    EXPECT_EQ(ItemOption::Create(ItemOptionKey::damage, 15, "").GetOptionText(), "+15%");
}

TEST_F(ItemTest, UsableItemSurvivesItsGrantRecordAndReadBack) {
    auto resume =
        ItemManager::UseItem_Create(true, Use(UseItemType::Resume), ItemID::Itm_UP_N_Katie_Resume, 3);
    const backend::ItemGrant grant = *resume->GetItemGrant("player-1");
    EXPECT_EQ(grant.ItemId, "Itm_UP_N_Katie_Resume");
    EXPECT_EQ(grant.Annotation, "Resume");
    // The record data is all text, with the flag as "True" and the count as "3". It holds no
    // options, so the item read back has to regain its pilot from the identifier.
    const backend::StringMap expected = {{"ItemName", "Resume"}, {"IsMark", "True"}, {"ItemValue", "3"}};
    EXPECT_EQ(grant.Data, expected);

    // Rebuilds the item from the record's own fields, so a change to how either side writes or
    // reads them shows up here.
    auto back = ItemManager::UseItem_Response(grant.Data.at("IsMark") == "True", Use(UseItemType::Resume),
                                              ItemTool::GetItemID(grant.ItemId),
                                              std::stoll(grant.Data.at("ItemValue")), "inst-3");
    // CompareItem ignores the count and the mark, so those are checked on their own below, along
    // with the identifier and the instance.
    EXPECT_TRUE(back->CompareItem(resume.get()));
    EXPECT_EQ(back->ItemID, ItemID::Itm_UP_N_Katie_Resume);
    EXPECT_EQ(back->itemValue, 3);
    EXPECT_EQ(back->instanceID, "inst-3");
    EXPECT_TRUE(back->isMark);
}

// A lookup that finds no definition returns null, and its result can go straight into a factory:
// the outcome is a null item, so callers must check for it. For a usable item the log names the
// identifier.
TEST_F(ItemTest, FactoriesWithoutADefinitionMakeNothing) {
    EXPECT_EQ(ItemManager::UseItem_Create(true, nullptr, ItemID::Itm_UP_N_Stamp, 1), nullptr);
    EXPECT_EQ(ItemManager::RoboPart_Create(true, nullptr, std::nullopt), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Itm_UP_N_Stamp has no usable-item definition"));
}

}  // namespace
}  // namespace korvane_test
