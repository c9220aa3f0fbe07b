#pragma once
// Checks what the platform's services sign for the game: the server authorisation code of the game-services
// sign-in, and the receipt of a store purchase. The service then refuses a code past its expiry and a code
// it has accepted before (see BackendService); "RedeemPurchase" redeems each receipt once.
//
// The desktop stand-in's codes and receipts (platform/game_services/local_auth_code.h,
// platform/store/store_receipt.h) are signed with the secret the stand-ins and the service share:
// KORVANE_PLATFORM_SECRET, or the file "platform_secret" beside the database.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

struct VerifiedPlatformCode {
    std::string platformPlayerId;
    std::string nonce;  // unique to the code
    std::chrono::system_clock::time_point expiresAt;
};

struct VerifiedStoreReceipt {
    std::string transactionId;  // unique to the purchase
    std::string productId;
};

class PlatformAuthVerifier {
public:
    virtual ~PlatformAuthVerifier() = default;
    // What the code stands for, or none when it is not a code of the platform.
    virtual std::optional<VerifiedPlatformCode> Verify(std::string_view authCode) const = 0;
    // What the receipt stands for, or none when the platform's store did not sign it.
    virtual std::optional<VerifiedStoreReceipt> VerifyReceipt(std::string_view receipt) const = 0;
};

class LocalPlatformAuthVerifier : public PlatformAuthVerifier {
public:
    explicit LocalPlatformAuthVerifier(std::string secret) : secret_(std::move(secret)) {}
    std::optional<VerifiedPlatformCode> Verify(std::string_view authCode) const override;
    std::optional<VerifiedStoreReceipt> VerifyReceipt(std::string_view receipt) const override;

private:
    std::string secret_;
};

}  // namespace backend
