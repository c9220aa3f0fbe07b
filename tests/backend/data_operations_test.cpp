// The client's data operations against the real service: what is written is read back, reads of unknown keys
// leave them out, purchases charge the listed price and grant the item or its bundled currencies.
#include "backend/protocol/time_text.h"
#include "backend/service/database.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Each test gets its own backend and one signed-in client, so it starts from a new account and can
// state balances as absolute numbers. The suite runs once for each transport.
class DataOperationsTest : public ::testing::TestWithParam<TransportKind> {
protected:
    void SetUp() override { client = backend.SignedIn("data-device"); }

    // Reads the account in one request. A failed read is recorded and gives an empty CombinedInfo,
    // so the test goes on to its own checks instead of using a missing value.
    CombinedInfo Combined() {
        auto outcome = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadCombined(CombinedInfoRequest{client->PlayerId()}, ok, fail);
        });
        EXPECT_TRUE(outcome.value) << outcome.Report();
        return outcome.value.value_or(CombinedInfo{});
    }

    // Counts rows of a table for this player, straight from the database file.
    int64_t CountRows(const std::string& table) {
        // Opens the file beside the running service, so it counts what has been committed and not
        // what the service holds in memory.
        Database database(backend.DatabasePath());
        int64_t count = 0;
        database.Read([&](Connection& db) {
            // SQL can't bind a table name as a parameter, so the choice is between two fixed
            // statements. Any name other than "player_events" counts push_registrations; a third
            // table needs its own branch.
            auto row = db.Query(table == "player_events"
                                    ? "SELECT COUNT(*) FROM player_events WHERE account_id = ?1"
                                    : "SELECT COUNT(*) FROM push_registrations WHERE account_id = ?1",
                                client->PlayerId());
            // COUNT(*) without grouping yields exactly one row, even for an empty table, so a
            // single step is enough.
            row.Step();
            count = row.Int(0);
        });
        return count;
    }

    // Declared before the client, so the backend is built first and destroyed last.
    TestBackend backend{GetParam()};
    std::unique_ptr<BackendClient> client;
};

TEST_P(DataOperationsTest, CombinedReadOfANewAccount) {
    const CombinedInfo info = Combined();
    EXPECT_EQ(info.PlayerId, client->PlayerId());
    EXPECT_TRUE(info.PlayerData.empty());
    EXPECT_TRUE(info.Inventory.empty());
    EXPECT_EQ(info.DisplayName, "");
    // All ten currencies are listed, also those at 0 such as RT, so a reader needn't treat a
    // missing code as zero.
    ASSERT_EQ(info.Currencies.size(), 10u);
    EXPECT_EQ(info.Currencies.at("CO"), 1000);
    EXPECT_EQ(info.Currencies.at("BA"), 5);
    EXPECT_EQ(info.Currencies.at("RT"), 0);
    EXPECT_EQ(info.RechargeTimes.at("BA").RechargeMax, 5);
    // The battery starts full at 5 of 5, so no timer runs.
    EXPECT_EQ(info.RechargeTimes.at("BA").SecondsToRecharge, 0);
}

// The second write names just UserLevel: that value is replaced, and the keys of the first write
// stay. The Korean nickname checks that text outside ASCII survives both transports and the
// database.
TEST_P(DataOperationsTest, PlayerDataIsWrittenAndReadBack) {
    ASSERT_TRUE(
        AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
            client->WritePlayerData({{"Nickname", "로봇"}, {"QuitGame", ""}, {"UserLevel", "12"}}, ok, fail);
        }).value);
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->WritePlayerData({{"UserLevel", "13"}}, ok, fail);
                }).value);
    EXPECT_EQ(Combined().PlayerData,
              (StringMap{{"Nickname", "로봇"}, {"QuitGame", ""}, {"UserLevel", "13"}}));
}

// Without a key list the whole set comes back; with one, just the keys asked for. PartAdmob was
// not written, so it is left out of the answer and is not an error.
TEST_P(DataOperationsTest, ReadOnlyDataWrittenByAFunctionIsReadByKeyOrWhole) {
    const json data{{"Data", {{"UserDaily", "2"}, {"IsReceive", "0"}, {"CurrentpartsetIDX", "1"}}}};
    ASSERT_FALSE(CallFunction(backend, *client, "SetReadOnlyData", data).Failed());
    auto all = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
        client->ReadReadOnlyData(client->PlayerId(), std::nullopt, ok, fail);
    });
    ASSERT_TRUE(all.value);
    EXPECT_EQ(*all.value, data["Data"].get<StringMap>());
    auto some = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
        client->ReadReadOnlyData(client->PlayerId(), std::vector<std::string>{"IsReceive", "PartAdmob"}, ok,
                                 fail);
    });
    ASSERT_TRUE(some.value);
    EXPECT_EQ(*some.value, (StringMap{{"IsReceive", "0"}}));
}

TEST_P(DataOperationsTest, GameDataComesFromTheContentAndFunctions) {
    ASSERT_FALSE(
        CallFunction(backend, *client, "SetGameData", json{{"Key", "GlobalBattleMode"}, {"Value", "1"}})
            .Failed());
    auto read = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
        client->ReadGameData({"ServerVersion", "DailyReward", "GlobalBattleMode", "NoSuchKey"}, ok, fail);
    });
    ASSERT_TRUE(read.value);
    // Four keys are asked for and three exist. NoSuchKey is dropped without failing the read, so
    // callers must check for a key before using it.
    EXPECT_EQ(read.value->size(), 3u);
    EXPECT_EQ(read.value->at("ServerVersion"), "9");
    // Values are plain strings; this one holds JSON text of its own, which the reader has to parse
    // a second time.
    EXPECT_EQ(json::parse(read.value->at("DailyReward"))[0]["rewardKey1"], "Value_ACC_N_Gold");
    EXPECT_EQ(read.value->at("GlobalBattleMode"), "1");
}

