/*
 * Runs the lobby's root screen from start to teardown. OnStart binds the tab buttons, opens tab 0,
 * registers the lobby with the account and raises the loading panel, which LoadingShop lowers once
 * the store is ready or the time limit has passed. Tab changes meet in ShowTab, which first hides
 * every tab through RefreshMain, then shows one and sets the menus around it. Two routines started
 * by OnEnabled ask the account about battery and paper once a second and end when full. Other
 * screens open through factory functions that their own areas fill in.
 */
#include "game/lobby/ui_lobby.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/account/player_info.h"
#include "game/lobby/ui_chapter.h"
#include "game/lobby/ui_inventory.h"
#include "game/lobby/ui_item_build_up.h"
#include "game/lobby/ui_pilot_build_up.h"
#include "game/lobby/ui_tab_screens.h"
#include "game/ranked/ui_global_battle.h"
#include "game/services/iap_mgr.h"
#include "game/shop/ui_battery.h"
#include "game/shop/ui_daily_mission.h"
#include "game/shop/ui_daily_reward.h"
#include "game/shop/ui_notice.h"
#include "game/shop/ui_option.h"
#include "game/shop/ui_shop.h"
#include "game/text/ui_text_tool.h"

namespace {

void SetText(engine::Text* field, const std::string& text) {
    if (field) field->text = text;
}

// Runs the factory of a screen built in another area, or logs that it is missing.
template <class Factory, class... A>
void Open(const Factory& factory, const char* screen, A&&... arguments) {
    if (factory) {
        factory(std::forward<A>(arguments)...);
    } else {
        engine::Debug::LogError(std::string("UILobby: the screen ") + screen + " is missing");
    }
}

}  // namespace

// currentIdx and the routine handles are left out because they are run-time state; the first
// OnClickTab(0) counts on currentIdx still being -1.
void UILobby::DeclareFields(engine::FieldTable<UILobby>& f) {
    f.Add("uiMainParent", &UILobby::uiMainParent)
        .Add("sideMenu", &UILobby::sideMenu)
        .Add("bottomMenu", &UILobby::bottomMenu)
        .Add("userLevelText", &UILobby::userLevelText)
        .Add("batteryText", &UILobby::batteryText)
        .Add("coinText", &UILobby::coinText)
        .Add("gemText", &UILobby::gemText)
        .Add("batteryTimeText", &UILobby::batteryTimeText)
        .Add("pushPopUp", &UILobby::pushPopUp)
        .Add("headerMenu", &UILobby::headerMenu)
        .Add("companyIcon", &UILobby::companyIcon)
        .Add("loadingPanel", &UILobby::loadingPanel)
        .Add("globalBattle_ActiveIcon", &UILobby::globalBattle_ActiveIcon)
        .Add("globalBattle_InActiveIcon", &UILobby::globalBattle_InActiveIcon)
        .Add("uiPilot", &UILobby::uiPilot)
        .Add("uiInventory", &UILobby::uiInventory)
        .Add("uiItem_BuildUp", &UILobby::uiItem_BuildUp)
        .Add("uiUserInfo", &UILobby::uiUserInfo)
        .Add("uiShop", &UILobby::uiShop)
        .Add("uiChapter", &UILobby::uiChapter)
        .Add("uiShop_Popup", &UILobby::uiShop_Popup)
        .Add("uiShop_Popup_Sign", &UILobby::uiShop_Popup_Sign)
        .Add("popupParent", &UILobby::popupParent)
        .Add("tabButtons", &UILobby::tabButtons)
        .Add("retainInfos", &UILobby::retainInfos);
}

void UILobby::OnCreated() {
    // The lobby's screens stand under it and find it through it.
    if (UIChapter* chapter = uiChapter.get()) chapter->uiLobby = this;
}

