// The nineteen tables of the bundle "local" as shipped: they load, and what they say about parts, options,
// pilots, skills, items, the account and the battle agrees with itself, with the game's constants and with
// the names the game asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/assets/bundle_builder.h"
#include "game/content/content_fixture.h"
#include "game/data/item_manager.h"
#include "game/robot/robo_part.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Takes its argument by value and lowers that copy, so callers keep their own text. The lambda
// receives unsigned char because std::tolower is undefined for the negative values a plain char
// can hold. The name checks below use it to match table names whatever their case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Ordered from lowest to highest, and the order matters: the part stat test compares each entry
// with the one before it, so a new rarity has to go in at its rank. That test's loop also stops at
// a fixed 5, the length of this list.
const RoboPartRarity kRarities[] = {RoboPartRarity::Normal, RoboPartRarity::High, RoboPartRarity::Rare,
                                    RoboPartRarity::Epic, RoboPartRarity::Legend};
// These names are keys as well as labels. The pilot test looks each one up in the pilot data, in
// its map of active-skill number counts and in the dispatch rows, and it compares the length of
// this list with the number of pilots loaded. Adding a pilot therefore means adding it here and in
// that map.
const char* const kPilots[] = {"Juin", "Katie", "Braken", "Lean", "Nana", "Rabbit", "Edwin"};

// A plain TEST without the content fixture, since it needs only the folders on disk. PackBundle's
// result and its error list are checked separately, so a failed pack shows every message it
// collected and not just the bundle's name.
TEST(ContentBundles, TheBundlerPacksTheContentSetsFolders) {
    for (const char* bundle : {"local", "chapter1"}) {
        std::string bytes;
        std::vector<std::string> errors;
        EXPECT_TRUE(engine::PackBundle(ContentRoot() / "bundles" / bundle, bytes, errors)) << bundle;
        for (const std::string& error : errors) {
            ADD_FAILURE() << error;
        }
    }
}

// Each pair ties a table's name to whether the player's pointer to it is set. The names serve the
// failure message alone, and several differ from the member they stand for, such as
// A_Parts_06_Option and OptionInfos. Nothing counts the tables, so a new one is covered only once
// it has a pair here.
TEST_F(ContentTest, TheNineteenTablesLoadFromTheLocalBundle) {
    const std::pair<const char*, bool> tables[] = {
        {"C_BattleLevelExp", Player().BattleLevelExp != nullptr},
        {"RoboPartInfos", Player().RoboPartInfos != nullptr},
        {"UseitemInfos", Player().UseitemInfos != nullptr},
        {"SkillInfos", Player().SkillInfos != nullptr},
        {"PilotInfos", Player().PilotInfos != nullptr},
        {"BattleRouletteInfos", Player().battleRouletteInfos != nullptr},
        {"A_Parts_06_Option", Player().OptionInfos != nullptr},
        {"Total_Reward", Player().Total_Reward != nullptr},
        {"Total_Product", Player().Total_Product != nullptr},
        {"C_User_01_UpgradeCost", Player().UpgradeCostInfos != nullptr},
        {"C_User_00_UserLevel", Player().UserLevelInfos != nullptr},
        {"Time_Reward", Player().Time_Reward != nullptr},
        {"C_Decomposition", Player().DecompositionInfos != nullptr},
        {"D_DropItemInfo", Player().DropItemInfo != nullptr},
        {"D_DropStageTable", Player().DropStageTable != nullptr},
        {"ChapterInfo", Player().ChapterInfo != nullptr},
        {"AchievementsInfos", Player().AchievementsInfos != nullptr},
        {"GlobalBattleShop_Product", Player().GlobalBattleShop_Product != nullptr},
        {"HardModeStageInfo", Player().HardModeStageInfo != nullptr},
    };
    // EXPECT keeps the loop going, so one run names every table that is missing. The other fixture
    // tests dereference these pointers directly, which makes a failure here the first one to look
    // at.
    for (const auto& [name, loaded] : tables) {
        EXPECT_TRUE(loaded) << "Datas/Local/" << name;
    }
}

// ---- parts ------------------------------------------------------------------------------------------------

TEST_F(ContentTest, EveryPartDefinitionHasItsBaseStatsAndAnItemOfEveryRarity) {
    // Init runs before the lookups and comparisons below, so they see the definitions in their
    // state after it. Base-stat rows and definitions live in the same object, and the test checks
    // one against the other.
    RoboPartInfos& parts = *Player().RoboPartInfos;
    parts.Init();
    const auto& weaponRows = parts.datas.Entities_WeaponLocalInfos;
    const auto& localRows = parts.datas.Entities_PartLocalInfos;
    // Gathers the distinct ranks that the item rows give each model. Being a set, it ignores a
    // second row of the same rank. The later lookup with operator[] creates an empty set for a
    // model that has no rows, so such a part fails with 0 against 5.
    std::map<std::string, std::set<RoboPartRarity>> rarities;
    for (const DropRoboPartInfo& row : Player().DropItemInfo->Entities_RoboParts)
        rarities[row.model].insert(row.rank);

    for (size_t i = 0; i < parts.roboPart_Infos.size(); ++i) {
        const RoboPartInfo& def = parts.roboPart_Infos[i];
        const std::string where = "RoboPartInfos.json " + RowName("roboPart_Infos", i) + " " + def.itemName;
        // Compares addresses, not contents. If two definitions shared a name, the lookup would
        // return one pointer for both, and the definition it does not point at would fail here.
        EXPECT_EQ(parts.FindRoboPartData(def.itemName), &def) << where << ": not found by its name";
        EXPECT_EQ(def.itemType, ItemType::RoboPart) << where;
        // Left arms and pets find their base stats by name; the other part kinds find them by set
        // and part type. The first group must therefore carry no set, while the second must have a
        // set and type pair that picks out a single row.
        if (def.partType == RoboPartType::Arm_Left || def.partType == RoboPartType::Pet1) {
            // Rows match by a name contained in the definition's: exactly one may, or the first one wins.
            const auto matches =
                std::count_if(weaponRows.begin(), weaponRows.end(), [&](const AttackPartLocalInfo& r) {
                    // The definition's name is searched for the row's name, not the other way
                    // round. For a definition "HandGun", rows named "Gun" and "HandGun" would both
                    // count and give 2. An empty part_name is found in every name, so it would
                    // raise the count of all weapons and pets.
                    return Lower(def.itemName).find(Lower(r.part_name)) != std::string::npos;
                });
            EXPECT_EQ(matches, 1) << where << ": base-stat rows whose part_name it contains";
            EXPECT_EQ(def.partsetType, PartSetType::None) << where;
            // Weapons and pets need an enumerator spelled exactly like their itemName. Renaming a
            // part therefore means renaming its description key too.
            EXPECT_EQ(NameOf(def.UIRoboPartDescKey), def.itemName) << where << ": its own description key";
        } else {
            const auto matches =
                std::count_if(localRows.begin(), localRows.end(), [&](const PartLocalInfo& r) {
                    return r.partset == def.partsetType && r.parttypes == def.partType;
                });
            EXPECT_EQ(matches, 1) << where << ": base-stat rows of its set and kind";
            // Set parts share one description per kind. The last branch takes whatever is neither
            // a right arm nor a body, so a new part type would be expected to use the leg text
            // until it gets a branch of its own.
            const UIRoboPartDescKey expected =
                def.partType == RoboPartType::Arm_Right ? UIRoboPartDescKey::Part_Arm
                : def.partType == RoboPartType::Body    ? UIRoboPartDescKey::Part_Body
                                                        : UIRoboPartDescKey::Part_Leg;
            EXPECT_EQ(def.UIRoboPartDescKey, expected) << where;
        }
        // One stat above zero is enough: a part with atk 0, hp 50 and move_spd 0 passes with a sum
        // of 50.
        EXPECT_GT(def.atk + def.hp + def.move_spd, 0.0f) << where << ": no base stats";
        EXPECT_EQ(rarities[def.itemName].size(), 5u) << where << ": item identifiers for every rarity";
    }
    // Pets are made from the templates "Models/Pet/" + their name; these three are the pet kinds.
    const std::set<std::string> pets = {"Pet_Cavion01", "Pet_Malime01", "Pet_TwinBomb01"};
    // Works in one direction: a pet definition outside the set fails, but a name in the set
    // without a definition does not.
    for (const RoboPartInfo& def : parts.roboPart_Infos) {
        if (def.partType == RoboPartType::Pet1) {
            EXPECT_EQ(pets.count(def.itemName), 1u) << def.itemName << " is no pet kind";
        }
    }

    // Every set has its three body parts and one set row whose pilot exists.
    for (int set = static_cast<int>(PartSetType::soul); set < static_cast<int>(PartSetType::End); ++set) {
        // The loop walks the set types as integers from soul up to, but not including, End. A set
        // added between them is checked without any change here, and it needs its three parts and
        // its set row at once.
        const auto type = static_cast<PartSetType>(set);
        for (RoboPartType kind : {RoboPartType::Arm_Right, RoboPartType::Body, RoboPartType::Leg}) {
            const auto count = std::count_if(
                parts.roboPart_Infos.begin(), parts.roboPart_Infos.end(),
                [&](const RoboPartInfo& d) { return d.partsetType == type && d.partType == kind; });
            EXPECT_EQ(count, 1) << NameOf(type) << " " << NameOf(kind);
        }
        const auto& sets = parts.datas.Entities_PartSetInfos;
        // Counts rows by type, so both a missing row and a duplicate fail. The loop after this one
        // goes through the rows themselves and also covers a row whose type lies outside the range
        // walked here.
        const auto rows = std::count_if(sets.begin(), sets.end(),
                                        [&](const PartSetInfo& r) { return r.partsetType == type; });
        EXPECT_EQ(rows, 1) << "Entities_PartSetInfos rows of " << NameOf(type);
    }
    for (size_t i = 0; i < parts.datas.Entities_PartSetInfos.size(); ++i) {
        const PartSetInfo& row = parts.datas.Entities_PartSetInfos[i];
        EXPECT_NE(Player().PilotInfos->FindPilotInfo(row.effect1_PilotName), nullptr)
            << "RoboPartInfos.json " << RowName("Entities_PartSetInfos", i);
        EXPECT_GT(row.effect1_Value, 0.0f) << RowName("Entities_PartSetInfos", i);
    }
}

