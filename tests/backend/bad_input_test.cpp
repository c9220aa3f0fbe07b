// Bad input is refused with a clear error and changes nothing: malformed fields, unknown currency codes,
// negative amounts, payments above the balance, unknown or foreign items, and server functions that fail.
#include "backend/protocol/operations.h"
#include "backend_test_support.h"
#include "engine/core/log.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Talks to the service directly through Handle, with no client or transport between, so a test can
// send requests that a typed client could not express. Each test gets its own fixture object, and
// with it a new database and a new player.
class BadInputTest : public ::testing::Test {
protected:
    // Gives the player state that a wrong write would visibly alter. A fatal failure here, also
    // one inside Expect200, makes gtest skip the test body, so the cases never run against a
    // half-prepared player.
    void SetUp() override {
        // Signing in is the one request sent with an empty ticket; later requests carry the ticket
        // it returns.
        const ServiceResponse signIn =
            service.Handle("SignInWithDeviceId", "", json{{"DeviceId", "careless"}, {"CreateAccount", true}});
        ASSERT_EQ(signIn.status, 200);
        ticket = signIn.body["data"]["SessionTicket"];
        playerId = signIn.body["data"]["PlayerId"];
        // Something to lose: data, read-only data, an item, and GD down to 400.
        Expect200("WritePlayerData", {{"Data", {{"Nickname", "Careless"}}}});
        // Read-only data, items and currency are set through the registered test functions.
        Call("SetReadOnlyData", {{"Data", {{"UserDaily", "1"}}}});
        Call(
            "GrantItems",
            {{"CatalogVersion", "ver_0.1"},
             {"ItemGrants", json::array({ItemGrant{playerId, "Itm_UP_N_Stamp", "", {{"ItemValue", "3"}}}})}});
        // The starting 1000 GD less 600 leaves 400, and cases in both tests depend on that figure:
        // a price of 500 and a payment of 401 must both be too much.
        Call("PayCurrency", {{"Key", "GD"}, {"Num", 600}});
    }

    // Sends the request as the fixture's own player; requests for another player go to
    // service.Handle with that player's ticket.
    ServiceResponse Handle(const std::string& operation, const json& request) {
        return service.Handle(operation, ticket, request);
    }
    // Returns void because ASSERT_EQ leaves the function with a plain return. It ends only this
    // helper, not the caller.
    void Expect200(const std::string& operation, const json& request) {
        const ServiceResponse response = Handle(operation, request);
        ASSERT_EQ(response.status, 200) << response.body.dump();
    }
    // Status 200 says only that the function was called. Its outcome is inside the returned data,
    // under "FunctionResult" when it succeeded or "Error" when it failed.
    json Call(const std::string& function, const json& argument) {
        const ServiceResponse response =
            Handle("CallServerFunction", {{"FunctionName", function}, {"FunctionArgument", argument}});
        EXPECT_EQ(response.status, 200) << response.body.dump();
        return response.body["data"];
    }
    // Everything a refusal must leave as it was.
    json Snapshot() {
        json combined = Handle("ReadCombined", {{"GetProfile", true},
                                                {"GetPlayerData", true},
                                                {"GetInventory", true},
                                                {"GetCurrencies", true}})
                            .body["data"];
        // Read-only data is fetched by a second request and stored under its own key, so one json
        // comparison covers both answers.
        combined["ReadOnly"] = Handle("ReadReadOnlyData", json::object()).body["data"];
        return combined;
    }

    TestBackend backend;
    // Bound to the member above, so backend must stay declared first.
    BackendService& service = backend.Service();
    std::string ticket;
    std::string playerId;
};

