// SHA-256 (FIPS 180-4): the checksums of a support bundle's manifest.
#ifndef KELDRU_REPORT_SHA256_H
#define KELDRU_REPORT_SHA256_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace report {

// The digest of `size` bytes, in lowercase hexadecimal (64 digits).
std::string Sha256Hex(const void *data, size_t size);

inline std::string Sha256Hex(const std::string &text)
{
    return Sha256Hex(text.data(), text.size());
}

}  // namespace report

#endif
