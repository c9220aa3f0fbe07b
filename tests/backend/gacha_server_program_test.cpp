// The ad draw on korvane-server as a program, over HTTP, with the shipped content and tables: one watched
// ad pays one draw from the normal part table, once; a draw the client picks, a second ad draw and a plain
// store purchase of the ad draw are refused; decomposing the drawn part pays the server's yields.
#include <fstream>
#include <set>

#include "backend/client/http_transport.h"
#include "backend/functions/game_functions.h"
#include "backend/functions/part_tables.h"
#include "backend_test_support.h"
#include "server_process.h"

namespace backend::testing {
namespace {

using nlohmann::json;

TEST(GachaServerProgram, AnAdDrawGrantsOneNormalPartOnceAndItsDecompositionPays) {
    TempFolder folder;
    const std::string content = folder.File("content");
    UseShippedContent(content);
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", folder.File("server.db"), "--content", content});
    ASSERT_FALSE(server.Url().empty());
    engine::MainThreadQueue queue;
    BackendClient client(std::make_shared<HttpTransport>(server.Url()), queue, 2);
    ASSERT_TRUE(Await<SignInResult>(queue, [&](auto ok, auto fail) {
                    client.SignInWithDeviceId("ad-player", true, ok, fail);
                }).value);
    const auto call = [&](const std::string& name, const std::optional<json>& argument) {
        auto outcome = Await<FunctionResult>(queue, [&](auto ok, auto fail) {
            client.CallServerFunction(name, argument ? std::optional<nlohmann::ordered_json>(*argument) : std::nullopt,
                                      false, ok, fail);
        });
        EXPECT_TRUE(outcome.value) << outcome.Report();
        return outcome.value.value_or(FunctionResult{});
    };
    const auto inventory = [&] {
        auto read = Await<CombinedInfo>(queue, [&](auto ok, auto fail) {
            client.ReadCombined(CombinedInfoRequest{client.PlayerId()}, ok, fail);
        });
        EXPECT_TRUE(read.value) << read.Report();
        return read.value.value_or(CombinedInfo{});
    };
    json draw = {{"StoreVersion", "ver_0.1"}, {"ItemGrants", json::array()}, {"ItemIDs", json::object()},
                 {"CoreNum", 0}, {"GoldNum", 0}, {"PaperNum", 0}, {"Battery", 0}, {"PartKey_N", 0},
                 {"PartKey_R", 0}, {"PilotKey_N", 0}, {"PilotKey_R", 0}, {"RankingTicket", 0},
                 {"RankingCoin", 0}, {"UserLevel", 0}, {"ProductId", "GachaNormalPart_Admob"}, {"PayCode", "CO"}};

    ASSERT_FALSE(call("SubtractPartAdmob", std::nullopt).Failed());
    const FunctionResult drawn = call("PurchaseGacha", draw);
    ASSERT_FALSE(drawn.Failed()) << drawn.Error->Message;
    ASSERT_EQ(drawn.Result["Draws"].size(), 1u);
    const std::string partId = drawn.Result["Draws"][0]["InstanceId"];
    std::set<std::string> normal;
    std::ifstream table(content + "/game_data/GachaNormalPart_0.3.txt");
    for (const json& row : json::parse(table)) normal.insert(row["itemID"].get<std::string>());
    EXPECT_TRUE(normal.contains(drawn.Result["Draws"][0]["ItemId"].get<std::string>()));
    const CombinedInfo afterDraw = inventory();
    ASSERT_EQ(afterDraw.Inventory.size(), 1u) << "one item, granted once";

    // A draw the client picks, a second ad draw on the one ad, and the plain store purchase: refused.
    json picked = draw;
    picked["ItemGrants"] = json::array({{{"PlayerId", client.PlayerId()}, {"ItemId", "RoboPart"},
                                         {"Annotation", "RoboPart"},
                                         {"Data", {{"ItemName", "Cha_AL_Mark01"}, {"PartRank", "4"},
                                                   {"ItemLevel", "1"}, {"IsMark", "True"}}}}});
    EXPECT_EQ(call("PurchaseGacha", picked).Error.value_or(FunctionError{}).Error, "InvalidRequest");
    EXPECT_EQ(call("PurchaseGacha", draw).Error.value_or(FunctionError{}).Error, "InsufficientFunds");
    EXPECT_EQ(Await<PurchaseResult>(queue,
                                    [&](auto ok, auto fail) {
                                        client.PurchaseWithCurrency("ver_0.1", "GachaNormalPart_Admob", "CO", 0, ok,
                                                                    fail);
                                    })
                  .ErrorCode(),
              "InvalidRequest");
    EXPECT_EQ(inventory().Inventory.size(), 1u);

    // Decomposing the drawn part pays its rarity's yields.
    const ItemInstance& part = afterDraw.Inventory[0];
    const PartTables tables = LoadPartTables(DefaultTablesFolder(content));
    const RewardLines yields = PartYields(tables, tables.partTypes.at(part.CustomData.at("ItemName")),
                                          std::stoi(part.CustomData.at("PartRank")), 1);
    const int64_t goldBefore = afterDraw.Currencies.at("GD");
    ASSERT_FALSE(call("DecompositionItems", json{{"RevokeList", {partId}}}).Failed());
    const CombinedInfo afterDecomposition = inventory();
    for (const auto& [itemId, count] : yields) {
        if (itemId == "Value_ACC_N_Gold") {
            EXPECT_EQ(afterDecomposition.Currencies.at("GD"), goldBefore + count);
            continue;
        }
        const std::string& id = itemId;
        const auto stack = std::find_if(afterDecomposition.Inventory.begin(), afterDecomposition.Inventory.end(),
                                        [&](const ItemInstance& item) { return item.ItemId == id; });
        ASSERT_NE(stack, afterDecomposition.Inventory.end()) << itemId;
        EXPECT_EQ(stack->CustomData.at("ItemValue"), std::to_string(count));
    }
    EXPECT_FALSE(yields.empty());
}

}  // namespace
}  // namespace backend::testing
