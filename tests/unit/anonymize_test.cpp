// The substitutes of an anonymized capture: a text keeps its width and the
// class of each character; an identifier keeps its NAA type and company
// ID; the same original and key give the same substitute, another key
// another; and each answer that carries an identifier has it replaced
// where its layout puts it (byte-swapped ATA words with the integrity
// word made anew, VPD designators, configuration pages), nothing else.
#include "Anonymize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_sas.h"

namespace {

// Checks the substitutes in two layers: Text and Id64 called directly, then AnswerData, which
// rewrites an answer buffer in place according to the request that produced it. Message, Inquiry
// and Config build those requests with just the fields that tell one answer from another. Expected
// values are not constants: the tests ask the same Substitutes object for the original's
// substitute and look for it at the expected offset, so they hold whatever the key yields. Bytes
// around an identifier are compared with an untouched copy.
const std::vector<uint8_t> kKey(32, 0x5a);
const std::vector<uint8_t> kOtherKey(32, 0xa5);

// The narrower ranges are tested first, so 'c' gives 'h' and 'k' gives 'l'; a hexadecimal text
// therefore has to stay hexadecimal. A character that is neither letter nor digit is its own
// class, which means a '-' or a blank must come back unchanged.
char ClassOf(char c)
{
    return c >= '0' && c <= '9' ? 'd' : c >= 'a' && c <= 'f' ? 'h' : c >= 'a' && c <= 'z' ? 'l'
           : c >= 'A' && c <= 'F' ? 'H' : c >= 'A' && c <= 'Z' ? 'L' : c;
}

TEST(Anonymize, TextKeepsItsWidthAndEachCharactersClass)
{
    const char *originals[] = { "TW0000010000", "Z1X2C3V4", "system", "data volume-1", "a", "0", "abcdef0123" };
    for (const char *original : originals)
    {
        SCOPED_TRACE(original);
        anonymize::Substitutes s(kKey);
        const std::string made = s.Text(original);
        ASSERT_EQ(made.size(), strlen(original));
        // This holds for the one-character originals too: "a" must become another of a to f, and
        // "0" another digit.
        EXPECT_NE(made, original);
        for (size_t i = 0; i < made.size(); i++)
        {
            EXPECT_EQ(ClassOf(made[i]), ClassOf(original[i])) << i;
        }
        EXPECT_EQ(s.Text(original), made) << "the same original, the same substitute";
        // A fresh object shares nothing with s but the key, so the substitute cannot depend on
        // what an object was asked before.
        EXPECT_EQ(anonymize::Substitutes(kKey).Text(original), made) << "in any process with the key";
    }
    // Nothing to replace in a text without letters or digits.
    anonymize::Substitutes s(kKey);
    EXPECT_EQ(s.Text("-- .."), "-- ..");
    // A text that comes back unchanged is not recorded as a substitute either.
    EXPECT_TRUE(s.Made().empty());
    // Another key, another substitute.
    EXPECT_NE(anonymize::Substitutes(kOtherKey).Text("TW0000010000"), anonymize::Substitutes(kKey).Text("TW0000010000"));
}

TEST(Anonymize, IdentifierKeepsItsForm)
{
    struct Case
    {
        uint64_t original;
        // A mask: bits set here must be equal in original and substitute. For the first case
        // 0xFFFFFFF000000000 keeps the top 28 bits, 0x5f1e700, which are the 4-bit type and the
        // 24-bit company ID. In NAA 2 the company ID sits lower, after 12 other bits, hence the
        // gap in 0xF000FFFFFF000000.
        uint64_t kept;   // the bits that stay
    };
    const Case cases[] = {
        { 0x5f1e700000100000ULL, 0xFFFFFFF000000000ULL },   // NAA 5: type and company ID
        { 0x6f1e700000100000ULL, 0xFFFFFFF000000000ULL },   // NAA 6's first half
        { 0x2000f1e700123456ULL, 0xF000FFFFFF000000ULL },   // NAA 2
        { 0x3123456789abcdefULL, 0xF000000000000000ULL },   // NAA 3: locally assigned
        { 0x00f1e70123456789ULL, 0xFFFFFF0000000000ULL },   // an EUI-64: its company ID
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.original);
        anonymize::Substitutes s(kKey);
        const uint64_t made = s.Id64(c.original);
        EXPECT_NE(made, c.original);
        EXPECT_EQ(made & c.kept, c.original & c.kept);
        EXPECT_EQ(s.Id64(c.original), made);
        EXPECT_NE(anonymize::Substitutes(kOtherKey).Id64(c.original), made);
    }
    anonymize::Substitutes s(kKey);
    EXPECT_EQ(s.Id64(0), 0u) << "no address stays no address";
    // All ones maps to itself just as zero does; these are the two identifiers here for which a
    // substitute equal to the original is right.
    EXPECT_EQ(s.Id64(~0ULL), ~0ULL);
}

