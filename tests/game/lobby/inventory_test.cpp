// The item slot and the inventory on a fresh account: what a slot shows for each kind of item, the grid's
// sorts and tabs, taps, equips and the part-set buttons against the in-process backend.
#include <gtest/gtest.h>

#include "engine/core/text_format.h"
#include "game/lobby/inventory_fixture.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_element.h"
#include "game/ui/ui_popup.h"

namespace {

using backend::InjectedFault;
using Infos::ItemID;
using Infos::ItemOptionKey;
using Infos::RoboPartType;
using Infos::UIText;
using korvane_test::InventoryTest;
using korvane_test::MakeItemElementTemplate;
using Sort = UIInventory::ItemSortType;
using Tab = UIInventory::ItemTab;
using ItemPtr = std::shared_ptr<Infos::Item>;

using korvane_test::IsShown;
using korvane_test::SetRank;

// Checks what the item slot and the inventory screen show by calling them directly and reading
// back sprites, texts, active flags and list contents. Slot tests create items on the local player
// and open a slot for each, with no request to the backend. Grid tests put items on the account,
// build a screen, and set up or show its grid before they look at CurrentItemList. Equips and set
// changes go out as requests, so Answered() runs between a request and checks that rest on its
// answer. The part-set tests also load the lobby, because a locked set leads to its shop tab and
// back.
class ItemElementTest : public InventoryTest {
protected:
    // Builds a fresh template under SafeArea on each call, so one slot's state can't come from
    // another's template. The null last argument is where a tap handler would go: these slots are
    // looked at, not tapped.
    ItemElement* Slot(const ItemPtr& item) {
        ItemElement* proto = MakeItemElementTemplate(engine::SceneObject::Find("SafeArea"), ItemElement::CreateType::End);
        return ItemElement::Create(engine::SceneObject::Find("UIParent")->transform(), proto, item, nullptr);
    }
    // Reads the Image on the button's own object, so a test sees the frame that is on screen
    // rather than the rank that should have chosen it.
    static std::string Frame(const ItemElement& element) {
        return element.button->sceneObject()->GetComponent<engine::Image>()->sprite;
    }
    // Returns the indices of the lit effects instead of a count, so comparing with {4} fails both
    // when the wrong glow is lit and when a second one stays on.
    static std::vector<int> Glows(const ItemElement& element) {
        std::vector<int> shown;
        for (size_t i = 0; i < element.rarityEffects.size(); ++i)
            if (IsShown(element.rarityEffects[i].get())) shown.push_back(static_cast<int>(i));
        return shown;
    }
};

TEST_F(ItemElementTest, EachKindOfItemShowsItsFrameGlowBadgeAndLine) {
    ItemPtr legend = Player().CreateDropItem(ItemID::Itm_Wp_L_ARifle, 1);
    // Level and rank are set by hand after the drop, which fixes the expected "Lv37". Rank 4 is
    // used as an index: it selects Panel_Rank_4 and the effect at position 4.
    legend->itemLevel = 37;
    SetRank(*legend, 4);
    ItemElement* part = Slot(legend);
    EXPECT_EQ(Frame(*part), "Panel_Rank_4");
    EXPECT_EQ(Glows(*part), std::vector<int>{4});
    EXPECT_TRUE(IsShown(part->typeMark.get()));
    EXPECT_EQ(part->typeIcon->sprite, "Type_Weapon");
    EXPECT_EQ(part->lvText->text, "Lv37");
    EXPECT_TRUE(IsShown(part->itemIcon.get()));

    // A stack of materials uses the level text for its count, written "X 12" with a space, and
    // shows neither a glow nor a type mark.
    ItemElement* chips = Slot(Player().CreateDropItem(ItemID::Itm_UP_N_MemChip_WP, 12));
    EXPECT_EQ(Frame(*chips), "Panel_Material");
    EXPECT_TRUE(Glows(*chips).empty());
    EXPECT_FALSE(IsShown(chips->typeMark.get()));
    EXPECT_EQ(chips->lvText->text, "X 12");

    // No rank is set here, so the card's 4 comes with the item itself. It picks both the slot
    // frame and the card frame, and the card picture takes the place of the plain item icon.
    ItemPtr card = Player().CreateDropItem(ItemID::Itm_UP_N_Juin_IDCard_SS, 1);
    ItemElement* cardSlot = Slot(card);
    EXPECT_EQ(Frame(*cardSlot), "Panel_Rank_4");
    EXPECT_TRUE(IsShown(cardSlot->image_IDCard_Rank.get()));
    EXPECT_EQ(cardSlot->image_IDCard_Rank->sprite, "IDCard_Frame_4");
    EXPECT_FALSE(IsShown(cardSlot->itemIcon.get()));
}

TEST_F(ItemElementTest, AGradeOutsideTheFramesIsLoggedAndKeepsTheTemplatesPicture) {
    ItemPtr odd = Player().CreateDropItem(ItemID::Itm_Wp_N_CShooter, 1);
    // Rank 9 has no frame to match it. The slot has to survive this by leaving the picture it was
    // copied with and lighting no glow.
    SetRank(*odd, 9);
    // Drops what was logged up to here, so the error found below can come from nothing but the
    // Slot call.
    log.Clear();
    ItemElement* slot = Slot(odd);
    EXPECT_EQ(Frame(*slot), "TemplateFrame");
    EXPECT_TRUE(Glows(*slot).empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "raritySprites"));
}