// Takes each identifier's name apart at its underscores and holds the pieces against two sources:
// the rank comes from the drop row, the kind and set from the part definition that the row's model
// names. A row that points at the wrong model or rank thus disagrees with its own name.
TEST_F(ContentTest, PartItemIdentifiersNameTheirKindRaritySetAndModel) {
    // Read with at(), which throws for a word that is not a key. An unknown kind therefore ends
    // the test with an exception instead of recording a failure and going on to the next row.
    const std::map<std::string, RoboPartType> kinds = {{"Wp", RoboPartType::Arm_Left},
                                                       {"HD", RoboPartType::Arm_Right},
                                                       {"BD", RoboPartType::Body},
                                                       {"LEG", RoboPartType::Leg},
                                                       {"PET", RoboPartType::Pet1}};
    // The letters are not all initials of the enumerators: High is written A. As with the kinds, a
    // letter outside this map throws.
    const std::map<char, RoboPartRarity> letters = {{'N', RoboPartRarity::Normal},
                                                    {'A', RoboPartRarity::High},
                                                    {'R', RoboPartRarity::Rare},
                                                    {'E', RoboPartRarity::Epic},
                                                    {'L', RoboPartRarity::Legend}};
    // The set words of the identifiers and the set types they stand for.
    const std::map<std::string, std::string> sets = {{"Soul", "soul"},          {"Siegfried", "zichfreet"},
                                                     {"MacArthur", "mechader"}, {"Lionhart", "lionheart"},
                                                     {"Maricon", "maricon"},    {"Poirog", "poirog"}};
    std::set<ItemID> seen;
    const auto& rows = Player().DropItemInfo->Entities_RoboParts;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DropRoboPartInfo& row = rows[i];
        const std::string id = NameOf(row.itemID);
        const std::string where = "D_DropItemInfo.json " + RowName("Entities_RoboParts", i) + " " + id;
        EXPECT_TRUE(seen.insert(row.itemID).second) << where << ": listed twice";
        const RoboPartInfo* def = Player().RoboPartInfos->FindRoboPartData(row.model);
        // Has to be fatal, because the checks below read the part type and set through this
        // pointer.
        ASSERT_NE(def, nullptr) << where << ": no part \"" << row.model << "\"";
        // Itm_<kind>_<rarity>_<model>
        const size_t a = id.find('_'), b = id.find('_', a + 1), c = id.find('_', b + 1);
        // Without a third underscore, c would be npos and c + 1 would wrap to 0, making the whole
        // identifier the model. For Itm_Wp_N_ARifle the positions are a = 3, b = 6 and c = 8.
        ASSERT_NE(c, std::string::npos) << where;
        // The kind is the text between the first two underscores. In Itm_Wp_N_ARifle that is
        // substr(4, 2), "Wp", which must be a left arm.
        EXPECT_EQ(kinds.at(id.substr(a + 1, b - a - 1)), def->partType) << where;
        // The rarity is the single character after the second underscore, position 7 in
        // Itm_Wp_N_ARifle: N, for Normal.
        EXPECT_EQ(letters.at(id[b + 1]), row.rank) << where;
        // What follows the third underscore may itself contain underscores. For parts of a set it
        // is reduced to the set word and a version mark. Parts without a set skip that step, as
        // their names follow no set.
        std::string model = id.substr(c + 1);
        if (def->partsetType != PartSetType::None) {
            // The improved sets end in "MK2" or "MK3", some after an underscore.
            std::string mark;
            for (const std::string version : {"MK2", "MK3"}) {
                if (model.ends_with(version)) {
                    // The mark is rebuilt in the spelling of the set types. "SoulMK2" becomes
                    // "Soul" with "_mk2", and "Soul_MK3" first shrinks to "Soul_", then loses the
                    // underscore and gets "_mk3". A base set keeps an empty mark.
                    mark = "_" + Lower(version);
                    model.resize(model.size() - version.size());
                    if (model.ends_with('_')) model.pop_back();
                }
            }
            // Guards the at() below. It also reports a set word missing from the map, with its
            // identifier, which a thrown exception would not do.
            ASSERT_EQ(sets.count(model), 1u) << where << ": no set " << model;
            // Joins the mapped word and the mark and compares the result with the enumerator's
            // name: "Soul" with "_mk2" must give soul_mk2. The map's right-hand side must keep the
            // enumerators' spelling exactly, however odd it looks.
            EXPECT_EQ(NameOf(def->partsetType), sets.at(model) + mark) << where;
        }
    }
}

