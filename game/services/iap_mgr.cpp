/*
 * Carries a purchase from the catalogue to its grant. A successful catalogue read starts the
 * store, whose handlers bring its reports back here; a completed purchase becomes a Redemption
 * that goes to the backend, is sent again after a lost answer, and is confirmed to the store once
 * the backend has accepted it. Callbacks that use the component hold an engine::Ref and test it
 * first, because the answer may come after the component is gone. The success and cancel actions
 * are single slots, so starting another purchase replaces them.
 */
#include "game/services/iap_mgr.h"

#include <algorithm>

#include "backend/protocol/operations.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/crypto/crypto.h"
#include "game/account/player_info.h"
#include "game/data/table_support.h"

namespace {

constexpr float kFirstRetrySeconds = 1;
constexpr float kLongestRetrySeconds = 60;

// Gives the waits 1, 2, 4, 8, 16, 32 and then 60 seconds, since 64 is over the cap; from there it
// stays at 60.
float NextDelay(float delay) {
    return std::min(delay * 2, kLongestRetrySeconds);
}

Infos::PlayerInfo& Player() {
    return Infos::PlayerInfo::Get();
}

}  // namespace

// ---- the store handle ----

const platform::Product* IAPMgr::StoreController::GetProduct(const std::string& productId) const {
    // The handle has no state of its own and only forwards; that it exists is what tells the rest
    // of the class that the store is ready.
    return platform::Store::GetProduct(productId);
}

void IAPMgr::StoreController::InitiatePurchase(const std::string& productId) const {
    platform::Store::InitiatePurchase(productId);
}

void IAPMgr::StoreController::ConfirmPendingPurchase(const std::string& transactionId) const {
    platform::Store::ConfirmPendingPurchase(transactionId);
}

// ---- catalogue and store ----

void IAPMgr::OnCreated() {
    engine::DontDestroyOnLoad(sceneObject());
}

void IAPMgr::RefreshIAPItems() {
    ReadCatalogue(kFirstRetrySeconds);
}

// nextDelay is the wait used if this attempt fails. It travels as an argument, so each
// RefreshIAPItems call begins again at one second.
void IAPMgr::ReadCatalogue(float nextDelay) {
    engine::Ref<IAPMgr> self(this);
    // Shared by the missing client and the backend's error, so both follow the same waiting
    // schedule. The report is logged even when the component is gone, but then no new attempt
    // starts.
    auto retry = [self, nextDelay](const std::string& report) {
        engine::Debug::LogError("Error : " + report);
        if (self) self->StartRoutine(self->RetryCatalogue(nextDelay), "RetryCatalogue");
    };
    // Looked up anew on each attempt, so a client set in the meantime is picked up by the next
    // retry.
    const auto client = Player().backendClient;
    if (!client) return retry("no backend client is set");
    client->ReadCatalogue(
        "",
        [self](const std::vector<backend::CatalogItem>& items) {
            if (!self) return;
            // Replaced on each successful read, also when the store is already running;
            // InitializeStore then returns early and the store keeps the product list it was
            // started with.
            self->Catalog = items;
            self->InitializeStore();
        },
        [retry](const backend::BackendError& error) { retry(error.ErrorReport()); });
}

engine::Routine IAPMgr::RetryCatalogue(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    // The doubled delay is for the next failure: after a wait of 4 seconds, another failed read
    // waits 8.
    ReadCatalogue(NextDelay(delay));
}

void IAPMgr::InitializeStore() {
    if (m_StoreController || !Catalog) return;
    std::vector<platform::ProductDefinition> products;
    for (const auto& item : *Catalog) {
        // Every class other than "Subscription" is registered as a consumable, "Package" and
        // "PartSet" included.
        products.push_back({item.ItemId, item.ItemClass == "Subscription"
                                             ? platform::ProductType::Subscription
                                             : platform::ProductType::Consumable});
    }
    engine::Ref<IAPMgr> self(this);
    platform::PurchaseHandlers handlers{
        [self](const platform::Product& product, const std::string& receipt) {
            // Not handled here, the purchase stays pending and comes again at the store's next start.
            if (self) self->OnPurchaseCompleted(product, receipt);
        },
        [self](const std::string& productId, platform::PurchaseFailureReason reason) {
            if (self) self->OnPurchaseFailed(productId, reason);
        }};
    // The handle is made only in the success callback. After a failed start it stays null, so
    // BuyProductID keeps returning false and waiting price routines keep waiting.
    platform::Store::Initialize(
        products, std::move(handlers), [] { m_StoreController = std::make_shared<StoreController>(); },
        [](const std::string& reason) {
            engine::Debug::LogError("OnInitializeFailed InitializationFailureReason:" + reason);
            if (auto& createError = Player().hooks.CreateError) createError();
        });
}

// Both parts are needed: the handle is static and outlives the component, while the catalogue
// belongs to one instance and may still be unread.
bool IAPMgr::IsInitialized() const {
    return m_StoreController && Catalog;
}

