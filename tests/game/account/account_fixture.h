/*
 * Builds a complete account stack inside one process and takes it down again after each test.
 * WriteAccountContent lays out a content folder, then SetUp starts a service and a one-worker
 * client on it, signs in and fills the account singleton through a first balance read. Answers
 * reach the game only while the main-thread queue is pumped, so a test calls an operation, then
 * Settle, and only then looks at the record, the recorded calls or the log. Balances, Combined and
 * ReadOnlyData ask the backend past the singleton, so both sides can be compared.
 */
#pragma once
// A fresh account for each test: the in-process backend on its own SQLite file with a test clock, the
// game's server functions with test rules, one signed-in player, and the account singleton holding a
// new record with the backend's balances. Screens and operations built elsewhere are doubles that write
// down every call.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/client/backend_client.h"
#include "backend/client/in_process_transport.h"
#include "backend/functions/game_functions.h"
#include "backend/service/backend_service.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "game/account/fresh_player_info.h"
#include "game/account/player_info.h"
#include "game/data/table_fixtures.h"
#include "game/data/table_support.h"
#include "support/test_files.h"

namespace korvane_test {

// A store package of the tests: 100 cores; "notAnId" names no item and is skipped.
inline constexpr const char* kTestPackage = "core_100_test";

// Battery every 900 s up to 5, paper every 600 s up to 100, ranking ticket every 3600 s up to 8; cores
// and gold start at 0. A chapter costs one battery; the ranked entry costs 80, 160, 300, then 400 cores.
inline void WriteAccountContent(const std::filesystem::path& folder) {
    // Each opening balance equals its recharge cap, so a new account starts full and no count-down
    // runs until something is spent.
    WriteFile(folder / "settings.json", R"({
      "Currencies": {
        "BA": {"InitialBalance": 5, "RechargeSeconds": 900, "RechargeMax": 5},
        "PC": {"InitialBalance": 100, "RechargeSeconds": 600, "RechargeMax": 100},
        "RT": {"InitialBalance": 8, "RechargeSeconds": 3600, "RechargeMax": 8}
      }})");
    // The ranked prices are taken by step: an account at step 0 pays 80 and moves to step 1, where
    // the price is 160.
    WriteFile(folder / "rules" / "account.json", R"({
      "ChapterEntryBattery": 1, "GlobalBattleCostCode": "CO", "GlobalBattleCosts": [80, 160, 300, 400],
      "DailyMissionCountMax": 2000,
      "NewAccount": {
        "PlayerData": {"UserLevel": "0", "ClearInfo": "{}", "LastClickChapter": "1", "LastClickChapterMode": "0",
                       "GlobalBattleScore": "0", "GlobalBattleStage": "0", "TimeRewardIDX": "0",
                       "DailyAdmobBattery": "0", "IsTutorial": "0"},
        "ReadOnlyData": {"UserDaily": "0", "IsReceive": "0", "CurrentpartsetIDX": "0", "PartAdmob": "3",
                         "PilotAdmob": "3"}}})");
    WriteFile(folder / "game_data" / "Achievements_0.1.txt",
              R"([{"Type": "START_GAME"}, {"Type": "PART_LEVELUP_1"}])");
    WriteFile(folder / "game_data" / "DailyReward.txt", R"([{"day": 1, "rewardKey1": "Itm_UP_N_Stamp", "rewardValue1": 2}])");
    WriteFile(folder / "game_data" / "DailyMission_Reward.txt", "[]");
    WriteFile(folder / "game_data" / "PatchNoteIdx.txt", "4");
    // Grants run as the game's do: the shipped catalogue (with a package of the tests' own) and grant
    // rules, the game's tables beside them.
    const std::filesystem::path shipped = SourceTree() / "content";
    // The shipped catalogue is extended in memory and saved under the test folder, which leaves
    // the source tree unchanged.
    nlohmann::json catalog = nlohmann::json::parse(ReadFile(shipped / "backend" / "catalogs" / "ver_0.1.json"));
    catalog["Items"].push_back({{"ItemId", "Package_Start"}, {"ItemClass", "Package"}});
    // CustomData is a string that itself contains JSON, not a nested object, hence the raw string.
    catalog["Items"].push_back({{"ItemId", kTestPackage},
                                {"ItemClass", "Package"},
                                {"CustomData", R"({"Itm_ACC_N_Core": 100, "notAnId": 5})"}});
    WriteFile(folder / "catalogs" / "ver_0.1.json", catalog.dump());
    // copy_file creates no directories; the rules folder exists by now because account.json was
    // written into it above.
    std::filesystem::copy_file(shipped / "backend" / "rules" / "grants.json", folder / "rules" / "grants.json",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path tables = backend::DefaultTablesFolder(folder.string());
    // The recursive copy would create only the last directory of its target, so the parents are
    // made first. As both ends are directories, the contents of Local land directly in the tables
    // folder, without a Local level between.
    std::filesystem::create_directories(tables);
    std::filesystem::copy(shipped / "bundles" / "local" / "Datas" / "Local", tables,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// The shipped store, gacha rules and draw tables in the test backend's content.
inline void AddShopContent(const std::filesystem::path& content) {
    const std::filesystem::path shipped = SourceTree() / "content" / "backend";
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    // Relies on the rules and game_data folders that WriteAccountContent makes, so call this from
    // an AddContent override, which runs after it.
    std::filesystem::copy_file(shipped / "rules" / "gacha.json", content / "rules" / "gacha.json", overwrite);
    for (const char* key : {"GachaNormalPart_0.3", "GachaRarePart_0.3", "GachaPartGuaranteed_0.3",
                            "GachaNormalPilot_0.3", "GachaRarePilot_0.3", "GachaPilotGuaranteed_0.3"})
        std::filesystem::copy_file(shipped / "game_data" / (std::string(key) + ".txt"),
                                   content / "game_data" / (std::string(key) + ".txt"), overwrite);
    // Unlike the two folders above, stores is not part of the basic account content.
    std::filesystem::create_directories(content / "stores");
    std::filesystem::copy_file(shipped / "stores" / "ver_0.1.json", content / "stores" / "ver_0.1.json", overwrite);
}

// Levels 1 to 6 at 0, 100, 250, 500, 1000 and 2000; level-up cores 10, 20, 30, 40, 50 by position.
inline const char* kUserLevelTable = R"({
  "Entities_NeedExp": [{"level": 1, "need_exp": 0}, {"level": 2, "need_exp": 100}, {"level": 3, "need_exp": 250},
                       {"level": 4, "need_exp": 500}, {"level": 5, "need_exp": 1000}, {"level": 6, "need_exp": 2000}],
  "Entities_Exp": [{"stage": 1, "chapter1": 40, "chapter2": 60}, {"stage": 2, "chapter1": 70}],
  "Entities_UserRetain": [{"level": 2, "ruby": 10}, {"level": 3, "ruby": 20}, {"level": 4, "ruby": 30},
                          {"level": 5, "ruby": 40}, {"level": 6, "ruby": 50}]})";

