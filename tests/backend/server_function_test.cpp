// Server functions: the argument arrives as sent (or not at all), results come back as JSON, the player-event
// flag records an event, and the context's item operations create, change and remove the player's instances.
#include <set>

#include "backend/service/database.h"
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Runs each test with a backend on the transport given as the parameter. The backend is built with
// the fixture, and SetUp then signs in the one client that the test uses.
class ServerFunctionTest : public ::testing::TestWithParam<TransportKind> {
protected:
    void SetUp() override { client = backend.SignedIn("function-device"); }

    // Declared before the client, so it is destroyed after it and the client does not outlive its
    // backend.
    TestBackend backend{GetParam()};
    std::unique_ptr<BackendClient> client;
};

TEST_P(ServerFunctionTest, TheArgumentArrivesAsSentOrNotAtAll) {
    // A missing argument and an empty object must stay distinct, so the argument is optional and
    // hasArgument is expected separately. PartSetList holds JSON text inside a string and has to
    // come back as that string, not parsed.
    const struct {
        const char* why;
        std::optional<json> argument;
        bool hasArgument;
    } cases[] = {
        {"none", std::nullopt, false},
        {"an empty object is still an argument", json::object(), true},
        {"a record",
         json{{"Nickname", "Kim"}, {"Language", 3}, {"PartSetList", "[{\"pilotName\":\"Juin\"}]"}}, true},
        {"nested values", json{{"ItemIDs", {{"a1", 3}}}, {"Flags", {true, false, nullptr}}}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        const FunctionResult result = CallFunction(backend, *client, "Echo", row.argument);
        // Stops the whole test at a failed call, since the checks below need a result to look
        // into.
        ASSERT_FALSE(result.Failed());
        EXPECT_EQ(result.FunctionName, "Echo");
        EXPECT_EQ(result.Result["HasArgument"], row.hasArgument);
        // With no argument sent, Echo is expected to report a JSON null, which is what json()
        // builds.
        EXPECT_EQ(result.Result["Argument"], row.argument.value_or(json()));
    }
}

TEST_P(ServerFunctionTest, ThePlayerEventFlagRecordsAnEvent) {
    // Counts the player's AddCurrency events straight from the database file, through a connection
    // of its own that is closed again on return.
    const auto events = [&] {
        Database database(backend.DatabasePath());
        int64_t count = 0;
        database.Read([&](Connection& db) {
            auto row =
                db.Query("SELECT COUNT(*) FROM player_events WHERE account_id = ?1 AND name = 'AddCurrency'",
                         client->PlayerId());
            // COUNT(*) yields exactly one row even when nothing matches, so the result of Step
            // needs no check.
            row.Step();
            count = row.Int(0);
        });
        return count;
    };
    // The same call is made once without and once with the flag, so two successful calls must
    // leave one event.
    for (const bool record : {false, true}) {
        auto outcome = Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
            client->CallServerFunction("AddCurrency", json{{"Key", "CO"}, {"Num", 1}}, record, ok, fail);
        });
        // There are two ways to fail: the request may bring no value at all, or it may succeed and
        // carry an error from the function itself.
        ASSERT_TRUE(outcome.value && !outcome.value->Failed());
    }
    EXPECT_EQ(events(), 1);
}

// Grants three items in one call, changes the first, revokes the third, and then reads the
// inventory to see that both changes were stored and the second item was left alone.
TEST_P(ServerFunctionTest, ItemsAreGrantedChangedAndRevoked) {
    const std::string self = client->PlayerId();
    // Each grant gives the player, the item id, an annotation and the custom data. The custom data
    // values are all strings, even where they hold a number, a flag or a list.
    const json grants{
        {"CatalogVersion", "ver_0.1"},
        {"ItemGrants",
         json::array(
             {ItemGrant{
                  self,
                  "RoboPart",
                  "Itm_Wp_N_LGun",
                  {{"ItemName", "Itm_Wp_N_LGun"}, {"ItemLevel", "1"}, {"IsMark", "True"}, {"PartRank", "0"}}},
              ItemGrant{
                  self, "Pilot", "Pilot", {{"PilotName", "Juin"}, {"AbilityLevel", "[0,0,0,0,0,0,0,0]"}}},
              ItemGrant{self, "Itm_UP_N_Stamp", "Itm_UP_N_Stamp", {{"ItemValue", "10"}}}})}};
    const FunctionResult granted = CallFunction(backend, *client, "GrantItems", grants);
    ASSERT_FALSE(granted.Failed()) << granted.Error->Message;
    // The results are expected in the order of the grants, and the checks below rely on that when
    // they use the indexes 0 to 2.
    const auto items = granted.Result["ItemGrantResults"].get<std::vector<ItemInstance>>();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].ItemClass, "RoboPart");
    EXPECT_EQ(items[1].ItemClass, "Pilot");
    // The class is not simply the item id: Itm_UP_N_Stamp comes back as UseItem.
    EXPECT_EQ(items[2].ItemClass, "UseItem");
    EXPECT_EQ(items[0].CustomData.at("IsMark"), "True");
    // A set drops duplicates, so a size of three means that all three instance ids differ.
    EXPECT_EQ(
        std::set<std::string>({items[0].ItemInstanceId, items[1].ItemInstanceId, items[2].ItemInstanceId})
            .size(),
        3u);

    // Sends IsMark alone. The other three entries of the item must survive, so the function has to
    // merge the data and not replace it.
    ASSERT_FALSE(
        CallFunction(backend, *client, "UpdateItemCustomData",
                     json{{"ItemInstanceId", items[0].ItemInstanceId}, {"Data", {{"IsMark", "False"}}}})
            .Failed());
    ASSERT_FALSE(
        CallFunction(backend, *client, "RevokeItem", json{{"ItemInstanceId", items[2].ItemInstanceId}})
            .Failed());

    auto inventory =
        Await<InventoryResult>(backend.Queue(), [&](auto ok, auto fail) { client->ReadInventory(ok, fail); });
    ASSERT_TRUE(inventory.value);
    // Three were granted and one revoked. The remaining two are expected in the order they were
    // granted.
    ASSERT_EQ(inventory.value->Inventory.size(), 2u);
    const ItemInstance& part = inventory.value->Inventory[0];
    EXPECT_EQ(part.ItemInstanceId, items[0].ItemInstanceId);
    EXPECT_EQ(part.Annotation, "Itm_Wp_N_LGun");
    // Compares the whole map: IsMark has changed from "True" to "False", and the level, name and
    // rank are as granted.
    EXPECT_EQ(
        part.CustomData,
        (StringMap{
            {"IsMark", "False"}, {"ItemLevel", "1"}, {"ItemName", "Itm_Wp_N_LGun"}, {"PartRank", "0"}}));
    EXPECT_EQ(inventory.value->Inventory[1].ItemInstanceId, items[1].ItemInstanceId);
}

// Runs every test of the fixture once per transport, with TransportName supplying the suffix that
// tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(BothTransports, ServerFunctionTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