TEST_F(ItemElementTest, RewardSlotsShowCountsWithoutASpaceAndCardsByTheirRank) {
    // The reward slot is told apart by child names instead of fields. Renaming a child here breaks
    // the lookups in the checks further down, which use the same names.
    engine::SceneObject* proto = korvane_test::MakeChild(engine::SceneObject::Find("SafeArea"), "RewardSlot");
    proto->SetActive(false);
    korvane_test::MakeChild<engine::Image>(proto, "Icon");
    korvane_test::MakeChild<engine::Text>(proto, "CountText");
    engine::SceneObject* cards = korvane_test::MakeChild(proto, "Idcards");
    for (int i = 0; i < 5; ++i) korvane_test::MakeChild(cards, std::to_string(i));
    korvane_test::MakeChild<engine::Image>(proto, "Idcard_pilot");
    engine::Transform* parent = engine::SceneObject::Find("UIParent")->transform();
    const auto count = [](engine::SceneObject* slot) {
        return slot->transform()->Find("CountText")->sceneObject()->GetComponent<engine::Text>()->text;
    };

    // Twelve chips read "X12", without the space that the inventory slot puts in. A single part
    // leaves the text empty instead of saying "X1".
    EXPECT_EQ(count(ItemElement::CreateRewardSlot(proto, parent, *Player().CreateDropItem(ItemID::Itm_UP_N_MemChip_WP, 12))),
              "X12");
    EXPECT_EQ(count(ItemElement::CreateRewardSlot(proto, parent, *Player().CreateDropItem(ItemID::Itm_Wp_N_CShooter, 1))), "");
    engine::SceneObject* card =
        ItemElement::CreateRewardSlot(proto, parent, *Player().CreateDropItem(ItemID::Itm_UP_N_Juin_IDCard_SS, 1));
    engine::Transform* frames = card->transform()->Find("Idcards");
    // Goes through all five frames, so one left on beside the right one fails as well. The SS card
    // has rank 4 and lights child 4.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frames->GetChild(i)->sceneObject()->activeSelf(), i == 4) << i;
    EXPECT_FALSE(card->transform()->Find("Icon")->sceneObject()->activeSelf());
    EXPECT_TRUE(card->transform()->Find("Idcard_pilot")->sceneObject()->activeSelf());
}

