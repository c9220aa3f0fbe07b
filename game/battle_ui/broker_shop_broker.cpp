/*
 * Sells one good from a row of offers drawn for the current chapter. At start the shop copies a
 * slot template for each good and gives the copy its reward data, its index and a link back to the
 * shop. A click pays with currency or an ad, locks the shop and starts a closing routine on that
 * slot, which has the shop fly it out by its index, plays an animation and closes the container. A
 * bargain redraws the sale type stored in each slot and repeats the slot's setup to get the new
 * price.
 */
#include "game/battle_ui/broker_shop_broker.h"

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/math/vector3.h"
#include "game/account/pending_reward.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/event_panel_support.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/robot/robo_part.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/animate_ui.h"
#include "game/ui/ui_base.h"

namespace {

using Infos::BrokerCost;
using Infos::SaleType;
using Managers::PlayManager;

std::string UiText(Infos::UIText key) {
    return UITextTool::Get().GetUIText(key);
}

// Gives an empty name for an item that is neither a part nor a use item, or that lacks its info or
// name row; the slot title is then blank.
std::string NameOf(const Infos::Item& item) {
    const Infos::UIText_Base* row = nullptr;
    if (const auto* part = item.Get<Infos::RoboPart>(); part && part->info()) row = part->info()->Name_Entity;
    if (const auto* use = item.Get<Infos::UseItem>(); use && use->info()) row = use->info()->Name_Entity;
    return row ? row->GetText() : "";
}

std::string Formatted(std::string format, int size, int value) {
    auto put = [&format](const std::string& slot, const std::string& what) {
        if (size_t at = format.find(slot); at != std::string::npos) format.replace(at, slot.size(), what);
    };
    put("{0}", std::to_string(size));
    put("{1}", std::to_string(value));
    return format;
}

}  // namespace

// ---- one good ----

void SlotElement::DeclareFields(engine::FieldTable<SlotElement>& f) {
    f.Add("slotTitleText", &SlotElement::slotTitleText)
        .Add("itemLevelText", &SlotElement::itemLevelText)
        .Add("slotImage", &SlotElement::slotImage)
        .Add("itemImage", &SlotElement::itemImage)
        .Add("itemTypeIcon", &SlotElement::itemTypeIcon)
        .Add("priceText", &SlotElement::priceText)
        .Add("currencyIcon", &SlotElement::currencyIcon)
        .Add("adsIcon", &SlotElement::adsIcon)
        .Add("saleTagObject", &SlotElement::saleTagObject)
        .Add("saleTagText", &SlotElement::saleTagText)
        .Add("button", &SlotElement::button)
        .Add("x_TextSize", &SlotElement::x_TextSize)
        .Add("materialSprite", &SlotElement::materialSprite)
        .Add("roboPartTypeIcons", &SlotElement::roboPartTypeIcons)
        .Add("rankSlotSprites", &SlotElement::rankSlotSprites)
        .Add("coreSprite", &SlotElement::coreSprite)
        .Add("goldSprite", &SlotElement::goldSprite)
        .Add("uiParent", &SlotElement::uiParent);
}

void SlotElement::OnCreated() {
    if (button) button->onClick.AddListener([this] { OnClickSlot(); });
}

int SlotElement::SaleRatio(SaleType saleType) {
    switch (saleType) {
        case SaleType::Sale5:
            return 5;
        case SaleType::Sale10:
            return 10;
        case SaleType::Sale20:
            return 20;
        case SaleType::Sale30:
            return 30;
        case SaleType::Sale40:
            return 40;
        default:
            return 0;
    }
}

int SlotElement::SalePrice(int price, SaleType saleType) {
    // Single precision on purpose: 100 at 5% is 95 here, where doubles give 94.
    const float ratio = 1.0f - static_cast<float>(SaleRatio(saleType)) / 100.0f;
    // 99 at 10% gives about 89.1, and the cast below drops the fraction, so the price is 89. A
    // sale type without a discount gives a ratio of 1.
    const float discounted = ratio * static_cast<float>(price);
    return static_cast<int>(discounted);
}

