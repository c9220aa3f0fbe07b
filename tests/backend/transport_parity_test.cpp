// The in-process and the HTTP transport give the same answers: one table of requests runs through each, on
// two fresh services with the same clock, and the answers must match once the random ids are set aside.
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Ids are random per service; everything else must be equal.
void MaskIds(json& value) {
    // Walks the whole value and changes it in place, so ids are masked at whatever depth they
    // appear.
    if (value.is_object()) {
        for (auto& [key, entry] : value.items()) {
            // Only strings are masked. Under the same key, a null or a number stays visible, so a
            // transport that returned one instead of an id would still be caught.
            if ((key == "PlayerId" || key == "SessionTicket" || key == "ItemInstanceId") &&
                entry.is_string()) {
                entry = "<id>";
            } else {
                MaskIds(entry);
            }
        }
    } else if (value.is_array()) {
        // The elements have no key of their own; ids are found once the walk reaches the objects
        // inside.
        for (auto& entry : value) MaskIds(entry);
    }
}

// "$PLAYER" in a request stands for the signed-in player's id on that side.
json WithPlayer(json request, const std::string& playerId) {
    // Only a string that is exactly the marker is replaced; the marker inside a longer text stays
    // as it is.
    if (request.is_string() && request == "$PLAYER") return playerId;
    if (request.is_structured()) {
        // For an object this loop visits the values, not the keys. The request was taken by value,
        // so the caller's table keeps its markers for the run on the other transport.
        for (auto& entry : request) entry = WithPlayer(entry, playerId);
    }
    return request;
}

// One request of the table. With signedIn false it is sent with an empty ticket, whatever sign-in
// came before it.
struct Row {
    std::string operation;
    json request;
    bool signedIn = true;
};

// Sends the rows in order to one new backend and returns the masked answers, one per row. The
// order matters, because each request meets the state that the earlier ones left behind, such as
// the account, its data and its items.
std::vector<TransportResponse> RunTable(TransportKind kind, const std::vector<Row>& rows) {
    TestBackend backend(kind);
    auto transport = backend.NewTransport();
    std::string ticket;
    std::string playerId;
    std::vector<TransportResponse> answers;
    for (const auto& row : rows) {
        TransportResponse answer =
            transport->Send(row.operation, row.signedIn ? ticket : "", WithPlayer(row.request, playerId));
        // The first successful sign-in supplies the ticket and player id for the rows after it,
        // and later answers do not replace them. Until then, rows go out with an empty ticket and
        // an empty player id.
        if (ticket.empty() && answer.status == 200 && answer.body["data"].contains("SessionTicket")) {
            ticket = answer.body["data"]["SessionTicket"];
            playerId = answer.body["data"]["PlayerId"];
        }
        // Must come after the ticket and player id are taken, since masking overwrites both in the
        // answer.
        MaskIds(answer.body);
        answers.push_back(std::move(answer));
    }
    return answers;
}

