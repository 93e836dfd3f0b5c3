// How the simulator writes and reads numbers and bytes as text. The state
// file, the fault rules, the trace and the test client all use these, so a
// value reads back as it was written wherever it appears. Header only: the
// test client uses it without the simulator's library.
#ifndef QEVSIM_TEXT_H
#define QEVSIM_TEXT_H

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qevsim {

// "0x" and at least `digits` lower-case hexadecimal digits.
inline std::string Hex(uint64_t value, int digits)
{
    char text[24];
    snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

// Two lower-case hexadecimal digits a byte, nothing between them.
inline std::string HexBytes(const uint8_t *bytes, size_t n)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < n; i++)
    {
        snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

inline std::string HexBytes(const std::vector<uint8_t> &bytes)
{
    return HexBytes(bytes.data(), bytes.size());
}

// A whole number in C notation (0x... hexadecimal, 0... octal). False for
// an empty text, a negative number, anything after the number or a number
// too large for 64 bits.
inline bool ParseNumber(const std::string &text, unsigned long long *value)
{
    char *end = nullptr;
    errno = 0;
    *value = strtoull(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && errno == 0 && text[0] != '-';
}

// The bytes of the first text.size() / 2 pairs of hexadecimal digits, into
// `bytes`. False at the first pair that is not two hexadecimal digits.
inline bool ParseHexBytes(const std::string &text, uint8_t *bytes)
{
    for (size_t i = 0; i < text.size() / 2; i++)
    {
        unsigned char high = static_cast<unsigned char>(text[2 * i]);
        unsigned char low = static_cast<unsigned char>(text[2 * i + 1]);
        if (!std::isxdigit(high) || !std::isxdigit(low))
        {
            return false;
        }
        bytes[i] = static_cast<uint8_t>(strtoul(text.substr(2 * i, 2).c_str(), nullptr, 16));
    }
    return true;
}

}  // namespace qevsim

#endif
