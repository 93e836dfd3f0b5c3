// The bundle's checksums: SHA-256 of the standard's test messages and of
// lengths around the block and padding boundaries, whole and in pieces;
// HMAC-SHA256 of the RFC's test cases, a key longer than a block among them.
#include "Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Sha256, KnownDigests)
{
    struct Case
    {
        std::string message;
        const char *digest;
    };
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
        // 55, 56 and 64 bytes: the length in the first block, in a second, a block exactly.
        { std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072" },
        { std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e" },
        { std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(report::Sha256Hex(c.message), c.digest);
        // In uneven pieces, the same digest.
        report::Sha256 pieces;
        for (size_t at = 0, n = 1; at < c.message.size(); at += n, n = n * 3 % 97 + 1)
        {
            pieces.Update(c.message.data() + at, std::min(n, c.message.size() - at));
        }
        EXPECT_EQ(pieces.Hex(), c.digest);
    }
}

TEST(Sha256, HmacKnownDigests)
{
    struct Case
    {
        std::vector<uint8_t> key;
        std::string message;
        const char *digest;
    };
    const Case cases[] = {
        { std::vector<uint8_t>(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { { 'J', 'e', 'f', 'e' }, "what do ya want for nothing?",
          "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { std::vector<uint8_t>(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
          "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    };
    for (const Case &c : cases)
    {
        const std::array<uint8_t, 32> mac = report::HmacSha256(c.key, c.message);
        std::string hex;
        for (uint8_t b : mac)
        {
            static const char digits[] = "0123456789abcdef";
            hex += digits[b >> 4];
            hex += digits[b & 0x0F];
        }
        EXPECT_EQ(hex, c.digest) << c.message;
    }
}

}  // namespace
