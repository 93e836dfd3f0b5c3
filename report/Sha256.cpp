/*
 * Computes SHA-256 over data given in pieces, and HMAC-SHA256 on top of it. Update compresses
 * whole 64-byte blocks straight from the input and keeps the remainder in a buffer; Digest sends
 * its padding through the same Update and reads the state out big-endian. That padding changes the
 * state, so an object gives one digest: after Digest or Hex, neither may be called again and no
 * data added. The HMAC uses two such objects, the second taking the first one's digest.
 */
#include "Sha256.h"

#include <cstring>

namespace report {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

uint32_t Rotate(uint32_t x, int n)
{
    // n must lie from 1 to 31, since shifting a 32-bit value by 32 is undefined; the callers pass
    // 2 to 25.
    return (x >> n) | (x << (32 - n));
}

void Block(uint32_t h[8], const uint8_t *block)
{
    uint32_t w[64];
    for (int i = 0; i < 16; i++)
    {
        // Big-endian whatever the machine: bytes 61 62 63 80 give 0x61626380. The casts come
        // before the shifts because a byte of 0x80 or more would overflow a signed int when
        // shifted by 24.
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    }
    for (int i = 16; i < 64; i++)
    {
        const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; i++)
    {
        const uint32_t t1 = k + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

}  // namespace

Sha256::Sha256()
    : state_{ 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 }
{
}

void Sha256::Update(const void *data, size_t size)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    total_ += size;
    while (size > 0)
    {
        // Input may bypass the buffer only while it is empty, or the bytes waiting there would be
        // hashed out of order.
        if (used_ == 0 && size >= 64)
        {
            Block(state_, bytes);
            bytes += 64;
            size -= 64;
            continue;
        }
        // With 60 bytes buffered and 10 given, 4 complete the block and the next turn buffers the
        // other 6.
        const size_t n = size < 64 - used_ ? size : 64 - used_;
        memcpy(block_ + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
        if (used_ == 64)
        {
            Block(state_, block_);
            used_ = 0;
        }
    }
}

std::array<uint8_t, 32> Sha256::Digest()
{
    // A one bit, zeros, and the length in bits.
    const uint64_t bits = total_ * 8;
    // The bit count had to be taken before this, because the padding also passes through Update
    // and raises total_.
    const uint8_t one = 0x80;
    Update(&one, 1);
    const uint8_t zero = 0;
    // Stopping at 56 leaves the block's last eight bytes for the length. A 3-byte message needs 52
    // zeros here; a 60-byte one has 61 bytes buffered, so 3 zeros close that block and 56 more
    // start another.
    while (used_ != 56)
    {
        Update(&zero, 1);
    }
    uint8_t length[8];
    for (int i = 0; i < 8; i++)
    {
        length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
    Update(length, 8);
    std::array<uint8_t, 32> digest;
    for (int i = 0; i < 32; i++)
    {
        digest[i] = static_cast<uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

std::string HexText(const uint8_t *bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (size_t i = 0; i < size; i++)
    {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string Sha256::Hex()
{
    const std::array<uint8_t, 32> digest = Digest();
    return HexText(digest.data(), digest.size());
}

std::array<uint8_t, 32> HmacSha256(const std::vector<uint8_t> &key, const std::string &message)
{
    uint8_t block[64] = {};
    // The key must fill exactly one block: 65 bytes or more are replaced by their 32-byte digest,
    // 64 are used as they are, and fewer keep the zeros behind them.
    if (key.size() > sizeof block)
    {
        Sha256 digest;
        digest.Update(key.data(), key.size());
        const std::array<uint8_t, 32> shorter = digest.Digest();
        memcpy(block, shorter.data(), shorter.size());
    }
    else if (!key.empty())
    {
        memcpy(block, key.data(), key.size());
    }
    uint8_t inner[64], outer[64];
    for (size_t i = 0; i < sizeof block; i++)
    {
        inner[i] = block[i] ^ 0x36;
        outer[i] = block[i] ^ 0x5c;
    }
    Sha256 first;
    first.Update(inner, sizeof inner);
    first.Update(message.data(), message.size());
    const std::array<uint8_t, 32> innerDigest = first.Digest();
    Sha256 second;
    second.Update(outer, sizeof outer);
    second.Update(innerDigest.data(), innerDigest.size());
    return second.Digest();
}

}  // namespace report
