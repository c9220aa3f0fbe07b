// The item detail popup on the real lobby and a fresh account: a part's level cap, stat rows, option block
// and cost line, its buttons by state, the refusals of a level-up in their order, a level-up that the
// backend takes or refuses, and a use item's page.
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "game/account/player_info.h"
#include "game/lobby/inventory_fixture.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

namespace {

using backend::InjectedFault;
using Infos::ItemID;
using Infos::ItemOptionKey;
using Infos::RoboPartType;
using Infos::UIText;
using korvane_test::MakeChild;
using ItemPtr = std::shared_ptr<Infos::Item>;

using korvane_test::IsShown;
using korvane_test::SetRank;

// Opens the detail popup on cells made by the test, presses its buttons and reads the resulting
// texts, colours and active flags. SetUp loads the lobby, which supplies the message lines and the
// shop tabs, and then builds a plain inventory and a popup that point at each other. A test opens
// a page through one of the two SetUpPopup calls before it presses anything. Where no backend
// answer matters, the account's level is written straight to the record; the level-up tests raise
// it through the backend and run frames until the button can be pressed again.
constexpr float kLineHeight = 30;

class ItemInfoPopupTest : public korvane_test::InventoryTest {
protected:
    // The lobby comes first because loading it renews the tables that items are made from. The
    // popup gets the screen when it is built, and the screen gets the popup afterwards, so a tap
    // on a cell can reach it.
    void SetUp() override {
        InventoryTest::SetUp();
        lobby = LoadLobby();
        ASSERT_NE(lobby, nullptr);
        screen = MakeInventory();
        popup = MakePopup(screen);
        screen->itemInfoPopup = popup;
    }

    // Builds the popup field by field under an inactive root. The root is switched on and off once
    // at the end, so whatever runs on activation finds the fields already set.
    static ItemInfoPopup* MakePopup(UIInventory* inventory) {
        engine::SceneObject* root = MakeChild(engine::SceneObject::Find("SafeArea"), "ItemInfoPopup");
        root->SetActive(false);
        auto* made = root->AddComponent<ItemInfoPopup>();
        made->uiInven = inventory;
        // Walks over the addresses of the fields, so each one gets a text object of its own. The
        // objects all share one name and can be reached through the fields but not by a search.
        for (auto* text : {&made->itemName, &made->itemMaxLevel, &made->itemContentLevel, &made->itemLevelText,
                           &made->itemLevel, &made->itemRarity, &made->itemDesc, &made->itemUpgradeCnt,
                           &made->itemUpgradeDesc, &made->itemLevelUpCoinCost, &made->itemName_Use,
                           &made->itemLevel_Use, &made->itemDesc_Use, &made->itemRarity_Use})
            *text = MakeChild<engine::Text>(root, "Text");
        made->partInfoPanel = MakeChild(root, "PartPage");
        made->useItemInfoPanel = MakeChild(root, "UsePage");
        made->basic_Option_Parent = MakeChild(root, "Basic")->transform();
        made->basic_Option = MakeChild<engine::Text>(made->basic_Option_Parent->sceneObject(), "BasicLine");
        // This height is what the option block is moved by, so the positions expected in the stat
        // test are multiples of it.
        made->basic_Option->sceneObject()->rectTransform()->SetSizeDelta({400, kLineHeight});
        made->specical_Option_Position = MakeChild(root, "SpecialBlock")->transform();
        // Position and parent are the same transform here, so moving the block carries its lines
        // along.
        made->specical_Option_Parent = made->specical_Option_Position;
        made->special_Option = MakeChild<engine::Text>(made->specical_Option_Position->sceneObject(), "SpecialLine");
        engine::SceneObject* rows = MakeChild(root, "Rows");
        made->propertyDatas = rows->transform();
        // Nine rows match the nine stats that the stat test sets, so there is room for a part that
        // has all of them.
        for (int i = 0; i < 9; ++i) {
            engine::SceneObject* row = MakeChild(rows, "Row" + std::to_string(i));
            MakeChild<engine::Text>(row, "Text_Property");
            MakeChild<engine::Text>(row, "Text_Data")->sceneObject()->AddComponent<engine::Animation>();
        }
        made->itemLevel->sceneObject()->AddComponent<engine::Animation>();
        made->itemElementParent = MakeChild(root, "Slot")->transform();
        made->itemElementParent_Use = MakeChild(root, "SlotUse")->transform();
        for (auto* button : {&made->okButton, &made->releaseButton, &made->levelUpButton, &made->changeButton,
                             &made->decompositionButton_Part, &made->decompositionButton_Use})
            *button = MakeChild<Qelt_Button>(root, "Button");
        made->levelUpBlockPanel = MakeChild(root, "LevelUpBlock");
        made->fxUpgrade = MakeChild(root, "Fx");
        // One colour for each rank from 0 to 4, used as an index: the SS card further down is
        // expected in the last one.
        made->rarityColor = {{1, 1, 1}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0, 1}, {1, 0.5f, 0}};
        made->memoryNormal = {1, 1, 1, 1};
        made->memoryRed = {1, 0, 0, 1};
        root->SetActive(true);
        root->SetActive(false);
        return made;
    }