TEST_F(ContentTest, PartStatsGrowWithLevelAndRarityUpToTheLegendCap) {
    const RoboPartInfos& p = *Player().RoboPartInfos;
    // The level cap of every kind's lists is the weapon list's length: all lists share it.
    const size_t levels = RoboStatic::GetPartRarityMaxLevel(RoboPartRarity::Legend);
    // One generic check for all the stat lists, which works because the rows of each can be read
    // as PartLevelStat. ASSERT returns from the lambda alone, so a list of the wrong length is
    // reported and the remaining lists are still checked.
    const auto check = [&](const auto& rows, const char* name) {
        ASSERT_EQ(rows.size(), levels) << name << ": one row per part level";
        for (size_t i = 0; i < rows.size(); ++i) {
            const PartLevelStat& row = rows[i];
            const std::string where = std::string("RoboPartInfos.json ") + RowName(name, i);
            // Levels start at 1 while positions start at 0, so row 0 is level 1 and the last row
            // is the Legend cap.
            EXPECT_EQ(row.level, static_cast<int>(i) + 1) << where;
            // Four comparisons of neighbours are enough to order all five rarities, since each
            // must be strictly below the next. Equal stats at two rarities fail as well.
            for (size_t r = 1; r < 5; ++r) {
                EXPECT_LT(row.GetStat(kRarities[r - 1]), row.GetStat(kRarities[r]))
                    << where << ": " << NameOf(kRarities[r]) << " is not above " << NameOf(kRarities[r - 1]);
            }
            // Row 0 has no predecessor. From row 1 on, each rarity must gain on the previous
            // level, right down to the last row, so a flat stretch fails too.
            if (i > 0) {
                for (RoboPartRarity r : kRarities) {
                    EXPECT_LT(rows[i - 1].GetStat(r), row.GetStat(r))
                        << where << " " << NameOf(r) << ": no growth";
                }
            }
        }
    };
    check(p.weapon_data.Entities_Weapon_Stat, "weapon_data.Entities_Weapon_Stat");
    check(p.arm_data.Entities_Attack, "arm_data.Entities_Attack");
    check(p.arm_data.Entities_Attack_Speed, "arm_data.Entities_Attack_Speed");
    check(p.arm_data.Entities_Critical, "arm_data.Entities_Critical");
    check(p.body_data.Entities_Health, "body_data.Entities_Health");
    check(p.body_data.Entities_Def_Melee, "body_data.Entities_Def_Melee");
    check(p.body_data.Entities_Def_Ranged, "body_data.Entities_Def_Ranged");
    check(p.leg_data.Entities_MoveSpeed, "leg_data.Entities_MoveSpeed");
    check(p.leg_data.Entities_Evasion, "leg_data.Entities_Evasion");
    check(p.pet_data.Entities_Stat, "pet_data.Entities_Stat");

    // Made as items, a Legend weapon at level 1 hits harder than a Normal one.
    const auto normal = Player().CreateDropItem(ItemID::Itm_Wp_N_ARifle, 1);
    const auto legend = Player().CreateDropItem(ItemID::Itm_Wp_L_ARifle, 1);
    // Both pointers are followed below, so a failed creation has to stop the test. The two
    // identifiers name the same weapon model, which leaves rarity as the difference under
    // comparison.
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(legend, nullptr);
    EXPECT_LT(normal->Get<RoboPart>()->Rarity_Atk, legend->Get<RoboPart>()->Rarity_Atk);
}

TEST_F(ContentTest, PartOptionsRollAtEveryRarityWithoutEmptyOrZeroValues) {
    const RoboPartInfos& p = *Player().RoboPartInfos;
    // The basic flag marks the lists that hold a part kind's own options, where every rarity cell
    // must be filled. The last list is not basic and may leave cells empty for rarities at which
    // an option has no value. Rows are held by pointer, so nothing is copied.
    const struct {
        const char* list;
        const std::vector<PartOption_Stat>* rows;
        bool basic;
    } lists[] = {
        {"RoboPartInfos.json weapon_data.Entities_Weapon_Basic_Option",
         &p.weapon_data.Entities_Weapon_Basic_Option, true},
        {"RoboPartInfos.json arm_data.Entities_Basic_Option", &p.arm_data.Entities_Basic_Option, true},
        {"RoboPartInfos.json body_data.Entities_Basic_Option", &p.body_data.Entities_Basic_Option, true},
        {"RoboPartInfos.json leg_data.Entities_Basic_Option", &p.leg_data.Entities_Basic_Option, true},
        {"RoboPartInfos.json pet_data.Entities_Basic_Option", &p.pet_data.Entities_Basic_Option, true},
        {"A_Parts_06_Option.json Entities_Stat", &Player().OptionInfos->Entities_Stat, false},
    };
    for (const auto& list : lists) {
        // Starts empty for each list: an option may appear in several lists but only once in any
        // one of them.
        std::set<ItemOptionKey> keys;
        for (size_t i = 0; i < list.rows->size(); ++i) {
            const PartOption_Stat& row = (*list.rows)[i];
            const std::string where = RowName(list.list, i) + " " + NameOf(row.optiontype);
            EXPECT_TRUE(keys.insert(row.optiontype).second) << where << ": listed twice";
            const int key = static_cast<int>(row.optiontype);
            // Both ranges exclude their bounds, so the accepted keys are 101 to 124 and 301 to
            // 333. A new option beyond either end needs these limits moved.
            EXPECT_TRUE((key > 100 && key < 125) || (key > 300 && key < 334))
                << where << ": not a part option";
            // These two are accepted by the robot and change nothing: a part must not waste a slot on them.
            EXPECT_NE(row.optiontype, ItemOptionKey::battle_levelup_recovery) << where;
            EXPECT_NE(row.optiontype, ItemOptionKey::identity_hit_more_damage) << where;
            const std::pair<const char*, const std::string*> cells[] = {
                {"high", &row.high}, {"rare", &row.rare}, {"epic", &row.epic}, {"legend", &row.legend}};
            for (const auto& [field, cell] : cells) {
                // A part's first option may be any option of its kind, whatever the rarity, so a kind's own
                // options need a value at every rarity.
                if (list.basic) {
                    EXPECT_FALSE(cell->empty()) << where << "." << field << ": empty";
                }
                // ParseValue is also called on empty cells and has to succeed there, so an allowed
                // gap must still parse. Only a filled cell must then give more than zero. Starting
                // from 0 means a value that was never written fails that second check.
                int64_t value = 0;
                EXPECT_TRUE(Player().ParseValue(*cell, value)) << where << "." << field;
                if (!cell->empty()) {
                    EXPECT_GT(value, 0) << where << "." << field;
                }
            }
        }
    }
    // Each roll writes a line; the capture keeps them, the terminal need not.
    struct QuietStderr {
        // Raises the terminal's threshold for the rest of the test. The destructor sets it to
        // Info, also when the ASSERT in the roll loop leaves the test early. It restores that
        // fixed level, not the one in force before.
        QuietStderr() { engine::Debug::SetStderrLevel(engine::LogLevel::Warning); }
        ~QuietStderr() { engine::Debug::SetStderrLevel(engine::LogLevel::Info); }
    } quiet;
    // Normal is left out of the rarities rolled. The remaining four, with five kinds and 40 seeds,
    // make 800 rolls.
    for (RoboPartType kind : {RoboPartType::Arm_Left, RoboPartType::Arm_Right, RoboPartType::Body,
                              RoboPartType::Leg, RoboPartType::Pet1})
        for (RoboPartRarity rarity :
             {RoboPartRarity::High, RoboPartRarity::Rare, RoboPartRarity::Epic, RoboPartRarity::Legend})
            for (uint64_t seed = 1; seed <= 40; ++seed) {
                // Seeding before every roll makes each one independent of those before it, so a
                // failing combination comes out the same on every run and can be repeated alone.
                engine::Random::Game().Seed(seed);
                const auto options = Player().GetItemOptions(kind, rarity);
                // The optional must hold a list, because the loop below dereferences it. An empty
                // list passes, since only the options actually rolled are examined.
                ASSERT_TRUE(options.has_value()) << NameOf(kind) << " " << NameOf(rarity);
                for (const ItemOption& o : *options) {
                    EXPECT_GT(o.Value, 0) << NameOf(kind) << " " << NameOf(rarity) << " " << NameOf(o.Key);
                }
            }
}

// ---- pilots -----------------------------------------------------------------------------------------------

