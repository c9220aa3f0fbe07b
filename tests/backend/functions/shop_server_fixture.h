#pragma once
// A fresh service with the shipped content and tables, the game's functions and a seeded draw source, and a
// signed-in player with helpers to give items, read the account back and compare whole snapshots.
#include <string>

#include "backend/backend_test_support.h"
#include "backend/functions/game_functions.h"
#include "backend/functions/gacha_functions.h"
#include "backend/functions/part_tables.h"

namespace backend::testing {

class ShopServerTest : public ::testing::Test {
protected:
    explicit ShopServerTest(std::function<void(const std::string&)> content = UseShippedContent)
        : backend(TransportKind::InProcess, false, content) {}

    void SetUp() override {
        // A seeded source, so a run draws and rolls the same every time.
        RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder(), {},
                              std::make_shared<DrawRandom>(kDrawSeed));
        tablesFolder = DefaultTablesFolder(backend.ContentFolder());
        items = std::make_shared<const ItemTable>(LoadItemTable(tablesFolder));
        parts = std::make_shared<const PartTables>(LoadPartTables(tablesFolder));
        client = backend.SignedIn("shop-player");
    }
    static constexpr uint64_t kDrawSeed = 20261228;

    FunctionResult Call(const std::string& name, const std::optional<nlohmann::json>& argument = std::nullopt) {
        return CallFunction(backend, *client, name, argument);
    }
    FunctionResult CallWithId(const std::string& name, const nlohmann::json& argument, const std::string& id) {
        auto outcome = Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
            client->CallServerFunction(name, nlohmann::ordered_json(argument), false, ok, fail, id);
        });
        EXPECT_TRUE(outcome.value) << outcome.Report();
        return outcome.value.value_or(FunctionResult{});
    }
    // The error code of a refused call, "" when it succeeded.
    std::string Refusal(const std::string& name, const std::optional<nlohmann::json>& argument = std::nullopt) {
        const FunctionResult result = Call(name, argument);
        return result.Failed() ? result.Error->Error : std::string();
    }
    CombinedInfo Combined() {
        auto read = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadCombined(CombinedInfoRequest{client->PlayerId()}, ok, fail);
        });
        EXPECT_TRUE(read.value) << read.Report();
        return read.value.value_or(CombinedInfo{});
    }
    StringMap ReadOnly() {
        auto read = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadReadOnlyData(client->PlayerId(), std::nullopt, ok, fail);
        });
        EXPECT_TRUE(read.value) << read.Report();
        return read.value.value_or(StringMap{});
    }
    // Inventory, currencies, player and read-only data: what a refusal must leave as it was.
    nlohmann::json Snapshot() {
        CombinedInfo info = Combined();
        info.RechargeTimes.clear();
        return nlohmann::json{{"Combined", info}, {"ReadOnly", ReadOnly()}};
    }
    int64_t Balance(const std::string& code) { return Combined().Currencies[code]; }
    void Give(const std::string& code, int64_t amount) {
        ASSERT_FALSE(Call("AddCurrency", nlohmann::json{{"Key", code}, {"Num", amount}}).Failed());
    }
    std::optional<ItemInstance> Item(const std::string& instanceId) {
        for (const ItemInstance& item : Combined().Inventory)
            if (item.ItemInstanceId == instanceId) return item;
        return std::nullopt;
    }
    // The count of the player's stack of that item identifier, 0 without one.
    int64_t Stack(const std::string& itemId) {
        for (const ItemInstance& item : Combined().Inventory)
            if (item.ItemId == itemId && item.CustomData.contains("ItemValue"))
                return std::stoll(item.CustomData.at("ItemValue"));
        return 0;
    }
    // Grants one item of the catalogue with that data; its instance id.
    std::string Grant(const std::string& itemId, const StringMap& data) {
        const nlohmann::json grant{
            {"PlayerId", client->PlayerId()}, {"ItemId", itemId}, {"Annotation", itemId}, {"Data", data}};
        const FunctionResult result =
            Call("GrantItems", nlohmann::json{{"CatalogVersion", "ver_0.1"}, {"ItemGrants", {grant}}});
        EXPECT_FALSE(result.Failed());
        return result.Failed() ? std::string() : result.Result["ItemGrantResults"][0]["ItemInstanceId"].get<std::string>();
    }
    // A new part the server made for the item identifier: the player's, of the identifier's model and rank, at
    // level 1, marked new, each option one its type and rank roll, as many as the rank rolls.
    void ExpectNewPart(const std::string& instanceId, const std::string& itemId) {
        SCOPED_TRACE(itemId + " " + instanceId);
        const auto part = Item(instanceId);
        ASSERT_TRUE(part) << "the answer names the player's own instance";
        const ItemTable::Part& row = items->parts.at(itemId);
        EXPECT_EQ(part->ItemClass, "RoboPart");
        EXPECT_EQ(part->CustomData.at("ItemName"), row.model);
        EXPECT_EQ(part->CustomData.at("PartRank"), std::to_string(row.rank));
        EXPECT_EQ(part->CustomData.at("ItemLevel"), "1");
        EXPECT_EQ(part->CustomData.at("IsMark"), "True");
        const auto stored = part->CustomData.find("ItemOptions");
        const auto options =
            ParseOptions(stored == part->CustomData.end() ? "" : stored->second, "the new part's options");
        constexpr size_t fewest[] = {0, 1, 1, 3, 4}, most[] = {0, 1, 2, 4, 5};  // by rank
        EXPECT_GE(options.size(), fewest[row.rank]);
        EXPECT_LE(options.size(), most[row.rank]);
        for (const PartOption& option : options) {
            const OptionRow* cell = parts->FindOption(parts->partTypes.at(row.model), option.key);
            ASSERT_TRUE(cell) << option.key;
            EXPECT_TRUE(ValueInCell(cell->cells[row.rank], option.value)) << option.key << " " << option.value;
        }
    }
    std::string GivePart(const std::string& model, int rank, int level = 1, const std::string& options = "") {
        StringMap data{{"ItemName", model},
                       {"PartRank", std::to_string(rank)},
                       {"ItemLevel", std::to_string(level)},
                       {"IsMark", "False"}};
        if (!options.empty()) data["ItemOptions"] = options;
        return Grant("RoboPart", data);
    }
    std::string GiveStack(const std::string& itemId, int64_t count) {
        return Grant(itemId, {{"ItemName", items->UseItemKind(itemId)}, {"IsMark", "False"},
                              {"ItemValue", std::to_string(count)}});
    }
    std::string GivePilot(const std::string& name, int rank, int level = 1, int points = 1) {
        return Grant("Pilot", {{"PilotName", name},
                               {"PilotRank", std::to_string(rank)},
                               {"PilotLevel", std::to_string(level)},
                               {"AbilityPoint", std::to_string(points)},
                               {"AbilityLevel", "[0,0,0,0,0,0,0,0]"}});
    }
    // A call the server must refuse with `error`, and why.
    struct Refused {
        const char* why;
        nlohmann::json argument;
        const char* error;
    };
    // Each case is refused with its code, and together they leave the whole account as it was.
    void ExpectRefusals(const std::string& function, const std::vector<Refused>& cases) {
        const nlohmann::json before = Snapshot();
        for (const Refused& c : cases) EXPECT_EQ(Refusal(function, c.argument), c.error) << c.why;
        EXPECT_EQ(Snapshot(), before) << function;
    }
    // Experience for the account's level, granted as a run's experience.
    void RaiseAccount(int64_t experience) {
        const FunctionResult grant = Call(
            "PushItems", nlohmann::json{{"CatalogVersion", "ver_0.1"}, {"ItemGrants", nlohmann::json::array()},
                                        {"CoreNum", 0}, {"GoldNum", 0}, {"PaperNum", 0}, {"Battery", 0},
                                        {"PartKey_N", 0}, {"PartKey_R", 0}, {"PilotKey_N", 0}, {"PilotKey_R", 0},
                                        {"RankingTicket", 0}, {"RankingCoin", 0}, {"UserLevel", experience}});
        ASSERT_FALSE(grant.Failed()) << grant.Error->Message;
    }
    void SetReadOnly(const StringMap& data) {
        ASSERT_FALSE(Call("SetReadOnlyData", nlohmann::json{{"Data", data}}).Failed());
    }

    TestBackend backend;
    std::unique_ptr<BackendClient> client;
    std::string tablesFolder;
    std::shared_ptr<const ItemTable> items;
    std::shared_ptr<const PartTables> parts;
};

}  // namespace backend::testing