// A zeroed request with its function code set. The offset is taken from the SCSI IO request but
// serves the SATA passthrough and configuration requests as well, since MPI requests carry
// Function at the same place.
std::vector<uint8_t> Message(size_t size, uint8_t function)
{
    std::vector<uint8_t> m(size, 0);
    m[offsetof(MPI2_SCSI_IO_REQUEST, Function)] = function;
    return m;
}

// The CDB bytes are those of a SCSI INQUIRY: operation code 0x12, then the EVPD bit, then the page
// code. With evpd 0 the answer is the standard inquiry data instead of a VPD page.
std::vector<uint8_t> Inquiry(uint8_t evpd, uint8_t page)
{
    std::vector<uint8_t> m = Message(sizeof(MPI2_SCSI_IO_REQUEST), MPI2_FUNCTION_SCSI_IO_REQUEST);
    m[offsetof(MPI2_SCSI_IO_REQUEST, CDB)] = 0x12;
    m[offsetof(MPI2_SCSI_IO_REQUEST, CDB) + 1] = evpd;
    m[offsetof(MPI2_SCSI_IO_REQUEST, CDB) + 2] = page;
    return m;
}

TEST(Anonymize, AtaIdentifySerialSwappedAndIntegrityWordRemade)
{
    std::vector<uint8_t> data(512, 0);
    const char serial[] = "WD-WCC4N0123456     ";   // 20 characters, as the device pads it
    // ATA strings put the first character of each pair in the high byte of a little-endian word,
    // so "WD" is stored as 'D' at byte 20 and 'W' at byte 21.
    for (size_t i = 0; i < 20; i += 2)
    {
        data[20 + i] = serial[i + 1];
        data[20 + i + 1] = serial[i];
    }
    // World wide name 0x5f1e7d0000100000, word 108 its highest.
    const uint16_t wwn[4] = { 0x5f1e, 0x7d00, 0x0010, 0x0000 };
    // Each word is stored low byte first, although the words themselves run from highest to
    // lowest: 0x5f1e becomes 0x1e at byte 216 and 0x5f at byte 217.
    for (int w = 0; w < 4; w++)
    {
        data[2 * (108 + w)] = static_cast<uint8_t>(wwn[w]);
        data[2 * (108 + w) + 1] = static_cast<uint8_t>(wwn[w] >> 8);
    }
    // The signature 0xA5 says that byte 511 holds a checksum. That byte is left 0 here, so a right
    // sum afterwards has to come from AnswerData.
    data[510] = 0xA5;
    std::vector<uint8_t> message = Message(sizeof(MPI2_SATA_PASSTHROUGH_REQUEST), MPI2_FUNCTION_SATA_PASSTHROUGH);
    // Byte 2 of the command FIS is the ATA command, and 0xEC is IDENTIFY DEVICE; it is what marks
    // the 512 bytes as identify data.
    message[offsetof(MPI2_SATA_PASSTHROUGH_REQUEST, CommandFIS) + 2] = 0xEC;
    anonymize::Substitutes s(kKey);
    std::vector<uint8_t> made = data;
    anonymize::AnswerData(s, message, made.data(), made.size());
    std::string swapped;
    for (size_t i = 0; i < 20; i += 2)
    {
        swapped += static_cast<char>(made[20 + i + 1]);
        swapped += static_cast<char>(made[20 + i]);
    }
    // The padding is not part of the serial: the substitute is that of the 15 characters alone,
    // followed by the same five blanks.
    EXPECT_EQ(swapped, s.Text("WD-WCC4N0123456") + "     ");
    uint8_t sum = 0;
    // The addition wraps at 256; a valid identify block's 512 bytes add up to 0 this way.
    for (uint8_t b : made)
    {
        sum = static_cast<uint8_t>(sum + b);
    }
    EXPECT_EQ(sum, 0) << "the integrity word's checksum";
    const uint64_t name = static_cast<uint64_t>(made[216] | made[217] << 8) << 48 |
                          static_cast<uint64_t>(made[218] | made[219] << 8) << 32 |
                          static_cast<uint64_t>(made[220] | made[221] << 8) << 16 | (made[222] | made[223] << 8);
    EXPECT_EQ(name, s.Id64(0x5f1e7d0000100000ULL));
    // Everything else stays.
    for (size_t i = 0; i < 512; i++)
    {
        // Left out are the serial (bytes 20 to 39), the name (216 to 223) and the checksum (511).
        // Byte 510 is compared, so the signature has to survive.
        if ((i < 20 || i >= 40) && (i < 216 || i >= 224) && i != 511)
        {
            EXPECT_EQ(made[i], data[i]) << i;
        }
    }
}

