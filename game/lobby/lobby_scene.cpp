/*
 * Runs the lobby's start-up as a chain of popups, where each step starts the next. OnStart reaches
 * LobbyPopupProgress directly or through the rename screen's callback, and that reaches
 * ShowShopPopup at once, or after the player declines a saved run. The callbacks outlive the call
 * that made them, so they hold a Ref to the scene and test it before use. The player record is
 * fetched again in each step, because it may be missing.
 */
#include "game/lobby/lobby_scene.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/account/player_info.h"
#include "game/framework/game_manager.h"
#include "game/lobby/ui_lobby.h"
#include "game/lobby/ui_select_nick_name.h"
#include "game/lobby/ui_user_level_popup.h"
#include "game/services/iap_mgr.h"
#include "game/shop/gacha_main.h"
#include "game/shop/ui_shop.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

namespace {

using Infos::PlayerInfo;
using Managers::PlayType;

constexpr const char* kSignUpPackage = "high_growth_package";

// The chapter's stage count; none without a table row.
std::optional<int> MaxStageOf(int chapter) {
    const Infos::ChapterInfo* table = PlayerInfo::Get().ChapterInfo.get();
    // Chapters count from 1 and rows from 0: with 7 rows, chapter 7 reads row 6, while chapters 0
    // and 8 give nothing.
    if (!table || chapter < 1 || chapter > static_cast<int>(table->chapters.size())) return std::nullopt;
    return table->chapters[static_cast<size_t>(chapter - 1)].maxStage;
}

// Why a saved run cannot be resumed, or "" when it can.
std::string WhyNotResumable(const QuitGameInfo& run) {
    if (run.PlayType != PlayType::BasicNormalMode && run.PlayType != PlayType::BasicHardMode)
        return "its play type is not a chapter mode";
    const std::optional<int> maxStage = MaxStageOf(run.Chapter);
    if (!maxStage) return "chapter " + std::to_string(run.Chapter) + " has no row in the chapter table";
    // Both ends are allowed: with 20 stages, 1 and 20 can be resumed, 0 and 21 cannot. The lower
    // bound also keeps the Stage - 1 passed on resuming from going negative.
    if (run.Stage < 1 || run.Stage > *maxStage)
        return "stage " + std::to_string(run.Stage) + " is outside 1 to " + std::to_string(*maxStage);
    return "";
}

}  // namespace

void LobbyScene::DeclareFields(engine::FieldTable<LobbyScene>& f) {
    f.Add("mainCamera", &LobbyScene::mainCamera)
        .Add("light", &LobbyScene::light)
        .Add("lobbyCanvas", &LobbyScene::lobbyCanvas)
        .Add("lobbyObject", &LobbyScene::lobbyObject)
        .Add("playerCamara", &LobbyScene::playerCamara)
        .Add("gacha", &LobbyScene::gacha)
        .Add("debugCreateItem", &LobbyScene::debugCreateItem)
        .Add("uiLobby", &LobbyScene::uiLobby);
}

void LobbyScene::OnStart() {
    // The interface root stands beside this object in the scene, so it is found by name.
    if (!lobbyCanvas)
        if (engine::SceneObject* object = engine::SceneObject::Find("Canvas")) lobbyCanvas = object->GetComponent<engine::Canvas>();
    // Must be settled before ShowUIUserLevelUp below, which hands this reference to the account.
    if (!uiLobby)
        if (engine::SceneObject* object = engine::SceneObject::Find("UILobby")) uiLobby = object->GetComponent<UILobby>();
    PlayerInfo& player = PlayerInfo::Get();
    player.GetServerTime();
    ShowUIUserLevelUp();
    if (IAPMgr* store = player.iapManager.get(); store && !store->IsInitialized()) store->RefreshIAPItems();
    Infos::User* record = player.user.get();
    if (record && record->IsReName) {
        engine::Ref<LobbyScene> self(this);
        // Once the rename screen is open, start-up stops here and goes on from its callback. If
        // the screen cannot open, the code falls through to the same step, so the player still
        // gets the remaining popups.
        if (UISelectNickName::Create_ReName(record, [self] {
                if (self) self->LobbyPopupProgress();
            }))
            return;
        engine::Debug::LogError("LobbyScene: the rename screen could not open");
    }
    LobbyPopupProgress();
}

void LobbyScene::ShowUIUserLevelUp() { PlayerInfo::Get().AfterLevelUp(uiLobby.get(), -1); }

// The local copy goes only if there is a record, but the empty value is sent to the backend either
// way.
void LobbyScene::DiscardQuitGame() {
    PlayerInfo& player = PlayerInfo::Get();
    if (player.user) player.user->QuitGame.reset();
    player.UpdateUserTitleData({{std::string(Infos::PlayerDataKey::QuitGame), ""}});
}