// The pointer leads into Catalog and is valid only until the next successful read replaces the
// list, so it must not be kept.
const backend::CatalogItem* IAPMgr::GetCatalogItem(const std::string& itemID) const {
    if (!Catalog) return nullptr;
    const auto found = std::find_if(Catalog->begin(), Catalog->end(),
                                    [&](const auto& item) { return item.ItemId == itemID; });
    return found == Catalog->end() ? nullptr : &*found;
}

// Null means either that the store is not ready or that it has no such product; a caller who must
// tell them apart checks readiness first.
const platform::Product* IAPMgr::GetProduct(const std::string& productId) const {
    return m_StoreController ? m_StoreController->GetProduct(productId) : nullptr;
}

void IAPMgr::InPutProductPrice(const std::string& productId, engine::Ref<engine::Text> priceText,
                               const std::string& formatString) {
    StartRoutine(InPutProductPriceRoutine(productId, priceText, formatString), "InPutProductPrice");
}

// The strings are taken by value because the routine may wait many frames, long after the caller's
// own strings are gone.
engine::Routine IAPMgr::InPutProductPriceRoutine(std::string productId, engine::Ref<engine::Text> priceText,
                                                 std::string formatString) {
    // Looks once per frame for the store, and gives up as soon as the text object is gone, so a
    // closed screen leaves no routine waiting.
    while (!m_StoreController) {
        if (!priceText) co_return;
        co_await engine::WaitForFrame();
    }
    // Tested again because the store may have become ready in the same wait in which the text went
    // away.
    if (!priceText) co_return;
    const platform::Product* product = GetProduct(productId);
    if (!product) {
        priceText->text = "";
        co_return;
    }
    // With the format "{0} / month" and a price of "$4.99" the text becomes "$4.99 / month".
    priceText->text = formatString.empty() ? product->localizedPrice
                                           : engine::Format(formatString, product->localizedPrice);
}

// ---- purchases ----

bool IAPMgr::BuyProductID(const std::string& productId, Action resultAction, Action errorAction) {
    // On false neither action is stored or run, so the caller has to deal with the refusal itself.
    if (!m_StoreController) return false;
    // Both actions are stored before the purchase starts, so a report that arrives during the call
    // already finds them.
    afterStore = std::move(resultAction);
    afterCancel = std::move(errorAction);
    m_StoreController->InitiatePurchase(productId);
    return true;
}

void IAPMgr::PurchaseAfter() {
    // The exchange empties the slot, so a success action serves one purchase at most. A purchase
    // reported at a store start, with no action stored, passes an empty one.
    Player().UpdateUserCurrency(std::exchange(afterStore, nullptr));
    if (auto& count = Player().hooks.UpdateDailyMissionCount)
        count({{Infos::DailyMissionType::Purchase, 1}}, {});
}

void IAPMgr::RunAfterCancel() {
    // The slot is emptied before the call: the action cannot run twice, and if it starts a new
    // purchase, the cancel action stored by that purchase is kept.
    if (Action cancel = std::exchange(afterCancel, nullptr)) cancel();
}

void IAPMgr::OnPurchaseFailed(const std::string& productId, platform::PurchaseFailureReason reason) {
    if (Player().LobbyUI && hooks.SetLoadingPanel) hooks.SetLoadingPanel(Player().LobbyUI, false);
    engine::Debug::Log(engine::Format("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}",
                                      productId, std::string(platform::PurchaseFailureReasonName(reason))));
}

// ---- granting a completed purchase ----

void IAPMgr::OnPurchaseCompleted(const platform::Product& product, const std::string& receipt) {
    // Either way the purchase stays pending at the store, which reports it again at its next start.
    if (!m_StoreController) return RunAfterCancel();
    if (!m_StoreController->GetProduct(product.id)) {
        RunAfterCancel();
        engine::Debug::LogWarning("Attempted to process purchase with unknown product. Ignoring");
        return;
    }
    // May be null when the catalogue lacks the product. The class is then empty and the purchase
    // is still sent for redemption, only without package contents.
    const backend::CatalogItem* item = GetCatalogItem(product.id);
    // Shared by the answer callbacks and the retry routine, so the retry count carries on from one
    // attempt to the next.
    auto redemption = std::make_shared<Redemption>();
    redemption->transactionId = product.transactionId;
    redemption->productId = product.id;
    redemption->itemClass = item ? item->ItemClass : "";
    redemption->receipt = receipt;
    // One id for this report and its retries: a lost answer is asked for again, never granted twice. A report
    // at a later start gets a new id, and the backend answers it as the transaction redeemed before.
    redemption->requestId = "RedeemPurchase-" + engine::RandomHex(16);
    std::vector<std::shared_ptr<Infos::Item>> items;
    // item needs no null test here, since the class is "Package" only when the catalogue item was
    // found.
    if (redemption->itemClass == "Package" && !item->CustomData.empty()) {
        // With exceptions turned off, malformed text gives a discarded value, which is no object
        // and so ends in the error branch below.
        const nlohmann::json contents = nlohmann::json::parse(item->CustomData, nullptr, false);
        if (!contents.is_object()) {
            engine::Debug::LogError("IAPMgr: the catalogue's " + item->ItemId + " holds no {item: count}");
        } else {
            for (const auto& [name, count] : contents.items()) {
                Infos::ItemID id{};
                // An unknown item name or a count that is no whole number drops that entry alone;
                // the other contents are still collected.
                if (!engine::ParseEnum(name, id) || !count.is_number_integer()) continue;
                if (auto made = Player().CreateDropItem(id, count.get<int>()))
                    items.push_back(std::move(made));
            }
        }
    }
    Infos::PushItemsArgs& payload = redemption->payload;
    payload.CatalogVersion = std::string(backend::kDefaultCatalogVersion);
    // Runs for every class; for anything but a readable package the item list is empty.
    Player().SerializeItems(items, payload.ItemGrants, payload.ItemIDs, payload.CoreNum, payload.GoldNum,
                            payload.PaperNum, payload.UserLevel, payload.Battery, payload.PartKey_N,
                            payload.PartKey_R, payload.PilotKey_N, payload.PilotKey_R, payload.RankingTicket,
                            payload.RankingCoin);
    Redeem(std::move(redemption));
}