// Agreement between the transports is the main check, so a new row needs no expected answer
// written down. The few fixed expectations at the end keep two equally wrong runs from passing
// unnoticed.
TEST(TransportParity, BothTransportsAnswerTheSameRequestsAlike) {
    // Holds the marker in place of a player id, because the two backends create different ids and
    // the table is written before either exists.
    const json grant{{"CatalogVersion", "ver_0.1"},
                     {"ItemGrants",
                      {{{"PlayerId", "$PLAYER"},
                        {"ItemId", "Pilot"},
                        {"Annotation", "Pilot"},
                        {"Data", {{"PilotName", "Juin"}, {"PilotLevel", "1"}}}}}}};
    const json all{
        {"GetProfile", true}, {"GetPlayerData", true}, {"GetInventory", true}, {"GetCurrencies", true}};
    // The first row has no session, the second looks for an account that does not exist, and the
    // third creates the one used from there on. Some rows differ in a single detail, such as
    // "UserLevel" as "3" and as 3, or a price of 50 and of 49. The checks at the end use row
    // numbers 0, 2 and 10, so a row added before those shifts them.
    const std::vector<Row> rows = {
        {"ReadInventory", json::object(), false},
        {"SignInWithDeviceId", {{"DeviceId", "missing"}, {"CreateAccount", false}}},
        {"SignInWithDeviceId", {{"DeviceId", "parity"}, {"CreateAccount", true}}},
        {"ReadCombined", all},
        {"WritePlayerData", {{"Data", {{"Nickname", "Parity"}, {"UserLevel", "3"}}}}},
        {"WritePlayerData", {{"Data", {{"UserLevel", 3}}}}},
        {"ReadGameData", {{"Keys", {"ServerVersion", "Missing"}}}},
        {"CallServerFunction", {{"FunctionName", "Echo"}}},
        {"CallServerFunction",
         {{"FunctionName", "Echo"}, {"FunctionArgument", {{"a", {1, 2.5, {{"b", nullptr}}}}}}}},
        {"CallServerFunction", {{"FunctionName", "GrantItems"}, {"FunctionArgument", grant}}},
        {"CallServerFunction",
         {{"FunctionName", "PayCurrency"}, {"FunctionArgument", {{"Key", "GD"}, {"Num", 2000}}}}},
        {"CallServerFunction", {{"FunctionName", "NoSuchFunction"}}},
        {"PurchaseWithCurrency",
         {{"StoreId", "ver_0.1"}, {"ItemId", "Itm_UP_N_Stamp"}, {"VirtualCurrency", "CO"}, {"Price", 50}}},
        {"PurchaseWithCurrency",
         {{"StoreId", "ver_0.1"}, {"ItemId", "Itm_UP_N_Stamp"}, {"VirtualCurrency", "CO"}, {"Price", 49}}},
        {"ReadInventory", json::object()},
        {"ReadReadOnlyData", json::object()},
        {"ReadReadOnlyData", {{"PlayerId", "0123456789abcdef"}}},
        {"WriteDisplayName", {{"DisplayName", "Parity"}}},
        {"UpdateStatistics",
         {{"Statistics", {{{"StatisticName", "GlobalBattleScore"}, {"Value", 1200}}}},
          {"Region", "EastAsia"}}},
        {"ReadLeaderboard", {{"StatisticName", "GlobalBattleScore"}, {"Region", "EastAsia"}}},
        {"ReadLeaderboardAroundPlayer", {{"StatisticName", "GlobalBattleScore"}, {"MaxResultsCount", 5}}},
        {"ReadServerTime", json::object()},
        {"ReadCatalogue", json::object()},
        {"ReadStoreItems", {{"StoreId", "ver_0.1"}}},
        {"ReadCombined", all},
        {"NoSuchOperation", json::object()},
    };
    const auto inProcess = RunTable(TransportKind::InProcess, rows);
    const auto http = RunTable(TransportKind::Http, rows);
    // The loop below indexes both lists by row, so the sizes are settled first.
    ASSERT_EQ(inProcess.size(), rows.size());
    ASSERT_EQ(http.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The request is printed as well, since several rows share one operation name.
        SCOPED_TRACE(rows[i].operation + " " + rows[i].request.dump());
        // Checked for each side, because two requests that both failed to arrive could otherwise
        // compare as equal.
        EXPECT_TRUE(inProcess[i].delivered);
        EXPECT_TRUE(http[i].delivered) << http[i].failure;
        EXPECT_EQ(http[i].status, inProcess[i].status);
        // Compares the whole body, so error codes and any message text must agree as well as the
        // data.
        EXPECT_EQ(http[i].body, inProcess[i].body);
    }
    // The table exercises answers and refusals alike.
    EXPECT_EQ(inProcess[0].body["error"], "InvalidSession");
    // Row 2 creates the account. If it failed, the rows after it would go out without a ticket,
    // and the two sides could agree on nothing but refusals.
    EXPECT_EQ(inProcess[2].status, 200);
    // Row 10 tries to pay 2000 GD. The function's own error arrives inside the data of the answer,
    // not as the error of the request.
    EXPECT_EQ(inProcess[10].body["data"]["Error"]["Error"], "InsufficientFunds");
}

}  // namespace
}  // namespace backend::testing
