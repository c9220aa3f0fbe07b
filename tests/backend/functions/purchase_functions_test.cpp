// Store purchases on the shipped catalogue and tables: a receipt the store signed redeems what its
// product's catalogue record grants, once; anything else is refused and changes nothing.
#include <filesystem>

#include "backend/backend_test_support.h"
#include "backend/functions/game_functions.h"
#include "backend/functions/item_functions.h"
#include "engine/crypto/crypto.h"
#include "platform/game_services/local_auth_code.h"
#include "platform/store/store_receipt.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// A fresh backend with the shipped content and one signed-in player, with what a store purchase needs:
// receipts signed with the secret the backend keeps beside its database, and the grant payloads.
struct PurchaseBackend {
    // The functions are registered before the player signs in and calls them. The secret is read
    // from the folder of the backend's own database, so receipts signed here are accepted by this
    // backend; value() throws if there is no secret to load.
    explicit PurchaseBackend(TransportKind kind = TransportKind::InProcess)
        : backend(kind, false, UseShippedContent) {
        RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder());
        client = backend.SignedIn("purchase-device");
        secret =
            platform::LoadPlatformSecret(std::filesystem::path(backend.DatabasePath()).parent_path()).value();
    }

    // The default transaction ID is drawn anew on each call, so two receipts for the same product
    // count as two purchases. A test that wants a repeat keeps the returned string and sends it
    // again.
    std::string Receipt(const std::string& productId,
                        const std::string& transactionId = engine::RandomHex(16)) {
        return platform::IssueStoreReceipt(secret, transactionId, productId);
    }
    // A part grant in the form the server expects, with numbers as text. The options field is left
    // out when empty, rather than sent as an empty string.
    json Part(const std::string& model, int rank, const std::string& options = "") {
        json data{
            {"ItemLevel", "1"}, {"ItemName", model}, {"IsMark", "True"}, {"PartRank", std::to_string(rank)}};
        if (!options.empty()) data["ItemOptions"] = options;
        return json{
            {"PlayerId", client->PlayerId()}, {"ItemId", "RoboPart"}, {"Annotation", model}, {"Data", data}};
    }
    // A new stack of `count` items. Stacks already owned are raised through ItemIDs, keyed by
    // their instance ID.
    json Stack(const std::string& itemId, int64_t count) {
        return json{
            {"PlayerId", client->PlayerId()},
            {"ItemId", itemId},
            {"Annotation", itemId},
            {"Data", {{"ItemName", itemId}, {"IsMark", "True"}, {"ItemValue", std::to_string(count)}}}};
    }
    // {Receipt, then the fields of "PushItems"}; counters not named are 0.
    static json Redeem(const std::string& receipt, json grants = json::array(), json stacks = json::object(),
                       const json& counters = json::object()) {
        json argument{{"Receipt", receipt},
                      {"CatalogVersion", "ver_0.1"},
                      {"ItemGrants", std::move(grants)},
                      {"ItemIDs", std::move(stacks)}};
        // Writes a number for each counter field the server knows, so a test names just the ones
        // it cares about. The currency code paired with each field is not needed here.
        for (const auto& [field, code] : GrantCounterFields()) argument[field] = counters.value(field, 0);
        // Set on its own because it is not taken from the list of currency counters.
        argument["UserLevel"] = counters.value("UserLevel", 0);
        return argument;
    }
    FunctionResult Call(const std::string& name, const json& argument) {
        return CallFunction(backend, *client, name, argument);
    }
    // The player's inventory and balances as the backend holds them.
    json Snapshot() {
        CombinedInfoRequest request;
        request.PlayerId = client->PlayerId();
        // The read is asynchronous; Await runs the backend's queue until one of the two callbacks
        // has answered.
        auto combined = Await<CombinedInfo>(
            backend.Queue(), [&](auto ok, auto fail) { client->ReadCombined(request, ok, fail); });
        // A read that brings no value gives an empty CombinedInfo here.
        const CombinedInfo info = combined.value.value_or(CombinedInfo{});
        return json{
            {"Inventory", info.Inventory}, {"Currencies", info.Currencies}, {"PlayerData", info.PlayerData}};
    }

    // Declared before the client, so it is built first and destroyed last: the client is gone
    // before the backend it talks to.
    TestBackend backend;
    std::unique_ptr<BackendClient> client;
    std::string secret;
};

// The receipt with `from` changed to `to` and its signature kept.
std::string Tampered(std::string receipt, const std::string& from, const std::string& to) {
    // `from` must occur in the receipt: when it does not, find returns npos and replace throws.
    // The first occurrence is changed.
    return receipt.replace(receipt.find(from), from.size(), to);
}

// JSON text in the form ItemOptions carries. The first test shows that the server accepts this
// pair for the rare rifle.
const char* const kRareOptions = R"([{"k":101,"v":12},{"k":205,"v":3}])";

