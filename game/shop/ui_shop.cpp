/*
 * Sells the lobby shop's goods and draws. The store list is read from the backend first, and the
 * slots are laid out once it is there; each slot keeps a copy of its product row, which decides
 * its price label and the purchase a click starts. A draw goes through the choice of store id, an
 * affordability check, a confirmation, an ad where one pays for it, the table read and the
 * purchase, and then its show opens. Callbacks hold engine::Ref handles, because a popup, ad or
 * backend answer can outlast the screen that asked.
 */
#include "game/shop/ui_shop.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/account/lobby_operations.h"
#include "game/account/player_info.h"
#include "game/data/item_manager.h"
#include "game/data/table_support.h"
#include "game/framework/game_manager.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/ui_lobby.h"
#include "game/services/google_admob.h"
#include "game/services/iap_mgr.h"
#include "game/shop/ui_pilot_gacha.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"
#include "game/ui/widgets.h"

using Infos::PayType;
using Infos::PlayerInfo;
using Infos::Productkey;
using Infos::ProductElement;
using Infos::UIText;

namespace {

std::string ShopText(UIText key) { return UITextTool::Get().GetUIText(key); }

void SetText(engine::Text* field, const std::string& text) {
    if (field) field->text = text;
}

// "X" and the number with thousands separators: how prices and counts are written.
std::string Price(int64_t value) { return "X" + engine::Format("{0:n0}", static_cast<long long>(value)); }

// The first row of the product table with that key; none without a table or a row.
const ProductElement* FindProduct(Productkey key) {
    const Infos::Total_Product* table = PlayerInfo::Get().Total_Product.get();
    if (!table) return nullptr;
    for (const ProductElement& row : table->Entities_ProductElements)
        if (row.productKey == key) return &row;
    return nullptr;
}

// Tests a range of enum values, so it depends on the draw keys standing together in Productkey
// between these two. A draw key placed outside them would be priced and sold like plain goods.
bool IsGachaProduct(Productkey key) {
    const int value = static_cast<int>(key);
    return value >= static_cast<int>(Productkey::Pilot_Gacha_Normal_1) &&
           value <= static_cast<int>(Productkey::RoboPart_Gacha_Premium_2);
}

// Compares ids and prices position by position. Lists of different length differ, and so does the
// same list in another order, which costs no more than a fresh layout.
bool SameStore(const std::vector<backend::StoreItem>& a, const std::vector<backend::StoreItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const backend::StoreItem& x, const backend::StoreItem& y) {
        return x.ItemId == y.ItemId && x.VirtualCurrencyPrices == y.VirtualCurrencyPrices;
    });
}

// One draw family: its store ids, the key currency and the account's counters.
struct DrawFamily {
    const char* single;
    const char* singleKey;
    const char* singleAd;  // none: no ad draws
    const char* pack;
    const char* packKey;
    const char* keyCode;
    int Infos::User::*keys;
    int Infos::User::*adDraws;
};

// OnClickDraw indexes this table with DrawKind, so the rows have to stay in that enum's order.
// singleAd and adDraws are either both set or both null in a row; the code that finds an ad id
// follows adDraws without testing it.
constexpr DrawFamily kFamilies[] = {
    {"GachaNormalPart", "GachaNormalPart_Key", "GachaNormalPart_Admob", "GachaNormalPartPack", "GachaNormalPartPack_Key",
     "RN", &Infos::User::RoboPartKey_Normal, &Infos::User::RoboPart_Admob},
    {"GachaRarePart", "GachaRarePart_Key", nullptr, "GachaRarePartPack", "GachaRarePartPack_Key", "RR",
     &Infos::User::RoboPartKey_Rare, nullptr},
    {"GachaNormalPilot", "GachaNormalPilot_Key", "GachaNormalPilot_Admob", "GachaNormalPilotPack",
     "GachaNormalPilotPack_Key", "PN", &Infos::User::PilotKey_Normal, &Infos::User::Pilot_Admob},
    {"GachaRarePilot", "GachaRarePilot_Key", nullptr, "GachaRarePilotPack", "GachaRarePilotPack_Key", "PR",
     &Infos::User::PilotKey_Rare, nullptr},
};
// Keys held from which a pack is paid with keys instead of its plain price: 10 keys choose the
// packKey id, 9 the pack id.
constexpr int kPackKeys = 10;

enum class IdKind { Single, Pack };

// The family of a store id and whether it is a single or a pack; none for an id of no draw.
const DrawFamily* FamilyOf(const std::string& id, IdKind& kind) {
    for (const DrawFamily& family : kFamilies) {
        if (id == family.single || id == family.singleKey || (family.singleAd && id == family.singleAd)) {
            kind = IdKind::Single;
            return &family;
        }
        if (id == family.pack || id == family.packKey) {
            kind = IdKind::Pack;
            return &family;
        }
    }
    return nullptr;
}

bool IsAdId(const std::string& id) {
    for (const DrawFamily& family : kFamilies)
        if (family.singleAd && id == family.singleAd) return true;
    return false;
}

bool IsKeyId(const std::string& id) {
    for (const DrawFamily& family : kFamilies)
        if (id == family.singleKey || id == family.packKey) return true;
    return false;
}

// Searched in this order by GetStoreItemCurrencyCode, so an item priced in both "CO" and a key
// currency is paid in "CO".
const char* const kPayCodes[] = {"CO", "RN", "RR", "PN", "PR"};


}  // namespace

// The built-in defaults are a static object, so the returned reference stays valid when the
// resource cannot be loaded.
const ShopSettings& ShopSettings::Current() {
    static const ShopSettings defaults;
    const ShopSettings* settings = engine::Resources::Load<ShopSettings>(kResourcePath);
    return settings ? *settings : defaults;
}

// The lobby tab is switched before the shop's own: UIShop::OnEnabled selects tab 0, so a choice
// made before the shop is enabled would be overwritten.
void OpenShopTab(UILobby* lobby, int idx) {
    if (!lobby) return;
    lobby->OnClickTab(4);
    UIShop* shop = lobby->uiShop.get();
    if (UIShopTab* tabs = shop ? shop->shopTab.get() : nullptr) tabs->OnClick(idx);
}

// ---------------------------------------------------------------- UIShopSlotElement

void UIShopSlotElement::DeclareFields(engine::FieldTable<UIShopSlotElement>& f) {
    f.Add("uiShop", &UIShopSlotElement::uiShop)
        .Add("productkey", &UIShopSlotElement::productkey)
        .Add("productImage", &UIShopSlotElement::productImage)
        .Add("payImage", &UIShopSlotElement::payImage)
        .Add("payText", &UIShopSlotElement::payText)
        .Add("admobIcon", &UIShopSlotElement::admobIcon)
        .Add("admobText", &UIShopSlotElement::admobText)
        .Add("countText", &UIShopSlotElement::countText)
        .Add("countUITextKey", &UIShopSlotElement::countUITextKey)
        .Add("isOnlyOne", &UIShopSlotElement::isOnlyOne)
        .Add("isCheckChapterPackage", &UIShopSlotElement::isCheckChapterPackage)
        .Add("isCheckMultiPackage", &UIShopSlotElement::isCheckMultiPackage)
        .Add("multiPackages", &UIShopSlotElement::multiPackages)
        .Add("multiPackageParent", &UIShopSlotElement::multiPackageParent)
        .Add("isCheckPilotPackage", &UIShopSlotElement::isCheckPilotPackage)
        .Add("isCore", &UIShopSlotElement::isCore)
        .Add("isCoreFirstBuySign", &UIShopSlotElement::isCoreFirstBuySign)
        .Add("blockButton", &UIShopSlotElement::blockButton)
        .Add("productButton", &UIShopSlotElement::productButton);
}

