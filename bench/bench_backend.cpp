// Backend throughput over HTTP on loopback: 1,000 player-data writes and 1,000 server-function calls from 8
// clients, each keeping 4 requests in flight. Reports requests per second and the latency percentiles.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/client/backend_client.h"
#include "backend/client/http_transport.h"
#include "backend/server/backend_http_server.h"
#include "backend/service/backend_service.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kClients = 8;
constexpr int kInFlightPerClient = 4;
constexpr int kWrites = 1000;
constexpr int kFunctionCalls = 1000;

class LoopbackBackend {
public:
    LoopbackBackend() {
        std::string pattern = (fs::temp_directory_path() / "korvane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        folder_ = pattern;
        backend::ServiceOptions options;
        options.databasePath = folder_ + "/bench.db";
        options.contentFolder =
            (fs::path(__FILE__).parent_path().parent_path() / "content" / "backend").string();
        service_ = std::make_shared<backend::BackendService>(options);
        // Stands for a typical game function: a currency change and a data write in one transaction.
        service_->Functions().Register("BenchReward", [](backend::ServerFunctionContext& context) {
            const int64_t gold = context.AddCurrency("GD", 10);
            context.SetPlayerData({{"LastReward", std::to_string(gold)}});
            return nlohmann::json{{"Balance", gold}};
        });
        server_ = std::make_unique<backend::BackendHttpServer>(service_, backend::HttpServerOptions{});
        std::string error;
        if (!server_->Start(error)) throw std::runtime_error(error);
        for (int i = 0; i < kClients; ++i) {
            auto client = std::make_unique<backend::BackendClient>(
                std::make_shared<backend::HttpTransport>(server_->Url()), queue_, kInFlightPerClient);
            bool done = false;
            client->SignInWithDeviceId(
                "bench-" + std::to_string(i), true, [&](const auto&) { done = true; },
                [&](const backend::BackendError& e) { throw std::runtime_error(e.ErrorReport()); });
            while (!done) queue_.RunPending();
            clients_.push_back(std::move(client));
        }
    }
    ~LoopbackBackend() {
        clients_.clear();
        server_.reset();
        service_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    engine::MainThreadQueue& Queue() { return queue_; }
    backend::BackendClient& Client(int i) { return *clients_[i]; }

private:
    std::string folder_;
    engine::MainThreadQueue queue_;
    std::shared_ptr<backend::BackendService> service_;
    std::unique_ptr<backend::BackendHttpServer> server_;
    std::vector<std::unique_ptr<backend::BackendClient>> clients_;
};

// One client's share of the run: alternates writes and function calls, sending the next as each answers.
struct ClientLoad {
    backend::BackendClient* client = nullptr;
    int writesLeft = 0;
    int callsLeft = 0;
    int sent = 0;
};

void BM_HttpWritesAndFunctionCalls(benchmark::State& state) {
    static LoopbackBackend backend;
    std::vector<double> latenciesMs;
    int failures = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<ClientLoad> loads(kClients);
        int outstanding = 0;
        for (int i = 0; i < kClients; ++i) {
            loads[i] = ClientLoad{&backend.Client(i), kWrites / kClients, kFunctionCalls / kClients, 0};
        }
        std::function<void(ClientLoad&)> sendNext = [&](ClientLoad& load) {
            const bool write = load.writesLeft > 0 && (load.sent % 2 == 0 || load.callsLeft == 0);
            if (!write && load.callsLeft == 0) return;
            ++outstanding;
            const auto start = Clock::now();
            const auto finished = [&, start, &load = load](bool ok) {
                latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                failures += !ok;
                --outstanding;
                sendNext(load);
            };
            if (write) {
                --load.writesLeft;
                load.client->WritePlayerData(
                    {{"Slot" + std::to_string(load.sent % 50), std::to_string(load.sent)}},
                    [finished] { finished(true); },
                    [finished](const backend::BackendError&) { finished(false); });
            } else {
                --load.callsLeft;
                load.client->CallServerFunction(
                    "BenchReward", std::nullopt, false,
                    [finished](const backend::FunctionResult& result) { finished(!result.Failed()); },
                    [finished](const backend::BackendError&) { finished(false); });
            }
            ++load.sent;
        };
        const auto begin = Clock::now();
        for (auto& load : loads) {
            for (int k = 0; k < kInFlightPerClient; ++k) sendNext(load);
        }
        while (outstanding > 0) {
            if (backend.Queue().RunPending() == 0) std::this_thread::yield();
        }
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto percentile = [&](double p) {
        return latenciesMs.empty() ? 0.0 : latenciesMs[static_cast<size_t>(p * (latenciesMs.size() - 1))];
    };
    state.counters["requests_per_second"] = static_cast<double>(latenciesMs.size()) / seconds;
    state.counters["p50_latency_ms"] = percentile(0.50);
    state.counters["p99_latency_ms"] = percentile(0.99);
    state.counters["failures"] = failures;
    state.SetItemsProcessed(static_cast<int64_t>(latenciesMs.size()));
}
BENCHMARK(BM_HttpWritesAndFunctionCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
