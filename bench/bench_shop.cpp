// The shop's layout on the shipped lobby: UIShop::ShowAfter over every slot of the lobby scene's shop with
// the shipped product table and store list (what each store load and each newer list costs, goal 2 ms).
// The platform store is left out: its prices are written by their own routines once it is ready.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/core/fields.h"
#include "engine/core/template.h"
#include "game/account/player_info.h"
#include "game/shop/ui_shop.h"

namespace {

std::filesystem::path Source() { return std::filesystem::path(__FILE__).parent_path().parent_path(); }

engine::Json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str());
}

struct ShopLayout {
    std::unique_ptr<Infos::Total_Product> table = std::make_unique<Infos::Total_Product>();
    std::unique_ptr<engine::Template> canvas;
    UIShop* shop = nullptr;

    ShopLayout() {
        // The built-in resources as the build packs them, texts included.
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvane-bench-shop";
        engine::Application::SetPaths(scratch / "data", scratch / "cache", KORVANE_BENCH_RESOURCES_DIR);
        if (!engine::LayerSettings::ApplyBuiltin()) std::abort();
        engine::Engine::Get().Reset();
        engine::LoadContext context("Total_Product");
        engine::LoadRecord(*table, ReadJson(Source() / "content/bundles/local/Datas/Local/Total_Product.json")["fields"],
                           context);
        Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
        player.Total_Product = table.get();
        player.user = std::make_unique<Infos::User>();
        player.iapManager = nullptr;
        const engine::Json scene = ReadJson(Source() / "content/builtin/Scenes/LobbyScene.scene.json");
        for (const engine::Json& object : scene["objects"])
            if (object.value("name", "") == "Canvas") canvas = engine::Template::FromJson(object, "LobbyScene Canvas");
        if (!canvas) std::abort();
        engine::SceneObject* copy = engine::Instantiate(*canvas);
        for (UIShop* found : copy->GetComponentsInChildren<UIShop>(true)) shop = found;
        if (!shop) std::abort();
        std::vector<backend::StoreItem> items;
        const engine::Json store = ReadJson(Source() / "content/backend/stores/ver_0.1.json");
        for (const engine::Json& item : store["Items"]) {
            backend::StoreItem made{item["ItemId"].get<std::string>(), {}};
            for (const auto& [code, price] : item["VirtualCurrencyPrices"].items()) made.VirtualCurrencyPrices[code] = price;
            items.push_back(made);
        }
        shop->storeItems = items;
    }
    // The copies go while the engine's own lists still stand.
    ~ShopLayout() { engine::Engine::Get().Reset(); }
};

void BM_ShopShowAfter(benchmark::State& state) {
    ShopLayout layout;
    for (auto _ : state) layout.shop->ShowAfter();
    state.counters["slots"] = static_cast<double>(layout.shop->shopSlotElements.size());
}
BENCHMARK(BM_ShopShowAfter)->Unit(benchmark::kMicrosecond);

}  // namespace
