// Owned parts: their two backend forms (the option JSON and the grant record) and reading them back.
#include <gtest/gtest.h>

#include "game/data/item_manager.h"
#include "game/data/table_fixtures.h"
#include "game/robot/robo_part.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Parts are created with options, written to a grant record and rebuilt from its data. The rank
// travels apart from the other options: it is an entry in the part's option list but has its own
// PartRank key in the record. The tests follow it through both forms, then feed the readers broken
// text and numbers, which must be logged and still leave a part whenever its name is known.
class RoboPartTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        LoadItemTables(Player());
    }
    RoboPartInfo* Part(const std::string& name) { return Player().RoboPartInfos->FindRoboPartData(name); }
};

TEST_F(RoboPartTest, PartSurvivesItsGrantRecordAndReadBack) {
    // Rank stands between the other two so that its removal shows: the JSON keeps damage and
    // trap_free in their order, and the 3 moves to PartRank.
    std::vector<ItemOption> options = {ItemOption::Create(ItemOptionKey::damage, 12, ""),
                                       ItemOption::Create(ItemOptionKey::Rank, 3, ""),
                                       ItemOption::Create(ItemOptionKey::trap_free, 1, "")};
    auto part = ItemManager::RoboPart_Create(true, Part("Cha_AL_LaserGun01"), options);
    part->itemLevel = 7;

    const backend::ItemGrant grant = *part->GetItemGrant("player-1");
    EXPECT_EQ(grant.PlayerId, "player-1");
    EXPECT_EQ(grant.ItemId, "RoboPart");
    EXPECT_EQ(grant.Annotation, "Cha_AL_LaserGun01");
    const backend::StringMap expected = {{"ItemOptions", R"([{"k":101,"v":12},{"k":327,"v":1}])"},
                                         {"ItemLevel", "7"},
                                         {"ItemName", "Cha_AL_LaserGun01"},
                                         {"IsMark", "True"},
                                         {"PartRank", "3"}};
    EXPECT_EQ(grant.Data, expected);

    auto back = RoboPart::ReadItemData(grant.Data, "inst-9");
    ASSERT_NE(back, nullptr);
    // Reading back adds the rank after the stored options, so the order differs from the list the
    // part was created with.
    const std::vector<ItemOption> rankLast = {options[0], options[2], options[1]};
    EXPECT_EQ(*back->itemOptions, rankLast);
    EXPECT_EQ(back->itemLevel, 7);
    EXPECT_TRUE(back->isMark);
    EXPECT_EQ(back->instanceID, "inst-9");
    EXPECT_EQ(back->itemValue, 1);
    EXPECT_EQ(back->GetRoboPartRarity(), RoboPartRarity::Epic);
    EXPECT_EQ(back->Rarity_Atk, 14);  // level 7 capped at the last weapon row, Epic column
    // The moved rank makes no difference to the record, so a part can be stored and read
    // repeatedly without its data changing.
    EXPECT_EQ(back->GetItemGrant("player-1")->Data, grant.Data);
}

TEST_F(RoboPartTest, PartOptionFormsWithOnlyTheRankOrNoOptions) {
    auto rankOnly = ItemManager::RoboPart_Create(
        false, Part("Leg_Soul"), std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 0, "")});
    // Once the rank is taken out nothing is left, and the two forms write that differently: ""
    // here and "[]" in the grant.
    EXPECT_EQ(rankOnly->GetPartOptionJson(), "");
    EXPECT_EQ(rankOnly->GetItemGrant("p")->Data.at("ItemOptions"), "[]");
    EXPECT_EQ(rankOnly->GetItemGrant("p")->Data.at("IsMark"), "False");
    // A part with only a rank has an option list that is empty, while one created with nullopt has
    // no list at all.
    ASSERT_TRUE(rankOnly->GetPartOption().has_value());
    EXPECT_TRUE(rankOnly->GetPartOption()->empty());

    auto none = ItemManager::RoboPart_Create(false, Part("Leg_Soul"), std::nullopt);
    EXPECT_FALSE(none->GetPartOption().has_value());
    EXPECT_TRUE(none->GetPartOption_List().empty());
    // Without options the key is left out of the record, not written as "[]".
    EXPECT_EQ(none->GetItemGrant("p")->Data.count("ItemOptions"), 0u);
}

// The ranked record and the re-roll store "" for a rank-only part, the grant stores "[]": both read as
// the rank alone, and so does text that is not the option list.
TEST_F(RoboPartTest, OptionReaderTakesEmptyFormsAsNoneAndRefusesMalformedText) {
    struct Case {
        const char* text;
        std::vector<PartOption> expected;
        bool logged;
    };
    // One bad entry drops the whole list: in the case with "damage" as a key, the valid 101 before
    // it is not kept either. Both empty forms give the same empty result as broken text, and only
    // the log tells them apart.
    const Case cases[] = {
        {"", {}, false},
        {"[]", {}, false},
        {R"([{"k":101,"v":12},{"k":327,"v":1}])",
         {{ItemOptionKey::damage, 12}, {ItemOptionKey::trap_free, 1}},
         false},
        {"[{\"k\":101,", {}, true},
        {R"({"k":101,"v":12})", {}, true},
        {R"([{"k":101,"v":12},{"k":"damage","v":1}])", {}, true},
        {R"([{"k":101}])", {}, true},
        {R"([{"k":-5,"v":1}])", {}, true},
        {R"([{"k":101,"v":1.5}])", {}, true},
        {"null", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.Clear();
        std::vector<PartOption> read = RoboPart::ReadPartOptionJson(c.text, "inst-4");
        EXPECT_EQ(read, c.expected);
        // Checked in both directions: good text must stay silent, and bad text must name the item.
        EXPECT_EQ(Logged(engine::LogLevel::Error, "inst-4"), c.logged);
    }

    // A stored part with broken options keeps its rank and everything else.
    backend::StringMap data = {{"ItemOptions", "{oops"},
                               {"ItemLevel", "2"},
                               {"ItemName", "Leg_Soul"},
                               {"IsMark", "False"},
                               {"PartRank", "4"}};
    auto part = RoboPart::ReadItemData(data, "inst-5");
    ASSERT_NE(part, nullptr);
    // The rank comes from PartRank, so it is the only option left when the list cannot be read.
    EXPECT_EQ(*part->itemOptions, std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 4, "")});
    EXPECT_EQ(part->itemLevel, 2);
    // The log still holds the last case's lines, but those name inst-4, so this match must come
    // from the stored part.
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "inst-5"));
}

TEST_F(RoboPartTest, ReadBackOfBadCustomDataIsLoggedAndNeverThrows) {
    // Unknown part: nothing made.
    EXPECT_EQ(RoboPart::ReadItemData({{"ItemName", "Nowhere"}, {"PartRank", "1"}}, "inst-1"), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "no part definition named \"Nowhere\""));

    // Bad numbers fall back (level 1, rank Normal) or keep the nearest bound, each logged.
    auto part =
        RoboPart::ReadItemData({{"ItemName", "Leg_Soul"}, {"ItemLevel", "x"}, {"PartRank", "9"}}, "inst-2");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->itemLevel, 1);
    // Rank 9 is held at 4, which is Legend, while the level "x" has no nearest bound and becomes
    // 1.
    EXPECT_EQ(part->GetRoboPartRarity(), RoboPartRarity::Legend);
    // The data has no IsMark key, and the part then counts as not marked.
    EXPECT_FALSE(part->isMark);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "item inst-2 \"ItemLevel\" is not a whole number"));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "item inst-2 \"PartRank\" = 9 is outside 0 to 4"));
}

}  // namespace
}  // namespace korvane_test