TEST_F(ItemElementTest, SetBadgesPetHighlightsAndCheckBoxes) {
    ItemElement* weapon = Slot(Player().CreateDropItem(ItemID::Itm_Wp_N_CShooter, 1));
    // Clears the slot first, so the badge is built from an empty list. The two calls after it add
    // 1 and 3, and the numbers are joined as they were passed: "1,3".
    weapon->SetEquipItem(false, 0);
    weapon->SetEquipItem(true, 1);
    weapon->SetEquipItem(true, 3);
    EXPECT_EQ(weapon->equipItemSetText->text, engine::Format(Text(UIText::ITEM_BUILD_13), "1,3"));
    weapon->OnCheckMode(true);
    EXPECT_FALSE(IsShown(weapon->checkBox.get())) << "a part held by a set never gets a check box";
    // One clearing call takes out both sets, although it is passed 0 and not 1 or 3. The check box
    // is decided when OnCheckMode runs, so it has to be called again afterwards.
    weapon->SetEquipItem(false, 0);
    EXPECT_FALSE(IsShown(weapon->equipItemObject.get()));
    EXPECT_TRUE(weapon->equipPartSetIDX.empty());
    weapon->OnCheckMode(true);
    EXPECT_TRUE(IsShown(weapon->checkBox.get()));

    ItemElement* pet = Slot(Player().CreateDropItem(ItemID::Itm_PET_N_LaserBot, 1));
    // Both slots get the same call and answer by their own item: the pet is highlighted and
    // remembers Pet2 as its slot, while the weapon is covered by its block panel.
    for (ItemElement* element : {weapon, pet}) element->OnChangeEquipItem(RoboPartType::Pet2);
    EXPECT_TRUE(IsShown(pet->changeSelectImage.get()));
    EXPECT_FALSE(IsShown(pet->blockPanel.get()));
    EXPECT_EQ(pet->petType, RoboPartType::Pet2);
    EXPECT_FALSE(IsShown(weapon->changeSelectImage.get()));
    EXPECT_TRUE(IsShown(weapon->blockPanel.get()));
}

// ---- the grid ----

TEST_F(InventoryTest, ACellPastItsListIsEmptiedNotLeftShowingItsLastItem) {
    Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_PET_N_LaserBot, 1}});
    UIInventory* screen = MakeInventory();
    screen->SetUpItemElement(Tab::RoboParts, Sort::All, true, false, false, true);
    ASSERT_EQ(screen->CurrentItemList.size(), 2u);
    ASSERT_EQ(screen->VisibleCells().size(), 2u);
    ItemElement* cell = screen->VisibleCells()[0];
    ASSERT_TRUE(cell->item);
    // With two items the valid indices are 0 and 1, so 2 is the first one past the end and -1 lies
    // before the start. Both have to empty the cell instead of reading the list.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        // Puts a set badge on the cell first, so that its absence after the scroll shows it was
        // cleared and not merely never set.
        cell->SetEquipItem(true, 1);
        cell->ScrollCellIndex(index);
        EXPECT_EQ(cell->item, nullptr);
        EXPECT_FALSE(cell->clickAction);
        EXPECT_FALSE(IsShown(cell->equipItemObject.get()));
        EXPECT_FALSE(cell->sceneObject()->activeSelf());
        // An emptied cell has to be usable again. This also gives the loop's second turn a filled
        // cell to empty.
        cell->ScrollCellIndex(1);
        EXPECT_EQ(cell->item, screen->CurrentItemList[1]);
    }
}

