/*
 * Sells products from local files, with one in-memory state and two small JSON files for what must
 * outlive the process. Initialize has to succeed first; InitiatePurchase then sets the pending
 * product, and Finish turns it into a failure or into a recorded, signed completion. New, still
 * pending and restored purchases all go through Complete, so each carries a receipt. Handlers are
 * called only from work posted to the main-thread queue.
 */
#include "platform/store/store.h"

#include <fstream>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/crypto/crypto.h"
#include "platform/game_services/local_auth_code.h"
#include "platform/platform_settings.h"
#include "platform/store/store_receipt.h"

namespace platform {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct State {
    bool initialized = false;
    std::vector<Product> products;
    PurchaseHandlers handlers;
    std::optional<Product> pending;  // waiting for the player's confirmation
    std::string secret;              // signs the receipts
};

State& Current() {
    static State state;
    return state;
}

void OnMainThread(std::function<void()> work) {
    engine::MainThreadQueue::Main().Post(std::move(work));
}

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// Pads the cents to two digits: 1205 gives 12 and "5", so "$12.05". Needs a price that is not
// negative, which SoldProducts checks before calling.
std::string FormatPrice(int64_t cents) {
    const std::string fraction = std::to_string(cents % 100);
    return "$" + std::to_string(cents / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction;
}

// The products of `wanted` the desktop store sells: in the catalogue and priced. Throws std::runtime_error
// when the files cannot be read.
std::vector<Product> SoldProducts(const std::vector<ProductDefinition>& wanted) {
    const fs::path content = Settings().contentFolder;
    const json catalogue = ReadJson(content / "backend" / "catalogs" / "ver_0.1.json");
    const json prices = ReadJson(content / "platform" / "store_prices.json");
    std::map<std::string, std::string> titles;
    // A missing "Items" or "ItemId" makes at() throw, which Initialize turns into a failed start;
    // a missing "DisplayName" only leaves the title empty.
    for (const json& item : catalogue.at("Items")) {
        titles[item.at("ItemId").get<std::string>()] = item.value("DisplayName", "");
    }
    const std::string currency = prices.at("CurrencyCode").get<std::string>();
    const json& cents = prices.at("PricesInCents");
    std::vector<Product> sold;
    // The result follows the order of `wanted`, not that of the catalogue.
    for (const auto& definition : wanted) {
        const auto title = titles.find(definition.id);
        if (title == titles.end() || !cents.contains(definition.id)) continue;
        const int64_t price = cents.at(definition.id).get<int64_t>();
        if (price < 0) throw std::runtime_error("store_prices.json: a negative price for " + definition.id);
        sold.push_back(
            Product{definition.id, definition.type, title->second, FormatPrice(price), price, currency, ""});
    }
    return sold;
}

fs::path SubscriptionsFile() {
    return Settings().dataFolder / "store_purchases.json";
}

fs::path PendingFile() {
    return Settings().dataFolder / "store_pending.json";
}

// A kept list: transaction id -> product id (pending purchases), or product id -> transaction id
// (subscriptions).
std::map<std::string, std::string> ReadKept(const fs::path& file) {
    std::map<std::string, std::string> kept;
    // No file is the normal state before the first purchase, so it gives an empty list without a
    // log line.
    if (!fs::exists(file)) return kept;
    try {
        const json list = ReadJson(file);
        for (const auto& [key, value] : list.items()) kept[key] = value.get<std::string>();
    } catch (const std::exception& e) {
        engine::Debug::LogError("Store: " + file.filename().string() + " cannot be read: " + e.what());
    }
    return kept;
}

// Written beside the old file and renamed over it, so a crash keeps the old or the new list.
bool WriteKept(const fs::path& file, const std::map<std::string, std::string>& kept) {
    // Kept in the same folder as the target, so the rename stays within one file system.
    const fs::path temporary = file.string() + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json(kept).dump(2) << "\n";
        // Also catches a file that could not be opened, since the stream is then already in a
        // failed state. The old list stays in place, because the rename is skipped.
        if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(temporary, file, ec);
    if (ec) engine::Debug::LogError("Store: cannot write " + file.string() + ": " + ec.message());
    return !ec;
}

void Fail(const std::string& productId, PurchaseFailureReason reason) {
    // The handler is copied now, so a later Initialize or ResetForTests does not change who hears
    // of this failure.
    OnMainThread([handler = Current().handlers.onPurchaseFailed, productId, reason] {
        if (handler) handler(productId, reason);
    });
}

// `product` is a copy, so setting its transaction id leaves the entry in the product list without
// one. The receipt depends only on the secret and the two ids, so reporting a kept transaction
// again with the same secret gives the same receipt.
void Complete(Product product, const std::string& transactionId) {
    const std::string receipt = IssueStoreReceipt(Current().secret, transactionId, product.id);
    product.transactionId = transactionId;
    OnMainThread([handler = Current().handlers.onPurchaseCompleted, product, receipt] {
        if (handler) handler(product, receipt);
    });
}

// Ends the waiting purchase; `declined` is used only when `accepted` is false.
void Finish(bool accepted, PurchaseFailureReason declined) {
    State& state = Current();
    if (!state.pending) return;
    const Product product = *state.pending;
    // Cleared before the outcome is handled, so a second Confirm() finds nothing to finish and the
    // next purchase can start.
    state.pending.reset();
    if (!accepted) {
        Fail(product.id, declined);
        return;
    }
    // 16 bytes make 32 hex digits, the length CheckStoreReceipt demands.
    const std::string transactionId = engine::RandomHex(16);
    if (product.type == ProductType::Subscription) {
        auto kept = ReadKept(SubscriptionsFile());
        // Keyed by product, so buying a subscription again replaces its earlier transaction. The
        // pending list below is keyed by transaction, so two purchases of one consumable are both
        // kept.
        kept[product.id] = transactionId;
        WriteKept(SubscriptionsFile(), kept);
    }
    // Kept before the game hears of it, so it is reported again if the game stops before granting it.
    auto pending = ReadKept(PendingFile());
    pending[transactionId] = product.id;
    WriteKept(PendingFile(), pending);
    engine::Debug::Log("Store: " + product.id + " bought for " + product.localizedPrice +
                       " (the desktop store takes no money)");
    Complete(product, transactionId);
}

}  // namespace

std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::StoreNotReady:
            return "StoreNotReady";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::PurchasePending:
            return "PurchasePending";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
    }
    return "Unknown";
}

