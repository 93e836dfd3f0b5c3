// Who the simulated adapters say they are: the maker's PCI vendor ID and the
// chip of each device ID of the family. The firmware reports them (the BIOS
// image's PCI data structure, Manufacturing page 0) and the state file takes
// the vendor ID as the default subsystem vendor.
//
// These are the simulated parts' own facts, kept apart from keldru's tables
// on purpose: a wrong entry on keldru's side then shows up in the tests
// instead of being copied into the firmware.
#ifndef QEVSIM_IDENTITY_H
#define QEVSIM_IDENTITY_H

#include <cstdint>
#include <string>

namespace qevsim {

constexpr uint16_t kMakerVendorId = 0xF1E7;

struct ChipIdentity
{
    uint16_t deviceId;
    const char *chip;
};

// One row per device ID of the family, grouped by product line.
constexpr ChipIdentity kChips[] = {
    // SAS3 (MPI 2.5), first generation.
    {0x0300, "QEV3004"}, {0x0301, "QEV3008"}, {0x0302, "QEV3016"}, {0x0303, "QEV3104"},
    {0x0304, "QEV3108"}, {0x0305, "QEV3116"}, {0x0306, "QEV3124"}, {0x0307, "QEV3132"},
    // SAS3, second generation.
    {0x0320, "QEV3204"}, {0x0321, "QEV3208"}, {0x0322, "QEV3216"}, {0x0323, "QEV3224"},
    {0x0324, "QEV3304"}, {0x0325, "QEV3308"}, {0x0326, "QEV3316"}, {0x0327, "QEV3324"},
    {0x0328, "QEV3404"}, {0x0329, "QEV3408"},
    // SAS2.
    {0x0210, "QEV2004"}, {0x0211, "QEV2008"}, {0x0212, "QEV2104"}, {0x0213, "QEV2108 A1"},
    {0x0214, "QEV2108 B0"}, {0x0215, "QEV2116 A1"}, {0x0216, "QEV2116 B0"},
    {0x0217, "QEV2208 A0"}, {0x0218, "QEV2208 B0"}, {0x0219, "QEV2308 A0"},
    {0x021A, "QEV2308 B0"}, {0x021B, "QEV2308 C0"}, {0x021C, "QEV2316"}, {0x021D, "QEV2324"},
    {0x021E, "QEV2332"}, {0x021F, "QEV2308 N0"},
    // The PCIe flash card.
    {0x0230, "Nimbra Flash Card"},
    // The OEM partner's RAID-mode line.
    {0x0A10, "QEV2108 RAID-mode"}, {0x0A11, "QEV2208 RAID-mode"},
};

// The chip name a part reports; a device ID the family does not have
// reports the bare family prefix.
inline std::string ChipName(uint32_t deviceId)
{
    for (const ChipIdentity &c : kChips)
    {
        if (c.deviceId == deviceId)
        {
            return c.chip;
        }
    }
    return "QEV";
}

// The board name: the chip's with the board's connector suffix.
inline std::string BoardName(uint32_t deviceId)
{
    return ChipName(deviceId) + "-8i";
}

}  // namespace qevsim

#endif
