#pragma once
// A 128-bit value that tells versions of an asset bundle apart in the bundle cache.
#include <cstdint>
#include <string>

namespace engine {

struct Hash128 {
    uint32_t words[4] = {0, 0, 0, 0};

    constexpr Hash128() = default;
    constexpr Hash128(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : words{w0, w1, w2, w3} {}

    // 32 lower-case hex digits: the four words in order, 8 digits each.
    std::string ToString() const;
    bool operator==(const Hash128&) const = default;
};

}  // namespace engine