    // The account's experience for that account level in the shipped table.
    void SetAccountLevel(int level) {
        // UserLevel holds experience and not a level, so the row's need_exp is stored and the
        // level is worked out from it again. If the table has no row for the level, nothing is
        // written and the assertion catches it.
        for (const auto& row : Player().UserLevelInfos->Entities_NeedExp)
            if (row.level == level) Record().UserLevel = row.need_exp;
        ASSERT_EQ(Player().CalculationUserLevel(), level);
    }
    // The same on the backend too, which holds a part's level to the account's.
    void RaiseAccountTo(int level) {
        // Gives just the missing part: with 500 needed and 120 already held, it would give 380.
        // The level asked for should therefore not lie below the account's present one.
        for (const auto& row : Player().UserLevelInfos->Entities_NeedExp)
            if (row.level == level) Give({{ItemID::Value_ACC_N_EXP, row.need_exp - static_cast<int>(Record().UserLevel)}});
        ASSERT_EQ(Player().CalculationUserLevel(), level);
    }
    // Uses the screen's own prototype and sends taps to ItemElementClick, so these cells act like
    // those the inventory makes for itself.
    ItemElement* Cell(const ItemPtr& item) {
        return ItemElement::Create(engine::SceneObject::Find("UIParent")->transform(), screen->itemElement_Proto.get(),
                                   item, [this](ItemElement* e) { screen->ItemElementClick(e); });
    }
    // The newest message is the last child. When there is none, a readable marker is returned, so
    // a failed comparison says what was missing instead of stopping on a null pointer.
    std::string LastLine() {
        engine::Transform* lines = lobby->pushPopUp ? lobby->pushPopUp->popUpTexts.get() : nullptr;
        if (!lines || lines->childCount() == 0) return "(no line)";
        auto* text = lines->GetChild(lines->childCount() - 1)->sceneObject()->GetComponentInChildren<engine::Text>(true);
        return text ? text->text : "(no text)";
    }
    // Skips inactive rows, so the result is what a player would see, from top to bottom.
    std::vector<std::string> RowTexts(const char* child) {
        std::vector<std::string> texts;
        for (int i = 0; i < popup->propertyDatas->childCount(); ++i) {
            engine::Transform* row = popup->propertyDatas->GetChild(i);
            if (row->sceneObject()->activeSelf())
                texts.push_back(row->Find(child)->sceneObject()->GetComponent<engine::Text>()->text);
        }
        return texts;
    }

    UILobby* lobby = nullptr;
    UIInventory* screen = nullptr;
    ItemInfoPopup* popup = nullptr;
};

TEST_F(ItemInfoPopupTest, ALegendAtItsCapShowsNoNextLevelAndRefusesInOrder) {
    ItemPtr part = Player().CreateDropItem(ItemID::Itm_Wp_L_ARifle, 1);
    SetRank(*part, 4);
    part->itemLevel = 55;
    Player().RoboPartInfos->FillRarityStat(*part->Get<Infos::RoboPart>());
    // Level 60 is above the part's 55, so the account can't be the reason for the first refusal;
    // the part's own cap is.
    SetAccountLevel(60);
    popup->SetUpPopupRoboPartInfo(Cell(part), screen, false, false);
    EXPECT_TRUE(popup->sceneObject()->activeSelf());
    EXPECT_EQ(popup->itemMaxLevel->text, "/55");
    EXPECT_EQ(popup->itemRarity->text, "[Legend]");
    // The loop below would pass without checking anything if no row were shown, so this makes sure
    // there are some. The code it looks for is the colour of a next-level figure, which a part at
    // its cap must not have.
    ASSERT_FALSE(RowTexts("Text_Data").empty());
    for (const std::string& row : RowTexts("Text_Data")) EXPECT_EQ(row.find("29D657"), std::string::npos) << row;
    EXPECT_TRUE(IsShown(popup->levelUpBlockPanel.get()));
    popup->levelUpButton->Press();
    EXPECT_EQ(LastLine(), Text(UIText::PARTLVUP_CHECK2));
    // Now the account is at 55 like the part, so both refusals apply and the message shows which
    // is tested first. It also shows that a part level with its account can't go further.
    SetAccountLevel(55);
    popup->levelUpButton->Press();
    EXPECT_EQ(LastLine(), Text(UIText::PARTLVUP_CHECK1)) << "the account level is tested first";
}

