#include "backend/service/platform_auth.h"

#include "backend/service/crypto.h"

namespace backend {
namespace {

constexpr std::string_view kPrefix = "local:";

bool IsPlatformPlayerId(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

std::string Signature(std::string_view secret, std::string_view platformPlayerId) {
    return ToHex(HmacSha256(secret, std::string(kPrefix) + std::string(platformPlayerId)));
}

}  // namespace

std::optional<std::string> LocalPlatformAuthVerifier::Verify(std::string_view authCode) const {
    if (!authCode.starts_with(kPrefix)) return std::nullopt;
    const std::string_view rest = authCode.substr(kPrefix.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view playerId = rest.substr(0, colon);
    if (!IsPlatformPlayerId(playerId)) return std::nullopt;
    if (!ConstantTimeEquals(rest.substr(colon + 1), Signature(secret_, playerId))) return std::nullopt;
    return std::string(playerId);
}

std::string IssueLocalAuthCode(std::string_view secret, std::string_view platformPlayerId) {
    return std::string(kPrefix) + std::string(platformPlayerId) + ":" + Signature(secret, platformPlayerId);
}

}  // namespace backend