TEST(Anonymize, VpdPagesAndStandardInquiry)
{
    anonymize::Substitutes s(kKey);
    // VPD 0x80: the serial after the header, its blanks kept.
    std::vector<uint8_t> serial = { 0x00, 0x80, 0x00, 0x0c, ' ', ' ', 'S', 'N', '1', '2', '3', '4', '5', '6', '7', '8' };
    anonymize::AnswerData(s, Inquiry(1, 0x80), serial.data(), serial.size());
    EXPECT_EQ(std::string(serial.begin() + 4, serial.end()), "  " + s.Text("SN12345678"));
    // VPD 0x83: NAA 5, NAA 6 (16 bytes), EUI-64 and T10 vendor ID designators.
    std::vector<uint8_t> page = { 0x00, 0x83, 0x00, 0x00 };
    // Appends one designator: a four-byte header ending in the length, then the identifier. With
    // the page's own four-byte header the identifiers start at 8, 20, 40 and 52, the offsets used
    // in the checks below.
    const auto add = [&](uint8_t type, std::vector<uint8_t> id) {
        page.insert(page.end(), { 0x01, type, 0x00, static_cast<uint8_t>(id.size()) });
        page.insert(page.end(), id.begin(), id.end());
    };
    add(0x03, { 0x5f, 0x1e, 0x7d, 0x00, 0x00, 0x10, 0x00, 0x00 });
    add(0x03, { 0x6f, 0x1e, 0x7d, 0x00, 0x00, 0x10, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8 });
    add(0x02, { 0x00, 0xf1, 0xe7, 0x01, 0x02, 0x03, 0x04, 0x05 });
    add(0x01, { 'T', 'A', 'R', 'N', 'W', 'E', 'L', 'L', 'T', 'W', '0', '0', '0', '1' });
    // The page length leaves out the four header bytes: 66 bytes in all give 62. One byte is
    // enough only while the page stays this short.
    page[3] = static_cast<uint8_t>(page.size() - 4);
    std::vector<uint8_t> made = page;
    anonymize::AnswerData(s, Inquiry(1, 0x83), made.data(), made.size());
    // Designators are big-endian, unlike the configuration pages' identifiers. The lambda reads
    // made by reference and so sees the buffer as AnswerData left it.
    const auto be64 = [&](size_t at) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; i++)
        {
            v = v << 8 | made[at + i];
        }
        return v;
    };
    EXPECT_EQ(be64(8), s.Id64(0x5f1e7d0000100000ULL));
    // Just the first eight bytes of an NAA 6 identifier match Id64; the eight after them are
    // required to change, without a particular value being expected.
    EXPECT_EQ(be64(20), s.Id64(0x6f1e7d0000100001ULL));
    EXPECT_NE(std::vector<uint8_t>(made.begin() + 28, made.begin() + 36),
              std::vector<uint8_t>(page.begin() + 28, page.begin() + 36)) << "NAA 6's extension";
    EXPECT_EQ(be64(40), s.Id64(0x00f1e70102030405ULL));
    EXPECT_EQ(std::string(made.begin() + 52, made.begin() + 60), "TARNWELL") << "the vendor stays";
    EXPECT_EQ(std::string(made.begin() + 60, made.end()), s.Text("TW0001"));
    // The headers and lengths stay.
    for (size_t at : { 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 36, 37, 38, 39, 48, 49, 50, 51 })
    {
        EXPECT_EQ(made[at], page[at]) << at;
    }
    // Standard INQUIRY: bytes 36 to 55.
    std::vector<uint8_t> standard(96, 0);
    memcpy(&standard[8], "TARNWELL", 8);
    memcpy(&standard[36], "TW0000010000        ", 20);
    anonymize::AnswerData(s, Inquiry(0, 0), standard.data(), standard.size());
    EXPECT_EQ(std::string(standard.begin() + 36, standard.begin() + 56), s.Text("TW0000010000") + "        ");
    EXPECT_EQ(std::string(standard.begin() + 8, standard.begin() + 16), "TARNWELL");
}

