/*
 * Turns JSON text into live tables and hands them to the account singleton for a test. A loaded
 * table is either held by the test itself or moved into one shared owner list, while the
 * singleton's fields only refer to it. The fixture clears the singleton, the text hooks and that
 * list before and after each test, so tables have to be set after its SetUp has run. The sample
 * tables refer to each other by name, so a name changed in one has to be changed in the others.
 */
#pragma once
// Small in-test tables and a fixture that gives each test a fresh account singleton, no text tables,
// a seeded random source and a capture of the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/account/fresh_player_info.h"
#include "game/account/player_info.h"
#include "game/data/data_texts.h"

namespace korvane_test {

// A table read from JSON the way LoadLocalFile reads an asset.
template <class T>
std::unique_ptr<T> LoadTable(const std::string& json, const std::string& name = "Fixture") {
    // The name becomes the root of the load context, which is why log messages can point at a
    // cell, as in "RoboPartInfos.roboPart_Infos[3]". Tests that look for such text must pass the
    // matching name.
    auto table = std::make_unique<T>();
    engine::LoadContext ctx(name);
    engine::LoadRecord(*table, engine::Json::parse(json), ctx);
    return table;
}

// The tables a test hands the account singleton (in the game the bundle "local" owns them); they live
// until the fixture's reset.
inline std::vector<std::unique_ptr<engine::Object>>& TestTableOwners() {
    // A static inside an inline function is one object for the whole program, so every test source
    // that includes this header shares the same list.
    static std::vector<std::unique_ptr<engine::Object>> owners;
    return owners;
}
// Moves the table into the owner list and returns a reference to it, which is good until the list
// is cleared.
template <class T>
engine::Ref<T> KeepTable(std::unique_ptr<T> table) {
    // Taken before the move, because the unique_ptr is null afterwards. The table itself stays at
    // the same address, even when the list grows.
    engine::Ref<T> ref(table.get());
    TestTableOwners().push_back(std::move(table));
    return ref;
}
// Setting a field a second time only redirects it. The earlier table stays in the owner list until
// the reset, so references taken to it before remain usable within the test.
template <class T>
void SetTable(engine::Ref<T>& field, const std::string& json, const std::string& name = "Fixture") {
    field = KeepTable(LoadTable<T>(json, name));
}

// Base fixture for the table tests. A derived fixture that overrides SetUp or TearDown has to call
// these versions too, or state leaks from one test into the next.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting here as well as in TearDown also removes what a test without this fixture may
        // have left in the singletons.
        Reset();
        // A fixed seed makes the random choices repeat from run to run; a test can seed again for
        // its own needs.
        engine::Random::Game().Seed(7);
    }
    void TearDown() override { Reset(); }

    // The order matters: the account singleton, whose fields refer to the tables, is forgotten
    // first, and the tables are destroyed last. The other way round would leave it with references
    // to freed objects for a while.
    static void Reset() {
        korvane_test::ForgetPlayerInfo();
        // Assigning a default object drops every text lookup a test has installed, including
        // lambdas that may refer to that test's locals.
        Infos::DataTexts::Get() = Infos::DataTexts();
        TestTableOwners().clear();
    }

    static Infos::PlayerInfo& Player() { return Infos::PlayerInfo::Get(); }

    // True when a message of that level contains the fragment, so tests need not repeat the whole
    // text.
    bool Logged(engine::LogLevel level, std::string_view fragment) const {
        return log.Contains(level, fragment);
    }

    // As a base member it is built before the members of derived fixtures, so tables loaded in
    // their initializers are captured too. GoogleTest creates a new fixture for each test, so each
    // starts with its own capture.
    engine::LogCapture log;
};