void Store::Initialize(const std::vector<ProductDefinition>& products, PurchaseHandlers handlers,
                       std::function<void()> onInitialized,
                       std::function<void(const std::string&)> onInitializeFailed) {
    // Stays empty on success; every later step uses that to tell the two outcomes apart.
    std::string problem;
    State& state = Current();
    // Purchases refused while the store is not ready are reported too.
    state.handlers = std::move(handlers);
    try {
        auto sold = SoldProducts(products);
        const auto secret = LoadPlatformSecret(Settings().dataFolder);
        if (sold.empty()) problem = "NoProductsAvailable";
        // Comes second, so a missing secret is the reason reported when there are no products
        // either.
        if (!secret) problem = "PurchasingUnavailable: no secret to sign the receipts";
        state.products = std::move(sold);
        state.secret = secret.value_or("");
        state.initialized = problem.empty();
    } catch (const std::exception& e) {
        problem = std::string("PurchasingUnavailable: ") + e.what();
    }
    if (!problem.empty()) engine::Debug::LogError("Store: cannot be made ready: " + problem);
    // Posted before the completions below, so the game's ready callback is queued ahead of its
    // first restored purchase.
    OnMainThread([problem, onInitialized = std::move(onInitialized),
                  onInitializeFailed = std::move(onInitializeFailed)] {
        if (problem.empty() && onInitialized) onInitialized();
        if (!problem.empty() && onInitializeFailed) onInitializeFailed(problem);
    });
    if (!problem.empty()) return;
    // The entries are only read here and leave the file through ConfirmPendingPurchase. One whose
    // product is no longer sold is skipped and stays for a later start.
    for (const auto& [transactionId, productId] : ReadKept(PendingFile())) {
        if (const Product* product = GetProduct(productId)) Complete(*product, transactionId);
    }
}

bool Store::IsInitialized() {
    return Current().initialized;
}

const std::vector<Product>& Store::Products() {
    return Current().products;
}

// The pointer leads into the product list, so it must not be kept across an Initialize or
// ResetForTests, which replace that list.
const Product* Store::GetProduct(std::string_view productId) {
    if (!IsInitialized()) return nullptr;
    for (const auto& product : Current().products) {
        if (product.id == productId) return &product;
    }
    return nullptr;
}

void Store::InitiatePurchase(const std::string& productId) {
    State& state = Current();
    // The checks run in this order, so an unknown product asked for while another purchase waits
    // is reported as PurchasePending.
    if (!state.initialized) return Fail(productId, PurchaseFailureReason::StoreNotReady);
    if (state.pending) return Fail(productId, PurchaseFailureReason::PurchasePending);
    const Product* product = GetProduct(productId);
    if (!product) return Fail(productId, PurchaseFailureReason::ProductUnavailable);
    // A copy, so the waiting purchase does not depend on the product list staying unchanged.
    state.pending = *product;
    switch (Settings().purchaseOutcome) {
        case PurchaseOutcome::Ask:
            // Leaves `pending` set until Confirm() is called; the other outcomes reach Finish
            // within this call, though their handlers still run later.
            return;
        case PurchaseOutcome::Confirm:
            return Finish(true, PurchaseFailureReason::UserCancelled);
        case PurchaseOutcome::Cancel:
            return Finish(false, PurchaseFailureReason::UserCancelled);
        case PurchaseOutcome::Decline:
            return Finish(false, PurchaseFailureReason::PaymentDeclined);
    }
}

// The pointer is good only until the purchase is finished or the state is reset.
const Product* Store::PendingConfirmation() {
    const auto& pending = Current().pending;
    return pending ? &*pending : nullptr;
}

void Store::Confirm(bool accepted) {
    Finish(accepted, PurchaseFailureReason::UserCancelled);
}

void Store::RestorePurchases(std::function<void(bool, const std::string&)> done) {
    if (!IsInitialized()) {
        OnMainThread([done = std::move(done)] {
            if (done) done(false, "The store is not ready");
        });
        return;
    }
    // Uses the kept transaction ids, so a restored subscription is no new purchase and is not
    // added to the pending list.
    for (const auto& [productId, transactionId] : ReadKept(SubscriptionsFile())) {
        if (const Product* product = GetProduct(productId)) Complete(*product, transactionId);
    }
    // Posted last, so `done` is queued behind the completions it sums up.
    OnMainThread([done = std::move(done)] {
        if (done) done(true, "");
    });
}

void Store::ConfirmPendingPurchase(const std::string& transactionId) {
    auto pending = ReadKept(PendingFile());
    // An unknown or already confirmed transaction changes nothing, and the file is not rewritten.
    if (pending.erase(transactionId) == 0) return;
    WriteKept(PendingFile(), pending);
}

std::map<std::string, std::string> Store::PendingPurchases() {
    return ReadKept(PendingFile());
}

// Clears memory only; the files in the data folder stay, so the next Initialize still reports
// pending purchases.
void Store::ResetForTests() {
    Current() = State{};
}

}  // namespace platform