// An extended page is named in two places: the header's type says only that it is extended, and
// ext says which one. For the other pages ext stays 0.
std::vector<uint8_t> Config(uint8_t type, uint8_t number, uint8_t ext = 0)
{
    std::vector<uint8_t> m = Message(sizeof(MPI2_CONFIG_REQUEST), MPI2_FUNCTION_CONFIG);
    m[offsetof(MPI2_CONFIG_REQUEST, Header) + offsetof(MPI2_CONFIG_PAGE_HEADER, PageType)] = type;
    m[offsetof(MPI2_CONFIG_REQUEST, Header) + offsetof(MPI2_CONFIG_PAGE_HEADER, PageNumber)] = number;
    m[offsetof(MPI2_CONFIG_REQUEST, ExtPageType)] = ext;
    return m;
}

// Starts at the highest byte and shifts down to the lowest, the inverse of PutLe64At. Neither
// checks bounds, so eight bytes must exist from the offset on.
uint64_t Le64At(const std::vector<uint8_t> &d, size_t at)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--)
    {
        v = v << 8 | d[at + i];
    }
    return v;
}

void PutLe64At(std::vector<uint8_t> &d, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; i++)
    {
        d[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

TEST(Anonymize, ConfigurationPagesAtTheirFields)
{
    struct Case
    {
        const char *page;
        std::vector<uint8_t> message;
        size_t size;
        size_t at;   // a little-endian identifier's offset
    };
    const Case cases[] = {
        { "SAS Device 0", Config(MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE),
          sizeof(MPI2_CONFIG_PAGE_SAS_DEV_0), offsetof(MPI2_CONFIG_PAGE_SAS_DEV_0, SASAddress) },
        { "SAS Enclosure 0", Config(MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE),
          sizeof(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0), offsetof(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, EnclosureLogicalID) },
        { "RAID Volume 1", Config(MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 1), sizeof(MPI2_CONFIG_PAGE_RAID_VOL_1),
          offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, WWID) },
        { "BIOS 2", Config(MPI2_CONFIG_PAGETYPE_BIOS, 2), sizeof(MPI2_CONFIG_PAGE_BIOS_2),
          offsetof(MPI2_CONFIG_PAGE_BIOS_2, RequestedBootDevice) },
    };
    const uint64_t id = 0x5f1e700000100000ULL;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.page);
        std::vector<uint8_t> data(c.size, 0);
        PutLe64At(data, c.at, id);
        // BIOS page 2 needs this form for its boot device to be read as a SAS identifier. The
        // other pages get the byte too, and there it is one more value that must stay as it was.
        data[offsetof(MPI2_CONFIG_PAGE_BIOS_2, ReqBootDeviceForm)] = MPI2_BIOSPAGE2_FORM_SAS_WWID;
        anonymize::Substitutes s(kKey);
        std::vector<uint8_t> made = data;
        anonymize::AnswerData(s, c.message, made.data(), made.size());
        EXPECT_EQ(Le64At(made, c.at), s.Id64(id));
        for (size_t i = 0; i < data.size(); i++)
        {
            if (i < c.at || i >= c.at + 8)
            {
                EXPECT_EQ(made[i], data[i]) << i;
            }
        }
    }
    // RAID Volume page 1: the name, and the WWID where the GUID carries it.
    std::vector<uint8_t> volume(sizeof(MPI2_CONFIG_PAGE_RAID_VOL_1), 0);
    memcpy(&volume[offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, GUID)], "ORVQEVSIM", 9);
    for (int i = 0; i < 8; i++)
    {
        // Within the GUID the identifier stands highest byte first, right after the nine
        // characters: 0x5f comes at offset 9, while in the WWID field it comes last.
        volume[offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, GUID) + 9 + i] = static_cast<uint8_t>(id >> (56 - 8 * i));
    }
    memcpy(&volume[offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, Name)], "system", 6);
    PutLe64At(volume, offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, WWID), id);
    anonymize::Substitutes s(kKey);
    anonymize::AnswerData(s, Config(MPI2_CONFIG_PAGETYPE_RAID_VOLUME, 1), volume.data(), volume.size());
    // The string ends at the first zero byte, which the zero-filled page supplies after the six
    // characters of the name.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&volume[offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, Name)])),
              s.Text("system"));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&volume[offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, GUID)]), 9),
              "ORVQEVSIM");
    uint64_t inGuid = 0;
    for (int i = 0; i < 8; i++)
    {
        inGuid = inGuid << 8 | volume[offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, GUID) + 9 + i];
    }
    // Both copies of the identifier must receive the same substitute, or the GUID would no longer
    // agree with the WWID field.
    EXPECT_EQ(inGuid, s.Id64(id));
    // A page of another kind is left as it is.
    std::vector<uint8_t> other(64, 0x5f);
    // Filled with 0x5f, any eight bytes of this page would pass for an NAA 5 identifier, so
    // replacing by looks instead of by page type would show up here.
    anonymize::AnswerData(s, Config(MPI2_CONFIG_PAGETYPE_IOC, 1), other.data(), other.size());
    EXPECT_EQ(other, std::vector<uint8_t>(64, 0x5f));
}

