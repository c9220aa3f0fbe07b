/*
 * Builds a working inventory screen without a scene file, for tests that drive it against the
 * lobby fixture's player data. Small helpers create named child objects, and one of them assembles
 * an item slot with its fields filled in. The fixture uses these to put the screen together while
 * it is inactive, then activates it and runs a frame. Items reach the player through the same
 * asynchronous update the game code offers, so granting them means running the loop until the
 * callback arrives. A test can then compare what the screen lists by item name.
 */
#pragma once
// The inventory screen on a fresh account (the lobby fixture's in-process backend and shipped tables),
// built in code the way the lobby scene lays it out: the slot template, a 5-column recycling grid of
// cells that fill themselves from the screen, the six slot buttons, five set buttons and the filter.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_scroll_list.h"
#include "game/lobby/item_element.h"
#include "game/lobby/item_info_popup.h"
#include "game/lobby/lobby_fixture.h"
#include "game/lobby/lobby_shop_link.h"
#include "game/lobby/ui_inventory.h"
#include "game/robot/robo_part.h"
#include "game/ui/fill_parent.h"
#include "game/ui/qelt_button.h"

namespace korvane_test {

// A null pointer counts as not shown, so a test can ask about an optional part without checking it
// first. Only the object's own flag is read; a hidden parent makes no difference here.
inline bool IsShown(const engine::Component* component) { return component && component->sceneObject()->activeSelf(); }
inline bool IsShown(const engine::SceneObject* object) { return object && object->activeSelf(); }

// Sets the item's Rank option (adding one when it has none).
inline void SetRank(Infos::Item& item, int rank) {
    if (Infos::ItemOption* option = item.FindOptionKey(Infos::ItemOptionKey::Rank)) {
        option->Value = rank;
    } else {
        // The option list is itself optional and has to be created before anything can be appended
        // to it.
        if (!item.itemOptions) item.itemOptions.emplace();
        item.itemOptions->push_back(Infos::ItemOption::Create(Infos::ItemOptionKey::Rank, rank, ""));
    }
}

// With a null parent the object is created without one.
inline engine::SceneObject* MakeChild(engine::SceneObject* parent, const std::string& name) {
    return ui_support::CreateFilling(name, parent ? parent->transform() : nullptr)->sceneObject();
}
// Returns the new component instead of the object; the object is still reachable through
// sceneObject().
template <class T>
T* MakeChild(engine::SceneObject* parent, const std::string& name) {
    return MakeChild(parent, name)->AddComponent<T>();
}

// The slot template: six frames (the last for items without a grade), six badges, five glows, five card
// frames, and the children the screens look for ("SelectImage").
inline ItemElement* MakeItemElementTemplate(engine::SceneObject* parent, ItemElement::CreateType createType) {
    engine::SceneObject* root = MakeChild(parent, "ItemElement");
    // Switched off before the components are added, so that they do not start while their fields
    // are still empty. The template is also returned inactive.
    root->SetActive(false);
    root->AddComponent<engine::Image>()->sprite = "TemplateFrame";
    auto* element = root->AddComponent<ItemElement>();
    element->createType = createType;
    element->button = root->AddComponent<engine::Button>();
    element->itemIcon = MakeChild<engine::Image>(root, "Icon");
    element->exclamMark = MakeChild<engine::Image>(root, "Exclam");
    element->typeMark = MakeChild(root, "TypeMark");
    // Placed under the mark rather than the root, so hiding typeMark hides the icon with it. The
    // equip text, the pilot picture and the choice mark are nested in the same way.
    element->typeIcon = MakeChild<engine::Image>(element->typeMark.get(), "TypeIcon");
    element->lvText = MakeChild<engine::Text>(root, "Lv");
    element->checkIcon = MakeChild<engine::Image>(root, "CheckIcon");
    element->unActiveImage = MakeChild<engine::Image>(root, "UnActive");
    element->blockPanel = MakeChild(root, "Block");
    element->equipItemObject = MakeChild(root, "Equip");
    element->equipItemSetText = MakeChild<engine::Text>(element->equipItemObject.get(), "EquipText");
    element->changeSelectImage = MakeChild<engine::Image>(root, "SelectImage");
    element->image_IDCard_Rank = MakeChild<engine::Image>(root, "IDCardRank");
    element->image_IDCard_Pilot = MakeChild<engine::Image>(element->image_IDCard_Rank->sceneObject(), "IDCardPilot");
    element->checkBox = MakeChild(root, "CheckBox");
    element->checkBox_Choice = MakeChild(element->checkBox.get(), "Choice");
    for (int i = 0; i < 5; ++i) element->rarityEffects.emplace_back(MakeChild(root, "Glow" + std::to_string(i)));
    element->raritySprites = {"Panel_Rank_0", "Panel_Rank_1", "Panel_Rank_2", "Panel_Rank_3", "Panel_Rank_4",
                              "Panel_Material"};
    // Six entries with the pet picture twice, so both pet positions have an index of their own.
    element->typeSprties = {"Type_Weapon", "Type_Arm", "Type_Body", "Type_Leg", "Type_Pet", "Type_Pet"};
    element->sprites_IDCard_Ranks = {"IDCard_Frame_0", "IDCard_Frame_1", "IDCard_Frame_2", "IDCard_Frame_3",
                                     "IDCard_Frame_4"};
    return element;
}

class InventoryTest : public LobbyTest {
protected:
    // The base fixture comes first, since the roots are built on what it sets up.
    void SetUp() override {
        LobbyTest::SetUp();
        MakeRoots();
    }
    void TearDown() override {
        // These callbacks are static and outlive a test. They are cleared before the base
        // teardown, so none is left for the next test to call.
        LobbyShopLink::selectTab = {};
        LobbyShopLink::setBackButton = {};
        LobbyTest::TearDown();
    }

