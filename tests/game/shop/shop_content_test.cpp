// The shop as the lobby scene ships it: every slot sells a product the tables and the store know, the
// sub-tabs hold what other screens send the player to, the offers have their panels, and a gold purchase
// from the real slot goes through.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/text_format.h"
#include "engine/input/input.h"
#include "game/ui/widgets.h"
#include "shop_fixture.h"

namespace korvane_test {
namespace {

using Infos::PayType;
using Infos::Productkey;

// Loads the lobby with the shipped shop in it, then checks it in two independent ways. The first
// test walks the laid-out slots, tabs and offers and looks up what they refer to in the product
// table, the store and the purchase catalogue, using Row and KeysOf. The second buys gold and a
// draw only through touches, so layout, popups, backend calls and the player record must all
// agree. Both turn the popups off before the lobby loads, and wait for the shop's asynchronous
// content before they rely on it.
class ShopContentTest : public LobbyTest {
protected:
    void AddContent(const std::filesystem::path& content) override { AddShopContent(content); }
    // Searches the loaded table in order and returns the first row with the key, or null when
    // there is none. The pointer belongs to the table, so callers must not keep it past the
    // table's life.
    static const Infos::ProductElement* Row(Productkey key) {
        for (const Infos::ProductElement& row : Infos::PlayerInfo::Get().Total_Product->Entities_ProductElements)
            if (row.productKey == key) return &row;
        return nullptr;
    }
    // Collects the keys under all children of one sub-tab. Empty children are skipped, and a key
    // sold by two slots counts once, so the result proves presence but not the number of slots.
    static std::set<Productkey> KeysOf(const UIShopTab::TabArr& tab) {
        std::set<Productkey> keys;
        for (const auto& child : tab.tabChilds)
            if (child)
                for (UIShopSlotElement* slot : child->sceneObject()->GetComponentsInChildren<UIShopSlotElement>(true))
                    keys.insert(slot->productkey);
        return keys;
    }
};

TEST_F(ShopContentTest, EverySlotSellsAKnownProduct) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    UIShop* shop = lobby->uiShop.get();
    ASSERT_NE(shop, nullptr);
    // The store items arrive some frames after the load; without this wait the FindStoreItem
    // checks below could fail on a sound shop.
    ASSERT_TRUE(RunUntil([&] { return shop->IsStoreItems(); }));
    std::set<const UIShopSlotElement*> listed;
    for (const auto& slot : shop->shopSlotElements) {
        ASSERT_TRUE(slot);
        listed.insert(slot.get());
        SCOPED_TRACE(Infos::NameOf(slot->productkey));
        const Infos::ProductElement* row = Row(slot->productkey);
        // Fatal, because the row is dereferenced below.
        ASSERT_NE(row, nullptr) << "each slot's key has a row";
        EXPECT_EQ(slot->uiShop.get(), shop);
        // The first-purchase key is derived from the name: a slot selling Core_1 needs an
        // enumerator Core_1_Only, and that key needs its own row.
        if (slot->isCore) {
            Productkey first = Productkey::None;
            ASSERT_TRUE(engine::ParseEnum(Infos::NameOf(slot->productkey) + "_Only", first));
            EXPECT_NE(Row(first), nullptr) << "each core slot has its first-purchase row";
        }
        // The pay type decides where the store id must exist: core prices in the shop's store,
        // real-money prices in the purchase catalogue. Rows paid in another way only need to be in
        // the table.
        if (row->payType == PayType::Core) {
            EXPECT_NE(shop->FindStoreItem(row->storeId), nullptr) << row->storeId;
        }
        if (row->payType == PayType::Currency) {
            EXPECT_NE(Infos::PlayerInfo::Get().iapManager->GetCatalogItem(row->storeId), nullptr) << row->storeId;
        }
        for (Productkey other : slot->multiPackages) EXPECT_NE(Row(other), nullptr) << Infos::NameOf(other);
    }
    EXPECT_EQ(shop->gachaSlotElements.size(), 4u);
    EXPECT_EQ(shop->gachaPackSlotElements.size(), 4u);
    // Compares addresses, not keys: a draw slot must be the very component listed in
    // shopSlotElements, and a second slot with the same key would fail.
    for (const auto* slots : {&shop->gachaSlotElements, &shop->gachaPackSlotElements})
        for (const auto& slot : *slots) EXPECT_TRUE(listed.contains(slot.get())) << "each draw slot is laid out first";
    EXPECT_EQ(shop->payKeySprites.size(), 4u);

    // Sub-tab 2 holds core and gold, sub-tab 3 the part-set slot; the two package pages are on tab 0.
    UIShopTab* tabs = shop->shopTab.get();
    ASSERT_NE(tabs, nullptr);
    // Fatal, since entries 2 and 3 are indexed below.
    ASSERT_EQ(tabs->tabArr.size(), 4u);
    std::set<Productkey> goods = KeysOf(tabs->tabArr[2]);
    // Steps through enumerator values, so the six core keys must be consecutive from Core_1, and
    // the six gold keys from Gold_1. Inserting a key in between breaks this loop.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(goods.contains(static_cast<Productkey>(static_cast<int>(Productkey::Core_1) + i)));
        EXPECT_TRUE(goods.contains(static_cast<Productkey>(static_cast<int>(Productkey::Gold_1) + i)));
    }
    // An empty child or an unset button leaves this false, so bad wiring fails the expectation
    // instead of crashing.
    bool partSetOnTab3 = false;
    for (const auto& child : tabs->tabArr[3].tabChilds)
        partSetOnTab3 |= child && shop->buyPartSetButton && shop->buyPartSetButton->transform()->IsChildOf(child.get());
    EXPECT_TRUE(partSetOnTab3);
    EXPECT_TRUE(shop->uiPackageScrollRect && shop->uiGrowthScrollRect);
    EXPECT_EQ(shop->partGachaButtons.size(), 2u);