// Base for tests that need a signed-in account. A derived fixture adds files through AddContent
// instead of after SetUp, because the service is built on the folder during SetUp.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        // Runs what an earlier test left in the shared queue now, before this test's account
        // exists, so that no stale callback can touch it.
        engine::MainThreadQueue::Main().RunPending();
        korvane_test::ForgetPlayerInfo();
        WriteAccountContent(folder / "content");
        AddContent(folder / "content");

        backend::ServiceOptions options;
        options.databasePath = (folder / "backend.db").string();
        options.contentFolder = (folder / "content").string();
        // Service and test share this clock object, so Advance or Set in a test moves the
        // backend's time at once.
        options.clock = clock;
        service = std::make_shared<backend::BackendService>(options);
        backend::RegisterGameFunctions(service->Functions(), options.contentFolder);
        // One worker: answers arrive in the order the requests went, so Settle can wait behind them.
        client = std::make_shared<backend::BackendClient>(
            std::make_shared<backend::InProcessTransport>(service), engine::MainThreadQueue::Main(), 1);
        bool signedIn = false;
        client->SignInWithDeviceId(
            "account-device", true, [&](const backend::SignInResult&) { signedIn = true; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        // A failed sign-in leaves the flag false, and this gives up after Pump's limit. A fatal
        // failure here makes the test framework skip the test body but still run TearDown.
        ASSERT_TRUE(Pump([&] { return signedIn; }));

        Player().backendClient = client;
        Player().user = std::make_unique<Infos::User>();
        SetTable(Player().UserLevelInfos, kUserLevelTable, "C_User_00_UserLevel");
        // The doubles live in the current account object. A test that replaces the object through
        // ForgetPlayerInfo loses them and has to install its own.
        Infos::PlayerInfo::Hooks& hooks = Player().hooks;
        hooks.LoadLevel = [this](const std::string& scene, const std::string& bundle) {
            calls.push_back("LoadLevel " + scene + " '" + bundle + "'");
        };
        hooks.CreateError = [this] { calls.push_back("CreateError"); };
        hooks.RefreshResourcesTab = [this](UILobby* lobby) {
            calls.push_back("RefreshResourcesTab" + Which(lobby));
        };
        hooks.RefreshGlobalBattleIcon = [this](UILobby* lobby) {
            calls.push_back("RefreshGlobalBattleIcon" + Which(lobby));
        };
        // Recorded as, for example, "UIUserLevelPopUp 10 (lobby)", the suffix telling which lobby
        // pointer was passed.
        hooks.CreateUserLevelPopUp = [this](int ruby, UILobby* lobby) {
            calls.push_back("UIUserLevelPopUp " + std::to_string(ruby) + Which(lobby));
        };
        // Writes one line per mission type, in the map's key order. The action that comes along is
        // ignored, so nothing that waits on it runs.
        hooks.UpdateDailyMissionCount = [this](const std::map<Infos::DailyMissionType, int>& missions,
                                               Infos::PlayerInfo::Action) {
            for (const auto& [type, count] : missions)
                calls.push_back("DailyMission " + Infos::NameOf(type) + " " + std::to_string(count));
        };
        hooks.CheckAchievements_Chapter = [this](int chapter, int stage, bool cleared) {
            calls.push_back(Achievement("Chapter", chapter, stage, cleared));
        };
        hooks.CheckAchievements_HardChapter = [this](int chapter, int stage, bool cleared) {
            calls.push_back(Achievement("HardChapter", chapter, stage, cleared));
        };

        // The new record is filled from the backend here: 5 batteries become 25 in the record.
        // Only the log is cleared afterwards; some tests compare the whole call list and so count
        // on set-up recording no call.
        Player().UpdateUserCurrency();
        Settle();
        log.Clear();
    }

    // Outstanding answers are taken in first, while the account and the doubles, which capture
    // this fixture, still exist. The account object goes next, and the client only after it. The
    // last pump then empties the queue for the following test.
    void TearDown() override {
        Settle();
        korvane_test::ForgetPlayerInfo();
        TestTableOwners().clear();
        client.reset();
        engine::MainThreadQueue::Main().RunPending();
        engine::Engine::Get().Reset();
    }

    // A test's own additions to the backend content, written before the service reads it.
    virtual void AddContent(const std::filesystem::path&) {}

    // Looks the singleton up on each call; a reference kept across ForgetPlayerInfo would point to
    // the old object.
    static Infos::PlayerInfo& Player() { return Infos::PlayerInfo::Get(); }
    // Requires a record: a test that has reset user must not call this.
    static Infos::User& Record() { return *Player().user; }
    // The address of a plain int posing as a lobby. It may be compared and passed on, but never
    // dereferenced.
    UILobby* Lobby() { return reinterpret_cast<UILobby*>(&lobbyStandIn); }

    // Runs main-thread work until done holds; false after 10 s.
    static bool Pump(const std::function<bool()>& done) {
        // A steady clock keeps the limit independent of the test clock and of system time changes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Callbacks run here, on the calling thread, so a condition may read what they write
            // without locking.
            engine::MainThreadQueue::Main().RunPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // One last check, in case the condition became true during the final sleep.
        return done();
    }

    // Waits until every request sent so far, and those their answers sent in turn, has been answered.
    void Settle() {
        if (!client) return;
        // With one worker, the first read is answered after all requests already sent, and their
        // callbacks have run by then. The second round waits behind requests those callbacks sent,
        // the third behind one more generation. A longer chain would need more rounds.
        for (int round = 0; round < 3; ++round) {
            bool answered = false;
            // An error counts as an answer too, because only the position in the queue matters.
            client->ReadServerTime([&](auto) { answered = true; },
                                   [&](const backend::BackendError&) { answered = true; });
            EXPECT_TRUE(Pump([&] { return answered; })) << "the backend did not answer";
        }
    }

    // The backend's own view of the account.
    std::map<std::string, int64_t> Balances() {
        // Stays empty when the read fails; the test is then already marked as failed and the
        // caller gets an empty map.
        std::optional<backend::InventoryResult> read;
        client->ReadInventory(
            [&](const backend::InventoryResult& result) { read = result; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return read.has_value(); }));
        return read ? read->Currencies : std::map<std::string, int64_t>{};
    }
    backend::CombinedInfo Combined() {
        std::optional<backend::CombinedInfo> read;
        backend::CombinedInfoRequest request;
        request.PlayerId = client->PlayerId();
        client->ReadCombined(
            request, [&](const backend::CombinedInfo& result) { read = result; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return read.has_value(); }));
        return read.value_or(backend::CombinedInfo{});
    }
    std::string PlayerData(const std::string& key) {
        const auto data = Combined().PlayerData;
        const auto found = data.find(key);
        // A missing key gives "(none)", which keeps it apart from a key stored with an empty
        // value.
        return found == data.end() ? "(none)" : found->second;
    }
    backend::StringMap ReadOnlyData() {
        std::optional<backend::StringMap> read;
        client->ReadReadOnlyData(
            client->PlayerId(), std::nullopt, [&](const backend::StringMap& data) { read = data; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return read.has_value(); }));
        return read.value_or(backend::StringMap{});
    }

    // Searches what was captured since the last Clear, so clear first when an earlier step logs
    // the same text.
    bool Logged(engine::LogLevel level, std::string_view fragment) const {
        return log.Contains(level, fragment);
    }
    bool LoggedText(std::string_view fragment) const { return log.Contains(fragment); }

    // Declared before the service and client, hence destroyed after them: the folder outlives the
    // database opened inside it.
    TempFolder folder;
    // Starts at noon and moves only when a test moves it, so recharge amounts are exact.
    std::shared_ptr<backend::TestClock> clock = std::make_shared<backend::TestClock>(
        std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(12));
    std::shared_ptr<backend::BackendService> service;
    std::shared_ptr<backend::BackendClient> client;
    engine::LogCapture log;
    std::vector<std::string> calls;  // the doubles' calls, in order
    int successes = 0;               // actions handed to operations count here
    int failures = 0;
    // The action captures this fixture and may be handed out repeatedly; each run adds one.
    Infos::PlayerInfo::Action CountSuccess() {
        return [this] { ++successes; };
    }
    Infos::PlayerInfo::Action CountFailure() {
        return [this] { ++failures; };
    }

private:
    std::string Which(UILobby* lobby) {
        return lobby == Lobby() ? " (lobby)" : lobby ? " (other)" : " (none)";
    }
    static std::string Achievement(const char* kind, int chapter, int stage, bool cleared) {
        return std::string("Achievements_") + kind + " " + std::to_string(chapter) + " " +
               std::to_string(stage) + (cleared ? " cleared" : "");
    }
    int lobbyStandIn = 0;
};

}  // namespace korvane_test