    // The screen under the safe area, built inactive and then shown so that it starts with its fields.
    UIInventory* MakeInventory() {
        engine::SceneObject* root = MakeChild(engine::SceneObject::Find("SafeArea"), "Inventory");
        root->SetActive(false);
        auto* screen = root->AddComponent<UIInventory>();
        // Two separate templates: the prototype has type End and no uiParent, while the grid's
        // cell has type Inventory and points back to the screen it fills itself from.
        screen->itemElement_Proto = MakeItemElementTemplate(root, ItemElement::CreateType::End);
        ItemElement* cell = MakeItemElementTemplate(root, ItemElement::CreateType::Inventory);
        cell->uiParent = screen;
        auto* grid = MakeChild<engine::RecyclingScrollList>(root, "Grid");
        grid->cellTemplate = cell->sceneObject();
        grid->columns = 5;
        grid->viewHeight = 700;
        screen->gridScrollList = grid;
        // The slot parent and the scroll list are the same object, seen once as a transform and
        // once as a component.
        screen->itemSlot = grid->transform();
        engine::SceneObject* slots = MakeChild(root, "Slots");
        screen->charEquipParent = slots->transform();
        // Both the names and their order are part of the layout: weapon, arm, body, leg, then the
        // two pets.
        for (const char* name : {"Slot_Weapon", "Slot_Arm", "Slot_Body", "Slot_Leg", "Slot_Pet1", "Slot_Pet2"}) {
            engine::SceneObject* slot = MakeChild(slots, name);
            slot->AddComponent<engine::Image>();
            slot->AddComponent<Qelt_Button>();
        }
        // The screen receives only the transform of each set button, so the picture and the lock
        // have to be found beneath it; keep the child names "Bg" and "LockIcon".
        for (int i = 0; i < 5; ++i) {
            engine::SceneObject* set = MakeChild(root, "Set_" + std::to_string(i));
            set->AddComponent<engine::Button>();
            MakeChild<engine::Image>(set, "Bg");
            MakeChild(set, "LockIcon");
            screen->setButtons.emplace_back(set->transform());
        }
        screen->setButtonEffect = MakeChild(root, "SetEffect")->transform();
        screen->buttonSetSprites = {"SetOwned", "SetLocked"};
        for (int i = 0; i < 3; ++i) screen->inventoryTabs.emplace_back(MakeChild<Qelt_Button>(root, "Tab" + std::to_string(i)));
        screen->filterText = MakeChild<engine::Text>(root, "FilterText");
        screen->filterPopUp = MakeChild(root, "FilterPopUp")->transform();
        screen->emptyItemPanel = MakeChild(root, "Empty");
        // Activation comes last because the screen starts with whatever its fields hold at that
        // point. A field assigned after this line would miss the start, and the frame that follows
        // lets it run.
        root->SetActive(true);
        Frame();
        return screen;
    }

    // Owned on the backend: the items, granted for free.
    std::vector<std::shared_ptr<Infos::Item>> Give(const std::vector<std::pair<Infos::ItemID, int>>& lines) {
        std::vector<std::shared_ptr<Infos::Item>> items;
        for (const auto& [id, count] : lines) items.push_back(Player().CreateDropItem(id, count));
        // The flag is captured by reference and set by the success callback, so the wait below has
        // to stay in this function while the variable is alive. A refusal is recorded as a test
        // failure at once.
        bool granted = false;
        Player().UpdateItems(items, [&] { granted = true; }, [] { ADD_FAILURE() << "the grant was refused"; });
        EXPECT_TRUE(RunUntil([&] { return granted; }));
        std::vector<std::shared_ptr<Infos::Item>> owned;
        for (const auto& item : items) {
            // Looks up the player's own object for each item granted, by name and with an instance
            // id. Entries already taken are skipped, so asking for the same item twice gives two
            // different objects. An item without a match is left out, which makes the result
            // shorter than the request.
            for (const auto& held : Player().hasItemList)
                if (held->itemName == item->itemName && !held->instanceID.empty() &&
                    std::find(owned.begin(), owned.end(), held) == owned.end()) {
                    owned.push_back(held);
                    break;
                }
        }
        return owned;
    }

    // The item names the grid lists, in order.
    static std::vector<std::string> Names(const UIInventory& screen) {
        std::vector<std::string> names;
        for (const auto& item : screen.CurrentItemList) names.push_back(item->itemName);
        return names;
    }
};

}  // namespace korvane_test