void UIShopSlotElement::OnCreated() {
    if (Qelt_Button* button = productButton.get()) button->onClick.AddListener([this] { OnClickElement(); });
}

// A pilot package counts as owned when the player has its pilot, however that pilot was obtained.
// A row that names no pilot falls through to the purchase record, which counts for one-time goods
// alone; repeatable goods are never owned and stay buyable.
bool UIShopSlotElement::IsOwned(const ProductElement& row) const {
    PlayerInfo& player = PlayerInfo::Get();
    if (isCheckPilotPackage) {
        if (const std::string pilot = row.GetPilotPackage(); !pilot.empty()) return player.IsHasPilots(pilot);
    }
    return isOnlyOne && player.HasPackageCheck(row.storeId);
}

// A chapter's package appears once the chapter before it is cleared: with 2 chapters cleared,
// packages 1 to 3 show (indexes 0, 1 and 2) and package 4, which needs 3, is hidden. A missing
// user record counts as 0 cleared, which leaves package 1. A key outside the list is shown.
bool UIShopSlotElement::CheckChapterActive(Productkey key) {
    static constexpr Productkey kChapters[] = {Productkey::Chapter1_Package, Productkey::Chapter2_Package,
                                               Productkey::Chapter3_Package, Productkey::Chapter4_Package,
                                               Productkey::Chapter5_Package, Productkey::Chapter6_Package,
                                               Productkey::Chapter7_Package};
    const Infos::User* record = PlayerInfo::Get().user.get();
    const int cleared = record ? record->ClearInfo.ClearNormalChapter : 0;
    bool shown = true;
    for (int i = 0; i < static_cast<int>(std::size(kChapters)); ++i)
        if (kChapters[i] == key) shown = cleared >= i;
    sceneObject()->SetActive(shown);
    return shown;
}

// Rebuilds the slot from the product table and the account, and is run again after a purchase
// because ownership and the first-purchase row may have changed. Without a table row it returns
// early and element keeps its previous value; a slot that never had one then ignores clicks and
// price refreshes.
void UIShopSlotElement::InitSlotElements() {
    const ProductElement* row = FindProduct(productkey);
    if (!row) {
        engine::Debug::LogError("UIShopSlotElement: no product row for " + Infos::NameOf(productkey) + " (" + name() + ")");
        return;
    }
    element = *row;
    // Runs before the ownership steps, since it may switch the slot on; run later, it could bring
    // back an owned slot that was hidden below.
    if (isCheckChapterPackage) CheckChapterActive(productkey);
    PlayerInfo& player = PlayerInfo::Get();
    const bool owned = IsOwned(*row);
    ui_support::SetShown(blockButton.get(), owned);
    if (Qelt_Button* button = productButton.get()) button->interactable = !owned;
    // The group's object is for a player who owns this slot's package but not the rest. With this
    // one owned and another missing it shows; with the whole group owned, or this one not yet
    // bought, it is hidden.
    if (owned && isCheckMultiPackage) {
        bool anyMissing = false;
        for (Productkey key : multiPackages) {
            const ProductElement* other = FindProduct(key);
            if (!other) {
                engine::Debug::LogError("UIShopSlotElement: no product row for the group's " + Infos::NameOf(key));
                // A group key without a row is not counted as missing, so a gap in the table alone
                // does not keep the group open.
                continue;
            }
            const std::string pilot = other->GetPilotPackage();
            // The same ownership rule as IsOwned, applied to another package's row: the pilot
            // decides if the row names one, otherwise the purchase record.
            anyMissing |= pilot.empty() ? !player.HasPackageCheck(other->storeId) : !player.IsHasPilots(pilot);
        }
        ui_support::SetShown(multiPackageParent.get(), anyMissing);
    } else {
        if (isCheckMultiPackage) ui_support::SetShown(multiPackageParent.get(), false);
        // An owned slot with no block overlay has no way to look sold, so it disappears instead.
        if (owned && !blockButton) sceneObject()->SetActive(false);
    }
    if (isCore) {
        // The first-purchase row is found by name: the slot's key with "_Only" appended must
        // itself be a Productkey. Renaming either enum value breaks the pair, and the slot then
        // sells its regular row after logging the miss.
        const Productkey firstKey = [&] {
            Productkey key = Productkey::None;
            engine::ParseEnum(Infos::NameOf(productkey) + "_Only", key);
            return key;
        }();
        const ProductElement* first = firstKey == Productkey::None ? nullptr : FindProduct(firstKey);
        if (!first) {
            engine::Debug::LogError("UIShopSlotElement: no first-purchase row " + Infos::NameOf(productkey) + "_Only");
        } else if (player.HasPackageCheck(first->storeId)) {
            ui_support::SetShown(isCoreFirstBuySign.get(), false);
        } else {
            ui_support::SetShown(isCoreFirstBuySign.get(), true);
            // From here on the slot is the first-purchase offer: its count, price and store id,
            // and so the purchase itself, come from this row. Once that purchase is on record, the
            // next InitSlotElements leaves the regular row in place.
            element = *first;
        }
    }
    if (engine::Text* count = countText.get()) {
        const std::string value = engine::Format("{0:n0}", element->value);
        // END stands for no surrounding text. A value of 1500 is then written "1,500"; with
        // another key the same string is inserted into that localized text.
        count->text = countUITextKey == UIText::END ? value : engine::Format(ShopText(countUITextKey), value);
    }
    SetPrice();
}

// Chooses the source of the label by how the goods are paid. Real-money prices come from the store
// service, draws get theirs from the shop, which knows the player's keys and ad draws, and other
// goods show the row's own payValue, so 1500 reads "X1,500". Until InitSlotElements has set
// element, nothing is written.
void UIShopSlotElement::SetPrice() {
    if (!element) return;
    if (element->payType == PayType::Currency) {
        // A slot hidden by its chapter or its ownership asks for no store price.
        if (!sceneObject()->activeSelf()) return;
        if (IAPMgr* store = PlayerInfo::Get().iapManager.get(); store && payText)
            store->InPutProductPrice(element->storeId, payText, "");
        return;
    }
    if (!IsGachaProduct(element->productKey)) {
        SetText(payText.get(), Price(element->payValue));
        return;
    }
    UIShop* shop = uiShop.get();
    if (!shop) {
        engine::Debug::LogError("UIShopSlotElement: the draw slot " + name() + " has no shop");
        return;
    }
    bool adDraw = false;
    shop->SetGachaPayValues(element->storeId, payImage.get(), payText.get(), adDraw);
    // Slots without an ad icon skip the ad layout; for them SetGachaPayValues has already written
    // the whole label.
    if (!admobIcon) return;
    admobIcon->SetActive(adDraw);
    ui_support::SetShown(admobText.get(), adDraw);
    // For an ad draw payText holds the remaining count, such as "(2)". It is read here to build
    // the ad label and then hidden along with the normal price display.
    if (adDraw) SetText(admobText.get(), ShopText(UIText::FREE_GACHA) + (payText ? payText->text : std::string()));
    ui_support::SetShown(payText.get(), !adDraw);
    ui_support::SetShown(payImage.get(), !adDraw);
    ui_support::SetShown(countText.get(), !adDraw);
}

