// Part definitions: the one-time index with base stats and texts, and the level-and-rarity stats.
#include <gtest/gtest.h>

#include <map>

#include "game/robot/robo_part.h"
#include "table_fixtures.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Stands for a text row of the localisation tables; never read through.
const UIText_Base* FakeText() {
    static const char row = 0;
    return reinterpret_cast<const UIText_Base*>(&row);
}

class RoboPartInfosTest : public TableTest {
protected:
    std::unique_ptr<RoboPartInfos> parts = LoadTable<RoboPartInfos>(kRoboPartInfos, "RoboPartInfos");
};

TEST_F(RoboPartInfosTest, InitFillsBaseStatsFromTheFirstMatchingRowOnce) {
    DataTexts::Get().GetUIRoboPartNameText = [](const std::string& name) {
        return name == "Leg_Soul" ? nullptr : FakeText();
    };
    DataTexts::Get().GetUIRoboPartDescText = [](UIRoboPartDescKey) { return FakeText(); };

    // "Gun" is the first weapon row whose name occurs in "Cha_AL_LaserGun01", letter case aside.
    const RoboPartInfo* weapon = parts->FindRoboPartData("Cha_AL_LaserGun01");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->atk, 10);
    EXPECT_EQ(weapon->atk_spd, 60);
    EXPECT_EQ(weapon->hp, 0);
    EXPECT_EQ(weapon->Name_Entity, FakeText());

    const RoboPartInfo* body =
        parts->FindRoboPartData("Body_Soul_MK2");  // the soul_mk2 row, not the soul one
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->hp, 200);
    EXPECT_EQ(body->def_melee, 2);
    ASSERT_NE(parts->FindRoboPartData("Pet_Cavion01"), nullptr);
    EXPECT_EQ(parts->FindRoboPartData("Pet_Cavion01")->atk_spd, 30);

    // A missing text is logged; the definition is still found.
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "RoboPartInfos.roboPart_Infos[3]: Leg_Soul has no name or description text"));
    ASSERT_NE(parts->FindRoboPartData("Leg_Soul"), nullptr);
    EXPECT_EQ(parts->FindRoboPartData("Leg_Soul")->move_spd, 9);

    // No base-stat row: left out of the index, stats zero.
    EXPECT_EQ(parts->FindRoboPartData("Pet_Spare"), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "Have None DataPet_Spare"));
    EXPECT_EQ(parts->roboPart_Infos[5].hp, 0);

    // Init does not run again.
    parts->roboPart_Infos[0].atk = 99;
    EXPECT_EQ(parts->FindRoboPartData("Cha_AL_LaserGun01")->atk, 99);
}

TEST_F(RoboPartInfosTest, MissingDescriptionKeyIsLoggedWithTheDefinition) {
    auto table = LoadTable<RoboPartInfos>(R"({
      "datas": {"Entities_PartLocalInfos": [{"partset": "soul", "parttypes": "Leg"}]},
      "roboPart_Infos": [{"itemName": "Leg_Plain", "partType": "Leg", "partsetType": "soul"}]})");
    EXPECT_NE(table->FindRoboPartData("Leg_Plain"), nullptr);
    EXPECT_TRUE(
        Logged(engine::LogLevel::Error, "RoboPartInfos.roboPart_Infos[0]: Leg_Plain has no description key"));
}

TEST_F(RoboPartInfosTest, FillRarityStatReadsTheLevelRowCappedByTheWeaponList) {
    parts->Init();
    struct Case {
        const char* part;
        int level;
        int rarity;
        std::map<std::string, float> expected;  // stats written; every other stays -1
    };
    const Case cases[] = {
        {"Cha_AL_LaserGun01", 1, 3, {{"Atk", 4}}},
        {"Cha_AL_LaserGun01", 5, 4, {{"Atk", 15}}},  // past the last weapon row
        {"Arm_Soul",
         3,
         0,
         {{"Atk", 2}, {"Atk_spd", 20}, {"Critical", 200}}},  // arm row 2 exists, capped at 1
        {"Body_Soul_MK2", 2, 2, {{"Health", 60}, {"Def_melee", 6}, {"Def_ranged", 9}}},
        {"Leg_Soul", 1, 4, {{"Move_spd", 1}, {"Evasion", 4}}},
        {"Pet_Cavion01", 2, 3, {{"Atk", 41}}},
        {"Pet_Spare", 1, 0, {}},          // a Pet2 definition gets nothing
        {"Cha_AL_LaserGun01", 1, 7, {}},  // no rarity
        {"Cha_AL_LaserGun01", 0, 1, {}},  // level 0 has no row: logged, nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " level " + std::to_string(c.level));
        RoboPart part;
        RoboPartInfo* info = nullptr;
        for (RoboPartInfo& d : parts->roboPart_Infos)
            if (d.itemName == c.part) info = &d;
        Item::Init(part, false, info,
                   std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, c.rarity, "")}, c.level, 1,
                   "");
        std::map<std::string, float*> stats = {
            {"Critical", &part.Rarity_Critical},    {"Def_ranged", &part.Rarity_Def_ranged},
            {"Evasion", &part.Rarity_Evasion},      {"Move_spd", &part.Rarity_Move_spd},
            {"Health", &part.Rarity_Health},        {"Atk", &part.Rarity_Atk},
            {"Atk_spd", &part.Rarity_Atk_spd},      {"Def_melee", &part.Rarity_Def_melee},
            {"Recovery", &part.Rarity_Recovery},    {"Recovery_and_lv_up", &part.Rarity_Recovery_and_lv_up},
            {"Buff_parts", &part.Rarity_Buff_parts}};
        for (auto& [name, stat] : stats) *stat = -1;
        parts->FillRarityStat(part);
        for (auto& [name, stat] : stats) {
            const auto it = c.expected.find(name);
            EXPECT_EQ(*stat, it == c.expected.end() ? -1.0f : it->second) << name;
        }
    }
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "A_Parts_01_Weapon.Entities_Weapon_Stat[-1]: no such row"));
}

}  // namespace
}  // namespace korvane_test
