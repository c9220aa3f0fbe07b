// The inventory's hot lookups on the shipped tables: GetHasItems(RoboPart) over
// 2,000 owned items (the inventory screen's list, goal 0.5 ms) and
// SerializeItems of a 60-item run reward against 300 owned stacks (the grant
// payload, goal 0.1 ms). The inventory screen over 2,000 owned parts in a 5 x 7
// grid of the shipped cell: one filter's grid built (sort, split, refill, layout;
// goal 2 ms) and the grid scrolled by one row (goal 0.2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/fields.h"
#include "engine/math/random.h"
#include "engine/ui/recycling_scroll_list.h"
#include "game/account/player_info.h"
#include "game/lobby/ui_inventory.h"
#include "game/ui/fill_parent.h"
#include "tests/support/stand_in_texts.h"

namespace {

using namespace Infos;

// Fills the PlayerInfo singleton with the shipped tables and generated items, then times lookups,
// grant payloads and the inventory grid on it. An Inventory has to exist before OwnParts runs,
// because the parts are made from the tables it loads. The owned list is shared by all the
// benchmarks through the singleton, so each one empties it when done. The tables are located from
// the path of this source file, so the benchmarks need the source tree's content folder.
std::filesystem::path TablesFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "content" / "bundles" / "local" /
           "Datas" / "Local";
}