// Rewrites the price alone. Ownership and the product row stay as the last InitSlotElements left
// them, so the slot must have been initialised once for this to do anything.
void UIShopSlotElement::RefreshGachaKey() { SetPrice(); }

void UIShopSlotElement::OnClickElement() {
    if (!element) return;
    // Draws are bought by their draw buttons ("PurchaseGacha"); the plain store purchase refuses them.
    if (IsGachaProduct(element->productKey)) return;
    switch (element->payType) {
        case PayType::Core: BuyWithCore(); break;
        case PayType::Currency: BuyWithCurrency(); break;
        default: break;  // ad-paid goods are sold elsewhere
    }
}

// Buys for the account's Core after a confirmation. Too little Core, say 80 for a price of 100,
// offers a jump to shop tab 2 instead and sends no purchase.
void UIShopSlotElement::BuyWithCore() {
    PlayerInfo& player = PlayerInfo::Get();
    UIShop* shop = uiShop.get();
    if (!player.user || !shop) return;
    if (player.user->Core < element->payValue) {
        engine::Ref<UIShop> target(shop);
        UIPopUp::Create(ShopText(UIText::NEED_STORE1), ShopText(UIText::NEED_STORE2), ShopText(UIText::NEED_STORE3),
                        [target] {
                            if (UIShopTab* tabs = target ? target->shopTab.get() : nullptr) tabs->OnClick(2);
                        },
                        {});
        return;
    }
    engine::Ref<UIShopSlotElement> self(this);
    const std::string productSprite = productImage ? productImage->sprite : std::string();
    const std::string paySprite = payImage ? payImage->sprite : std::string();
    UIPopUp::Create_Shop(
        ShopText(UIText::OK), ShopText(UIText::BUYOK), productSprite, element->value, paySprite, element->payValue,
        [self] {
            // The popup may stay open while the lobby changes, so slot, row and shop are tested
            // again when the player confirms.
            if (!self || !self->element || !self->uiShop) return;
            UIShop* shop = self->uiShop.get();
            shop->SetLoadingPanel(true);
            Infos::PurchaseItem(
                PlayerInfo::Get(), shop->FindStoreItem(self->element->storeId), "CO",
                [self] {
                    if (!self) return;
                    // Initialised before the panel is lowered, so a one-time item is already
                    // blocked when the player can click again.
                    self->InitSlotElements();
                    if (self->uiShop) self->uiShop->SetLoadingPanel(false);
                    self->OnResultPanel();
                },
                [self] {
                    if (!self) return;
                    if (UIShop* shop = self->uiShop.get()) {
                        shop->SetLoadingPanel(false);
                        shop->Toast(UIText::TRY);
                    }
                    self->InitSlotElements();
                });
        },
        {});
}

// Starts a purchase through the store service. The loading panel goes up first and is lowered by
// the success callback, by the failure callback or, if the purchase does not start, at the end of
// this method.
void UIShopSlotElement::BuyWithCurrency() {
    PlayerInfo& player = PlayerInfo::Get();
    UIShop* shop = uiShop.get();
    if (!shop) return;
    // Asked again at the click, because the package may have been recorded since the slot was last
    // drawn. The slot and the package pages are then brought up to date instead of charging a
    // second time.
    if (isOnlyOne && player.HasPackageCheck(element->storeId)) {
        if (UILobby* lobby = shop->Lobby()) lobby->PushPopUpText(ShopText(UIText::ALLREADY_BUYED1));
        InitSlotElements();
        shop->RefreshPackage();
        return;
    }
    shop->SetLoadingPanel(true);
    engine::Ref<UIShopSlotElement> self(this);
    IAPMgr* store = player.iapManager.get();
    const bool started = store && store->BuyProductID(
                                      element->storeId,
                                      [self] {
                                          if (!self) return;
                                          // The rewards are shown before the slot is initialised
                                          // again. On a first-purchase slot InitSlotElements can
                                          // replace element with the regular row, and the panel
                                          // would then list that row's rewards rather than those
                                          // bought.
                                          self->OnResultPanel();
                                          self->InitSlotElements();
                                          UIShop* shop = self->uiShop.get();
                                          if (!shop) return;
                                          if (self->isOnlyOne) {
                                              shop->RefreshGachaKeys();
                                              shop->RefreshPackage();
                                          }
                                          shop->SetLoadingPanel(false);
                                      },
                                      [self] {
                                          if (self && self->uiShop) self->uiShop->SetLoadingPanel(false);
                                      });
    // Covers both a missing store service and one that would not start the purchase; the player is
    // told the shop is still loading.
    if (!started) {
        shop->SetLoadingPanel(false);
        shop->Toast(UIText::SHOP_LOADING);
    }
}

// Turns the bought row's result_json, an object of item names and counts, into the reward panel.
// Nothing opens for an empty text or one that is no object; the parse throws nothing and yields a
// discarded value for malformed text.
void UIShopSlotElement::OnResultPanel() {
    if (!element || element->result_json.empty()) return;
    // In the row's own order.
    const nlohmann::ordered_json lines = nlohmann::ordered_json::parse(element->result_json, nullptr, false);
    if (!lines.is_object()) {
        engine::Debug::LogError("UIShopSlotElement: the result_json of " + Infos::NameOf(element->productKey) +
                                " is no JSON object");
        return;
    }
    PlayerInfo& player = PlayerInfo::Get();
    std::vector<std::shared_ptr<Infos::Item>> items;
    for (const auto& [name, count] : lines.items()) {
        const Infos::ItemID id = Infos::ItemTool::GetItemID(name);
        // A name that is no known item, or a count that is no integer, drops that line and keeps
        // the others.
        if (id == Infos::ItemID::none_drop || !count.is_number_integer()) continue;
        if (auto item = player.CreateDropItem(id, count.get<int>())) items.push_back(item);
    }
    if (Infos::lobbyOperationHooks.ShowRewardPanel) Infos::lobbyOperationHooks.ShowRewardPanel(items, false, 0);
}

// ---------------------------------------------------------------- UIShopTab

void UIShopTab::DeclareFields(engine::FieldTable<UIShopTab>& f) {
    f.Add("tabArr", &UIShopTab::tabArr)
        .Add("sprite_On", &UIShopTab::sprite_On)
        .Add("sprite_Off", &UIShopTab::sprite_Off)
        .Add<engine::Color>("textColor_On", &UIShopTab::textColor_On)
        .Add<engine::Color>("textColor_Off", &UIShopTab::textColor_Off)
        .Add("scrollRect", &UIShopTab::scrollRect)
        .Add("inGrid", &UIShopTab::inGrid)
        .Add("hideGrid", &UIShopTab::hideGrid)
        .Add("currentIDX", &UIShopTab::currentIDX);
}

void UIShopTab::OnCreated() {
    for (size_t i = 0; i < tabArr.size(); ++i) {
        engine::SceneObject* tab = tabArr[i].tab.get();
        // The tab's position in tabArr is the index handed to OnClick. An entry without an object
        // or button is passed over but still holds its index, so the later tabs keep their
        // numbers.
        if (auto* button = tab ? tab->GetComponent<engine::Button>() : nullptr)
            button->onClick.AddListener([this, i] { OnClick(static_cast<int>(i)); });
    }
}

void UIShopTab::OnStart() {
    // A negative index means no tab was chosen yet. A choice made before the start, by
    // UIShop::OnEnabled or OpenShopTab, is kept.
    if (currentIDX < 0) OnClick(0);
}

