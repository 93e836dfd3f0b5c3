/*
 * Pure parts of the device identity reads: the blank trimming of serial
 * numbers and the choice of a device identifier among the designation
 * descriptors of VPD page 0x83.
 */
#include "QevLib2Scsi.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Each input is trimmed and then compared as a whole string, so a blank inside the text, as in "A
// B", has to survive.
TEST(TrimString, RemovesOnlyLeadingAndTrailingBlanks)
{
    struct { const char *Input; const char *Expected; } cases[] = {
        {"  SER123  ", "SER123"},
        {"SER123", "SER123"},
        {"   ", ""},
        {"", ""},
        {" A B ", "A B"},
        {"\tSER\t", "\tSER\t"},     /* only 0x20 counts as a blank */
        {"SER   ", "SER"},
        {"   SER", "SER"},
    };
    for (auto &c : cases)
    {
        // TrimString edits its argument in place, so each literal is first copied to writable
        // storage. The longest input has 10 characters, which fits with its terminator.
        char buffer[32];
        strcpy(buffer, c.Input);
        TrimString(buffer);
        EXPECT_STREQ(c.Expected, buffer) << "input \"" << c.Input << "\"";
    }
    // No expectation follows: the case passes when the call returns, which pins down that NULL is
    // accepted.
    TrimString(NULL);
}

/* A designation descriptor: code set, association, type, designator. */
std::vector<U8> Descriptor(U8 CodeSet, U8 Association, U8 Type, std::vector<U8> Designator)
{
    // Association and type share the second byte, so association 1 with type 3 gives 0x13. The
    // length is a single byte, which keeps a designator below 256 bytes.
    std::vector<U8> d = {CodeSet, (U8)((Association << 4) | Type), 0, (U8)Designator.size()};
    for (U8 byte : Designator)
        d.push_back(byte);
    return d;
}

/* A page 0x83 of the descriptors, in a 255-byte buffer as read. */
std::vector<U8> Page83(const std::vector<std::vector<U8>> &Descriptors, int PageLengthOverride = -1)
{
    std::vector<U8> page = {0x00, 0x83, 0, 0};
    for (const auto &d : Descriptors)
        for (U8 byte : d)
            page.push_back(byte);
    // A negative override selects the true length, the bytes after the 4-byte header: one 8-byte
    // designator makes a 12-byte descriptor and a page length of 12. Other values let a page claim
    // more or less than it holds.
    size_t length = PageLengthOverride >= 0 ? (size_t)PageLengthOverride : page.size() - 4;
    page[2] = (U8)(length >> 8);
    page[3] = (U8)length;
    // Zero padding makes each page 255 bytes long, so a claimed page length of 252 ends at 4 + 252
    // = 256, one byte past the buffer.
    page.resize(255, 0);
    return page;
}

const std::vector<U8> kT10 = {'V', 'E', 'N', 'D', 'O', 'R', ' ', ' ', 'X'};
const std::vector<U8> kEui = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8};
const std::vector<U8> kNaa = {0x5A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};

TEST(EncodeScsiPage83, ChoosesTheDesignatorByItsTypeBits)
{
    struct Case
    {
        const char *Name;
        std::vector<U8> Page;
        std::vector<U8> Expected;   /* empty: no identifier */
        U8 CodeSet;
    };
    const std::vector<U8> longDesignator(40, 0x33);
    const std::vector<U8> exactly32(32, 0x44);
    // An EUI-64 descriptor takes 4 + 8 = 12 bytes, so a page length of 12 hides the NAA behind it.
    // Type 7 has both low bits set, as type 3 has. A designator above 32 bytes yields no
    // identifier but still reports its code set 1, while a page length past the data reports 0.
    const Case cases[] = {
        {"NAA after EUI-64", Page83({Descriptor(1, 0, 2, kEui), Descriptor(1, 0, 3, kNaa)}), kNaa, 1},
        {"NAA ends the walk", Page83({Descriptor(1, 0, 3, kNaa), Descriptor(2, 0, 3, kEui)}), kNaa, 1},
        {"EUI-64 over T10", Page83({Descriptor(2, 0, 1, kT10), Descriptor(1, 0, 2, kEui)}), kEui, 1},
        {"last EUI-64 wins", Page83({Descriptor(1, 0, 2, kNaa), Descriptor(1, 0, 2, kEui)}), kEui, 1},
        {"T10 alone", Page83({Descriptor(2, 0, 1, kT10)}), kT10, 2},
        {"target-port NAA ignored", Page83({Descriptor(1, 1, 3, kNaa), Descriptor(2, 0, 1, kT10)}), kT10, 2},
        {"type tested by bits (7 counts as NAA)", Page83({Descriptor(1, 0, 2, kEui), Descriptor(1, 0, 7, kNaa)}), kNaa, 1},
        {"type 0 and 8 are neither", Page83({Descriptor(1, 0, 0, kNaa), Descriptor(1, 0, 8, kEui)}), {}, 0},
        {"designator above 32 bytes", Page83({Descriptor(1, 0, 3, longDesignator)}), {}, 1},
        {"designator of 32 bytes", Page83({Descriptor(1, 0, 3, exactly32)}), exactly32, 1},
        {"page longer than the data", Page83({Descriptor(1, 0, 3, kNaa)}, 252), {}, 0},
        {"page length ends before the NAA", Page83({Descriptor(1, 0, 2, kEui), Descriptor(1, 0, 3, kNaa)}, 12), kEui, 1},
        {"empty page", Page83({}), {}, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The outputs start with values no case expects, so a failure has to reset the pointer and
        // length itself rather than leave them alone.
        PU8 guid = (PU8)1;
        U32 length = 99;
        U8 codeSet = 0xEE;
        ZAM_STATUS status = EncodeScsiPage83(NULL, c.Page.data(), (U32)c.Page.size(), &guid,
                                             &length, &codeSet);
        if (c.Expected.empty())
        {
            EXPECT_NE(ZAM_STATUS_SUCCESS, status);
            EXPECT_EQ(nullptr, guid);
            EXPECT_EQ(0u, length);
        }
        else
        {
            ASSERT_EQ(ZAM_STATUS_SUCCESS, status);
            // A fatal check is needed here because the next line reads through the pointer.
            ASSERT_NE(nullptr, guid);
            EXPECT_EQ(c.Expected, std::vector<U8>(guid, guid + length));
            free(guid);
        }
        EXPECT_EQ(c.CodeSet, codeSet);
    }
}

TEST(EncodeScsiPage83, NeverReadsPastTheData)
{
    /* A descriptor whose length runs past the data is not taken, even
     * when the page length claims it. */
    std::vector<U8> page = {0x00, 0x83, 0x00, 0x0C, 0x01, 0x03, 0x00, 0xF0, 0x5A, 0x01, 0x02, 0x03,
                            0x04, 0x05, 0x06, 0x07};
    PU8 guid = NULL;
    U32 length = 0;
    U8 codeSet = 0;
    // The page length of 12 fits the 16 bytes given, but the descriptor claims 0xF0 = 240
    // designator bytes where 8 remain.
    EXPECT_NE(ZAM_STATUS_SUCCESS,
              EncodeScsiPage83(NULL, page.data(), (U32)page.size(), &guid, &length, &codeSet));
    EXPECT_EQ(nullptr, guid);
    // Three bytes cannot hold the 4-byte page header, so the page length itself is out of reach.
    EXPECT_NE(ZAM_STATUS_SUCCESS, EncodeScsiPage83(NULL, page.data(), 3, &guid, &length, &codeSet));
}

} // namespace
