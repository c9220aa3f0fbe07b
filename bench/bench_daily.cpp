// The start-of-day check every request of a signed-in player passes through, on the service itself with the
// shipped backend content: a read (the server time) without the game's functions, with them on a day the
// player has started already, and the first request of a new day, which starts it. Target: the check adds
// 20 us or less a request.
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

    explicit Service(bool gameFunctions) {
        folder =
            fs::temp_directory_path() / ("korvane-bench-daily-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        backend::ServiceOptions options;
        options.databasePath = (folder / "backend.db").string();
        options.contentFolder = std::string(KORVANE_BENCH_SOURCE_DIR) + "/content/backend";
        options.clock = clock;
        service = std::make_unique<backend::BackendService>(options);
        if (gameFunctions) backend::RegisterGameFunctions(service->Functions(), options.contentFolder);
        SignIn();
        Read();  // the day is started
    }
    void SignIn() {
        const auto signedIn = service->Handle("SignInWithDeviceId", "",
                                              json{{"DeviceId", "bench-daily"}, {"CreateAccount", true}});
        if (signedIn.status != 200) std::abort();
        ticket = signedIn.body["data"]["SessionTicket"];
    }
    ~Service() {
        service.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Read() {
        if (service->Handle("ReadServerTime", ticket, json::object()).status != 200) std::abort();
    }
};

void BM_RequestWithoutDayCheck(benchmark::State& state) {
    Service bench(false);
    for (auto _ : state) bench.Read();
}
BENCHMARK(BM_RequestWithoutDayCheck)->Unit(benchmark::kMicrosecond);

void BM_RequestWithDayCheck(benchmark::State& state) {
    Service bench(true);
    for (auto _ : state) bench.Read();
}
BENCHMARK(BM_RequestWithDayCheck)->Unit(benchmark::kMicrosecond);

// Every request falls on a new day: the check starts it (its write) before the read.
void BM_FirstRequestOfADay(benchmark::State& state) {
    Service bench(true);
    for (auto _ : state) {
        // A session lasts a day: the next day's sign-in is not what is measured.
        state.PauseTiming();
        bench.clock->Advance(std::chrono::hours(24));
        bench.SignIn();
        state.ResumeTiming();
        bench.Read();
    }
}
BENCHMARK(BM_FirstRequestOfADay)->Unit(benchmark::kMicrosecond);

}  // namespace
