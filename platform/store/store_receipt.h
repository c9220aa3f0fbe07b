#pragma once
// The desktop store's purchase receipt, issued by the store stand-in and checked by the backend:
//     desktop-receipt:<transaction-id>:<product-id>:<signature>
// <transaction-id> is 32 random lower-case hex digits, one per purchase, so the backend can redeem each
// receipt once; <product-id> 1 to 128 of A-Z a-z 0-9 _ - . ; <signature> the lower-case hex HMAC-SHA-256 of
// everything before its colon, keyed with the platform secret the sign-in codes use (local_auth_code.h).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct StoreReceipt {
    std::string transactionId;
    std::string productId;
};

std::string IssueStoreReceipt(std::string_view secret, std::string_view transactionId, std::string_view productId);

// The receipt's parts when it is well formed and signed with `secret`; none otherwise. Whether it was
// redeemed before is the caller's to check.
std::optional<StoreReceipt> CheckStoreReceipt(std::string_view secret, std::string_view receipt);

}  // namespace platform