TEST_F(InventoryTest, SortsKeepEqualItemsInTheirSourceOrder) {
    UIInventory* screen = MakeInventory();
    // Makes a part with just the values the sorts compare. The instance ID serves as a label, so
    // two parts named "A" can still be told apart in the results.
    const auto part = [](ItemID id, const std::string& name, int rank, int level, const std::string& instance) {
        ItemPtr made = Infos::PlayerInfo::Get().CreateDropItem(id, 1);
        made->itemName = name;
        made->itemLevel = level;
        made->instanceID = instance;
        SetRank(*made, rank);
        return made;
    };
    // Replaces the account's list outright, which fixes the source order as a1, z, b, a2, c.
    Player().hasItemList = {part(ItemID::Itm_Wp_N_CShooter, "A", 3, 5, "a1"),
                            part(ItemID::Itm_BD_N_Soul_MK3, "Z", 4, 9, "z"),
                            part(ItemID::Itm_PET_N_LaserBot, "B", 3, 5, "b"),
                            part(ItemID::Itm_LEG_N_Soul, "A", 3, 5, "a2"),
                            part(ItemID::Itm_BD_N_MacArthur_MK3, "C", 0, 5, "c")};
    const auto ids = [&](Sort sort) {
        std::vector<std::string> shown;
        for (const ItemPtr& item : screen->GetSortItems(Tab::RoboParts, sort)) shown.push_back(item->instanceID);
        return shown;
    };
    // z leads with rank 4. Of the three at rank 3 and level 5, the two named "A" come before "B",
    // and a1 stays ahead of a2 as in the source list; an unstable sort could swap them. Rank 0
    // puts c last.
    EXPECT_EQ(ids(Sort::Rarity), (std::vector<std::string>{"z", "a1", "a2", "b", "c"}));
    EXPECT_EQ(ids(Sort::Level), (std::vector<std::string>{"z", "a1", "a2", "b", "c"}));
    // Both bodies come first, and c stands before z although z has the higher rank and level and
    // comes earlier in the source: inside a part sort the name decides, "C" before "Z".
    EXPECT_EQ(ids(Sort::Body), (std::vector<std::string>{"c", "z", "a1", "a2", "b"}));
    // After the pet the other kinds follow in their usual order: the weapon a1, the bodies c and
    // z, then the leg a2.
    EXPECT_EQ(ids(Sort::Pet), (std::vector<std::string>{"b", "a1", "c", "z", "a2"}));
    EXPECT_EQ(ids(Sort::Level), ids(Sort::Level)) << "the same items give the same grid";

    // A part recorded as Pet2 counts as a pet.
    static Infos::RoboPartInfo petTwo = *Player().CreateDropItem(ItemID::Itm_PET_N_BoomBot, 1)->Get<Infos::RoboPart>()->info();
    // Changes a copy, so the shared record of this pet keeps its type. The copy is static because
    // the item made below keeps a pointer to it and stays in the player's list after this body
    // ends.
    petTwo.partType = RoboPartType::Pet2;
    ItemPtr second = part(ItemID::Itm_PET_N_BoomBot, "D", 1, 1, "d");
    second->info = &petTwo;
    Player().hasItemList.push_back(second);
    EXPECT_EQ(ids(Sort::Pet).front(), "b");
    // With level 1 and rank 1, d still comes ahead of the weapon a1, so it was grouped by kind
    // with the other pet.
    EXPECT_EQ(ids(Sort::Pet)[1], "d");

    // Each entry is the place given to the part kind at that index. Body, at index 2, gets 0; the
    // two kinds before it move from 0 and 1 to 1 and 2, and the two after it keep 3 and 4.
    EXPECT_EQ(UIInventory::RoboPartIdx(RoboPartType::Body), (std::array<int, 5>{1, 2, 0, 3, 4}));
}

TEST_F(InventoryTest, MaterialsKeepTheirOrderUnderPartFiltersAndTheOtherTabListsHeldKeys) {
    Give({{ItemID::Itm_UP_N_Stamp, 3}, {ItemID::Itm_UP_N_MemChip_WP, 5}});
    UIInventory* screen = MakeInventory();
    screen->SetUpItemElement(Tab::Material, Sort::All, true, false, false, true);
    const std::vector<std::string> source = korvane_test::InventoryTest::Names(*screen);
    ASSERT_EQ(source.size(), 2u);
    // Choosing Level changes the label but must leave the materials as they were, so the order is
    // compared with the one recorded before the click.
    screen->OnClickFilterElement(static_cast<int>(Sort::Level));
    EXPECT_EQ(Names(*screen), source);
    EXPECT_EQ(screen->filterText->text, Text(UIText::LEVEL));
    // A tab button resets the filter.
    screen->inventoryTabs[1]->Press();
    EXPECT_EQ(screen->currentSortType, Sort::All);
    EXPECT_EQ(screen->filterText->text, Text(UIText::ALL));

    // Four counters, one of them zero, give three entries: a key the account doesn't hold is left
    // out. The other counts differ from each other, so a count shown under the wrong key is
    // noticed.
    Record().RoboPartKey_Normal = 0;
    Record().RoboPartKey_Rare = 2;
    Record().PilotKey_Normal = 1;
    Record().PilotKey_Rare = 3;
    screen->inventoryTabs[2]->Press();
    ASSERT_EQ(screen->CurrentItemList.size(), 3u);
    // The names come from freshly made items and not from literals, so the check holds whatever
    // the text table says.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {Player().CreateDropItem(ItemID::Itm_SHOP_A_ABoxKey, 1)->itemName, 2},
        {Player().CreateDropItem(ItemID::Itm_SHOP_N_NPilotKey, 1)->itemName, 1},
        {Player().CreateDropItem(ItemID::Itm_SHOP_A_APilotKey, 1)->itemName, 3}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(screen->CurrentItemList[i]->itemName, expected[i].first);
        EXPECT_EQ(screen->CurrentItemList[i]->itemValue, expected[i].second);
        EXPECT_TRUE(screen->CurrentItemList[i]->isOnlyShow);
        EXPECT_FALSE(screen->CurrentItemList[i]->isMark);
    }
    // RoboPartKey_Normal is already 0, so now no key is left. The grid is set up again to read the
    // counters anew, and an empty list has to show the empty panel.
    Record().RoboPartKey_Rare = Record().PilotKey_Normal = Record().PilotKey_Rare = 0;
    screen->SetUpItemElement(Tab::Etc, Sort::All, true, false, false, true);
    EXPECT_TRUE(IsShown(screen->emptyItemPanel.get()));
}

