/*
 * Writes and verifies the signed text that proves a store purchase. Issuing signs prefix,
 * transaction id and product id; checking takes the fields apart, tests their shape and recomputes
 * the signature with the same secret.
 */
#include "platform/store/store_receipt.h"

#include "engine/crypto/crypto.h"
#include "platform/game_services/local_auth_code.h"

namespace platform {
namespace {

// Part of the signed text, so a sign-in code made with the same secret cannot pass as a receipt.
constexpr std::string_view kPrefix = "desktop-receipt:";
constexpr size_t kTransactionIdDigits = 32;

std::string Signature(std::string_view secret, std::string_view signedText) {
    return engine::ToHex(engine::HmacSha256(secret, signedText));
}

}  // namespace

std::string IssueStoreReceipt(std::string_view secret, std::string_view transactionId, std::string_view productId) {
    const std::string signedText =
        std::string(kPrefix) + std::string(transactionId) + ":" + std::string(productId);
    return signedText + ":" + Signature(secret, signedText);
}

std::optional<StoreReceipt> CheckStoreReceipt(std::string_view secret, std::string_view receipt) {
    if (!receipt.starts_with(kPrefix)) return std::nullopt;
    const std::string_view rest = receipt.substr(kPrefix.size());
    const size_t first = rest.find(':');
    const size_t last = rest.rfind(':');
    // Refuses a text with no colon or just one. In "T:gold:S" the colons are at 1 and 6, so the
    // product id is the 4 characters from 2.
    if (first == std::string_view::npos || first == last) return std::nullopt;
    const std::string_view transactionId = rest.substr(0, first);
    const std::string_view productId = rest.substr(first + 1, last - first - 1);
    const std::string_view signature = rest.substr(last + 1);
    // The product id's own characters hold no colon, so a third field is refused here.
    if (!engine::IsLowerHex(transactionId, kTransactionIdDigits) || !IsPlatformPlayerId(productId))
        return std::nullopt;
    // Cuts off the signature and its colon, leaving what IssueStoreReceipt signed.
    const std::string_view signedText = receipt.substr(0, receipt.size() - signature.size() - 1);
    if (!engine::ConstantTimeEquals(signature, Signature(secret, signedText))) return std::nullopt;
    return StoreReceipt{std::string(transactionId), std::string(productId)};
}

}  // namespace platform