TEST(RedeemPurchase, GrantsWhatThePackageGrantsOnceOverEitherTransport) {
    for (const TransportKind kind : {TransportKind::InProcess, TransportKind::Http}) {
        SCOPED_TRACE(kind == TransportKind::Http ? "over HTTP" : "in process");
        // A new backend for each transport, so the second round does not start with the first
        // one's purchases.
        PurchaseBackend store(kind);
        const json before = store.Snapshot();
        // The newbie package: 300 core, 20000 gold, 50 stamps and a rare assault rifle.
        const std::string receipt = store.Receipt("package_newbie");
        // The payload has to match the package exactly: one part and 50 stamps as grants, 300 core
        // and 20000 gold as counters. The package's own record is not sent; the server adds it.
        const json argument =
            PurchaseBackend::Redeem(receipt,
                                    json::array({store.Part("Cha_AL_AssaultRifle01", 2, kRareOptions),
                                                 store.Stack("Itm_UP_N_Stamp", 50)}),
                                    json::object(), {{"CoreNum", 300}, {"GoldNum", 20000}});
        const FunctionResult first = store.Call("RedeemPurchase", argument);
        ASSERT_FALSE(first.Failed()) << first.Error->Message;
        const auto granted = first.Result["ItemGrantResults"].get<std::vector<ItemInstance>>();
        // The results follow the order of the grants, the part first and the stamps second. The
        // package is reported apart from them under "Package".
        ASSERT_EQ(granted.size(), 2u);
        EXPECT_EQ(granted[0].ItemClass, "RoboPart");
        EXPECT_EQ(granted[1].ItemId, "Itm_UP_N_Stamp");
        const auto package = first.Result["Package"].get<ItemInstance>();
        EXPECT_EQ(package.ItemId, "package_newbie");
        EXPECT_EQ(package.ItemClass, "Package");
        EXPECT_FALSE(first.Result.contains("Repeated"));

        const json after = store.Snapshot();
        EXPECT_EQ(after["Currencies"]["CO"].get<int64_t>(), before["Currencies"]["CO"].get<int64_t>() + 300);
        EXPECT_EQ(after["Currencies"]["GD"].get<int64_t>(),
                  before["Currencies"]["GD"].get<int64_t>() + 20000);
        EXPECT_EQ(after["Inventory"].size(),
                  before["Inventory"].size() + 3);  // the part, the stamps, the package

        // The same receipt again, even with another payload: its first answer, nothing granted.
        const FunctionResult again = store.Call("RedeemPurchase", PurchaseBackend::Redeem(receipt));
        ASSERT_FALSE(again.Failed()) << again.Error->Message;
        EXPECT_TRUE(again.Result.value("Repeated", false));
        EXPECT_EQ(again.Result["Package"], first.Result["Package"]);
        EXPECT_EQ(again.Result["ItemGrantResults"], first.Result["ItemGrantResults"]);
        EXPECT_EQ(store.Snapshot(), after);

        // Another player cannot redeem it.
        auto other = store.backend.SignedIn("another-device");
        const FunctionResult stolen = CallFunction(store.backend, *other, "RedeemPurchase", argument);
        ASSERT_TRUE(stolen.Failed());
        EXPECT_EQ(stolen.Error->Error, "NotAuthorized");
    }
}

TEST(RedeemPurchase, CountsAMemoryPackAsItsChipsAndOwnedStacksByTheirGrowth) {
    PurchaseBackend store;
    // 30 stamps owned first; the growth package adds 500 core, 50 of each memory chip and 80 stamps.
    const FunctionResult owned = store.Call("PushItems", [&] {
        json push = PurchaseBackend::Redeem("", json::array({store.Stack("Itm_UP_N_Stamp", 30)}));
        push.erase("Receipt");
        return push;
    }());
    ASSERT_FALSE(owned.Failed()) << owned.Error->Message;
    // ItemIDs is keyed by instance ID, so the redemption below needs the ID this stack was given.
    const std::string stamps = owned.Result["ItemGrantResults"][0]["ItemInstanceId"];
    json chips = json::array();
    for (const char* chip : {"Itm_UP_N_MemChip_WP", "Itm_UP_N_MemChip_RH", "Itm_UP_N_MemChip_BD",
                             "Itm_UP_N_MemChip_LEG", "Itm_UP_N_MemChip_PET"})
        chips.push_back(store.Stack(chip, 50));
    // The stamps are sent as the new total, 30 + 80 = 110, and the server must count the growth of
    // 80 against the package. The five chips are new stacks of 50 and go in as grants.
    const FunctionResult redeemed =
        store.Call("RedeemPurchase", PurchaseBackend::Redeem(store.Receipt("package_newbie_growth"), chips,
                                                             json{{stamps, 110}}, {{"CoreNum", 500}}));
    ASSERT_FALSE(redeemed.Failed()) << redeemed.Error->Message;
    // One result for each new chip stack. The stamps grew in place and are not listed.
    EXPECT_EQ(redeemed.Result["ItemGrantResults"].size(), 5u);
    for (const ItemInstance& item : store.Snapshot()["Inventory"].get<std::vector<ItemInstance>>()) {
        if (item.ItemInstanceId == stamps) {
            EXPECT_EQ(item.CustomData.at("ItemValue"), "110");
        }
    }
}

