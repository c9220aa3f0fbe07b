// Owned pilots: abilities and their table values, the third passive, and the backend form read back.
#include <gtest/gtest.h>

#include "game/data/robo_static.h"
#include "game/data/table_fixtures.h"
#include "game/robot/pilot.h"

namespace korvane_test {
namespace {

using namespace Infos;
using Ability = Pilot::PilotAbilty;

// Two ability rows (levels 1 and 2) with a distinct value in every column.
inline const char* kPilotInfos = R"({
  "pilotLocalInfos": {
    "Entities_Abilty_Stat": [
      {"level": 1, "health": 10, "attack": 1, "attack_spd": 2, "def_melee": 3, "recovery": 4, "recovery_lv": 5,
       "part_upgrade": 6, "def_ranged": 7},
      {"level": 2, "health": 20, "attack": 11, "attack_spd": 12, "def_melee": 13, "recovery": 14,
       "recovery_lv": 15, "part_upgrade": 16, "def_ranged": 17}
    ],
    "Entities_Skill_Stat": [{"pilotname": "Katie", "passive_3": "Skill_Katie"}]
  },
  "pilotDatas": [{"pilotName": "Katie"}, {"pilotName": "Juin"}]
})";

// Pilots are made from a small two-level table, changed through their setters, turned into grant
// records and read back, with the error log checked along the way. Create and ReadItemData are the
// two ways in, and both look at the same table, so a pilot's row can be compared by pointer.
// Levels and points must stay within 0 to 255, and bad input is expected to leave a usable pilot
// plus a logged error.
class PilotTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // The table goes in after the base set-up. It has rows for levels 1 and 2 only, so levels
        // 0 and 3 are the edges the tests use.
        SetTable(Player().PilotInfos, kPilotInfos, "PilotInfos");
    }
    PilotInfo* Row(const std::string& name) { return Player().PilotInfos->FindPilotInfo(name); }
    std::shared_ptr<Pilot> NewPilot() {
        // No ability list is given, which leaves all eight abilities at level 0.
        return Pilot::Create(Row("Katie"), 1, RoboStatic::PilotInitAbiltyPoint, PilotRank::C_Rank,
                             std::nullopt, "");
    }
};

TEST_F(PilotTest, NewPilotGrantAndReadBackAgree) {
    auto pilot = NewPilot();
    const backend::ItemGrant grant = pilot->GetItemGrant("player-1");
    EXPECT_EQ(grant.PlayerId, "player-1");
    EXPECT_EQ(grant.ItemId, "Pilot");
    EXPECT_EQ(grant.Annotation, "Pilot");
    const backend::StringMap expected = {{"AbilityLevel", "[0,0,0,0,0,0,0,0]"},
                                         {"PilotLevel", "1"},
                                         {"PilotName", "Katie"},
                                         {"PilotRank", "0"},
                                         {"AbilityPoint", "1"}};
    // The whole map is compared, so an extra key fails as well as a wrong value. Every value is
    // text, and the rank is written as its number: C_Rank becomes "0".
    EXPECT_EQ(grant.Data, expected);

    // An upgraded pilot survives the round trip; the experience is not stored.
    pilot->PilotLevel = 42;
    pilot->PilotRank = PilotRank::S_Rank;
    pilot->AbilityPoint = 3;
    pilot->PilotExp = 9;
    // Each place gets its own value, so two swapped abilities would show, and 255 is the largest
    // level a uint8_t can hold.
    pilot->SetAbilityLevelOrderByList({1, 2, 3, 4, 5, 6, 7, 255});
    // The instance id is not part of the stored data and is handed in separately, so the new pilot
    // takes "inst-2".
    auto back = Pilot::ReadItemData(pilot->GetItemGrant("player-1").Data, "inst-2");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PilotName(), "Katie");
    // This compares pointers: the pilot read back refers to the table's own row, not to a copy.
    EXPECT_EQ(back->pilotInfo, Row("Katie"));
    EXPECT_EQ(back->PilotLevel, 42);
    EXPECT_EQ(back->PilotRank, PilotRank::S_Rank);
    EXPECT_EQ(back->AbilityPoint, 3);
    EXPECT_EQ(back->PilotExp, 0);
    EXPECT_EQ(back->InstanceId, "inst-2");
    EXPECT_EQ(back->GetAbiltyLevelOrderByList(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 255}));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

TEST_F(PilotTest, AbilityValuesAtTheCurrentAndTheNextLevel) {
    auto pilot = NewPilot();
    struct Case {
        Ability ability;
        float first;
    };
    // The expected numbers are the level 1 row. As no two columns match, reading the wrong one
    // fails: Def_Ranged must give 7, not the 6 of part_upgrade.
    const Case cases[] = {{Ability::Health, 10},    {Ability::Atk, 1},       {Ability::Atk_spd, 2},
                          {Ability::Def_melee, 3},  {Ability::Recovery, 4},  {Ability::Recovery_lv, 5},
                          {Ability::Buff_parts, 6}, {Ability::Def_Ranged, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ability));
        EXPECT_EQ(pilot->GetAbiltyData(c.ability, false), 0);  // level 0: nothing yet
        // With true the value is read one level up, so a pilot at level 0 gets the level 1 row.
        EXPECT_EQ(pilot->GetAbiltyData(c.ability, true), c.first);
    }
    // Level 0 has no row either, but it is a normal state and must not be reported as a missing
    // one.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "statEntity"));

    // Each call raises the ability by one level. Atk is at index 1 of the list and now reads 1
    // from row 1, with 11 from row 2 as its next value.
    pilot->SetAbiltyLevel(Ability::Atk);
    EXPECT_EQ(pilot->GetAbiltyLevelOrderByList(), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pilot->GetAbiltyData(Ability::Atk, false), 1);
    EXPECT_EQ(pilot->GetAbiltyData(Ability::Atk, true), 11);

    // At the table's top level the next row is missing.
    pilot->SetAbiltyLevel(Ability::Atk);
    EXPECT_EQ(pilot->GetAbiltyData(Ability::Atk, false), 11);
    EXPECT_EQ(pilot->GetAbiltyData(Ability::Atk, true), 0);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "statEntity 없음"));
}

