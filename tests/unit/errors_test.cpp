// The refusal descriptions: every reason code's text, the values the
// composed texts carry, and the incompatibility list, byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "Errors.h"
#include "QevLib2.h"

namespace {

// The tests hand a reason code and its sub-status to getErrorDescription and compare the returned
// text exactly, so a change of wording or even of a blank must be made both here and in the
// function. Codes whose sub-status is a plain number or an enclosure and slot pair share one
// table, while codes 1 and 26, which decode bits, have tests of their own. The last test covers
// how long a returned text stays valid, which is why the others copy each result into a
// std::string at once.
struct DescriptionCase
{
    U32 code;
    // Its meaning depends on the code: a count, a size, a selector, packed fields or a set of
    // bits. Some codes ignore it.
    U32 subStatus;
    // The whole description, except in InvalidDrive, where it is only the part after the common
    // first sentence.
    const char *text;
};

// Lets a failed expectation name its row. The code goes out first because std::hex stays in force
// for the numbers that follow, and hexadecimal keeps the packed fields of the sub-status readable.
std::ostream &operator<<(std::ostream &os, const DescriptionCase &c)
{
    return os << "code " << c.code << " sub-status 0x" << std::hex << c.subStatus;
}

// Opening of the list form of code 26. The sentences for a single reason can't all be built from
// it: the one for 0x04 says "members" and the one for 0x08 says "mixture of".
const std::string kMixOf = "Drives specified cannot be used as RAID member as they are a mix of ";

// Codes 4 and 25 pack the enclosure in the upper 16 bits and the slot in the lower 16, so
// 0x00020005 reads <2:5>, and 0xFFFF0000 reads <65535:0> because neither half is signed. Code 11
// uses the sub-status to choose a sentence, and a value it doesn't know, such as 3, gives an empty
// text instead of "Unknown Error". Codes 6 and 16 have nonzero sub-statuses here that must not
// show up in their texts.
const DescriptionCase kDescriptions[] = {
    { 0, 0, "No Errors returned" },
    { 2, 0, "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives" },
    { 3, 0, "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives" },
    { 4, 0x00020005, "Cannot create volume using Muliported Drives. The targets at Encl:Slot <2:5> are dual ports "
                     "of same drive." },
    { 5, 2, "Maximum number of Volumes (2) reached." },
    { 6, 2, "The number of drives specified exceeds the maximum allowed for the requested volume type" },
    { 7, 0, "The number of drives specified exceeds the maximum allowed for all volumes combined in the adapter." },
    { 8, 2, "The number of drives specified does not meet the minimum required to create a RAID volume of "
            "requested type" },
    { 9, 1048576, "The size of secondary drive is smaller than the primary. The minimum required size is 1048576 "
                  "Bytes." },
    { 10, 4096, "The size of primary partition in the primary drive is 4096 Bytes and is less than requested "
                "volume size." },
    { 11, 1, "Cannot migrate data. The volume must be allowed to synchronize to enable migrating data." },
    { 11, 2, "Cannot migrate data. Migration can be done only for RAID 1 (IM) volume type" },
    { 11, 3, "" },
    { 12, 952720, "One or more drives do not have the capacity to hold the size of volume requested. The maximum "
                  "volume size that can be created is 952720 MB." },
    // The value is unsigned and has no high half.
    { 12, 0x80000000, "One or more drives do not have the capacity to hold the size of volume requested. The "
                      "maximum volume size that can be created is 2147483648 MB." },
    { 13, 0, "The current firmware does not support 64 Bit addressing, so volume size greater than 2TB cannot be "
             "created" },
    { 14, 0, "The current controller has initiator-only firmware and does not support RAID. Please flash RAID0, "
             "RAID1, RAID1E or RAID10 enabled firmware to create a RAID volume" },
    { 15, 0, "Requested volume type cannot be supported by current controller firmware" },
    { 16, 0x01000001, "The drive specified as HotSpare is not on the same controller where the RAID volume "
                      "resides" },
    { 17, 0xFFFFFFFF, "Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. "
                      "The minimum required HotSpare drive size is 4294967295 Bytes." },
    { 18, 0, "There are no existing volumes on the controller to allow adding a HotSpare." },
    { 19, 0, "There are no RAID1/RAID1E volumes on the controller to allow adding a HotSpare." },
    { 20, 2, "Limit on Maximum Global HotSpares (2) reached." },
    { 21, 5, "The controller firmware supports only even number of drives for a RAID10 volume." },
    { 22, 4, "The controller firmware supports only odd number of drives for a RAID1E volume." },
    { 23, 5, "The controller firmware supports only even number of drives for a RAID1E volume." },
    { 24, 0, "RAID10 Volume type is not supported by current controller firmware." },
    { 25, 0x00020005, "Cannot use a drive with the same or alternate path in volume creation. Drive specified at "
                      "Encl:Slot <2:5> is either same or alternate path to another drive specified as part of "
                      "volume creation." },
    { 25, 0xFFFF0000, "Cannot use a drive with the same or alternate path in volume creation. Drive specified at "
                      "Encl:Slot <65535:0> is either same or alternate path to another drive specified as part of "
                      "volume creation." },
    { 27, 0, "Creation of PI enabled volume is not supported by current controller firmware." },
    { 28, 14, "The number of drives specified exceeds the maximum configurable drives on the controller." },
    { 29, 0, "Unknown Error" },
    { 0xFFFFFFFF, 0, "Unknown Error" },
};

TEST(ErrorDescription, EveryCode)
{
    for (const DescriptionCase &c : kDescriptions)
    {
        // The std::string makes this a comparison of characters; two plain char pointers would be
        // compared as addresses.
        EXPECT_EQ(std::string(getErrorDescription(c.code, c.subStatus)), c.text) << c;
    }
}

// Code 1: bus and target from bits 8-15 and 0-7, one explanation chosen by
// the refusal code in bits 24-31; an unknown refusal code leaves the first
// sentence alone, ending in its blank.
TEST(ErrorDescription, InvalidDrive)
{
    // The rows below leave the low 16 bits zero, hence bus 0 and target 0. The closing blank
    // belongs to the sentence and remains even when no explanation follows.
    const std::string head00 = "Invalid drive specified at Bus:0 Target:0. ";
    // The top byte runs through the known refusal codes 1 to 0x0B, then one past the end and zero,
    // which both add nothing.
    const DescriptionCase cases[] = {
        { 1, 0x01000000, "The device is not a disk drive." },
        { 1, 0x02000000, "The drive does not have 512 bytes block size." },
        { 1, 0x03000000, "The drive must be at LUN 0." },
        { 1, 0x04000000, "The device is a removable media." },
        { 1, 0x05000000, "The device is of Unknown device type." },
        { 1, 0x06000000, "The drive has one or more valid partitions." },
        { 1, 0x07000000, "The drive is not attached to the current adapter." },
        { 1, 0x08000000, "The drive could not be found." },
        { 1, 0x09000000, "The drive block size is invalid." },
        { 1, 0x0A000000, "The drive does not have 4K bytes block size." },
        { 1, 0x0B000000, "The drive type is invalid." },
        { 1, 0x0C000000, "" },
        { 1, 0x00000000, "" },
    };
    for (const DescriptionCase &c : cases)
    {
        EXPECT_EQ(std::string(getErrorDescription(c.code, c.subStatus)), head00 + c.text) << c;
    }
    // 0x02000203 splits into refusal code 2, bus 2 and target 3, which shows that the two low
    // bytes aren't swapped.
    EXPECT_EQ(std::string(getErrorDescription(1, 0x02000203)),
              "Invalid drive specified at Bus:2 Target:3. The drive does not have 512 bytes block size.");
    // The largest value of both bytes must read 255, not -1, and an unknown refusal code still
    // reports the place.
    EXPECT_EQ(std::string(getErrorDescription(1, 0x0C00FFFF)), "Invalid drive specified at Bus:255 Target:255. ");
    // Bits 16-23 are neither bus nor target.
    EXPECT_EQ(std::string(getErrorDescription(1, 0x09AB0102)),
              "Invalid drive specified at Bus:1 Target:2. The drive block size is invalid.");
}

// Code 26: one reason has its own sentence; several are listed in
// ascending order, the last comma a full stop; bits above 0x10 are
// ignored, and none of the five is an unknown error.
TEST(ErrorDescription, IncompatibleDrives)
{
    // A single-reason sentence needs the sub-status to equal that one bit. 0x40 and 0xFFFFFFE0
    // have none of the low five bits set, so nothing is left to list.
    const DescriptionCase cases[] = {
        { 26, 0x01, "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives" },
        { 26, 0x02, "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type "
                    "drives" },
        { 26, 0x04, "Drives specified cannot be used as RAID members as they are a mix of different sector sizes" },
        { 26, 0x08, "Drives specified cannot be used as RAID member as they are mixture of PI and non PI drives" },
        { 26, 0x10, "Drives specified cannot be used as RAID member as they are a mix of PI enabled and PI "
                    "disabled drives" },
        { 26, 0x00, "Unknown Error" },
        { 26, 0x40, "Unknown Error" },
        { 26, 0xFFFFFFE0, "Unknown Error" },
    };
    for (const DescriptionCase &c : cases)
    {
        EXPECT_EQ(std::string(getErrorDescription(c.code, c.subStatus)), c.text) << c;
    }
    // 0x03 is 0x01 and 0x02 together. Each list item ends in a comma and a blank, and only the
    // final comma becomes a full stop, so the blank after it stays.
    EXPECT_EQ(std::string(getErrorDescription(26, 0x03)),
              kMixOf + "SAS and SATA type drives, SSD and Non-SSD type drives. ");
    // 0x18 is 0x08 and 0x10. In a list the PI reason follows the common opening, unlike its own
    // sentence above.
    EXPECT_EQ(std::string(getErrorDescription(26, 0x18)),
              kMixOf + "PI and non PI drives, PI enabled and PI disabled drives. ");
    // A bit above the five beside one of them: the list of that one.
    EXPECT_EQ(std::string(getErrorDescription(26, 0x24)), kMixOf + "different sector sizes. ");

    const std::string all = kMixOf + "SAS and SATA type drives, SSD and Non-SSD type drives, different sector "
                                     "sizes, PI and non PI drives, PI enabled and PI disabled drives. ";
    // Checks the expected text itself. With its terminating zero, the full list needs 205 bytes of
    // storage.
    EXPECT_EQ(all.size(), 204u);
    EXPECT_EQ(std::string(getErrorDescription(26, 0x1F)), all);
    // The bits above 0x10 add no items, so this equals the result for 0x1F.
    EXPECT_EQ(std::string(getErrorDescription(26, 0xFFFFFFFF)), all);
}

// A composed description is the caller's to print before the next call;
// a fixed one stays as it is.
TEST(ErrorDescription, NextDescriptionReplacesTheComposedOne)
{
    // Copying before the next call matters: a kept pointer could show the text for code 20 by the
    // time it is compared.
    std::string first = getErrorDescription(5, 2);
    std::string second = getErrorDescription(20, 1);
    EXPECT_EQ(first, "Maximum number of Volumes (2) reached.");
    EXPECT_EQ(second, "Limit on Maximum Global HotSpares (1) reached.");
    // Kept as a bare pointer on purpose, since a copy would pass whatever happened to the storage
    // behind it.
    const CHAR *fixed = getErrorDescription(24, 0);
    // The result is dropped; the call is made only to compose the full five-item list, which would
    // overwrite the fixed text if the two shared storage.
    getErrorDescription(26, 0x1F);
    EXPECT_EQ(std::string(fixed), "RAID10 Volume type is not supported by current controller firmware.");
}

}  // namespace
