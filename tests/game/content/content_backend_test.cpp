// The backend's seed as shipped: it loads through the backend's own loader, its game-wide values read
// into the game's records, and every item, stage, product and store entry they name exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "game/content/content_fixture.h"
#include "game/data/reward_tables.h"
#include "game/data/item_manager.h"

namespace korvane_test {
namespace {

using namespace Infos;

// Builds the path that failure messages print for a game-wide key: "DailyReward" gives
// "game_data/DailyReward.txt", the same form the fixture's own messages and load context use.
// Nothing here opens that path.
std::string Txt(const std::string& key) {
    return "game_data/" + key + ".txt";
}

// "STAGE_2_30_CLEAR" and "HARD_STAGE_2_30_CLEAR" give chapter 2, stage 30; "CHAPTER_2_CLEAR" and
// "HARD_CHAPTER_2_CLEAR" give chapter 2, stage 0. False for any other achievement.
bool ParseClear(std::string name, int& chapter, int& stage) {
    // Dropping the prefix first lets both difficulties go through the same parsing, so a hard
    // clear is later held against the same stage count as the normal one.
    if (name.starts_with("HARD_")) name = name.substr(5);
    if (!name.ends_with("_CLEAR")) return false;
    // The suffix is six characters long, so "STAGE_2_30_CLEAR" becomes "STAGE_2_30" and the number
    // at the end can be read to the end of the string.
    name = name.substr(0, name.size() - 6);
    // Set before the two forms part, because a chapter clear has no stage of its own. A name
    // without the suffix has already returned and leaves both outputs as they were.
    stage = 0;
    if (name.starts_with("STAGE_")) {
        // The offsets are fixed: in "STAGE_2_30" index 6 holds '2' and the stage number starts at
        // index 8. This only works while the chapter is a single digit.
        chapter = name[6] - '0';
        stage = std::stoi(name.substr(8));
        return true;
    }
    if (name.starts_with("CHAPTER_")) {
        // Here the number runs to the end of the string, so a chapter of several digits is read
        // whole, unlike in the stage form above.
        chapter = std::stoi(name.substr(8));
        return true;
    }
    return false;
}

// Collects the keys first, some fixed and some built from the game's version constants and chapter
// count, then looks each one up in the loaded seed. Raising a version constant or adding a chapter
// therefore calls for seed files under the new names.
TEST_F(ContentTest, TheGameWideValuesAreAllThere) {
    std::vector<std::string> keys = {"ServerVersion",
                                     "PatchNoteIdx",
                                     "DailyReward",
                                     "DailyMission_Reward",
                                     "DailyMission",
                                     "DailyMission_Datas",
                                     "Achievements_0.1",
                                     "DailyShop_Core_Table",
                                     "DailyShop_Admob_Table",
                                     "DailyShopProductIdx",
                                     "DailyShopProduct",
                                     "UI_NoticeText",
                                     "GachaPartGuaranteed_0.3",
                                     "GachaPilotGuaranteed_0.3"};
    // The one version constant is appended to the part and the pilot draws alike, so all four
    // tables have to move to a new version together.
    for (const char* gacha : {"GachaNormalPart", "GachaRarePart", "GachaNormalPilot", "GachaRarePilot"})
        keys.push_back(std::string(gacha) + std::string(RoboStatic::PartGachaTableVersion));
    // Chapters count from 1 and each needs its own table: with three chapters the keys start with
    // "DropTable_1", "DropTable_2" and "DropTable_3", each followed by the version text.
    for (int chapter = 1; chapter <= LastChapter(); ++chapter)
        keys.push_back("DropTable_" + std::to_string(chapter) + std::string(RoboStatic::DropTableVersion));
    for (const std::string& key : keys) {
        // An expectation rather than an assertion, so one run lists each missing key instead of
        // stopping at the first.
        EXPECT_EQ(Backend().GameData.count(key), 1u) << Txt(key) << " is missing";
    }
    // The boot compares it with the client's version: equal means no store update is asked for.
    EXPECT_EQ(Backend().GameData.at("ServerVersion"), std::to_string(RoboStatic::GameVersion));
}

// Loads each list into the game's own rows, indexes missions and goods by idx, and then resolves
// the lists that refer to them by number. The order matters: the maps must be filled before
// today's missions and the shop sets are looked up in them.
TEST_F(ContentTest, DailyRewardsMissionsAndShopNameRealItemsAndMissions) {
    const auto calendar = GameDataRows<DailyRewardFromJson>("DailyReward");
    // Without this an empty calendar would pass, since the loop below would check nothing.
    ASSERT_FALSE(calendar.empty());
    for (size_t i = 0; i < calendar.size(); ++i) {
        const std::string where = Txt("DailyReward") + " " + RowName("", i);
        // Rows must be in day order without gaps: the row at index 0 is day 1, the row at index 6
        // is day 7.
        EXPECT_EQ(calendar[i].day, static_cast<int>(i) + 1) << where;
        EXPECT_GT(calendar[i].rewardValue1, 0) << where;
        // The returned item is not needed here; MakeItem itself records the failure when the key
        // names no item or none can be made.
        MakeItem(calendar[i].rewardKey1, calendar[i].rewardValue1, where);
    }

    const auto missions = GameDataRows<DailyMission>("DailyMission");
    // The map points into the vector above it, which must therefore stay alive and unchanged while
    // the map is used.
    std::map<int, const DailyMission*> byIdx;
    for (size_t i = 0; i < missions.size(); ++i) {
        const std::string where = Txt("DailyMission") + " " + RowName("", i);
        // emplace keeps the first row and reports false for a second one with the same idx, which
        // is how a duplicate is noticed.
        EXPECT_TRUE(byIdx.emplace(missions[i].idx, &missions[i]).second) << where << ": idx taken";
        DailyMissionType type{};
        EXPECT_TRUE(engine::ParseEnum(missions[i].missionType, type))
            << where << ": \"" << missions[i].missionType << "\"";
        EXPECT_GT(missions[i].count, 0) << where;
        EXPECT_GT(missions[i].point, 0) << where;
    }
    const engine::Json today = GameData("DailyMission_Datas");
    ASSERT_TRUE(today.is_array());
    int points = 0;
    for (const engine::Json& idx : today) {
        ASSERT_TRUE(idx.is_number_integer()) << Txt("DailyMission_Datas");
        // This has to stop the test: the lookup on the next line uses operator[], which would
        // insert a null pointer for an unknown idx and then follow it.
        ASSERT_EQ(byIdx.count(idx.get<int>()), 1u) << Txt("DailyMission_Datas") << ": no mission " << idx;
        points += byIdx[idx.get<int>()]->point;
    }
    // The points track has five milestones; today's missions must reach the last.
    const int milestones[] = {20, 40, 60, 80, 100};
    // The sum over today's missions must be at least 100. At 10 points each, for example, ten
    // missions are just enough and nine are not.
    EXPECT_GE(points, milestones[4]) << Txt("DailyMission_Datas");
    auto steps = GameDataRows<DailyMission_Reward>("DailyMission_Reward");
    // The loop below uses the row index on the milestones array as well, so a sixth row would read
    // past its end if the test went on.
    ASSERT_EQ(steps.size(), std::size(milestones));
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string where = Txt("DailyMission_Reward") + " " + RowName("", i);
        EXPECT_EQ(steps[i].point, milestones[i]) << where;
        for (DailyMissionRewardType kind : {DailyMissionRewardType::Normal, DailyMissionRewardType::ViewAdmob,
                                            DailyMissionRewardType::BattlePass}) {
            const auto items = steps[i].GetConvertItems(kind);
            // An empty list and a null entry are checked separately: the first means the step
            // gives nothing of this kind, the second that one of its rewards did not become an
            // item.
            EXPECT_FALSE(items.empty()) << where << " " << NameOf(kind);
            for (const auto& item : items) {
                EXPECT_NE(item, nullptr) << where << " " << NameOf(kind);
            }
        }
    }