TEST_F(PilotTest, ThirdPassiveOpensAtItsLevel) {
    auto pilot = NewPilot();
    // The skill's name is returned even at level 1. Whether the passive is open is a separate
    // question, answered by IsPassive_SkillOpen.
    EXPECT_EQ(pilot->Passive3_SkillOpen(), "Skill_Katie");
    // The limit is inclusive: 54 is still closed and 55 opens it.
    pilot->PilotLevel = Player().PilotInfos->passiveSkill3 - 1;
    EXPECT_EQ(pilot->PilotLevel, 54);
    EXPECT_FALSE(pilot->IsPassive_SkillOpen());
    pilot->PilotLevel = 55;
    EXPECT_TRUE(pilot->IsPassive_SkillOpen());
}

TEST_F(PilotTest, BadListsAndCountsAreLoggedAndNeverWrap) {
    // A short list at start: what is there is kept, the rest is 0.
    auto pilot = Pilot::Create(Row("Juin"), 3, 300, PilotRank::B_Rank, std::vector<uint8_t>{4, 5}, "inst-1");
    EXPECT_EQ(pilot->GetAbiltyLevelOrderByList(), (std::vector<uint8_t>{4, 5, 0, 0, 0, 0, 0, 0}));
    // The 300 points are held at the upper bound. Wrapped into eight bits they would have become
    // 44.
    EXPECT_EQ(pilot->AbilityPoint, 255);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "an ability list of 2 entries"));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "ability points 300 is outside 0 to 255; 255 kept"));

    // A short list later changes nothing; a level at 255 stays there.
    log.Clear();
    // Unlike Create, the setter refuses a short list as a whole: the 255 in front does not reach
    // the first ability, which stays 4.
    pilot->SetAbilityLevelOrderByList({255, 1, 1});
    EXPECT_EQ(pilot->GetAbiltyLevelOrderByList(), (std::vector<uint8_t>{4, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "nothing changed"));
    // A ninth entry does not make the list invalid. Health takes the 255 from the first place, and
    // raising it once more must not wrap to 0.
    pilot->SetAbilityLevelOrderByList({255, 1, 1, 1, 1, 1, 1, 1, 9});
    pilot->SetAbiltyLevel(Ability::Health);
    EXPECT_EQ(pilot->GetAbiltyLevel(Ability::Health), 255);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "is at 255 already"));
}

TEST_F(PilotTest, ReadBackOfBadCustomData) {
    struct Case {
        const char* what;
        backend::StringMap data;
        int level;
        PilotRank rank;
        int points;
        std::vector<uint8_t> abilities;
        const char* logged;
    };
    const std::vector<uint8_t> zeros(8, 0);
    // In the first case 300 becomes 255, -1 becomes 0 and 999 points become 255. In the second,
    // "two" falls back to level 1, rank 7 ends at SS_Rank and the unclosed list gives eight zeros.
    const Case cases[] = {
        {"levels past 255",
         {{"PilotName", "Juin"},
          {"PilotLevel", "2"},
          {"PilotRank", "1"},
          {"AbilityPoint", "999"},
          {"AbilityLevel", "[300,-1,2,3,4,5,6,7]"}},
         2,
         PilotRank::B_Rank,
         255,
         {255, 0, 2, 3, 4, 5, 6, 7},
         "holds 300, outside 0 to 255"},
        {"broken list and numbers",
         {{"PilotName", "Juin"},
          {"PilotLevel", "two"},
          {"PilotRank", "7"},
          {"AbilityPoint", "1"},
          {"AbilityLevel", "[1,2"}},
         1,
         PilotRank::SS_Rank,
         1,
         zeros,
         "\"AbilityLevel\" is not JSON"},
        {"short list",
         {{"PilotName", "Juin"},
          {"PilotLevel", "5"},
          {"PilotRank", "0"},
          {"AbilityPoint", "0"},
          {"AbilityLevel", "[1]"}},
         5,
         PilotRank::C_Rank,
         0,
         {1, 0, 0, 0, 0, 0, 0, 0},
         "an ability list of 1 entries"},
        {"missing keys",
         {{"PilotName", "Juin"}},
         1,
         PilotRank::C_Rank,
         0,
         zeros,
         "\"PilotLevel\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the expected message cannot come from an earlier one.
        log.Clear();
        auto pilot = Pilot::ReadItemData(c.data, "inst-7");
        ASSERT_NE(pilot, nullptr);
        EXPECT_EQ(pilot->PilotLevel, c.level);
        EXPECT_EQ(pilot->PilotRank, c.rank);
        EXPECT_EQ(pilot->AbilityPoint, c.points);
        EXPECT_EQ(pilot->GetAbiltyLevelOrderByList(), c.abilities);
        EXPECT_TRUE(Logged(engine::LogLevel::Error, c.logged));
    }
    // The name is the one field without a fallback: with no table row to refer to, no pilot is
    // made.
    EXPECT_EQ(Pilot::ReadItemData({{"PilotName", "Nobody"}}, "inst-8"), nullptr);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "no pilot named \"Nobody\""));
}

}  // namespace
}  // namespace korvane_test