TEST(Anonymize, TextFieldsOfPagesAndTheEventLog)
{
    struct Case
    {
        const char *page;
        std::vector<uint8_t> message;
        size_t size, at, width;
    };
    const Case cases[] = {
        { "Manufacturing 0", Config(MPI2_CONFIG_PAGETYPE_MANUFACTURING, 0), sizeof(MPI2_CONFIG_PAGE_MAN_0),
          offsetof(MPI2_CONFIG_PAGE_MAN_0, BoardSerialNumber), 16 },
        { "RAID Physical Disk 0", Config(MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0),
          sizeof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0), offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData.SerialNum),
          32 },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.page);
        std::vector<uint8_t> data(c.size, 0);
        // Twelve bytes are copied without a terminator: two blanks, which must stay, and ten
        // characters to be replaced. The zeros after them must stay zero.
        memcpy(&data[c.at], "  SV12345678", 12);
        anonymize::Substitutes s(kKey);
        std::vector<uint8_t> made = data;
        anonymize::AnswerData(s, c.message, made.data(), made.size());
        EXPECT_EQ(std::string(made.begin() + c.at, made.begin() + c.at + 12), "  " + s.Text("SV12345678"));
        EXPECT_EQ(std::vector<uint8_t>(made.begin() + c.at + 12, made.end()),
                  std::vector<uint8_t>(data.begin() + c.at + 12, data.end()));
    }
    // Log page 0: in an entry's data, an NAA word and a serial; the handles,
    // numbers and states around them stay.
    std::vector<uint8_t> log(offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry) + 2 * MPI2_LOG_0_ENTRY_STRIDE, 0);
    log[offsetof(MPI2_CONFIG_PAGE_LOG_0, NumLogEntries)] = 2;
    const size_t first = offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry) + offsetof(MPI2_LOG_0_ENTRY, LogData);
    // The same field of the next entry lies exactly one stride further on, so a wrong stride in
    // AnswerData would miss the second entry's serial.
    const size_t second = first + MPI2_LOG_0_ENTRY_STRIDE;
    // None of these bytes is an ASCII letter or digit, and read as a little-endian word they start
    // with type 0, so they resemble neither a serial nor an NAA identifier.
    const uint8_t handles[8] = { 0x40, 0x01, 0x02, 0x00, 0x0a, 0x00, 0x03, 0x07 };
    memcpy(&log[first], handles, sizeof handles);
    PutLe64At(log, first + 8, 0x5f1e7b0000000140ULL);
    memcpy(&log[second], handles, sizeof handles);
    memcpy(&log[second + 8], "TW0000010000", 12);
    anonymize::Substitutes s(kKey);
    std::vector<uint8_t> made = log;
    anonymize::AnswerData(s, Config(MPI2_CONFIG_PAGETYPE_EXTENDED, 0, MPI2_CONFIG_EXTPAGETYPE_LOG), made.data(),
                          made.size());
    EXPECT_EQ(std::vector<uint8_t>(made.begin() + first, made.begin() + first + 8),
              std::vector<uint8_t>(handles, handles + 8));
    EXPECT_EQ(Le64At(made, first + 8), s.Id64(0x5f1e7b0000000140ULL));
    EXPECT_EQ(std::vector<uint8_t>(made.begin() + second, made.begin() + second + 8),
              std::vector<uint8_t>(handles, handles + 8));
    EXPECT_EQ(std::string(made.begin() + second + 8, made.begin() + second + 20), s.Text("TW0000010000"));
}

TEST(Anonymize, KeysAreHexadecimal)
{
    std::vector<uint8_t> key;
    EXPECT_TRUE(anonymize::ParseKey(std::string(32, 'a'), &key));
    // Two digits make one byte, so 32 times 'a' gives 16 bytes of 0xaa.
    EXPECT_EQ(key, std::vector<uint8_t>(16, 0xaa));
    // One text for each reason to refuse: 30 digits are too few, 33 leave a digit without its
    // pair, and the last has the right length but ends in a character that is no hexadecimal
    // digit.
    for (const std::string &bad : { std::string(30, 'a'), std::string(33, 'a'), std::string(31, 'a') + "g" })
    {
        EXPECT_FALSE(anonymize::ParseKey(bad, &key)) << bad;
    }
}

}  // namespace
