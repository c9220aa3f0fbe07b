// The backend's seed content, how broken content is reported, and the small helpers the service trusts for
// sessions and sign-in codes.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/protocol/time_text.h"
#include "backend/service/backend_content.h"
#include "backend/service/crypto.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

std::string SourceFolder() {
    // CTest sets the variable; run by hand, the tests find the tree from this file's place in it.
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root ? root : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

TEST(BackendContent, TheShippedSeedLoads) {
    const BackendContent content = LoadBackendContent(SourceFolder() + "/content/backend");
    const Catalog* catalog = content.FindCatalog("ver_0.1");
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
    EXPECT_EQ(content.Currencies.size(), 10u);
    EXPECT_EQ(content.GameData.at("ServerVersion"), "9");
    for (const char* key : {"DailyReward", "DailyMission_Reward", "PatchNoteIdx"}) {
        EXPECT_EQ(content.GameData.count(key), 1u) << key;
    }
}

TEST(BackendContent, BrokenFilesAreNamedInTheError) {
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
        TempFolder folder;
        WriteTestContent(folder.Path());
        std::ofstream(folder.File(row.file)) << row.text;
        try {
            LoadBackendContent(folder.Path());
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(LoadBackendContent("/no/such/folder"), std::runtime_error);
}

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
    const ServiceResponse signIn =
        restarted.Handle("SignInWithDeviceId", "", {{"DeviceId", "seed-reader"}, {"CreateAccount", false}});
    const ServiceResponse read = restarted.Handle(
        "ReadGameData", signIn.body["data"]["SessionTicket"].get<std::string>(), nlohmann::json::object());
    EXPECT_EQ(read.body["data"]["Data"]["ServerVersion"], "9");
    EXPECT_EQ(read.body["data"]["Data"]["GlobalBattleMode"], "2");
}

TEST(Crypto, KnownDigests) {
    const struct {
        std::string key;  // empty: plain SHA-256
        std::string message;
        const char* hex;
    } cases[] = {
        {"", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"", std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.message.substr(0, 20));
        EXPECT_EQ(ToHex(row.key.empty() ? Sha256(row.message) : HmacSha256(row.key, row.message)), row.hex);
    }
}

TEST(Crypto, RandomTokensDiffer) {
    const std::string a = RandomHex(32);
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, RandomHex(32));
}

TEST(TimeText, FormatsAndParsesUtc) {
    const auto time = TestEpoch() + std::chrono::milliseconds(86'399'123);
    EXPECT_EQ(FormatUtcTime(time), "2026-01-01T23:59:59.123Z");
    EXPECT_EQ(ParseUtcTime("2026-01-01T23:59:59.123Z"), time);
    for (const char* bad :
         {"2026-01-01T23:59:59Z", "2026-01-01 23:59:59.123Z", "2026-01-01T23:59:59.123+", ""}) {
        EXPECT_FALSE(ParseUtcTime(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace backend::testing