TEST_F(BadInputTest, DataOperationsRefuseAndChangeNothing) {
    const json stamp{{"StoreId", "ver_0.1"}, {"ItemId", "Itm_UP_N_Stamp"}};
    // Copies the valid base request and lets the patch add or replace keys. A patch with CO and 49
    // asks for the stamp at 49 against the store's 50, and one with "StoreId" replaces the valid
    // store.
    const auto purchase = [&](json patch) {
        json request = stamp;
        request.update(patch);
        return request;
    };
    // The 101 pairs are tiny, so this case is about the number of keys, while the "value too long"
    // case sends a single value of 300 * 1024 = 307200 bytes.
    json manyKeys = json::object();
    for (int i = 0; i < 101; ++i) manyKeys["Key" + std::to_string(i)] = "v";
    // Each row is meant to fail for one reason, with the rest of the request valid. The stamp at
    // 500 GD matches the store price, so only the balance of 400 can refuse it. Battery_3 is sold
    // for CO alone, so 30 GD is a price mismatch. RoboPart is in the catalogue but not in the
    // store, which makes it an unknown item for a purchase. A price of -50 is a whole number and
    // gives InvalidAmount, while 50.5 is refused earlier in kind, as InvalidRequest.
    const struct {
        const char* why;
        std::string operation;
        json request;
        std::string error;
    } cases[] = {
        {"request is not an object", "WritePlayerData", json::array({"Data"}), "InvalidRequest"},
        {"data missing", "WritePlayerData", json::object(), "InvalidRequest"},
        {"data not an object", "WritePlayerData", {{"Data", "Nickname"}}, "InvalidRequest"},
        {"value not a text", "WritePlayerData", {{"Data", {{"UserLevel", 12}}}}, "InvalidRequest"},
        {"empty key", "WritePlayerData", {{"Data", {{"", "x"}}}}, "InvalidRequest"},
        {"value not UTF-8", "WritePlayerData", {{"Data", {{"Nickname", "\xff\xfe"}}}}, "InvalidRequest"},
        {"value too long",
         "WritePlayerData",
         {{"Data", {{"Nickname", std::string(300 * 1024, 'x')}}}},
         "InvalidRequest"},
        {"too many keys", "WritePlayerData", {{"Data", manyKeys}}, "InvalidRequest"},
        {"keys not a list", "ReadGameData", {{"Keys", "ServerVersion"}}, "InvalidRequest"},
        {"key not a text", "ReadReadOnlyData", {{"Keys", {1, 2}}}, "InvalidRequest"},
        {"player id not a text", "ReadCombined", {{"PlayerId", 5}}, "InvalidRequest"},
        {"unknown currency", "PurchaseWithCurrency", purchase({{"VirtualCurrency", "XX"}, {"Price", 50}}),
         "UnknownCurrency"},
        {"currency in lower case", "PurchaseWithCurrency",
         purchase({{"VirtualCurrency", "co"}, {"Price", 50}}), "UnknownCurrency"},
        {"negative price", "PurchaseWithCurrency", purchase({{"VirtualCurrency", "CO"}, {"Price", -50}}),
         "InvalidAmount"},
        {"fractional price", "PurchaseWithCurrency", purchase({{"VirtualCurrency", "CO"}, {"Price", 50.5}}),
         "InvalidRequest"},
        {"stale price", "PurchaseWithCurrency", purchase({{"VirtualCurrency", "CO"}, {"Price", 49}}),
         "PriceMismatch"},
        {"not sold for that currency",
         "PurchaseWithCurrency",
         {{"StoreId", "ver_0.1"}, {"ItemId", "Battery_3"}, {"VirtualCurrency", "GD"}, {"Price", 30}},
         "PriceMismatch"},
        {"price above the balance", "PurchaseWithCurrency",
         purchase({{"VirtualCurrency", "GD"}, {"Price", 500}}), "InsufficientFunds"},
        {"item not in the store",
         "PurchaseWithCurrency",
         {{"StoreId", "ver_0.1"}, {"ItemId", "RoboPart"}, {"VirtualCurrency", "CO"}, {"Price", 0}},
         "UnknownItem"},
        {"unknown store", "PurchaseWithCurrency",
         purchase({{"StoreId", "ver_9"}, {"VirtualCurrency", "CO"}, {"Price", 50}}), "UnknownStore"},
        {"event name with a space",
         "WritePlayerEvent",
         {{"EventName", "New Account"}, {"Body", json::object()}},
         "InvalidRequest"},
        {"event body not an object",
         "WritePlayerEvent",
         {{"EventName", "NewAccount"}, {"Body", "KR"}},
         "InvalidRequest"},
        {"empty display name", "WriteDisplayName", {{"DisplayName", ""}}, "InvalidRequest"},
        {"display name too long",
         "WriteDisplayName",
         {{"DisplayName", std::string(26, 'n')}},
         "InvalidRequest"},
        {"display name with a newline", "WriteDisplayName", {{"DisplayName", "a\nb"}}, "InvalidRequest"},
        {"no statistics", "UpdateStatistics", {{"Statistics", json::array()}}, "InvalidRequest"},
        {"statistic value as text",
         "UpdateStatistics",
         {{"Statistics", {{{"StatisticName", "GlobalBattleScore"}, {"Value", "10"}}}}},
         "InvalidRequest"},
        {"no rows asked",
         "ReadLeaderboard",
         {{"StatisticName", "GlobalBattleScore"}, {"MaxResultsCount", 0}},
         "InvalidRequest"},
        {"negative start",
         "ReadLeaderboard",
         {{"StatisticName", "GlobalBattleScore"}, {"StartPosition", -1}},
         "InvalidRequest"},
        {"function without a name", "CallServerFunction", json::object(), "InvalidRequest"},
        {"unknown operation", "DropAllTables", json::object(), "UnknownOperation"},
    };
    const json before = Snapshot();
    // Starts after the first snapshot and is counted before the second, so the warnings belong to
    // the cases alone.
    engine::LogCapture log;
    for (const auto& row : cases) {
        // The checks in the loop are non-fatal, so all rows run; the trace names the row in a
        // failure message.
        SCOPED_TRACE(row.why);
        const ServiceResponse response = Handle(row.operation, row.request);
        // The expected status is derived from the expected error code, so the table needs only the
        // code.
        EXPECT_EQ(response.status, HttpStatusFor(row.error));
        EXPECT_EQ(response.body.value("error", ""), row.error) << response.body.dump();
        EXPECT_FALSE(response.body.value("errorMessage", "").empty());
    }
    // An exact count: a refusal that logs no warning, or logs two, fails here.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), static_cast<int>(std::size(cases)));
    // Compared once after all rows, so a difference shows that some case wrote something but not
    // which one.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(BadInputTest, ServerFunctionsFailWithAFunctionErrorAndChangeNothing) {
    // SetUp granted a single item, so index 0 is the stamp.
    const std::string stamp = Snapshot()["Inventory"][0]["ItemInstanceId"];
    // A second account with its own ticket supplies an item that exists but belongs to someone
    // else, which is a different case from an id that does not exist.
    const ServiceResponse other =
        service.Handle("SignInWithDeviceId", "", json{{"DeviceId", "other"}, {"CreateAccount", true}});
    const std::string otherId = other.body["data"]["PlayerId"];
    const std::string otherTicket = other.body["data"]["SessionTicket"];
    const json otherGrant{{"CatalogVersion", "ver_0.1"},
                          {"ItemGrants", json::array({ItemGrant{otherId, "RoboPart", "", {}}})}};
    // The other player runs GrantItems for itself, and the new instance id is taken from the first
    // grant result. If the grant had failed, the value would be null and its conversion to a
    // string would throw, ending the test before the cases.
    const std::string foreignItem =
        service
            .Handle("CallServerFunction", otherTicket,
                    {{"FunctionName", "GrantItems"}, {"FunctionArgument", otherGrant}})
            .body["data"]["FunctionResult"]["ItemGrantResults"][0]["ItemInstanceId"];
    // Builds a GrantItems argument with one grant per item id, all for the fixture's player, so
    // the rows can vary the items or the catalogue alone.
    const auto grants = [&](std::vector<std::string> itemIds, const std::string& catalog = "ver_0.1") {
        json list = json::array();
        for (const auto& id : itemIds) list.push_back(ItemGrant{playerId, id, "", {}});
        return json{{"CatalogVersion", catalog}, {"ItemGrants", list}};
    };
    // Amounts are chosen against the 400 GD left by SetUp: 401 is one too many, and INT64_MAX
    // added to 400 does not fit in 64 bits. The payment without "Num" throws from at() and gets
    // the general "FunctionFailed", while WriteThenFail supplies its own code "GaveUp". In the row
    // with a good grant before a bad one, the stamp must not remain in the inventory.
    const struct {
        const char* why;
        std::string function;
        json argument;
        std::string error;
    } cases[] = {
        {"unknown currency", "PayCurrency", {{"Key", "XX"}, {"Num", 1}}, "UnknownCurrency"},
        {"negative payment", "PayCurrency", {{"Key", "GD"}, {"Num", -5}}, "InvalidAmount"},
        {"negative grant", "AddCurrency", {{"Key", "GD"}, {"Num", -5}}, "InvalidAmount"},
        {"payment above the balance", "PayCurrency", {{"Key", "GD"}, {"Num", 401}}, "InsufficientFunds"},
        {"overflowing grant", "AddCurrency", {{"Key", "GD"}, {"Num", INT64_MAX}}, "InvalidAmount"},
        {"argument missing a field", "PayCurrency", {{"Key", "GD"}}, "FunctionFailed"},
        {"unknown item instance", "RevokeItem", {{"ItemInstanceId", "0000000000000000"}}, "ItemNotFound"},
        {"another player's item", "RevokeItem", {{"ItemInstanceId", foreignItem}}, "ItemNotFound"},
        {"another player's item data",
         "UpdateItemCustomData",
         {{"ItemInstanceId", foreignItem}, {"Data", {{"IsMark", "False"}}}},
         "ItemNotFound"},
        {"item not in the catalogue", "GrantItems", grants({"NoSuchItem"}), "UnknownItem"},
        {"a bad grant after a good one", "GrantItems", grants({"Itm_UP_N_Stamp", "NoSuchItem"}),
         "UnknownItem"},
        {"unknown catalogue", "GrantItems", grants({"RoboPart"}, "ver_9"), "UnknownCatalog"},
        {"writes and then fails", "WriteThenFail", json::object(), "GaveUp"},
        {"unknown function", "DeleteEveryone", json::object(), "UnknownFunction"},
    };
    const json before = Snapshot();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        // Call itself expects status 200, so each row also checks that a failing function is
        // reported inside a successful answer.
        const json answer = Call(row.function, row.argument);
        EXPECT_EQ(answer["FunctionName"], row.function);
        // An answer carries either a result or an error, so a failed function must not leave a
        // partial result beside it.
        EXPECT_FALSE(answer.contains("FunctionResult"));
        EXPECT_EQ(answer["Error"]["Error"], row.error) << answer.dump();
        EXPECT_FALSE(answer["Error"]["Message"].get<std::string>().empty());
    }
    EXPECT_EQ(Snapshot(), before);
    // `before` was taken after the other player's grant, so this shows that the grant left the
    // fixture's stamp in first place; the comparison above extends that to the end of the cases.
    EXPECT_EQ(before["Inventory"][0]["ItemInstanceId"], stamp);
    // The other player's item is untouched too.
    const ServiceResponse otherInventory = service.Handle("ReadInventory", otherTicket, json::object());
    EXPECT_EQ(otherInventory.body["data"]["Inventory"][0]["ItemInstanceId"], foreignItem);
}

}  // namespace
}  // namespace backend::testing