TEST_F(ContentTest, TheSevenPilotsHaveEveryTableRow) {
    PilotInfos& pilots = *Player().PilotInfos;
    const B_Pilots_00_Pilot& t = pilots.pilotLocalInfos;
    // Every name in kPilots is looked up below, so an equal count also catches a pilot in the data
    // that the list does not know.
    ASSERT_EQ(pilots.pilotDatas.size(), std::size(kPilots));
    // How many numbers each pilot's active skill reads (the battle code has no routine for Edwin).
    const std::map<std::string, size_t> activeNumbers = {
        {"Juin", 1}, {"Katie", 4}, {"Braken", 2}, {"Lean", 3}, {"Rabbit", 3}, {"Nana", 2}, {"Edwin", 0}};
    // For each pilot this follows the references that lead out of its definition: stat row,
    // passives, skill texts, dispatch bonuses, and finally its resume and cards. The checks that
    // guard a pointer or iterator are fatal, so the first such gap stops the test before later
    // pilots are seen.
    for (const char* name : kPilots) {
        const PilotInfo* info = pilots.FindPilotInfo(name);
        ASSERT_NE(info, nullptr) << name;
        const auto statRows = std::count_if(
            t.Entities_Stat.begin(), t.Entities_Stat.end(),
            [&](const Pilot_Stat& r) { return Lower(r.pilotname).find(Lower(name)) != std::string::npos; });
        // A substring match, so a stat row may carry more text than the pilot's name. The price is
        // that names must not contain one another: a row called "Leanna" would count for "Lean" as
        // well and give 2.
        EXPECT_EQ(statRows, 1) << "PilotInfos.json Entities_Stat rows whose name holds " << name;
        EXPECT_GT(info->Health, 0.0f) << name;
        EXPECT_GT(info->Atk, 0.0f) << name;
        EXPECT_FALSE(info->setObjectPath.empty()) << name;
        EXPECT_NE(info->PassiveSkill_lv1.passiveType, PilotPassiveType::None) << name;
        EXPECT_EQ(info->PassiveSkill_lv1.passiveType, info->PassiveSkill_lv2.passiveType) << name;
        // The second level must be stronger than the first. The check before it requires the same
        // passive type on both, without which the two numbers could not be compared.
        EXPECT_LT(info->PassiveSkill_lv1.data, info->PassiveSkill_lv2.data) << name;

        const Pilot_Skill_Stat* skill = pilots.GetPilotSkillStat(name);
        ASSERT_NE(skill, nullptr) << "PilotInfos.json Entities_Skill_Stat: no row for " << name;
        // The screens show passive_1 and passive_2 as the percent the passives give.
        EXPECT_NEAR(pilots.GetPilotPassive1Skill(name), info->PassiveSkill_lv1.data * 100, 1e-3) << name;
        // Compared with a tolerance because the ratio is a float: 0.15 times 100 can miss 15 by a
        // rounding step.
        EXPECT_NEAR(pilots.GetPilotPassive2Skill(name), info->PassiveSkill_lv2.data * 100, 1e-3) << name;
        // Unlike the first two passives, which are numbers, passive_3 holds the name of a skill
        // that must have a row in SkillInfos.
        EXPECT_NE(Player().SkillInfos->FindSkillInfo(skill->passive_3), nullptr)
            << name << ".passive_3: no skill \"" << skill->passive_3 << "\"";
        for (const std::string* text : {&skill->active_1, &skill->active_2}) {
            // Both active texts must give the same number of values, the one listed in
            // activeNumbers. Edwin's cells must still parse successfully, but to an empty list.
            const auto numbers = ParseSlashFloats(*text, std::string(name) + " active skill");
            ASSERT_TRUE(numbers.has_value()) << name;
            EXPECT_EQ(numbers->size(), activeNumbers.at(name)) << name << " \"" << *text << "\"";
            for (float n : *numbers) {
                EXPECT_GT(n, 0.0f) << name;
            }
        }
        // Dispatch bonuses: one number per rank.
        const auto& bonuses = Player().Time_Reward->Entities_FieldAddReward_Pilots;
        const auto bonus = std::find_if(bonuses.begin(), bonuses.end(),
                                        [&](const FieldAddReward_Pilot& r) { return r.pilotName == name; });
        // The iterator is dereferenced just below, so a pilot without a dispatch row has to stop
        // the test here.
        ASSERT_NE(bonus, bonuses.end()) << "Time_Reward.json: no dispatch row for " << name;
        for (const std::string* cell : {&bonus->addGold, &bonus->addMemory, &bonus->addStamp, &bonus->addCore,
                                        &bonus->addTimer, &bonus->addExp}) {
            // Ranks count from 0 to MaxRank inclusive, so each of the six cells needs MaxRank + 1
            // numbers. Raising MaxRank means extending every one of these cells for every pilot.
            const auto ranks = Time_Reward::ParseInfos(*cell);
            ASSERT_TRUE(ranks.has_value()) << name << " \"" << *cell << "\"";
            EXPECT_EQ(ranks->size(), static_cast<size_t>(RoboStatic::MaxRank) + 1)
                << name << " \"" << *cell << "\"";
        }
        // Its resume and identity cards are items.
        MakeItem(ItemTool::GetIDCard(name), 1, std::string(name) + " resume");
        // The overload with a rank names the card of that rank, while the one above without a rank
        // names the resume. Running to MaxRank inclusive asks for MaxRank + 1 cards per pilot.
        for (int rank = 0; rank <= RoboStatic::MaxRank; ++rank)
            MakeItem(ItemTool::GetIDCard(rank, name), 1, std::string(name) + " card");
    }
    ASSERT_EQ(t.Entities_Abilty_Stat.size(), RoboStatic::PilotAbiltyMaxLevel);
    for (size_t i = 0; i < t.Entities_Abilty_Stat.size(); ++i) {
        const Pilot_Abilty_Stat& row = t.Entities_Abilty_Stat[i];
        EXPECT_EQ(row.level, static_cast<int>(i) + 1) << RowName("Entities_Abilty_Stat", i);
        if (i > 0) {
            EXPECT_GT(row.health, t.Entities_Abilty_Stat[i - 1].health) << RowName("Entities_Abilty_Stat", i);
        }
    }
    const auto& ranks = Player().UpgradeCostInfos->Entities_PilotUpgradeCost;
    // Ranks are positions in this list, so its length must match before any row is read by index.
    ASSERT_EQ(ranks.size(), static_cast<size_t>(RoboStatic::MaxRank) + 1);
    for (size_t i = 0; i < ranks.size(); ++i) {
        const std::string where = "C_User_01_UpgradeCost.json " + RowName("Entities_PilotUpgradeCost", i);
        EXPECT_EQ(static_cast<size_t>(ranks[i].pilot_rank), i) << where << ": rows are found by position";
        if (i > 0) {
            EXPECT_GT(ranks[i].level, ranks[i - 1].level) << where;
        }
        // The last rank has nothing above it to be upgraded to, so its costs are not checked. With
        // five rows, the costs of rows 0 to 3 must be positive.
        if (i + 1 < ranks.size()) {
            EXPECT_GT(ranks[i].idcard_pilot_upgrade_cost, 0) << where;
            EXPECT_GT(ranks[i].idcard_upgrade_cost, 0) << where;
        }
    }
    // The level column rises strictly from rank to rank, as checked above, so the last row holds
    // the highest level a pilot can reach. The skill scaling, level cost and account level checks
    // below all build on this number.
    const int maxLevel = ranks.back().level;
    EXPECT_EQ(maxLevel, pilots.passiveSkill3) << "the top rank reaches the third passive";
    // Active skills scale by a row of the pilot's level, at every level a pilot can have.
    for (int level = 1; level <= maxLevel; ++level) {
        const auto& rows = t.Entities_Skill_AddStat;
        // Found by the level field, so the order of these rows does not matter, unlike the level
        // cost rows below, which are checked by position. A ratio under 1 would weaken a skill as
        // its pilot levels, hence the lower bound.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const Pilot_Skill_AddStat& r) { return r.level == level; });
        ASSERT_NE(row, rows.end()) << "Entities_Skill_AddStat: no row for level " << level;
        EXPECT_GE(row->addRatio, 1.0f) << level;
    }
    // Row L costs the level-up from L; a pilot at the cap has no row.
    const auto& levels = Player().UpgradeCostInfos->Entities_PilotLevelCost;
    // Row 0 belongs to no level-up but takes up a position, so the length equals the cap. With a
    // cap of 30 there are 30 rows, and row 29 pays for the step from 29 to 30.
    ASSERT_EQ(levels.size(), static_cast<size_t>(maxLevel));
    for (size_t i = 1; i < levels.size(); ++i) {
        const std::string where = "C_User_01_UpgradeCost.json " + RowName("Entities_PilotLevelCost", i);
        EXPECT_EQ(levels[i].level, static_cast<int>(i)) << where;
        EXPECT_GT(levels[i].stamp_level, 0) << where;
        // Coins may stay level from one row to the next but not fall. For i = 1 the comparison
        // reads row 0, so that otherwise unused row must not hold a larger amount.
        EXPECT_GE(levels[i].coin_level, levels[i - 1].coin_level) << where;
    }
    // A pilot may not pass the account level, so the account goes at least as high.
    EXPECT_GE(Player().UserLevelInfos->Entities_NeedExp.back().level, maxLevel);
}

