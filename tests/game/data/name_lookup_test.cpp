// Rows found by name: the dictionaries built on first use and the linear searches keep the first match.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class NameLookupTest : public TableTest {};

TEST_F(NameLookupTest, PartDefinitionsKeepTheFirstOfTwoEqualNames) {
    // The two rows differ only in company, which makes it possible to tell which one the lookup
    // returned.
    auto parts = LoadTable<RoboPartInfos>(R"({
      "datas": {"Entities_PartLocalInfos": [{"partset": "soul", "parttypes": "Body"}]},
      "roboPart_Infos": [
        {"itemName": "Body_Soul", "partType": "Body", "partsetType": "soul", "company": "first"},
        {"itemName": "Body_Soul", "partType": "Body", "partsetType": "soul", "company": "second"}
      ]})");
    RoboPartInfo* found = parts->FindRoboPartData("Body_Soul");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->company, "first");
    // Checked after the lookup, because the dictionary is built on first use. Rows are counted
    // from 0, so [1] is the second row, the one turned away.
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "RoboPartInfos.roboPart_Infos[1].itemName: \"Body_Soul\" is already taken"));
    EXPECT_EQ(parts->FindRoboPartData("body_soul"), nullptr);  // exact names only
}

TEST_F(NameLookupTest, PilotsKeepTheFirstOfTwoEqualNames) {
    auto pilots = LoadTable<PilotInfos>(R"({"pilotDatas": [
        {"pilotName": "Juin", "setObjectPath": "first"}, {"pilotName": "Juin", "setObjectPath": "second"}]})");
    ASSERT_NE(pilots->FindPilotInfo("Juin"), nullptr);
    // The path is the only difference between the two rows, so it shows that the later one did not
    // overwrite the earlier.
    EXPECT_EQ(pilots->FindPilotInfo("Juin")->setObjectPath, "first");
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "PilotInfos.pilotDatas[1].pilotName"));

    // An unknown pilot gives null and an error that names it, so a caller gets both a result to
    // test and a trace in the log.
    EXPECT_EQ(pilots->FindPilotInfo("Katie"), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "None PilotData Katie"));
}

TEST_F(NameLookupTest, UsableItemsByTypeOrItsNameKeepTheFirstRecord) {
    auto items = LoadTable<UseItemInfos>(R"({"infos": [
        {"itemName": "first", "useItemType": "Gold"}, {"itemName": "second", "useItemType": "Gold"}]})");
    UseItemInfo* byType = items->FindUseItemInfo(UseItemType::Gold);
    ASSERT_NE(byType, nullptr);
    EXPECT_EQ(byType->itemName, "first");
    // The text overload takes the name of the type, Gold, and not the itemName of the row.
    // Comparing pointers shows that both overloads reach the same record and not just an equal
    // one.
    EXPECT_EQ(items->FindUseItemInfo("Gold"), byType);
    // The message spells the table UseitemInfos, like the player's field and unlike the class, so
    // the expected text must keep that spelling.
    EXPECT_TRUE(
        Logged(engine::LogLevel::Error, "UseitemInfos.infos[1].useItemType: \"Gold\" is already taken"));

    EXPECT_EQ(items->FindUseItemInfo(UseItemType::Stamp), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Stamp, FindKey NULL"));
}

TEST_F(NameLookupTest, ChapterDropTableKeepsTheFirstRowOfAStage) {
    DropChapterDB db;
    // The chapter is assembled by hand from loaded rows. Filling the rows does not fill the
    // dictionary, so FillDictionary has to run before any lookup by stage.
    db.Chpater = 2;
    db.DropStageDatas = LoadTable<DropChapterInfo>(R"({"chapter": 2, "dropStageInfos": [
        {"stage": 3, "loopCount": 1}, {"stage": 4, "loopCount": 2}, {"stage": 3, "loopCount": 9}]})")
                            ->dropStageInfos;
    db.FillDictionary();
    // Three rows cover two stages. Stage 3 keeps loopCount 1 from row 0, and the 9 from row 2 is
    // dropped with an error.
    ASSERT_EQ(db.DicDropStageDatas.size(), 2u);
    EXPECT_EQ(db.DicDropStageDatas.at(3).loopCount, 1);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "dropStageInfos[2].stage: stage 3 is listed twice"));
}

// These searches are held to the first match and to exact case, but unlike the dictionaries above
// no message about the repeated name is expected.
TEST_F(NameLookupTest, LinearSearchesTakeTheFirstExactMatch) {
    auto skills = LoadTable<SkillInfos>(R"({"infos": [
        {"skillName": "Skill_Heal", "maxOverlapCount": 1}, {"skillName": "Skill_Heal", "maxOverlapCount": 2}]})");
    ASSERT_NE(skills->FindSkillInfo("Skill_Heal"), nullptr);
    EXPECT_EQ(skills->FindSkillInfo("Skill_Heal")->maxOverlapCount, 1);
    EXPECT_EQ(skills->FindSkillInfo("skill_heal"), nullptr);

    auto roulette = LoadTable<BattleRouletteInfos>(R"({"battleOptions": [
        {"optionName": "Atk", "optionDisplayName": "ATK_SPD"}, {"optionName": "Atk", "optionDisplayName": 2}]})");
    ASSERT_NE(roulette->FindBattleOption("Atk"), nullptr);
    // The first row gives its text key by name and the second by number, so getting ATK_SPD shows
    // both that the name was resolved and that the first row won.
    EXPECT_EQ(roulette->FindBattleOption("Atk")->optionDisplayName,
              UIText::ATK_SPD);  // a text key, by name or number
    EXPECT_EQ(roulette->FindBattleOption("Def"), nullptr);
}

}  // namespace
}  // namespace korvane_test