TEST_F(ItemInfoPopupTest, StatRowsOptionBlockAndCostLine) {
    ItemPtr part = Player().CreateDropItem(ItemID::Itm_BD_N_Soul_MK3, 1);
    // A static copy, so the stats can be changed without touching the shared record, and the
    // item's pointer to it stays valid after the body ends.
    static Infos::RoboPartInfo twoStats = *part->Get<Infos::RoboPart>()->info();
    twoStats.hp = 100;
    twoStats.def_melee = 5;
    twoStats.atk = twoStats.atk_spd = twoStats.critical = twoStats.recovery = twoStats.def_ranged = twoStats.evasion =
        twoStats.move_spd = 0;
    part->info = &twoStats;
    SetAccountLevel(30);
    // Each case replaces the whole option list, so the part's rank option is kept aside and put
    // back at the front of every new list.
    const std::vector<Infos::ItemOption> rank = {*part->FindOptionKey(ItemOptionKey::Rank)};
    const struct {
        std::vector<int> keys;
        float y;
    } cases[] = {{{101, 102, 301}, -40 - 2 * kLineHeight}, {{301}, -40 - kLineHeight}};
    // The three options of the first case lower the block by two lines, to -40 - 60 = -100. With
    // 301 alone it stands at -70 and not at -40, so room for one line is kept even then.
    for (const auto& row : cases) {
        std::vector<Infos::ItemOption> options = rank;
        for (int key : row.keys) options.push_back(Infos::ItemOption::Create(static_cast<ItemOptionKey>(key), 10, ""));
        part->itemOptions = options;
        popup->SetUpPopupRoboPartInfo(Cell(part), screen, false, false);
        EXPECT_FLOAT_EQ(popup->specical_Option_Position->localPosition().y, row.y);
        // The second case has fewer options than the first, so lines left over from the earlier
        // page would make this 3 instead of 1.
        EXPECT_EQ(popup->addOptions.size(), row.keys.size());
    }
    // Seven of the nine stats are zero and get no row, which leaves health and melee defence, each
    // with a dash in front.
    EXPECT_EQ(RowTexts("Text_Property"), (std::vector<std::string>{"-" + Text(UIText::HP), "-" + Text(UIText::DEF_MELEE)}));

    // Each channel becomes two hex digits with alpha last, so full red is FF, 00, 00, FF. The
    // popup's memoryRed has the same value, and the account holds no chips, so the line below
    // expects a red 0.
    EXPECT_EQ(ItemInfoPopup::HexRGBA({1, 0, 0, 1}), "FF0000FF");
    EXPECT_NE(popup->itemUpgradeDesc->text.find("<color=#FF0000FF>0</color>"), std::string::npos)
        << popup->itemUpgradeDesc->text;
}

