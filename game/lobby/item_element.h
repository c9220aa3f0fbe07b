#pragma once
// The square slot showing one item: a robot part, a use item, a pilot resume or ID card. It shows the icon
// in a frame by grade with its glow, the level or count, the part-type badge, the new-item mark and the
// numbers of the part sets that hold it, and the covers and ticks the screens switch on (part-change
// highlight and dim cover, build-up tick, decomposition check box). A tap runs its owner's click action.
// Grid cells fill themselves from their list by index; popups hold picture copies (CloneUISlot); reward
// slots of other screens use the light CreateRewardSlot.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_scroll_list.h"
#include "game/data/item.h"
#include "game/ui/ui_base.h"

class UIInventory;

class ItemElement : public UIBase, public engine::RecyclingCell {
    KORVANE_COMPONENT(ItemElement, UIBase)

public:
    // The list a grid cell draws its entry from.
    enum class CreateType { Inventory = 0, ItemBuildUp = 1, End = 2 };
    using ClickAction = std::function<void(ItemElement*)>;
    using ItemPtr = std::shared_ptr<Infos::Item>;

    static void DeclareFields(engine::FieldTable<ItemElement>& f);

    CreateType createType = CreateType::End;
    engine::Ref<UIInventory> uiParent;
    ItemPtr item;  // the owned item itself, never a copy
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> itemIcon;
    engine::Ref<engine::Image> exclamMark;
    engine::Ref<engine::SceneObject> typeMark;
    std::vector<std::string> raritySprites;  // by grade; the last: items without a grade
    std::vector<std::string> typeSprties;    // by RoboPartType
    std::vector<engine::Ref<engine::SceneObject>> rarityEffects;
    engine::Ref<engine::Image> typeIcon;
    engine::Ref<engine::Text> lvText;
    engine::Ref<engine::Image> checkIcon;
    engine::Ref<engine::Image> unActiveImage;
    engine::Ref<engine::SceneObject> blockPanel;
    engine::Ref<engine::SceneObject> equipItemObject;
    engine::Ref<engine::Image> changeSelectImage;  // its object is "SelectImage"
    engine::Ref<engine::Text> equipItemSetText;
    engine::Ref<engine::Image> image_IDCard_Rank;
    engine::Ref<engine::Image> image_IDCard_Pilot;
    std::vector<std::string> sprites_IDCard_Ranks;  // by PilotRank
    Infos::RoboPartType petType = Infos::RoboPartType::End;
    engine::Ref<engine::SceneObject> checkBox;
    engine::Ref<engine::SceneObject> checkBox_Choice;
    ClickAction clickAction;
    std::vector<int> equipPartSetIDX;

    // A copy of the template stretched over parent, showing item; none, logged, without a template.
    static ItemElement* Create(engine::Transform* parent, const ItemElement* prototype, ItemPtr item,
                               ClickAction clickAction);
    void OnCreated() override;

    void Init();
    void Init_UseItem();
    // The grid's fill call: entry idx of the list of createType. An index outside the list empties the
    // cell, so nothing of the entry it showed before stays visible or tappable.
    void ScrollCellIndex(int idx) override;
    void OnClickItem();
    // The detail popup's equip: a pet asks for its slot, any other part goes to the slot of its type.
    void RoboPartAction(UIInventory* inventory);
    void OnChangeEquipItem(Infos::RoboPartType type);
    void OnChangeEquipItem_Hide();
    // A picture copy for a popup (hit by the pointer only with raycastTarget).
    ItemElement* CloneUISlot(engine::Transform* parent, bool raycastTarget);
    void SetEquipItem(bool flag, int setNum);
    void SetCheckIcon(bool flag);
    void OnCheckMode(bool flag);
    void OnCheckChoice(bool flag);
    bool IsCheckChoice() const;

    // A light reward slot from a plain template ("Icon", "CountText", "Idcards", "Idcard_pilot").
    static engine::SceneObject* CreateRewardSlot(const engine::SceneObject* prototype, engine::Transform* parent,
                                                 const Infos::Item& item);

    // The grade index of the frame and glow: a part's rarity, an ID card's rank, else the last frame.
    int GradeIndex() const;

private:
    void Clear();
    UIInventory* Inventory();
};