    const auto goods = GameDataRows<DailyShopTable_Element>("DailyShopProduct");
    std::map<int, const DailyShopTable_Element*> goodsByIdx;
    for (size_t i = 0; i < goods.size(); ++i) {
        const std::string where = Txt("DailyShopProduct") + " " + RowName("", i);
        EXPECT_TRUE(goodsByIdx.emplace(goods[i].idx, &goods[i]).second) << where << ": idx taken";
        EXPECT_GT(goods[i].productValue, 0) << where;
        MakeItem(goods[i].productKey, goods[i].productValue, where);
    }
    // A single number picks the day's set, and the same number is held against both shop tables
    // below.
    const engine::Json todaySet = GameData("DailyShopProductIdx");
    ASSERT_TRUE(todaySet.is_number_integer());
    for (const auto& [key, paidWithCore] :
         {std::pair{"DailyShop_Core_Table", true}, std::pair{"DailyShop_Admob_Table", false}}) {
        const auto sets = GameDataRows<DailyShopTable>(key);
        // The number serves as an index from 0, so with 7 sets it may be at most 6. The rows'
        // setIdx is required to equal their position, so index and setIdx mean the same set.
        EXPECT_LT(todaySet.get<int>(), static_cast<int>(sets.size())) << Txt(key) << ": no set for today";
        for (size_t i = 0; i < sets.size(); ++i) {
            const DailyShopTable& set = sets[i];
            const std::string where = Txt(key) + " " + RowName("", i);
            EXPECT_EQ(set.setIdx, static_cast<int>(i)) << where;
            for (int idx :
                 {set.product1, set.product2, set.product3, set.product4, set.product5, set.product6}) {
                // Stops the test before the operator[] lookup below could add a null entry for
                // goods that do not exist.
                ASSERT_EQ(goodsByIdx.count(idx), 1u) << where << ": no goods " << idx;
                const DailyShopTable_Element& g = *goodsByIdx[idx];
                // The core tab sells for core, the ad tab for an ad: each tab's goods say so.
                EXPECT_EQ(g.payType == "core", paidWithCore)
                    << where << ": goods " << idx << " paid by " << g.payType;
                // Goods paid for with an ad have no core price to check, so payValue is left alone
                // for that tab.
                if (paidWithCore) {
                    EXPECT_GT(g.payValue, 0) << where << ": goods " << idx;
                }
            }
        }
    }
}

// Each chapter's table is kept in two forms, the raw JSON and the loaded record. The record serves
// the range and item checks, while the JSON still shows whether an identifier was written as text,
// which the loaded enum no longer tells.
TEST_F(ContentTest, DropTablesDropRealItemsOnStagesThatExist) {
    for (int chapter = 1; chapter <= LastChapter(); ++chapter) {
        const std::string key =
            "DropTable_" + std::to_string(chapter) + std::string(RoboStatic::DropTableVersion);
        const engine::Json json = GameData(key);
        DropChapterInfo table;
        engine::LoadContext ctx(Txt(key));
        // A cell the loader complains about is logged with the file name in the context, and the
        // fixture's TearDown turns that log line into a failure of this test.
        engine::LoadRecord(table, json, ctx);
        EXPECT_EQ(table.chapter, chapter) << Txt(key);
        std::set<int> stages;
        for (size_t s = 0; s < table.dropStageInfos.size(); ++s) {
            const DropStageInfo& stage = table.dropStageInfos[s];
            const std::string where = Txt(key) + " " + RowName("dropStageInfos", s);
            EXPECT_TRUE(stages.insert(stage.stage).second) << where << ": stage listed twice";
            EXPECT_GE(stage.stage, 1) << where;
            // The bound is exclusive: with a maxStage of 31 the stages may run from 1 to 30. The
            // achievement test below draws the line at the same place.
            EXPECT_LT(stage.stage, StageCount(chapter)) << where;
            EXPECT_GE(stage.loopCount, 1) << where;
            // Starts anew for each stage, because the ratios share one hundred within a stage and
            // not across the table.
            float total = 0;
            for (size_t d = 0; d < stage.dropInfos.size(); ++d) {
                const DropInfo& drop = stage.dropInfos[d];
                const std::string at = where + "." + RowName("dropInfos", d);
                // Identifiers are written by name, never as numbers.
                EXPECT_TRUE(json["dropStageInfos"][s]["dropInfos"][d]["dropItemID"].is_string()) << at;
                EXPECT_GT(drop.dropRatio, 0.0f) << at;
                total += drop.dropRatio;
                // A count of 1 is enough, as the point is whether the identifier can be made into
                // an item at all.
                MakeItem(drop.dropItemID, 1, at);
            }
            // The ratios are percentages and the remainder is the chance of no drop: 40 and 35 add
            // up to 75 and leave 25. A sum of exactly 100 fails too.
            EXPECT_LT(total, 100.0f) << where << ": no room left for no drop";
        }
    }
}

// Runs the same checks over six tables, part draws and pilot draws alike, since both use the same
// row type. What differs per table is held in the array: whether its items must be parts, and the
// lowest rarity a part may have.
TEST_F(ContentTest, GachaTablesGiveRealItemsAtOddsThatAddUp) {
    // A list kept by hand: a pilot added to the draws must be added here as well, or its rows
    // fail.
    const std::set<std::string> pilots = {"Juin", "Katie", "Braken", "Lean", "Rabbit", "Nana"};
    const struct {
        std::string key;
        bool parts;
        // Read for part tables alone; the pilot tables carry a value just to fill the field.
        RoboPartRarity atLeast;
    } tables[] = {
        {"GachaNormalPart_0.3", true, RoboPartRarity::Normal},
        {"GachaRarePart_0.3", true, RoboPartRarity::High},
        {"GachaPartGuaranteed_0.3", true, RoboPartRarity::Epic},
        {"GachaNormalPilot_0.3", false, RoboPartRarity::Normal},
        {"GachaRarePilot_0.3", false, RoboPartRarity::Normal},
        {"GachaPilotGuaranteed_0.3", false, RoboPartRarity::Normal},
    };
    for (const auto& t : tables) {
        // The JSON is kept beside the rows so that the loop can look at the same entry in both by
        // index.
        const engine::Json json = GameData(t.key);
        const auto rows = GameDataRows<GachaPart>(t.key);
        ASSERT_FALSE(rows.empty()) << Txt(t.key);
        double total = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string where = Txt(t.key) + " " + RowName("", i) + " " + NameOf(rows[i].itemID);
            EXPECT_TRUE(json[i]["itemID"].is_string()) << where << ": identifiers are written by name";
            EXPECT_GT(rows[i].percent, 0.0f) << where;
            EXPECT_GT(rows[i].count, 0) << where;
            total += rows[i].percent;
            const auto item = MakeItem(rows[i].itemID, rows[i].count, where);
            // MakeItem has already recorded the failure, so the row is skipped to keep the checks
            // below from following a null pointer. Its percent is already in the total.
            if (!item) continue;
            if (t.parts) {
                // An assertion, because the next line takes the item as a RoboPart and follows the
                // result without a null check.
                ASSERT_EQ(item->itemType, ItemType::RoboPart) << where;
                // Compares the enum values as numbers, which relies on the rarities being declared
                // from lowest to highest.
                EXPECT_GE(static_cast<int>(item->Get<RoboPart>()->GetRoboPartRarity()),
                          static_cast<int>(t.atLeast))
                    << where;
            } else {
                // Pilot draws give resumes and cards of pilots the player can fly.
                const ItemOption* pilot = item->FindOptionKey(ItemOptionKey::PilotName);
                // Must end the test when the option is absent, since the next line reads its text
                // through this pointer.
                ASSERT_NE(pilot, nullptr) << where;
                EXPECT_EQ(pilots.count(pilot->ValueStr), 1u) << where;
            }
        }
        // A pick draws up to 100: what the odds leave short goes to the last row, rows past 100 never come.
        EXPECT_GE(total, 99.0) << Txt(t.key);
        // The small margin above 100 takes up rounding: the percentages are stored as floats, and
        // their sum can land slightly over even when the written numbers add up exactly.
        EXPECT_LE(total, 100.0001) << Txt(t.key);
    }
}

