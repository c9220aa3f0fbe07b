// The desktop store: it sells the catalogue's priced products, answers every purchase once on the main
// thread (completed without money, cancelled, declined, refused) with a signed one-time receipt, keeps a
// purchase pending until the game confirms it (reporting it again at the next start), keeps subscriptions
// for a restore, and says so when its product list cannot be read.
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "platform/game_services/local_auth_code.h"
#include "platform/store/store_receipt.h"
#include "platform_fixture.h"

namespace platform::testing {
namespace {

// Drives the desktop store through its static calls and checks what comes back through the
// purchase handlers. Initialize installs handlers that append to outcomes, and Buy starts a
// purchase, runs the main thread until outcomes grows and returns the newest entry. Purchases,
// restores and reports made at a start all land in that one list, so tests clear it where they
// need a fresh count. A restart is played by Reset followed by another Initialize, and Set chooses
// how the store answers a purchase or where it reads its content.
class StoreTest : public PlatformTest {
protected:
    struct Outcome {
        std::string productId;
        std::string receipt;                          // set when completed
        std::optional<PurchaseFailureReason> reason;  // set when failed
        std::string transactionId;                    // set when completed
    };

    // Makes the store ready with these products and waits for its answer; the failure reason, or "".
    std::string Initialize(const std::vector<ProductDefinition>& products) {
        // Stays empty until one of the two callbacks runs, so "" (ready) can be told from no
        // answer at all, which is returned as "no answer".
        std::optional<std::string> answer;
        // The handlers go on filling outcomes after this function returns. A completed purchase
        // leaves the reason empty, a failed one leaves the receipt and transaction id empty.
        PurchaseHandlers handlers{[this](const Product& product, const std::string& receipt) {
                                      outcomes.push_back({product.id, receipt, {}, product.transactionId});
                                  },
                                  [this](const std::string& id, PurchaseFailureReason reason) {
                                      outcomes.push_back({id, "", reason, ""});
                                  }};
        Store::Initialize(
            products, handlers, [&] { answer = ""; }, [&](const std::string& reason) { answer = reason; });
        // The answer must not come from inside Store::Initialize, only once the main thread is
        // run.
        EXPECT_FALSE(answer);
        EXPECT_TRUE(RunMainThreadUntil([&] { return answer.has_value(); }));
        return answer.value_or("no answer");
    }
    Outcome Buy(const std::string& productId) {
        // Taken before the purchase starts, so entries left from earlier purchases do not count:
        // with two already there, the wait ends at the third.
        const size_t before = outcomes.size();
        Store::InitiatePurchase(productId);
        EXPECT_TRUE(RunMainThreadUntil([&] { return outcomes.size() > before; }));
        return outcomes.back();
    }