TEST_F(ItemInfoPopupTest, TheButtonsFollowThePartsState) {
    Record().PartSetList.resize(1);
    const auto owned = Give({{ItemID::Itm_PET_N_LaserBot, 1}, {ItemID::Itm_Wp_N_CShooter, 1}});
    ASSERT_EQ(owned.size(), 2u);
    // Names the visible buttons in a fixed order, so one comparison covers those that must be
    // shown and those that must not.
    const auto shown = [&] {
        std::string out;
        for (const auto& [name, button] : {std::pair{"change", popup->changeButton.get()},
                                           std::pair{"release", popup->releaseButton.get()},
                                           std::pair{"ok", popup->okButton.get()},
                                           std::pair{"levelup", popup->levelUpButton.get()},
                                           std::pair{"decompose", popup->decompositionButton_Part.get()}})
            if (IsShown(button)) out += std::string(out.empty() ? "" : " ") + name;
        return out;
    };
    ItemPtr pet = owned[0];
    // Edits the shared record itself, since the popup reads basicPart from there. The old value is
    // saved here and written back at the end, so other items with this record aren't affected.
    auto* record = const_cast<Infos::RoboPartInfo*>(pet->Get<Infos::RoboPart>()->info());
    const bool wasBasic = record->basicPart;

    popup->SetUpPopupRoboPartInfo(Cell(pet), screen, false, false);
    EXPECT_EQ(shown(), "ok levelup decompose");
    pet->equipItem = true;
    // Puts the pet into slot 4 of the set. From here on it is held by a set, and decomposing is no
    // longer offered in the pages that follow.
    Player().SetPartSet(0, pet->instanceID, 4, false);
    Answered();
    record->basicPart = true;
    popup->SetUpPopupRoboPartInfo(Cell(pet), screen, false, false);
    EXPECT_EQ(shown(), "change levelup") << "an equipped basic pet, held by a set";
    // The one thing that changes is basicPart, so the release button that now appears depends on
    // it: a basic part can be swapped or levelled, but not taken off.
    record->basicPart = false;
    popup->SetUpPopupRoboPartInfo(Cell(pet), screen, false, false);
    EXPECT_EQ(shown(), "change release levelup");
    popup->SetUpPopupRoboPartInfo(Cell(pet), nullptr, false, true);
    EXPECT_EQ(shown(), "") << "read-only";
    record->basicPart = wasBasic;
}

TEST_F(ItemInfoPopupTest, ShortOfGoldOffersTheShopAndTheBackButtonReopensThePopup) {
    std::vector<int> subTabs;
    std::function<void()> back;
    LobbyShopLink::selectTab = [&](UILobby&, int tab) { subTabs.push_back(tab); };
    LobbyShopLink::setBackButton = [&](UILobby&, std::function<void()> action) { back = std::move(action); };
    const auto owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_UP_N_MemChip_WP, 40}});
    ASSERT_EQ(owned.size(), 2u);
    SetAccountLevel(30);
    // Account level and chips are both sufficient, so the missing gold is the one reason left to
    // refuse.
    Record().Gold = 0;
    lobby->OnClickTab(1);
    ItemElement* cell = Cell(owned[0]);
    popup->SetUpPopupRoboPartInfo(cell, screen, false, false);
    popup->levelUpButton->Press();
    auto* offer = Find<UIPopUp>("UIPopUp");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->titleText->text, Text(UIText::NONE_GOLD));
    offer->OnClickOk();
    // The inventory is told to keep its scroll position before the lobby moves to the shop, so
    // that the player comes back to the same place in the grid.
    EXPECT_TRUE(screen->isKeepScrollPos);
    EXPECT_EQ(lobby->currentIdx, 4);
    EXPECT_EQ(subTabs, std::vector<int>{2});
    // Hides the popup by hand, so that finding it open below shows that the back action reopened
    // it, and on the same cell.
    popup->Hide();
    ASSERT_TRUE(back);
    back();
    EXPECT_EQ(lobby->currentIdx, 1);
    EXPECT_TRUE(popup->sceneObject()->activeSelf());
    EXPECT_EQ(popup->itemElement.get(), cell);
}

TEST_F(ItemInfoPopupTest, ALevelUpTheBackendTakesRaisesTheCellAndPopupAndPulsesTheRows) {
    const auto owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_UP_N_MemChip_WP, 40},
                             {ItemID::Value_ACC_N_Gold, 5000}});
    // Three things are given but two come back: the gold goes to the account's balance and not
    // into the item list. So owned[1] is the stack of chips.
    ASSERT_EQ(owned.size(), 2u);
    RaiseAccountTo(30);
    const int64_t gold = Record().Gold;
    ItemElement* cell = Cell(owned[0]);
    popup->SetUpPopupRoboPartInfo(cell, screen, false, false);
    ASSERT_FALSE(IsShown(popup->levelUpBlockPanel.get()));
    popup->levelUpButton->Press();
    // The button stays locked from the press until the answer, which keeps a second press from
    // sending another level-up. Its release is also what tells the test that the answer was
    // handled.
    EXPECT_FALSE(popup->levelUpButton->interactable);
    ASSERT_TRUE(RunUntil([&] { return popup->levelUpButton->interactable; }));
    EXPECT_EQ(owned[0]->itemLevel, 2);
    EXPECT_EQ(cell->lvText->text, "Lv2");
    EXPECT_EQ(popup->itemLevel->text, "2");
    // Gold and chips are just required to drop, so the test doesn't depend on the exact prices in
    // the table.
    EXPECT_LT(Record().Gold, gold);
    EXPECT_LT(owned[1]->itemValue, 40);

    // The pulses run 0.15 s apart.
    std::vector<int> ran;
    popup->StartRoutine(popup->RefreshActionRoutine({[&] { ran.push_back(0); }, [&] { ran.push_back(1); }}));
    EXPECT_EQ(ran, std::vector<int>{0});
    // Five frames of 0.02 s make 0.1 s, which is short of 0.15, so the second action must not have
    // run. Five more reach 0.2 s and it has.
    engine::Engine::Get().RunFrames(5, 0.02f);
    EXPECT_EQ(ran, std::vector<int>{0});
    engine::Engine::Get().RunFrames(5, 0.02f);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

