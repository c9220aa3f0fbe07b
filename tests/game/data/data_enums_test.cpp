// The generated enumerations against their names list, and the documented values callers rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/fields.h"
#include "support/enum_list.h"
#include "game/data/data_enums.h"

namespace {

using Entries = korvane_test::EnumEntryList;
using korvane_test::EntriesOf;

// The enumerations under test, as a list that applies the macro X to each name. An enumeration
// added to the names list must be added here too, or the two sizes in the test below differ.
#define KORVANE_DATA_ENUMS(X)                                                                                   \
    X(ItemType) X(RoboPartType) X(PartSetType) X(RoboPartRarity) X(UIRoboPartDescKey) X(ElementType) X(StatType) \
    X(PilotPassiveType) X(PilotRank) X(SkillDropType) X(OverlapType) X(SkillElementType) X(UseItemType)         \
    X(UIUseItemKey) X(StageType) X(StageScale) X(StageClass) X(WaveClearType) X(WaveSpawnType) X(ObjectType)   \
    X(SaleType) X(JackieRewardType) X(CashRewardType) X(BrokerCost) X(ItemOptionKey) X(ItemID) X(CompanyClass)  \
    X(FieldName) X(FieldRewardKey) X(FieldAddRewardType) X(Productkey) X(ProductValue) X(PayType)               \
    X(AchievementsType) X(DailyMissionRewardType) X(DailyMissionType)

// Compares two maps from enumeration name to entries, one read from the text list and one taken
// from the compiled enumerations, so a change made on one side alone fails.
TEST(DataEnumsTest, GeneratedCodeMatchesTheNamesList) {
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    // The names list is read from the source tree at run time, so without its root the test is
    // skipped and not failed.
    if (!root) GTEST_SKIP() << "KORVANE_SOURCE_DIR is not set";
    const std::map<std::string, Entries> list =
        korvane_test::ReadEnumList(std::string(root) + "/tools/codegen/data_enums.txt");

    std::map<std::string, Entries> generated;
// One argument serves as both the map key and the type, so a name can never be paired with the
// entries of another enumeration.
#define KORVANE_ADD(E) generated[#E] = EntriesOf<Infos::E>();
    KORVANE_DATA_ENUMS(KORVANE_ADD)
#undef KORVANE_ADD
    EXPECT_EQ(list.size(), generated.size()) << "an enumeration of the list has no generated code, or the reverse";
    // Indexing the map adds an empty entry for a name that has no generated code, which then fails
    // against the listed entries. Since this can grow the map, the sizes have to be compared
    // before the loop.
    for (const auto& [name, entries] : list) EXPECT_EQ(entries, generated[name]) << name << ": run gen_data_enums.py";
}

// Values that tables, backend records and other code hold as numbers.
TEST(DataEnumsTest, DocumentedValues) {
    // The values are held as int so that enumerators of different types fit in one table.
    struct Case {
        const char* name;
        int value;
        int expected;
    };
    // Inserting an enumerator ahead of one of these shifts its number, and data stored under the
    // old number would then mean something else. The end markers catch additions as well:
    // ItemID_End is 402, one past Value_ACC_N_GBCoin at 401, and the End of ItemOptionKey is 334,
    // one past 333. UseItemType None is 14 and not 0, so a zeroed field of that type does not read
    // as None.
    const Case cases[] = {
        {"ItemID none_drop", int(Infos::ItemID::none_drop), 0},
        {"ItemID Itm_BD_N_Soul", int(Infos::ItemID::Itm_BD_N_Soul), 36},
        {"ItemID Itm_HD_N_Soul", int(Infos::ItemID::Itm_HD_N_Soul), 126},
        {"ItemID Itm_LEG_N_Soul", int(Infos::ItemID::Itm_LEG_N_Soul), 216},
        {"ItemID Itm_PET_N_LaserBot", int(Infos::ItemID::Itm_PET_N_LaserBot), 306},
        {"ItemID Itm_UP_N_Stamp", int(Infos::ItemID::Itm_UP_N_Stamp), 336},
        {"ItemID Itm_UP_N_Katie_IDCard_S", int(Infos::ItemID::Itm_UP_N_Katie_IDCard_S), 352},
        {"ItemID Itm_UP_N_MemChip_WP", int(Infos::ItemID::Itm_UP_N_MemChip_WP), 379},
        {"ItemID Itm_SHOP_N_ColorSpray", int(Infos::ItemID::Itm_SHOP_N_ColorSpray), 386},
        {"ItemID Value_ACC_N_GBCoin", int(Infos::ItemID::Value_ACC_N_GBCoin), 401},
        {"ItemID ItemID_End", int(Infos::ItemID::ItemID_End), 402},
        {"ItemOptionKey pet_critical", int(Infos::ItemOptionKey::pet_critical), 124},
        {"ItemOptionKey identity_hit_more_damage", int(Infos::ItemOptionKey::identity_hit_more_damage), 333},
        {"ItemOptionKey End", int(Infos::ItemOptionKey::End), 334},
        {"AchievementsType DISPATCH_50", int(Infos::AchievementsType::DISPATCH_50), 95},
        {"AchievementsType STAGE_1_10_CLEAR", int(Infos::AchievementsType::STAGE_1_10_CLEAR), 300},
        {"AchievementsType End", int(Infos::AchievementsType::End), 380},
        {"Productkey GB_Package_Growth_Package_4", int(Infos::Productkey::GB_Package_Growth_Package_4), 62},
        {"UseItemType None", int(Infos::UseItemType::None), 14},
        {"PartSetType End", int(Infos::PartSetType::End), 19},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    // Compares the characters and not the pointers, and checks that the mixed case of NaNa comes
    // through unchanged.
    EXPECT_STREQ(engine::EnumName(Infos::ItemID::Itm_UP_N_NaNa_IDCard_SS), "Itm_UP_N_NaNa_IDCard_SS");
}

}  // namespace
