// The account start-up of an existing account with 2,000 items and 50 pilots, on the in-process backend
// with the shipped backend content and tables: the combined read, the game-wide and read-only reads, the
// inventory turned into parts, use items and pilots, and the current part set. Target: 10 ms or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backend/client/backend_client.h"
#include "backend/client/in_process_transport.h"
#include "backend/functions/game_functions.h"
#include "backend/service/backend_service.h"
#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "game/account/player_info.h"
#include "game/framework/robo_resources.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs main-thread work until done holds, asleep while the backend's workers answer.
void Pump(const std::function<bool()>& done) {
    while (!done()) engine::MainThreadQueue::Main().WaitAndRunPending(std::chrono::milliseconds(100));
}

// Holds the backend, its signed-in client and a folder of their own for the whole run. Answers
// arrive as work on the main-thread queue, so each request made here has to be followed by a Pump,
// or its callback would never run.
struct Account {
    fs::path folder;
    std::shared_ptr<backend::BackendService> service;
    std::shared_ptr<backend::BackendClient> client;

    Account() {
        folder =
            fs::temp_directory_path() / ("korvane-bench-account-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        // The database starts empty in the temporary folder, while the content comes from the
        // source tree, so a run grants its items to a fresh account.
        backend::ServiceOptions options;
        options.databasePath = (folder / "backend.db").string();
        options.contentFolder = std::string(KORVANE_BENCH_SOURCE_DIR) + "/content/backend";
        service = std::make_shared<backend::BackendService>(options);
        backend::RegisterGameFunctions(service->Functions(), options.contentFolder);
        // Registered on top of the shipped functions, for the bench alone: it lets Fill hand a
        // whole list of items to the caller in one request.
        service->Functions().Register("BenchGrant", [](backend::ServerFunctionContext& context) {
            std::vector<backend::ItemGrant> grants = context.Argument().at("ItemGrants");
            // Fill leaves PlayerId empty because it doesn't know the id; the caller's own id is
            // put in here before the grant.
            for (backend::ItemGrant& grant : grants) grant.PlayerId = context.PlayerId();
            context.GrantItems("ver_0.1", grants);
            return json();
        });
        client = std::make_shared<backend::BackendClient>(
            std::make_shared<backend::InProcessTransport>(service), engine::MainThreadQueue::Main(), 4);
        // The callback writes to this local by reference, so the constructor must not go on until
        // Pump has seen it set.
        bool signedIn = false;
        client->SignInWithDeviceId(
            "bench-device", true, [&](const backend::SignInResult&) { signedIn = true; },
            [](const backend::BackendError&) { std::abort(); });
        Pump([&] { return signedIn; });
        // Fill calls server functions as the signed-in player, so it has to come after the sign-in
        // has been answered.
        Fill();
    }
    // The client goes first and the service next, so this object has let go of both before the
    // folder with the database is removed. The error-code form of remove_all keeps a failed
    // removal from throwing out of the destructor.
    ~Account() {
        client.reset();
        service.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Turns the asynchronous call into a blocking one: it sends the request, then pumps the main
    // thread until the answer sets the flag. A failure ends the program, since timings on a
    // half-filled account would mean nothing.
    void Call(const std::string& function, const json& argument) {
        bool answered = false;
        client->CallServerFunction(
            function, nlohmann::ordered_json(argument), false,
            [&](const backend::FunctionResult& result) {
                // A function that ran but failed still arrives through the success callback, so it
                // is checked here as well as in the error callback below.
                if (result.Failed()) std::abort();
                answered = true;
            },
            [](const backend::BackendError&) { std::abort(); });
        Pump([&] { return answered; });
    }

    // 1,900 parts of every kind and rarity, 100 stacks of use items and 50 pilots; a part set of six.
    void Fill() {
        static const char* const parts[] = {"Cha_AL_Mark01", "Leg_Soul"};
        static const char* const pilots[] = {"Juin", "Katie", "Rabbit", "Braken", "Edwin", "Lean", "Nana"};
        json grants = json::array();
        // The part name repeats every 2 items and the rank every 5, so all ten pairs come round
        // every 10 items, 190 times each. Item 7, for example, is "Leg_Soul" with rank 2.
        for (int i = 0; i < 1900; ++i)
            grants.push_back({{"PlayerId", ""},
                              {"ItemId", "RoboPart"},
                              {"Annotation", parts[i % 2]},
                              {"Data",
                               {{"ItemName", parts[i % 2]},
                                {"PartRank", std::to_string(i % 5)},
                                {"ItemLevel", "3"},
                                {"IsMark", "False"},
                                {"ItemOptions", R"([{"k":101,"v":12},{"k":102,"v":3}])"}}}});
        for (int i = 0; i < 100; ++i)
            grants.push_back({{"PlayerId", ""},
                              {"ItemId", "Itm_UP_N_Stamp"},
                              {"Annotation", "Stamp"},
                              {"Data", {{"IsMark", "False"}, {"ItemValue", "5"}}}});
        // Seven names over 50 pilots: the first name is used 8 times and the others 7.
        for (int i = 0; i < 50; ++i)
            grants.push_back({{"PlayerId", ""},
                              {"ItemId", "Pilot"},
                              {"Annotation", "Pilot"},
                              {"Data",
                               {{"PilotName", pilots[i % 7]},
                                {"PilotLevel", "30"},
                                {"PilotRank", "2"},
                                {"AbilityPoint", "1"},
                                {"AbilityLevel", "[1,2,3,4,5,6,7,8]"}}}});
        // Sends the 2,050 grants in batches of 250, which makes nine calls. The last starts at
        // 2,000, where min cuts its end to 2,050, and so carries just the 50 pilots.
        for (size_t start = 0; start < grants.size(); start += 250) {
            json batch = json::array();
            for (size_t i = start; i < std::min(grants.size(), start + 250); ++i) batch.push_back(grants[i]);
            Call("BenchGrant", {{"ItemGrants", batch}});
        }
        Call("InitNewUser", {{"Nickname", "Bench"}, {"Language", 1}, {"PartSetList", "[]"}});
    }
};

void BM_ExistingAccountStartUp(benchmark::State& state) {
    // Messages below warning stay off stderr, so that writing them doesn't add to the measured
    // time.
    engine::Debug::SetStderrLevel(engine::LogLevel::Warning);
    // The library may call this function several times while it looks for an iteration count. The
    // statics keep the costly account and bundle from being built again on each call.
    static Account account;
    static bool loaded = [] {
        const fs::path local =
            fs::path(KORVANE_BENCH_PATCH_DIR) / "Korvane" / "Patches_0.4" / "Android" / "local";
        RoboResources::SetBundle("local", engine::AssetBundle::LoadFromFile(local));
        return true;
    }();
    (void)loaded;
    engine::Engine::Get().Reset();
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    player.LoadLocalFile();
    player.backendClient = account.client;
    // Keeps the count of the last iteration for the report; the lists themselves are emptied
    // before the loop ends.
    size_t owned = 0;
    for (auto _ : state) {
        bool ready = false;
        // The timed part runs from this request to its completion callback, with the main-thread
        // work done by Pump in between.
        player.UpdateUserData(account.client->PlayerId(), [&] { ready = true; });
        Pump([&] { return ready; });
        owned = player.hasItemList.size() + player.hasPilotList.size();
        // Emptying the lists is left out of the timing. It makes each iteration build the
        // inventory from nothing, as a start-up does, rather than on top of the items from the one
        // before.
        state.PauseTiming();
        player.hasItemList.clear();
        player.hasPilotList.clear();
        player.hasPackageList.clear();
        state.ResumeTiming();
    }
    state.counters["owned"] = static_cast<double>(owned);
}
BENCHMARK(BM_ExistingAccountStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
