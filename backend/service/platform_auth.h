#pragma once
// Checks the server authorisation code that the platform's game-services sign-in hands the game.
//
// The desktop stand-in of that sign-in issues codes of the form
//     local:<platform-player-id>:<signature>
// where <platform-player-id> is 1 to 128 of the characters A-Z a-z 0-9 _ - . and <signature> is the
// lower-case hex HMAC-SHA-256 of the text "local:<platform-player-id>" keyed with a secret shared by the
// stand-in and the service (the setting kDefaultPlatformSecret unless the deployment sets its own).
#include <optional>
#include <string>
#include <string_view>

namespace backend {

inline constexpr std::string_view kDefaultPlatformSecret = "korvane-desktop-platform-secret";

class PlatformAuthVerifier {
public:
    virtual ~PlatformAuthVerifier() = default;
    // The platform player id the code stands for, or none when the code is not valid.
    virtual std::optional<std::string> Verify(std::string_view authCode) const = 0;
};

class LocalPlatformAuthVerifier : public PlatformAuthVerifier {
public:
    explicit LocalPlatformAuthVerifier(std::string secret) : secret_(std::move(secret)) {}
    std::optional<std::string> Verify(std::string_view authCode) const override;

private:
    std::string secret_;
};

// The code the desktop stand-in issues for a player (used by tests and tools that sign in as it would).
std::string IssueLocalAuthCode(std::string_view secret, std::string_view platformPlayerId);

}  // namespace backend
