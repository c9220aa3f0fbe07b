// The shop's draws on a fresh account with the shipped store, gacha rules and tables: which store item a
// draw buys, whether it may, the price labels, and the whole draw from the button to the show, the backend
// drawing and granting, with each step that can fail.
#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace korvane_test {
namespace {

using Infos::Productkey;
using Infos::UIText;
using backend::InjectedFault;

class GachaDrawTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // Here an entry holds the mission's name without its count, as in "DailyMission
        // PartGacha", and the following action is not run.
        Player().hooks.UpdateDailyMissionCount = [this](const std::map<Infos::DailyMissionType, int>& missions,
                                                        Infos::PlayerInfo::Action) {
            for (const auto& [type, count] : missions) calls.push_back("DailyMission " + Infos::NameOf(type));
        };
    }
    // Goes through AddCurrency and settles, unlike the tests that write Record() directly and so
    // change the local record alone.
    void Keys(const std::string& code, int count) {
        Player().AddCurrency(code, count);
        Settle();
    }
    void Cores(int count) { Keys("CO", count); }
    // Confirms the draw's popup and waits until the draw has ended, shown or not.
    bool ConfirmDraw() {
        std::vector<UIPopUp*> popups = Popups();
        // Exactly one popup must be open; none or several means the click before it went wrong,
        // and nothing is confirmed.
        if (popups.size() != 1) return false;
        popups[0]->OnClickOk();
        // The loading panel goes off after a failed draw as well, so a true result says only that
        // the draw ended. Callers look at the shows, toasts and balances to learn how.
        const bool ended = RunUntil([&] { return !PanelOn(); }, 40);
        Answered();
        return ended;
    }
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

