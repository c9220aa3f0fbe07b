// The product catalogue and store purchases: the catalogue read and its retries, prices, purchases that
// are refused, completed, failed, completed while the store is not ready, and redemptions whose answer is
// lost; each paid purchase is granted once.
#include "engine/core/preferences.h"
#include "engine/ui/graphic.h"
#include "store_fixture.h"

namespace korvane_test {
namespace {

// Before Ready, lookups come back empty and BuyProductID returns false without running either
// action, so a caller must look at the result and not wait for a callback. The check that calls is
// empty stands at the end, after the frames Ready runs, so a late callback would be caught too.
TEST_F(IAPMgrTest, NothingIsKnownBeforeTheCatalogueAndTheStoreAreReady) {
    EXPECT_FALSE(iap->GetCatalogItem(kTestPackage));
    EXPECT_FALSE(iap->GetProduct(kTestPackage));
    EXPECT_FALSE(iap->IsInitialized());
    EXPECT_FALSE(iap->BuyProductID(
        kTestPackage, [this] { calls.push_back("bought"); }, [this] { calls.push_back("cancelled"); }));

    ASSERT_TRUE(Ready());
    const backend::CatalogItem* item = iap->GetCatalogItem("hangar");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ItemClass, "PartSet");
    ASSERT_TRUE(iap->GetProduct("hangar"));
    EXPECT_EQ(iap->GetProduct("hangar")->localizedPrice, "$2.99");
    EXPECT_FALSE(iap->GetProduct("RoboPart"));  // in the catalogue, not sold by the store
    EXPECT_TRUE(calls.empty());
}

// InPutProductPrice may be called before the store is ready: the label keeps its text until then.
// An empty format gives the bare price, {0} is replaced by it, and an unknown product ends with an
// empty label instead of "-".
TEST_F(IAPMgrTest, APriceIsWrittenOnceTheStoreIsReady) {
    const struct {
        const char* productId;
        const char* format;
        const char* text;
    } cases[] = {
        {"hangar", "", "$2.99"},
        {"hangar", "Buy for {0}", "Buy for $2.99"},
        {"no_such_product", "{0}", ""},
    };
    std::vector<engine::Text*> texts;
    // All three requests are made before any frame runs, so they wait side by side and each has to
    // remember its own label and format.
    for (const auto& row : cases) {
        texts.push_back(engine::SceneObject::Create("Price")->AddComponent<engine::Text>());
        texts.back()->text = "-";
        iap->InPutProductPrice(row.productId, texts.back(), row.format);
    }
    Frames(3);
    for (engine::Text* text : texts) EXPECT_EQ(text->text, "-");  // waiting for the store
    ASSERT_TRUE(Ready());
    Frames(2);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(texts[i]->text, cases[i].text) << cases[i].format;
}

// Two queued faults make the first two reads fail and the third succeed. Ready calls
// RefreshIAPItems once, so the repeats come from the manager itself, with one error logged for
// each failed read.
TEST_F(IAPMgrTest, AFailedCatalogueReadIsTriedAgain) {
    client->FailNext("ReadCatalogue", backend::InjectedFault::TransportFailure);
    client->FailNext("ReadCatalogue", backend::InjectedFault::TransportFailure);
    ASSERT_TRUE(Ready());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error : TransportError"));
}

TEST_F(IAPMgrTest, ACompletedPackageGrantsItsItemsThenRefreshesAndCounts) {
    ASSERT_TRUE(Ready());
    const int64_t before = Balances()["CO"];
    int64_t shown = -1;
    ASSERT_TRUE(iap->BuyProductID(
        kTestPackage,
        [this, &shown] {
            // The value is taken inside the callback because a later look at Core could not tell
            // whether the refresh came before or after afterStore.
            shown = Player().user->Core;
            calls.push_back("afterStore");
        },
        [this] { calls.push_back("afterCancel"); }));
    ASSERT_TRUE(FramesUntil([&] { return Count("afterStore") == 1; }));
    // Waiting for the first afterStore is not enough: settling afterwards gives a second grant,
    // callback or mission count the chance to appear before the exact counts are checked.
    Settle();
    EXPECT_EQ(Balances()["CO"], before + 100);  // "notAnId" is skipped
    EXPECT_EQ(shown, before + 100);             // the balances were read again before afterStore
    EXPECT_EQ(Count("afterStore"), 1);
    EXPECT_EQ(Count("DailyMission Purchase 1"), 1);
    EXPECT_TRUE(Player().HasPackageCheck(kTestPackage));
    EXPECT_TRUE(platform::Store::PendingPurchases().empty());  // confirmed to the store once granted
}

// An item of class PartSet raises the part set count by one. The cancel action is left empty here,
// which a completed purchase has to accept.
TEST_F(IAPMgrTest, APartSetPurchaseAddsAPartSet) {
    ASSERT_TRUE(Ready());
    const int32_t sets = Player().GetPartSetCount();
    ASSERT_TRUE(iap->BuyProductID("hangar", [this] { calls.push_back("afterStore"); }, {}));
    ASSERT_TRUE(FramesUntil([&] { return Count("afterStore") == 1; }));
    EXPECT_EQ(Player().GetPartSetCount(), sets + 1);
    EXPECT_TRUE(platform::Store::PendingPurchases().empty());
}

TEST_F(IAPMgrTest, APurchaseCompletedWhileTheStoreIsNotReadyIsGrantedAtItsNextStart) {
    ASSERT_TRUE(Ready());
    const int64_t before = Balances()["CO"];
    ASSERT_TRUE(iap->BuyProductID(
        kTestPackage, [this] { calls.push_back("afterStore"); }, [this] { calls.push_back("afterCancel"); }));
    // The reset comes after the purchase has started and before its completion is handled. The
    // completion then finds no ready store and runs afterCancel, although the payment stands and
    // stays pending.
    IAPMgr::ResetForTests();  // the store's handle is gone when its completion arrives
    ASSERT_TRUE(Pump([&] { return Count("afterCancel") == 1; }));
    Settle();
    EXPECT_EQ(Balances()["CO"], before);
    EXPECT_EQ(platform::Store::PendingPurchases().size(), 1u);  // paid, kept for the next start

    platform::Store::ResetForTests();  // the next start
    // Clearing the calls makes the mission count below belong to the second start alone. The
    // manager was already reset above, so only the store is restarted here.
    calls.clear();
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(Pump([&] { return Count("DailyMission Purchase 1") == 1; }));
    Settle();
    EXPECT_EQ(Balances()["CO"], before + 100);
    EXPECT_TRUE(platform::Store::PendingPurchases().empty());

    platform::Store::ResetForTests();  // and the one after: nothing is granted again
    // The second start left the manager ready, so this time it is reset as well as the store. The
    // balance has to stay at 100 above the start, not 200.
    IAPMgr::ResetForTests();
    ASSERT_TRUE(Ready());
    Settle();
    EXPECT_EQ(Balances()["CO"], before + 100);
}

// With AnswerLost the caller cannot know whether the redemption took effect, so it has to ask
// again. The repeat must not pay twice: both the balance and the player's Core end 100 higher, not
// 200, and the mission is counted once.
TEST_F(IAPMgrTest, ALostRedemptionAnswerIsAskedForAgainAndGrantsOnce) {
    ASSERT_TRUE(Ready());
    const int64_t before = Balances()["CO"];
    client->FailNext("RedeemPurchase", backend::InjectedFault::AnswerLost);
    ASSERT_TRUE(iap->BuyProductID(kTestPackage, [this] { calls.push_back("afterStore"); }, {}));
    ASSERT_TRUE(FramesUntil([&] { return Count("afterStore") == 1; }));
    Settle();
    EXPECT_EQ(Balances()["CO"], before + 100);
    EXPECT_EQ(Player().user->Core, before + 100);
    EXPECT_EQ(Count("DailyMission Purchase 1"), 1);
}

TEST_F(IAPMgrTest, AFailedPurchaseHidesTheLoadingPanelAndRunsNothing) {
    ASSERT_TRUE(Ready());
    // Starting from the current settings keeps the fixture's data and content folders; only the
    // outcome changes. BuyProductID still returns true, because the refusal arrives later.
    platform::PlatformSettings settings = platform::Settings();
    settings.purchaseOutcome = platform::PurchaseOutcome::Decline;
    platform::Configure(settings);
    ASSERT_TRUE(iap->BuyProductID(
        "hangar", [this] { calls.push_back("afterStore"); }, [this] { calls.push_back("afterCancel"); }));
    ASSERT_TRUE(Pump([&] { return !calls.empty(); }));
    Settle();
    // Comparing the whole list proves that neither action ran. The fixture's hook adds " (other)"
    // when the lobby is a different one, so this also checks which lobby was told.
    EXPECT_EQ(calls, std::vector<std::string>{"SetLoadingPanel off"});
    EXPECT_TRUE(
        log.Contains("OnPurchaseFailed: FAIL. Product: 'hangar', PurchaseFailureReason: PaymentDeclined"));
}

}  // namespace
}  // namespace korvane_test
