#pragma once
// Every server function of the game, registered on a service with the rules read from its content
// folder. Both the in-process backend and korvane-server call this once they have a service.
#include <memory>
#include <string>

#include "backend/service/server_functions.h"

namespace backend {

class DrawRandom;

// Where the game's tables lie for a content folder when nothing else is said: the shipped bundle "local"
// beside it (<contentFolder>/../bundles/local/Datas/Local).
std::string DefaultTablesFolder(const std::string& contentFolder);

// Without rules/account.json the account's functions are left out (logged), and without rules/grants.json
// the inventory's; a malformed rule file or game table throws std::runtime_error naming it. The inventory's
// functions read the game's item tables from `tablesFolder` (DefaultTablesFolder when empty). `random` is
// the service's random source for gacha draws and new parts' options (a seeded one in tests); without it one
// is seeded from the system's entropy.
void RegisterGameFunctions(ServerFunctionRegistry& registry, const std::string& contentFolder,
                           const std::string& tablesFolder = {}, std::shared_ptr<DrawRandom> random = nullptr);

}  // namespace backend