// Part definitions of every kind with short level lists. The arm, body and leg lists are longer than the
// weapon list, so a level past the weapon list shows the cap.
inline const char* kRoboPartInfos = R"({
  "datas": {
    "Entities_WeaponLocalInfos": [
      {"part_name": "Gun", "attack": 10, "attack_spd": 60},
      {"part_name": "LaserGun", "attack": 20, "attack_spd": 90},
      {"part_name": "Cavion", "attack": 5, "attack_spd": 30}
    ],
    "Entities_PartLocalInfos": [
      {"partset": "soul", "parttypes": "Body", "health": 100, "def_melee": 1},
      {"partset": "soul_mk2", "parttypes": "Body", "health": 200, "def_melee": 2},
      {"partset": "soul", "parttypes": "Arm_Right", "attack": 7, "critical": 3},
      {"partset": "soul", "parttypes": "Leg", "move_spd": 9, "evasion": 4}
    ]
  },
  "weapon_data": {
    "Entities_Weapon_Stat": [
      {"level": 1, "normal": 1, "high": 2, "rare": 3, "epic": 4, "legend": 5},
      {"level": 2, "normal": 11, "high": 12, "rare": 13, "epic": 14, "legend": 15}
    ],
    "Entities_Weapon_Basic_Option": [
      {"optiontype": "damage", "high": "5", "rare": "5~8", "epic": "10", "legend": "20~30"}
    ]
  },
  "arm_data": {
    "Entities_Attack": [{"normal": 1}, {"normal": 2}, {"normal": 3}],
    "Entities_Attack_Speed": [{"normal": 10}, {"normal": 20}, {"normal": 30}],
    "Entities_Critical": [{"normal": 100}, {"normal": 200}, {"normal": 300}],
    "Entities_Basic_Option": [{"optiontype": "critical", "high": "2", "rare": "3", "epic": "4", "legend": "5"}]
  },
  "body_data": {
    "Entities_Health": [{"rare": 50}, {"rare": 60}, {"rare": 70}],
    "Entities_Def_Melee": [{"rare": 5}, {"rare": 6}, {"rare": 7}],
    "Entities_Def_Ranged": [{"rare": 8}, {"rare": 9}, {"rare": 10}],
    "Entities_Basic_Option": [
      {"optiontype": "health", "high": "100", "rare": "100~200", "epic": "", "legend": "300"},
      {"optiontype": "def_melee", "high": "1", "rare": "2", "epic": "3", "legend": "4"}
    ]
  },
  "leg_data": {
    "Entities_MoveSpeed": [{"legend": 1}, {"legend": 2}, {"legend": 3}],
    "Entities_Evasion": [{"legend": 4}, {"legend": 5}, {"legend": 6}],
    "Entities_Basic_Option": [
      {"optiontype": "move_speed", "high": "7", "rare": "8", "epic": "9", "legend": "10"},
      {"optiontype": "evasion", "high": "3", "rare": "4", "epic": "5", "legend": "6"}
    ]
  },
  "pet_data": {
    "Entities_Stat": [{"epic": 40}, {"epic": 41}],
    "Entities_Basic_Option": [{"optiontype": "pet_damage", "high": "1", "rare": "2", "epic": "3", "legend": "4"}]
  },
  "roboPart_Infos": [
    {"itemName": "Cha_AL_LaserGun01", "partType": "Arm_Left", "UIRoboPartDescKey": "Cha_AL_LaserGun01"},
    {"itemName": "Arm_Soul", "partType": "Arm_Right", "partsetType": "soul", "UIRoboPartDescKey": "Part_Arm"},
    {"itemName": "Body_Soul_MK2", "partType": "Body", "partsetType": "soul_mk2", "UIRoboPartDescKey": "Part_Body"},
    {"itemName": "Leg_Soul", "partType": "Leg", "partsetType": "soul", "UIRoboPartDescKey": "Part_Leg"},
    {"itemName": "Pet_Cavion01", "partType": "Pet1", "UIRoboPartDescKey": "Pet_Cavion01"},
    {"itemName": "Pet_Spare", "partType": "Pet2", "partsetType": "soul", "UIRoboPartDescKey": "Pet_Malime01"}
  ]
})";

// Common options: one for every rarity, one for Epic only, one never rolled above High.
inline const char* kOptionInfos = R"({
  "Entities_Stat": [
    {"optiontype": "attack_speed", "high": "1", "rare": "2", "epic": "3~6", "legend": "7"},
    {"optiontype": "trap_free", "high": "", "rare": "", "epic": "1", "legend": ""},
    {"optiontype": "healingheart", "high": "9", "rare": "", "epic": "", "legend": ""}
  ]
})";

// In each row the item name is the same text as its type. The "useItemID" values of the drop table
// below refer to these names; Resume, Memory_Pack and UserLevelExp have no drop row there.
inline const char* kUseItemInfos = R"({
  "infos": [
    {"itemName": "Gold", "useItemType": "Gold"},
    {"itemName": "Stamp", "useItemType": "Stamp"},
    {"itemName": "Core", "useItemType": "Core"},
    {"itemName": "Resume", "useItemType": "Resume"},
    {"itemName": "IDCard", "useItemType": "IDCard"},
    {"itemName": "Memory_Weapon", "useItemType": "Memory_Weapon"},
    {"itemName": "Memory_Body", "useItemType": "Memory_Body"},
    {"itemName": "Memory_Pack", "useItemType": "Memory_Pack"},
    {"itemName": "UserLevelExp", "useItemType": "UserLevelExp"}
  ]
})";

// Each "model" is meant to be looked up among the part definitions above. Pet_Nowhere has no
// definition there, and ColorSpray's "None" matches no usable item, so both kinds of drop include
// one that leads to nothing.
inline const char* kDropItemInfo = R"({
  "Entities_RoboParts": [
    {"itemID": "Itm_Wp_N_LGun", "model": "Cha_AL_LaserGun01", "rank": "Normal"},
    {"itemID": "Itm_BD_R_Soul_MK2", "model": "Body_Soul_MK2", "rank": "Rare"},
    {"itemID": "Itm_LEG_L_Soul", "model": "Leg_Soul", "rank": "Legend"},
    {"itemID": "Itm_PET_A_LaserBot", "model": "Pet_Nowhere", "rank": "High"}
  ],
  "Entities_UseItems": [
    {"itemID": "Value_ACC_N_Gold", "useItemID": "Gold"},
    {"itemID": "Itm_UP_N_Stamp", "useItemID": "Stamp"},
    {"itemID": "Itm_ACC_N_Core", "useItemID": "Core"},
    {"itemID": "Itm_UP_N_Katie_IDCard_S", "useItemID": "IDCard"},
    {"itemID": "Itm_UP_N_MemChip_WP", "useItemID": "Memory_Weapon"},
    {"itemID": "Itm_UP_N_MemChip_BD", "useItemID": "Memory_Body"},
    {"itemID": "Itm_SHOP_N_ColorSpray", "useItemID": "None"}
  ]
})";

// The tables the item model needs: parts, common options, usable items and the drop map.
inline void LoadItemTables(Infos::PlayerInfo& player) {
    // The player must be the one in use after the fixture's reset. The last argument is the name
    // that shows up in log messages about that table.
    SetTable(player.RoboPartInfos, kRoboPartInfos, "RoboPartInfos");
    SetTable(player.OptionInfos, kOptionInfos, "A_Parts_06_Option");
    SetTable(player.UseitemInfos, kUseItemInfos, "UseitemInfos");
    SetTable(player.DropItemInfo, kDropItemInfo, "D_DropItemInfo");
}

}  // namespace korvane_test