// Shows a tab by moving its children into the visible grid after everything there has gone to the
// hidden one. An index outside tabArr is still stored; it leaves all tabs painted off and, with
// both grids present, an empty page.
void UIShopTab::OnClick(int idx) {
    currentIDX = idx;
    auto paint = [](engine::SceneObject* tab, const std::string& sprite, engine::Color color) {
        if (!tab) return;
        if (auto* image = tab->GetComponent<engine::Image>()) image->sprite = sprite;
        if (auto* text = tab->GetComponentInChildren<engine::Text>(true)) text->color = color;
    };
    for (TabArr& tab : tabArr) paint(tab.tab.get(), sprite_Off, textColor_Off);
    engine::Transform* shown = inGrid.get();
    engine::Transform* hidden = hideGrid.get();
    // Moving child 0 shifts the next one into its place, so the loop empties the grid; counting an
    // index upwards would skip every second child. Both grids are needed, as without the hidden
    // one the count would not go down.
    if (shown && hidden)
        while (shown->childCount() > 0) shown->GetChild(0)->SetParent(hidden, false);
    if (idx >= 0 && idx < static_cast<int>(tabArr.size())) {
        TabArr& tab = tabArr[static_cast<size_t>(idx)];
        paint(tab.tab.get(), sprite_On, textColor_On);
        // Children are attached one after another, so their order in tabChilds becomes their order
        // on the page.
        for (const engine::Ref<engine::Transform>& child : tab.tabChilds)
            if (child && shown) child->SetParent(shown, false);
    }
    // Done after the swap, so a new tab does not open at the scroll position of the one before it.
    if (engine::ScrollView* scroll = scrollRect.get()) scroll->SetVerticalNormalizedPosition(1);
}

// ---------------------------------------------------------------- UIShop: the store and the slots

void UIShop::DeclareFields(engine::FieldTable<UIShop>& f) {
    f.Add("hideGrid", &UIShop::hideGrid)
        .Add("uiLobby", &UIShop::uiLobby)
        .Add("rectMask2D", &UIShop::rectMask2D)
        .Add("buyPartSetText", &UIShop::buyPartSetText)
        .Add("buyPartSetButton", &UIShop::buyPartSetButton)
        .Add("hanger_PayText", &UIShop::hanger_PayText)
        .Add("shopTab", &UIShop::shopTab)
        .Add("shopSlotElements", &UIShop::shopSlotElements)
        .Add("gachaSlotElements", &UIShop::gachaSlotElements)
        .Add("gachaPackSlotElements", &UIShop::gachaPackSlotElements)
        .Add("payKeySprites", &UIShop::payKeySprites)
        .Add("coreSprite", &UIShop::coreSprite)
        .Add("uiPackageScrollRect", &UIShop::uiPackageScrollRect)
        .Add("uiGrowthScrollRect", &UIShop::uiGrowthScrollRect)
        .Add("popupBackButton", &UIShop::popupBackButton)
        .Add("window", &UIShop::window)
        .Add("partGachaButtons", &UIShop::partGachaButtons)
        .Add("rarePartGachaButtons", &UIShop::rarePartGachaButtons)
        .Add("pilotGachaButtons", &UIShop::pilotGachaButtons)
        .Add("rarePilotGachaButtons", &UIShop::rarePilotGachaButtons)
        .Add("partRatioButton", &UIShop::partRatioButton)
        .Add("pilotRatioButton", &UIShop::pilotRatioButton);
}

void UIShop::OnCreated() {
    // Wires one list of buttons to one draw method. The count is copied into the listener, so a
    // later change to the entry's count does not reach a button that is already bound.
    auto bind = [this](std::vector<DrawButton>& buttons, void (UIShop::*draw)(int)) {
        for (DrawButton& entry : buttons)
            if (Qelt_Button* button = entry.button.get())
                button->onClick.AddListener([this, draw, count = entry.count] { (this->*draw)(count); });
    };
    bind(partGachaButtons, &UIShop::OnClickGacha);
    bind(rarePartGachaButtons, &UIShop::OnClickGacha_Rare);
    bind(pilotGachaButtons, &UIShop::OnClickPilotGacha);
    bind(rarePilotGachaButtons, &UIShop::OnClickPilotGacha_Rare);
    if (Qelt_Button* button = partRatioButton.get()) button->onClick.AddListener([this] { OnClickPartRatio(); });
    if (Qelt_Button* button = pilotRatioButton.get()) button->onClick.AddListener([this] { OnClickPilotRatio(); });
    if (Qelt_Button* button = buyPartSetButton.get()) button->onClick.AddListener([this] { OnClickBuyPartSet(); });
}

void UIShop::OnStart() {
    ui_support::SetShown(rectMask2D.get(), true);
    ui_support::SetShown(hideGrid.get(), false);
    // A scene set beforehand is kept. If the lookup by name finds nothing, Scene() asks PlayerInfo
    // when a part draw needs it.
    if (!lobbyScene)
        if (engine::SceneObject* object = engine::SceneObject::Find("LobbyScene"))
            lobbyScene = object->GetComponent<LobbyScene>();
    RefreshPartSetText();
}

void UIShop::OnEnabled() {
    // Each time the shop is enabled it starts on tab 0, so a caller who wants another tab has to
    // choose it afterwards.
    if (UIShopTab* tabs = shopTab.get()) tabs->OnClick(0);
}

// Showing starts a fresh load each time, so a price change on the backend is noticed when the shop
// is reopened. Hiding does no more than the base class.
void UIShop::Show(bool flag) {
    UIBase::Show(flag);
    if (!flag) return;
    // A caller sets its back button after showing the shop.
    ui_support::SetShown(popupBackButton.get(), false);
    LoadingShop();
}

void UIShop::LoadingShop() {
    // One wait at a time: two running together would each lay out the shop and lower the loading
    // panel.
    if (waitRoutine.IsRunning()) StopRoutine(waitRoutine);
    waitRoutine = StartRoutine(StoreLoading(), "StoreLoading");
}

// Waits frame by frame until a store list exists, then lays out the slots and reveals the window.
// A list kept from an earlier opening ends the loop at once, and the newer one replaces it when it
// arrives. The wait has no final time limit; after kLoadingPanelSeconds only the loading panel is
// given up.
engine::Routine UIShop::StoreLoading() {
    GetStoreItems();
    SetLoadingPanel(true);
    ui_support::SetShown(window.get(), false);
    float waited = 0;
    bool panelGiven = false;
    while (!storeItems) {
        if (!panelGiven && waited >= kLoadingPanelSeconds) {
            // The player gets the lobby back; the reads go on and the shop fills when one succeeds.
            engine::Debug::LogWarning("UIShop: the store did not load in 10 s");
            SetLoadingPanel(false);
            Toast(UIText::SHOP_LOADING);
            panelGiven = true;
        }
        co_await engine::WaitForFrame();
        // Unscaled time keeps counting while the game's time scale is 0, so a paused game cannot
        // hold the loading panel up.
        waited += engine::Time::unscaledDeltaTime();
    }
    // The slots are filled while the window is still hidden, so no half-filled page is seen.
    ShowAfter();
    waitRoutine = {};
    ui_support::SetShown(window.get(), true);
    SetLoadingPanel(false);
    // The dash stands until the store service writes the real price, and stays if there is no such
    // service.
    SetText(hanger_PayText.get(), "-");
    if (IAPMgr* store = PlayerInfo::Get().iapManager.get(); store && hanger_PayText)
        store->InPutProductPrice(kPartSetProduct, hanger_PayText, "");
}

