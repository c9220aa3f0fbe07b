#include "backend/service/platform_auth.h"

#include "platform/game_services/local_auth_code.h"

namespace backend {

std::optional<VerifiedPlatformCode> LocalPlatformAuthVerifier::Verify(std::string_view authCode) const {
    auto code = platform::CheckLocalAuthCode(secret_, authCode);
    if (!code) return std::nullopt;
    return VerifiedPlatformCode{std::move(code->platformPlayerId), std::move(code->nonce), code->expiresAt};
}

}  // namespace backend