// Called by the shop for a new slot and by Refresh after a bargain. In the second case info refers
// to the value inside RewardInfo itself, so the first assignment copies it onto itself and info
// stays as it was.
void SlotElement::Init(const Infos::BrokerRewardInfo& info, int index, BrokerShop_broker* shop) {
    RewardInfo = info;
    slotItem = info.item;
    if (shop) {
        elementIDX = index;
        brokerShop_broker = shop;
    }
    const Infos::Item* item = slotItem.get();
    if (slotTitleText) slotTitleText->text = item ? NameOf(*item) : "";
    if (itemImage)
        itemImage->sprite = item && item->info ? ui_support::SpriteName(item->info->itemIcon.path) : "";

    // Starting from the undiscounted cost keeps discounts from adding up: 100 at 20% costs 80, and
    // a redraw to 10% makes it 90, not 72.
    costValue = info.costVale;
    costKey = info.costKey;
    ui_support::SetShown(saleTagObject.get(), info.saleType != SaleType::None);
    if (info.saleType != SaleType::None) {
        if (saleTagText) saleTagText->text = std::to_string(SaleRatio(info.saleType)) + "% Sale";
        costValue = SalePrice(info.costVale, info.saleType);
    }
    const bool ad = costKey == BrokerCost::ViewAD;
    ui_support::SetShown(adsIcon.get(), ad);
    ui_support::SetShown(currencyIcon.get(), !ad);
    if (costKey == BrokerCost::Gold || costKey == BrokerCost::Core) {
        if (currencyIcon) currencyIcon->sprite = costKey == BrokerCost::Gold ? goldSprite : coreSprite;
        if (priceText) priceText->text = Formatted(priceFormat, x_TextSize, costValue);
    }
    // Parts show a type icon, a frame by rarity and a level; other items get the material frame
    // and a count such as "x3". With no item the second branch shows "x0".
    if (const auto* part = item ? item->Get<Infos::RoboPart>() : nullptr) {
        ui_support::SetShown(itemTypeIcon.get(), true);
        if (part->info())
            ui_support::ShowSpriteAt(itemTypeIcon.get(), roboPartTypeIcons,
                                     static_cast<int>(part->info()->partType), "part type icon");
        ui_support::ShowSpriteAt(slotImage.get(), rankSlotSprites,
                                 static_cast<int>(part->GetRoboPartRarity()), "rank frame");
        if (itemLevelText) itemLevelText->text = "Lv." + std::to_string(item->itemLevel);
    } else {
        ui_support::SetShown(itemTypeIcon.get(), false);
        if (slotImage) slotImage->sprite = materialSprite;
        if (itemLevelText) itemLevelText->text = "x" + std::to_string(item ? item->itemValue : 0);
    }
}

void SlotElement::Refresh() {
    if (RewardInfo) Init(*RewardInfo, elementIDX, brokerShop_broker.get());
}

void SlotElement::OnClickSlot() {
    BrokerShop_broker* shop = brokerShop_broker.get();
    if (!shop || shop->Locked() || !slotItem) return;
    const Infos::User* record = Infos::PlayerInfo::Get().GetUser();
    switch (costKey) {
        case BrokerCost::Gold:
            Buy("GD", record ? record->Gold : 0, Infos::UIText::NONE_GOLD);
            return;
        case BrokerCost::Core:
            Buy("CO", record ? record->Core : 0, Infos::UIText::NONE_CORE);
            return;
        case BrokerCost::ViewAD: {
            // Locked before the ad opens, so no second purchase can start while it plays. Nothing
            // unlocks the shop again, so the unrewarded branch has to close the container.
            shop->Lock();
            engine::Ref<SlotElement> self(this);
            std::vector<std::shared_ptr<Infos::Item>> items{slotItem};
            battle_ui::ShowRewardedAd(
                [self, items]() mutable {
                    // The grant comes before the check on self and holds the item by its own
                    // pointer, so it is sent even if the slot is gone when the ad ends.
                    Infos::PendingReward::SendGrant(Infos::PlayerInfo::Get(), items, nullptr, nullptr);
                    if (self) self->StartRoutine(self->CloseRoutine(), "CloseRoutine");
                },
                [self] {
                    if (self) battle_ui::CloseContainer(self->uiParent.get());
                });
            return;
        }
        case BrokerCost::None:
            engine::Debug::LogError("Nonekey");
            return;
    }
}

