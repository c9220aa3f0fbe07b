#pragma once
// The server authorisation code of the desktop game-services sign-in, issued by the stand-in and checked by
// the backend:
//     local:<platform-player-id>:<expires>:<nonce>:<signature>
// <platform-player-id> is 1 to 128 of A-Z a-z 0-9 _ - . ; <expires> the Unix time in seconds after which the
// code is refused; <nonce> 32 random lower-case hex digits that make every code unique, so the backend can
// accept each one once; <signature> the lower-case hex HMAC-SHA-256 of everything before its colon, keyed
// with the secret the stand-in and the backend share.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How long an issued code stays good.
inline constexpr std::chrono::minutes kLocalAuthCodeLifetime{5};

struct LocalAuthCode {
    std::string platformPlayerId;
    std::chrono::system_clock::time_point expiresAt;
    std::string nonce;
};

std::string IssueLocalAuthCode(std::string_view secret, std::string_view platformPlayerId,
                               std::chrono::system_clock::time_point now);

// The code's parts when it is well formed and signed with `secret`; none otherwise. Its expiry and whether it
// was used before are the caller's to check.
std::optional<LocalAuthCode> CheckLocalAuthCode(std::string_view secret, std::string_view code);

bool IsPlatformPlayerId(std::string_view id);

// The secret behind the codes: the environment variable KORVANE_PLATFORM_SECRET when it is set, else the file
// "platform_secret" in `folder`, made with a new random secret on first use (readable by its owner only).
// Logs where it came from, never the secret. None (logged) when the file can be neither read nor made.
std::optional<std::string> LoadPlatformSecret(const std::filesystem::path& folder);

}  // namespace platform
