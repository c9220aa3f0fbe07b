#pragma once
// The shop tab (tab 4 of the lobby): product slots under sub-tabs, laid out from the product table
// (Total_Product) and the backend store "ver_0.1", which is read every time the shop is shown; the part
// and pilot draws; the part-set slot; and the two offer popups standing in the lobby.
//
// Core goods and draws are bought through the account's operations, real money only through IAPMgr. The
// backend draws: a draw sends the chosen store item and shows what the answer says was drawn.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/protocol/records.h"
#include "engine/assets/asset.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "game/data/content_records.h"
#include "game/data/drop_tables.h"
#include "game/data/item.h"
#include "game/text/text_enums.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class LobbyScene;
class UILobby;
class UIShop;
class UIShopTab;
class UISwipeScrollRect;

// The addresses of the two draw-ratio pages: a record in the built-in resources,
// "ProjectSettings/ShopSettings.json"; without it the defaults below hold.
class ShopSettings : public engine::DataAsset {
    KORVANE_DATA_ASSET(ShopSettings, engine::DataAsset)

public:
    std::string partRatioUrl = "https://korvane.example/gacha/parts";
    std::string pilotRatioUrl = "https://korvane.example/gacha/pilots";

    static void DeclareFields(engine::FieldTable<ShopSettings>& f) {
        f.Add("partRatioUrl", &ShopSettings::partRatioUrl).Add("pilotRatioUrl", &ShopSettings::pilotRatioUrl);
    }
    static constexpr const char* kResourcePath = "ProjectSettings/ShopSettings";
    static const ShopSettings& Current();
};

// One product slot; every flag is set on the template.
class UIShopSlotElement : public UIBase {
    KORVANE_COMPONENT(UIShopSlotElement, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIShopSlotElement>& f);

    engine::Ref<UIShop> uiShop;
    Infos::Productkey productkey = Infos::Productkey::None;
    engine::Ref<engine::Image> productImage, payImage;
    engine::Ref<engine::Text> payText;
    engine::Ref<engine::SceneObject> admobIcon;  // the free-ad-draw badge (may be absent)
    engine::Ref<engine::Text> admobText;
    engine::Ref<engine::Text> countText;
    Infos::UIText countUITextKey = Infos::UIText::END;  // END: the count alone
    bool isOnlyOne = false;
    bool isCheckChapterPackage = false;
    bool isCheckMultiPackage = false;
    std::vector<Infos::Productkey> multiPackages;
    engine::Ref<engine::SceneObject> multiPackageParent;
    bool isCheckPilotPackage = false;
    bool isCore = false;
    engine::Ref<engine::SceneObject> isCoreFirstBuySign;
    engine::Ref<engine::SceneObject> blockButton;  // may be absent
    engine::Ref<Qelt_Button> productButton;        // may be absent
    // The row this slot sells once set up.
    std::optional<Infos::ProductElement> element;

    void OnCreated() override;
    void InitSlotElements();
    // The price of a draw slot again, after a draw.
    void RefreshGachaKey();
    void OnClickElement();
    // Shows what the row's result_json lists; the purchase granted it.
    void OnResultPanel();
    // Shows the slot from its chapter on (any other key: shown); the shown state.
    bool CheckChapterActive(Infos::Productkey key);

private:
    void SetPrice();
    void BuyWithCore();
    void BuyWithCurrency();
    // The account owns the row's package, or for a pilot package checked by pilot, its pilot.
    bool IsOwned(const Infos::ProductElement& row) const;
};

// The sub-tab strip: each tab's slots are moved under inGrid when it is chosen, the others under hideGrid.
class UIShopTab : public engine::Behaviour {
    KORVANE_COMPONENT(UIShopTab, engine::Behaviour)

public:
    struct TabArr {
        engine::Ref<engine::SceneObject> tab;
        std::vector<engine::Ref<engine::Transform>> tabChilds;
        static void DeclareFields(engine::FieldTable<TabArr>& f) {
            f.Add("tab", &TabArr::tab).Add("tabChilds", &TabArr::tabChilds);
        }
    };
    static void DeclareFields(engine::FieldTable<UIShopTab>& f);

    std::vector<TabArr> tabArr;
    std::string sprite_On, sprite_Off;
    engine::Color textColor_On = engine::Color::white();
    engine::Color textColor_Off = engine::Color::white();
    engine::Ref<engine::ScrollView> scrollRect;  // may be absent
    engine::Ref<engine::Transform> inGrid, hideGrid;
    int currentIDX = -1;

