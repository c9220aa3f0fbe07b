// The backend's seed content, how broken content is reported, and the UTC time text of the wire records.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/protocol/time_text.h"
#include "backend/service/backend_content.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

// Without the variable, three parent_path() steps lead from tests/backend/content_test.cpp to the
// root of the tree. Moving this file to another depth means changing their number.
std::string SourceFolder() {
    // CTest sets the variable; run by hand, the tests find the tree from this file's place in it.
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? root : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// Loads the real seed from the source tree, not the test content, so an edit to the shipped files
// that drops something named here fails this test.
TEST(BackendContent, TheShippedSeedLoads) {
    const BackendContent content = LoadBackendContent(SourceFolder() + "/content/backend");
    const Catalog* catalog = content.FindCatalog("ver_0.1");
    // The pointer checks are ASSERTs because the lines after them dereference the results.
    ASSERT_NE(catalog, nullptr);
    ASSERT_NE(catalog->Find("RoboPart"), nullptr);
    EXPECT_EQ(catalog->Find("RoboPart")->ItemClass, "RoboPart");
    ASSERT_NE(catalog->Find("Pilot"), nullptr);
    EXPECT_EQ(catalog->Find("Pilot")->ItemClass, "Pilot");
    ASSERT_NE(content.FindStore("ver_0.1"), nullptr);
    for (const char* code : {"BA", "PC", "RT"}) {
        EXPECT_TRUE(content.Currency(code).Recharges()) << code;
        EXPECT_GT(content.Currency(code).RechargeMax, 0) << code;
    }
    // The count is exact: adding or removing a currency means changing it here as well.
    EXPECT_EQ(content.Currencies.size(), 10u);
    EXPECT_EQ(content.GameData.at("ServerVersion"), "9");
    for (const char* key : {"DailyReward", "DailyMission_Reward", "PatchNoteIdx"}) {
        EXPECT_EQ(content.GameData.count(key), 1u) << key;
    }
}

TEST(BackendContent, BrokenFilesAreNamedInTheError) {
    // Each row replaces one file of otherwise valid test content, so the error can come only from
    // that file. The expected text is matched as a part of the message, not as the whole of it.
    const struct {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"settings.json", "{not json", "settings.json: is not valid JSON"},
        {"settings.json", R"({"Currencies": {"XX": {}}})", "unknown currency code \"XX\""},
        {"settings.json", R"({"Currencies": {"BA": {"RechargeSeconds": 60}}})", "needs a \"RechargeMax\""},
        {"settings.json", R"({"Currencies": {"CO": {"InitialBalance": -1}}})", "\"InitialBalance\" must be"},
        {"catalogs/ver_0.1.json", R"({"CatalogVersion": "ver_0.1", "Items": [{"ItemId": "A"}]})",
         "\"ItemClass\""},
        {"stores/ver_0.1.json",
         R"({"StoreId": "ver_0.1", "Items": [{"ItemId": "Nope", "VirtualCurrencyPrices": {"CO": 1}}]})",
         "item \"Nope\" is not in the catalogue"},
        {"stores/ver_0.1.json",
         R"({"StoreId": "ver_0.1", "Items": [{"ItemId": "RoboPart", "VirtualCurrencyPrices": {"ZZ": 1}}]})",
         "unknown currency code \"ZZ\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        // A fresh folder for each row keeps one row's broken file from reaching the next.
        TempFolder folder;
        WriteTestContent(folder.Path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it.
        std::ofstream(folder.File(row.file)) << row.text;
        // The message has to be inspected, which EXPECT_THROW alone doesn't allow. Content that
        // loads without an error is recorded as a failure, and the loop goes on to the next row.
        try {
            LoadBackendContent(folder.Path());
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(LoadBackendContent("/no/such/folder"), std::runtime_error);
}

// Stores two values through functions, then starts a second service on the same database and
// content folder. ServerVersion goes back from the stored 11 to the content's 9, while
// GlobalBattleMode keeps the stored 2.
TEST(BackendContent, GameDataFilesReplaceStoredValuesAtStart) {
    TestBackend backend;
    auto client = backend.SignedIn("seed-reader");
    ASSERT_FALSE(CallFunction(backend, *client, "SetGameData",
                              nlohmann::json{{"Key", "ServerVersion"}, {"Value", "11"}})
                     .Failed());
    ASSERT_FALSE(CallFunction(backend, *client, "SetGameData",
                              nlohmann::json{{"Key", "GlobalBattleMode"}, {"Value", "2"}})
                     .Failed());
    ServiceOptions options;
    options.databasePath = backend.DatabasePath();
    options.contentFolder = backend.ContentFolder();
    BackendService restarted(options);
    // CreateAccount is false, so this sign-in depends on the account the first backend wrote to
    // the shared database. Handle is called directly, with no client or queue between.
    const ServiceResponse signIn =
        restarted.Handle("SignInWithDeviceId", "", {{"DeviceId", "seed-reader"}, {"CreateAccount", false}});
    const ServiceResponse read = restarted.Handle(
        "ReadGameData", signIn.body["data"]["SessionTicket"].get<std::string>(), nlohmann::json::object());
    EXPECT_EQ(read.body["data"]["Data"]["ServerVersion"], "9");
    EXPECT_EQ(read.body["data"]["Data"]["GlobalBattleMode"], "2");
}

TEST(TimeText, FormatsAndParsesUtc) {
    // 86,399,123 ms is 23 h 59 min 59 s and 123 ms, the last second of the day that TestEpoch()
    // begins.
    const auto time = TestEpoch() + std::chrono::milliseconds(86'399'123);
    EXPECT_EQ(FormatUtcTime(time), "2026-01-01T23:59:59.123Z");
    EXPECT_EQ(ParseUtcTime("2026-01-01T23:59:59.123Z"), time);
    // The parser takes just the form the formatter writes: leaving out the milliseconds, a space
    // for the "T" or another sign for the "Z" gives no value.
    for (const char* bad :
         {"2026-01-01T23:59:59Z", "2026-01-01 23:59:59.123Z", "2026-01-01T23:59:59.123+", ""}) {
        EXPECT_FALSE(ParseUtcTime(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace backend::testing
