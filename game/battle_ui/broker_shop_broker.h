#pragma once
// The goods broker's panel: a few goods drawn for the chapter, each in a SlotElement priced in gold or
// core (possibly discounted) or offered for a rewarded ad. One good can be bought per visit: the first
// purchase locks every slot and the bargain, flies the bought slot to the centre and closes the panel
// without waiting for the payment; the item is granted once the payment has gone through (a grant the
// backend does not answer stays in the pending reward record). Once per visit a rewarded ad "bargains":
// every good draws a new discount.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/data/data_enums.h"
#include "game/data/reward_tables.h"
#include "game/text/text_enums.h"

class AnimateUI;
class BrokerShop_broker;
class UIBattleEvent;

class SlotElement : public engine::Behaviour {
    KORVANE_COMPONENT(SlotElement, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<SlotElement>& f);
    static constexpr const char* kPriceFormat = "<size={0}>X</size>{1}";

    engine::Ref<engine::Text> slotTitleText, itemLevelText, priceText, saleTagText;
    engine::Ref<engine::Image> slotImage, itemImage, itemTypeIcon, currencyIcon;
    engine::Ref<engine::SceneObject> adsIcon, saleTagObject;
    engine::Ref<engine::Button> button;  // calls OnClickSlot
    int x_TextSize = 30;
    std::string materialSprite;
    std::vector<std::string> roboPartTypeIcons;  // by part type
    std::vector<std::string> rankSlotSprites;    // by part rarity
    std::string coreSprite, goldSprite;
    engine::Ref<UIBattleEvent> uiParent;

    std::optional<Infos::BrokerRewardInfo> RewardInfo;
    std::shared_ptr<Infos::Item> slotItem;
    Infos::BrokerCost costKey = Infos::BrokerCost::None;
    int costValue = 0;  // the price to pay
    std::string priceFormat = kPriceFormat;
    int elementIDX = 0;
    engine::Ref<BrokerShop_broker> brokerShop_broker;

    // The discount of a sale type in percent (5, 10, 20, 30, 40; 0 otherwise).
    static int SaleRatio(Infos::SaleType saleType);
    // The whole part of the price after the discount, in single precision as the shop has always shown it.
    static int SalePrice(int price, Infos::SaleType saleType);

    void Init(const Infos::BrokerRewardInfo& info, int index, BrokerShop_broker* shop);
    void Refresh();
    void OnClickSlot();

protected:
    void OnCreated() override;

private:
    void Buy(const char* currency, int64_t balance, Infos::UIText tooShort);
    engine::Routine CloseRoutine();
};

class BrokerShop_broker : public engine::Behaviour {
    KORVANE_COMPONENT(BrokerShop_broker, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<BrokerShop_broker>& f);

    engine::Ref<UIBattleEvent> uiParent;
    engine::Ref<SlotElement> slotElement;  // the slot template, hidden
    engine::Ref<engine::Transform> layoutGroup;
    engine::Ref<engine::Button> bargainButton;
    engine::Ref<engine::SceneObject> blockBargainButton;
    engine::Ref<engine::Button> closeButton;  // leaves without buying
    engine::Ref<engine::Text> goldText, coreText;
    std::vector<engine::Ref<SlotElement>> elements;
    int bargainCount = 1;
    bool bargainClicked = false;

    void OnClickBargain();
    // The bought slot's flight from the row to where the template stands.
    engine::Routine RetainRoutine(int index);

    // A purchase has begun: no slot, no bargain and no close reacts from now on.
    bool Locked() const { return locked_; }
    void Lock();

protected:
    void OnCreated() override;
    void OnStart() override;

private:
    void ShowBargain();
    bool locked_ = false;
};
