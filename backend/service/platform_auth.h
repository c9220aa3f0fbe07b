#pragma once
// Checks the server authorisation code that the platform's game-services sign-in hands the game. The service
// then refuses a code past its expiry and a code it has accepted before (see BackendService).
//
// The desktop stand-in's codes (platform/game_services/local_auth_code.h) are signed with the secret the
// stand-in and the service share: KORVANE_PLATFORM_SECRET, or the file "platform_secret" beside the database.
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

class PlatformAuthVerifier {
public:
    virtual ~PlatformAuthVerifier() = default;
    // What the code stands for, or none when it is not a code of the platform.
    virtual std::optional<VerifiedPlatformCode> Verify(std::string_view authCode) const = 0;
};

class LocalPlatformAuthVerifier : public PlatformAuthVerifier {
public:
    explicit LocalPlatformAuthVerifier(std::string secret) : secret_(std::move(secret)) {}
    std::optional<VerifiedPlatformCode> Verify(std::string_view authCode) const override;

private:
    std::string secret_;
};

}  // namespace backend