    UIShop_Popup* offer = lobby->uiShop_Popup.get();
    ASSERT_TRUE(offer && offer->packageA && offer->packageB && offer->packageC);
    for (Productkey key : {offer->packageA_Key1, offer->packageA_Key2, offer->packageB_Key1, offer->packageB_Key1_1,
                           offer->packageB_Key2, offer->packageC_Key1, offer->packageC_Key2})
        EXPECT_NE(Row(key), nullptr) << Infos::NameOf(key);
    UIShop_Popup_Sign* sign = lobby->uiShop_Popup_Sign.get();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->packages.size(), 2u);
    EXPECT_EQ(sign->packageSigns_1.size(), 3u);
    EXPECT_EQ(sign->packageSigns_2.size(), 3u);

    EXPECT_EQ(ShopSettings::Current().partRatioUrl, "https://korvane.example/gacha/parts");
    EXPECT_EQ(ShopSettings::Current().pilotRatioUrl, "https://korvane.example/gacha/pilots");
}

// The taps of the shop's input script (tests/game/shop/shop_gacha.input), in the canvas' pixels.
TEST_F(ShopContentTest, TheShippedShopSellsGoldAndADrawToTaps) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    // Enough for exactly what follows: the gold costs 10 of the 100 core, and the single key pays
    // for one draw.
    Player().AddCurrency("CO", 100);
    Player().AddCurrency("RN", 1);
    Settle();
    // Press and release fall in different frames so that the input is seen as a tap; the extra
    // frame lets its effects show before the next check.
    auto tap = [&](float x, float y) {
        engine::Input::PressTouch(0, {x, y});
        Frame();
        engine::Input::ReleaseTouch(0, {x, y});
        Frame();
        Frame();
    };
    log.Clear();
    auto idle = [&] { return RunUntil([&] { return !lobby->loadingPanel->activeSelf(); }); };
    ASSERT_TRUE(idle());
    tap(972, 90);
    UIShop* shop = lobby->uiShop.get();
    ASSERT_TRUE(shop->sceneObject()->activeInHierarchy()) << "the shop tab";
    ASSERT_TRUE(RunUntil([&] { return shop->window->activeInHierarchy() && !lobby->loadingPanel->activeSelf(); }));
    EXPECT_EQ(shop->shopTab->currentIDX, 0);
    // The points are tied to the shipped layout, so moving a button means changing them here and
    // in the input script.
    tap(655, 1660);
    EXPECT_EQ(shop->shopTab->currentIDX, 2);
    UIShopSlotElement* gold = nullptr;
    for (const auto& slot : shop->shopSlotElements)
        if (slot->productkey == Productkey::Gold_1) gold = slot.get();
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->sceneObject()->activeInHierarchy()) << "on sub-tab 2";
    EXPECT_EQ(gold->payText->text, "X10");
    EXPECT_EQ(gold->countText->text, engine::Format(Text(Infos::UIText::COUNT_GOLD), "1,000"));
    // Read before the purchase, as the wait below looks for exactly 1000 more.
    const int64_t before = Record().Gold;
    tap(220, 580);
    ASSERT_TRUE(Shown("UIPopUp_Shop"));
    tap(740, 710);
    EXPECT_FALSE(Shown("UIPopUp_Shop")) << "confirmed";
    ASSERT_TRUE(RunUntil([&] { return Record().Gold == before + 1000 && !lobby->loadingPanel->activeSelf(); }));
    Answered();
    EXPECT_EQ(Record().Core, 90);
    ASSERT_TRUE(RunUntil([&] { return Shown("UIRewardSimplePanel"); }));
    tap(540, 460);
    // The reward panel has to be gone before the next tap is sent.
    ASSERT_TRUE(RunUntil([&] { return !Shown("UIRewardSimplePanel"); }));

    tap(425, 1660);
    EXPECT_EQ(shop->shopTab->currentIDX, 1);
    tap(220, 1260);
    ASSERT_TRUE(Shown("UIPopUp"));
    EXPECT_EQ(Find<UIPopUp>("UIPopUp")->titleText->text, Text(Infos::UIText::GACHA_1));
    tap(740, 710);
    // The key count drops from 1 to 0; core must stay at the 90 left by the gold purchase, which
    // shows that the draw was not charged twice.
    ASSERT_TRUE(RunUntil([&] { return Record().RoboPartKey_Normal == 0 && !lobby->loadingPanel->activeSelf(); }));
    Answered();
    EXPECT_EQ(Balances()["RN"], 0);
    EXPECT_EQ(Record().Core, 90) << "the key paid";
    EXPECT_TRUE(log.Contains("Purchase GachaItems Success : GachaNormalPart_Key (1 items)"));
}

}  // namespace
}  // namespace korvane_test