// A key is chosen when there are enough: one for a single draw, ten for a pack. Nine keys leave
// the pack on its plain id, even with two ad draws left, since packs and rare draws do not use
// ads. A suffix already on the id is decided afresh: "GachaNormalPart_Key" with no keys becomes
// "GachaNormalPart". An id that is no draw, such as "Gold_1", stays as it is.
TEST_F(GachaDrawTest, TheStoreIdSpendsKeysThenAdDrawsThenCore) {
    const struct {
        const char* id;
        int keys, adDraws;
        const char* chosen;
        bool keyOrAd;
    } cases[] = {
        {"GachaNormalPart", 0, 2, "GachaNormalPart_Admob", true},
        {"GachaNormalPart", 1, 2, "GachaNormalPart_Key", true},
        {"GachaNormalPart_Key", 0, 0, "GachaNormalPart", false},
        {"GachaNormalPartPack", 9, 2, "GachaNormalPartPack", false},
        {"GachaNormalPartPack", 10, 0, "GachaNormalPartPack_Key", true},
        {"GachaRarePart", 0, 2, "GachaRarePart", false},
        {"GachaNormalPilot", 0, 1, "GachaNormalPilot_Admob", true},
        {"GachaRarePilotPack_Key", 10, 0, "GachaRarePilotPack_Key", true},
        {"Gold_1", 10, 2, "Gold_1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " keys " + std::to_string(c.keys));
        // The same number goes into a part key and a pilot key, and likewise for the ad draws, so
        // one column serves both kinds of draw.
        Record().RoboPartKey_Normal = Record().PilotKey_Rare = c.keys;
        Record().RoboPart_Admob = Record().Pilot_Admob = c.adDraws;
        // IsCheckGachaEnableKey rewrites the id it is given, so it gets a copy. Its result is true
        // when a key or an ad pays, false when the plain id remains.
        std::string id = c.id;
        EXPECT_EQ(shop->IsCheckGachaEnableKey(id), c.keyOrAd);
        EXPECT_EQ(id, c.chosen);
    }
}

// Only two refusals open a popup: a missing item and too little core. Too few keys or no ad draw
// left is refused silently. A core balance equal to the price is enough, so 100 passes and 99 does
// not. A key item must be priced in its own key: ten normal part keys do not help when the price
// is in RR.
TEST_F(GachaDrawTest, ADrawMayGoOnOnlyWhenItCanBePaid) {
    const struct {
        const char* why;
        std::optional<backend::StoreItem> item;
        int core, keys, adDraws;
        bool allowed;
        const char* popup;  // the title of the popup it opens, or none
    } cases[] = {
        {"a missing store item", std::nullopt, 1000, 0, 0, false, "READY_STORE1"},
        {"core equal to the price", backend::StoreItem{"GachaRarePart", {{"CO", 100}}}, 100, 0, 0, true, nullptr},
        {"one core short", backend::StoreItem{"GachaRarePart", {{"CO", 100}}}, 99, 0, 0, false, "NEED_STORE1"},
        {"ten keys for ten", backend::StoreItem{"GachaNormalPartPack_Key", {{"RN", 10}}}, 0, 10, 0, true, nullptr},
        {"nine keys for ten", backend::StoreItem{"GachaNormalPartPack_Key", {{"RN", 10}}}, 0, 9, 0, false, nullptr},
        {"a key item without its key price", backend::StoreItem{"GachaNormalPart_Key", {{"RR", 1}}}, 0, 10, 0, false, nullptr},
        {"no ad draw left", backend::StoreItem{"GachaNormalPart_Admob", {{"CO", 0}}}, 0, 0, 0, false, nullptr},
        {"an ad draw left", backend::StoreItem{"GachaNormalPart_Admob", {{"CO", 0}}}, 0, 0, 1, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Record().Core = c.core;
        Record().RoboPartKey_Normal = c.keys;
        Record().RoboPart_Admob = c.adDraws;
        // An empty optional becomes a null pointer, which is how CheckGacha is told that the store
        // item is missing.
        EXPECT_EQ(shop->CheckGacha(c.item ? &*c.item : nullptr), c.allowed);
        // One frame runs before the popups are counted and another after the click, so a popup
        // closed in one row is not counted in the next.
        Frame();
        const std::vector<UIPopUp*> popups = Popups();
        if (!c.popup) {
            EXPECT_TRUE(popups.empty());
            continue;
        }
        ASSERT_EQ(popups.size(), 1u);
        const bool core = std::string(c.popup) == "NEED_STORE1";
        EXPECT_EQ(Title(popups[0]), Text(core ? UIText::NEED_STORE1 : UIText::READY_STORE1));
        // Confirming the popup about missing core leads to the shop tab with index 2.
        popups[0]->OnClickOk();
        if (core) {
            EXPECT_EQ(shop->shopTab->currentIDX, 2);
        }
        Frame();
    }
}

// A label is the price after an X, with the owned keys in brackets: a price of 10 and 23 keys give
// "X10(23)". Core shows no owned amount, and an ad draw shows only the draws left and hides the
// image.
TEST_F(GachaDrawTest, PriceLabelsAndPayCodes) {
    // The list holds the key item but not the plain pack. The first row still finds a price
    // because its 23 keys turn the id into "GachaNormalPartPack_Key" before the lookup.
    shop->storeItems = std::vector<backend::StoreItem>{{"GachaNormalPartPack_Key", {{"RN", 10}}},
                                                       {"GachaRarePart", {{"CO", 100}}},
                                                       {"GachaRarePilot_Key", {{"PR", 1}}}};
    engine::Image* image = Child(shop->sceneObject(), "Image")->AddComponent<engine::Image>();
    engine::Text* text = Child(shop->sceneObject(), "Text")->AddComponent<engine::Text>();
    const struct {
        const char* id;
        int partKeys, pilotKeys, adDraws;
        const char* label;
        const char* sprite;  // none: hidden
        bool ad;
    } cases[] = {
        {"GachaNormalPartPack", 23, 0, 0, "X10(23)", "Key_RN", false},
        {"GachaRarePart", 0, 0, 0, "X100", "Icon_Core", false},
        {"GachaRarePilot", 0, 4, 0, "X1(4)", "Key_PR", false},
        {"GachaNormalPart", 0, 0, 2, "(2)", nullptr, true},
        {"GachaNormalPilotPack", 0, 0, 0, "-", "", false},  // not in the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Record().RoboPartKey_Normal = c.partKeys;
        Record().PilotKey_Rare = c.pilotKeys;
        Record().RoboPart_Admob = c.adDraws;
        image->sprite = "";
        // The flag starts as the opposite of what is expected, so a path that forgets to write it
        // fails. The image is reused too: the ad row hides it, and the row after it needs it
        // visible again.
        bool ad = !c.ad;
        shop->SetGachaPayValues(c.id, image, text, ad);
        EXPECT_EQ(ad, c.ad);
        EXPECT_EQ(text->text, c.label);
        EXPECT_EQ(image->sceneObject()->activeSelf(), c.sprite != nullptr);
        if (c.sprite) {
            EXPECT_EQ(image->sprite, c.sprite);
        }
    }

    // When an item has several prices one code wins: CO over RN, and PN over PR. The map sorts its
    // keys, so the order written in a row plays no part. A price in GD alone gives "NONE" and the
    // single error counted below.
    const struct {
        std::map<std::string, int64_t> prices;
        const char* code;
    } codes[] = {{{{"RN", 1}, {"CO", 5}}, "CO"}, {{{"RR", 1}}, "RR"}, {{{"PR", 1}, {"PN", 1}}, "PN"}, {{{"GD", 5}}, "NONE"}};
    log.Clear();
    for (const auto& c : codes) EXPECT_EQ(UIShop::GetStoreItemCurrencyCode({"Item", c.prices}), c.code) << c.code;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Not Find StoreItem Currency Code"));
}

TEST_F(GachaDrawTest, AnAdDrawSpendsTheAdNotCoreAndTheBackendDraws) {
    ASSERT_TRUE(OpenShop());
    UIShopSlotElement* slot = DrawSlot(Productkey::RoboPart_Gacha_Normal_1, false);
    // One of the day's three ad draws used: two left on the backend as in the record.
    Infos::SubtractPartAdmob(Player());
    Settle();
    ASSERT_EQ(Record().RoboPart_Admob, 2);
    // The ad must be loaded before the slot is drawn again and the draw is clicked, since this
    // draw is paid by showing it.
    ASSERT_TRUE(AdLoaded());
    // The slot is redrawn by hand because the count changed outside a draw. The free label then
    // stands in place of the price.
    slot->InitSlotElements();
    EXPECT_TRUE(slot->admobIcon->activeSelf());
    EXPECT_EQ(slot->admobText->text, Text(UIText::FREE_GACHA) + "(2)");
    EXPECT_FALSE(slot->payText->sceneObject()->activeSelf());
    const size_t owned = Player().hasItemList.size();

    // The click only opens the popup; the ad, the count and the purchase follow from ConfirmDraw.
    // Core is 0 throughout, so the draw can succeed only if it asks for none.
    shop->OnClickGacha(1);
    ASSERT_TRUE(ConfirmDraw());
    ASSERT_EQ(partShows.size(), 1u);
    EXPECT_EQ(partShows[0].storeId, "GachaNormalPart_Admob");
    ASSERT_EQ(partShows[0].items.size(), 1u);
    EXPECT_EQ(Record().Core, 0);
    EXPECT_EQ(Record().RoboPart_Admob, 1);
    EXPECT_EQ(slot->admobText->text, Text(UIText::FREE_GACHA) + "(1)") << "the show's step refreshes the labels";
    EXPECT_GE(Player().hasItemList.size(), owned) << "granted by the backend";
    EXPECT_EQ(Count("DailyMission PartGacha"), 1);
}

TEST_F(GachaDrawTest, KeysPayFirstAndTheOneMoreAfterTheLastKeyAsksForCore) {
    ASSERT_TRUE(OpenShop());
    Keys("RN", 1);
    // With the ad draws at zero, nothing but core is left to pay once the single key is gone.
    Record().RoboPart_Admob = 0;
    shop->OnClickGacha(1);
    ASSERT_TRUE(ConfirmDraw());
    ASSERT_EQ(partShows.size(), 1u);
    EXPECT_EQ(partShows[0].storeId, "GachaNormalPart_Key");
    EXPECT_EQ(Record().RoboPartKey_Normal, 0);
    EXPECT_EQ(Balances()["RN"], 0);
    ASSERT_TRUE(partShows[0].rebuy);
    // The show's repeat action chooses the payment again instead of reusing the key item. With no
    // key, no ad draw and no core it ends at the popup about missing core.
    partShows[0].rebuy();
    const std::vector<UIPopUp*> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Title(popups[0]), Text(UIText::NEED_STORE1)) << "no key and no core left";
}

TEST_F(GachaDrawTest, APilotPackIsBoughtWithCoreAndGoesToThePilotShow) {
    ASSERT_TRUE(OpenShop());
    // The pack takes all 270 core, leaving 0 in both the record and the balance. The ten items go
    // to the pilot show, and the part mission is not counted.
    Cores(270);
    shop->OnClickPilotGacha(10);
    ASSERT_TRUE(ConfirmDraw());
    ASSERT_EQ(pilotShows.size(), 1u);
    EXPECT_EQ(pilotShows[0].storeId, "GachaNormalPilotPack");
    EXPECT_EQ(pilotShows[0].items.size(), 10u);
    EXPECT_EQ(Record().Core, 0);
    EXPECT_EQ(Balances()["CO"], 0);
    EXPECT_TRUE(partShows.empty());
    EXPECT_EQ(Count("DailyMission PartGacha"), 0);
}

TEST_F(GachaDrawTest, AFailedStepAfterTheConfirmationGivesTheScreenBack) {
    // Each row makes one named backend call of the draw fail. The first draw is paid by an ad and
    // the others by core, because the ad draws are set to 2 or 0. Whichever step fails, the panel
    // goes off, the retry toast appears, no show opens and the 30 core stay.
    const struct {
        const char* step;
        const char* target;
        bool ad;
    } cases[] = {
        {"the ad draw", "SubtractPartAdmob", true},
        {"the table read", "ReadGameData", false},
        {"the purchase", "PurchaseGacha", false},
    };
    ASSERT_TRUE(OpenShop());
    Cores(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Record().RoboPart_Admob = c.ad ? 2 : 0;
        if (c.ad) {
            ASSERT_TRUE(AdLoaded());
        }
        client->FailNext(c.target, InjectedFault::FunctionError);
        shop->OnClickGacha(1);
        ASSERT_TRUE(ConfirmDraw());
        EXPECT_TRUE(partShows.empty());
        EXPECT_EQ(LastToast(), Text(UIText::TRY));
        EXPECT_EQ(Record().Core, 30);
        EXPECT_EQ(Balances()["CO"], 30);
        // The 240 frames clear this row's toast, so the next row cannot pass on an old one.
        for (int i = 0; i < 4 * 60; ++i) Frame();  // the toast goes
    }
}

TEST_F(GachaDrawTest, ADeclinedAdAndAnItemPricedInNoDrawCurrencyDrawNothing) {
    ASSERT_TRUE(OpenShop());
    platform::PlatformSettings settings = platform::Settings();
    // The outcome is set before the ad is awaited. Close means the player ends the ad without
    // earning the reward, so the draw must stop before anything is subtracted.
    settings.adOutcome = platform::AdOutcome::Close;
    platform::Configure(settings);
    ASSERT_TRUE(AdLoaded());
    // The record is set to 2 by hand while the backend still holds 3, so the two checks below test
    // the two counters separately.
    Record().RoboPart_Admob = 2;
    shop->OnClickGacha(1);
    ASSERT_TRUE(ConfirmDraw());
    EXPECT_TRUE(partShows.empty());
    EXPECT_EQ(Record().RoboPart_Admob, 2);
    EXPECT_EQ(ReadOnlyData()["PartAdmob"], "3") << "the backend's counter untouched";

    // Priced only in gold: the draw's popup says the item is not ready and nothing is sent.
    shop->storeItems = std::vector<backend::StoreItem>{{"GachaRarePart", {{"GD", 5}}}};
    // Clearing the log limits the search for "PurchaseGacha" to the rare draw below.
    log.Clear();
    shop->OnClickGacha_Rare(1);
    ASSERT_TRUE(ConfirmDraw());
    EXPECT_TRUE(partShows.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Not Find StoreItem Currency Code"));
    EXPECT_FALSE(log.Contains("PurchaseGacha"));
    const std::vector<UIPopUp*> popups = Popups();
    // One popup is still open after the confirmation, the one that says the item is not ready. The
    // missing currency code ended the draw without a purchase, and the panel still went off.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Title(popups[0]), Text(UIText::READY_STORE1));
}

}  // namespace
}  // namespace korvane_test