// ---- skills -----------------------------------------------------------------------------------------------

TEST_F(ContentTest, EverySkillClassHasOneRowWithTheParametersItReads) {
    // Every skill class of the game, with the parameters its SetUpData reads and its offer family.
    const struct {
        // Compared with skillName character by character, so the spelling here is part of the key
        // and must change together with the data.
        const char* name;
        // A minimum, not an exact count. The check takes the larger of this and 1, so
        // Skill_ExtraLife with 0 still needs one value, while Skill_BoltColony needs at least
        // five.
        size_t data;
        SkillElementType kind;
    } classes[] = {
        {"Skill_AttackBooster", 1, SkillElementType::None},
        {"Skill_AttackBooster_S", 1, SkillElementType::None},
        {"Skill_AttackCycleUp", 1, SkillElementType::None},
        {"Skill_AttackCycleUp_S", 1, SkillElementType::None},
        {"Skill_CriticalMaster", 2, SkillElementType::None},
        {"Skill_CriticalMaster_S", 2, SkillElementType::None},
        {"Skill_EvasionMaster", 1, SkillElementType::None},
        {"Skill_HeadShot", 1, SkillElementType::None},
        {"Skill_HpBooster", 1, SkillElementType::None},
        {"Skill_MultiShot", 2, SkillElementType::None},
        {"Skill_HealingBooster", 2, SkillElementType::None},
        {"Skill_HealingFever", 1, SkillElementType::None},
        {"Skill_HealingPack", 1, SkillElementType::None},
        {"Skill_Concentration", 1, SkillElementType::None},
        {"Skill_Berserker", 1, SkillElementType::None},
        {"Skill_SteamPack", 1, SkillElementType::None},
        {"Skill_BoltColony", 5, SkillElementType::Colony},
        {"Skill_FireColony", 3, SkillElementType::Colony},
        {"Skill_IceColony", 5, SkillElementType::Colony},
        {"Skill_ToxicColony", 4, SkillElementType::Colony},
        {"Skill_BoltPanel", 4, SkillElementType::Panel},
        {"Skill_FirePanel", 2, SkillElementType::Panel},
        {"Skill_IcePanel", 4, SkillElementType::Panel},
        {"Skill_ToxicPanel", 4, SkillElementType::Panel},
        {"Skill_BoltSword", 4, SkillElementType::Sword},
        {"Skill_FireSword", 2, SkillElementType::Sword},
        {"Skill_IceSword", 4, SkillElementType::Sword},
        {"Skill_ToxicSword", 4, SkillElementType::Sword},
        {"Skill_Alchemist", 1, SkillElementType::None},
        {"Skill_Awakening", 1, SkillElementType::None},
        {"Skill_Barrier", 2, SkillElementType::None},
        {"Skill_ExtraLife", 0, SkillElementType::None},
        {"Skill_FrontGrenade", 2, SkillElementType::None},
        {"Skill_MindCtrl", 1, SkillElementType::None},
        {"Skill_ShadowClone", 2, SkillElementType::None},
        {"Skill_Shield", 1, SkillElementType::None},
        {"Skill_WallWalker", 0, SkillElementType::None},
        {"Skill_WaterWalker", 0, SkillElementType::None},
        {"Skill_BoltShot", 3, SkillElementType::Shot},
        {"Skill_FireShot", 1, SkillElementType::Shot},
        {"Skill_IceShot", 3, SkillElementType::Shot},
        {"Skill_ToxicShot", 3, SkillElementType::Shot},
        {"Skill_Bounding", 2, SkillElementType::None},
        {"Skill_BoundingWall", 2, SkillElementType::None},
        {"Skill_DiagonalBullet", 1, SkillElementType::None},
        {"Skill_ForwardBullet", 2, SkillElementType::None},
        {"Skill_RearBullet", 1, SkillElementType::None},
        {"Skill_SideBullet", 1, SkillElementType::None},
        {"Skill_PiercingShot", 1, SkillElementType::None},
        {"Skill_SupportAttack", 5, SkillElementType::None},
        {"Skill_DeadMavel", 3, SkillElementType::None},
        {"Skill_DeadMine", 1, SkillElementType::None},
        {"Skill_EMP", 1, SkillElementType::None},
        {"Skill_LaserPet", 3, SkillElementType::None},
        {"Skill_MachineGunPet", 3, SkillElementType::None},
        {"Skill_Vampire", 1, SkillElementType::None},
    };
    const std::vector<SkillInfo>& rows = Player().SkillInfos->infos;
    // Collects the class names for the loop after this one. The first loop finds classes without a
    // row, the second finds rows without a class, and together they keep the table and the data in
    // step.
    std::set<std::string> known;
    for (const auto& c : classes) {
        known.insert(c.name);
        const auto count = std::count_if(rows.begin(), rows.end(),
                                         [&](const SkillInfo& r) { return r.skillName == c.name; });
        EXPECT_EQ(count, 1) << "SkillInfos.json rows of " << c.name;
        const SkillInfo* row = Player().SkillInfos->FindSkillInfo(c.name);
        // A class without a row has already failed the count above. Skipping it avoids following
        // the null pointer and lets the other classes be checked.
        if (!row) continue;
        EXPECT_FALSE(row->Unimplemented) << c.name;
        // Every class reads its list; an empty one is logged when the skill is taken.
        EXPECT_GE(row->skill_Datas.size(), std::max<size_t>(c.data, 1)) << c.name << ": parameters";
        EXPECT_EQ(row->skillElementType, c.kind) << c.name;
        EXPECT_GE(row->maxOverlapCount, 1) << c.name;
        // The two columns overlap in meaning: a skill that can be held only once must also say 1
        // as its maximum, or the row would contradict itself.
        if (row->overlapType == OverlapType::OnlyOne) {
            EXPECT_EQ(row->maxOverlapCount, 1) << c.name;
        }
        // A true flag leaves the skill out of that chapter, so one false among the first
        // LastChapter() flags is enough. With three chapters, {true, true, false} passes. The list
        // must be at least that long, as the range is taken without a size check.
        const bool offered =
            std::any_of(row->UnIncludeChapters.begin(), row->UnIncludeChapters.begin() + LastChapter(),
                        [](bool left) { return !left; });
        EXPECT_TRUE(offered) << c.name << " is left out of every chapter";
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(known.count(rows[i].skillName), 1u) << "SkillInfos.json " << RowName("infos", i)
                                                      << ": no skill class \"" << rows[i].skillName << "\"";
    }
    // The supply character and the cash manager's heal grant these two by name.
    for (const char* granted : {"Skill_ExtraLife", "Skill_HealingPack"}) {
        EXPECT_NE(Player().SkillInfos->FindSkillInfo(granted), nullptr) << granted;
    }
}

