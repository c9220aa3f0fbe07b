#pragma once
// Small cryptographic helpers shared by the platform stand-ins and the backend (sessions, sign-in codes,
// device ids): SHA-256, HMAC-SHA-256 and random tokens from the kernel's CSPRNG.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);
std::string ToHex(const uint8_t* data, size_t size);
std::string ToHex(const Sha256Digest& digest);
// True when `text` is exactly `length` lower-case hex digits (the form ToHex and RandomHex write).
bool IsLowerHex(std::string_view text, size_t length);
// Compares in time independent of where the texts first differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);
// `byteCount` random bytes from getrandom(2), as lower-case hex. Throws std::runtime_error if the kernel
// fails.
std::string RandomHex(size_t byteCount);

}  // namespace engine
