#pragma once
// The lobby's root screen: the tabs (children of uiMainParent, one shown at a time), the header with the
// account level and currencies and their count-downs, the blocking loading panel, the floating text lines
// and the buttons that open the other screens. While it exists the account refreshes it through
// PlayerInfo::LobbyUI; it clears that when it goes, so late answers find no lobby.
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "game/ui/reward_panel.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_popup.h"

class UIChapter;
class UIInventory;
class UIItem_BuildUp;
class UIPilot;
class UIShop;
class UIShop_Popup;
class UIShop_Popup_Sign;
class UIUserInfo;

class UILobby : public UIBase {
    KORVANE_COMPONENT(UILobby, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UILobby>& f);
    static constexpr int kBatteryMax = 25;
    static constexpr int kPaperMax = 100;
    static constexpr int kGlobalBattleLevel = 25;
    // Real seconds the lobby waits for the store before it lets the player in without it.
    static constexpr float kShopLoadingSeconds = 10;
    static constexpr float kToastSeconds = 3;

    struct RetainInfo {
        UIRetain::RetainType retainType = UIRetain::RetainType::None;
        engine::Ref<engine::Animation> retainAni;
        engine::Ref<engine::Transform> retainTarget;
        static void DeclareFields(engine::FieldTable<RetainInfo>& f) {
            f.Add("retainType", &RetainInfo::retainType)
                .Add("retainAni", &RetainInfo::retainAni)
                .Add("retainTarget", &RetainInfo::retainTarget);
        }
    };

    engine::Ref<engine::Transform> uiMainParent;
    engine::Ref<engine::SceneObject> sideMenu, bottomMenu;
    engine::Ref<engine::Text> userLevelText, batteryText, coinText, gemText, batteryTimeText;
    engine::Ref<PushPopUp> pushPopUp;
    engine::Ref<engine::Transform> headerMenu;
    engine::Ref<engine::Image> companyIcon;
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::SceneObject> globalBattle_ActiveIcon, globalBattle_InActiveIcon;
    engine::Ref<UIPilot> uiPilot;
    engine::Ref<UIInventory> uiInventory;
    engine::Ref<UIItem_BuildUp> uiItem_BuildUp;
    engine::Ref<UIUserInfo> uiUserInfo;
    engine::Ref<UIShop> uiShop;
    engine::Ref<UIChapter> uiChapter;
    engine::Ref<UIShop_Popup> uiShop_Popup;
    engine::Ref<UIShop_Popup_Sign> uiShop_Popup_Sign;
    engine::Ref<engine::Transform> popupParent;
    // The tab buttons, bound to OnClickTab(index).
    std::vector<engine::Ref<engine::SceneObject>> tabButtons;
    int currentIdx = -1;
    std::vector<RetainInfo> retainInfos;

    void OnCreated() override;
    void OnStart() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    engine::Routine LoadingShop();
    engine::Routine BatteryTimeRoutine();
    engine::Routine PaperTimeRoutine();
    void RefreshResourcesTab();
    void RefreshGlobalBattleIcon();
    void RefreshMain();
    void SetLoadingPanel(bool flag);
    void PushPopUpText(const std::string& text);
    void RefreshPilotElements();

    void OnClickTab(int idx);
    void OnClickPilotTab(bool sound);

    void OnClickPilotBuildUp();
    void OnClickPilotBuildUp(const std::string& pilotName);
    void OnClickItemBuildUp();
    void OnClickOption();
    void OnClickBattery();
    void OnClickGlobalBattle();
    void OnClickDailyMission();
    void OnClickDailyReward();
    void OnClickNotice();
    void OnClickCurrencyButton();
    void OnClickTestRewardIcon() {}

    void RetainEffect(UIRetain::RetainType type, engine::Transform* start, int count);

private:
    engine::Routine RetainEffectRoutine(UIRetain::RetainType type, engine::Ref<engine::Transform> start, int count);
    void ShowTab(int idx, bool sound);
    engine::RoutineHandle batteryRoutine_, paperRoutine_;
};
