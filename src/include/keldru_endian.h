/*
 * Big-endian field access for SCSI data (READ CAPACITY, VPD page lengths),
 * which arrives most significant byte first. MPI messages and pages are
 * little-endian and used in host order; they never go through these.
 *
 * The accessors work byte by byte on a byte pointer, so a field may sit at
 * any offset of a buffer without alignment or aliasing concerns, and they
 * are constexpr, which lets the self-tests below run at compile time.
 */
#ifndef KELDRU_ENDIAN_H
#define KELDRU_ENDIAN_H

#include <stdint.h>

constexpr uint16_t GetBe16(const uint8_t *Ptr)
{
    return static_cast<uint16_t>((static_cast<uint16_t>(Ptr[0]) << 8) | Ptr[1]);
}

constexpr uint32_t GetBe32(const uint8_t *Ptr)
{
    return (static_cast<uint32_t>(GetBe16(Ptr)) << 16) | GetBe16(Ptr + 2);
}

constexpr uint64_t GetBe64(const uint8_t *Ptr)
{
    return (static_cast<uint64_t>(GetBe32(Ptr)) << 32) | GetBe32(Ptr + 4);
}

constexpr void PutBe16(uint8_t *Ptr, uint16_t Value)
{
    Ptr[0] = static_cast<uint8_t>(Value >> 8);
    Ptr[1] = static_cast<uint8_t>(Value);
}

constexpr void PutBe32(uint8_t *Ptr, uint32_t Value)
{
    PutBe16(Ptr, static_cast<uint16_t>(Value >> 16));
    PutBe16(Ptr + 2, static_cast<uint16_t>(Value));
}

constexpr void PutBe64(uint8_t *Ptr, uint64_t Value)
{
    PutBe32(Ptr, static_cast<uint32_t>(Value >> 32));
    PutBe32(Ptr + 4, static_cast<uint32_t>(Value));
}

/* Self-tests: byte order of every width, high bits kept at 64 bits, and a
 * value written at an odd offset read back unchanged with its neighbours
 * untouched. */
constexpr bool KeldruEndianSelfTest()
{
    const uint8_t Bytes[9] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xF0 };
    if (GetBe16(Bytes) != 0x0123u || GetBe32(Bytes) != 0x01234567u ||
        GetBe64(Bytes) != 0x0123456789ABCDEFull || GetBe64(Bytes + 1) != 0x23456789ABCDEFF0ull)
        return false;

    uint8_t Buffer[11] = {};
    PutBe64(Buffer + 1, 0xFEDCBA9876543210ull);
    PutBe16(Buffer + 9, 0xA55Au);
    if (Buffer[0] != 0 || Buffer[1] != 0xFE || Buffer[8] != 0x10 || Buffer[9] != 0xA5 ||
        GetBe64(Buffer + 1) != 0xFEDCBA9876543210ull || GetBe16(Buffer + 9) != 0xA55Au)
        return false;

    PutBe32(Buffer + 3, 0x80000001u);
    return Buffer[2] == 0xDC && Buffer[3] == 0x80 && Buffer[6] == 0x01 &&
           Buffer[7] == 0x32 && GetBe32(Buffer + 3) == 0x80000001u;
}

static_assert(KeldruEndianSelfTest(), "big-endian accessors keep SCSI byte order");

#endif /* KELDRU_ENDIAN_H */
