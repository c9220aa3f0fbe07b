#pragma once
// The account's keys as the backend keeps them (player data and read-only data, each a map of texts),
// read into the account record. Both are outside input: a key that is missing or does not read keeps the
// record's default with a warning naming it, so a damaged account still starts.
#include "backend/protocol/records.h"
#include "game/account/user.h"

namespace Infos {

void ReadPlayerDataKeys(const backend::StringMap& data, User& record);
void ReadReadOnlyKeys(const backend::StringMap& data, User& record);

}  // namespace Infos