void IAPMgr::Redeem(std::shared_ptr<Redemption> redemption) {
    const auto client = Player().backendClient;
    // There is no retry in this case. The purchase is not confirmed, so it remains pending at the
    // store.
    if (!client) {
        engine::Debug::LogError("RedeemPurchase: no backend client is set");
        return RunAfterCancel();
    }
    nlohmann::ordered_json argument = {{"Receipt", redemption->receipt}};
    const nlohmann::ordered_json payload(redemption->payload);
    // The payload's fields are placed beside "Receipt" at the top level of the argument, not
    // nested under a key.
    for (const auto& [key, value] : payload.items()) argument[key] = value;
    engine::Ref<IAPMgr> self(this);
    client->CallServerFunction(
        "RedeemPurchase", argument, false,
        [self, redemption](const backend::FunctionResult& result) {
            if (self) self->OnRedeemed(*redemption, result);
        },
        [self, redemption](const backend::BackendError& error) {
            if (!self) return;
            // A refusal of the request itself will not change; an answer that never came is asked for again.
            if (!error.IsTransportFailure()) {
                engine::Debug::LogError("RedeemPurchase: " + error.ErrorReport());
                return self->RunAfterCancel();
            }
            // Retry count 0 gives 1 second, 3 gives 8, 5 gives 32, and 6 gives 64, cut to 60.
            // Limiting the shift to 6 keeps it from overflowing when the retries go on for long.
            const float delay =
                std::min(kFirstRetrySeconds * static_cast<float>(1 << std::min(redemption->retries, 6)),
                         kLongestRetrySeconds);
            ++redemption->retries;
            engine::Debug::LogWarning("RedeemPurchase got no answer (" + error.ErrorReport() +
                                      "); asked again in " + std::to_string(static_cast<int>(delay)) + " s");
            // The stored actions are left alone here, because the purchase is still open and its
            // outcome unknown.
            self->StartRoutine(self->RetryRedemption(redemption, delay), "RetryRedemption");
        },
        redemption->requestId);
}

engine::Routine IAPMgr::RetryRedemption(std::shared_ptr<Redemption> redemption, float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    Redeem(std::move(redemption));
}

void IAPMgr::OnRedeemed(const Redemption& redemption, const backend::FunctionResult& result) {
    if (result.Failed()) {
        // Refused: nothing was granted and the purchase stays pending at the store.
        engine::Debug::LogError("RedeemPurchase " + redemption.productId + ": " + result.Error->Error + ": " +
                                result.Error->Message);
        return RunAfterCancel();
    }
    // A result that is no object is replaced by an empty one, because value() throws on other
    // types; "Repeated" then reads as false.
    const nlohmann::json answer = result.Result.is_object() ? result.Result : nlohmann::json::object();
    const bool repeated = answer.value("Repeated", false);
    if (redemption.itemClass == "Package") {
        // Granted before (the purchase was reported again at this start): the account read holds it already.
        if (!repeated) Player().ApplyGrant(result, redemption.payload);
        // If reading fails, the instance id stays empty and the package is not added below, but
        // the purchase is still confirmed.
        backend::ItemInstance package;
        try {
            package = answer.at("Package").get<backend::ItemInstance>();
        } catch (const nlohmann::json::exception& e) {
            engine::Debug::LogError(std::string("RedeemPurchase: \"Package\" is unreadable: ") + e.what());
        }
        // The account read may have brought this package already, so it is added only if its
        // instance id is not yet held.
        const auto& owned = Player().hasPackageList;
        const bool known = std::any_of(owned.begin(), owned.end(), [&](const backend::ItemInstance& held) {
            return held.ItemInstanceId == package.ItemInstanceId;
        });
        if (!package.ItemInstanceId.empty() && !known) Player().AddPackage(package);
    } else if (redemption.itemClass == "PartSet" && !repeated) {
        Player().AddPartSet();
    }
    // Reached for repeated redemptions too; left unconfirmed, such a purchase would be reported
    // again at each store start.
    if (m_StoreController) m_StoreController->ConfirmPendingPurchase(redemption.transactionId);
    PurchaseAfter();
}
