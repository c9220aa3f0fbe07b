#pragma once
// The shop's purchase path on real parts: the account fixture's in-process backend on a fresh database
// (its catalogue holds the test package), the desktop store stand-in selling that catalogue and sharing the
// backend's platform secret, the game's item tables, and the account object's own IAPMgr. The lobby and the
// daily missions write down their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/account/account_fixture.h"
#include "game/services/iap_mgr.h"
#include "platform/platform_settings.h"
#include "platform/store/store.h"
#include "services_fixture.h"

namespace korvane_test {

class IAPMgrTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        platform::Store::ResetForTests();
        IAPMgr::ResetForTests();
        IAPMgr::hooks = {};
        // The store sells the backend's catalogue at the shipped prices, the test package too; it signs with
        // the secret the backend keeps beside its database.
        const auto storeContent = folder / "store";
        std::filesystem::create_directories(storeContent / "backend" / "catalogs");
        std::filesystem::copy_file(folder / "content" / "catalogs" / "ver_0.1.json",
                                   storeContent / "backend" / "catalogs" / "ver_0.1.json");
        nlohmann::json prices =
            nlohmann::json::parse(ReadFile(SourceTree() / "content" / "platform" / "store_prices.json"));
        prices["PricesInCents"][kTestPackage] = 199;
        WriteFile(storeContent / "platform" / "store_prices.json", prices.dump());
        platform::PlatformSettings settings;
        settings.dataFolder = folder.path();
        settings.contentFolder = storeContent;
        platform::Configure(settings);

        LoadItemTables(Player());
        Player().LobbyUI = Lobby();
        IAPMgr::hooks.SetLoadingPanel = [this](UILobby* lobby, bool on) {
            calls.push_back(std::string("SetLoadingPanel ") + (on ? "on" : "off") + (lobby == Lobby() ? "" : " (other)"));
        };
        iap = Player().iapManager.get();
        ASSERT_NE(iap, nullptr);
    }

    void TearDown() override {
        Settle();
        IAPMgr::ResetForTests();
        IAPMgr::hooks = {};
        platform::Store::ResetForTests();
        platform::Configure(platform::PlatformSettings{});
        AccountTest::TearDown();
    }

    // Reads the catalogue and makes the store ready.
    bool Ready() {
        iap->RefreshIAPItems();
        return FramesUntil([&] { return iap->IsInitialized(); });
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    IAPMgr* iap = nullptr;
};

}  // namespace korvane_test
