// The goods broker over the shipped reward table and template and a fresh backend account: discounted
// prices in single precision, the slot's tag and price, one purchase per visit (a second tap pays
// nothing), too little gold, a refused payment, ad-priced goods, the bargain, the flight, a good without
// a cost kind.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/account/pending_reward.h"
#include "game/battle_ui/broker_shop_broker.h"
#include "game/battle_ui/npc_panel_fixture.h"

namespace {

using backend::InjectedFault;
using Infos::BrokerCost;
using Infos::SaleType;

// Buys goods in the broker's panel and compares the outcome on the backend with what was there
// before. A test puts a stamp good of known price into the panel's first slot, taps it and runs
// frames until the container closes, then reads gold and stamps again. Gold exists twice: the
// backend balance, which SetGold moves, and the player's own Record().Gold, which a test sets
// separately to make the two disagree. Balances, stamps and containerCloses outlive a panel, so
// looped cases reset them or measure against a value read first.
class BrokerShopTest : public korvane_test::NpcPanelTest {
protected:
    void SetUp() override {
        NpcPanelTest::SetUp();
        Player().accountID = client->PlayerId();
    }
    BrokerShop_broker* OpenShop() {
        return Open<BrokerShop_broker>(UIBattleEvent::EventType::Broker, &UIBattleEvent::brokerPanel);
    }
    // A stamp good at that price.
    Infos::BrokerRewardInfo Stamp(BrokerCost cost, int price, SaleType sale = SaleType::None) {
        // The item is a stack of three, so the slot's level text reads x3 and a granted purchase
        // raises Stamps() by 3, not by 1.
        Infos::BrokerRewardInfo good;
        good.costKey = cost;
        good.costVale = price;
        good.saleType = sale;
        good.item = Player().CreateDropItem(Infos::ItemID::Itm_UP_N_Stamp, 3);
        return good;
    }
    // The shop's first slot shows the good.
    SlotElement* Offer(BrokerShop_broker* shop, const Infos::BrokerRewardInfo& good) {
        // Reuses an existing slot instead of adding one, so whatever the slot showed before must
        // be overwritten by Init. The call at(0) throws when the shop has no slots.
        SlotElement* slot = shop->elements.at(0).get();
        slot->Init(good, 0, shop);
        return slot;
    }
    // The read is asynchronous: Pump runs until the result arrives. A backend error records a
    // failure and leaves the result empty, so the count comes back as 0.
    int64_t Stamps() {
        std::optional<backend::InventoryResult> read;
        client->ReadInventory([&](const backend::InventoryResult& r) { read = r; },
                              [&](const backend::BackendError& e) { ADD_FAILURE() << e.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return read.has_value(); }));
        int64_t count = 0;
        if (read)
            for (const backend::ItemInstance& item : read->Inventory)
                if (item.ItemId.find("Stamp") != std::string::npos) {
                    // A stack is one inventory instance with its size in ItemValue; an instance
                    // without that entry counts as one. An instance with ItemValue 3 and one
                    // without it give 4.
                    const auto value = item.CustomData.find("ItemValue");
                    count += value == item.CustomData.end() ? 1 : std::stoll(value->second);
                }
        return count;
    }
    // The backend's gold balance to that amount.
    void SetGold(int64_t amount) {
        // Only the difference is moved, so any starting balance works: from 105 to 200 grants 95,
        // from 94 to 50 subtracts 44, and an equal amount makes no call. The final assertion
        // leaves just this helper when it fails; the calling test goes on.
        const int64_t now = Balances()["GD"];
        if (amount > now) Grant("GD", static_cast<int>(amount - now));
        if (amount < now) Player().SubtractCurrency("GD", static_cast<int>(now - amount));
        Settle();
        ASSERT_EQ(Balances()["GD"], amount);
    }
};