// A shipped table read the way the bundle loader reads it; the owner keeps it
// alive for the run.
template <class T>
engine::Ref<T> Shipped(const char* name, std::vector<std::unique_ptr<engine::Object>>& owners) {
    std::ifstream in(TablesFolder() / (std::string(name) + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    auto table = std::make_unique<T>();
    engine::LoadContext ctx(name);
    engine::LoadRecord(*table, engine::Json::parse(text.str())["fields"], ctx);
    // The ref is taken before the pointer is moved away. Moving the unique_ptr leaves the table at
    // the same address, so the ref stays good as long as the owners list holds it.
    engine::Ref<T> ref(table.get());
    owners.push_back(std::move(table));
    return ref;
}

// PlayerInfo gets only refs to the tables, which die with this object, so it must stay in scope
// while items are made or looked up. The next benchmark's Inventory points the refs at its own
// tables.
struct Inventory {
    std::vector<std::unique_ptr<engine::Object>> owners;
    Inventory() {
        PlayerInfo& player = PlayerInfo::Get();
        player.RoboPartInfos = Shipped<RoboPartInfos>("RoboPartInfos", owners);
        player.OptionInfos = Shipped<A_Parts_06_Option>("A_Parts_06_Option", owners);
        player.UseitemInfos = Shipped<UseItemInfos>("UseitemInfos", owners);
        player.DropItemInfo = Shipped<D_DropItemInfo>("D_DropItemInfo", owners);
        player.hasItemList.clear();
    }
};

// Parts of every drop row in turn, with ids, up to `count`.
void OwnParts(size_t count) {
    PlayerInfo& player = PlayerInfo::Get();
    const auto& rows = player.DropItemInfo->Entities_RoboParts;
    // The loop is bounded by the list's size, not by i, because a row may yield no part. Such a
    // row is passed over and its number is missing from the ids: if i = 3 gives nothing, part-2 is
    // followed by part-4. At least one row must yield a part, or the loop would not end.
    for (size_t i = 0; player.hasItemList.size() < count; ++i) {
        const DropRoboPartInfo& row = rows[i % rows.size()];
        auto part =
            ItemManager::RoboPart_Response(false, player.RoboPartInfos->FindRoboPartData(row.model),
                                           static_cast<int>(row.rank), {}, 1, "part-" + std::to_string(i));
        if (part) player.hasItemList.push_back(std::move(part));
    }
}

void BM_GetHasItems_2000(benchmark::State& state) {
    Inventory inventory;
    OwnParts(2000);
    // The list holds nothing but parts, so the result is as long as the list itself, the largest
    // for this number of items.
    for (auto _ : state) benchmark::DoNotOptimize(PlayerInfo::Get().GetHasItems(ItemType::RoboPart));
    PlayerInfo::Get().hasItemList.clear();
}
BENCHMARK(BM_GetHasItems_2000)->Unit(benchmark::kMicrosecond);

void BM_SerializeItems_60_Against300Stacks(benchmark::State& state) {
    Inventory inventory;
    PlayerInfo& player = PlayerInfo::Get();
    // OwnParts counts every entry in the list, so it has to run before the stacks are added; after
    // them, 240 would mean only 180 parts.
    OwnParts(240);
    // 60 owned stacks of the stackable items, the rest parts: 300 owned entries.
    const ItemID stackable[] = {ItemID::Itm_UP_N_Stamp, ItemID::Itm_UP_N_MemChip_WP,
                                ItemID::Itm_UP_N_MemChip_RH, ItemID::Itm_UP_N_MemChip_BD,
                                ItemID::Itm_UP_N_MemChip_LEG};
    // The five kinds repeat, giving 12 stacks of each, told apart only by their instance ids.
    for (int i = 0; i < 60; ++i) {
        auto stack = player.CreateDropItem(stackable[i % 5], 10);
        stack->instanceID = "stack-" + std::to_string(i);
        player.hasItemList.push_back(std::move(stack));
    }
    // A run's reward: 60 items of stacks, parts and gold.
    std::vector<std::shared_ptr<Item>> reward;
    // Each branch gets 20 items. As 3 and 5 share no factor, the stackable branch still reaches
    // all five kinds: i = 1, 4, 7, 10, 13 picks 1, 4, 2, 0, 3.
    for (int i = 0; i < 60; ++i) {
        if (i % 3 == 0) {
            reward.push_back(player.CreateDropItem(ItemID::Itm_Wp_N_PGun, 1));
        } else if (i % 3 == 1) {
            reward.push_back(player.CreateDropItem(stackable[i % 5], 1));
        } else {
            reward.push_back(player.CreateDropItem(ItemID::Value_ACC_N_Gold, 50));
        }
    }
    for (auto _ : state) {
        // A fresh list and empty outputs for each pass keep one pass's changes to them from
        // reaching the next. Only shared pointers are copied, so the items themselves are the same
        // in every pass, and this small copy is part of the measured time.
        std::vector<std::shared_ptr<Item>> items = reward;
        std::vector<backend::ItemGrant> grants;
        std::map<std::string, int> stacks;
        int64_t core, gold, paper, experience, battery, keyN, keyR, pilotN, pilotR, ticket, coin;
        player.SerializeItems(items, grants, stacks, core, gold, paper, experience, battery, keyN, keyR,
                              pilotN, pilotR, ticket, coin);
        benchmark::DoNotOptimize(grants);
    }
    PlayerInfo::Get().hasItemList.clear();
}
BENCHMARK(BM_SerializeItems_60_Against300Stacks)->Unit(benchmark::kMicrosecond);

// The screen as the lobby lays it out: the shipped cell template in a 5-column grid showing 7 rows.
UIInventory* InventoryScreen() {
    // The library may call a benchmark function several times while it settles the iteration
    // count, and the sort benchmark has eight arguments besides; the static makes the bundles and
    // texts load once for the process.
    static const bool loaded = [] {
        for (const char* bundle : {"ui", "local"})
            RoboResources::SetBundle(bundle, engine::AssetBundle::LoadFromFile(bench_support::PatchBundle(bundle)));
        korvane_test::GiveEveryItemAStandInText();
        return true;
    }();
    (void)loaded;
    engine::RectTransform* canvas = ui_support::CreateFilling("Canvas", nullptr);
    engine::SceneObject* root = ui_support::CreateFilling("Inventory", canvas)->sceneObject();
    // The root stays inactive until the grid is assigned, so the screen is complete when it is
    // activated.
    root->SetActive(false);
    auto* screen = root->AddComponent<UIInventory>();
    auto* cell = RoboResources::Load<engine::TemplateAsset>("UI/ItemElement_Inventory", "ui");
    if (!cell) std::abort();
    engine::SceneObject* cellTemplate = engine::Instantiate(cell->root(), root->transform());
    cellTemplate->SetActive(false);
    cellTemplate->GetComponent<ItemElement>()->uiParent = screen;
    auto* grid = ui_support::CreateFilling("Grid", root->transform())->sceneObject()->AddComponent<engine::RecyclingScrollList>();
    grid->cellTemplate = cellTemplate;
    grid->columns = 5;
    grid->cellSize = {180, 180};
    // Seven rows take 1260; stopping at 1259 keeps the lower edge inside the seventh row, short of
    // where an eighth would begin.
    grid->viewHeight = 7 * 180 - 1;
    screen->gridScrollList = grid;
    root->SetActive(true);
    return screen;
}

void BM_SetUpItemElement_2000Parts(benchmark::State& state) {
    Inventory inventory;
    UIInventory* screen = InventoryScreen();
    OwnParts(2000);
    // The argument comes from DenseRange(0, 7) below, which makes eight runs, one for each sort
    // value from 0 to 7. A change to the enum's values needs the range checked.
    const auto sort = static_cast<UIInventory::ItemSortType>(state.range(0));
    for (auto _ : state) screen->SetUpItemElement(UIInventory::ItemTab::RoboParts, sort, true, false, false, true);
    state.SetLabel(std::to_string(screen->CurrentItemList.size()) + " parts, " +
                   std::to_string(screen->gridScrollList->cells().size()) + " cells");
    // The screen's parent is the canvas InventoryScreen made, so the whole hierarchy goes,
    // including the cell template and the grid.
    engine::Destroy(screen->sceneObject()->transform()->parent()->sceneObject());
    PlayerInfo::Get().hasItemList.clear();
}
BENCHMARK(BM_SetUpItemElement_2000Parts)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_InventoryGridRowScrolled(benchmark::State& state) {
    Inventory inventory;
    UIInventory* screen = InventoryScreen();
    OwnParts(2000);
    // The grid is filled once outside the timing, as the scroll range depends on its content.
    screen->SetUpItemElement(UIInventory::ItemTab::RoboParts, UIInventory::ItemSortType::All, true, false, false, true);
    engine::RecyclingScrollList* grid = screen->gridScrollList.get();
    const float row = grid->cellSize.y + grid->spacing.y;
    float at = 0;
    for (auto _ : state) {
        // A step that would pass the end goes back to the top instead. With 400 rows of 180, no
        // spacing and a view of 1259, the range is 70,741: 393 steps reach 70,740 and the next
        // returns to 0, so about one pass in 394 is a long jump, not a single row.
        at = at + row > grid->maxScrollPosition() ? 0 : at + row;
        grid->SetScrollPosition(at);
    }
    engine::Destroy(screen->sceneObject()->transform()->parent()->sceneObject());
    PlayerInfo::Get().hasItemList.clear();
}
BENCHMARK(BM_InventoryGridRowScrolled)->Unit(benchmark::kMicrosecond);

}  // namespace
