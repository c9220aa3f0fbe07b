// Pilot definitions: base stats by a name the row contains, skill rows by the whole name.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace korvane_test {
namespace {

using namespace Infos;

class PilotInfosTest : public TableTest {
protected:
    // This initializer runs while the fixture is constructed, before SetUp. The base class's log
    // capture already exists by then, so messages from loading are kept. Row order matters:
    // "JUIN_basic" stands before "Juin" and "katie_v2" before "KATIE", so each lookup rule meets a
    // row that the other rule would treat differently.
    std::unique_ptr<PilotInfos> pilots = LoadTable<PilotInfos>(R"({
      "pilotLocalInfos": {
        "Entities_Stat": [
          {"pilotname": "JUIN_basic", "attack": 12, "evastion": 3, "recovery_lv": 4},
          {"pilotname": "Juin", "attack": 99}
        ],
        "Entities_Skill_Stat": [
          {"pilotname": "katie_v2", "passive_1": "9"},
          {"pilotname": "KATIE", "passive_1": "0.15", "passive_2": "2.5", "passive_3": "Skill_Key", "active_1": "1/2/3"},
          {"pilotname": "Juin", "passive_1": "fast"}
        ]
      },
      "pilotDatas": [
        {"pilotName": "Juin"},
        {"pilotName": "Katie", "Atk": 8}
      ]})",
                                                               "PilotInfos");
};

TEST_F(PilotInfosTest, BaseStatsComeFromTheFirstRowThatContainsTheName) {
    const PilotInfo* juin = pilots->FindPilotInfo("Juin");
    ASSERT_NE(juin, nullptr);
    // 12 comes from "JUIN_basic", which contains "Juin" once case is ignored. A match on the whole
    // name would have given 99.
    EXPECT_EQ(juin->Atk, 12);
    EXPECT_EQ(juin->Evasion, 3);
    EXPECT_EQ(juin->Recovery_and_lv_up, 4);
    // No row: the authored values stay.
    EXPECT_EQ(pilots->FindPilotInfo("Katie")->Atk, 8);
}

TEST_F(PilotInfosTest, SkillRowsMatchTheWholeNameInAnyCase) {
    const Pilot_Skill_Stat* katie = pilots->GetPilotSkillStat("Katie");
    ASSERT_NE(katie, nullptr);
    EXPECT_EQ(katie->pilotname, "KATIE");  // not "katie_v2"
    // The numeric passives are stored as text and converted by the getter, while passive 3 and the
    // active skills come back as text.
    EXPECT_FLOAT_EQ(pilots->GetPilotPassive1Skill("Katie"), 0.15f);
    EXPECT_FLOAT_EQ(pilots->GetPilotPassive2Skill("Katie"), 2.5f);
    EXPECT_EQ(pilots->GetPilotPassive3Skill_Key("Katie"), "Skill_Key");
    EXPECT_EQ(pilots->GetPilotActive1Skill("Katie"), "1/2/3");

    // With no row for the name, the row getter gives null, a numeric getter 0 and a text getter an
    // empty string.
    EXPECT_EQ(pilots->GetPilotSkillStat("Nana"), nullptr);
    EXPECT_EQ(pilots->GetPilotPassive1Skill("Nana"), 0);
    EXPECT_EQ(pilots->GetPilotActive2Skill("Nana"), "");
}

TEST_F(PilotInfosTest, MalformedPassiveIsLoggedWithItsCellAndReadsZero) {
    // The read comes before the log check. The row index in the message counts from zero, so [2]
    // is the third skill row.
    EXPECT_EQ(pilots->GetPilotPassive1Skill("Juin"), 0);
    EXPECT_TRUE(
        Logged(engine::LogLevel::Error, "B_Pilots_00_Pilot.Entities_Skill_Stat[2].passive_1: \"fast\""));
}

}  // namespace
}  // namespace korvane_test