// Gathers the ignored, coloured and rewarded achievements by type, then walks the enum and checks
// that the three agree with each other and with the chapter table. The notices are checked after
// that and share no data with the achievements.
TEST_F(ContentTest, AchievementRewardsAndNoticesCoverWhatTheScreensShow) {
    std::set<AchievementsType> ignored;
    for (const IgnoreAchievement& row : Player().AchievementsInfos->ignoreAchievements)
        ignored.insert(row.typeName);
    std::map<AchievementsType, int> colours;
    for (const ColorAchievement& row : Player().AchievementsInfos->colorAchievements) {
        EXPECT_TRUE(colours.emplace(row.typeName, row.colorIdx).second)
            << NameOf(row.typeName) << " coloured twice";
        EXPECT_GE(row.colorIdx, 0) << NameOf(row.typeName);
    }
    // The map below keeps pointers into this vector, so no row may be added or removed once it is
    // being filled.
    auto rewards = GameDataRows<AchievementsData>("Achievements_0.1");
    std::map<AchievementsType, AchievementsData*> byType;
    for (size_t i = 0; i < rewards.size(); ++i) {
        AchievementsType type{};
        // Going on after an unknown name would file the row under the enum's zero value, and a
        // later check would then blame the wrong achievement.
        ASSERT_TRUE(engine::ParseEnum(rewards[i].Type, type))
            << Txt("Achievements_0.1") << " " << RowName("", i);
        EXPECT_TRUE(byType.emplace(type, &rewards[i]).second) << rewards[i].Type << " listed twice";
    }
    for (const auto& [name, type] : EnumEntries(AchievementsType{})) {
        const int value = static_cast<int>(type);
        // Two ranges of values are checked, up to 95 and from 300 to 379. An achievement numbered
        // 96 to 299, or 380 and above, is passed over, so a new one there gets no check until the
        // condition is widened.
        if (!(value <= 95 || (value >= 300 && value <= 379))) {
            continue;
        }
        // Stage and chapter clears beyond the content are left out; all others are shown.
        int chapter = 0, stage = 0;
        // The order of the conditions matters: StageCount indexes the chapter list, so it may run
        // only once the name has parsed and the chapter is known to exist. With a maxStage of 31,
        // stage 30 is within the content and stage 31 beyond. A chapter clear has stage 0, so in
        // practice its chapter number decides.
        const bool beyond =
            ParseClear(name, chapter, stage) && (chapter > LastChapter() || stage >= StageCount(chapter));
        // Works both ways: an achievement beyond the content must be ignored, and one within it
        // must not be.
        EXPECT_EQ(ignored.count(type) == 1, beyond) << name;
        // The backend pays every achievement from its row, so even those the screen leaves out have one.
        ASSERT_EQ(byType.count(type), 1u) << Txt("Achievements_0.1") << ": no reward for " << name;
        // Those left out of the screen need a reward row but no colour, and their items are not
        // looked at.
        if (beyond) continue;
        EXPECT_EQ(colours.count(type), 1u) << name << " has no colour";
        const auto& items = byType[type]->GetRewardItems();
        EXPECT_FALSE(items.empty()) << name;
        for (const auto& item : items) {
            EXPECT_NE(item, nullptr) << name;
        }
    }

    const engine::Json notices = GameData("UI_NoticeText");
    ASSERT_TRUE(notices.is_array());
    ASSERT_FALSE(notices.empty());
    int newest = 0;
    const char* const languages[] = {"korean",  "english", "japanese", "indonesia", "taiwan",
                                     "germany", "france",  "spain",    "thailand",  "portugal",
                                     "china",   "vietnam", "italy",    "russia",    "netherlands",
                                     "sweden",  "poland",  "norway",   "turkey"};
    for (size_t i = 0; i < notices.size(); ++i) {
        const engine::Json& row = notices[i];
        const std::string where = Txt("UI_NoticeText") + " " + RowName("", i);
        ASSERT_TRUE(row.contains("idx") && row["idx"].is_number_integer()) << where;
        // Takes the highest idx rather than that of the first or last row, so the notices may be
        // listed in any order.
        newest = std::max(newest, row["idx"].get<int>());
        EXPECT_TRUE(row.contains("dateText") && row["dateText"].is_string()) << where;
        for (const char* language : languages) {
            ASSERT_TRUE(row.contains(language) && row[language].is_string()) << where << "." << language;
            // The cell is a string that itself holds JSON, hence the second parse. Exceptions are
            // turned off, so text that does not parse gives a discarded value, which the object
            // check below reports.
            const engine::Json text = engine::Json::parse(row[language].get<std::string>(), nullptr, false);
            ASSERT_TRUE(text.is_object()) << where << "." << language << ": not a title and content";
            for (const char* part : {"title", "content"}) {
                // The default of an empty string makes an absent part fail in the same way as an
                // empty one.
                EXPECT_FALSE(text.value(part, "").empty()) << where << "." << language << "." << part;
            }
        }
    }
    // The patch-note dot points at a notice the screen lists.
    EXPECT_EQ(GameData("PatchNoteIdx"), newest);
}

