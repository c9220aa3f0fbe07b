// The engine's cryptographic helpers against published test vectors, and random tokens.
#include <gtest/gtest.h>

#include <string>

#include "engine/crypto/crypto.h"

namespace engine {
namespace {

// The rows cover messages shorter and longer than SHA-256's 64-byte block, which take different
// paths through padding. The 131-byte key is longer than a block too, so HMAC has to hash it down
// before use.
TEST(Crypto, KnownDigests) {
    const struct {
        std::string key;  // empty: plain SHA-256
        std::string message;
        const char* hex;
    } cases[] = {
        {"", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"", std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& row : cases) {
        // Names the failing row by the start of its message, cut to 20 characters so the long one
        // doesn't flood the output.
        SCOPED_TRACE(row.message.substr(0, 20));
        EXPECT_EQ(ToHex(row.key.empty() ? Sha256(row.message) : HmacSha256(row.key, row.message)), row.hex);
    }
}

TEST(Crypto, RandomTokensDiffer) {
    // The argument counts bytes and each becomes two hex digits, so 32 give 64 characters.
    const std::string a = RandomHex(32);
    EXPECT_EQ(a.size(), 64u);
    // Two tokens of 256 random bits won't match by chance in practice, so equality means that the
    // source repeats itself.
    EXPECT_NE(a, RandomHex(32));
}

}  // namespace
}  // namespace engine