// ---- taps and equips ----

TEST_F(InventoryTest, SlotNamesAndTaps) {
    // "BodyArm" contains both words and has to give Body, so that word must win over "Arm". A name
    // that matches no slot, like "Head", gives End.
    const std::pair<const char*, RoboPartType> names[] = {
        {"Slot_Weapon", RoboPartType::Arm_Left}, {"BodyArm", RoboPartType::Body}, {"Slot_Arm", RoboPartType::Arm_Right},
        {"Slot_Leg", RoboPartType::Leg},         {"Slot_Pet1", RoboPartType::Pet1}, {"Slot_Pet2", RoboPartType::Pet2},
        {"Head", RoboPartType::End}};
    for (const auto& [name, slot] : names) EXPECT_EQ(UIInventory::GetSlotType(name), slot) << name;

    UIInventory* screen = MakeInventory();
    // The limit is inclusive: a pointer that moved 10 pixels still counts as a tap and closes the
    // list, while 11 pixels is a drag and leaves it open.
    for (const auto& [offset, tap] : {std::pair{10.0f, true}, std::pair{11.0f, false}}) {
        screen->isFilterPopUp = true;  // a tap outside the filter list closes it
        engine::PointerEvent press;
        press.position = {500, 500};
        screen->OnPointerDown(press);
        press.position = {500 + offset, 500};
        screen->OnPointerUp(press);
        EXPECT_EQ(screen->isFilterPopUp, !tap) << offset;
    }
}

TEST_F(InventoryTest, AnEquipTakesThePartOutOfTheGridAndPutsTheReplacedOneBack) {
    Record().PartSetList.resize(1);
    const auto owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_Wp_N_LGun, 1}, {ItemID::Itm_PET_N_LaserBot, 1}});
    ASSERT_EQ(owned.size(), 3u);
    // Puts the first weapon into slot 0 of set 0. This has to be answered before the screen is
    // shown, because Show fills CharEquipSlots from the set.
    ASSERT_TRUE(Player().SetPartSet(0, owned[0]->instanceID, 0, false));
    Answered();
    UIInventory* screen = MakeInventory();
    screen->Show(true);
    ASSERT_TRUE(screen->CharEquipSlots[0]);
    EXPECT_EQ(screen->CharEquipSlots[0]->item, owned[0]);
    EXPECT_EQ(std::count(screen->CurrentItemList.begin(), screen->CurrentItemList.end(), owned[0]), 0);

    // The new weapon goes to the slot the old one holds, so this is a swap: one part leaves the
    // grid and the other returns to it.
    screen->ChangeRoboPart(RoboPartType::Arm_Left, owned[1], false);
    Answered();
    EXPECT_EQ(screen->CharEquipSlots[0]->item, owned[1]);
    // Counts instead of searching, so a part put back twice fails as well as one that is missing.
    EXPECT_EQ(std::count(screen->CurrentItemList.begin(), screen->CurrentItemList.end(), owned[0]), 1);
    EXPECT_EQ(std::count(screen->CurrentItemList.begin(), screen->CurrentItemList.end(), owned[1]), 0);
    EXPECT_TRUE(owned[1]->equipItem);
    EXPECT_FALSE(owned[0]->equipItem);
    // Looks for the new part in the saved set data too, since the slot and the grid could look
    // right without the change having been stored.
    EXPECT_NE(PlayerData("PartSetList").find(owned[1]->instanceID), std::string::npos);

    // A pet asks for its slot; the guide answers with the button's name.
    screen->ChangeRoboPet(owned[2]);
    auto* guide = Find<UISelectGuidePopup>("UISelectGuidePopup");
    ASSERT_NE(guide, nullptr);
    // Stands in for a press on the guide's second pet button. The name leads to Pet2 and so to
    // slot 5, and the slot is expected to be filled without waiting for Answered().
    guide->selectAction("Slot_Pet2");
    ASSERT_TRUE(screen->CharEquipSlots[5]);
    EXPECT_EQ(screen->CharEquipSlots[5]->item, owned[2]);
    EXPECT_EQ(screen->CharEquipSlots[5]->petType, RoboPartType::Pet2);
}