// Follows each product from the shop's table to the catalogue and, by how it is paid, on to the
// store or the desktop price list. The catalogue and store ids that are used without a product row
// are checked first, and the ranked shop, which has its own keys, last.
TEST_F(ContentTest, ProductsAreSoldWhereTheyPointAndGiveWhatTheySay) {
    const backend::Catalog* catalog = Backend().FindCatalog(RoboStatic::ItemCatalogVersion);
    const backend::Store* store = Backend().FindStore(RoboStatic::ItemStoreVersion);
    ASSERT_NE(catalog, nullptr);
    ASSERT_NE(store, nullptr);
    for (const char* kind : {"RoboPart", "Pilot"}) {
        ASSERT_NE(catalog->Find(kind), nullptr) << kind;
        EXPECT_EQ(catalog->Find(kind)->ItemClass, kind);
    }
    // Every usable item read back from the inventory is a catalogue item of its own class.
    const std::set<std::string> notUseItems = {"RoboPart", "Pilot", "Package", "Package_Part",
                                               "Package_Pilot"};
    for (const DropUseItemInfo& row : Player().DropItemInfo->Entities_UseItems) {
        const backend::CatalogItem* item = catalog->Find(NameOf(row.itemID));
        ASSERT_NE(item, nullptr) << "catalogs/ver_0.1.json: no item " << NameOf(row.itemID);
        // The listed classes are those that are not usable items, so an entry of one of them here
        // means the identifier leads to the wrong kind of catalogue item.
        EXPECT_EQ(notUseItems.count(item->ItemClass), 0u) << NameOf(row.itemID);
    }
    // The shop's draws buy these store items: plain ids for core, key ids for keys, ad ids for an ad.
    for (const char* draw : {"GachaNormalPart", "GachaRarePart", "GachaNormalPilot", "GachaRarePilot"}) {
        // The two loops give four ids per draw: "GachaRarePart", "GachaRarePart_Key",
        // "GachaRarePartPack" and "GachaRarePartPack_Key", sixteen in all.
        for (const std::string pack : {"", "Pack"}) {
            for (const std::string paid : {"", "_Key"}) {
                EXPECT_NE(store->Find(draw + pack + paid), nullptr)
                    << "stores/ver_0.1.json: no " << draw + pack + paid;
            }
        }
    }
    for (const char* ad : {"GachaNormalPart_Admob", "GachaNormalPilot_Admob"}) {
        EXPECT_NE(store->Find(ad), nullptr) << ad;
    }
    for (const char* platform : {"hangar", "battlepass_1"}) {
        EXPECT_NE(catalog->Find(platform), nullptr) << "catalogs/ver_0.1.json: no " << platform;
    }

    // The desktop platform store sells the real-money products, each at the price the shop shows.
    const engine::Json desktopPrices =
        ReadJsonFile(ContentRoot() / "platform" / "store_prices.json")["PricesInCents"];
    // Only the ids matter in this loop. The prices are compared further down, from the side of the
    // product rows.
    for (const auto& [id, cents] : desktopPrices.items()) {
        const backend::CatalogItem* item = catalog->Find(id);
        ASSERT_NE(item, nullptr) << "platform/store_prices.json: " << id << " is not in the catalogue";
        EXPECT_EQ(std::set<std::string>({"Package", "PartSet", "Subscription"}).count(item->ItemClass), 1u)
            << id;
    }

    std::map<Productkey, const ProductElement*> products;
    const auto& rows = Player().Total_Product->Entities_ProductElements;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ProductElement& row = rows[i];
        const std::string where =
            "Total_Product.json " + RowName("Entities_ProductElements", i) + " " + NameOf(row.productKey);
        EXPECT_NE(row.productKey, Productkey::None) << where;
        EXPECT_TRUE(products.emplace(row.productKey, &row).second) << where << ": listed twice";
        EXPECT_GT(row.value, 0) << where;
        // The last argument allows an empty cell, since a product may give just its value. Any
        // pairs that are written must still make items.
        ExpectItemCounts(row.result_json, where + ".result_json", false);
        const backend::CatalogItem* item = catalog->Find(row.storeId);
        ASSERT_NE(item, nullptr) << where << ": no catalogue item \"" << row.storeId << "\"";
        switch (row.payType) {
            case PayType::Core: {
                const backend::StoreItem* sold = store->Find(row.storeId);
                ASSERT_NE(sold, nullptr) << where << ": not in the store";
                // Ensures the currency is present before the next line reads it with at(), which
                // throws for a missing key.
                ASSERT_EQ(sold->VirtualCurrencyPrices.count("CO"), 1u) << where << ": not sold for core";
                EXPECT_EQ(sold->VirtualCurrencyPrices.at("CO"), row.payValue)
                    << where << ": the shop shows another price";
                break;
            }
            case PayType::Currency:
                EXPECT_EQ(
                    std::set<std::string>({"Package", "PartSet", "Subscription"}).count(item->ItemClass), 1u)
                    << where;
                // The texts are compared as they are, so the same items in another order or with
                // other spacing count as a difference.
                EXPECT_EQ(item->CustomData, row.result_json) << where << ": grants other items than it shows";
                // A product absent from the price file yields -1, which does not match a real
                // price and so fails here. The default is 64 bits wide because the value comes
                // back in the default's type.
                EXPECT_EQ(desktopPrices.value(row.storeId, int64_t{-1}), row.payValue)
                    << where << ": the desktop store charges another price";
                break;
            case PayType::AD:
                EXPECT_NE(store->Find(row.storeId), nullptr) << where;
                break;
            default:
                ADD_FAILURE() << where << ": not paid at all";
        }
        // Bundled currencies are what the product says it gives.
        if (row.productType == ProductValue::Gold) {
            EXPECT_EQ(item->BundledCurrencies.at("GD"), row.value) << where;
        }
        if (row.productType == ProductValue::Battery) {
            // The catalogue counts batteries in bundles of batteryPassValue, while the row states
            // the full amount. With a pass value of 5, a row worth 20 needs a bundled "BA" of 4.
            EXPECT_EQ(item->BundledCurrencies.at("BA") * RoboStatic::batteryPassValue, row.value) << where;
        }
        if (item->ItemClass == "Package_Pilot") {
            const engine::Json data = engine::Json::parse(item->CustomData, nullptr, false);
            ASSERT_TRUE(data.is_object()) << where;
            EXPECT_NE(Player().PilotInfos->FindPilotInfo(data.value("PilotName", "")), nullptr) << where;
            // A row that names no pilot package is not compared; the catalogue's pilot must then
            // merely exist.
            if (!row.GetPilotPackage().empty()) {
                EXPECT_EQ(data.value("PilotName", ""), row.GetPilotPackage()) << where;
            }
        }
        if (item->ItemClass == "Package" || item->ItemClass == "Package_Part")
            ExpectItemCounts(item->CustomData, where + " catalogue CustomData");
    }
    // A core slot sells its first-purchase row until it is owned; the battery popup needs its two rows.
    for (const auto& [key, row] : products) {
        const std::string name = NameOf(key);
        // Rows that already end in "_Only" are skipped, or they would be asked for a second row
        // with the suffix doubled.
        if (name.starts_with("Core_") && !name.ends_with("_Only")) {
            Productkey only{};
            // Two things must hold, in this order: the longer name is a known key, and the product
            // table has a row for it. The map is not consulted with a key that failed to parse.
            EXPECT_TRUE(engine::ParseEnum(name + "_Only", only) && products.count(only))
                << name << " has no _Only row";
        }
    }
    for (Productkey key : {Productkey::Battey_2, Productkey::Battey_1_Admob}) {
        EXPECT_EQ(products.count(key), 1u) << NameOf(key);
    }
    for (const backend::StoreItem& item : store->Items) {
        for (const auto& [code, price] : item.VirtualCurrencyPrices)
            if (!item.ItemId.ends_with("_Admob")) {
                // Items whose id ends in "_Admob" are exempt, as they are paid for by watching an
                // ad and may carry a price of zero.
                EXPECT_GT(price, 0) << "stores/ver_0.1.json " << item.ItemId << " " << code;
            }
    }

    // The ranked shop: one price per offered product key.
    std::set<int> keys;
    for (const RankingShop_Product& row : Player().GlobalBattleShop_Product->Entities_ProductElements) {
        EXPECT_TRUE(keys.insert(row.productKey).second)
            << "ranked product " << row.productKey << " listed twice";
        EXPECT_GT(row.rCoin, 0) << row.productKey;
    }
    // Keys 2 to 15 and 19 to 27 must have a price, 23 in all; 16 to 18 are not required.
    for (int key = 2; key <= 27; ++key)
        if (key <= 15 || key >= 19) {
            EXPECT_EQ(keys.count(key), 1u) << "ranked product " << key << " has no price";
        }
}

