// The shop's goods on the server with the shipped tables: draws the server picks with its own (seeded)
// source, the day's ad draws and their credits, and packages paid and granted in one call. Every refusal
// leaves the whole account as it was.
#include <fstream>
#include <map>
#include <set>

#include "backend/functions/shop_server_fixture.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// The shipped content plus a part package: 10 weapon chips and a name that is no item identifier.
void WithPartPackage(const std::string& folder) {
    // The shipped files have to be in the folder first, as the loop below reads them and adds to
    // them.
    UseShippedContent(folder);
    // The package needs an entry in both documents: the catalog says what it holds, the store says
    // what it costs.
    for (const auto& [file, list, entry] :
         {std::tuple{"catalogs/ver_0.1.json", "Items",
                     json{{"ItemId", "Package_Part_Chips"},
                          {"ItemClass", "Package_Part"},
                          {"CustomData", R"({"Itm_UP_N_MemChip_WP":10,"notAnId":5})"}}},
          std::tuple{"stores/ver_0.1.json", "Items",
                     json{{"ItemId", "Package_Part_Chips"}, {"VirtualCurrencyPrices", {{"CO", 100}}}}}}) {
        const std::string path = folder + "/" + file;
        std::ifstream in(path);
        // The document is parsed completely before the same path is opened for writing, because
        // opening it truncates the file.
        json document = json::parse(in);
        document[list].push_back(entry);
        std::ofstream(path) << document.dump();
    }
}

// A draw request with every grant list empty and every counter at zero, which the server accepts.
// The refusal cases start from it and change a single field, so the refusal can be put down to
// that field.
json GachaArgs(const std::string& productId, const std::string& payCode) {
    return json{{"StoreVersion", "ver_0.1"}, {"ItemGrants", json::array()}, {"ItemIDs", json::object()},
                {"CoreNum", 0},  {"GoldNum", 0},   {"PaperNum", 0},   {"Battery", 0},
                {"PartKey_N", 0}, {"PartKey_R", 0}, {"PilotKey_N", 0}, {"PilotKey_R", 0},
                {"RankingTicket", 0}, {"RankingCoin", 0}, {"UserLevel", 0},
                {"ProductId", productId}, {"PayCode", payCode}};
}

// Gives the item identifiers of one draw table for membership checks; repeated rows collapse in
// the set and the other columns are ignored.
std::set<std::string> TableItems(const std::string& folder, const std::string& key) {
    std::ifstream in(folder + "/game_data/" + key + ".txt");
    std::set<std::string> ids;
    for (const json& row : json::parse(in)) ids.insert(row["itemID"].get<std::string>());
    return ids;
}

class GachaServerTest : public ShopServerTest {
protected:
    GachaServerTest() : ShopServerTest(WithPartPackage) {}
};