    // The first three can be sold and the last two cannot. They are requested together, so one
    // Initialize serves both the sales and the ProductUnavailable refusals.
    const std::vector<ProductDefinition> kProducts = {{"core_1", ProductType::Consumable},
                                                      {"hangar", ProductType::Consumable},
                                                      {"battlepass_1", ProductType::Subscription},
                                                      {"RoboPart", ProductType::Consumable},
                                                      {"no_such_product", ProductType::Consumable}};
    std::vector<Outcome> outcomes;
};

TEST_F(StoreTest, SellsThePricedProductsOfTheCatalogue) {
    // Before the store is ready a look-up gives null, even for a product it will sell later.
    EXPECT_FALSE(Store::GetProduct("core_1"));
    ASSERT_EQ(Initialize(kProducts), "");
    EXPECT_TRUE(Store::IsInitialized());
    const struct {
        const char* id;
        const char* price;  // empty: not sold
        const char* title;
    } cases[] = {
        {"core_1", "$0.99", "60 cores"},
        {"hangar", "$2.99", "One more part set"},
        {"battlepass_1", "$9.99", "Battle pass"},
        {"RoboPart", "", ""},         // in the catalogue, without a price
        {"no_such_product", "", ""},  // not in the catalogue
    };
    for (const auto& row : cases) {
        const Product* product = Store::GetProduct(row.id);
        // A row with an empty price must have no product and the others must have one. It is an
        // assertion because the lines below read through the pointer.
        ASSERT_EQ(product != nullptr, *row.price != '\0') << row.id;
        if (!product) continue;
        EXPECT_EQ(product->localizedPrice, row.price);
        EXPECT_EQ(product->title, row.title);
        EXPECT_EQ(product->currencyCode, "USD");
    }
    EXPECT_EQ(Store::GetProduct("battlepass_1")->type, ProductType::Subscription);
    // Five products were requested; RoboPart and no_such_product are left out, which gives 3.
    EXPECT_EQ(Store::Products().size(), 3u);
}

TEST_F(StoreTest, EveryPurchaseIsAnsweredOnceByTheSetting) {
    ASSERT_EQ(Initialize(kProducts), "");
    const struct {
        PurchaseOutcome outcome;
        const char* productId;
        std::optional<PurchaseFailureReason> reason;  // none: completed
    } cases[] = {
        {PurchaseOutcome::Confirm, "core_1", std::nullopt},
        {PurchaseOutcome::Cancel, "core_1", PurchaseFailureReason::UserCancelled},
        {PurchaseOutcome::Decline, "hangar", PurchaseFailureReason::PaymentDeclined},
        {PurchaseOutcome::Confirm, "RoboPart", PurchaseFailureReason::ProductUnavailable},
        {PurchaseOutcome::Confirm, "no_such_product", PurchaseFailureReason::ProductUnavailable},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.productId);
        // The setting changes while the store stays initialised, so it has to take effect without
        // a new Initialize.
        Set([&](PlatformSettings& s) { s.purchaseOutcome = row.outcome; });
        // A new capture for each row, so the message logged by a completed purchase cannot be
        // found in the next row.
        engine::LogCapture log;
        const Outcome outcome = Buy(row.productId);
        // Work still queued by this purchase runs now. Left for the next row, a late entry would
        // be taken by Buy as the answer to the next purchase.
        engine::MainThreadQueue::Main().RunPending();
        EXPECT_EQ(outcomes.back().productId, row.productId);
        EXPECT_EQ(outcome.reason, row.reason);
        // A receipt is present exactly when there is no reason: Confirm with core_1 gives false on
        // both sides, Cancel gives true on both.
        EXPECT_EQ(outcome.receipt.empty(), row.reason.has_value());
        // RoboPart is refused although the setting is Confirm, so the notice must be missing there
        // too: it belongs to completed purchases, not to the setting.
        EXPECT_EQ(log.Contains("takes no money"), !row.reason.has_value());
        outcomes.clear();
    }
}

TEST_F(StoreTest, AskingWaitsForThePlayerAndAllowsOnePurchaseAtATime) {
    ASSERT_EQ(Initialize(kProducts), "");
    Set([](PlatformSettings& s) { s.purchaseOutcome = PurchaseOutcome::Ask; });
    Store::InitiatePurchase("core_1");
    // Gives the store a chance to answer, so the empty outcomes below shows that it is really
    // waiting for the player.
    engine::MainThreadQueue::Main().RunPending();
    ASSERT_TRUE(Store::PendingConfirmation());
    EXPECT_EQ(Store::PendingConfirmation()->id, "core_1");
    EXPECT_TRUE(outcomes.empty());

    // The refusal of the second purchase arrives while the first is still open, so it becomes
    // entry 1 and the answer for core_1 becomes entry 2.
    const Outcome second = Buy("hangar");
    EXPECT_EQ(second.productId, "hangar");
    EXPECT_EQ(second.reason, PurchaseFailureReason::PurchasePending);

    Store::Confirm(true);
    // The question is gone as soon as Confirm returns, while the purchase's own answer is waited
    // for on the main thread.
    EXPECT_FALSE(Store::PendingConfirmation());
    ASSERT_TRUE(RunMainThreadUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes.back().productId, "core_1");
    EXPECT_FALSE(outcomes.back().reason);

    Store::InitiatePurchase("hangar");
    // Nothing runs the main thread between these two calls, so the question must already be
    // waiting when InitiatePurchase returns.
    Store::Confirm(false);
    Store::Confirm(true);  // nothing is waiting any more
    ASSERT_TRUE(RunMainThreadUntil([&] { return outcomes.size() == 3; }));
    // One more run would bring out a fourth entry if the second Confirm had completed the
    // cancelled purchase.
    engine::MainThreadQueue::Main().RunPending();
    EXPECT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes.back().reason, PurchaseFailureReason::UserCancelled);
}

TEST_F(StoreTest, ASubscriptionIsRestoredAfterARestartAndAConsumableIsNot) {
    ASSERT_EQ(Initialize(kProducts), "");
    ASSERT_FALSE(Buy("battlepass_1").reason);
    const std::string receipt = outcomes.back().receipt;
    // Both purchases are confirmed before the restart. An unconfirmed one would be reported again
    // at the next start and spoil the count of restored entries below.
    Store::ConfirmPendingPurchase(outcomes.back().transactionId);
    const Outcome consumable = Buy("core_1");
    ASSERT_FALSE(consumable.reason);
    Store::ConfirmPendingPurchase(consumable.transactionId);

    Reset();  // a restart
    outcomes.clear();
    EXPECT_FALSE(Store::IsInitialized());
    ASSERT_EQ(Initialize(kProducts), "");
    std::optional<bool> restored;
    // Restored purchases come through the same purchase handler as new ones; this callback only
    // tells that the restore has ended.
    Store::RestorePurchases([&](bool success, const std::string&) { restored = success; });
    ASSERT_TRUE(RunMainThreadUntil([&] { return restored.has_value(); }));
    EXPECT_TRUE(*restored);
    // The wait stops at the callback, so the restored subscription must have been delivered by
    // then, and core_1 must not be there.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].productId, "battlepass_1");
    // The restore hands back the receipt of the original purchase, not a newly issued one.
    EXPECT_EQ(outcomes[0].receipt, receipt);
}

