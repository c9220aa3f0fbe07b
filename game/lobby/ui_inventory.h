#pragma once
// The lobby's inventory (tab 1): the robot as a turning preview with its six equipped slots, the current
// pilot, the stat panel, the part-set buttons and a recycling grid of owned items in three tabs (parts,
// materials, the draw keys), sorted by a filter. The account keeps every owned state; the screen keeps
// display lists and changes the account through the account singleton and the preview robot's ChangePart.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/recycling_scroll_list.h"
#include "game/data/item.h"
#include "game/lobby/item_element.h"
#include "game/lobby/ui_tab_screens.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class ItemInfoPopup;
class RoboPlayer;
class UILobby;
class UITab;

class UIInventory : public UIBase, public engine::PointerDownHandler, public engine::PointerUpHandler {
    KORVANE_COMPONENT(UIInventory, UIBase)

public:
    enum class ItemTab { RoboParts = 0, Material = 1, Etc = 2, Set = 3, End = 4 };
    enum class ItemSortType { All = 0, Rarity = 1, Level = 2, Weapon = 3, Arm = 4, Body = 5, Leg = 6, Pet = 7, End = 8 };
    using ItemPtr = std::shared_ptr<Infos::Item>;
    static constexpr float kTapPixels = 10;
    static constexpr float kChangeModeScrollSpeed = 10000;

    static void DeclareFields(engine::FieldTable<UIInventory>& f);

    engine::Ref<RoboPlayer> lobbyPlayer;
    ItemTab currentTab = ItemTab::RoboParts;
    ItemSortType currentSortType = ItemSortType::All;
    std::vector<ItemPtr> CurrentItemList;
    std::vector<ItemPtr> EquipItemList;
    engine::Ref<UIPilot> uiPilot;
    engine::Ref<ItemElement> itemElement_Proto;
    engine::Ref<engine::Transform> itemSlot;
    std::vector<engine::Ref<Qelt_Button>> inventoryTabs;
    engine::Ref<engine::Transform> charEquipParent;
    std::array<engine::Ref<Qelt_Button>, 6> charEquipElements{};
    engine::Ref<engine::Image> pilotImage;
    engine::Ref<engine::Text> pilotLv;
    engine::Ref<engine::Image> pilotRank;
    std::vector<std::string> pilotRankSprites;
    engine::Ref<engine::Text> atkText, hpText;
    engine::Ref<engine::SceneObject> emptyItemPanel;
    engine::Ref<engine::Transform> filterPopUp;
    engine::Ref<engine::Animation> filterAni;
    engine::Ref<engine::Text> filterText;
    engine::Ref<engine::RecyclingScrollList> gridScrollList;
    std::vector<engine::Ref<engine::Transform>> setButtons;
    engine::Ref<engine::Transform> setButtonEffect;
    std::vector<std::string> buttonSetSprites;  // [0] owned, [1] locked
    engine::Ref<engine::Animator> statPanel_Animator;
    std::vector<engine::Ref<engine::Text>> statTexts;
    bool statPanel_On = false;
    engine::Ref<engine::SceneObject> pilot_SetUpIcon, arm_SetUpIcon, body_SetUpIcon, leg_SetUpIcon;
    engine::Ref<UITab> uiTab;
    std::vector<engine::Ref<engine::SceneObject>> robopartFilters;
    engine::Vector3 clickPoint;
    std::array<engine::Ref<ItemElement>, 6> CharEquipSlots{};
    engine::Ref<UILobby> uiLobby;
    engine::Ref<ItemInfoPopup> itemInfoPopup;
    bool isFilterPopUp = false;
    bool isChangePartMode = false;
    bool isKeepScrollPos = false;
    Infos::RoboPartType changedPartType = Infos::RoboPartType::End;
    bool isWaitSetButton = false;

    void OnCreated() override;
    void OnStart() override;
    void OnDisabled() override;
    void OnUpdate() override;
    void Show(bool flag) override;

    static Infos::RoboPartType GetSlotType(const std::string& name);
    void SetUpItemElement(ItemTab tab, ItemSortType sort, bool forced, bool init, bool keepPos, bool refillPool);
    std::vector<ItemPtr> GetSortItems(ItemTab tab, ItemSortType sort) const;
    static std::array<int, 5> RoboPartIdx(Infos::RoboPartType first);
    void Refresh(bool keepPos, bool changedPart, bool refillPool, bool changePartSet);
    void Refresh(ItemTab itemTab);
    void ChangePilotSlot();
    void RefreshInfo();
    void ItemElementClick(ItemElement* element);
    void SetPartSetItems(ItemElement* element);
    void ChangeRoboPart(Infos::RoboPartType type, const ItemPtr& item, bool loading);
    void ChangeRoboPet(const ItemPtr& item);
    void ReleaseItem(ItemElement* element);
    void OnChangeEquipRoboPart(Infos::RoboPartType type);
    void OnChangeEquipRoboPart_Hide();
    void RelaseChangedRoboPart();
    void OnClickSlot(const std::string& name);
    void OnClickChangePilot();
    void OnClickFilter();
    void OnClickFilterElement(int idx);
    void HideFilterPopup();
    void OnClickStatPanel();
    void RefreshSet();
    void SetActvieSetButton(engine::Transform* button, bool active, bool current);
    void OnClickSetButton(int partSetIDX);

    // A press on the screen, and its release: a release within 10 pixels is a tap.
    void OnPointerDown(engine::PointerEvent& event) override;
    void OnPointerUp(engine::PointerEvent& event) override;
    // The tap itself, given the objects under the pointer, nearest first.
    void OnTap(const std::vector<engine::SceneObject*>& hits);

    // The visible grid cells.
    std::vector<ItemElement*> VisibleCells() const;

private:
    void PlayFilter(const char* clip);
    void EndChangePartMode();
    UILobby* Lobby();
    int CurrentSetIndex() const;
};

// Turns the preview robot by drags across its picture: one pixel, one degree.
class InventoryRenderImage : public engine::Behaviour,
                             public engine::BeginDragHandler,
                             public engine::DragHandler,
                             public engine::EndDragHandler {
    KORVANE_COMPONENT(InventoryRenderImage, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<InventoryRenderImage>& f);
    engine::Ref<RoboPlayer> lobbyPlayer;
    float beginAngle = 0;
    float beginX = 0;

    void OnBeginDrag(engine::PointerEvent& event) override;
    void OnDrag(engine::PointerEvent& event) override;
    void OnEndDrag(engine::PointerEvent& event) override;

private:
    engine::Transform* Model() const;
};