// Reads the store list and, as long as none was ever read, keeps trying through
// ReconnetStoreItems. If a later read fails, the list already held stays in use and no retry is
// started.
void UIShop::GetStoreItems() {
    PlayerInfo& player = PlayerInfo::Get();
    engine::Ref<UIShop> self(this);
    auto failed = [self](const std::string& why) {
        engine::Debug::LogError("Error Store Items: " + why);
        // The retry runs on the GameManager, so it does not depend on the shop's own routines
        // continuing.
        if (self && !self->storeItems)
            Managers::GameManager::GetManager()->StartRoutine(self->ReconnetStoreItems(self), "ReconnetStoreItems");
    };
    if (!player.backendClient) {
        failed("no backend");
        return;
    }
    player.backendClient->ReadStoreItems(
        kStoreId,
        [self](const std::vector<backend::StoreItem>& items) {
            if (!self) return;
            // The first list never counts as changed, since StoreLoading is waiting to lay it out.
            // Compared before the assignment, because the old list is gone afterwards.
            const bool changed = self->storeItems && !SameStore(*self->storeItems, items);
            self->storeItems = items;
            // A newer list is laid out, so the prices shown are the prices charged.
            if (changed && self->laidOut_) self->ShowAfter();
        },
        [failed](const backend::BackendError& error) { failed(error.ErrorReport()); });
}

// Waits in real time and then tests the reference before using any member, as the shop may have
// been destroyed meanwhile. If another read has succeeded by then, nothing is sent.
engine::Routine UIShop::ReconnetStoreItems(engine::Ref<UIShop> self) {
    co_await engine::WaitForSecondsRealtime(kReconnectSeconds);
    if (self && !self->storeItems) self->GetStoreItems();
}

// Returns a pointer into storeItems, which goes stale as soon as a newer list is assigned. Code
// that keeps the item past the current call has to copy it, as OnClickDraw and BuyDraw do.
const backend::StoreItem* UIShop::FindStoreItem(const std::string& itemId) const {
    if (!storeItems) return nullptr;
    for (const backend::StoreItem& item : *storeItems)
        if (item.ItemId == itemId) return &item;
    return nullptr;
}

void UIShop::ShowAfter() {
    // Slots come first: InitSlotElements gives each its product row, and RefreshGachaKeys can
    // price only slots that have one.
    for (const engine::Ref<UIShopSlotElement>& slot : shopSlotElements)
        if (slot) slot->InitSlotElements();
    RefreshGachaKeys();
    RefreshPackage();
    // From now on GetStoreItems may lay out a changed list by itself; before this the first layout
    // is left to StoreLoading.
    laidOut_ = true;
}

// Called after draws, failed draws and one-time purchases, since each can change the held keys or
// ad draws that decide which price a draw slot shows.
void UIShop::RefreshGachaKeys() {
    for (const auto* slots : {&gachaSlotElements, &gachaPackSlotElements})
        for (const engine::Ref<UIShopSlotElement>& slot : *slots)
            if (slot) slot->RefreshGachaKey();
}

void UIShop::RefreshPackage() {
    for (UISwipeScrollRect* pages : {uiPackageScrollRect.get(), uiGrowthScrollRect.get()})
        if (pages) pages->Refresh(0);
}

void UIShop::RefreshPartSetText() {
    SetText(buyPartSetText.get(), ShopText(UIText::BUYOK_2) + engine::Format(" ({0}/{1})", PlayerInfo::Get().GetPartSetCount(),
                                                                          kMaxPartSets));
}

void UIShop::OnClickBuyPartSet() {
    PlayerInfo& player = PlayerInfo::Get();
    // True from kMaxPartSets upwards. The click that finds the limit reached turns the button off
    // and buys nothing.
    if (player.GetPartSetCount() > kMaxPartSets - 1) {
        if (Qelt_Button* button = buyPartSetButton.get()) button->interactable = false;
        return;
    }
    SetLoadingPanel(true);
    engine::Ref<UIShop> self(this);
    IAPMgr* store = player.iapManager.get();
    const bool started = store && store->BuyProductID(
                                      kPartSetProduct,
                                      [self] {
                                          if (!self) return;
                                          // The count is read again from the player, so a bought
                                          // set appears in the label as soon as the purchase
                                          // succeeds.
                                          self->RefreshPartSetText();
                                          self->SetLoadingPanel(false);
                                      },
                                      [self] {
                                          if (self) self->SetLoadingPanel(false);
                                      });
    if (!started) {
        SetLoadingPanel(false);
        Toast(UIText::SHOP_LOADING);
    }
}

void UIShop::SetPopupBackButton(Action after) {
    engine::SceneObject* back = popupBackButton.get();
    if (!back) return;
    back->SetActive(true);
    auto* button = back->GetComponent<engine::Button>();
    if (!button) return;
    // The previous caller's action is removed first; otherwise one click would run both. With an
    // empty action the button is visible but does nothing.
    button->onClick.RemoveAllListeners();
    if (after) button->onClick.AddListener(std::move(after));
}

void UIShop::OnClickPartRatio() { engine::Application::OpenURL(ShopSettings::Current().partRatioUrl); }
void UIShop::OnClickPilotRatio() { engine::Application::OpenURL(ShopSettings::Current().pilotRatioUrl); }

// The lobby wired to this screen comes first, then the one PlayerInfo knows. The result may be
// null, which SetLoadingPanel and Toast both handle.
UILobby* UIShop::Lobby() const {
    if (UILobby* lobby = uiLobby.get()) return lobby;
    return PlayerInfo::Get().LobbyUI;
}

void UIShop::SetLoadingPanel(bool flag) const {
    if (UILobby* lobby = Lobby()) lobby->SetLoadingPanel(flag);
}

void UIShop::Toast(UIText key) const {
    UILobby* lobby = Lobby();
    UIToastMessage::Create(lobby ? lobby->popupParent.get() : nullptr, ShopText(key), kToastSeconds, true);
}

// Keeps the scene once found; while there is none, each call asks PlayerInfo again.
LobbyScene* UIShop::Scene() {
    if (!lobbyScene) lobbyScene = PlayerInfo::Get().GetLobbyScene();
    return lobbyScene.get();
}

// ---------------------------------------------------------------- UIShop: the draws

bool UIShop::IsCheckGachaEnableKey(std::string& storeId) const {
    IdKind kind = IdKind::Single;
    const DrawFamily* family = FamilyOf(storeId, kind);
    const Infos::User* record = PlayerInfo::Get().user.get();
    if (!family || !record) return false;
    const int keys = record->*family->keys;
    if (kind == IdKind::Pack) {
        storeId = keys >= kPackKeys ? family->packKey : family->pack;
    } else if (keys > 0) {
        storeId = family->singleKey;
    } else if (family->adDraws && record->*family->adDraws > 0) {
        storeId = family->singleAd;
    } else {
        storeId = family->single;
    }
    return storeId != family->single && storeId != family->pack;
}

