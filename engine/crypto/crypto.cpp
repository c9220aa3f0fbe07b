/*
 * Hashes bytes with SHA-256, builds the keyed hash on top of it, and provides the hex, comparison
 * and random-token helpers that go with digests. Data takes one path: Sha256 cuts its input into
 * 64-byte blocks and folds them into eight state words with Compress, HmacSha256 runs Sha256 over
 * an inner and an outer text, and digests and random bytes become text through the same ToHex.
 * Nothing is kept between calls, so they do not depend on one another.
 */
#include "engine/crypto/crypto.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t RotateRight(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Folds one block into state in place, so blocks must come in message order. The block is read as
// sixteen big-endian words, whatever the machine's byte order, and stretched to the 64 words the
// rounds use.
void Compress(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 |
               uint32_t(block[i * 4 + 2]) << 8 | uint32_t(block[i * 4 + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choose = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choose + kRound[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The rounds worked on copies; adding the result to the old state, modulo 2^32, chains this
    // block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

Sha256Digest Sha256(std::string_view data) {
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    size_t whole = data.size() - data.size() % 64;
    for (size_t offset = 0; offset < whole; offset += 64) Compress(state, bytes + offset);

    // Padding: 0x80, zeros, then the message length in bits as a big-endian 64-bit number.
    uint8_t tail[128] = {};
    const size_t rest = data.size() - whole;
    std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    // The tail needs the left-over bytes, the 0x80 mark and 8 length bytes: 55 left over make
    // exactly 64 and fit one block, 56 make 65 and take two.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(data.size()) * 8;
    // The lowest byte goes last: a 3-byte message has 24 bits, so tail[63] is 24 and the seven
    // bytes before it are 0.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = uint8_t(bits >> (8 * i));
    for (size_t offset = 0; offset < tailSize; offset += 64) Compress(state, tail + offset);

    Sha256Digest digest;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = uint8_t(state[i] >> (24 - 8 * j));
    }
    return digest;
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    std::string block(64, '\0');
    // The key has to fill one 64-byte block: a longer one is replaced by its 32-byte digest, a
    // shorter one keeps the zeros behind it.
    if (key.size() > 64) {
        const Sha256Digest hashed = Sha256(key);
        std::memcpy(block.data(), hashed.data(), hashed.size());
    } else {
        std::memcpy(block.data(), key.data(), key.size());
    }
    std::string inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = char(block[i] ^ 0x36);
        outer[i] = char(block[i] ^ 0x5c);
    }
    const Sha256Digest innerDigest = Sha256(inner.append(message));
    return Sha256(outer.append(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
}

std::string ToHex(const uint8_t* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first: byte 0x3f becomes "3f".
        text[i * 2] = kDigits[data[i] >> 4];
        text[i * 2 + 1] = kDigits[data[i] & 15];
    }
    return text;
}

std::string ToHex(const Sha256Digest& digest) {
    return ToHex(digest.data(), digest.size());
}

bool IsLowerHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // A length mismatch returns at once, so the even timing holds between texts of equal length.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered with OR instead of returning at the first, so equal and unequal
    // texts take the same steps.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string RandomHex(size_t byteCount) {
    std::vector<uint8_t> bytes(byteCount);
    size_t filled = 0;
    while (filled < byteCount) {
        // The kernel may hand over fewer bytes than asked for, or be interrupted by a signal
        // before giving any; the loop goes on from filled until the request is met.
        const ssize_t got = getrandom(bytes.data() + filled, byteCount - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("getrandom failed: ") + std::strerror(errno));
        }
        filled += static_cast<size_t>(got);
    }
    return ToHex(bytes.data(), bytes.size());
}

}  // namespace engine