// The server's bounds on what a client may ask for follow from the game's own rewards (the derivation is in
// backend/functions/README.md); a change of the tables that passes a bound shows here.
TEST_F(ContentTest, TheEconomysLimitsFollowTheGamesRewards) {
    const backend::EconomyLimits& limits = Backend().Limits;
    ASSERT_TRUE(limits.Bounded);
    const C_User_00_UserLevel& levels = *Player().UserLevelInfos;
    // Uses the last row and not the largest value, so the level that needs the most experience
    // must stay at the end of the table.
    EXPECT_EQ(limits.ExperienceTotalMax, levels.Entities_NeedExp.back().need_exp);
    int stageMax = 0;
    for (const UserLevel_StageExp& row : levels.Entities_Exp) {
        // The highest value across all rows and the eight chapter columns. A column for a further
        // chapter has to be added to this list to count.
        stageMax = std::max({stageMax, row.chapter1, row.chapter2, row.chapter3, row.chapter4, row.chapter5,
                             row.chapter6, row.chapter7, row.chapter8});
    }
    EXPECT_EQ(limits.StageClearExperienceMax, stageMax);
    int paperExperience = 0;
    int paperGold = 0;
    for (const UserLevel_Info& row : levels.Entities_UserLevelInfo) {
        // The two maxima are taken separately and may come from different rows: 100 experience
        // with 50 gold and 80 with 70 give bounds of 100 and 70.
        paperExperience = std::max(paperExperience, row.userExp);
        paperGold = std::max(paperGold, row.gold);
    }
    EXPECT_EQ(limits.PaperExperienceMax, paperExperience);
    EXPECT_EQ(limits.PaperGoldMax, paperGold);
    // Adds up the rubies of the whole level track instead of taking the largest row, so the limit
    // has room for all of them in one call.
    const int levelTrack =
        std::accumulate(levels.Entities_UserRetain.begin(), levels.Entities_UserRetain.end(), 0,
                        [](int sum, const UserLevel_Retain& row) { return sum + row.ruby; });
    // The other single grant of cores is the management character's ad copy: one of its three slots.
    int cashCores = 0;
    for (const Cash_SpecialReward& row : Player().Total_Reward->cash_SpecicalReward)
        cashCores = std::max({cashCores, row.core1, row.core2, row.core3});
    // Keeps an empty or zeroed table from going unnoticed, since the maximum below would then
    // simply fall back to the level track.
    EXPECT_GT(cashCores, 0);
    // The limit must equal the larger of the two exactly: a track of 300 against a single slot of
    // 50 gives 300. A looser limit fails just as a tighter one does.
    EXPECT_EQ(limits.GrantLimit("CO")->PerCall, std::max(levelTrack, cashCores));
    for (const ProductElement& product : Player().Total_Product->Entities_ProductElements) {
        // Without this row the loop would compare nothing; the product test above is what requires
        // it to exist.
        if (product.productKey == Productkey::Battey_1_Admob) {
            EXPECT_EQ(limits.GrantLimit("BA")->PerCall, product.value / 5);
        }
    }
}

}  // namespace
}  // namespace korvane_test
