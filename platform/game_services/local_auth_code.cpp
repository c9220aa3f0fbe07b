/*
 * Makes and verifies the signed sign-in codes and supplies the secret that signs them. Issuing
 * joins prefix, id, expiry and nonce with colons and appends an HMAC of that text; checking splits
 * the code, tests the shape of each field, then recomputes the HMAC over the same leading text.
 * Both sides must be given the same secret. No code is remembered between calls.
 */
#include "platform/game_services/local_auth_code.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/crypto/crypto.h"
#include "engine/crypto/random_file.h"

namespace platform {
namespace {

using namespace std::chrono;

constexpr std::string_view kPrefix = "local:";
constexpr size_t kNonceBytes = 16;
constexpr size_t kSecretBytes = 32;

std::string Signature(std::string_view secret, std::string_view signedText) {
    return engine::ToHex(engine::HmacSha256(secret, signedText));
}

// Splits "a:b:c" at its colons.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Empty fields are kept, so there is one more field than there are colons: "a::b" gives "a",
    // "" and "b", and an empty text gives one empty field.
    while (true) {
        const size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) return fields;
        start = colon + 1;
    }
}

}  // namespace

// The colon is not allowed, so an accepted id cannot add a field to a colon-separated text.
// CheckStoreReceipt relies on this for product ids too.
bool IsPlatformPlayerId(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

std::string IssueLocalAuthCode(std::string_view secret, std::string_view platformPlayerId,
                               system_clock::time_point now) {
    // Cut to whole seconds: a code issued at 1000.7 s expires at 1300, not 1300.7.
    const auto expires = duration_cast<seconds>((now + kLocalAuthCodeLifetime).time_since_epoch()).count();
    const std::string signedText = std::string(kPrefix) + std::string(platformPlayerId) + ":" +
                                   std::to_string(expires) + ":" + engine::RandomHex(kNonceBytes);
    return signedText + ":" + Signature(secret, signedText);
}

std::optional<LocalAuthCode> CheckLocalAuthCode(std::string_view secret, std::string_view code) {
    if (!code.starts_with(kPrefix)) return std::nullopt;
    const auto fields = Fields(code.substr(kPrefix.size()));
    if (fields.size() != 4) return std::nullopt;
    const std::string_view id = fields[0], expiresText = fields[1], nonce = fields[2], signature = fields[3];
    int64_t expires = 0;
    const auto [end, error] =
        std::from_chars(expiresText.data(), expiresText.data() + expiresText.size(), expires);
    // from_chars stops at the first character that is no digit without reporting an error, so the
    // end is compared to refuse "1300x". A number too large for int64_t sets the error, and "-5"
    // parses but fails the sign test.
    if (expiresText.empty() || error != std::errc() || end != expiresText.data() + expiresText.size() ||
        expires <= 0) {
        return std::nullopt;
    }
    if (!IsPlatformPlayerId(id) || !engine::IsLowerHex(nonce, kNonceBytes * 2)) return std::nullopt;
    // The signature is the last field, so dropping its length and one colon leaves the text that
    // was signed.
    const std::string_view signedText = code.substr(0, code.size() - signature.size() - 1);
    if (!engine::ConstantTimeEquals(signature, Signature(secret, signedText))) return std::nullopt;
    return LocalAuthCode{std::string(id), system_clock::time_point(seconds(expires)), std::string(nonce)};
}

std::optional<std::string> LoadPlatformSecret(const std::filesystem::path& folder) {
    constexpr const char* kVariable = "KORVANE_PLATFORM_SECRET";
    // A variable that is set but empty counts as unset and falls through to the file.
    if (const char* secret = std::getenv(kVariable); secret && *secret) {
        engine::Debug::Log(std::string("Platform sign-in secret: from the environment variable ") +
                           kVariable);
        return std::string(secret);
    }
    const auto file = folder / "platform_secret";
    const auto secret = engine::LoadOrCreateRandomFile(file, kSecretBytes);
    if (!secret) return std::nullopt;
    engine::Debug::Log("Platform sign-in secret: " +
                       std::string(secret->created ? "made and kept in " : "read from ") + file.string());
    return secret->value;
}

}  // namespace platform