void UILobby::OnStart() {
    // A button's place in the list is the child index of its tab under uiMainParent. An empty
    // entry, or one without a Button, is skipped without shifting the others.
    for (size_t i = 0; i < tabButtons.size(); ++i) {
        engine::SceneObject* object = tabButtons[i].get();
        if (auto* button = object ? object->GetComponent<engine::Button>() : nullptr)
            button->onClick.AddListener([this, i] { OnClickTab(static_cast<int>(i)); });
    }
    // This gets past the same-tab check in OnClickTab only because currentIdx starts at -1.
    OnClickTab(0);
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    if (UIUserInfo* info = uiUserInfo.get()) {
        // The level is calculated only when a user record exists; without one the panel gets level
        // 1.
        info->SetCompanyInfo(player, player.user ? player.CalculationUserLevel() : 1);
        if (engine::Image* icon = companyIcon.get(); icon && !info->companySprite.empty())
            icon->sprite = info->companySprite;
    }
    player.LobbyUI = this;
    SetLoadingPanel(true);
    StartRoutine(LoadingShop(), "LoadingShop");
}

void UILobby::OnEnabled() {
    // The lobby can be enabled more than once. Stopping a routine that still runs keeps one
    // count-down of each kind, and one that ended at full starts afresh.
    if (batteryRoutine_.IsRunning()) StopRoutine(batteryRoutine_);
    batteryRoutine_ = StartRoutine(BatteryTimeRoutine(), "BatteryTimeRoutine");
    if (paperRoutine_.IsRunning()) StopRoutine(paperRoutine_);
    paperRoutine_ = StartRoutine(PaperTimeRoutine(), "PaperTimeRoutine");
}

void UILobby::OnDestroyed() {
    Infos::PlayerInfo* player = Infos::PlayerInfo::instance.get();
    // The account may already be gone, hence the pointer test. Comparing with this leaves the
    // entry alone if another lobby has registered since.
    if (player && player->LobbyUI == this) player->LobbyUI = nullptr;
}

engine::Routine UILobby::LoadingShop() {
    if (UIShop* shop = uiShop.get()) shop->GetStoreItems();
    float waited = 0;
    while (true) {
        // Manager and shop are looked up again on every pass, so one that appears or goes during
        // the wait is noticed.
        IAPMgr* store = Infos::PlayerInfo::Get().iapManager.get();
        UIShop* shop = uiShop.get();
        // Readiness is tested before the time limit, so a store that becomes ready on the last
        // pass still counts. With no manager or no shop the loop runs to the limit.
        if (store && store->IsInitialized() && shop && shop->IsStoreItems()) break;
        if (waited >= kShopLoadingSeconds) {
            // Without a store the lobby still lets the player in; the shop loads again when it is opened.
            engine::Debug::LogWarning("UILobby: the store did not load in 10 s");
            UIToastMessage::Create(popupParent.get(), UITextTool::Get().GetUIText(Infos::UIText::SHOP_LOADING),
                                   kToastSeconds, true);
            break;
        }
        co_await engine::WaitForFrame();
        // Unscaled time keeps the limit in real seconds. With a time scale of 0 a scaled sum would
        // stay at 0, and without a store the panel would never come down.
        waited += engine::Time::unscaledDeltaTime();
    }
    SetLoadingPanel(false);
}

engine::Routine UILobby::BatteryTimeRoutine() {
    while (true) {
        std::string timeText;
        // The callback tests this Ref before use, so a late call does not touch a lobby that has
        // gone.
        engine::Ref<UILobby> self(this);
        const bool full = Infos::PlayerInfo::Get().CalculrationBatteryTimeCharge(timeText, [self] {
            if (self) self->RefreshResourcesTab();
        });
        SetText(batteryTimeText.get(), timeText);
        if (full) {
            ui_support::SetShown(batteryTimeText.get(), false);
            co_return;
        }
        // An earlier run that ended at full left the text hidden, so it has to be shown again.
        ui_support::SetShown(batteryTimeText.get(), true);
        co_await engine::WaitForSeconds(1);
    }
}