TEST_F(InventoryTest, DraggingThePreviewTurnsTheModelOneDegreeAPixel) {
    // The drag needs no more of the robot than its model transform, so the object stays inactive.
    engine::SceneObject* robot = engine::SceneObject::Create("Robot");
    robot->SetActive(false);
    auto* player = robot->AddComponent<RoboPlayer>();
    player->model = engine::SceneObject::Create("Model")->transform();
    auto* picture = engine::SceneObject::Create("Preview", engine::TransformKind::Rect)->AddComponent<InventoryRenderImage>();
    picture->lobbyPlayer = player;
    engine::PointerEvent drag;
    drag.position = {600, 400};
    picture->OnBeginDrag(drag);
    drag.position = {300, 400};
    picture->OnDrag(drag);
    picture->OnEndDrag(drag);
    // The pointer moved 300 pixels to the left and the yaw rose from 0 to 300, so dragging left
    // turns the model in the positive direction. The opposite sign would give 60 or -300.
    EXPECT_NEAR(player->model->localEulerAngles().y, 300, 0.01);
    drag.position = {300, 400};
    picture->OnBeginDrag(drag);
    drag.position = {250, 400};
    picture->OnDrag(drag);
    EXPECT_NEAR(player->model->localEulerAngles().y, 350, 0.01) << "a second drag goes on from there";
}

// ---- part sets ----

class PartSetButtonsTest : public InventoryTest {
protected:
    // The lobby is loaded before any items are given, because loading it reads the tables again.
    // Two sets are owned, each with a different weapon in slot 0, so a change of set shows in that
    // one slot. The call list is cleared last, which leaves each test with just its own entries.
    void SetUp() override {
        InventoryTest::SetUp();
        lobby = LoadLobby();
        ASSERT_NE(lobby, nullptr);
        Record().PartSetList.resize(2);
        parts = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_Wp_N_LGun, 1}});
        ASSERT_EQ(parts.size(), 2u);
        Player().SetPartSet(0, parts[0]->instanceID, 0, false);
        Player().SetPartSet(1, parts[1]->instanceID, 0, false);
        Answered();
        screen = MakeInventory();
        screen->Show(true);
        calls.clear();
    }
    UILobby* lobby = nullptr;
    UIInventory* screen = nullptr;
    std::vector<ItemPtr> parts;
};

TEST_F(PartSetButtonsTest, AnOwnedSetBecomesCurrentWithItsParts) {
    // Set 0 is current after SetUp, so this click has nothing to change and must not raise the
    // waiting flag, which would block the next click.
    screen->OnClickSetButton(0);
    EXPECT_FALSE(screen->isWaitSetButton) << "the current set calls nothing";
    screen->OnClickSetButton(1);
    EXPECT_TRUE(screen->isWaitSetButton);
    screen->OnClickSetButton(1);  // ignored while waiting
    Answered();
    EXPECT_FALSE(screen->isWaitSetButton);
    EXPECT_EQ(Record().CurrentpartsetIDX, 1);
    // The stored value is text, so it is compared with "1" where the client's record holds the
    // number 1.
    EXPECT_EQ(ReadOnlyData()["CurrentpartsetIDX"], "1");
    ASSERT_TRUE(screen->CharEquipSlots[0]);
    EXPECT_EQ(screen->CharEquipSlots[0]->item, parts[1]);
    // The highlight is moved under the first child of the chosen button, so its parent tells which
    // set is marked.
    EXPECT_EQ(screen->setButtonEffect->parent(), screen->setButtons[1]->GetChild(0));
}