// ---- usable items -----------------------------------------------------------------------------------------

TEST_F(ContentTest, EveryUsableItemIdentifierMapsToAKindWithADefinition) {
    // Goes from kinds to definitions first, then from item rows to the kinds they make, and last
    // from identifiers to rows. The final pass relies on the set filled by the second.
    UseItemInfos& infos = *Player().UseitemInfos;
    // The empty UseItemType value only selects which enum to list. Every enumerator except None is
    // covered, so a new kind fails here until it has a definition.
    for (const auto& [name, type] : EnumEntries(UseItemType{})) {
        if (type == UseItemType::None) continue;
        const UseItemInfo* info = infos.FindUseItemInfo(type);
        ASSERT_NE(info, nullptr) << name;
        // The definition's itemName must be spelled like the enumerator, which ties the text in
        // the data to the name in the code.
        EXPECT_EQ(info->itemName, name) << "UseitemInfos.json: the definition of " << name;
        EXPECT_EQ(info->itemType, ItemType::Use) << name;
    }
    const auto& rows = Player().DropItemInfo->Entities_UseItems;
    std::set<ItemID> listed;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DropUseItemInfo& row = rows[i];
        const std::string where =
            "D_DropItemInfo.json " + RowName("Entities_UseItems", i) + " " + NameOf(row.itemID);
        // Recorded before the None check below, so a row without a kind still counts as listed
        // when the last loop looks for gaps.
        EXPECT_TRUE(listed.insert(row.itemID).second) << where << ": listed twice";
        // Identifiers are ordered: from Itm_UP_N_Stamp on they are usable items, and part
        // identifiers come before it. Inserting a part after that point would break this check and
        // the range walked at the end.
        EXPECT_GE(static_cast<int>(row.itemID), static_cast<int>(ItemID::Itm_UP_N_Stamp))
            << where << ": a part";
        if (row.useItemID == UseItemType::None) continue;
        const auto item = MakeItem(row.itemID, 3, where);
        if (!item) continue;
        const UseItem* use = item->Get<UseItem>();
        ASSERT_NE(use, nullptr) << where;
        // Closes the circle: the kind is read back from the definition attached to the finished
        // item, not from the row, so a wrong link between item and definition shows here.
        EXPECT_EQ(use->info()->useItemType, row.useItemID) << where;
        // Resumes and cards name their pilot, who must exist.
        if (const ItemOption* pilot = use->FindOptionKey(ItemOptionKey::PilotName)) {
            EXPECT_NE(Player().PilotInfos->FindPilotInfo(pilot->ValueStr), nullptr) << where;
        }
        const std::string id = NameOf(row.itemID);
        // These name checks work in one direction. An identifier ending in _Resume must be a
        // resume, but a resume row with some other name is not reported. The card check below is
        // the same, except that its word stands in the middle because more text follows it.
        if (id.ends_with("_Resume")) {
            EXPECT_EQ(row.useItemID, UseItemType::Resume) << where;
        }
        if (id.find("_IDCard_") != std::string::npos) {
            EXPECT_EQ(row.useItemID, UseItemType::IDCard) << where;
        }
    }
    // Every identifier past the parts is known, so every inventory item read from the backend has a kind.
    for (int id = static_cast<int>(ItemID::Itm_UP_N_Stamp); id < static_cast<int>(ItemID::ItemID_End); ++id) {
        // Every integer from Itm_UP_N_Stamp up to ItemID_End is taken as an identifier, so a new
        // one placed in that range fails until it has a row.
        EXPECT_EQ(listed.count(static_cast<ItemID>(id)), 1u)
            << NameOf(static_cast<ItemID>(id)) << " is not listed";
    }
}

// A table, drop list, gacha list or product may name any identifier; each one makes its item, so none is
// lost on the way to the player.
TEST_F(ContentTest, EveryItemIdentifierHasItsDropItemRow) {
    // Merges the identifiers of both lists, then walks the whole enum from just after none_drop.
    // Here the part rows are also made into items; the usable ones that have a kind are made in
    // the test above.
    std::set<ItemID> rows;
    for (const DropRoboPartInfo& row : Player().DropItemInfo->Entities_RoboParts) {
        rows.insert(row.itemID);
        MakeItem(row.itemID, 1, "D_DropItemInfo.json Entities_RoboParts");
    }
    for (const DropUseItemInfo& row : Player().DropItemInfo->Entities_UseItems) rows.insert(row.itemID);
    for (int id = static_cast<int>(ItemID::none_drop) + 1; id < static_cast<int>(ItemID::ItemID_End); ++id) {
        EXPECT_EQ(rows.count(static_cast<ItemID>(id)), 1u)
            << "D_DropItemInfo.json: no row for " << NameOf(static_cast<ItemID>(id));
    }
}

// ---- account ----------------------------------------------------------------------------------------------

