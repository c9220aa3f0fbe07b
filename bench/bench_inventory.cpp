// The inventory's hot lookups on the shipped tables: GetHasItems(RoboPart) over
// 2,000 owned items (the inventory screen's list, goal 0.5 ms) and
// SerializeItems of a 60-item run reward against 300 owned stacks (the grant
// payload, goal 0.1 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/math/random.h"
#include "game/account/player_info.h"

namespace {

using namespace Infos;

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
    engine::Ref<T> ref(table.get());
    owners.push_back(std::move(table));
    return ref;
}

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
    for (auto _ : state) benchmark::DoNotOptimize(PlayerInfo::Get().GetHasItems(ItemType::RoboPart));
    PlayerInfo::Get().hasItemList.clear();
}
BENCHMARK(BM_GetHasItems_2000)->Unit(benchmark::kMicrosecond);

void BM_SerializeItems_60_Against300Stacks(benchmark::State& state) {
    Inventory inventory;
    PlayerInfo& player = PlayerInfo::Get();
    OwnParts(240);
    // 60 owned stacks of the stackable items, the rest parts: 300 owned entries.
    const ItemID stackable[] = {ItemID::Itm_UP_N_Stamp, ItemID::Itm_UP_N_MemChip_WP,
                                ItemID::Itm_UP_N_MemChip_RH, ItemID::Itm_UP_N_MemChip_BD,
                                ItemID::Itm_UP_N_MemChip_LEG};
    for (int i = 0; i < 60; ++i) {
        auto stack = player.CreateDropItem(stackable[i % 5], 10);
        stack->instanceID = "stack-" + std::to_string(i);
        player.hasItemList.push_back(std::move(stack));
    }
    // A run's reward: 60 items of stacks, parts and gold.
    std::vector<std::shared_ptr<Item>> reward;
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

}  // namespace