    void OnCreated() override;
    void OnStart() override;
    void OnClick(int idx);
};

class UIShop : public UIBase {
    KORVANE_COMPONENT(UIShop, UIBase)

public:
    using Action = std::function<void()>;
    static void DeclareFields(engine::FieldTable<UIShop>& f);

    static constexpr const char* kStoreId = "ver_0.1";
    static constexpr float kReconnectSeconds = 3;
    // Real seconds the loading panel covers a store that does not come; the reads go on behind it.
    static constexpr float kLoadingPanelSeconds = 10;
    static constexpr float kToastSeconds = 3;
    static constexpr const char* kPartSetProduct = "hangar";
    static constexpr int kMaxPartSets = 5;

    engine::Ref<engine::Transform> hideGrid;
    engine::Ref<UILobby> uiLobby;
    engine::Ref<engine::SceneObject> rectMask2D;
    engine::Ref<engine::Text> buyPartSetText;
    engine::Ref<Qelt_Button> buyPartSetButton;
    engine::Ref<engine::Text> hanger_PayText;
    engine::Ref<UIShopTab> shopTab;
    std::vector<engine::Ref<UIShopSlotElement>> shopSlotElements;
    std::vector<engine::Ref<UIShopSlotElement>> gachaSlotElements, gachaPackSlotElements;
    // normal part key, rare part key, normal pilot key, rare pilot key
    std::vector<std::string> payKeySprites;
    std::string coreSprite;
    engine::Ref<UISwipeScrollRect> uiPackageScrollRect, uiGrowthScrollRect;
    engine::Ref<engine::SceneObject> popupBackButton;
    engine::Ref<engine::SceneObject> window;
    engine::Ref<LobbyScene> lobbyScene;
    // The draw buttons and the ratio buttons, bound when the shop is made: (button, count).
    struct DrawButton {
        engine::Ref<Qelt_Button> button;
        int count = 1;
        static void DeclareFields(engine::FieldTable<DrawButton>& f) {
            f.Add("button", &DrawButton::button).Add("count", &DrawButton::count);
        }
    };
    std::vector<DrawButton> partGachaButtons, rarePartGachaButtons, pilotGachaButtons, rarePilotGachaButtons;
    engine::Ref<Qelt_Button> partRatioButton, pilotRatioButton;

    std::optional<std::vector<backend::StoreItem>> storeItems;
    engine::RoutineHandle waitRoutine;

    void OnCreated() override;
    void OnStart() override;
    void OnEnabled() override;
    // Showing hides the back button (a caller sets it afterwards) and loads the store again.
    void Show(bool flag) override;
    void LoadingShop();

    // True once a store item list has been received.
    bool IsStoreItems() const { return storeItems.has_value(); }
    // Reads the store. A failure logs "Error Store Items" and, while no list was ever received, asks again
    // 3 s of real time later; each failed answer schedules one more attempt. A list that differs from the
    // one laid out is laid out again.
    void GetStoreItems();
    // The first store item of that item id; none before the list or without one.
    const backend::StoreItem* FindStoreItem(const std::string& itemId) const;

    void ShowAfter();
    void RefreshGachaKeys();
    void RefreshPackage();
    void OnClickBuyPartSet();
    void RefreshPartSetText();
    void SetPopupBackButton(Action after);
    void OnClickPartRatio();
    void OnClickPilotRatio();

    // ---- the draws ----
    void OnClickGacha(int count);
    void OnClickGacha_Rare(int count);
    void OnClickPilotGacha(int count);
    void OnClickPilotGacha_Rare(int count);
    // Rewrites a draw's store id to the one bought now: keys, then ad draws (singles only), then core.
    // True when a key or ad id was chosen; an id of no draw is left as it is.
    bool IsCheckGachaEnableKey(std::string& storeId) const;
    // Whether the draw of that store item may go on; a missing item or too little core opens a popup.
    bool CheckGacha(const backend::StoreItem* storeItem);
    // After the table read: the backend draws and grants; the part show then presents the draw.
    void SelectPartGacha(const std::vector<Infos::GachaPart>& gachaParts,
                         const std::optional<std::vector<Infos::GachaPart>>& gachaGuaranteeds, int count,
                         const backend::StoreItem* storeItem, Action rebuyAction);
    void SelectPilotGacha(const std::vector<Infos::GachaPilot>& gachaPilots,
                          const std::optional<std::vector<Infos::GachaPilot>>& gachaGuaranteeds, int count,
                          const backend::StoreItem* storeItem, Action rebuyAfter);
    // The first of "CO", "RN", "RR", "PN", "PR" the item is priced in; "NONE", logged, for none.
    static std::string GetStoreItemCurrencyCode(const backend::StoreItem& storeItem);
    // The price label of a draw; admobImage tells whether it is a free ad draw.
    void SetGachaPayValues(std::string storeID, engine::Image* payImage, engine::Text* payText, bool& admobImage) const;