// In float, 1 - 0.05 times 100 rounds to exactly 95; in double the same product stays just below
// 95 and the cast drops it to 94. Fractions are cut, not rounded: 30 at 5% off is 28.5 and costs
// 28, and 7 at 30% off is 4.9 and costs 4.
TEST_F(BrokerShopTest, DiscountsAreTakenInSinglePrecision) {
    const struct {
        int price;
        SaleType sale;
        int paid;
        const char* tag;
    } cases[] = {
        {100, SaleType::Sale5, 95, "5% Sale"},    {30, SaleType::Sale5, 28, "5% Sale"},
        {7, SaleType::Sale30, 4, "30% Sale"},     {300, SaleType::Sale40, 180, "40% Sale"},
        {250, SaleType::Sale10, 225, "10% Sale"}, {64, SaleType::None, 64, nullptr},
    };
    // The single-precision discount widened to double before the product would charge one less.
    EXPECT_EQ(static_cast<int>((1.0 - static_cast<double>(5 / 100.0f)) * 100), 94);
    BrokerShop_broker* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_FALSE(shop->elements.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(SlotElement::SalePrice(c.price, c.sale), c.paid);
        // Every case goes through the same slot. The undiscounted good comes last, so its check
        // also proves that the tag shown for the earlier cases is hidden again.
        SlotElement* slot = Offer(shop, Stamp(BrokerCost::Gold, c.price, c.sale));
        EXPECT_EQ(slot->costValue, c.paid);
        EXPECT_EQ(slot->priceText->text, "<size=30>X</size>" + std::to_string(c.paid));
        EXPECT_EQ(slot->saleTagObject->activeSelf(), c.tag != nullptr);
        if (c.tag) {
            EXPECT_EQ(slot->saleTagText->text, c.tag);
        }
        EXPECT_TRUE(slot->currencyIcon->sceneObject()->activeSelf());
        EXPECT_FALSE(slot->adsIcon->activeSelf());
        EXPECT_EQ(slot->itemLevelText->text, "x3");
    }
    // The slot has just shown gold prices, so this also checks that the two icons swap on reuse.
    SlotElement* ad = Offer(shop, Stamp(BrokerCost::ViewAD, 0));
    EXPECT_TRUE(ad->adsIcon->activeSelf());
    EXPECT_FALSE(ad->currencyIcon->sceneObject()->activeSelf());
}

