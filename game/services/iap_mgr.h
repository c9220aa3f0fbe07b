#pragma once
// The backend's product catalogue and the platform store for the shop: reads the catalogue, makes the store
// ready with one product per catalogue item, writes localised prices, starts purchases and grants what a
// completed purchase gives. It sits on the account's scene object and survives scene loads.
//
// What a product grants is the backend's decision: a completed purchase goes to the server function
// "RedeemPurchase" with the store's signed receipt, which checks it against the catalogue and grants it
// once. The purchase is confirmed to the store only after its redemption; until then the store keeps it
// pending and reports it again at its next start, and an answer that never arrives is asked for again
// under the same request id. So each paid purchase is granted exactly once.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/client/backend_client.h"
#include "backend/protocol/records.h"
#include "engine/core/behaviour.h"
#include "engine/ui/graphic.h"
#include "game/account/backend_protocol.h"
#include "platform/store/store.h"

class UILobby;

class IAPMgr : public engine::Behaviour {
    KORVANE_COMPONENT(IAPMgr, engine::Behaviour)

public:
    using Action = std::function<void()>;

    // The store once it is ready: what IAPMgr asks of it.
    class StoreController {
    public:
        const platform::Product* GetProduct(const std::string& productId) const;
        void InitiatePurchase(const std::string& productId) const;
        void ConfirmPendingPurchase(const std::string& transactionId) const;
    };

    // Calls into the lobby, which is built in its own area; tests put doubles here. Unset: skipped.
    struct Hooks {
        // UILobby::SetLoadingPanel(isOn) of that lobby.
        std::function<void(UILobby* uiLobby, bool isOn)> SetLoadingPanel;
    };
    inline static Hooks hooks;

    std::optional<std::vector<backend::CatalogItem>> Catalog;          // none until the first catalogue read
    inline static std::shared_ptr<StoreController> m_StoreController;  // none until the store is ready
    Action afterStore;   // the success action of the running purchase
    Action afterCancel;  // its cancel action

    void OnCreated() override;

    // Reads the default catalogue, then makes the store ready with its products (unless it is already). A
    // failed read is tried again after 1, 2, 4 ... up to 60 s of real time until one succeeds.
    void RefreshIAPItems();
    bool IsInitialized() const;
    const backend::CatalogItem* GetCatalogItem(const std::string& itemID) const;
    const platform::Product* GetProduct(const std::string& productId) const;
    // Writes the product's localised price into priceText once the store is ready, formatted into
    // formatString ("{0}" style) unless that is empty; "" when the store has no such product.
    void InPutProductPrice(const std::string& productId, engine::Ref<engine::Text> priceText,
                           const std::string& formatString);
    engine::Routine InPutProductPriceRoutine(std::string productId, engine::Ref<engine::Text> priceText,
                                             std::string formatString);
    // False while the store is not ready; else remembers the actions and starts the purchase.
    bool BuyProductID(const std::string& productId, Action resultAction, Action errorAction);
    // After a granted purchase: the balances are read again (then afterStore runs) and one Purchase daily
    // mission is counted.
    void PurchaseAfter();

    // The store's reports.
    void OnPurchaseCompleted(const platform::Product& product, const std::string& receipt);
    void OnPurchaseFailed(const std::string& productId, platform::PurchaseFailureReason reason);

    // Drops the store handle (tests of a restart).
    static void ResetForTests() { m_StoreController.reset(); }

private:
    // A completed purchase on its way to the backend; its retries send the same payload under one id.
    struct Redemption {
        std::string transactionId;
        std::string productId;
        std::string itemClass;
        std::string receipt;
        Infos::PushItemsArgs payload;
        std::string requestId;
        int retries = 0;
    };
    void ReadCatalogue(float nextDelay);
    engine::Routine RetryCatalogue(float delay);
    void InitializeStore();
    void RunAfterCancel();
    void Redeem(std::shared_ptr<Redemption> redemption);
    void OnRedeemed(const Redemption& redemption, const backend::FunctionResult& result);
    engine::Routine RetryRedemption(std::shared_ptr<Redemption> redemption, float delay);
};
