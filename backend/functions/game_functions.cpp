#include "backend/functions/game_functions.h"

#include <filesystem>

#include "backend/functions/account_functions.h"
#include "backend/functions/item_functions.h"
#include "backend/functions/mail_functions.h"
#include "backend/functions/purchase_functions.h"
#include "engine/core/log.h"

namespace backend {

std::string DefaultTablesFolder(const std::string& contentFolder) {
    return (std::filesystem::path(contentFolder) / ".." / "bundles" / "local" / "Datas" / "Local")
        .lexically_normal()
        .string();
}

void RegisterGameFunctions(ServerFunctionRegistry& registry, const std::string& contentFolder,
                           const std::string& tablesFolder) {
    // A content folder without the game's rules serves the generic operations only; every game function
    // then answers with a function error naming it.
    const auto rules = std::filesystem::path(contentFolder) / "rules";
    if (!std::filesystem::exists(rules / "account.json")) {
        engine::Debug::LogWarning(
            "Backend: " + contentFolder +
            " has no rules/account.json; the account's server functions are not served");
        return;
    }
    RegisterAccountFunctions(registry, LoadAccountRules(contentFolder));
    RegisterMailFunctions(registry);
    if (!std::filesystem::exists(rules / "grants.json")) {
        engine::Debug::LogWarning(
            "Backend: " + contentFolder +
            " has no rules/grants.json; the inventory's server functions are not served");
        return;
    }
    const std::string tables = tablesFolder.empty() ? DefaultTablesFolder(contentFolder) : tablesFolder;
    if (tablesFolder.empty() && !std::filesystem::exists(tables)) {
        engine::Debug::LogError(
            "Backend: no game tables at " + tables +
            "; the inventory's server functions are not served (give the folder with --tables)");
        return;
    }
    ItemTable table = LoadItemTable(tables);
    GrantRules grants = LoadGrantRules(contentFolder, table);
    RegisterPurchaseFunctions(registry, table);
    RegisterItemFunctions(registry, std::move(grants), std::move(table));
}

}  // namespace backend