TEST_F(StoreTest, AReceiptIsSignedForItsOwnTransactionAndProduct) {
    ASSERT_EQ(Initialize(kProducts), "");
    const Outcome first = Buy("core_1");
    // The same product is bought twice so that only the transaction can tell the two purchases
    // apart.
    const Outcome second = Buy("core_1");
    const std::string secret = LoadPlatformSecret(data.path()).value();
    const auto checked = CheckStoreReceipt(secret, first.receipt);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->productId, "core_1");
    EXPECT_EQ(checked->transactionId, first.transactionId);
    EXPECT_NE(first.transactionId, second.transactionId);

    // Well formed and with a real transaction id, so only the secret can give it away.
    const std::string forgedProduct = IssueStoreReceipt("another secret", first.transactionId, "core_6");
    std::string changedProduct = first.receipt;
    // Swaps six characters for six, so the layout stays intact while the signature still belongs
    // to core_1.
    changedProduct.replace(changedProduct.find("core_1"), 6, "core_6");
    const struct {
        const char* name;
        std::string receipt;
    } refused[] = {
        {"signed with another secret", forgedProduct},
        {"product changed after signing", changedProduct},
        {"signature cut", first.receipt.substr(0, first.receipt.size() - 1)},
        {"extra field", "desktop-receipt:" + first.transactionId + ":core_1:x:" + std::string(64, 'a')},
        {"not a receipt", "{\"Store\": \"Desktop\"}"},
        {"empty", ""},
    };
    for (const auto& row : refused) EXPECT_FALSE(CheckStoreReceipt(secret, row.receipt)) << row.name;
}

TEST_F(StoreTest, APurchaseStaysPendingUntilConfirmedAndIsReportedAgainAtTheNextStart) {
    ASSERT_EQ(Initialize(kProducts), "");
    const Outcome granted = Buy("core_1");
    // Completed like the first, but left unconfirmed: this is the purchase that the later starts
    // must report.
    const Outcome notGranted = Buy("hangar");
    EXPECT_EQ(Store::PendingPurchases().size(), 2u);
    Store::ConfirmPendingPurchase(granted.transactionId);
    // An unknown id changes nothing; the comparison below still finds exactly the hangar entry,
    // keyed by its transaction id.
    Store::ConfirmPendingPurchase("no such transaction");
    EXPECT_EQ(Store::PendingPurchases(),
              (std::map<std::string, std::string>{{notGranted.transactionId, "hangar"}}));

    // The second round shows that reporting a purchase does not count as confirming it.
    for (int start = 0; start < 2; ++start) {  // reported at every start until it is confirmed
        Reset();
        outcomes.clear();
        ASSERT_EQ(Initialize(kProducts), "");
        ASSERT_TRUE(RunMainThreadUntil([&] { return !outcomes.empty(); }));
        // The wait ends at the first entry, so the queue is run again to bring out a duplicate
        // before counting.
        engine::MainThreadQueue::Main().RunPending();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].productId, "hangar");
        EXPECT_EQ(outcomes[0].transactionId, notGranted.transactionId);
        EXPECT_EQ(outcomes[0].receipt, notGranted.receipt);
    }
    Store::ConfirmPendingPurchase(notGranted.transactionId);
    Reset();
    outcomes.clear();
    ASSERT_EQ(Initialize(kProducts), "");
    // The loop above met its report after the same steps; with the purchase confirmed, nothing may
    // arrive.
    engine::MainThreadQueue::Main().RunPending();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(StoreTest, WithoutItsProductListItIsNotReadyAndRefusesPurchases) {
    korvane_test::TempFolder content;
    const struct {
        const char* name;
        const char* prices;  // null: no file
        // A fragment to look for in the failure reason, not the whole text.
        const char* reason;
    } cases[] = {
        {"no price list", nullptr, "cannot read"},
        {"broken price list", "{\"CurrencyCode\": \"USD\", \"PricesInCents\": ", "store_prices.json"},
        {"a negative price", R"({"CurrencyCode": "USD", "PricesInCents": {"core_1": -99}})",
         "negative price"},
        {"nothing sold", R"({"CurrencyCode": "USD", "PricesInCents": {}})", "NoProductsAvailable"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // Removes the price list of the row before, so that a null prices really means no file.
        std::filesystem::remove_all(content.path());
        // The catalogue is the same readable one in each row, which leaves the price list as the
        // only cause of failure.
        korvane_test::WriteFile(
            content / "backend/catalogs/ver_0.1.json",
            R"({"CatalogVersion": "ver_0.1", "Items": [{"ItemId": "core_1", "ItemClass": "Package"}]})");
        if (row.prices) korvane_test::WriteFile(content / "platform/store_prices.json", row.prices);
        Set([&](PlatformSettings& s) { s.contentFolder = content.path(); });
        engine::LogCapture log;
        const std::string reason = Initialize(kProducts);
        EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Store: cannot be made ready"));
        EXPECT_FALSE(Store::IsInitialized());
        EXPECT_FALSE(Store::GetProduct("core_1"));
        // Even after a failed Initialize the refusal reaches the handlers passed to it; otherwise
        // Buy would wait in vain.
        EXPECT_EQ(Buy("core_1").reason, PurchaseFailureReason::StoreNotReady);
        outcomes.clear();
    }
}

}  // namespace
}  // namespace platform::testing