// Works like the battery loop but has no count-down text; the callback refreshes the paper count
// on the user panel, if there is one.
engine::Routine UILobby::PaperTimeRoutine() {
    while (true) {
        engine::Ref<UILobby> self(this);
        const bool full = Infos::PlayerInfo::Get().CalculrationPaperTimeCharge([self] {
            if (self && self->uiUserInfo) self->uiUserInfo->RefreshPaperCount();
        });
        if (full) co_return;
        co_await engine::WaitForSeconds(1);
    }
}

void UILobby::RefreshResourcesTab() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    const Infos::User* record = player.user.get();
    if (!record) return;
    SetText(userLevelText.get(), std::to_string(player.CalculationUserLevel()));
    // The count is not clamped: 7 reads "7/25" and 30 would read "30/25".
    SetText(batteryText.get(), std::to_string(record->Battery) + "/" + std::to_string(kBatteryMax));
    SetText(coinText.get(), std::to_string(record->Gold));
    SetText(gemText.get(), std::to_string(record->Core));
}

void UILobby::RefreshGlobalBattleIcon() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    // Level 24 shows the inactive icon, level 25 the active one. OnClickGlobalBattle repeats this
    // condition, so the two must change together.
    const bool open = player.user && player.CalculationUserLevel() >= kGlobalBattleLevel;
    ui_support::SetShown(globalBattle_ActiveIcon.get(), open);
    ui_support::SetShown(globalBattle_InActiveIcon.get(), !open);
}

// Leaves all tabs hidden and currentIdx unchanged, so a caller has to show a tab afterwards, as
// ShowTab does.
void UILobby::RefreshMain() {
    if (engine::Transform* parent = uiMainParent.get())
        for (int i = 0; i < parent->childCount(); ++i) ui_support::SetShown(parent->GetChild(i)->sceneObject(), false);
    RefreshResourcesTab();
    RefreshGlobalBattleIcon();
}

void UILobby::SetLoadingPanel(bool flag) { ui_support::SetShown(loadingPanel.get(), flag); }

void UILobby::PushPopUpText(const std::string& text) {
    if (PushPopUp* lines = pushPopUp.get()) lines->AddText(text);
}

void UILobby::RefreshPilotElements() {
    if (UIPilot* pilot = uiPilot.get()) pilot->RefreshPilotSlot();
}

void UILobby::ShowTab(int idx, bool sound) {
    RefreshMain();
    engine::Transform* parent = uiMainParent.get();
    if (parent && idx >= 0 && idx < parent->childCount()) {
        engine::SceneObject* tab = parent->GetChild(idx)->sceneObject();
        // A tab with a UIBase goes through Show, so its own override runs; a plain object is just
        // activated.
        if (UIBase* screen = tab->GetComponent<UIBase>()) {
            screen->Show(true);
        } else {
            tab->SetActive(true);
        }
    } else {
        engine::Debug::LogError("UILobby: no tab " + std::to_string(idx));
    }
    if (idx == 2 && sound)
        if (UIPilot* pilot = uiPilot.get()) pilot->PlayPilotSound();
    // Tab 2, the pilot tab, hides the header, and the side and bottom menus belong to tab 0 alone.
    // Tab 1, for example, has the header but neither menu.
    ui_support::SetShown(headerMenu.get(), idx != 2);
    ui_support::SetShown(sideMenu.get(), idx == 0);
    ui_support::SetShown(bottomMenu.get(), idx == 0);
    currentIdx = idx;
}

void UILobby::OnClickTab(int idx) {
    if (idx == currentIdx) return;
    ShowTab(idx, true);
}

// Skips the same-tab check of OnClickTab, so the pilot tab is shown anew even when it is current,
// and the caller decides about the sound.
void UILobby::OnClickPilotTab(bool sound) { ShowTab(2, sound); }

void UILobby::OnClickPilotBuildUp() { OnClickPilotBuildUp(""); }

