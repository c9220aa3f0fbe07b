// The starting robot as shipped (Juin, a Normal soul set and a Normal assault rifle, all at level 1),
// built from the bundled tables, against figures worked out by hand from their rows.
#include <gtest/gtest.h>

#include "game/content/content_fixture.h"
#include "game/data/item_manager.h"
#include "game/data/robo_static.h"
#include "game/robot/robo_status.h"

namespace korvane_test {
namespace {

using namespace Infos;

TEST_F(ContentTest, StartingRobotHasTheFiguresOfItsRows) {
    PlayerInfo& player = Player();
    auto part = [&](const char* name) {
        return ItemManager::RoboPart_Create(
            false, player.RoboPartInfos->FindRoboPartData(name),
            std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 0, "")});
    };
    RoboParts parts;
    parts[0] = part("Cha_AL_AssaultRifle01");
    parts[1] = part("Arm_Soul");
    parts[2] = part("Body_Soul");
    parts[3] = part("Leg_Soul");
    for (const auto& slot : {parts[0], parts[1], parts[2], parts[3]}) ASSERT_NE(slot, nullptr);
    auto pilot = Pilot::Create(player.PilotInfos->FindPilotInfo("Juin"), 1, RoboStatic::PilotInitAbiltyPoint,
                               PilotRank::C_Rank, std::nullopt, "");
    auto status = RoboStatus::Create(pilot, &parts, nullptr);

    // The soul set's 5 % lifts every part stat; Juin's own set effect adds 10 % attack after the sums. The
    // Normal level-1 rarity bonuses are 0, and a new pilot's abilities add nothing.
    struct Row {
        const char* stat;
        float value;
        float expected;
    };
    const Row rows[] = {
        {"Full_hp: 300 + 1200 × 1.05", status->Full_hp, 1560},
        {"Hp", status->Hp, 1560},
        {"Atk: (5 + 20 × 1.05 + 6 × 1.05) × 1.1", status->Atk, 35.53f},
        {"Atk_spd: 5 + 85 × 1.05 + 5 × 1.05", status->Atk_spd, 99.5f},
        {"Def_melee: 2 + 10 × 1.05", status->Def_melee, 12.5f},
        {"Def_ranged: 2 + 8 × 1.05", status->Def_ranged, 10.4f},
        {"Critical: 2 + 3 × 1.05", status->Critical, 5.15f},
        {"Evasion: 1 + 4 × 1.05", status->Evasion, 5.2f},
        {"Move_spd: 0 + 100 × 1.05", status->Move_spd, 105},
        {"Recovery: 5 + 10 × 1.05", status->Recovery, 15.5f},
        {"Recovery_and_lv_up", status->Recovery_and_lv_up, 20},
        {"Buff_parts: the set's 5", status->Buff_parts, 5},
        {"CriticalDamage", status->CriticalDamage, 2},
    };
    for (const Row& row : rows) EXPECT_NEAR(row.value, row.expected, 1e-3f) << row.stat;
    EXPECT_TRUE(RoboStatus::IsSet(parts));
}

}  // namespace
}  // namespace korvane_test