void SlotElement::Buy(const char* currency, int64_t balance, Infos::UIText tooShort) {
    // A balance equal to the price is enough. When it is short the shop stays unlocked, so the
    // player can still choose another good.
    if (balance < costValue) {
        if (UIBattleEvent* container = uiParent.get()) container->SetUpToolTip(UiText(tooShort));
        return;
    }
    // The first purchase locks the shop, so a second tap before the flight pays for nothing.
    brokerShop_broker->Lock();
    std::vector<std::shared_ptr<Infos::Item>> items{slotItem};
    // The closing routine started below does not wait for the answer, so the panel may be gone
    // when a callback runs. The callbacks therefore use the items and the PlayManager, and nothing
    // of the slot.
    Infos::PlayerInfo::Get().SubtractCurrency(
        currency, costValue,
        [items]() mutable {
            Infos::PendingReward::SendGrant(Infos::PlayerInfo::Get(), items, nullptr, nullptr);
        },
        [] {
            // Refused or never answered: nothing was paid, so nothing is granted; the player is told.
            if (PlayManager* driver = PlayManager::FindExisting())
                driver->PushBattlePopUp(UiText(Infos::UIText::FAILED_BUYED1));
        });
    StartRoutine(CloseRoutine(), "CloseRoutine");
}

// Runs on the bought slot, the one RetainRoutine leaves active. The flight comes first, then the
// animation, then the closing. The animation is waited for only when it has a clip named
// SlotElement; otherwise the container closes right away.
engine::Routine SlotElement::CloseRoutine() {
    if (BrokerShop_broker* shop = brokerShop_broker.get()) co_await shop->RetainRoutine(elementIDX);
    if (auto* animate = sceneObject()->GetComponent<AnimateUI>()) {
        animate->PlayAnimation();
        if (const engine::AnimationClip* clip = animate->introAnimation.Get("SlotElement"))
            co_await engine::WaitForSecondsRealtime(clip->length());
    }
    battle_ui::CloseContainer(uiParent.get());
}

// ---- the shop ----

void BrokerShop_broker::DeclareFields(engine::FieldTable<BrokerShop_broker>& f) {
    f.Add("uiParent", &BrokerShop_broker::uiParent)
        .Add("slotElement", &BrokerShop_broker::slotElement)
        .Add("layoutGroup", &BrokerShop_broker::layoutGroup)
        .Add("bargainButton", &BrokerShop_broker::bargainButton)
        .Add("blockBargainButton", &BrokerShop_broker::blockBargainButton)
        .Add("closeButton", &BrokerShop_broker::closeButton)
        .Add("goldText", &BrokerShop_broker::goldText)
        .Add("coreText", &BrokerShop_broker::coreText);
}

void BrokerShop_broker::OnCreated() {
    if (bargainButton) bargainButton->onClick.AddListener([this] { OnClickBargain(); });
    if (closeButton)
        closeButton->onClick.AddListener([this] {
            if (!locked_) battle_ui::CloseContainer(uiParent.get());
        });
}

void BrokerShop_broker::ShowBargain() {
    // The blocker is shown exactly when the button cannot be pressed: no bargain left, or the shop
    // locked. This has to be called again after either changes.
    const bool on = bargainCount > 0 && !locked_;
    if (bargainButton) bargainButton->interactable = on;
    ui_support::SetShown(blockBargainButton.get(), !on);
}

void BrokerShop_broker::Lock() {
    // Set before ShowBargain, which reads it to turn the bargain off. The click handlers test it
    // too, so the disabled buttons are not the only guard.
    locked_ = true;
    for (const engine::Ref<SlotElement>& element : elements)
        if (element && element->button) element->button->interactable = false;
    ShowBargain();
}

