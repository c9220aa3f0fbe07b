#include "backend/functions/game_functions.h"

#include <filesystem>

#include "backend/functions/account_functions.h"
#include "engine/core/log.h"

namespace backend {

void RegisterGameFunctions(ServerFunctionRegistry& registry, const std::string& contentFolder) {
    // A content folder without the game's rules serves the generic operations only; every game function
    // then answers with a function error naming it.
    if (!std::filesystem::exists(std::filesystem::path(contentFolder) / "rules" / "account.json")) {
        engine::Debug::LogWarning(
            "Backend: " + contentFolder +
            " has no rules/account.json; the account's server functions are not served");
        return;
    }
    RegisterAccountFunctions(registry, LoadAccountRules(contentFolder));
}

}  // namespace backend