TEST(RedeemPurchase, RefusesWhatTheStoreDidNotSellAndChangesNothing) {
    PurchaseBackend store;
    // Holds both counters of the newbie package, gold as well as core.
    const json core = json{{"CoreNum", 300}, {"GoldNum", 20000}};
    // The newbie package's payload with its three variable pieces open, so a row can be wrong in
    // one of them while the stamps stay right.
    const auto newbie = [&](const std::string& receipt, const json& part, const json& counters) {
        return PurchaseBackend::Redeem(receipt, json::array({part, store.Stack("Itm_UP_N_Stamp", 50)}),
                                       json::object(), counters);
    };
    const json rifle = store.Part("Cha_AL_AssaultRifle01", 2, kRareOptions);
    // Each row has a receipt of its own, so none is answered as a repeat. The first two fail on
    // the signature: one is signed with another secret, the other names core_6 under a signature
    // made for package_newbie. The rest have valid receipts and fail on the goods: 301 core for
    // 300, the stamps missing, rank 3 for rank 2. Bad options give InvalidRequest, because the
    // part itself is malformed rather than too much or too little.
    const struct {
        const char* name;
        json argument;
        const char* refusal;
    } cases[] = {
        {"a forged receipt",
         newbie(platform::IssueStoreReceipt("another secret", engine::RandomHex(16), "package_newbie"), rifle,
                core),
         "NotAuthorized"},
        {"a receipt of another product",
         newbie(Tampered(store.Receipt("package_newbie"), "package_newbie", "core_6"), rifle, core),
         "NotAuthorized"},
        {"more than the catalogue gives",
         newbie(store.Receipt("package_newbie"), rifle, {{"CoreNum", 301}, {"GoldNum", 20000}}),
         "InvalidAmount"},
        {"less than the catalogue gives",
         PurchaseBackend::Redeem(store.Receipt("package_newbie"), json::array({rifle}), json::object(), core),
         "InvalidAmount"},
        {"another part rarity",
         newbie(store.Receipt("package_newbie"), store.Part("Cha_AL_AssaultRifle01", 3, kRareOptions), core),
         "InvalidAmount"},
        {"a part with bad options",
         newbie(store.Receipt("package_newbie"), store.Part("Cha_AL_AssaultRifle01", 2, R"([{"k":5,"v":1}])"),
                core),
         "InvalidRequest"},
        {"a product not in the catalogue", PurchaseBackend::Redeem(store.Receipt("no_such_product")),
         "UnknownItem"},
        {"a part set bought with items", newbie(store.Receipt("hangar"), rifle, core), "InvalidAmount"},
    };
    // Taken once and compared after each row, so a change made by one row is reported under that
    // row's name.
    const json before = store.Snapshot();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const FunctionResult result = store.Call("RedeemPurchase", row.argument);
        // Has to be an ASSERT: the next line reads Error, which a successful result does not hold.
        ASSERT_TRUE(result.Failed()) << result.Result.dump();
        EXPECT_EQ(result.Error->Error, row.refusal) << result.Error->Message;
        EXPECT_EQ(store.Snapshot(), before);
    }
}

TEST(RedeemPurchase, OtherClassesAreRecordedWithTheCurrenciesTheCatalogueBundles) {
    // `added` is how much of the currency `code` the product brings. The rows with 0 check that
    // the balance stays as it was.
    const struct {
        const char* productId;
        const char* code;
        int64_t added;
    } cases[] = {
        {"hangar", "RN", 0},
        {"battlepass_1", "RN", 0},
        {"Partkey_Package_1", "RN", 10},
    };
    // The rows share one account, so the snapshot to compare with is taken again inside the loop.
    PurchaseBackend store;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.productId);
        const json before = store.Snapshot();
        const std::string receipt = store.Receipt(row.productId);
        // The request names no grants and leaves the counters at 0, so the 10 RN of
        // Partkey_Package_1 come from the catalogue and not from what the client asked for.
        const FunctionResult result = store.Call("RedeemPurchase", PurchaseBackend::Redeem(receipt));
        ASSERT_FALSE(result.Failed()) << result.Error->Message;
        EXPECT_TRUE(result.Result["ItemGrantResults"].empty());
        // Unlike package_newbie, these products put no record of themselves in the inventory, so
        // "Package" is null and the inventory below is unchanged.
        EXPECT_TRUE(result.Result["Package"].is_null());
        const json after = store.Snapshot();
        EXPECT_EQ(after["Inventory"], before["Inventory"]);
        EXPECT_EQ(after["Currencies"][row.code].get<int64_t>(),
                  before["Currencies"][row.code].get<int64_t>() + row.added);
        // Once only.
        ASSERT_FALSE(store.Call("RedeemPurchase", PurchaseBackend::Redeem(receipt)).Failed());
        EXPECT_EQ(store.Snapshot(), after);
    }
}

}  // namespace
}  // namespace backend::testing
