#pragma once
// "DeleteAccount": the player's account and everything that names it leave the backend. README.md in this
// folder describes it.
#include "backend/service/server_functions.h"

namespace backend {

void RegisterDeletionFunctions(ServerFunctionRegistry& registry);

}  // namespace backend