TEST_F(ContentTest, AccountLevelCostAndDecompositionTablesLineUp) {
    // Many of these tables are addressed by position, not by a search on the level column. The
    // checks therefore compare each row's own level with its index, and the offset differs from
    // table to table.
    const C_User_00_UserLevel& account = *Player().UserLevelInfos;
    const auto& need = account.Entities_NeedExp;
    ASSERT_FALSE(need.empty());
    // Level 1 must need no experience, as an account starts there. From then on levels rise by
    // exactly one, so level L sits at index L - 1.
    EXPECT_EQ(need[0].level, 1);
    EXPECT_EQ(need[0].need_exp, 0);
    for (size_t i = 1; i < need.size(); ++i) {
        EXPECT_EQ(need[i].level, need[i - 1].level + 1)
            << RowName("C_User_00_UserLevel.json Entities_NeedExp", i);
        EXPECT_GT(need[i].need_exp, need[i - 1].need_exp)
            << RowName("C_User_00_UserLevel.json Entities_NeedExp", i);
    }
    EXPECT_GE(need.back().level, RoboStatic::Ranking_UserLevel) << "the ranked mode opens at this level";
    // The level-up reward reads the row at (level reached - 2).
    ASSERT_EQ(account.Entities_UserRetain.size(), need.size() - 1);
    // Level 1 is never reached by levelling up, so this table is one row shorter than the
    // experience table and starts at level 2. Reaching level 5 reads row 3.
    for (size_t i = 0; i < account.Entities_UserRetain.size(); ++i) {
        const UserLevel_Retain& row = account.Entities_UserRetain[i];
        EXPECT_EQ(row.level, static_cast<int>(i) + 2) << RowName("Entities_UserRetain", i);
        EXPECT_GT(row.ruby, 0) << RowName("Entities_UserRetain", i);
        EXPECT_LE(row.ruby, RoboStatic::RetainRubyMaxCount) << RowName("Entities_UserRetain", i);
    }
    // Levels here only have to rise, so gaps are allowed, unlike in the experience table. The
    // first row must be level 1, or the lowest levels would lie below the whole table.
    const auto& info = account.Entities_UserLevelInfo;
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info[0].level, 1) << "every level needs a paper row";
    for (size_t i = 0; i < info.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(info[i].level, info[i - 1].level) << RowName("Entities_UserLevelInfo", i);
        }
        EXPECT_GT(info[i].gold, 0) << RowName("Entities_UserLevelInfo", i);
        EXPECT_GT(info[i].userExp, 0) << RowName("Entities_UserLevelInfo", i);
    }
    // A cleared stage's experience: a row for every stage index of every chapter.
    for (int chapter = 1; chapter <= LastChapter(); ++chapter) {
        // The same rows serve every chapter, so there must be enough of them for the longest one.
        // This is fatal because the rows are read by stage index just below.
        ASSERT_GE(account.Entities_Exp.size(), static_cast<size_t>(StageCount(chapter)));
        // Starts at 1 because each stage is compared with the one before it. Stage 0 serves as the
        // baseline, and its own value is not tested against a minimum.
        for (int stage = 1; stage < StageCount(chapter); ++stage) {
            EXPECT_GT(Player().GetClearUserLevelExp(chapter, stage),
                      Player().GetClearUserLevelExp(chapter, stage - 1))
                << "C_User_00_UserLevel.json Entities_Exp chapter " << chapter << " stage " << stage;
            EXPECT_EQ(account.Entities_Exp[stage].stage, stage);
        }
    }

    // Row L costs the part level-up from L; every level below the Legend cap can level up.
    const auto& upgrade = Player().UpgradeCostInfos->Entities_PartUpgrade;
    // The same layout as the pilot level costs: row 0 stands for no level-up, so a cap of 50 gives
    // 50 rows, with row 49 paying for the last step. Row 1 must still cost more than row 0 in both
    // columns.
    ASSERT_EQ(upgrade.size(), static_cast<size_t>(RoboStatic::GetPartRarityMaxLevel(RoboPartRarity::Legend)));
    for (size_t i = 1; i < upgrade.size(); ++i) {
        const std::string where = "C_User_01_UpgradeCost.json " + RowName("Entities_PartUpgrade", i);
        EXPECT_EQ(upgrade[i].level, static_cast<int>(i)) << where;
        EXPECT_GT(upgrade[i].memory, upgrade[i - 1].memory) << where;
        EXPECT_GT(upgrade[i].coin, upgrade[i - 1].coin) << where;
    }

    // Decomposition rows by rank: every part kind and card rank gives items back.
    const auto& rewards = Player().DecompositionInfos->Entities_Decomposition_Reward;
    ASSERT_EQ(rewards.size(), 5u);
    for (size_t i = 0; i < rewards.size(); ++i) {
        const Decomposition_Reward& row = rewards[i];
        const std::string where = "C_Decomposition.json " + RowName("Entities_Decomposition_Reward", i);
        // Each cell travels with its column name, so a failure names the exact column of the row.
        for (const auto& [field, cell] :
             {std::pair{"part_weapon", &row.part_weapon}, std::pair{"part_arm", &row.part_arm},
              std::pair{"part_body", &row.part_body}, std::pair{"part_leg", &row.part_leg},
              std::pair{"part_pet", &row.part_pet}, std::pair{"idcard", &row.idcard}})
            ExpectItemCounts(*cell, where + "." + field);
        ExpectItemCounts(row.remuse, where + ".remuse", i == 0);
    }
    // A levelled Legend part gives its cell's items and half its level costs back.
    auto part = Player().CreateDropItem(ItemID::Itm_BD_L_Soul, 1);
    ASSERT_NE(part, nullptr);
    // The level is set directly on the new item, without paying for it, so that there are level
    // costs to give back. The bound of two is a minimum, as a cell may list several items.
    part->itemLevel = 10;
    EXPECT_GE(Player().DecompositionInfos->GetDecompositionInfo(*part).size(), 2u);

    // The dispatch cards: one row per field, the first seven can unlock.
    const auto& fields = Player().Time_Reward->Entities_FieldRewards;
    EXPECT_EQ(fields.size(), 7u);
    std::set<FieldName> names;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldReward& row = fields[i];
        const std::string where = "Time_Reward.json " + RowName("Entities_FieldRewards", i);
        EXPECT_NE(row.fieldName, FieldName::None) << where;
        EXPECT_TRUE(names.insert(row.fieldName).second) << where << ": field listed twice";
        EXPECT_GT(row.gold, 0) << where;
        // Kind and amount must be both present or both absent. None with 0 passes, as does
        // ArmMemory with 5, while None with 5 and ArmMemory with 0 fail.
        for (const auto& [type, value] :
             {std::pair{row.rewardType1, row.rewardValue1}, std::pair{row.rewardType2, row.rewardValue2},
              std::pair{row.rewardType3, row.rewardValue3}})
            EXPECT_EQ(type == FieldRewardKey::None, value == 0)
                << where << ": an extra reward without a kind or amount";
    }
}

// ---- battle -----------------------------------------------------------------------------------------------

