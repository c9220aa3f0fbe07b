// The shop screen on a fresh account with the shipped store and tables: loading the store, laying out the
// slots, buying with core and real money, the part-set slot, the sub-tabs and the lobby's two offers.
#include <gtest/gtest.h>

#include "engine/math/random.h"
#include "game/lobby/lobby_shop_link.h"
#include "shop_fixture.h"

namespace korvane_test {
namespace {

using Infos::Productkey;
using Infos::UIText;
using backend::InjectedFault;

// Counts the log lines that hold the fragment, not its occurrences: the comparison gives 0 or 1
// for each line, so a line holding it twice adds one.
int LinesWith(const engine::LogCapture& log, std::string_view fragment) {
    int count = 0;
    for (const engine::LogLine& line : log.Lines()) count += line.text.find(fragment) != std::string::npos;
    return count;
}

// Adds helpers for this screen to ShopTest. AddPushPopUp builds the pop-up whose lines PushedLines
// reads back, so a test that expects a pushed message calls it before the action that pushes one.
class ShopScreenTest : public ShopTest {
protected:
    // Frames for that many seconds, then every request sent so far answered and taken in.
    void RunAnswered(float seconds) {
        // Steps by a sixtieth of a second, so 2.5 runs about 150 frames. Requests sent during them
        // are answered by Settle, and the last Frame lets the screen act on the answers before the
        // test looks.
        for (float t = 0; t < seconds; t += 1.0f / 60) Frame();
        Settle();
        Frame();
    }
    // Reads the pushed texts in child order. Without a pop-up on the lobby the list is empty, and
    // a child that has no Text is passed over.
    std::vector<std::string> PushedLines() {
        std::vector<std::string> lines;
        engine::Transform* parent = lobby->pushPopUp ? lobby->pushPopUp->popUpTexts.get() : nullptr;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (auto* text = parent->GetChild(i)->sceneObject()->GetComponentInChildren<engine::Text>()) lines.push_back(text->text);
        return lines;
    }
    void AddPushPopUp() {
        engine::SceneObject* object = Child(lobby->sceneObject(), "PushPopUp");
        PushPopUp* push = object->AddComponent<PushPopUp>();
        push->popUpTexts = Child(object, "Lines")->transform();
        // The template line sits beside "Lines", not under it, so PushedLines never takes the
        // template itself for a pushed message.
        push->textElement = Child(object, "Line");
        push->textElement->AddComponent<engine::Text>();
        push->textElement->SetActive(false);
        lobby->pushPopUp = push;
    }
};

// ---- the store ----

TEST_F(ShopScreenTest, TwoFailedReadsAreRetriedThreeRealSecondsApartAtAnyTimeScaleThenAHeldListShowsAtOnce) {
    // At scale 0 game time stands still, so a retry timed in game time would never come in the
    // second pass.
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        // Drops the list held since the pass before. With it still there the window would open at
        // once and nothing would be seen of the waiting.
        shop->storeItems.reset();
        engine::Time::SetTimeScale(timeScale);
        UIShopSlotElement* gold = Slot(Productkey::Gold_1);
        // Two queued failures use up the read made by Show and the first retry, so the third read
        // is the one that succeeds.
        client->FailNext("ReadStoreItems", InjectedFault::FunctionError);
        client->FailNext("ReadStoreItems", InjectedFault::FunctionError);
        log.Clear();
        shop->Show(true);
        Settle();
        Frame();
        EXPECT_EQ(LinesWith(log, "Error Store Items"), 1);
        EXPECT_TRUE(PanelOn());
        EXPECT_FALSE(shop->window->activeSelf());
        // 2.5 s and then 1 s more bracket the 3 s mark: one error line is logged at 2.5 s, and the
        // second has come by 3.5 s.
        RunAnswered(2.5f);
        EXPECT_EQ(LinesWith(log, "Error Store Items"), 1) << "not before 3 s";
        RunAnswered(1);
        EXPECT_EQ(LinesWith(log, "Error Store Items"), 2);
        // The second wait counts from the second failure, so the third read may fall just after
        // these 3 s. The RunUntil that follows leaves it up to 2 s more.
        RunAnswered(3);
        ASSERT_TRUE(RunUntil([&] { return shop->window->activeSelf(); }, 2));
        EXPECT_FALSE(PanelOn());
        EXPECT_EQ(gold->payText->text, "X10");
        EXPECT_EQ(shop->hanger_PayText->text, "-") << "the store stand-in is not ready";

        // A second visit lays the held list out in the same frame; the new read replaces it.
        shop->Show(false);
        // Blanking the label proves that Show writes it again. No frame runs between Show and the
        // checks, so the text can only come from the held list.
        gold->payText->text = "";
        shop->Show(true);
        EXPECT_TRUE(shop->window->activeSelf());
        EXPECT_FALSE(PanelOn());
        EXPECT_EQ(gold->payText->text, "X10");
        Answered();
        // Still the two lines of the first visit: the read made by the second visit found no
        // queued failure.
        EXPECT_EQ(LinesWith(log, "Error Store Items"), 2);
        shop->Show(false);
    }
}

TEST_F(ShopScreenTest, AStoreThatNeverComesGivesThePanelBackAfterTenSecondsAndTheReadsGoOn) {
    // With retries 3 s apart the five failures fall at about 0, 3, 6, 9 and 12 s, and the sixth
    // read at about 15 s. The panel is due back at 10 s, while reads are still failing.
    for (int i = 0; i < 5; ++i) client->FailNext("ReadStoreItems", InjectedFault::FunctionError);
    shop->Show(true);
    // 540 frames are 9 s, one short of the limit. The 2 s allowed next reach to 11 s, so the panel
    // must go close to 10 s.
    for (int i = 0; i < 9 * 60; ++i) Frame();
    EXPECT_TRUE(PanelOn());
    EXPECT_TRUE(RunUntil([&] { return !PanelOn(); }, 2));
    EXPECT_EQ(LastToast(), Text(UIText::SHOP_LOADING));
    // Giving the panel back does not open the shop: there is still no list to lay out.
    EXPECT_FALSE(shop->window->activeSelf());
    EXPECT_TRUE(RunUntil([&] { return shop->window->activeSelf(); }, 10)) << "the sixth read succeeds";
    EXPECT_TRUE(shop->IsStoreItems());
    EXPECT_FALSE(PanelOn());
}

TEST_F(ShopScreenTest, ANewerDifferentListIsLaidOutSoTheShownPriceIsTheCharged) {
    UIShopSlotElement* draw = DrawSlot(Productkey::RoboPart_Gacha_Premium_1, false);
    // Plants a held list with a price of 80, which differs from the backend's 100, so the label
    // tells which of the two lists was laid out.
    shop->storeItems = std::vector<backend::StoreItem>{{"GachaRarePart", {{"CO", 80}}}};
    shop->Show(true);
    EXPECT_EQ(draw->payText->text, "X80") << "the held list at once";
    Answered();
    EXPECT_EQ(draw->payText->text, "X100") << "the backend's newer list";
    // The stored list is checked as well as the label, because a label redrawn over an old list
    // would show one price and keep another.
    ASSERT_NE(shop->FindStoreItem("GachaRarePart"), nullptr);
    EXPECT_EQ(shop->FindStoreItem("GachaRarePart")->VirtualCurrencyPrices.at("CO"), 100);
}

TEST_F(ShopScreenTest, ABackButtonSetBeforeOrAfterTheFirstListStaysAndShowingHidesAnOldOne) {
    for (bool listHeld : {false, true}) {
        SCOPED_TRACE(listHeld ? "list held" : "first list");
        // Only the first pass drops the list. The second uses the one that the first pass read, so
        // the order of the two values matters.
        if (!listHeld) shop->storeItems.reset();
        shop->popupBackButton->SetActive(true);
        shop->Show(true);
        EXPECT_FALSE(shop->popupBackButton->activeSelf()) << "showing the shop hides a button left from before";
        int backs = 0;
        // Set after Show, because Show hides the button. In the first pass the list has yet to
        // come, so laying it out must leave the button on; in the second the held list is already
        // laid out.
        shop->SetPopupBackButton([&] { ++backs; });
        ASSERT_TRUE(RunUntil([&] { return shop->window->activeSelf(); }));
        // Takes in the read that Show started, so a late list is also shown not to hide the
        // button.
        Answered();
        EXPECT_TRUE(shop->popupBackButton->activeSelf());
        shop->popupBackButton->GetComponent<engine::Button>()->Press();
        EXPECT_EQ(backs, 1);
        shop->Show(false);
    }
}

// ---- slots ----

TEST_F(ShopScreenTest, SlotsShowWhatTheAccountMayStillBuy) {
    struct Expected {
        bool slotShown;
        bool blocked;  // block cover shown, button unclickable
        Productkey sells;
        const char* count;
        // Null leaves the price unchecked.
        const char* price;
    };
    // Each case runs account on a cleared account first, then flags while the slot is being made,
    // and only then InitSlotElements.
    const struct {
        const char* why;
        Productkey key;
        std::function<void(UIShopSlotElement&)> flags;
        std::function<void()> account;
        Expected expected;
        int groupShown;  // -1: no group
        int badgeShown;  // -1: no badge
    } cases[] = {
        {"gold with separators", Productkey::Gold_6, {}, {}, {true, false, Productkey::Gold_6, "65,000", "X500"}, -1, -1},
        {"a chapter package from its chapter on", Productkey::Chapter3_Package,
         [](UIShopSlotElement& s) { s.isCheckChapterPackage = true; },
         [] { Infos::PlayerInfo::Get().user->ClearInfo.ClearNormalChapter = 2; },
         {true, false, Productkey::Chapter3_Package, "1", nullptr}, -1, -1},
        {"a chapter package before it", Productkey::Chapter3_Package,
         [](UIShopSlotElement& s) { s.isCheckChapterPackage = true; },
         [] { Infos::PlayerInfo::Get().user->ClearInfo.ClearNormalChapter = 1; },
         {false, false, Productkey::Chapter3_Package, "1", nullptr}, -1, -1},
        {"core sells its first purchase first", Productkey::Core_2,
         [](UIShopSlotElement& s) { s.isCore = true; }, {}, {true, false, Productkey::Core_2_Only, "660", nullptr}, -1, 1},
        {"core once the first purchase is owned", Productkey::Core_2,
         [](UIShopSlotElement& s) { s.isCore = true; }, [] { OwnPackage("core_2_only"); },
         {true, false, Productkey::Core_2, "330", nullptr}, -1, 0},
        {"a pilot package whose pilot is owned", Productkey::Pilot_Package_Rin,
         [](UIShopSlotElement& s) { s.isOnlyOne = s.isCheckPilotPackage = true; },
         [] { OwnPilot("Lean"); }, {true, true, Productkey::Pilot_Package_Rin, "1", "X980"}, -1, -1},
        {"a pilot package of another pilot", Productkey::Pilot_Package_Rin,
         [](UIShopSlotElement& s) { s.isOnlyOne = s.isCheckPilotPackage = true; },
         [] { OwnPilot("Juin"); }, {true, false, Productkey::Pilot_Package_Rin, "1", "X980"}, -1, -1},
        {"an owned package without a cover", Productkey::Mk2_Package_Poirog,
         [](UIShopSlotElement& s) {
             s.isOnlyOne = true;
             // With no cover to lay over it, an owned slot is hidden as a whole, so slotShown is
             // false here where the covered cases keep it true.
             s.blockButton = nullptr;
         },
         [] { OwnPackage("package_mk2_poirog"); }, {false, true, Productkey::Mk2_Package_Poirog, "1", nullptr},
         -1, -1},
        {"an owned group with one product left", Productkey::Mk2_Package_Soul,
         [](UIShopSlotElement& s) {
             s.isOnlyOne = s.isCheckMultiPackage = true;
             // The group counts the slot's own product and these two. With Soul and MacArthur
             // owned, Katie is left, so the group stays shown.
             s.multiPackages = {Productkey::Mk2_Package_MacArthur, Productkey::Pilot_Package_Katie};
         },
         [] {
             OwnPackage("package_mk2_soul");
             OwnPackage("package_mk2_macarthur");
         },
         {true, true, Productkey::Mk2_Package_Soul, "1", nullptr}, 1, -1},
        {"an owned group all owned", Productkey::Mk2_Package_Soul,
         [](UIShopSlotElement& s) {
             s.isOnlyOne = s.isCheckMultiPackage = true;
             s.multiPackages = {Productkey::Mk2_Package_MacArthur, Productkey::Pilot_Package_Katie};
         },
         [] {
             OwnPackage("package_mk2_soul");
             OwnPackage("package_mk2_macarthur");
             // The pilot package counts as owned through the pilot itself; no package entry is
             // added for it. That makes all three owned and hides the group.
             OwnPilot("Katie");
         },
         {true, true, Productkey::Mk2_Package_Soul, "1", nullptr}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The account is shared by the cases, so what an earlier one owned or cleared has to go
        // before the next sets its own.
        Player().hasPackageList.clear();
        Player().hasPilotList.clear();
        Record().ClearInfo.ClearNormalChapter = 0;
        if (c.account) c.account();
        UIShopSlotElement* slot = Slot(c.key, [&](UIShopSlotElement& s) {
            // The optional parts are attached before the case's own flags run, so that a case can
            // take one away again, as the one without a cover does.
            s.blockButton = Child(s.sceneObject(), "Block");
            s.multiPackageParent = Child(s.sceneObject(), "Group");
            s.isCoreFirstBuySign = Child(s.sceneObject(), "FirstBuy");
            if (c.flags) c.flags(s);
        });
        slot->InitSlotElements();
        EXPECT_EQ(slot->sceneObject()->activeSelf(), c.expected.slotShown);
        if (slot->blockButton) {
            EXPECT_EQ(slot->blockButton->activeSelf(), c.expected.blocked);
        }
        // Checked even where there is no cover: the button has to be off for an owned product
        // however the slot shows it.
        EXPECT_EQ(slot->productButton->interactable, !c.expected.blocked);
        ASSERT_TRUE(slot->element);
        // The row the slot settled on may differ from the key it was made with: a Core_2 slot
        // sells Core_2_Only until that is owned.
        EXPECT_EQ(slot->element->productKey, c.expected.sells);
        EXPECT_EQ(slot->countText->text, c.expected.count);
        if (c.expected.price) {
            EXPECT_EQ(slot->payText->text, c.expected.price);
        }
        if (c.groupShown >= 0) {
            EXPECT_EQ(slot->multiPackageParent->activeSelf(), c.groupShown == 1);
        }
        if (c.badgeShown >= 0) {
            EXPECT_EQ(slot->isCoreFirstBuySign->activeSelf(), c.badgeShown == 1);
        }
    }
}

TEST_F(ShopScreenTest, ChapterPackagesFollowTheClearedChapterAndBadTemplateDataIsLoggedAndLeft) {
    UIShopSlotElement* slot = Slot(Productkey::Chapter4_Package);
    // The package of chapter 4 needs chapter 3 cleared, so 2 and 3 are the values on either side
    // of the limit. The call both returns the answer and switches the slot on or off.
    for (int cleared : {2, 3}) {
        Record().ClearInfo.ClearNormalChapter = cleared;
        EXPECT_EQ(slot->CheckChapterActive(Productkey::Chapter4_Package), cleared == 3);
        EXPECT_EQ(slot->sceneObject()->activeSelf(), cleared == 3);
    }
    EXPECT_TRUE(slot->CheckChapterActive(Productkey::Gold_1)) << "any other key is shown";

    // A key without a row keeps the slot as laid out; a core slot without its first-purchase row sells its own.
    UIShopSlotElement* missing = Slot(Productkey::GB_Package_Growth_Package_1);
    // A marker text: if it survives InitSlotElements, the slot was left alone.
    missing->payText->text = "as laid out";
    UIShopSlotElement* core = Slot(Productkey::Core_3, [](UIShopSlotElement& s) { s.isCore = true; });
    Infos::Total_Product* table = Player().Total_Product.get();
    // Takes away only the first-purchase row and keeps Core_3 itself, which is what the core slot
    // has to fall back on.
    std::erase_if(table->Entities_ProductElements,
                  [](const Infos::ProductElement& row) { return row.productKey == Productkey::Core_3_Only; });
    // Cleared here so that the count at the end covers just the two set-ups: two missing rows, two
    // error lines.
    log.Clear();
    missing->InitSlotElements();
    core->InitSlotElements();
    EXPECT_EQ(missing->payText->text, "as laid out");
    EXPECT_FALSE(missing->element);
    ASSERT_TRUE(core->element);
    EXPECT_EQ(core->element->productKey, Productkey::Core_3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

// ---- buying ----

TEST_F(ShopScreenTest, CoreGoodsSellAtTheirPriceAndOneCoreShortLeadsToTheCoreTab) {
    ASSERT_TRUE(OpenShop());
    UIShopSlotElement* gold = Slot(Productkey::Gold_1);
    gold->InitSlotElements();
    // Gold_1 costs 10 core, so 9 is the largest balance that must be refused. The press then
    // offers the way to the core tab, index 2, in place of the purchase.
    Player().AddCurrency("CO", 9);
    Settle();
    gold->OnClickElement();
    std::vector<UIPopUp*> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Title(popups[0]), Text(UIText::NEED_STORE1));
    popups[0]->OnClickOk();
    EXPECT_EQ(shop->shopTab->currentIDX, 2);
    Frame();

    // The tenth core makes the balance exactly the price, which must be enough and leaves 0.
    Player().AddCurrency("CO", 1);
    Settle();
    // Gold is compared with the balance before the purchase, so the check does not depend on what
    // a fresh account starts with.
    const int64_t gold0 = Record().Gold;
    gold->OnClickElement();
    popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(Title(popups[0]), Text(UIText::OK));
    popups[0]->OnClickOk();
    EXPECT_TRUE(PanelOn());
    ASSERT_TRUE(RunUntil([&] { return !PanelOn(); }));
    Answered();
    EXPECT_EQ(Record().Core, 0);
    // The local record and the backend's balance are checked separately, since a purchase that
    // changed only one of them would leave the two apart.
    EXPECT_EQ(Record().Gold, gold0 + 1000);
    EXPECT_EQ(Balances()["GD"], gold0 + 1000);
    ASSERT_EQ(rewardPanels.size(), 1u);
    ASSERT_EQ(rewardPanels[0].size(), 1u);
    EXPECT_EQ(rewardPanels[0][0]->itemValue, 1000);
}

TEST_F(ShopScreenTest, ARefusedCorePurchaseGivesTheScreenBack) {
    ASSERT_TRUE(OpenShop());
    UIShopSlotElement* gold = Slot(Productkey::Gold_2);
    gold->InitSlotElements();
    Player().AddCurrency("CO", 100);
    Settle();
    // The account holds 100 core for a price of 28, so the injected failure is the only reason for
    // the purchase to be refused.
    client->FailNext("PurchaseWithCurrency", InjectedFault::FunctionError);
    // Blanked so that "X28" afterwards can only come from the slot being set up again after the
    // refusal.
    gold->payText->text = "";
    gold->OnClickElement();
    ASSERT_EQ(Popups().size(), 1u);
    Popups()[0]->OnClickOk();
    ASSERT_TRUE(RunUntil([&] { return !PanelOn(); }));
    EXPECT_EQ(LastToast(), Text(UIText::TRY));
    EXPECT_EQ(gold->payText->text, "X28") << "set up again";
    EXPECT_TRUE(rewardPanels.empty());
    EXPECT_EQ(Balances()["CO"], 100);
}

TEST_F(ShopScreenTest, RealMoneyProductsNeedTheCatalogueAndOneTimePackagesSellOnce) {
    // The refusal near the end is read through PushedLines, which needs this pop-up on the lobby.
    AddPushPopUp();
    ASSERT_TRUE(OpenShop());
    UIShopSlotElement* core = Slot(Productkey::Core_1, [](UIShopSlotElement& s) { s.isCore = true; });
    core->InitSlotElements();
    core->OnClickElement();
    EXPECT_FALSE(PanelOn());
    EXPECT_EQ(LastToast(), Text(UIText::SHOP_LOADING)) << "the catalogue is not ready";

    ASSERT_TRUE(StoreReady());
    core->OnClickElement();
    EXPECT_TRUE(PanelOn());
    // Waits for both signs, the panel gone and the package recorded. The slot was made for Core_1
    // but sells core_1_only as its first purchase.
    ASSERT_TRUE(RunUntil([&] { return !PanelOn() && Player().HasPackageCheck("core_1_only"); }));
    Answered();
    ASSERT_EQ(rewardPanels.size(), 1u);
    EXPECT_EQ(rewardPanels[0].at(0)->itemValue, 120);
    EXPECT_EQ(Balances()["CO"], 120);
    // The slot has moved on without another InitSlotElements from the test, so the next press
    // would sell the ordinary product.
    EXPECT_EQ(core->element->productKey, Productkey::Core_1) << "the first purchase is done";

    UIShopSlotElement* package = Slot(Productkey::Newbie_Package, [](UIShopSlotElement& s) { s.isOnlyOne = true; });
    // Owning the package makes InitSlotElements turn the button off. The test turns it on again so
    // that the press reaches OnClickElement, which must refuse by its own check of the account.
    OwnPackage("package_newbie");
    package->InitSlotElements();
    package->productButton->interactable = true;
    package->OnClickElement();
    EXPECT_FALSE(PanelOn());
    EXPECT_FALSE(package->sceneObject()->activeSelf()) << "redrawn as owned";
    EXPECT_EQ(PushedLines(), std::vector<std::string>{Text(UIText::ALLREADY_BUYED1)});
    // The one panel is from the core purchase; the refused package adds none.
    EXPECT_EQ(rewardPanels.size(), 1u);
}

TEST_F(ShopScreenTest, TheResultPanelListsTheItemsItCanName) {
    UIShopSlotElement* slot = Slot(Productkey::Gold_1);
    slot->InitSlotElements();
    // Three entries, of which one key is not an item id. It is skipped without stopping the list,
    // so the panel gets the two items worth 5 and 2.
    slot->element->result_json = R"({"Value_ACC_N_Gold": 5, "notAnId": 3, "Itm_UP_N_Stamp": 2})";
    slot->OnResultPanel();
    ASSERT_EQ(rewardPanels.size(), 1u);
    ASSERT_EQ(rewardPanels[0].size(), 2u);
    EXPECT_EQ(rewardPanels[0][0]->itemValue, 5);
    EXPECT_EQ(rewardPanels[0][1]->itemValue, 2);
    slot->element->result_json = "";
    slot->OnResultPanel();
    EXPECT_EQ(rewardPanels.size(), 1u) << "nothing listed, no panel";
}

TEST_F(ShopScreenTest, ThePartSetSlotBuysTheHangarUpToFiveSets) {
    ASSERT_TRUE(StoreReady());
    // Four sets are one below the limit of five, so a single purchase reaches it.
    Record().PartSetList.resize(4);
    shop->RefreshPartSetText();
    EXPECT_EQ(shop->buyPartSetText->text, Text(UIText::BUYOK_2) + " (4/5)");
    shop->OnClickBuyPartSet();
    EXPECT_TRUE(PanelOn());
    ASSERT_TRUE(RunUntil([&] { return !PanelOn(); }));
    EXPECT_EQ(Player().GetPartSetCount(), 5);
    EXPECT_EQ(shop->buyPartSetText->text, Text(UIText::BUYOK_2) + " (5/5)");
    // Reaching 5/5 does not turn the button off by itself. The next press does, and it starts no
    // purchase, hence no panel.
    EXPECT_TRUE(shop->buyPartSetButton->interactable);
    shop->OnClickBuyPartSet();
    EXPECT_FALSE(shop->buyPartSetButton->interactable);
    EXPECT_FALSE(PanelOn());
    // Gives a request sent by mistake the time to be answered, so the count of 5 is not read too
    // early.
    Answered();
    EXPECT_EQ(Player().GetPartSetCount(), 5);
}

// ---- sub-tabs and offers ----

TEST_F(ShopScreenTest, ASubTabShowsOnlyItsSlots) {
    UIShopTab* tabs = shop->shopTab.get();
    std::vector<engine::Transform*> slots;
    for (int i = 0; i < 4; ++i) {
        slots.push_back(Child(shop->hideGrid->sceneObject(), "Child" + std::to_string(i))->transform());
        // One slot for each of the first four tabs, all starting in the hidden grid.
        tabs->tabArr[static_cast<size_t>(i)].tabChilds = {slots.back()};
    }
    EXPECT_EQ(tabs->currentIDX, -1);
    shop->Show(true);
    Frame();
    EXPECT_EQ(tabs->currentIDX, 0) << "showing the shop chooses tab 0";
    // Index 9 lies beyond the four tabs filled here: the index is still taken, but the visible
    // grid is empty and all four slots and tab pictures are in their off state.
    for (int idx : {2, 9}) {
        SCOPED_TRACE(idx);
        tabs->OnClick(idx);
        EXPECT_EQ(tabs->currentIDX, idx);
        EXPECT_EQ(tabs->inGrid->childCount(), idx == 2 ? 1 : 0);
        for (int i = 0; i < 4; ++i) {
            // Slots are moved between the two grids, not switched on and off, so the parent tells
            // whether a slot is shown.
            EXPECT_EQ(slots[static_cast<size_t>(i)]->parent(), i == idx ? tabs->inGrid.get() : tabs->hideGrid.get());
            EXPECT_EQ(tabs->tabArr[static_cast<size_t>(i)].tab->GetComponent<engine::Image>()->sprite, i == idx ? "On" : "Off");
        }
    }
}

// A lobby screen (the item popup short of gold, the locked part set) sends the player to a sub-tab of the
// shop with a way back, through the lobby's link to its shop.
TEST_F(ShopScreenTest, ALobbyScreenSendsThePlayerToASubTabWithAWayBack) {
    // The lobby's five tab screens, the shop the fifth.
    engine::Transform* screens = Child(lobby->sceneObject(), "Screens")->transform();
    for (int i = 0; i < 4; ++i) Child(screens->sceneObject(), "Tab" + std::to_string(i));
    // Added after the four others, the shop becomes child 4.
    shop->transform()->SetParent(screens, false);
    lobby->uiMainParent = screens;
    // Starts with the shop hidden, so that being active afterwards is the work of OpenShopTab.
    shop->Show(false);
    int backs = 0;
    OpenShopTab(*lobby, 2, [&] { ++backs; });
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(shop->sceneObject()->activeInHierarchy());
    // Showing the shop chooses tab 0 by itself, so the wanted tab must still stand after these
    // frames.
    EXPECT_EQ(shop->shopTab->currentIDX, 2);
    ASSERT_TRUE(shop->popupBackButton->activeSelf());
    shop->popupBackButton->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(backs, 1);
}

TEST_F(ShopScreenTest, TheChapterOfferShowsThePanelOfTheChapterWithCataloguePrices) {
    engine::SceneObject* object = Child(lobby->sceneObject(), "ShopPopup");
    object->SetActive(false);
    UIShop_Popup* popup = object->AddComponent<UIShop_Popup>();
    popup->uiLobby = lobby;
    popup->packageA = Child(object, "A");
    popup->packageB = Child(object, "B");
    popup->packageC = Child(object, "C");
    popup->packageC_Key1 = Productkey::Newbie_Package;
    popup->packageC_Price1 = Child(object, "PriceC1")->AddComponent<engine::Text>();
    const struct {
        int chapter;
        int panel;  // -1: none
    } cases[] = {{1, 0}, {2, 1}, {-1, -1}, {7, 2}};
    // The same pop-up serves the cases in turn. Chapter -1 follows chapter 2, so it also proves
    // that panel B and the waiting panel of the case before are taken away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        popup->OnPopUp(c.chapter);
        EXPECT_TRUE(object->activeSelf());
        EXPECT_EQ(popup->packageA->activeSelf(), c.panel == 0);
        EXPECT_EQ(popup->packageB->activeSelf(), c.panel == 1);
        EXPECT_EQ(popup->packageC->activeSelf(), c.panel == 2);
        EXPECT_EQ(PanelOn(), c.panel >= 0) << "waiting for the catalogue";
    }
    // The catalogue that never comes gives the panel back after 10 s; the prices come once it does.
    popup->OnPopUp(3);
    for (int i = 0; i < 9 * 60; ++i) Frame();
    EXPECT_TRUE(PanelOn());
    EXPECT_TRUE(RunUntil([&] { return !PanelOn(); }, 2));
    EXPECT_EQ(LastToast(), Text(UIText::SHOP_LOADING));
    // The waiting panel is already gone by now, yet the price still has to be filled in once the
    // catalogue arrives.
    ASSERT_TRUE(StoreReady());
    EXPECT_TRUE(RunUntil([&] { return popup->packageC_Price1->text == "$4.99"; }, 2)) << popup->packageC_Price1->text;

    // Hidden first, so that the button has to lead the lobby to the shop, index 4 of its tabs.
    shop->Show(false);
    popup->OnClickButton();
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(lobby->currentIdx, 4);
}

TEST_F(ShopScreenTest, TheSignUpOfferDrawsItsPackageAndShowsTheChaptersBadge) {
    engine::SceneObject* object = Child(lobby->sceneObject(), "ShopPopupSign");
    UIShop_Popup_Sign* offer = object->AddComponent<UIShop_Popup_Sign>();
    for (int p = 0; p < 2; ++p) {
        offer->packages.emplace_back(Child(object, "Package" + std::to_string(p)));
        for (int b = 0; b < 3; ++b)
            (p == 0 ? offer->packageSigns_1 : offer->packageSigns_2).emplace_back(Child(object, "Sign" + std::to_string(p) + std::to_string(b)));
    }
    // Seeds whose first draw from 0 to 99 is 50 and 51.
    auto seedDrawing = [](int wanted) {
        // Tries seeds from 0 upwards until one fits. Only a wanted value from 0 to 99 ends the
        // search, since nothing else can be drawn.
        for (uint64_t seed = 0;; ++seed) {
            engine::Random random(seed);
            if (random.Range(0, 100) == wanted) return seed;
        }
    };
    // Draws 50 and 51 are the two sides of the choice between the packages. The badge follows the
    // chapter, and chapter 5, beyond the last badge, takes the last one, index 2.
    const struct {
        int draw, chapter;
        size_t package, badge;
    } cases[] = {{50, 5, 0, 2}, {51, 5, 1, 2}, {51, 1, 1, 1}, {50, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.draw) + " chapter " + std::to_string(c.chapter));
        // Seeded right before OnPopUp, because the value sought is the first draw after seeding; a
        // draw in between would shift it.
        engine::Random::Game().Seed(seedDrawing(c.draw));
        offer->OnPopUp(c.chapter);
        for (size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(offer->packages[p]->activeSelf(), p == c.package);
            // Only the badges of the chosen package are checked, the others being under a package
            // that is off.
            const auto& signs = c.package == 0 ? offer->packageSigns_1 : offer->packageSigns_2;
            for (size_t b = 0; b < 3; ++b) EXPECT_EQ(signs[b]->activeSelf(), b == c.badge);
        }
    }
}

}  // namespace
}  // namespace korvane_test
