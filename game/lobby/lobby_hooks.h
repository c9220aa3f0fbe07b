#pragma once
// Points the account's calls into screens at the lobby's real screens (PlayerInfo::DefaultHooks runs
// this); tests replace single hooks afterwards.
#include "game/account/player_info.h"

namespace Lobby {

void InstallAccountHooks(Infos::PlayerInfo::Hooks& hooks);

}  // namespace Lobby