TEST(GachaPick, ARowIsTheFirstWhoseRunningSumReachesThePick) {
    // The weights are summed row by row until the sum reaches r. For {30, 30, 30} and 30.5 the
    // sums are 30 and 60, so row 1 is taken. For {10, 0, 90} and 10.5 they are 10, 10 and 100, so
    // the empty row is passed over and row 2 is taken.
    const struct {
        std::vector<double> weights;
        double r;
        size_t row;
    } cases[] = {
        {{30, 30, 30}, 95, 2},   // past every weight: the last row
        {{30, 30, 30}, 30, 0},   // a running sum itself belongs to its row
        {{30, 30, 30}, 30.5, 1},
        {{30, 30, 30}, 90, 2},
        {{10, 0, 90}, 10.5, 2},  // a row of weight 0 is never taken
        {{100}, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PickRow(c.weights, c.r), c.row) << c.r;
}

TEST(GachaPick, ManyPicksFollowTheShares) {
    // 20 + 30 + 40 leaves 10 short of 100, which falls to the last row.
    const std::vector<double> weights = {20, 30, 40};
    // The first two shares are the weights over 100; the last is its own 40 plus the missing 10,
    // so 0.5.
    const double shares[] = {0.2, 0.3, 0.5};
    // The fixed seed keeps the counts the same from run to run. Over 10000 draws a share of one
    // half has a standard deviation of 0.005, so another seed may miss the tolerance of 0.01 by
    // chance alone.
    std::mt19937_64 engine(5);
    std::map<size_t, int> counts;
    constexpr int draws = 10000;
    for (int i = 0; i < draws; ++i)
        ++counts[PickRow(weights, std::uniform_real_distribution<double>(0.0, 100.0)(engine))];
    for (size_t row = 0; row < 3; ++row)
        EXPECT_NEAR(counts[row] / static_cast<double>(draws), shares[row], 0.01) << row;
}

TEST_F(GachaServerTest, ARarePackDrawsItsFirstPickFromTheGuaranteedListAndPaysOnce) {
    // The balance falls from 1000 to 100, so the pack costs 900 once for all ten draws and not
    // once per draw.
    Give("CO", 1000);
    const FunctionResult result = Call("PurchaseGacha", GachaArgs("GachaRarePartPack", "CO"));
    ASSERT_FALSE(result.Failed()) << result.Error->Message;
    EXPECT_EQ(Balance("CO"), 100);
    const json& draws = result.Result["Draws"];
    // ASSERT, because the checks below index into the list.
    ASSERT_EQ(draws.size(), 10u);
    const auto guaranteed = TableItems(backend.ContentFolder(), "GachaPartGuaranteed_0.3");
    const auto rare = TableItems(backend.ContentFolder(), "GachaRarePart_0.3");
    EXPECT_TRUE(guaranteed.contains(draws[0]["ItemId"].get<std::string>())) << draws[0];
    // Starts at 1: the first draw was checked against the guaranteed table, the other nine come
    // from the rare one.
    for (size_t i = 1; i < draws.size(); ++i)
        EXPECT_TRUE(rare.contains(draws[i]["ItemId"].get<std::string>())) << draws[i];
    for (const json& draw : draws) ExpectNewPart(draw["InstanceId"], draw["ItemId"]);
    EXPECT_EQ(result.Result["ItemGrantResults"].size(), 10u);
}

TEST_F(GachaServerTest, APilotDrawRaisesTheStackItDrawsInto) {
    // Has to pay for both draws; no more cores are given in between.
    Give("CO", 60);
    // The normal pilot table draws resumes and C cards: a first draw makes a stack of its count, a second
    // of the same item raises it.
    const FunctionResult first = Call("PurchaseGacha", GachaArgs("GachaNormalPilot", "CO"));
    ASSERT_FALSE(first.Failed()) << first.Error->Message;
    const json& drawn = first.Result["Draws"][0];
    const std::string itemId = drawn["ItemId"];
    // The account held none of this item before, so the stack equals the drawn count.
    EXPECT_EQ(Stack(itemId), drawn["Count"].get<int64_t>());
    const FunctionResult second = Call("PurchaseGacha", GachaArgs("GachaNormalPilot", "CO"));
    ASSERT_FALSE(second.Failed());
    const json& again = second.Result["Draws"][0];
    // Which item comes second is the server's pick, so both outcomes are covered. After a first
    // draw of 2, a second draw of 3 leaves 5 if it is the same item, and 3 if it is another one.
    const int64_t expected = again["Count"].get<int64_t>() + (again["ItemId"] == itemId ? drawn["Count"].get<int64_t>() : 0);
    EXPECT_EQ(Stack(again["ItemId"]), expected);
    if (again["ItemId"] == itemId) {
        EXPECT_EQ(again["InstanceId"], drawn["InstanceId"]) << "one stack";
    }
    EXPECT_TRUE(Item(again["InstanceId"].get<std::string>()));
}

TEST_F(GachaServerTest, RefusalsLeaveTheAccountAsItWas) {
    // Enough for one GachaRarePart at 100, so the altered requests for it cannot fail for want of
    // cores, yet too little for the pack at 900 or the pilot package at 980, which must fail for
    // exactly that.
    Give("CO", 100);
    const json part = {{"PlayerId", client->PlayerId()},
                       {"ItemId", "RoboPart"},
                       {"Annotation", "RoboPart"},
                       {"Data", {{"ItemName", "Cha_AL_Mark01"}, {"PartRank", "4"}, {"ItemLevel", "1"}, {"IsMark", "True"}}}};
    // The stack really exists in the account, so the case that sets its total to 99 is refused for
    // the attempt and not for an unknown instance.
    const std::string stack = GiveStack("Itm_UP_N_Stamp", 1);
    // Takes the request by value and returns the changed copy, so each row can alter one field
    // without affecting the others.
    const auto with = [](json args, const char* key, json value) {
        args[key] = std::move(value);
        return args;
    };
    // Taken after the cores and the stack are given, so that only the refused calls lie between
    // the two snapshots.
    const json before = Snapshot();
    // The error code tells the reasons apart: InvalidRequest for fields the client may not fill
    // in, UnknownItem for goods of another kind, PriceMismatch for a wrong currency or price,
    // InsufficientFunds for missing cores, keys or ad credits.
    const struct {
        const char* why;
        const char* function;
        json argument;
        const char* error;
    } cases[] = {
        {"the client's own pick", "PurchaseGacha", with(GachaArgs("GachaRarePart", "CO"), "ItemGrants", {part}),
         "InvalidRequest"},
        {"a stack total", "PurchaseGacha", with(GachaArgs("GachaRarePart", "CO"), "ItemIDs", {{stack, 99}}),
         "InvalidRequest"},
        {"a counter", "PurchaseGacha", with(GachaArgs("GachaRarePart", "CO"), "CoreNum", 50), "InvalidRequest"},
        {"experience", "PurchaseGacha", with(GachaArgs("GachaRarePart", "CO"), "UserLevel", 50), "InvalidRequest"},
        {"no draw product", "PurchaseGacha", GachaArgs("Gold_1", "CO"), "UnknownItem"},
        {"a currency it is not sold for", "PurchaseGacha", GachaArgs("GachaRarePart", "GD"), "PriceMismatch"},
        {"another store", "PurchaseGacha", with(GachaArgs("GachaRarePart", "CO"), "StoreVersion", "ver_0.2"),
         "InvalidRequest"},
        {"too few cores", "PurchaseGacha", GachaArgs("GachaRarePartPack", "CO"), "InsufficientFunds"},
        {"no keys", "PurchaseGacha", GachaArgs("GachaRarePart_Key", "RR"), "InsufficientFunds"},
        {"an ad draw without a watched ad", "PurchaseGacha", GachaArgs("GachaNormalPart_Admob", "CO"),
         "InsufficientFunds"},
        {"no argument", "PurchaseGacha", nullptr, "InvalidRequest"},
        {"a package at another price", "PurchasePackage",
         {{"StoreVersion", "ver_0.1"}, {"ItemId", "Package_Part_Chips"}, {"PayCode", "CO"}, {"Price", 1}},
         "PriceMismatch"},
        {"a package beyond the balance", "PurchasePackage",
         {{"StoreVersion", "ver_0.1"}, {"ItemId", "Package_Pilot_Juin"}, {"PayCode", "CO"}, {"Price", 980}},
         "InsufficientFunds"},
        {"no package", "PurchasePackage",
         {{"StoreVersion", "ver_0.1"}, {"ItemId", "Gold_1"}, {"PayCode", "CO"}, {"Price", 10}}, "UnknownItem"},
        {"an ad count with an argument", "SubtractPartAdmob", json{{"n", 1}}, "InvalidRequest"},
    };
    for (const auto& c : cases) {
        // A null argument in the table stands for a call without any argument, which is not the
        // same as sending an empty object.
        EXPECT_EQ(Refusal(c.function, c.argument.is_null() ? std::nullopt : std::optional<json>(c.argument)),
                  c.error)
            << c.why;
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GachaServerTest, AnAdDrawSpendsTheCreditOfOneWatchedAd) {
    // Counting a watched ad does two things: it lowers the day's counter from 3 to 2 and leaves
    // one credit for a draw.
    ASSERT_FALSE(Call("SubtractPartAdmob").Failed());  // the day starts with 3
    EXPECT_EQ(ReadOnly().at("PartAdmob"), "2");
    // No cores were given in this test, so the draw can only have been paid with the credit.
    const FunctionResult draw = Call("PurchaseGacha", GachaArgs("GachaNormalPart_Admob", "CO"));
    ASSERT_FALSE(draw.Failed()) << draw.Error->Message;
    ASSERT_EQ(draw.Result["Draws"].size(), 1u);
    // The ad product draws from the same table as the normal part draw; it has no table of its
    // own.
    EXPECT_TRUE(TableItems(backend.ContentFolder(), "GachaNormalPart_0.3")
                    .contains(draw.Result["Draws"][0]["ItemId"].get<std::string>()));
    EXPECT_TRUE(Item(draw.Result["Draws"][0]["InstanceId"].get<std::string>()));
    // The counter still stands at 2, but the credit is spent. The next draw needs another
    // SubtractPartAdmob call first.
    EXPECT_EQ(Refusal("PurchaseGacha", GachaArgs("GachaNormalPart_Admob", "CO")), "InsufficientFunds")
        << "one ad, one draw";
    // The pilot counter is its own; at 0 nothing is counted.
    SetReadOnly({{"PilotAdmob", "0"}});
    EXPECT_EQ(Refusal("SubtractPilotAdmob"), "InsufficientFunds");
    // The refused count above left no pilot credit, so the draw that would spend one is refused as
    // well.
    EXPECT_EQ(Refusal("PurchaseGacha", GachaArgs("GachaNormalPilot_Admob", "CO")), "InsufficientFunds");
    // The plain store purchase sells no draw and no package.
    for (const char* product : {"GachaNormalPart_Admob", "GachaRarePart", "Package_Pilot_Juin", "Package_Part_Chips"}) {
        auto bought = Await<PurchaseResult>(backend.Queue(), [&](auto ok, auto fail) {
            // The ad draw is offered at 0 and the others at 100. Any error code will do here; what
            // matters is that no purchase goes through.
            client->PurchaseWithCurrency("ver_0.1", product, "CO", std::string(product).ends_with("Admob") ? 0 : 100,
                                         ok, fail);
        });
        EXPECT_NE(bought.ErrorCode(), "") << product;
    }
}

TEST_F(GachaServerTest, ARepeatedRequestIdAnswersTheFirstDrawAgain) {
    // Enough for two draws at 100, so a repeat that was charged again would succeed and show up as
    // a balance of 0 instead of 100.
    Give("CO", 200);
    const FunctionResult first = CallWithId("PurchaseGacha", GachaArgs("GachaRarePart", "CO"), "draw-1");
    ASSERT_FALSE(first.Failed());
    const json after = Snapshot();
    // Same function, argument and request id as before. The stored answer has to come back: a
    // fresh draw could pick another item and would add a second instance to the account.
    const FunctionResult again = CallWithId("PurchaseGacha", GachaArgs("GachaRarePart", "CO"), "draw-1");
    EXPECT_TRUE(again.Repeated);
    EXPECT_EQ(again.Result["Draws"], first.Result["Draws"]);
    EXPECT_EQ(Snapshot(), after);
    EXPECT_EQ(Balance("CO"), 100);
}

TEST_F(GachaServerTest, PackagesArePaidAndGrantedInOneCall) {
    // Covers both packages: 2000 - 100 - 980 leaves 920.
    Give("CO", 2000);
    const FunctionResult chips = Call("PurchasePackage", json{{"StoreVersion", "ver_0.1"},
                                                              {"ItemId", "Package_Part_Chips"},
                                                              {"PayCode", "CO"},
                                                              {"Price", 100}});
    ASSERT_FALSE(chips.Failed()) << chips.Error->Message;
    // The package's custom data lists 10 chips and 5 of "notAnId". The unknown name is skipped
    // without failing the purchase, so the rest is still granted.
    EXPECT_EQ(Stack("Itm_UP_N_MemChip_WP"), 10) << "the name that is no item grants nothing";
    EXPECT_EQ(chips.Result["Package"]["ItemId"], "Package_Part_Chips");
    // The package itself also becomes an item in the account, next to what it contains.
    EXPECT_TRUE(Item(chips.Result["Package"]["ItemInstanceId"].get<std::string>()));

    const json juin = {{"StoreVersion", "ver_0.1"}, {"ItemId", "Package_Pilot_Juin"}, {"PayCode", "CO"}, {"Price", 980}};
    const FunctionResult pilot = Call("PurchasePackage", juin);
    ASSERT_FALSE(pilot.Failed()) << pilot.Error->Message;
    EXPECT_EQ(Balance("CO"), 2000 - 100 - 980);
    // Looks the pilot up by the instance id from the reply, which ties the answer to what the
    // account really holds.
    const auto owned = Item(pilot.Result["ItemGrantResults"][0]["ItemInstanceId"].get<std::string>());
    ASSERT_TRUE(owned) << "the reply names the pilot's own instance";
    // Custom data values are text, numbers included. These are the values a newly bought pilot
    // starts with.
    EXPECT_EQ(owned->CustomData.at("PilotName"), "Juin");
    EXPECT_EQ(owned->CustomData.at("PilotLevel"), "1");
    EXPECT_EQ(owned->CustomData.at("AbilityPoint"), "1");
    EXPECT_EQ(owned->CustomData.at("PilotRank"), "0");
    const json before = Snapshot();
    // Only 920 cores are left for a price of 980, so InvalidRequest instead of InsufficientFunds
    // shows that ownership is checked ahead of the balance.
    EXPECT_EQ(Refusal("PurchasePackage", juin), "InvalidRequest") << "an owned pilot is refused before paying";
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace backend::testing