TEST_F(ItemInfoPopupTest, ARefusedLevelUpGivesTheLevelBackAndTheButtonAgain) {
    const auto owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_UP_N_MemChip_WP, 40},
                             {ItemID::Value_ACC_N_Gold, 5000}});
    ASSERT_EQ(owned.size(), 2u);
    RaiseAccountTo(30);
    // A function error, and a call that never gets an answer (sent again three times).
    for (const auto& [fault, times] : {std::pair{InjectedFault::FunctionError, 1}, std::pair{InjectedFault::TransportFailure, 4}}) {
        SCOPED_TRACE(times);
        ItemElement* cell = Cell(owned[0]);
        popup->SetUpPopupRoboPartInfo(cell, screen, false, false);
        // A function error is an answer, so one is enough. A lost call is sent four times in all;
        // with just three failures armed, the last try would get through and the level would rise.
        for (int i = 0; i < times; ++i) client->FailNext("LevelUpParts", fault);
        popup->levelUpButton->Press();
        EXPECT_FALSE(popup->levelUpButton->interactable);
        // The limit of 20 leaves room for the repeated sends to run out before the button is
        // freed.
        EXPECT_TRUE(RunUntil([&] { return popup->levelUpButton->interactable; }, 20));
        // The level has to be back at 1 on the item and on the cell, and the block panel must stay
        // hidden, so that the player can simply try again.
        EXPECT_EQ(owned[0]->itemLevel, 1);
        EXPECT_EQ(cell->lvText->text, "Lv1");
        EXPECT_FALSE(IsShown(popup->levelUpBlockPanel.get()));
        EXPECT_EQ(LastToast(), Text(UIText::TRY));
    }
    // The button works again: the next level-up goes through.
    popup->levelUpButton->Press();
    // Waits for both the level and the button, since the level alone could show 2 before the
    // answer is in. A fault left armed by the loop would hit this call, so it also proves they
    // were used up.
    EXPECT_TRUE(RunUntil([&] { return owned[0]->itemLevel == 2 && popup->levelUpButton->interactable; }));
}

TEST_F(ItemInfoPopupTest, AUseItemShowsItsRankAndOffersDecompositionForCards) {
    ItemPtr card = Player().CreateDropItem(ItemID::Itm_UP_N_Juin_IDCard_SS, 1);
    popup->SetUpPopupUseItemInfo(Cell(card));
    // A card names its rank "SS_Rank" where a part of the same rank 4 says "Legend", but both take
    // their colour from the same table.
    EXPECT_EQ(popup->itemRarity_Use->text, "[SS_Rank]");
    EXPECT_EQ(popup->itemRarity_Use->color, popup->rarityColor[4]);
    EXPECT_TRUE(IsShown(popup->decompositionButton_Use.get()));
    EXPECT_EQ(popup->itemLevel_Use->text, "X 1");
    // The same popup is used again straight after the card, so the rank text and the decompose
    // button have to be switched off and not just left unset.
    popup->SetUpPopupUseItemInfo(Cell(Player().CreateDropItem(ItemID::Itm_UP_N_Stamp, 4)));
    EXPECT_FALSE(IsShown(popup->itemRarity_Use.get()));
    EXPECT_FALSE(IsShown(popup->decompositionButton_Use.get()));
    EXPECT_EQ(popup->itemLevel_Use->text, "X 4");
}

}  // namespace
