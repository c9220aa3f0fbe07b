/*
 * Registers the game's server functions on one registry in stages, each stage depending on which
 * rule files and tables lie under the content folder. An absent account.json ends the registration
 * at once; an absent grants.json or default tables folder ends it after the account, deletion,
 * daily and mail groups. Further on, an absent file costs only its own group and a warning. The
 * item table, part tables and random source are loaded once here and handed to the groups through
 * shared pointers.
 */
#include "backend/functions/game_functions.h"

#include <filesystem>
#include <random>

#include "backend/functions/account_functions.h"
#include "backend/functions/achievement_functions.h"
#include "backend/functions/daily_functions.h"
#include "backend/functions/deletion_functions.h"
#include "backend/functions/dispatch_functions.h"
#include "backend/functions/gacha_functions.h"
#include "backend/functions/item_functions.h"
#include "backend/functions/mail_functions.h"
#include "backend/functions/part_functions.h"
#include "backend/functions/pilot_functions.h"
#include "backend/functions/purchase_functions.h"
#include "backend/service/game_rules.h"
#include "engine/core/log.h"

namespace backend {

// The ".." is resolved in the text alone, without touching the disk, so the result may name a
// folder that does not exist: "content/backend" gives "content/bundles/local/Datas/Local".
std::string DefaultTablesFolder(const std::string& contentFolder) {
    return (std::filesystem::path(contentFolder) / ".." / "bundles" / "local" / "Datas" / "Local")
        .lexically_normal()
        .string();
}

void RegisterGameFunctions(ServerFunctionRegistry& registry, const std::string& contentFolder,
                           const std::string& tablesFolder, std::shared_ptr<DrawRandom> random) {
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
    RegisterDeletionFunctions(registry);
    // Stays empty without daily.json; registerRewards tests it, so the mail functions are
    // registered either way.
    std::optional<DailyRules> daily;
    if (RulesFile::Exists(contentFolder, "daily.json")) {
        daily = LoadDailyRules(contentFolder);
    } else {
        engine::Debug::LogWarning("Backend: " + contentFolder +
                                  " has no rules/daily.json; the day's start and the daily missions are not served");
    }
    // What needs no item table is served whatever follows; the rest once the tables are read.
    const auto registerRewards = [&](const RewardSource& rewards) {
        if (daily) RegisterDailyFunctions(registry, *daily, rewards);
        std::vector<ScheduledMail> mails;
        // Scheduled mails are read against the item table, so without one the list stays empty
        // while the mail functions are still registered.
        if (rewards.items && RulesFile::Exists(contentFolder, "mail.json"))
            mails = LoadMailRules(contentFolder, *rewards.items);
        RegisterMailFunctions(registry, std::move(mails), rewards);
    };
    if (!std::filesystem::exists(rules / "grants.json")) {
        engine::Debug::LogWarning(
            "Backend: " + contentFolder +
            " has no rules/grants.json; the inventory's server functions are not served");
        registerRewards({});
        return;
    }
    const std::string tables = tablesFolder.empty() ? DefaultTablesFolder(contentFolder) : tablesFolder;
    // Only the default folder is tested here. A folder named by the caller goes straight to
    // LoadItemTable, which throws when a table cannot be read, so a wrong path stops the start
    // instead of quietly dropping the inventory.
    if (tablesFolder.empty() && !std::filesystem::exists(tables)) {
        engine::Debug::LogError(
            "Backend: no game tables at " + tables +
            "; the inventory's server functions are not served (give the folder with --tables)");
        registerRewards({});
        return;
    }
    // The table comes first because LoadGrantRules checks the starter kits against its parts and
    // pilots.
    ItemTable table = LoadItemTable(tables);
    GrantRules grants = LoadGrantRules(contentFolder, table);
    // This is a copy: the local table is still passed to the purchase functions and moved into the
    // item functions at the end.
    const auto shared = std::make_shared<const ItemTable>(table);
    const auto parts = std::make_shared<const PartTables>(LoadPartTables(tables));
    // One random source for the service: the gacha's draws and every new part's options.
    if (!random) random = std::make_shared<DrawRandom>(std::random_device{}());
    registerRewards(RewardSource{shared, parts, random});
    RegisterAchievementFunctions(registry, shared);
    if (std::filesystem::exists(std::filesystem::path(tables) / "Time_Reward.json")) {
        RegisterDispatchFunctions(registry, LoadDispatchTable(tables), shared);
    } else {
        engine::Debug::LogWarning("Backend: no Time_Reward.json in " + tables + "; the dispatches are not served");
    }
    RegisterPurchaseFunctions(registry, table);
    RegisterPartFunctions(registry, shared, parts);
    RegisterPilotFunctions(registry, shared, parts);
    if (RulesFile::Exists(contentFolder, "gacha.json")) {
        RegisterGachaFunctions(registry, LoadGachaRules(contentFolder), shared, parts, random);
    } else {
        engine::Debug::LogWarning("Backend: " + contentFolder + " has no rules/gacha.json; the gacha is not served");
    }
    // Stays last, since the moves empty the grant rules and the local table that the purchase
    // registration above still reads.
    RegisterItemFunctions(registry, std::move(grants), std::move(table));
}

}  // namespace backend
