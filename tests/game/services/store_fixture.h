#pragma once
// The shop's whole purchase path on real parts: the shipped backend content (with one test product added to
// its catalogue and price list) in an in-process backend on a fresh database, the desktop store stand-in
// sharing that backend's platform secret, a signed-in player with a new record, and IAPMgr on the account's
// scene object. The lobby and the daily missions write down their calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/backend_client.h"
#include "backend/client/in_process_transport.h"
#include "backend/functions/game_functions.h"
#include "backend/service/backend_service.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "game/account/player_info.h"
#include "game/data/table_fixtures.h"
#include "game/data/table_support.h"
#include "game/services/iap_mgr.h"
#include "platform/platform_settings.h"
#include "platform/store/store.h"
#include "services_fixture.h"
#include "support/test_files.h"

namespace korvane_test {

// Grants 100 cores; "notAnId" names no item and is skipped.
inline constexpr const char* kTestPackage = "core_100_test";

class IAPMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::MainThreadQueue::Main().RunPending();
        Infos::PlayerInfo::Get() = Infos::PlayerInfo();
        platform::Store::ResetForTests();
        IAPMgr::ResetForTests();
        IAPMgr::hooks = {};
        WriteContent();

        backend::ServiceOptions options;
        options.databasePath = (folder / "backend.db").string();
        options.contentFolder = (folder / "content" / "backend").string();
        service = std::make_shared<backend::BackendService>(options);
        backend::RegisterGameFunctions(service->Functions(), options.contentFolder);
        client = std::make_shared<backend::BackendClient>(
            std::make_shared<backend::InProcessTransport>(service), engine::MainThreadQueue::Main(), 1);
        bool signedIn = false;
        client->SignInWithDeviceId(
            "store-device", true, [&](const backend::SignInResult&) { signedIn = true; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        ASSERT_TRUE(Pump([&] { return signedIn; }));

        // The store signs with the secret the backend checks: both keep it in this folder.
        platform::PlatformSettings settings;
        settings.dataFolder = folder.path();
        settings.contentFolder = folder / "content";
        platform::Configure(settings);

        Player().backendClient = client;
        Player().user = std::make_unique<Infos::User>();
        LoadItemTables(Player());
        Player().hooks.UpdateDailyMissionCount = [this](const std::map<Infos::DailyMissionType, int>& missions,
                                                        Infos::PlayerInfo::Action) {
            for (const auto& [type, count] : missions)
                calls.push_back("DailyMission " + Infos::NameOf(type) + " " + std::to_string(count));
        };
        Player().hooks.CreateError = [this] { calls.push_back("CreateError"); };
        Player().LobbyUI = Lobby();
        IAPMgr::hooks.SetLoadingPanel = [this](UILobby* lobby, bool on) {
            calls.push_back(std::string("SetLoadingPanel ") + (on ? "on" : "off") + (lobby == Lobby() ? "" : " (other)"));
        };
        iap = engine::SceneObject::Create("PlayerInfo")->AddComponent<IAPMgr>();
    }

    void TearDown() override {
        Settle();
        IAPMgr::ResetForTests();
        IAPMgr::hooks = {};
        platform::Store::ResetForTests();
        platform::Configure(platform::PlatformSettings{});
        Infos::PlayerInfo::Get() = Infos::PlayerInfo();
        TestTableOwners().clear();
        client.reset();
        engine::MainThreadQueue::Main().RunPending();
        engine::Engine::Get().Reset();
    }

    // The shipped backend content and store prices, with the test product in the catalogue and priced.
    void WriteContent() {
        const auto shipped = ShippedContent();
        const auto content = folder / "content";
        std::filesystem::copy(shipped / "backend", content / "backend", std::filesystem::copy_options::recursive);
        std::filesystem::copy(shipped / "platform", content / "platform", std::filesystem::copy_options::recursive);
        std::filesystem::copy(shipped / "bundles" / "local", content / "bundles" / "local",
                              std::filesystem::copy_options::recursive);
        const auto catalogueFile = content / "backend" / "catalogs" / "ver_0.1.json";
        engine::Json catalogue = engine::Json::parse(std::ifstream(catalogueFile));
        catalogue["Items"].push_back({{"ItemId", kTestPackage},
                                      {"ItemClass", "Package"},
                                      {"DisplayName", "100 cores"},
                                      {"CustomData", R"({"Itm_ACC_N_Core": 100, "notAnId": 5})"}});
        WriteFile(catalogueFile, catalogue.dump());
        const auto pricesFile = content / "platform" / "store_prices.json";
        engine::Json prices = engine::Json::parse(std::ifstream(pricesFile));
        prices["PricesInCents"][kTestPackage] = 199;
        WriteFile(pricesFile, prices.dump());
    }

    static Infos::PlayerInfo& Player() { return Infos::PlayerInfo::Get(); }
    UILobby* Lobby() { return reinterpret_cast<UILobby*>(&lobbyStandIn); }

    static bool Pump(const std::function<bool()>& done) { return FramesUntil(done); }
    void Settle() {
        if (!client) return;
        for (int round = 0; round < 3; ++round) {
            bool answered = false;
            client->ReadServerTime([&](auto) { answered = true; }, [&](const backend::BackendError&) { answered = true; });
            EXPECT_TRUE(Pump([&] { return answered; }));
        }
    }
    // Reads the catalogue and makes the store ready.
    bool Ready() {
        iap->RefreshIAPItems();
        return Pump([&] { return iap->IsInitialized(); });
    }
    int64_t Balance(const std::string& code) {
        std::optional<backend::InventoryResult> read;
        client->ReadInventory([&](const backend::InventoryResult& result) { read = result; },
                              [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return read.has_value(); }));
        return read ? read->Currencies[code] : -1;
    }
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    TempFolder folder;
    std::shared_ptr<backend::BackendService> service;
    std::shared_ptr<backend::BackendClient> client;
    IAPMgr* iap = nullptr;
    engine::LogCapture log;
    std::vector<std::string> calls;

private:
    int lobbyStandIn = 0;
};

}  // namespace korvane_test