TEST_F(BrokerShopTest, OnePurchasePerVisitPaidOnceAndGrantedOnlyWhenPaid) {
    // The good costs 95, that is 100 at 5% off, so 200 leaves 105 and 94 is one short. With 94 in
    // the player's record the tap ends in a tooltip and the shop stays open. With 200 in the
    // record but 50 on the backend, the tap goes through to the payment and fails there.
    const struct {
        const char* what;
        int backendGold, recordGold;
        int taps;
        bool cutPayment;
        bool closes, granted, failToast, tooltip;
        int64_t goldLeft;
    } cases[] = {
        {"paid", 200, 200, 1, false, true, true, false, false, 105},
        {"two taps pay once", 200, 200, 2, false, true, true, false, false, 105},
        {"too little gold", 94, 94, 1, false, false, false, false, true, 94},
        {"refused by the backend", 50, 200, 1, false, true, false, true, false, 50},
        {"never answered", 200, 200, 1, true, true, false, true, false, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        containerCloses = 0;
        SetGold(c.backendGold);
        // Set after SetGold, so the case's own figure stands whatever the balance change did to
        // the record.
        Record().Gold = c.recordGold;
        const int64_t stamps = Stamps();
        BrokerShop_broker* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        SlotElement* slot = Offer(shop, Stamp(BrokerCost::Gold, 100, SaleType::Sale5));
        SlotElement* other = shop->elements.size() > 1 ? shop->elements[1].get() : nullptr;
        // Armed after the gold is in place and right before the tap, so the PayCurrency call that
        // fails is the purchase's own.
        if (c.cutPayment) client->FailNext("PayCurrency", InjectedFault::TransportFailure, "cable cut");
        for (int i = 0; i < c.taps; ++i) slot->button->Press();
        // The shop is locked by now, so this click must change neither gold nor stamps. It is left
        // out where the shop stays open, because there it would be a purchase attempt of its own.
        if (other && c.closes) other->OnClickSlot();  // another good, before the flight hides it
        EXPECT_EQ(shop->Locked(), c.closes);
        // For the case that stays open, the expected result is that the wait runs out, hence the
        // comparison with c.closes and the shorter limit.
        ASSERT_TRUE(FramesUntil([&] { return containerCloses > 0; }, c.closes ? 5 : 1) == c.closes);
        // Settling twice covers backend calls that the frames in between may start, such as a
        // grant that follows a payment.
        Settle();
        Frames(5);
        Settle();
        EXPECT_EQ(Balances()["GD"], c.goldLeft);
        EXPECT_EQ(Stamps(), stamps + (c.granted ? 3 : 0));
        bool failed = false;
        for (const std::string& t : Toasts()) failed = failed || t == UiText(Infos::UIText::FAILED_BUYED1);
        EXPECT_EQ(failed, c.failToast);
        if (c.tooltip) {
            UIBattleEvent* open = engine::FindObjectOfType<UIBattleEvent>();
            ASSERT_NE(open, nullptr);
            EXPECT_TRUE(open->tooltip->activeSelf());
            EXPECT_EQ(open->tooltiptext->text, UiText(Infos::UIText::NONE_GOLD));
            EXPECT_TRUE(ContainerOpen()) << "the shop stays open";
            // This panel did not close itself; without closing it here the next case would open
            // its shop over a live one.
            open->Close();
            Frames(1);
        }
        // No outcome may leave a reward waiting: a paid one has been delivered and an unpaid one
        // must not be delivered later. A missing record counts as empty.
        EXPECT_TRUE(Infos::PendingReward::Load(client->PlayerId()).value_or(Infos::PendingReward{}).Empty());
        // A failure toast still on screen would be found by the next case's search and counted as
        // its own.
        Frames(200);  // the toasts go
    }
}

TEST_F(BrokerShopTest, AnAdPricedGoodIsGrantedOnlyForTheReward) {
    const struct {
        const char* what;
        platform::AdOutcome outcome;
        bool granted;
    } cases[] = {{"rewarded", platform::AdOutcome::Reward, true},
                 {"closed early", platform::AdOutcome::Close, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        containerCloses = 0;
        UseAds(c.outcome);
        const int64_t stamps = Stamps();
        BrokerShop_broker* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        Offer(shop, Stamp(BrokerCost::ViewAD, 0))->OnClickSlot();
        // Both outcomes close the panel, so an ad closed early still uses up the visit; only the
        // stamps tell the two cases apart.
        ASSERT_TRUE(FramesUntil([&] { return containerCloses > 0; }, 8));
        Settle();
        Frames(3);
        Settle();
        EXPECT_EQ(Stamps(), stamps + (c.granted ? 3 : 0));
    }
}

TEST_F(BrokerShopTest, ABargainRedrawsEveryDiscountOnceAndAnUnrewardedOneEndsTheBargainsForTheVisit) {
    UseAds(platform::AdOutcome::Reward);
    BrokerShop_broker* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->bargainButton->interactable);
    EXPECT_FALSE(shop->blockBargainButton->activeSelf());
    // Every good at full price before the bargain; afterwards each price follows its new discount, which
    // may be none, or a raise back from a discount.
    for (size_t i = 0; i < shop->elements.size(); ++i)
        shop->elements[i]->Init(Stamp(BrokerCost::Gold, 100, SaleType::Sale40), static_cast<int>(i), shop);
    shop->bargainButton->Press();
    // The count falls to 0 only once the reward has been handled, so the new discounts are in
    // place when the loop below reads them.
    ASSERT_TRUE(FramesUntil([&] { return shop->bargainCount == 0; }, 5));
    for (const auto& slot : shop->elements) {
        ASSERT_TRUE(slot->RewardInfo);
        // The new discount applies to the full price of 100, not to the 60 shown before. Going
        // from 40% to 5% therefore raises the price from 60 to 95.
        EXPECT_EQ(slot->costValue, SlotElement::SalePrice(100, slot->RewardInfo->saleType));
    }
    EXPECT_FALSE(shop->bargainClicked);
    EXPECT_FALSE(shop->bargainButton->interactable);
    EXPECT_TRUE(shop->blockBargainButton->activeSelf());
    UIBattleEvent::battlePopup->Close();
    Frames(1);

    UseAds(platform::AdOutcome::Close);
    shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    shop->OnClickBargain();
    Frames(30);
    // The count is still 1, so the bargain was not used up; it is bargainClicked, left set after
    // an unrewarded ad, that marks the visit as finished. After a rewarded one it is cleared.
    EXPECT_TRUE(shop->bargainClicked);
    EXPECT_EQ(shop->bargainCount, 1);
    // The ad would pay out now, so if the second click were accepted the count would drop. An
    // unchanged count shows that the click itself was ignored.
    UseAds(platform::AdOutcome::Reward);
    const std::optional<Infos::BrokerRewardInfo> before = shop->elements[0]->RewardInfo;
    shop->OnClickBargain();
    Frames(30);
    EXPECT_EQ(shop->bargainCount, 1) << "the button no longer reacts in this visit";
    EXPECT_EQ(shop->elements[0]->RewardInfo->saleType, before->saleType);
}

TEST_F(BrokerShopTest, TheBoughtSlotFliesToTheTemplatesSpotAndOneAlreadyThereLandsAtOnce) {
    // Enough for both purchases of 10, in the backend and in the record, so that neither round
    // stops at the payment.
    SetGold(1000);
    Record().Gold = 1000;
    for (bool alreadyThere : {false, true}) {
        SCOPED_TRACE(alreadyThere);
        containerCloses = 0;
        BrokerShop_broker* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        SlotElement* slot = Offer(shop, Stamp(BrokerCost::Gold, 10));
        const engine::Vector3 spot = shop->slotElement->transform()->localPosition();
        // Puts the slot on its target before the tap, so the flight has no distance to cover.
        // Keeping local values on the reparenting and then setting the position makes start and
        // end the same point.
        if (alreadyThere) {
            slot->transform()->SetParent(shop->layoutGroup->parent(), false);
            slot->transform()->SetLocalPosition(spot);
        }
        // The panel's closing destroys the slot. A Ref then tests false, which ends the loop
        // below, whereas the plain pointer would dangle.
        const engine::Ref<SlotElement> bought(slot);
        const engine::Ref<SlotElement> other(shop->elements.size() > 1 ? shop->elements[1].get() : nullptr);
        slot->OnClickSlot();
        Frames(2);
        EXPECT_TRUE(!other || !other->sceneObject()->activeSelf()) << "the other goods are hidden";
        // Where the slot stands each frame until the panel closes.
        std::vector<engine::Vector3> path;
        // Each position is stored before its frame runs, so the last entry is where the slot stood
        // just before it was destroyed. The limit of 180 frames keeps a panel that never closes
        // from hanging the test.
        for (int frame = 0; frame < 180 && bought; ++frame) {
            path.push_back(bought->transform()->localPosition());
            Frames(1);
        }
        EXPECT_FALSE(bought) << "the panel closed";
        EXPECT_EQ(containerCloses, 1);
        ASSERT_FALSE(path.empty());
        ExpectNear(path.back(), spot);
        if (alreadyThere)
            for (const engine::Vector3& at : path) ExpectNear(at, spot);
        Settle();
    }
}

TEST_F(BrokerShopTest, AGoodWithoutACostKindSaysNonekey) {
    BrokerShop_broker* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    SlotElement* slot = Offer(shop, Stamp(BrokerCost::None, 10));
    slot->OnClickSlot();
    Frames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nonekey"));
    // A good that cannot be paid for must not use up the one purchase of the visit, so the lock
    // stays off and the panel stays open.
    EXPECT_FALSE(shop->Locked());
    EXPECT_TRUE(ContainerOpen());
}

TEST_F(BrokerShopTest, AShopWithoutGoodsCloses) {
    Infos::Total_Reward& table = *Player().Total_Reward;
    // All five grades are emptied, since goods left in any one of them could still fill the shop.
    // The rows stay in the table and only lose their item.
    for (auto* goods : {&table.broker_Reawrds_Normal, &table.broker_Reawrds_High, &table.broker_Reawrds_Rare,
                        &table.broker_Reawrds_Epic, &table.broker_Reawrds_Legend})
        for (Infos::Broker_Reward& row : *goods) row.itemID = Infos::ItemID::none_drop;  // makes no item
    EXPECT_EQ(OpenShop(), nullptr) << "the panel closes at once";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The broker has no goods"));
    EXPECT_EQ(containerCloses, 1);
    EXPECT_FALSE(ContainerOpen());
}

}  // namespace
