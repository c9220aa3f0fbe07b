// The shop's heaviest server functions on the service itself with the shipped content and tables: a rare
// pack of ten the server draws ("PurchaseGacha": the tables read, ten picks, options rolled, the parts
// granted) and a decomposition of 25 parts ("DecompositionItems": ownership and part sets checked, yields
// computed and paid). Targets: 3 ms or less each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "backend/functions/game_functions.h"
#include "backend/service/backend_service.h"
#include "backend/service/clock.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Service {
    fs::path folder;
    std::shared_ptr<backend::TestClock> clock =
        std::make_shared<backend::TestClock>(std::chrono::sys_days(std::chrono::year(2026) / 3 / 10));
    std::unique_ptr<backend::BackendService> service;
    std::string ticket;

    Service() {
        folder = fs::temp_directory_path() / ("korvane-bench-gacha-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        // The item functions read the game's tables beside the backend's content, as shipped.
        const fs::path source(KORVANE_BENCH_SOURCE_DIR);
        for (const fs::path& part : {fs::path("content/backend"), fs::path("content/bundles/local/Datas/Local")}) {
            fs::create_directories((folder / part).parent_path());
            fs::copy(source / part, folder / part, fs::copy_options::recursive);
        }
        backend::ServiceOptions options;
        options.databasePath = (folder / "backend.db").string();
        options.contentFolder = (folder / "content" / "backend").string();
        options.clock = clock;
        service = std::make_unique<backend::BackendService>(options);
        backend::RegisterGameFunctions(service->Functions(), options.contentFolder);
        const auto signedIn =
            service->Handle("SignInWithDeviceId", "", json{{"DeviceId", "bench-gacha"}, {"CreateAccount", true}});
        if (signedIn.status != 200) std::abort();
        ticket = signedIn.body["data"]["SessionTicket"];
    }
    ~Service() {
        service.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    json Call(const std::string& function, const json& argument) {
        const auto answer =
            service->Handle("CallServerFunction", ticket, json{{"FunctionName", function}, {"FunctionArgument", argument}});
        if (answer.status != 200 || answer.body["data"].contains("Error")) std::abort();
        return answer.body["data"]["FunctionResult"];
    }
    // The instance ids of the player's parts.
    json OwnedParts() {
        const auto answer = service->Handle("ReadInventory", ticket, json::object());
        if (answer.status != 200) std::abort();
        json parts = json::array();
        for (const json& item : answer.body["data"]["Inventory"])
            if (item.value("ItemClass", "") == "RoboPart") parts.push_back(item["ItemInstanceId"]);
        return parts;
    }
    // Cores to pay with, in grants of at most what one free grant may give.
    void Cores(int64_t amount) {
        for (; amount > 0; amount -= 450) {
            Call("PushItems", json{{"CatalogVersion", "ver_0.1"}, {"ItemGrants", json::array()}, {"CoreNum", 450},
                                   {"GoldNum", 0}, {"PaperNum", 0}, {"Battery", 0}, {"PartKey_N", 0},
                                   {"PartKey_R", 0}, {"PilotKey_N", 0}, {"PilotKey_R", 0}, {"RankingTicket", 0},
                                   {"RankingCoin", 0}, {"UserLevel", 0}});
        }
    }
};

json RarePack() {
    return json{{"StoreVersion", "ver_0.1"}, {"ItemGrants", json::array()}, {"ItemIDs", json::object()},
                {"CoreNum", 0}, {"GoldNum", 0}, {"PaperNum", 0}, {"Battery", 0}, {"PartKey_N", 0},
                {"PartKey_R", 0}, {"PilotKey_N", 0}, {"PilotKey_R", 0}, {"RankingTicket", 0},
                {"RankingCoin", 0}, {"UserLevel", 0}, {"ProductId", "GachaRarePartPack"}, {"PayCode", "CO"}};
}

void BM_PurchaseGachaRarePack(benchmark::State& state) {
    Service bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Cores(900);
        state.ResumeTiming();
        bench.Call("PurchaseGacha", RarePack());
        // The drawn parts go again, so every draw meets an inventory of the same size.
        state.PauseTiming();
        bench.Call("DecompositionItems", json{{"RevokeList", bench.OwnedParts()}});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PurchaseGachaRarePack)->Unit(benchmark::kMillisecond);

void BM_DecompositionOf25Parts(benchmark::State& state) {
    Service bench;
    for (auto _ : state) {
        state.PauseTiming();
        // Rare packs until 25 parts are owned (a pack holds other items too); those 25 are decomposed.
        json parts = bench.OwnedParts();
        while (parts.size() < 25) {
            bench.Cores(900);
            bench.Call("PurchaseGacha", RarePack());
            parts = bench.OwnedParts();
        }
        parts.erase(parts.begin() + 25, parts.end());
        state.ResumeTiming();
        bench.Call("DecompositionItems", json{{"RevokeList", parts}});
    }
}
BENCHMARK(BM_DecompositionOf25Parts)->Unit(benchmark::kMillisecond);

}  // namespace
