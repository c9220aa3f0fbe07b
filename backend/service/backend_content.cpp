/*
 * Builds the backend's whole content in memory from a folder of JSON and text files and refuses to
 * finish on the first problem it finds. LoadBackendContent drives the work: settings come first,
 * then catalogues, then stores, and this order matters because stores fall back on the default
 * catalogue version and are checked against catalogues already loaded. The loaders fill one shared
 * BackendContent and report errors through Fail, which throws, so a caller gets complete content
 * or an exception. The lookup methods at the end then answer queries with pointers or references
 * into that content, without copying.
 */
#include "backend/service/backend_content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "backend/service/validation.h"

namespace backend {
namespace fs = std::filesystem;
namespace {

// Being noreturn lets callers go on to dereference an iterator or pointer right after a failed
// check, with no else branch.
[[noreturn]] void Fail(const fs::path& file, const std::string& problem) {
    throw std::runtime_error("backend content " + file.string() + ": " + problem);
}

std::string ReadFile(const fs::path& file) {
    // Binary mode keeps the bytes as they are on disk, so a Windows line end arrives as "\r\n" and
    // the game data loader has to strip both characters.
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json ReadJson(const fs::path& file) {
    // The false argument turns parse exceptions off; a syntax error then yields a discarded value,
    // which lets the message name the file.
    auto json = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (json.is_discarded()) Fail(file, "is not valid JSON");
    if (!json.is_object()) Fail(file, "must hold a JSON object");
    return json;
}

// A missing key gives the fallback, but a key that is present must be valid: null, "5" and 5.0 all
// fail rather than fall back.
int64_t Whole(const fs::path& file, const nlohmann::json& object, const char* key, int64_t fallback) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    // The sign test also catches overflow: an unsigned value above the int64_t maximum converts to
    // a negative number and is refused.
    if (!found->is_number_integer() || found->get<int64_t>() < 0) {
        Fail(file, std::string("\"") + key + "\" must be a whole number, 0 or more");
    }
    return found->get<int64_t>();
}

// `required` only demands that the key is there; an empty text still passes, so callers that need
// content test for it themselves. An optional key that is present must still hold a text.
std::string Text(const fs::path& file, const nlohmann::json& object, const char* key, bool required) {
    const auto found = object.find(key);
    if (found == object.end() && !required) return {};
    if (found == object.end() || !found->is_string())
        Fail(file, std::string("\"") + key + "\" must be a text");
    return found->get<std::string>();
}

// A missing key gives an empty map. An amount of 0 is kept as an entry, which lets callers tell
// "costs 0" from "no amount given".
std::map<std::string, int64_t> Amounts(const fs::path& file, const nlohmann::json& object, const char* key) {
    std::map<std::string, int64_t> amounts;
    const auto found = object.find(key);
    if (found == object.end()) return amounts;
    if (!found->is_object()) Fail(file, std::string("\"") + key + "\" must be an object of currency amounts");
    for (const auto& [code, amount] : found->items()) {
        if (!IsCurrencyCode(code)) Fail(file, "unknown currency code \"" + code + "\"");
        if (!amount.is_number_integer() || amount.get<int64_t>() < 0) {
            Fail(file, "the amount of \"" + code + "\" must be a whole number, 0 or more");
        }
        amounts[code] = amount.get<int64_t>();
    }
    return amounts;
}

void LoadSettings(const fs::path& file, BackendContent& content) {
    const auto json = ReadJson(file);
    content.DefaultCatalogVersion = Text(file, json, "DefaultCatalogVersion", false);
    if (content.DefaultCatalogVersion.empty()) content.DefaultCatalogVersion = kDefaultCatalogVersion;
    // The current value is passed as the fallback, so a setting left out of the file keeps the
    // default it had. The quotas below work the same way.
    content.SessionLifetimeSeconds =
        Whole(file, json, "SessionLifetimeSeconds", content.SessionLifetimeSeconds);
    // Whole accepts 0, so the stricter bound for this setting is enforced here.
    if (content.SessionLifetimeSeconds == 0) Fail(file, "\"SessionLifetimeSeconds\" must be above 0");
    if (const auto quotas = json.find("Quotas"); quotas != json.end()) {
        if (!quotas->is_object()) Fail(file, "\"Quotas\" must be an object");
        Quotas& quota = content.Quota;
        quota.EventsPerPlayerPerDay =
            Whole(file, *quotas, "EventsPerPlayerPerDay", quota.EventsPerPlayerPerDay);
        quota.EventBytesPerPlayerPerDay =
            Whole(file, *quotas, "EventBytesPerPlayerPerDay", quota.EventBytesPerPlayerPerDay);
        quota.PlayerDataKeysPerPlayer =
            Whole(file, *quotas, "PlayerDataKeysPerPlayer", quota.PlayerDataKeysPerPlayer);
        quota.PlayerDataBytesPerPlayer =
            Whole(file, *quotas, "PlayerDataBytesPerPlayer", quota.PlayerDataBytesPerPlayer);
        quota.AccountsPerAddressPerMinute =
            Whole(file, *quotas, "AccountsPerAddressPerMinute", quota.AccountsPerAddressPerMinute);
    }
    // Gives the known currencies a default rule before the file is consulted, so they have an
    // entry even when "Currencies" is missing or names only some of them.
    for (const auto code : kCurrencyCodes) content.Currencies[std::string(code)] = CurrencyRule{};
    const auto currencies = json.find("Currencies");
    if (currencies == json.end()) return;
    if (!currencies->is_object()) Fail(file, "\"Currencies\" must be an object keyed by currency code");
    for (const auto& [code, rule] : currencies->items()) {
        if (!IsCurrencyCode(code)) Fail(file, "unknown currency code \"" + code + "\"");
        if (!rule.is_object()) Fail(file, "the rule of \"" + code + "\" must be an object");
        CurrencyRule& target = content.Currencies[code];
        // Here the fallback is 0, so a rule that leaves out a field gets 0 for it.
        target.InitialBalance = Whole(file, rule, "InitialBalance", 0);
        target.RechargeSeconds = Whole(file, rule, "RechargeSeconds", 0);
        target.RechargeMax = Whole(file, rule, "RechargeMax", 0);
        if (target.Recharges() && target.RechargeMax == 0) {
            Fail(file, "\"" + code + "\" recharges and so needs a \"RechargeMax\" above 0");
        }
    }
}

void LoadCatalog(const fs::path& file, BackendContent& content) {
    const auto json = ReadJson(file);
    Catalog catalog;
    catalog.CatalogVersion = Text(file, json, "CatalogVersion", true);
    const auto items = json.find("Items");
    if (items == json.end() || !items->is_array()) Fail(file, "\"Items\" must be a list");
    // Local to one file: an ItemId may not repeat within a catalogue, but two catalogue versions
    // can both list it.
    std::set<std::string> seen;
    for (const auto& entry : *items) {
        if (!entry.is_object()) Fail(file, "every catalogue item must be an object");
        CatalogItem item;
        item.ItemId = Text(file, entry, "ItemId", true);
        item.ItemClass = Text(file, entry, "ItemClass", true);
        item.DisplayName = Text(file, entry, "DisplayName", false);
        item.CustomData = Text(file, entry, "CustomData", false);
        item.BundledCurrencies = Amounts(file, entry, "BundledCurrencies");
        // Text guarantees that both keys exist but lets "" through, so emptiness is checked
        // separately.
        if (item.ItemId.empty() || item.ItemClass.empty())
            Fail(file, "an item needs an ItemId and an ItemClass");
        if (!seen.insert(item.ItemId).second) Fail(file, "item \"" + item.ItemId + "\" is listed twice");
        catalog.Items.push_back(std::move(item));
    }
    // The key is copied before the catalogue is moved, since a pair initialises its first member
    // before its second. On a duplicate version emplace inserts nothing and reports false; the
    // catalogue may already be moved from by then, so the message doesn't read it.
    if (!content.Catalogs.emplace(catalog.CatalogVersion, std::move(catalog)).second) {
        Fail(file, "repeats a catalogue version");
    }
}

// Needs the settings and the catalogues in `content` already; a store loaded before its catalogue
// would be refused as naming one that doesn't exist.
void LoadStore(const fs::path& file, BackendContent& content) {
    const auto json = ReadJson(file);
    Store store;
    store.StoreId = Text(file, json, "StoreId", true);
    store.CatalogVersion = Text(file, json, "CatalogVersion", false);
    if (store.CatalogVersion.empty()) store.CatalogVersion = content.DefaultCatalogVersion;
    const Catalog* catalog = content.FindCatalog(store.CatalogVersion);
    if (!catalog) Fail(file, "names the catalogue \"" + store.CatalogVersion + "\", which does not exist");
    const auto items = json.find("Items");
    if (items == json.end() || !items->is_array()) Fail(file, "\"Items\" must be a list");
    for (const auto& entry : *items) {
        if (!entry.is_object()) Fail(file, "every store item must be an object");
        StoreItem item;
        item.ItemId = Text(file, entry, "ItemId", true);
        item.VirtualCurrencyPrices = Amounts(file, entry, "VirtualCurrencyPrices");
        if (!catalog->Find(item.ItemId)) Fail(file, "item \"" + item.ItemId + "\" is not in the catalogue");
        // Empty means that no currency is named at all. A price of 0 in some currency is an entry
        // and passes.
        if (item.VirtualCurrencyPrices.empty()) Fail(file, "item \"" + item.ItemId + "\" has no price");
        store.Items.push_back(std::move(item));
    }
    if (!content.Stores.emplace(store.StoreId, std::move(store)).second) Fail(file, "repeats a store id");
}

// Lists regular files directly in the folder, without descending into subfolders. The extension
// must match exactly, including case. A missing folder gives an empty list, which makes the
// catalogue, store and game data folders optional.
std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes loading repeatable, so of two
    // files with the same id it is consistently the later path that is reported.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Scans in order for an exact match and returns null when there is none. The pointer refers into
// Items, so it stays valid only while that list is unchanged.
const CatalogItem* Catalog::Find(std::string_view itemId) const {
    for (const auto& item : Items) {
        if (item.ItemId == itemId) return &item;
    }
    return nullptr;
}

const StoreItem* Store::Find(std::string_view itemId) const {
    for (const auto& item : Items) {
        if (item.ItemId == itemId) return &item;
    }
    return nullptr;
}

// Returns null for an unknown version; an empty version is looked up as it stands, not replaced by
// the default.
const Catalog* BackendContent::FindCatalog(std::string_view version) const {
    const auto found = Catalogs.find(std::string(version));
    return found == Catalogs.end() ? nullptr : &found->second;
}

const Store* BackendContent::FindStore(std::string_view storeId) const {
    const auto found = Stores.find(std::string(storeId));
    return found == Stores.end() ? nullptr : &found->second;
}

// Never fails: an unknown code gets a shared default rule. That rule is static so that the
// returned reference outlives the call.
const CurrencyRule& BackendContent::Currency(std::string_view code) const {
    static const CurrencyRule kNone;
    const auto found = Currencies.find(std::string(code));
    return found == Currencies.end() ? kNone : found->second;
}

BackendContent LoadBackendContent(const std::string& folderText) {
    const fs::path folder(folderText);
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("backend content folder \"" + folderText + "\" does not exist");
    }
    BackendContent content;
    LoadSettings(folder / "settings.json", content);
    for (const auto& file : FilesIn(folder / "catalogs", ".json")) LoadCatalog(file, content);
    for (const auto& file : FilesIn(folder / "stores", ".json")) LoadStore(file, content);
    for (const auto& file : FilesIn(folder / "game_data", ".txt")) {
        std::string value = ReadFile(file);
        // Editors end files with a newline; it is not part of the value.
        if (!value.empty() && value.back() == '\n') value.pop_back();
        // Runs even if no '\n' was removed. One line end at most goes: "hi\r\n" becomes "hi",
        // while "hi\n\n" keeps its first newline.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (!IsValidUtf8(value)) Fail(file, "is not valid UTF-8");
        // The key is the file name without its last extension, so "news.en.txt" is stored under
        // "news.en".
        content.GameData[file.stem().string()] = std::move(value);
    }
    content.Limits = LoadEconomyLimits(folderText);
    return content;
}

}  // namespace backend
