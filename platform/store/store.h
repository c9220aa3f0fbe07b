#pragma once
// The platform's store, as a desktop stand-in. Its products are the game's catalogue "ver_0.1"
// (content/backend/catalogs/ver_0.1.json) that have a price in content/platform/store_prices.json; a product
// the game asks for that is not there is left out, as a store leaves out products it does not sell.
//
// A purchase asks the player to confirm it (the setting `purchaseOutcome`: headless it answers itself, `Ask`
// waits for Confirm()); a confirmed purchase completes without taking any money and holds no payment data.
// Its completion carries a signed one-time receipt (store_receipt.h). The purchase then stays pending in the
// data folder ("store_pending.json") until the game confirms it has granted it (ConfirmPendingPurchase); the
// next Initialize reports every purchase still pending again, so a purchase the game could not grant before
// it stopped is not lost. Subscriptions are kept ("store_purchases.json") so Restore() can report them again.
// One purchase waits for the player at a time.
//
// Every answer runs on the main thread (through the engine's main-thread queue), never inside the call.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProductType { Consumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct Product {
    std::string id;
    ProductType type = ProductType::Consumable;
    std::string title;
    std::string localizedPrice;  // "$0.99"
    int64_t priceInCents = 0;
    std::string currencyCode;  // "USD"
    std::string transactionId;  // of the purchase a completion reports; empty in the product list
};

enum class PurchaseFailureReason {
    StoreNotReady,
    ProductUnavailable,
    PurchasePending,
    UserCancelled,
    PaymentDeclined
};
std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason);

struct PurchaseHandlers {
    std::function<void(const Product& product, const std::string& receipt)> onPurchaseCompleted;
    std::function<void(const std::string& productId, PurchaseFailureReason reason)> onPurchaseFailed;
};

class Store {
public:
    // Makes the store ready with those of `products` it sells, then reports the purchases still pending
    // through onPurchaseCompleted; `onInitializeFailed(reason)` when its product list or the receipts' secret
    // cannot be read or it sells none of the products.
    static void Initialize(const std::vector<ProductDefinition>& products, PurchaseHandlers handlers,
                           std::function<void()> onInitialized,
                           std::function<void(const std::string& reason)> onInitializeFailed);
    static bool IsInitialized();
    static const std::vector<Product>& Products();
    static const Product* GetProduct(std::string_view productId);

    // Starts a purchase; its outcome comes to the purchase handlers.
    static void InitiatePurchase(const std::string& productId);
    // The purchase waiting for the player's confirmation (setting `Ask`), or null; the window shows it.
    static const Product* PendingConfirmation();
    static void Confirm(bool accepted);

    // The game has granted the purchase of that transaction: it is no longer pending.
    static void ConfirmPendingPurchase(const std::string& transactionId);
    // The transactions completed and not yet confirmed by the game, with their product ids.
    static std::map<std::string, std::string> PendingPurchases();

    // Reports every kept subscription again through onPurchaseCompleted, then `done(success, message)`.
    static void RestorePurchases(std::function<void(bool success, const std::string& message)> done);

    static void ResetForTests();
};

}  // namespace platform