void UILobby::OnClickPilotBuildUp(const std::string& pilotName) {
    Open(UIPilot_BuildUp::Create, "UIPilot_BuildUp", headerMenu.get(), uiPilot.get(), popupParent.get(), pilotName);
}

void UILobby::OnClickItemBuildUp() {
    // Open drops what a factory returns, but this page is kept in uiItem_BuildUp, so the factory
    // is tested here instead. Create may return none, which leaves the field empty.
    if (!UIItem_BuildUp::Create) {
        engine::Debug::LogError("UILobby: the screen UIItem_BuildUp is missing");
        return;
    }
    uiItem_BuildUp = UIItem_BuildUp::Create(headerMenu.get(), popupParent.get(), uiInventory.get());
}

void UILobby::OnClickOption() { Open(Shop::UIOption::Create, "UIOption"); }
void UILobby::OnClickBattery() { Open(UIBattery::Create, "UIBattery", this); }

void UILobby::OnClickGlobalBattle() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    if (player.user && player.CalculationUserLevel() >= kGlobalBattleLevel) {
        Open(UIGlobalBattle::Create, "UIGlobalBattle", this);
    } else {
        PushPopUpText(UITextTool::Get().GetUIText(Infos::UIText::GB_USERLEVEL_LOCK));
    }
}

void UILobby::OnClickDailyMission() { Open(UIDailyMission::Create, "UIDailyMission"); }
void UILobby::OnClickDailyReward() { Open(UIDailyReward::Create, "UIDailyReward", uiChapter.get()); }

void UILobby::OnClickNotice() {
    if (UIChapter* chapter = uiChapter.get()) chapter->HidePatchNote_NoticeIcon();
    UINotice::Create();
}

void UILobby::OnClickCurrencyButton() {
    if (engine::Transform* parent = popupParent.get()) {
        // The screens are collected before any is closed, because closing may remove children. If
        // child 0 went during an index walk, child 1 would move to 0 and be skipped. Each Ref is
        // tested again in case closing one screen took another with it.
        std::vector<engine::Ref<UIBase>> screens;
        for (int i = 0; i < parent->childCount(); ++i)
            if (UIBase* screen = parent->GetChild(i)->sceneObject()->GetComponent<UIBase>()) screens.emplace_back(screen);
        for (const engine::Ref<UIBase>& screen : screens)
            if (screen) screen->Close();
    }
    ui_support::SetShown(headerMenu.get(), true);
}

void UILobby::RetainEffect(UIRetain::RetainType type, engine::Transform* start, int count) {
    // The raw pointer becomes a Ref here because the routine goes on after this call returns.
    StartRoutine(RetainEffectRoutine(type, engine::Ref<engine::Transform>(start), count), "RetainEffectRoutine");
}

engine::Routine UILobby::RetainEffectRoutine(UIRetain::RetainType type, engine::Ref<engine::Transform> start,
                                             int count) {
    // Points into retainInfos and is used only before the first wait; the animation and target are
    // copied out, so later changes to the list do no harm. The first entry of the type wins, and
    // without one nothing is created.
    const RetainInfo* info = nullptr;
    for (const RetainInfo& entry : retainInfos)
        if (entry.retainType == type) {
            info = &entry;
            break;
        }
    if (!info) co_return;
    engine::Ref<engine::Animation> animation = info->retainAni;
    engine::Ref<engine::Transform> target = info->retainTarget;
    for (int i = 0; i < count; ++i) {
        // The start object can disappear during a wait, so it is tested before each piece reads
        // its position.
        if (!start) co_return;
        UIRetain::Create_UI(type, GetCanvas(), start->position(), target.get(), [animation] {
            if (!animation) return;
            // Stopping first makes the clip start again even if a previous piece's play is still
            // running.
            animation->Stop();
            animation->Play();
        });
        // Spreads the pieces out: ten of them have nine gaps, so the last follows the first by at
        // least 0.09 s.
        co_await engine::WaitForSeconds(engine::Random::Game().Range(0.01f, 0.015f));
    }
}