// Decides whether the draw may be offered, from the counters held on the device. A missing item
// and too little Core each open a popup; too few keys or no ad draws left return false silently.
bool UIShop::CheckGacha(const backend::StoreItem* storeItem) {
    if (!storeItem) {
        UIPopUp::Create(ShopText(UIText::READY_STORE1), ShopText(UIText::READY_STORE2), "", {}, {});
        return false;
    }
    const Infos::User* record = PlayerInfo::Get().user.get();
    if (!record) return false;
    const auto& prices = storeItem->VirtualCurrencyPrices;
    // Applies to any item with a "CO" price. With Core 250 and a price of 300 the popup offers a
    // jump to shop tab 2, and the draw ends here.
    if (const auto core = prices.find("CO"); core != prices.end() && record->Core < core->second) {
        engine::Ref<UIShop> self(this);
        UIPopUp::Create(ShopText(UIText::NEED_STORE1), ShopText(UIText::NEED_STORE2), ShopText(UIText::NEED_STORE3),
                        [self] {
                            if (UIShopTab* tabs = self ? self->shopTab.get() : nullptr) tabs->OnClick(2);
                        },
                        {});
        return false;
    }
    IdKind kind = IdKind::Single;
    const DrawFamily* family = FamilyOf(storeItem->ItemId, kind);
    if (family && IsKeyId(storeItem->ItemId)) {
        const auto price = prices.find(family->keyCode);
        // Uses the store's own key price rather than kPackKeys, so a pack chosen at 10 keys is
        // still refused if the store asks for more than the player holds.
        return price != prices.end() && record->*family->keys >= price->second;
    }
    if (family && IsAdId(storeItem->ItemId)) return record->*family->adDraws > 0;
    return true;
}

// The one-more action runs this method again rather than repeating the purchase, so id, price and
// checks are worked out afresh. A player with 1 key pays the first draw with it and is offered an
// ad draw or the plain price for the next.
void UIShop::OnClickGacha(int count) {
    engine::Ref<UIShop> self(this);
    OnClickDraw(DrawKind::NormalPart, count, [self, count] {
        if (self) self->OnClickGacha(count);
    });
}

// The rare families have no ad id, so a single draw with 0 keys goes straight to its plain store
// id.
void UIShop::OnClickGacha_Rare(int count) {
    engine::Ref<UIShop> self(this);
    OnClickDraw(DrawKind::RarePart, count, [self, count] {
        if (self) self->OnClickGacha_Rare(count);
    });
}

void UIShop::OnClickPilotGacha(int count) {
    engine::Ref<UIShop> self(this);
    OnClickDraw(DrawKind::NormalPilot, count, [self, count] {
        if (self) self->OnClickPilotGacha(count);
    });
}

void UIShop::OnClickPilotGacha_Rare(int count) {
    engine::Ref<UIShop> self(this);
    OnClickDraw(DrawKind::RarePilot, count, [self, count] {
        if (self) self->OnClickPilotGacha_Rare(count);
    });
}

// The common path of the four draw buttons up to the confirmation. The id is settled before the
// popup opens, so the player confirms the same item that is bought afterwards. A count of 1 is a
// single; any other count takes the pack id and appears in the message text.
void UIShop::OnClickDraw(DrawKind kind, int count, Action oneMore) {
    struct Texts {
        UIText title, message, sub;
    };
    // Indexed by DrawKind like kFamilies, so both tables have to keep the same order.
    static constexpr Texts kTexts[] = {{UIText::GACHA_1, UIText::GACHA_2, UIText::GACHA_5},
                                       {UIText::GACHA_3, UIText::GACHA_4, UIText::GACHA_5},
                                       {UIText::GACHA_6, UIText::GACHA_7, UIText::GACHA_10},
                                       {UIText::GACHA_8, UIText::GACHA_9, UIText::GACHA_10}};
    const auto index = static_cast<size_t>(kind);
    const DrawFamily& family = kFamilies[index];
    std::string storeId = count == 1 ? family.single : family.pack;
    // The return value is not needed here: the call matters for rewriting storeId, and CheckGacha
    // examines the item that results.
    IsCheckGachaEnableKey(storeId);
    const backend::StoreItem* found = FindStoreItem(storeId);
    if (!CheckGacha(found)) return;
    // The store list may be replaced while the draw runs: the draw keeps its own copy.
    auto item = std::make_shared<const backend::StoreItem>(*found);
    engine::Ref<UIShop> self(this);
    const Texts& texts = kTexts[index];
    UIPopUp::Create(ShopText(texts.title), engine::Format(ShopText(texts.message), count), ShopText(texts.sub),
                    [self, kind, count, item, oneMore] {
                        if (!self) return;
                        self->SetLoadingPanel(true);
                        // Draws paid with Core or keys go straight to the table read. An ad draw
                        // first shows the ad, then has its counter reduced, and reads the table
                        // only when that has succeeded.
                        if (!IsAdId(item->ItemId)) {
                            self->ReadDrawTable(kind, count, item, oneMore);
                            return;
                        }
                        GoogleAdmob* ads = PlayerInfo::Get().googleAdmob.get();
                        if (!ads) {
                            engine::Debug::LogError("UIShop: no rewarded-ad service for the ad draw");
                            self->SetLoadingPanel(false);
                            return;
                        }
                        ads->AdsShow(
                            [self, kind, count, item, oneMore] {
                                if (!self) return;
                                auto afterAd = [self, kind, count, item, oneMore] {
                                    if (self) self->ReadDrawTable(kind, count, item, oneMore);
                                };
                                auto failed = [self] {
                                    if (self) self->DrawFailed();
                                };
                                // Ad ids exist for the normal part and normal pilot families
                                // alone, so the other branch means a pilot.
                                if (kind == DrawKind::NormalPart) {
                                    Infos::SubtractPartAdmob(PlayerInfo::Get(), afterAd, failed);
                                } else {
                                    Infos::SubtractPilotAdmob(PlayerInfo::Get(), afterAd, failed);
                                }
                            },
                            [self] {
                                // An ad that ends this way costs no ad draw: the counter is
                                // reduced in the other callback.
                                if (self) self->SetLoadingPanel(false);
                            },
                            true);
                    },
                    {});
}

// Reads the table that fits the kind and passes the answer to SelectPartGacha or SelectPilotGacha.
// The one-more action travels through the table call and comes back as rebuy.
void UIShop::ReadDrawTable(DrawKind kind, int count, std::shared_ptr<const backend::StoreItem> item, Action oneMore) {
    engine::Ref<UIShop> self(this);
    auto failed = [self] {
        if (self) self->DrawFailed();
    };
    const bool rare = kind == DrawKind::RarePart || kind == DrawKind::RarePilot;
    PlayerInfo& player = PlayerInfo::Get();
    if (kind == DrawKind::NormalPart || kind == DrawKind::RarePart) {
        Infos::GetPartGachaTable(
            player, rare,
            [self, item](const std::vector<Infos::GachaPart>& rows, const std::optional<std::vector<Infos::GachaPart>>& pack,
                         int drawCount, const backend::StoreItem*, Action rebuy) {
                if (self) self->SelectPartGacha(rows, pack, drawCount, item.get(), std::move(rebuy));
            },
            count, item.get(), std::move(oneMore), failed);
    } else {
        Infos::GetPilotGachaTable(
            player, rare,
            [self, item](const std::vector<Infos::GachaPilot>& rows,
                         const std::optional<std::vector<Infos::GachaPilot>>& pack, int drawCount,
                         const backend::StoreItem*, Action rebuy) {
                if (self) self->SelectPilotGacha(rows, pack, drawCount, item.get(), std::move(rebuy));
            },
            count, item.get(), std::move(oneMore), failed);
    }
}