TEST_F(PartSetButtonsTest, AFailedChangeOpensTheErrorPopupAndFreesTheButtons) {
    // One fault is an error the function answers with, the other a call that fails on the way.
    // Both have to end in the same state: buttons free, one error popup, the old set kept.
    for (InjectedFault fault : {InjectedFault::FunctionError, InjectedFault::TransportFailure}) {
        calls.clear();
        // One armed failure is enough in both cases. If the change were sent again by itself, the
        // second try would succeed and the index below would be 1.
        client->FailNext("ChangePartSet", fault);
        screen->OnClickSetButton(1);
        Answered();
        EXPECT_FALSE(screen->isWaitSetButton);
        EXPECT_EQ(calls, std::vector<std::string>{"CreateError"});
        EXPECT_EQ(Record().CurrentpartsetIDX, 0);
    }
}

TEST_F(PartSetButtonsTest, ALockedSetOffersTheShopAndTheBackButtonReturns) {
    std::vector<int> subTabs;
    std::function<void()> back;
    // Takes over the two links to the shop, so the test can record which sub tab was asked for and
    // keep the back action to run it later.
    LobbyShopLink::selectTab = [&](UILobby&, int tab) { subTabs.push_back(tab); };
    LobbyShopLink::setBackButton = [&](UILobby&, std::function<void()> action) { back = std::move(action); };
    // Puts the lobby on the inventory tab first, since that is where the back button has to return
    // to.
    lobby->OnClickTab(1);
    // Sets 0 and 1 are owned, so index 3 is locked. The click opens an offer and sends nothing,
    // which is why the waiting flag stays down.
    screen->OnClickSetButton(3);
    EXPECT_FALSE(screen->isWaitSetButton);
    auto* popup = Find<UIPopUp>("UIPopUp");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleText->text, Text(UIText::MORE_HANGER));
    popup->OnClickOk();
    // Accepting the offer moves the lobby to tab 4 and asks the shop for sub tab 3; the back
    // action then restores tab 1 and leaves the current set alone.
    EXPECT_EQ(lobby->currentIdx, 4);
    EXPECT_EQ(subTabs, std::vector<int>{3});
    ASSERT_TRUE(back);
    back();
    EXPECT_EQ(lobby->currentIdx, 1);
    EXPECT_EQ(Record().CurrentpartsetIDX, 0);
}

}  // namespace

namespace {

// The lobby scene's own inventory tab, as the content lays it out.
TEST_F(InventoryTest, TheLobbysInventoryTabWiresItsSlotsFilterAndSets) {
    UILobby* lobby = LoadLobby();  // it loads the tables again: the items come after
    ASSERT_NE(lobby, nullptr);
    Record().PartSetList.resize(2);
    const auto owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}});
    ASSERT_EQ(owned.size(), 1u);
    Player().SetPartSet(0, owned[0]->instanceID, 0, false);
    Answered();
    lobby->OnClickTab(1);
    // This is the fixture's Frame(), which lets the opened tab run once before it is read, and not
    // the sprite reader of the same name in ItemElementTest.
    Frame();
    UIInventory* screen = lobby->uiInventory.get();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->CharEquipSlots[0]);
    EXPECT_EQ(screen->CharEquipSlots[0]->item, owned[0]);
    // Finds a button by its path below the screen, so a renamed object in the scene fails here
    // with that path. The assertion leaves just the lambda, not the whole test.
    const auto press = [screen](const char* path) {
        engine::Transform* found = screen->transform()->Find(path);
        ASSERT_NE(found, nullptr) << path;
        found->sceneObject()->GetComponent<engine::Button>()->Press();
    };
    press("Filter");
    EXPECT_TRUE(screen->isFilterPopUp);
    press("FilterPanel/Filter_Rarity");
    EXPECT_FALSE(screen->isFilterPopUp);
    EXPECT_EQ(screen->currentSortType, Sort::Rarity);
    // A tap on a worn part's slot has to open the detail popup for that same part, which shows
    // that slot, screen and popup are wired together.
    press("Slots/Slot_Weapon");
    EXPECT_TRUE(IsShown(screen->itemInfoPopup.get()));
    EXPECT_EQ(screen->itemInfoPopup->itemElement->item, owned[0]);
    // With two sets owned, buttons 0 and 1 carry no lock and buttons 2 to 4 do.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(screen->setButtons[i]->Find("LockIcon")->sceneObject()->activeSelf(), i >= 2) << i;
}

}  // namespace
