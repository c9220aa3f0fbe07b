// The server's reading of the game's tables against the game's own: the yields the backend pays for a
// decomposition equal C_Decomposition::GetDecompositionInfo for every rarity, part type and level, and for
// every resume and ID card; the option keys and the pilot items it reads are the game's.
#include <gtest/gtest.h>

#include <map>

#include "account_fixture.h"
#include "backend/functions/game_functions.h"
#include "backend/functions/part_tables.h"
#include "game/data/item_manager.h"
#include "game/data/table_support.h"

namespace korvane_test {
namespace {

using namespace Infos;
using nlohmann::json;

// Loads the same shipped JSON tables twice: SetUp puts them into the game's Player() through
// SetTable and into the backend's PartTables through LoadPartTables. The first test asks both
// sides what an item decomposes into and compares the answers as maps from item identifier to
// count. The second parses the backend's names with the game's enums and compares the results.
// SetUp must run first, since items are built from the loaded tables; no test calls a backend
// function over the client.
class ServerTablesTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        LoadShipped(Player().RoboPartInfos, "RoboPartInfos");
        LoadShipped(Player().OptionInfos, "A_Parts_06_Option");
        LoadShipped(Player().UseitemInfos, "UseitemInfos");
        LoadShipped(Player().DropItemInfo, "D_DropItemInfo");
        LoadShipped(Player().UpgradeCostInfos, "C_User_01_UpgradeCost");
        LoadShipped(Player().DecompositionInfos, "C_Decomposition");
        tables = backend::LoadPartTables(
            (SourceTree() / "content" / "bundles" / "local" / "Datas" / "Local").string());
    }
    // The game's tables are read from the text of the file's "fields" value, so that part is cut
    // out and dumped again before it reaches SetTable.
    template <class T>
    static void LoadShipped(engine::Ref<T>& table, const char* name) {
        const auto file = SourceTree() / "content" / "bundles" / "local" / "Datas" / "Local" /
                          (std::string(name) + ".json");
        SetTable(table, json::parse(ReadFile(file))["fields"].dump(), name);
    }
    // The game's yields as {item identifier: count}.
    static std::map<std::string, int64_t> GameYields(const Item& item) {
        // A new key starts at zero, so yields listed in several entries of one item add up, and
        // neither order nor splitting affects the comparison.
        std::map<std::string, int64_t> yields;
        for (const auto& yielded : Player().DecompositionInfos->GetDecompositionInfo(item))
            yields[Infos::NameOf(yielded->Get<UseItem>()->ItemID)] += yielded->itemValue;
        return yields;
    }
    // Folds the backend's lines the same way as GameYields: two lines of 10 of one item compare
    // equal to one line of 20.
    static std::map<std::string, int64_t> ServerYields(const backend::RewardLines& lines) {
        std::map<std::string, int64_t> yields;
        for (const auto& [itemId, count] : lines) yields[itemId] += count;
        return yields;
    }

    backend::PartTables tables;
};

TEST_F(ServerTablesTest, TheServersYieldsAreTheGamesForEveryRarityTypeAndLevel) {
    // One model of each part type.
    std::map<std::string, RoboPartInfo*> models;
    // emplace keeps the first model met for a type and ignores later ones. The pointers lead into
    // the loaded table, which stays unchanged during the test.
    for (RoboPartInfo& info : Player().RoboPartInfos->roboPart_Infos)
        models.emplace(Infos::NameOf(info.partType), &info);
    ASSERT_GE(models.size(), 5u);
    // Each upgrade row leads from one level to the next, so there is one level more than rows: 9
    // rows would mean levels 1 to 10.
    const size_t levels = tables.partUpgrades.size() + 1;
    for (const auto& [type, info] : models) {
        for (int rank = 0; rank <= backend::kLegendRank; ++rank) {
            for (size_t level = 1; level <= levels; ++level) {
                const auto part = ItemManager::RoboPart_Response(false, info, rank, {}, static_cast<int>(level), "p");
                ASSERT_TRUE(part);
                EXPECT_EQ(ServerYields(backend::PartYields(tables, type, rank, static_cast<int>(level))),
                          GameYields(*part))
                    << type << " rank " << rank << " level " << level;
            }
        }
    }
    for (const auto& [itemId, pilotItem] : tables.pilotItems) {
        ItemID id = ItemID::none_drop;
        ASSERT_TRUE(engine::ParseEnum(itemId, id)) << itemId;
        const auto item = Player().CreateDropItem(id, 1);
        ASSERT_TRUE(item) << itemId;
        EXPECT_EQ(ServerYields(backend::PilotItemYields(tables, pilotItem)), GameYields(*item)) << itemId;
    }
}

TEST_F(ServerTablesTest, TheServerNamesPilotItemsAndOptionsAsTheGameDoes) {
    for (const auto& [itemId, pilotItem] : tables.pilotItems) {
        ItemID id = ItemID::none_drop;
        ASSERT_TRUE(engine::ParseEnum(itemId, id)) << itemId;
        const auto item = Player().CreateDropItem(id, 1);
        ASSERT_TRUE(item);
        const ItemOption* pilot = item->FindOptionKey(ItemOptionKey::PilotName);
        ASSERT_TRUE(pilot) << itemId;
        EXPECT_EQ(pilot->ValueStr, pilotItem.pilot) << itemId;
        // A resume has no rank to look a card up by, so the reverse lookup from rank and pilot to
        // item is made for ID cards alone.
        if (!pilotItem.resume) {
            EXPECT_EQ(ItemTool::GetIDCard(pilotItem.rank, pilotItem.pilot), id) << itemId;
        }
    }
    for (const backend::OptionRow& row : tables.commonOptions) {
        // The name is parsed with the game's enum and its number compared with the row's key, so a
        // renamed or renumbered option fails here.
        ItemOptionKey key{};
        ASSERT_TRUE(engine::ParseEnum(row.name, key)) << row.name;
        EXPECT_EQ(static_cast<int>(key), row.key) << row.name;
    }
    for (const auto& [type, rows] : tables.basicOptions) {
        for (const backend::OptionRow& row : rows) {
            ItemOptionKey key{};
            ASSERT_TRUE(engine::ParseEnum(row.name, key)) << row.name;
            EXPECT_EQ(static_cast<int>(key), row.key) << row.name;
        }
    }
}

}  // namespace
}  // namespace korvane_test
