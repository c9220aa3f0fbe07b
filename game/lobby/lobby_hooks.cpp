/*
 * Connects the account's and the store's calls into the interface with the lobby's screens. The
 * hooks that act on a lobby do nothing when there is none, while a nickname or level-up screen
 * that cannot open is logged as an error.
 */
#include "game/lobby/lobby_hooks.h"

#include "engine/core/log.h"
#include "game/lobby/ui_chapter.h"
#include "game/lobby/ui_lobby.h"
#include "game/lobby/ui_select_nick_name.h"
#include "game/lobby/ui_user_level_popup.h"
#include "game/services/iap_mgr.h"
#include "game/ui/ui_popup.h"

namespace Lobby {

void InstallAccountHooks(Infos::PlayerInfo::Hooks& hooks) {
    hooks.CreateError = [] { UIPopUp::CreateError(); };
    hooks.SelectNickName = [](Infos::User* user, Infos::PlayerInfo::Action after) {
        if (!UISelectNickName::Create(user, std::move(after)))
            engine::Debug::LogError("UpdateUserData: the nickname screen could not open");
    };
    hooks.RefreshResourcesTab = [](UILobby* lobby) {
        if (lobby) lobby->RefreshResourcesTab();
    };
    hooks.RefreshGlobalBattleIcon = [](UILobby* lobby) {
        if (lobby) lobby->RefreshGlobalBattleIcon();
    };
    hooks.CreateUserLevelPopUp = [](int cores, UILobby* lobby) {
        if (UIUserLevelPopUp::Create) {
            UIUserLevelPopUp::Create(cores, lobby);
        } else {
            engine::Debug::LogError("UIUserLevelPopUp is missing");
        }
    };
    hooks.CheckNoticeMail = [] {
        // This hook is given no lobby, so the account's current one is read at the moment of the
        // call.
        UILobby* lobby = Infos::PlayerInfo::Get().LobbyUI;
        if (UIChapter* chapter = lobby ? lobby->uiChapter.get() : nullptr) chapter->CheckNoticeMail();
    };
    // Goes into IAPMgr's own hooks, not the table passed in, so it applies whichever table is
    // being filled.
    IAPMgr::hooks.SetLoadingPanel = [](UILobby* lobby, bool isOn) {
        if (lobby) lobby->SetLoadingPanel(isOn);
    };
}

}  // namespace Lobby