// Returns the currency to pay with, or none after undoing the waiting state: the panel is lowered,
// the labels are refreshed and the player is told the item is not ready. A caller that gets none
// has nothing left to clean up.
std::optional<std::string> UIShop::DrawPayCode(const backend::StoreItem* storeItem) {
    const std::string code = storeItem ? GetStoreItemCurrencyCode(*storeItem) : "NONE";
    if (code != "NONE") return code;
    // Nothing is sent for an item the store prices in no draw currency.
    SetLoadingPanel(false);
    RefreshGachaKeys();
    UIPopUp::Create(ShopText(UIText::READY_STORE1), ShopText(UIText::READY_STORE2), "", {}, {});
    return std::nullopt;
}

// Sends the purchase and runs drawnAction with the drawn items. That action is called only while
// the shop exists, so the actions given by the two Select methods use their shop reference without
// testing it.
void UIShop::BuyDraw(const backend::StoreItem* storeItem, DrawnAction drawnAction) {
    const std::optional<std::string> payCode = DrawPayCode(storeItem);
    if (!payCode) return;
    // Copied because the caller's pointer is good only for this call. The success callback shares
    // ownership, so the record is still there when the answer comes.
    auto item = std::make_shared<const backend::StoreItem>(*storeItem);
    engine::Ref<UIShop> self(this);
    Infos::PurchaseGachaItems(
        PlayerInfo::Get(), item.get(), *payCode,
        [self, item, drawnAction](const std::vector<std::shared_ptr<Infos::Item>>& drawn) {
            engine::Debug::Log("Purchase GachaItems Success : " + item->ItemId + " (" + std::to_string(drawn.size()) +
                               " items)");
            if (self) drawnAction(item, drawn);
        },
        [self] {
            if (self) self->DrawFailed();
        });
}

void UIShop::SelectPartGacha(const std::vector<Infos::GachaPart>&, const std::optional<std::vector<Infos::GachaPart>>&,
                             int, const backend::StoreItem* storeItem, Action rebuyAction) {
    // The backend draws from the same tables; the table read only tells the draw may go on.
    engine::Ref<UIShop> self(this);
    BuyDraw(storeItem, [self, rebuyAction](std::shared_ptr<const backend::StoreItem> item, const Items& drawn) {
        LobbyScene* scene = self->Scene();
        // The items are already bought at this point; without a scene just their show is left out,
        // and the waiting state is ended here.
        if (!scene) {
            engine::Debug::LogError("UIShop: no lobby scene for the part draw's show");
            self->SetLoadingPanel(false);
            self->RefreshGachaKeys();
            return;
        }
        scene->OnClickGacha(
            drawn, item.get(),
            [self, item] {
                if (self) self->RefreshGachaKeys();
            },
            rebuyAction);
    });
}

void UIShop::SelectPilotGacha(const std::vector<Infos::GachaPilot>&, const std::optional<std::vector<Infos::GachaPilot>>&,
                              int, const backend::StoreItem* storeItem, Action rebuyAfter) {
    engine::Ref<UIShop> self(this);
    BuyDraw(storeItem, [self, rebuyAfter](std::shared_ptr<const backend::StoreItem> item, const Items& drawn) {
        // Labels and loading panel are settled before the show opens, so they are right even when
        // no show is set.
        self->RefreshGachaKeys();
        self->SetLoadingPanel(false);
        // Tested because calling an unset std::function throws.
        if (UIPilotGacha::Create) {
            UIPilotGacha::Create(drawn, rebuyAfter, item->ItemId, self.get());
        } else {
            engine::Debug::LogError("UIShop: the pilot draw's show UIPilotGacha is missing");
        }
    });
}

// The common end of a draw that broke off after the confirmation. The labels are refreshed as
// well, because an ad draw may already have been taken from the counter before the failure.
void UIShop::DrawFailed() {
    SetLoadingPanel(false);
    RefreshGachaKeys();
    Toast(UIText::TRY);
}

// Finds the first code of kPayCodes among the item's prices. An item priced {"PN": 1} gives "PN";
// prices in other currencies alone give "NONE", which DrawPayCode turns into a message.
std::string UIShop::GetStoreItemCurrencyCode(const backend::StoreItem& storeItem) {
    for (const char* code : kPayCodes)
        if (storeItem.VirtualCurrencyPrices.contains(code)) return code;
    engine::Debug::LogError("Not Find StoreItem Currency Code");
    return "NONE";
}

// Writes the label for the way the next draw would be paid, using the same id choice as
// OnClickDraw so that label and purchase agree. storeID is taken by value because that choice
// rewrites it. Without a user record both fields are left as they are and admobImage is false.
void UIShop::SetGachaPayValues(std::string storeID, engine::Image* payImage, engine::Text* payText,
                               bool& admobImage) const {
    admobImage = false;
    IsCheckGachaEnableKey(storeID);
    const Infos::User* record = PlayerInfo::Get().user.get();
    if (!record) return;
    if (IsAdId(storeID)) {
        IdKind kind = IdKind::Single;
        const DrawFamily* family = FamilyOf(storeID, kind);
        admobImage = true;
        // An ad draw has no price, so the label is just the number left, such as "(2)". SetPrice
        // builds its ad text from this string.
        SetText(payText, "(" + std::to_string(record->*family->adDraws) + ")");
        ui_support::SetShown(payImage, false);
        return;
    }
    ui_support::SetShown(payImage, true);
    const backend::StoreItem* item = FindStoreItem(storeID);
    if (!item) {
        // Before the list (or without the item) the label shows no price.
        SetText(payText, "-");
        return;
    }
    struct KeyLabel {
        const char* code;
        int Infos::User::*held;
        size_t sprite;
    };
    // The last number is the index into payKeySprites, so that list has to hold its sprites in the
    // order RN, RR, PN, PR.
    static constexpr KeyLabel kKeys[] = {{"RN", &Infos::User::RoboPartKey_Normal, 0},
                                         {"RR", &Infos::User::RoboPartKey_Rare, 1},
                                         {"PN", &Infos::User::PilotKey_Normal, 2},
                                         {"PR", &Infos::User::PilotKey_Rare, 3}};
    // The label holds one price; if an item has several, the last one in the map's order stays.
    for (const auto& [code, price] : item->VirtualCurrencyPrices) {
        SetText(payText, Price(price));
        if (code == "CO") {
            if (payImage) payImage->sprite = coreSprite;
            continue;
        }
        for (const KeyLabel& key : kKeys) {
            if (code != key.code) continue;
            // Price and then keys held: a pack costing 10 keys with 12 in hand reads "X10(12)".
            SetText(payText, Price(price) + "(" + std::to_string(record->*key.held) + ")");
            ui_support::ShowSpriteAt(payImage, payKeySprites, static_cast<long long>(key.sprite), "UIShop payKeySprites");
        }
    }
}

// ---------------------------------------------------------------- the lobby's offers

void UIShop_Popup::DeclareFields(engine::FieldTable<UIShop_Popup>& f) {
    f.Add("packageA", &UIShop_Popup::packageA)
        .Add("packageB", &UIShop_Popup::packageB)
        .Add("packageC", &UIShop_Popup::packageC)
        .Add("packageA_Key1", &UIShop_Popup::packageA_Key1)
        .Add("packageA_Price1", &UIShop_Popup::packageA_Price1)
        .Add("packageA_Key2", &UIShop_Popup::packageA_Key2)
        .Add("packageA_Price2", &UIShop_Popup::packageA_Price2)
        .Add("packageB_Key1", &UIShop_Popup::packageB_Key1)
        .Add("packageB_Price1", &UIShop_Popup::packageB_Price1)
        .Add("packageB_Key1_1", &UIShop_Popup::packageB_Key1_1)
        .Add("packageB_Price1_1", &UIShop_Popup::packageB_Price1_1)
        .Add("packageB_Key2", &UIShop_Popup::packageB_Key2)
        .Add("packageB_Price2", &UIShop_Popup::packageB_Price2)
        .Add("packageC_Key1", &UIShop_Popup::packageC_Key1)
        .Add("packageC_Price1", &UIShop_Popup::packageC_Price1)
        .Add("packageC_Key2", &UIShop_Popup::packageC_Key2)
        .Add("packageC_Price2", &UIShop_Popup::packageC_Price2)
        .Add("uiLobby", &UIShop_Popup::uiLobby)
        .Add("closeButton", &UIShop_Popup::closeButton)
        .Add("shopButtons", &UIShop_Popup::shopButtons);
}

