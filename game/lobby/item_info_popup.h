#pragma once
// The detail view of one item, standing in its screen's template and shown and hidden. A robot part shows
// name, grade, level and cap, the part-set effects, its stats now and after the next level, its options and
// the next level's cost, with the part's actions (equip, change, take off, level up, decompose); a use item
// shows name, rank, description and count, and offers decomposition for resumes and ID cards.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"
#include "game/data/account_tables.h"
#include "game/lobby/item_element.h"
#include "game/robot/robo_part.h"
#include "game/ui/qelt_button.h"

class SelectSprtieArr;
class UIInventory;

class ItemInfoPopup : public engine::Behaviour {
    KORVANE_COMPONENT(ItemInfoPopup, engine::Behaviour)

public:
    using Action = std::function<void()>;
    static constexpr float kPulseSeconds = 0.15f;
    static constexpr float kOptionBlockTop = -40;
    static constexpr const char* kNextLevelColor = "29D657";

    static void DeclareFields(engine::FieldTable<ItemInfoPopup>& f);

    engine::Ref<engine::SceneObject> partInfoPanel;
    engine::Ref<engine::Text> itemName, itemMaxLevel, itemContentLevel, itemLevelText, itemLevel, itemRarity;
    engine::Ref<engine::SceneObject> partSetEffectParent;
    engine::Ref<engine::Text> partSetEffect1_Text, partSetEffect2_Text, partSetEffect3_Text;
    engine::Ref<engine::SceneObject> partSetEffect1_On, partSetEffect1_Off, partSetEffect2_On, partSetEffect2_Off,
        partSetEffect3_On, partSetEffect3_Off;
    engine::Ref<engine::Text> itemDesc, itemUpgradeCnt, itemUpgradeDesc, itemLevelUpCoinCost;
    engine::Ref<engine::Text> basic_Option;
    engine::Ref<engine::Transform> basic_Option_Parent;
    engine::Ref<engine::Text> special_Option;
    engine::Ref<engine::Transform> specical_Option_Parent, specical_Option_Position;
    engine::Ref<engine::Transform> propertyDatas;
    engine::Ref<engine::Transform> itemElementParent;
    engine::Ref<SelectSprtieArr> upgradeIcon;
    engine::Ref<Qelt_Button> okButton, releaseButton, levelUpButton, changeButton, decompositionButton_Part,
        decompositionButton_Use;
    engine::Ref<engine::SceneObject> levelUpBlockPanel;
    engine::Ref<UIInventory> uiInven;
    engine::Ref<engine::SceneObject> fxUpgrade;
    std::vector<engine::Ref<engine::Text>> addOptions;
    float textHeight = 0;
    std::vector<engine::Color> rarityColor;
    engine::Color memoryNormal = engine::Color::white();
    engine::Color memoryRed{1, 0, 0, 1};
    engine::Color partSetOn_Color = engine::Color::white();
    engine::Color partSetOff_Color{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::SceneObject> useItemInfoPanel;
    engine::Ref<engine::Transform> itemElementParent_Use;
    engine::Ref<engine::Text> itemName_Use, itemLevel_Use, itemDesc_Use, itemRarity_Use;
    engine::Ref<engine::Button> backButton;
    engine::Ref<ItemElement> itemElement;
    std::vector<engine::Ref<engine::Animation>> levelUpAnimations;
    bool ignoreClone = false;

    void OnCreated() override;

    void SetUpPopupRoboPartInfo(ItemElement* element, UIInventory* uiInventory, bool isRefresh, bool unActiveButtons);
    void SetUpPopupUseItemInfo(ItemElement* element);
    void Show();
    void Hide();
    void OnClickLevelUp(const std::shared_ptr<Infos::RoboPart>& part, int spendCoin, Infos::UseItemType memoryType,
                        int spendMemory, ItemElement* element);
    void OnClickChangeButton(ItemElement* element);
    void OnClickDecomposition();
    static Action GetRefreshAction(engine::Animation* target);
    void SetPropertyData(int& dataCount, bool maxLevel, std::vector<Action>* refreshActions,
                         const std::string& propertyName, const std::string& propertyData,
                         const std::string& nextPropertyData, bool percentSign);
    engine::Routine RefreshActionRoutine(std::vector<Action> actions);

    // The colour as eight hex digits, RGBA ("FF0000FF").
    static std::string HexRGBA(const engine::Color& color);

private:
    // What the buttons of the part shown act on.
    struct SetUp {
        engine::Ref<ItemElement> element;
        engine::Ref<UIInventory> inventory;
        std::shared_ptr<Infos::RoboPart> part;
        Infos::UseItemType memoryType = Infos::UseItemType::None;
        Infos::PartUpgrade cost;
        int64_t ownedMemory = 0;
    };
    void ShowPartSetBlock(const Infos::RoboPart& part);
    void ShowOptions(const Infos::RoboPart& part);
    void RefuseLevelUp(const SetUp& setUp);
    // After a refused or failed level-up: the popup again from the account, the button usable.
    void LevelUpFailed(const SetUp& setUp, bool toast);
    SetUp setUp_;
};