void LobbyScene::LobbyPopupProgress() {
    Infos::User* record = PlayerInfo::Get().user.get();
    if (!record || !record->QuitGame) {
        ShowShopPopup();
        return;
    }
    if (const std::string why = WhyNotResumable(*record->QuitGame); !why.empty()) {
        engine::Debug::LogError("LobbyScene: the saved run is discarded: " + why);
        DiscardQuitGame();
        ShowShopPopup();
        return;
    }
    UITextTool& texts = UITextTool::Get();
    engine::Ref<LobbyScene> self(this);
    // Resuming leaves the sign-up offer due: it would open over the loading battle unseen.
    Action resume = [self] {
        // Looked up again when the button is pressed, as the record or its run may have gone while
        // the popup was open.
        Infos::User* user = PlayerInfo::Get().user.get();
        if (!user || !user->QuitGame) return;
        // A copy, because DiscardQuitGame empties the record's own run right after the load is
        // requested.
        const QuitGameInfo run = *user->QuitGame;
        // The saved stage counts from 1 and LoadChapter from 0, so a run saved at stage 5 passes
        // 4; a fresh entry from the chapter screen passes 0.
        Managers::GameManager::GetManager()->LoadChapter(run.Chapter, run.Stage - 1, MaxStageOf(run.Chapter).value_or(0),
                                                         run.PlayType, run);
        if (self) self->DiscardQuitGame();
    };
    Action discard = [self] {
        if (!self) return;
        self->DiscardQuitGame();
        self->ShowShopPopup();
    };
    UIPopUp::Create(texts.GetUIText(Infos::UIText::QUIT_GAME_AND_1), texts.GetUIText(Infos::UIText::QUIT_GAME_AND_2),
                    texts.GetUIText(Infos::UIText::QUIT_GAME_AND_3), std::move(resume), std::move(discard));
}

// Does nothing when there is no record, the package is already owned or the offer is no longer
// due.
void LobbyScene::ShowShopPopup() {
    PlayerInfo& player = PlayerInfo::Get();
    Infos::User* record = player.user.get();
    if (!record || player.HasPackageCheck(kSignUpPackage) || !record->IsShowPopup) return;
    UILobby* lobby = uiLobby.get();
    UIShop_Popup_Sign* offer = lobby ? lobby->uiShop_Popup_Sign.get() : nullptr;
    if (!offer) {
        engine::Debug::LogError("LobbyScene: the sign-up offer is missing");
        return;
    }
    offer->OnPopUp(record->ClearInfo.ClearNormalChapter);
    // Cleared only once the offer has been opened; the early return above leaves it due when the
    // offer is missing.
    record->IsShowPopup = false;
    player.UpdateUserTitleData({{"IsShowPopup", "1"}});
}

void LobbyScene::OnUpdate() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        UITextTool& texts = UITextTool::Get();
        UIPopUp::Create(texts.GetUIText(Infos::UIText::QUIT_1), texts.GetUIText(Infos::UIText::QUIT_2), "",
                        [] { engine::Application::Quit(); }, {});
    }
    const PlayerInfo* player = PlayerInfo::instance.get();
    if (!isErrorPopup && player && player->backendClient && !player->backendClient->IsSignedIn()) {
        // Set before the popup opens: this test runs every frame and would otherwise stack a new
        // popup each time.
        isErrorPopup = true;
        UIPopUp::CreateError();
    }
}

void LobbyScene::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) return;
    if (PlayerInfo* player = PlayerInfo::instance.get()) player->GetServerTime();
}

// Leaves lobbyObject alone; only these four are switched.
void LobbyScene::SetLobbyObject(bool flag) {
    ui_support::SetShown(mainCamera.get(), flag);
    ui_support::SetShown(light.get(), flag);
    ui_support::SetShown(lobbyCanvas.get(), flag);
    ui_support::SetShown(playerCamara.get(), flag);
}

void LobbyScene::OnClickGacha(const std::vector<std::shared_ptr<Infos::Item>>& items,
                              const backend::StoreItem* storeItem, Action after, Action rebuy) {
    engine::Ref<LobbyScene> self(this);
    // The caller's action runs first and even if the scene is gone by then. The loading panel is
    // turned off before the lobby's canvas is hidden.
    Action step = [self, after = std::move(after)] {
        if (after) after();
        if (!self) return;
        if (UILobby* lobby = self->uiLobby.get()) lobby->SetLoadingPanel(false);
        self->SetLobbyObject(false);
    };
    if (Gacha_Main* show = gacha.get()) {
        show->Show(items, storeItem, std::move(step), std::move(rebuy));
    } else {
        engine::Debug::LogError("LobbyScene: the part draw's show is missing");
    }
}

void LobbyScene::ShowUIUserLevelPopup(int cores) {
    // Create is a replaceable callable and may be unset, so it is tested before the call.
    if (UIUserLevelPopUp::Create) {
        UIUserLevelPopUp::Create(cores, uiLobby.get());
    } else {
        engine::Debug::LogError("LobbyScene: the level-up popup is missing");
    }
}