void UIShop_Popup::OnCreated() {
    if (Qelt_Button* button = closeButton.get()) button->onClick.AddListener([this] { Hide(); });
    for (const engine::Ref<Qelt_Button>& entry : shopButtons)
        if (Qelt_Button* button = entry.get()) button->onClick.AddListener([this] { OnClickButton(); });
}

// Shows the offer that fits the chapter: 0 and 1 give packageA, 2 gives packageB, 3 and above
// packageC. A negative chapter opens the popup with all three panels hidden and starts no wait.
void UIShop_Popup::OnPopUp(int chapter) {
    Show(true);
    // A stopped wait never reaches the line that lowers its loading panel, so that is done here
    // before the next wait begins.
    if (waitHandle_.IsRunning()) {
        StopRoutine(waitHandle_);
        if (UILobby* lobby = uiLobby ? uiLobby.get() : PlayerInfo::Get().LobbyUI) lobby->SetLoadingPanel(false);
    }
    for (engine::SceneObject* panel : {packageA.get(), packageB.get(), packageC.get()}) ui_support::SetShown(panel, false);
    const int index = std::min(chapter, 3);
    int panel = -1;
    if (index == 0 || index == 1) panel = 0;
    if (chapter == 2) panel = 1;
    if (chapter > 2) panel = 2;
    if (panel < 0) return;
    ui_support::SetShown(std::array{packageA.get(), packageB.get(), packageC.get()}[static_cast<size_t>(panel)], true);
    waitHandle_ = StartRoutine(WaitCatalogue(panel), "WaitCatalogue");
}

// Waits until the store service is initialised, then writes the prices of the one visible panel.
// After kLoadingPanelSeconds the loading panel is lowered with a message while the wait goes on,
// so the prices still appear if the catalogue comes late.
engine::Routine UIShop_Popup::WaitCatalogue(int panel) {
    UILobby* lobby = uiLobby ? uiLobby.get() : PlayerInfo::Get().LobbyUI;
    // The lobby can go away during the wait; the code after each suspension tests this reference
    // rather than using the plain pointer.
    engine::Ref<UILobby> lobbyRef(lobby);
    if (lobby) lobby->SetLoadingPanel(true);
    float waited = 0;
    bool panelGiven = false;
    auto ready = [] {
        // Fetched anew at each check, so a store service created during the wait is noticed.
        IAPMgr* store = PlayerInfo::Get().iapManager.get();
        return store && store->IsInitialized();
    };
    while (!ready()) {
        if (!panelGiven && waited >= UIShop::kLoadingPanelSeconds) {
            engine::Debug::LogWarning("UIShop_Popup: the catalogue did not load in 10 s");
            if (lobbyRef) {
                lobbyRef->SetLoadingPanel(false);
                UIToastMessage::Create(lobbyRef->popupParent.get(), ShopText(UIText::SHOP_LOADING), UIShop::kToastSeconds, true);
            }
            panelGiven = true;
        }
        co_await engine::WaitForFrame();
        waited += engine::Time::unscaledDeltaTime();
    }
    if (lobbyRef) lobbyRef->SetLoadingPanel(false);
    struct Line {
        Productkey key;
        engine::Ref<engine::Text> price;
    };
    std::vector<Line> lines;
    if (panel == 0) lines = {{packageA_Key1, packageA_Price1}, {packageA_Key2, packageA_Price2}};
    if (panel == 1)
        lines = {{packageB_Key1, packageB_Price1}, {packageB_Key1_1, packageB_Price1_1}, {packageB_Key2, packageB_Price2}};
    if (panel == 2) lines = {{packageC_Key1, packageC_Price1}, {packageC_Key2, packageC_Price2}};
    IAPMgr* store = PlayerInfo::Get().iapManager.get();
    for (const Line& line : lines) {
        if (!line.price) continue;
        // Stays as the visible price if the product has no row, and until the store service
        // supplies one otherwise.
        line.price->text = "-";
        const ProductElement* row = FindProduct(line.key);
        if (!row) {
            engine::Debug::LogError("UIShop_Popup: no product row for " + Infos::NameOf(line.key));
            continue;
        }
        if (store) store->InPutProductPrice(row->storeId, line.price, "");
    }
}

void UIShop_Popup::OnClickButton() {
    // The popup closes first, then the shop opens on its tab 0; OpenShopTab does nothing when no
    // lobby is found.
    Hide();
    OpenShopTab(uiLobby ? uiLobby.get() : PlayerInfo::Get().LobbyUI, 0);
}

void UIShop_Popup_Sign::DeclareFields(engine::FieldTable<UIShop_Popup_Sign>& f) {
    f.Add("packages", &UIShop_Popup_Sign::packages)
        .Add("packageSigns_1", &UIShop_Popup_Sign::packageSigns_1)
        .Add("packageSigns_2", &UIShop_Popup_Sign::packageSigns_2)
        .Add("uiLobby", &UIShop_Popup_Sign::uiLobby)
        .Add("closeButton", &UIShop_Popup_Sign::closeButton)
        .Add("shopButtons", &UIShop_Popup_Sign::shopButtons);
}

void UIShop_Popup_Sign::OnCreated() {
    if (Qelt_Button* button = closeButton.get()) button->onClick.AddListener([this] { Hide(); });
    for (const engine::Ref<Qelt_Button>& entry : shopButtons)
        if (Qelt_Button* button = entry.get()) button->onClick.AddListener([this] { OnClickButton(); });
}

// Shows one of two packages at random, with the badge for the chapter.
void UIShop_Popup_Sign::OnPopUp(int chapter) {
    Show(true);
    for (const engine::Ref<engine::SceneObject>& package : packages) ui_support::SetShown(package.get(), false);
    // A roll of 51 or more takes the second package; 50 itself still takes the first.
    const bool second = engine::Random::Game().Range(0, 100) > 50;
    const size_t chosen = second ? 1 : 0;
    // With fewer packages wired than the roll asks for, none is shown instead of reading past the
    // list.
    if (chosen < packages.size()) ui_support::SetShown(packages[chosen].get(), true);
    const std::vector<engine::Ref<engine::SceneObject>>& signs = second ? packageSigns_2 : packageSigns_1;
    for (const engine::Ref<engine::SceneObject>& sign : signs) ui_support::SetShown(sign.get(), false);
    // Chapters 0 and 1 have a badge each, and from 2 on they share the third. A negative chapter
    // or a shorter list shows no badge.
    const int badge = std::min(chapter, 2);
    if (badge >= 0 && badge < static_cast<int>(signs.size())) ui_support::SetShown(signs[static_cast<size_t>(badge)].get(), true);
}

void UIShop_Popup_Sign::OnClickButton() {
    Hide();
    OpenShopTab(uiLobby ? uiLobby.get() : PlayerInfo::Get().LobbyUI, 0);
}
