// SHA-256 (FIPS 180-4) and HMAC-SHA256 (RFC 2104): the checksums of a
// support bundle's manifest, and the keyed substitutes of an anonymized
// one.
#ifndef KELDRU_REPORT_SHA256_H
#define KELDRU_REPORT_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace report {

// A digest taken over bytes given in pieces.
class Sha256
{
public:
    Sha256();
    void Update(const void *data, size_t size);
    // The digest of every byte given; the digest is finished by it.
    std::array<uint8_t, 32> Digest();
    // ... in lowercase hexadecimal (64 digits).
    std::string Hex();

private:
    uint32_t state_[8];
    uint8_t block_[64];
    size_t used_ = 0;       // bytes in block_
    uint64_t total_ = 0;    // bytes given
};

inline std::string Sha256Hex(const void *data, size_t size)
{
    Sha256 digest;
    digest.Update(data, size);
    return digest.Hex();
}

inline std::string Sha256Hex(const std::string &text)
{
    return Sha256Hex(text.data(), text.size());
}

// Bytes in lowercase hexadecimal, two digits a byte.
std::string HexText(const uint8_t *bytes, size_t size);

// The HMAC-SHA256 of a message under a key.
std::array<uint8_t, 32> HmacSha256(const std::vector<uint8_t> &key, const std::string &message);

}  // namespace report

#endif