TEST_F(ContentTest, BattleTablesCoverEveryChapterWithContent) {
    // Without this, the chapter loops below would run zero times and pass without checking
    // anything.
    ASSERT_GE(LastChapter(), 1);
    const auto& levels = Player().BattleLevelExp->Entities_BattleLevelExps;
    // Row L - 1 is the threshold of leaving battle level L; the last level has no row.
    ASSERT_EQ(levels.size(), static_cast<size_t>(RoboStatic::MaxBattleLevel) - 1);
    for (int chapter = 1; chapter <= LastChapter(); ++chapter) {
        const std::string c = "chapter " + std::to_string(chapter);
        EXPECT_GE(StageCount(chapter), 2) << c;
        // Stage 0 gives no skill and stages 1 to 50 each have an entry, so a chapter can have at
        // most 51 stages.
        EXPECT_LE(StageCount(chapter), 51) << c << ": skill drops are given for 50 stages";
        // The loop variable is the position, which GetBattleLevelExp takes as well, so it is one
        // less than the level in the row. The first threshold must be above 0 and each later one
        // above the one before.
        for (int level = 0; level < static_cast<int>(levels.size()); ++level) {
            EXPECT_EQ(levels[level].level, level + 1);
            const int exp = Player().BattleLevelExp->GetBattleLevelExp(chapter, level);
            EXPECT_GT(exp, level > 0 ? Player().BattleLevelExp->GetBattleLevelExp(chapter, level - 1) : 0)
                << "C_BattleLevelExp.json " << c << " level " << level + 1;
        }
        const std::vector<int> skills = Player().DropStageTable->GetChapterSkillCount(chapter);
        ASSERT_EQ(skills.size(), 50u) << c;
        // Stage s has its entry at index s - 1, and a chapter's last stage is StageCount - 1. With
        // 20 stages the stages run from 0 to 19, so the entries of stages 20 to 50, indexes 19 to
        // 49, must be 0.
        for (int stage = StageCount(chapter); stage <= 50; ++stage) {
            EXPECT_EQ(skills[stage - 1], 0)
                << "D_DropStageTable.json " << c << " stage" << stage << " is past the last stage";
        }
        const auto& drones = Player().DropStageTable->Entities_DropHealingHeart_Drone;
        EXPECT_TRUE(std::any_of(drones.begin(), drones.end(),
                                [&](const auto& r) { return r.chapter == chapter && r.dropCount > 0; }))
            << "D_DropStageTable.json: no drone hearts for " << c;

        const Total_Reward& reward = *Player().Total_Reward;
        const auto ray = std::find_if(reward.ray_EventRatios.begin(), reward.ray_EventRatios.end(),
                                      [&](const Ray_EventRatios& r) { return r.chapter == chapter; });
        ASSERT_NE(ray, reward.ray_EventRatios.end()) << "Total_Reward.json: no secretary row for " << c;
        EXPECT_GE(ray->eventStage_min, 1) << c;
        // Together with the minimum of 1 this keeps the event off stage 0 and off the chapter's
        // last stage: with 20 stages it may fall on 1 to 18.
        EXPECT_LE(ray->eventStage_max, StageCount(chapter) - 2) << c;
        const auto ratio =
            std::find_if(reward.broker_ProductRatios.begin(), reward.broker_ProductRatios.end(),
                         [&](const Broker_ProductRatio& r) { return r.chapter == chapter; });
        ASSERT_NE(ratio, reward.broker_ProductRatios.end())
            << "Total_Reward.json: no broker rarity row for " << c;
        // The ratios need not add up to 1 or 100; at least one must be above zero, so that there
        // is a rarity to choose.
        EXPECT_GT(ratio->normal + ratio->high + ratio->rare + ratio->epic + ratio->legend, 0.0f) << c;
        // The broker's offers are drawn for real, items and prices included.
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            // One seed covers the five rarities in a row, so 20 seeds give 100 rounds per chapter,
            // the same on every run.
            engine::Random::Game().Seed(seed);
            for (RoboPartRarity r : kRarities) {
                const auto* goods = reward.GetRewardByChapterRarity(r);
                ASSERT_NE(goods, nullptr);
                ASSERT_FALSE(goods->empty()) << "Total_Reward.json: no goods of " << NameOf(r);
                // The price comes back through this reference. Starting from 0 means that a rarity
                // for which no price is written fails the check below.
                int cost = 0;
                reward.GetCostType(r, cost);
                EXPECT_GT(cost, 0) << "Total_Reward.json: no price of " << NameOf(r);
            }
        }
    }
    const Total_Reward& reward = *Player().Total_Reward;
    for (size_t i = 0; i < reward.broker_EventRatios.size(); ++i) {
        const Broker_EventRatios& row = reward.broker_EventRatios[i];
        const std::string where = "Total_Reward.json " + RowName("broker_EventRatios", i);
        // The chapter is checked with ASSERT because StageCount is called with it two checks
        // further on. The stage bounds match those of the secretary row above.
        ASSERT_GE(row.chapter, 1) << where;
        ASSERT_LE(row.chapter, LastChapter()) << where;
        EXPECT_GE(row.eventStage, 1) << where;
        EXPECT_LE(row.eventStage, StageCount(row.chapter) - 2) << where;
    }
    for (RoboPartRarity r : kRarities) {
        const auto count =
            std::find_if(reward.broker_ProductCounts.begin(), reward.broker_ProductCounts.end(),
                         [&](const Broker_ProductCount& row) { return row.rewardRarityType == r; });
        ASSERT_NE(count, reward.broker_ProductCounts.end()) << NameOf(r);
        EXPECT_GT(count->count, 0) << NameOf(r);
    }
    // Pairs each list with its name in the data so that one loop covers all five and a failure
    // still names the list. A list added to the rewards needs an entry here to be checked.
    const struct {
        const char* list;
        const std::vector<Broker_Reward>* rows;
    } goods[] = {{"broker_Reawrds_Normal", &reward.broker_Reawrds_Normal},
                 {"broker_Reawrds_High", &reward.broker_Reawrds_High},
                 {"broker_Reawrds_Rare", &reward.broker_Reawrds_Rare},
                 {"broker_Reawrds_Epic", &reward.broker_Reawrds_Epic},
                 {"broker_Reawrds_Legend", &reward.broker_Reawrds_Legend}};
    for (const auto& list : goods)
        for (size_t i = 0; i < list.rows->size(); ++i) {
            const Broker_Reward& row = (*list.rows)[i];
            const std::string where = "Total_Reward.json " + RowName(list.list, i);
            EXPECT_GT(row.percent, 0.0f) << where;
            MakeItem(row.itemID, row.count, where);
        }
    // Lists read by position with the chapter number itself as the index: row 0 is chapter 0 (ranked).
    for (int chapter = 0; chapter <= LastChapter(); ++chapter) {
        // With chapter 0 included, each list needs at least LastChapter() + 1 rows. The length
        // checks come before the indexing and are fatal, so a short list is reported and not read
        // past its end.
        ASSERT_LT(static_cast<size_t>(chapter), reward.cash_FirstReward.size());
        ASSERT_LT(static_cast<size_t>(chapter), reward.cash_MidReward.size());
        ASSERT_LT(static_cast<size_t>(chapter), reward.cash_SpecicalReward.size());
        EXPECT_EQ(reward.cash_FirstReward[chapter].chapter, chapter);
        EXPECT_EQ(reward.cash_MidReward[chapter].chapter, chapter);
        EXPECT_EQ(reward.cash_SpecicalReward[chapter].chapter, chapter);
        const auto& costs = Player().PilotInfos->pilotLocalInfos.Entities_Skill_Cost;
        ASSERT_LT(static_cast<size_t>(chapter), costs.size()) << "PilotInfos.json Entities_Skill_Cost";
        EXPECT_EQ(costs[chapter].chapter, chapter);
        EXPECT_GT(costs[chapter].charge1, 0) << chapter;
        EXPECT_GT(costs[chapter].charge2, 0) << chapter;
    }
    // Hearts come on stages that exist, one row per stage.
    std::set<std::pair<int, int>> heartStages;
    const auto& hearts = Player().DropStageTable->Entities_DropHealingHeart_Ratios;
    for (size_t i = 0; i < hearts.size(); ++i) {
        const std::string where = "D_DropStageTable.json " + RowName("Entities_DropHealingHeart_Ratios", i);
        ASSERT_GE(hearts[i].chapter, 1) << where;
        ASSERT_LE(hearts[i].chapter, LastChapter()) << where;
        EXPECT_GE(hearts[i].stage, 1) << where;
        // Hearts may fall on the chapter's last stage but not on stage 0. With 20 stages the valid
        // ones are 1 to 19.
        EXPECT_LT(hearts[i].stage, StageCount(hearts[i].chapter)) << where;
        // Keyed by chapter and stage together, so the same stage number may occur in several
        // chapters but only once in each.
        EXPECT_TRUE(heartStages.insert({hearts[i].chapter, hearts[i].stage}).second)
            << where << ": stage listed twice";
        EXPECT_GT(hearts[i].dropCount, 0) << where;
    }
    // The roulette's options are exactly the ones the battle applies.
    std::set<std::string> options;
    for (const BattleOption& o : Player().battleRouletteInfos->battleOptions) options.insert(o.optionName);
    // Comparing whole sets fails both for an option that is missing and for one the battle does
    // not know. The set hides duplicates, which is why the sizes are compared afterwards.
    EXPECT_EQ(options, (std::set<std::string>{"Gold", "Atk", "Def", "ItemDrop", "Atk_Monster", "Def_Monster",
                                              "Health_Monster", "Health", "Recovery"}));
    EXPECT_EQ(options.size(), Player().battleRouletteInfos->battleOptions.size()) << "an option listed twice";
    const HardModeStageInfo& hard = *Player().HardModeStageInfo;
    for (float r :
         {hard.MonsterATK_Ratio, hard.MonsterHP_Ratio, hard.BossMonsterATK_Ratio, hard.BossMonsterHP_Ratio}) {
        // Strictly above 1, as a ratio of 1 would leave that stat as it is in the normal mode.
        EXPECT_GT(r, 1.0f) << "hard mode is harder";
    }
    const auto& ranked = Player().ChapterInfo->globalChapters;
    ASSERT_FALSE(ranked.empty());
    for (size_t i = 0; i < ranked.size(); ++i) {
        // The ranked list counts its stages from 1, so the entry at position i must carry i + 1. A
        // removed or reordered entry shows up as a mismatch from that point on.
        EXPECT_EQ(ranked[i].stageIdx, static_cast<int>(i) + 1)
            << RowName("ChapterInfo.json globalChapters", i);
        EXPECT_GT(ranked[i].rankingCoinCount, 0) << RowName("ChapterInfo.json globalChapters", i);
    }
}

}  // namespace
}  // namespace korvane_test
