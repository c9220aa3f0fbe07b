#pragma once
// Every server function of the game, registered on a service with the rules read from its content
// folder. Both the in-process backend and korvane-server call this once they have a service.
#include <string>

#include "backend/service/server_functions.h"

namespace backend {

// Without rules/account.json the account's functions are left out (logged); a malformed rule file throws
// std::runtime_error naming it.
void RegisterGameFunctions(ServerFunctionRegistry& registry, const std::string& contentFolder);

}  // namespace backend