    UILobby* Lobby() const;
    void SetLoadingPanel(bool flag) const;
    void Toast(Infos::UIText key) const;

private:
    enum class DrawKind { NormalPart, RarePart, NormalPilot, RarePilot };
    void OnClickDraw(DrawKind kind, int count, Action oneMore);
    void ReadDrawTable(DrawKind kind, int count, std::shared_ptr<const backend::StoreItem> item, Action oneMore);
    using Items = std::vector<std::shared_ptr<Infos::Item>>;
    using DrawnAction = std::function<void(std::shared_ptr<const backend::StoreItem> item, const Items& drawn)>;
    // Sends the draw of that store item to the backend, which pays, draws and grants; drawnAction gets what
    // it drew (while the shop is there), a failure gives the screen back.
    void BuyDraw(const backend::StoreItem* storeItem, DrawnAction drawnAction);
    // The pay code of the drawn item, or none (after the popup) when it has no price in a draw currency.
    std::optional<std::string> DrawPayCode(const backend::StoreItem* storeItem);
    // A step after the confirmation failed: the player gets the screen back.
    void DrawFailed();
    LobbyScene* Scene();
    engine::Routine StoreLoading();
    // The shop's panel is hidden most of the time and a hidden object runs no routine, so the next
    // attempt waits on the game manager, which is always there; `self` tells whether the shop still is.
    engine::Routine ReconnetStoreItems(engine::Ref<UIShop> self);
    bool laidOut_ = false;  // ShowAfter has run with the list held
};

// The chapter offers: panel A before chapter 2, B at 2, C after; their prices come from the catalogue.
class UIShop_Popup : public UIBase {
    KORVANE_COMPONENT(UIShop_Popup, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIShop_Popup>& f);
    engine::Ref<engine::SceneObject> packageA, packageB, packageC;
    Infos::Productkey packageA_Key1 = Infos::Productkey::None, packageA_Key2 = Infos::Productkey::None;
    engine::Ref<engine::Text> packageA_Price1, packageA_Price2;
    Infos::Productkey packageB_Key1 = Infos::Productkey::None, packageB_Key1_1 = Infos::Productkey::None,
                      packageB_Key2 = Infos::Productkey::None;
    engine::Ref<engine::Text> packageB_Price1, packageB_Price1_1, packageB_Price2;
    Infos::Productkey packageC_Key1 = Infos::Productkey::None, packageC_Key2 = Infos::Productkey::None;
    engine::Ref<engine::Text> packageC_Price1, packageC_Price2;
    engine::Ref<UILobby> uiLobby;
    engine::Ref<Qelt_Button> closeButton;               // hides the popup
    std::vector<engine::Ref<Qelt_Button>> shopButtons;  // lead into the shop

    void OnCreated() override;
    void OnPopUp(int chapter);
    void OnClickButton();
    void Hide() { Show(false); }

private:
    engine::Routine WaitCatalogue(int panel);
    engine::RoutineHandle waitHandle_;
};

// The sign-up offer: one of two packages at random, with the badge of the player's chapter.
class UIShop_Popup_Sign : public UIBase {
    KORVANE_COMPONENT(UIShop_Popup_Sign, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIShop_Popup_Sign>& f);
    std::vector<engine::Ref<engine::SceneObject>> packages;
    std::vector<engine::Ref<engine::SceneObject>> packageSigns_1, packageSigns_2;
    engine::Ref<UILobby> uiLobby;
    engine::Ref<Qelt_Button> closeButton;
    std::vector<engine::Ref<Qelt_Button>> shopButtons;

    void OnCreated() override;
    void OnPopUp(int chapter);
    void OnClickButton();
    void Hide() { Show(false); }
};

// Sends the lobby to the shop's sub-tab idx.
void OpenShopTab(UILobby* lobby, int idx);
