/*
 * Passes each text with the shared secret to the platform's check function, turns a failed check
 * into an empty optional, and moves the needed fields out of the result; a code's expiry is handed
 * on without being compared here.
 */
#include "backend/service/platform_auth.h"

#include "platform/game_services/local_auth_code.h"
#include "platform/store/store_receipt.h"

namespace backend {

std::optional<VerifiedPlatformCode> LocalPlatformAuthVerifier::Verify(std::string_view authCode) const {
    auto code = platform::CheckLocalAuthCode(secret_, authCode);
    if (!code) return std::nullopt;
    return VerifiedPlatformCode{std::move(code->platformPlayerId), std::move(code->nonce), code->expiresAt};
}

std::optional<VerifiedStoreReceipt> LocalPlatformAuthVerifier::VerifyReceipt(std::string_view receipt) const {
    auto checked = platform::CheckStoreReceipt(secret_, receipt);
    if (!checked) return std::nullopt;
    return VerifiedStoreReceipt{std::move(checked->transactionId), std::move(checked->productId)};
}

}  // namespace backend