void BrokerShop_broker::OnStart() {
    ShowBargain();
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    const Infos::User* record = account.user.get();
    if (goldText) goldText->text = std::to_string(record ? record->Gold : 0);
    if (coreText) coreText->text = std::to_string(record ? record->Core : 0);
    const PlayManager* driver = PlayManager::FindExisting();
    std::vector<Infos::BrokerRewardInfo> goods;
    // Without a reward table or a PlayManager goods stays empty, and the check at the end of this
    // method closes the panel.
    if (account.Total_Reward && driver) goods = account.Total_Reward->GetRandBrokerRewards(driver->chapter);
    ui_support::SetShown(slotElement.get(), false);
    if (!slotElement || !layoutGroup) {
        engine::Debug::LogError("The broker's panel has no slot template or row: it closes");
        battle_ui::CloseContainer(uiParent.get());
        return;
    }
    for (const Infos::BrokerRewardInfo& good : goods) {
        if (!good.item) {
            engine::Debug::LogError("The broker's good has no item: left out");
            continue;
        }
        engine::SceneObject* copy = engine::Instantiate(slotElement->sceneObject(), layoutGroup.get(), false);
        auto* element = copy->GetComponent<SlotElement>();
        elements.push_back(element);
        // The index is the place in elements, not in goods: when the second of three goods has no
        // item, the third gets index 1. RetainRoutine looks the slot up by it.
        element->Init(good, static_cast<int>(elements.size()) - 1, this);
        ui_support::AttachAt(copy->transform(), layoutGroup.get());
        copy->SetActive(true);
    }
    if (elements.empty()) {
        engine::Debug::LogError("The broker has no goods: the panel closes");
        battle_ui::CloseContainer(uiParent.get());
    }
}

void BrokerShop_broker::OnClickBargain() {
    if (bargainClicked || locked_) return;
    bargainClicked = true;
    if (bargainCount <= 0) return;
    engine::Ref<BrokerShop_broker> self(this);
    battle_ui::ShowRewardedAd(
        [self] {
            // If a purchase has begun by the time the reward arrives, the prices stay as they are
            // and the bargain is not counted as used.
            if (!self || self->locked_) return;
            const Infos::Total_Reward* table = Infos::PlayerInfo::Get().Total_Reward.get();
            for (const engine::Ref<SlotElement>& element : self->elements) {
                if (!element || !element->RewardInfo) continue;
                // Each slot draws its own sale type, and without a table the discount is dropped.
                // Only Refresh carries the new type into the price and the tag.
                element->RewardInfo->saleType = table ? table->GetSaleType() : Infos::SaleType::None;
                element->Refresh();
            }
            self->bargainClicked = false;
            self->bargainCount -= 1;
            self->ShowBargain();
        },
        // Not rewarded: the bargain stays pressed for this visit.
        nullptr);
}

engine::Routine BrokerShop_broker::RetainRoutine(int index) {
    // An invalid index or a lost slot ends the flight at once, and CloseRoutine goes on to close
    // the panel.
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[index]) co_return;
    engine::Ref<SlotElement> bought = elements[index];
    engine::Transform* slot = bought->transform();
    if (layoutGroup && layoutGroup->parent()) slot->SetParent(layoutGroup->parent(), true);
    // Read after the change of parent, so that the start is in the new parent's coordinates.
    const engine::Vector3 from = slot->localPosition();
    const engine::Vector3 to =
        slotElement ? slotElement->transform()->localPosition() : engine::Vector3::zero();
    for (const engine::Ref<SlotElement>& element : elements)
        if (element && element != bought) element->sceneObject()->SetActive(false);
    co_await engine::WaitForFrame();
    // The distance is fixed and only decides whether to fly at all: under 0.1 the slot stays put.
    // Otherwise t grows by 4 per real second, so the flight takes about a quarter of a second and
    // ends after the first step with t above 1. The slot is tested again after each frame because
    // it can be destroyed meanwhile.
    for (float t = 0; bought && engine::Vector3::Distance(from, to) >= 0.1f;) {
        t += engine::Time::unscaledDeltaTime() * 4;
        bought->transform()->SetLocalPosition(engine::Vector3::Lerp(from, to, t));
        if (t > 1) break;
        co_await engine::WaitForFrame();
    }
}