TEST_P(DataOperationsTest, ProfileTimeEventsAndPush) {
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->WriteDisplayName("Pilot Kim", ok, fail);
                }).value);
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->WriteProfileLanguage("ko", ok, fail);
                }).value);
    const CombinedInfo info = Combined();
    EXPECT_EQ(info.DisplayName, "Pilot Kim");
    EXPECT_EQ(info.Language, "ko");

    // Sets the backend's test clock to an absolute time, so the answer can be compared to the
    // millisecond and shows that the time comes from the service's clock and not from the
    // machine's.
    backend.Clock().Set(TestEpoch() + std::chrono::hours(23) + std::chrono::minutes(59) +
                        std::chrono::seconds(59));
    auto time = Await<std::chrono::system_clock::time_point>(
        backend.Queue(), [&](auto ok, auto fail) { client->ReadServerTime(ok, fail); });
    ASSERT_TRUE(time.value);
    EXPECT_EQ(FormatUtcTime(*time.value), "2026-01-01T23:59:59.000Z");

    ASSERT_TRUE(
        AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
            client->WritePlayerEvent("NewAccount", {{"Subject", "NewAccount"}, {"Body", "KR"}}, ok, fail);
        }).value);
    // The client has no read for events or push registrations in use here, so the rows are counted
    // in the database.
    EXPECT_EQ(CountRows("player_events"), 1);
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->RegisterPush("token:abc-123", true, "Push notifications registered successfully",
                                         ok, fail);
                }).value);
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->RegisterPush("token:def-456", false, "", ok, fail);
                }).value);
    // Two tokens were registered and one row remains: a later registration takes the place of the
    // player's earlier one.
    EXPECT_EQ(CountRows("push_registrations"), 1);
}

TEST_P(DataOperationsTest, CatalogueAndStoreAreRead) {
    auto catalogue = Await<std::vector<CatalogItem>>(
        backend.Queue(), [&](auto ok, auto fail) { client->ReadCatalogue("", ok, fail); });
    ASSERT_TRUE(catalogue.value);
    ASSERT_EQ(catalogue.value->size(), 5u);
    // The positions are those of the test content, so reordering or adding items there changes
    // these checks too.
    EXPECT_EQ((*catalogue.value)[0].ItemClass, "RoboPart");
    EXPECT_EQ((*catalogue.value)[4].CustomData, "{\"Itm_UP_N_Stamp\":2}");
    auto unknown = Await<std::vector<CatalogItem>>(
        backend.Queue(), [&](auto ok, auto fail) { client->ReadCatalogue("ver_9.9", ok, fail); });
    // An unknown version is an error with its own code, unlike an unknown data key, which is just
    // left out.
    EXPECT_EQ(unknown.ErrorCode(), "UnknownCatalog");

    auto store = Await<std::vector<StoreItem>>(
        backend.Queue(), [&](auto ok, auto fail) { client->ReadStoreItems("ver_0.1", ok, fail); });
    ASSERT_TRUE(store.value);
    ASSERT_EQ(store.value->size(), 2u);
    // One item can be priced in several currencies; the buyer names the one to pay with.
    EXPECT_EQ((*store.value)[1].VirtualCurrencyPrices,
              (std::map<std::string, int64_t>{{"CO", 50}, {"GD", 500}}));
}

// Buys one item of each kind: the stamp lands in the inventory, while Battery_3 turns into battery
// units and leaves no item.
TEST_P(DataOperationsTest, PurchasesChargeThePriceAndGrantTheGoods) {
    auto stamp = Await<PurchaseResult>(backend.Queue(), [&](auto ok, auto fail) {
        // The caller passes the price along with the currency, here the 500 gold the store lists
        // for the stamp.
        client->PurchaseWithCurrency("ver_0.1", "Itm_UP_N_Stamp", "GD", 500, ok, fail);
    });
    ASSERT_TRUE(stamp.value) << stamp.Report();
    ASSERT_EQ(stamp.value->Items.size(), 1u);
    EXPECT_EQ(stamp.value->Items[0].ItemClass, "UseItem");

    // Brings the battery from 5 down to 1, so the purchased units are visible below the cap.
    ASSERT_FALSE(CallFunction(backend, *client, "PayCurrency", json{{"Key", "BA"}, {"Num", 4}}).Failed());
    auto battery = Await<PurchaseResult>(backend.Queue(), [&](auto ok, auto fail) {
        client->PurchaseWithCurrency("ver_0.1", "Battery_3", "CO", 30, ok, fail);
    });
    ASSERT_TRUE(battery.value);
    EXPECT_TRUE(battery.value->Items.empty());

    const CombinedInfo info = Combined();
    // Gold goes from 1000 to 500 and CO from 1000 to 970. The battery is 1 + 3 = 4, with no
    // recharge mixed in because the test clock isn't moved.
    EXPECT_EQ(info.Currencies.at("GD"), 500);
    EXPECT_EQ(info.Currencies.at("CO"), 970);
    EXPECT_EQ(info.Currencies.at("BA"), 4);
    ASSERT_EQ(info.Inventory.size(), 1u);
    // The id in the purchase answer must be the stored one, so a client can use it without reading
    // the inventory again.
    EXPECT_EQ(info.Inventory[0].ItemInstanceId, stamp.value->Items[0].ItemInstanceId);
}

INSTANTIATE_TEST_SUITE_P(BothTransports, DataOperationsTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
