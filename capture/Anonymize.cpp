#include "Anonymize.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Sha256.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_sas.h"

namespace anonymize {

namespace {

uint64_t Le64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--)
    {
        v = v << 8 | p[i];
    }
    return v;
}

void PutLe64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; i++)
    {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint64_t Be64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; i++)
    {
        v = v << 8 | p[i];
    }
    return v;
}

void PutBe64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; i++)
    {
        p[7 - i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

std::string Hex16(uint64_t v)
{
    uint8_t bytes[8];
    PutBe64(bytes, v);
    return report::HexText(bytes, sizeof bytes);
}

bool Significant(uint8_t c)
{
    return c != ' ' && c != '\0';
}

// A 64-bit field of a page, little-endian, at `at` when the data holds it.
void Id64Le(Substitutes &s, uint8_t *data, size_t size, size_t at)
{
    if (at + 8 <= size)
    {
        PutLe64(data + at, s.Id64(Le64(data + at)));
    }
}

void ConfigPage(Substitutes &s, const std::vector<uint8_t> &message, uint8_t *data, size_t size)
{
    if (message.size() < offsetof(MPI2_CONFIG_REQUEST, PageAddress))
    {
        return;
    }
    const size_t header = offsetof(MPI2_CONFIG_REQUEST, Header);
    const uint8_t number = message[header + offsetof(MPI2_CONFIG_PAGE_HEADER, PageNumber)];
    const uint8_t type = message[header + offsetof(MPI2_CONFIG_PAGE_HEADER, PageType)] & 0x0F;
    const uint8_t ext = message[offsetof(MPI2_CONFIG_REQUEST, ExtPageType)];
    const auto field = [&](size_t at, size_t n) {
        if (at + n <= size)
        {
            Field(s, data + at, n);
        }
    };
    if (type == MPI2_CONFIG_PAGETYPE_MANUFACTURING && number == 0)
    {
        field(offsetof(MPI2_CONFIG_PAGE_MAN_0, BoardSerialNumber), sizeof(MPI2_CONFIG_PAGE_MAN_0::BoardSerialNumber));
    }
    else if (type == MPI2_CONFIG_PAGETYPE_BIOS && number == 2)
    {
        // Each boot device, by its form: a SAS address or an enclosure's
        // logical ID in the first 8 bytes.
        const size_t forms[3][2] = {
            { offsetof(MPI2_CONFIG_PAGE_BIOS_2, ReqBootDeviceForm), offsetof(MPI2_CONFIG_PAGE_BIOS_2, RequestedBootDevice) },
            { offsetof(MPI2_CONFIG_PAGE_BIOS_2, ReqAltBootDeviceForm),
              offsetof(MPI2_CONFIG_PAGE_BIOS_2, RequestedAltBootDevice) },
            { offsetof(MPI2_CONFIG_PAGE_BIOS_2, CurrentBootDeviceForm), offsetof(MPI2_CONFIG_PAGE_BIOS_2, CurrentBootDevice) },
        };
        for (const auto &f : forms)
        {
            const uint8_t form = f[0] < size ? data[f[0]] & 0x0F : 0;
            if (form == MPI2_BIOSPAGE2_FORM_SAS_WWID || form == MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT)
            {
                Id64Le(s, data, size, f[1]);
            }
        }
    }
    else if (type == MPI2_CONFIG_PAGETYPE_RAID_VOLUME && number == 1)
    {
        field(offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, Name), MPI2_RAIDVOL1_NAME_LENGTH);
        const size_t wwid = offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, WWID);
        if (wwid + 8 <= size)
        {
            // The GUID, of the firmware's own layout, carries the WWID (in
            // either byte order): replaced where it does.
            const uint64_t original = Le64(data + wwid);
            const uint64_t made = s.Id64(original);
            PutLe64(data + wwid, made);
            const size_t guid = offsetof(MPI2_CONFIG_PAGE_RAID_VOL_1, GUID);
            for (size_t at = guid; original != 0 && at + 8 <= guid + MPI2_RAIDVOL1_GUID_LENGTH; at++)
            {
                if (Be64(data + at) == original)
                {
                    PutBe64(data + at, made);
                }
                else if (Le64(data + at) == original)
                {
                    PutLe64(data + at, made);
                }
            }
        }
    }
    else if (type == MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK && number == 0)
    {
        field(offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData.SerialNum),
              sizeof(MPI2_RAIDPHYSDISK0_INQUIRY_DATA::SerialNum));
    }
    else if (type == MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK && number == 1)
    {
        const size_t paths = offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths) < size
                                 ? data[offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths)]
                                 : 0;
        for (size_t i = 0; i < paths; i++)
        {
            Id64Le(s, data, size,
                   offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, PhysicalDiskPath) + i * MPI2_RAIDPHYSDISK1_PATH_STRIDE +
                       offsetof(MPI2_RAIDPHYSDISK1_PATH, SASAddress));
        }
    }
    else if (type == MPI2_CONFIG_PAGETYPE_EXTENDED && ext == MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE)
    {
        Id64Le(s, data, size, offsetof(MPI2_CONFIG_PAGE_SAS_DEV_0, SASAddress));
    }
    else if (type == MPI2_CONFIG_PAGETYPE_EXTENDED && ext == MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE)
    {
        Id64Le(s, data, size, offsetof(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, EnclosureLogicalID));
    }
    else if (type == MPI2_CONFIG_PAGETYPE_EXTENDED && ext == MPI2_CONFIG_EXTPAGETYPE_LOG)
    {
        // The firmware's own layout of an entry's data: every aligned
        // 64-bit word of the NAA 5 or 6 form taken for an identifier, and
        // every run of four or more letters and digits for a serial.
        const size_t entries = offsetof(MPI2_CONFIG_PAGE_LOG_0, NumLogEntries) + 2 <= size
                                   ? (data[offsetof(MPI2_CONFIG_PAGE_LOG_0, NumLogEntries)] |
                                      data[offsetof(MPI2_CONFIG_PAGE_LOG_0, NumLogEntries) + 1] << 8)
                                   : 0;
        for (size_t i = 0; i < entries; i++)
        {
            const size_t at = offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry) + i * MPI2_LOG_0_ENTRY_STRIDE +
                              offsetof(MPI2_LOG_0_ENTRY, LogData);
            if (at + MPI2_LOG_0_LOG_DATA_LENGTH > size)
            {
                break;
            }
            uint8_t *entry = data + at;
            for (size_t w = 0; w + 8 <= MPI2_LOG_0_LOG_DATA_LENGTH; w += 4)
            {
                const uint64_t v = Le64(entry + w);
                if (v >> 60 == 5 || v >> 60 == 6)
                {
                    PutLe64(entry + w, s.Id64(v));
                }
            }
            size_t run = 0;
            for (size_t b = 0; b <= MPI2_LOG_0_LOG_DATA_LENGTH; b++)
            {
                const bool alnum = b < MPI2_LOG_0_LOG_DATA_LENGTH &&
                                   ((entry[b] >= '0' && entry[b] <= '9') || (entry[b] >= 'A' && entry[b] <= 'Z') ||
                                    (entry[b] >= 'a' && entry[b] <= 'z'));
                if (alnum)
                {
                    run++;
                    continue;
                }
                if (run >= 4)
                {
                    Field(s, entry + b - run, run);
                }
                run = 0;
            }
        }
    }
}

// A VPD page 0x83 designator's identifier.
void Designator(Substitutes &s, uint8_t type, uint8_t *id, size_t n)
{
    if ((type == 3 || type == 2) && (n == 8 || n == 12 || n == 16))
    {
        // NAA (type 3) and EUI-64 (type 2): the first eight bytes as one
        // identifier, the rest an extension of it.
        const uint64_t high = Be64(id);
        uint64_t low = 0;
        for (size_t i = 8; i < n; i++)
        {
            low = low << 8 | id[i];
        }
        PutBe64(id, s.Id64(high));
        if (n > 8)
        {
            uint64_t extension = s.Extension(high, low);
            for (size_t i = n; i > 8; i--, extension >>= 8)
            {
                id[i - 1] = static_cast<uint8_t>(extension);
            }
        }
    }
    else if (type == 1 && n > 8)
    {
        // T10 vendor ID: the vendor stays, what follows it is replaced.
        Field(s, id + 8, n - 8);
    }
    else if (type == 8 && n > 4)
    {
        // A SCSI name string: its form ("naa.", "eui.", "iqn.") stays.
        Field(s, id + 4, n - 4);
    }
}

void Inquiry(Substitutes &s, const uint8_t *cdb, uint8_t *data, size_t size)
{
    if ((cdb[1] & 0x01) == 0)
    {
        // Standard: the vendor-specific bytes 36 to 55 hold the serial.
        if (size >= 56)
        {
            Field(s, data + 36, 20);
        }
        return;
    }
    if (size < 4)
    {
        return;
    }
    const size_t length = static_cast<size_t>(data[2]) << 8 | data[3];
    const size_t end = 4 + length < size ? 4 + length : size;
    if (cdb[2] == 0x80)
    {
        Field(s, data + 4, end - 4);
    }
    else if (cdb[2] == 0x83)
    {
        for (size_t at = 4; at + 4 <= end;)
        {
            const size_t n = data[at + 3];
            if (at + 4 + n > end)
            {
                break;
            }
            Designator(s, data[at + 1] & 0x0F, data + at + 4, n);
            at += 4 + n;
        }
    }
}

// ATA IDENTIFY (PACKET) DEVICE, as much of it as was read: the serial
// number's byte-swapped words (10-19), the world wide name's four words
// (108-111), and the integrity word (255) made anew.
void Identify(Substitutes &s, uint8_t *data, size_t size)
{
    if (size < 40)
    {
        return;
    }
    uint8_t serial[20];
    for (size_t i = 0; i < 20; i += 2)
    {
        serial[i] = data[20 + i + 1];
        serial[i + 1] = data[20 + i];
    }
    Field(s, serial, sizeof serial);
    for (size_t i = 0; i < 20; i += 2)
    {
        data[20 + i + 1] = serial[i];
        data[20 + i] = serial[i + 1];
    }
    if (size < 224)
    {
        return;
    }
    uint64_t wwn = 0;
    for (size_t w = 108; w <= 111; w++)
    {
        wwn = wwn << 16 | static_cast<uint64_t>(data[2 * w] | data[2 * w + 1] << 8);
    }
    wwn = s.Id64(wwn);
    for (size_t w = 111; w >= 108; w--, wwn >>= 16)
    {
        data[2 * w] = static_cast<uint8_t>(wwn);
        data[2 * w + 1] = static_cast<uint8_t>(wwn >> 8);
    }
    if (size >= 512 && data[510] == 0xA5)
    {
        uint8_t sum = 0;
        for (size_t i = 0; i < 511; i++)
        {
            sum = static_cast<uint8_t>(sum + data[i]);
        }
        data[511] = static_cast<uint8_t>(-sum);
    }
}

}  // namespace

std::array<uint8_t, 32> Substitutes::Mac(const std::string &what, unsigned round) const
{
    return report::HmacSha256(key_, what + "#" + std::to_string(round));
}

std::string Substitutes::Text(const std::string &original)
{
    bool any = false;
    for (char c : original)
    {
        any = any || isalnum(static_cast<unsigned char>(c));
    }
    if (!any)
    {
        return original;
    }
    for (unsigned round = 0;; round++)
    {
        std::string text = original;
        std::array<uint8_t, 32> stream{};
        for (size_t i = 0; i < text.size(); i++)
        {
            if (i % 32 == 0)
            {
                stream = Mac("text:" + original + ":" + std::to_string(i / 32), round);
            }
            const uint8_t b = stream[i % 32];
            const char c = text[i];
            if (c >= '0' && c <= '9')
            {
                text[i] = static_cast<char>('0' + b % 10);
            }
            else if (c >= 'a' && c <= 'f')
            {
                text[i] = static_cast<char>('a' + b % 6);
            }
            else if (c >= 'g' && c <= 'z')
            {
                text[i] = static_cast<char>('g' + b % 20);
            }
            else if (c >= 'A' && c <= 'F')
            {
                text[i] = static_cast<char>('A' + b % 6);
            }
            else if (c >= 'G' && c <= 'Z')
            {
                text[i] = static_cast<char>('G' + b % 20);
            }
        }
        if (text != original)
        {
            made_[original] = text;
            return text;
        }
    }
}

uint64_t Substitutes::Id64(uint64_t original)
{
    if (original == 0 || original == ~0ULL)
    {
        return original;
    }
    uint64_t keep;
    switch (original >> 60)
    {
    case 5:
    case 6:
        keep = 0xFFFFFFF000000000ULL;
        break;
    case 2:
        keep = 0xF000FFFFFF000000ULL;
        break;
    case 3:
        keep = 0xF000000000000000ULL;
        break;
    default:
        keep = 0xFFFFFF0000000000ULL;
        break;
    }
    for (unsigned round = 0;; round++)
    {
        const std::array<uint8_t, 32> mac = Mac("id64:" + Hex16(original), round);
        const uint64_t made = (original & keep) | (Be64(mac.data()) & ~keep);
        if (made != original && made != 0 && made != ~0ULL)
        {
            made_[Hex16(original)] = Hex16(made);
            return made;
        }
    }
}

uint64_t Substitutes::Extension(uint64_t high, uint64_t low)
{
    for (unsigned round = 0;; round++)
    {
        const std::array<uint8_t, 32> mac = Mac("extension:" + Hex16(high) + Hex16(low), round);
        const uint64_t made = Be64(mac.data());
        if (made != low)
        {
            return made;
        }
    }
}

void Field(Substitutes &s, uint8_t *bytes, size_t size)
{
    size_t first = 0;
    size_t end = size;
    while (first < end && !Significant(bytes[first]))
    {
        first++;
    }
    while (end > first && !Significant(bytes[end - 1]))
    {
        end--;
    }
    if (first == end)
    {
        return;
    }
    const std::string made = s.Text(std::string(reinterpret_cast<char *>(bytes + first), end - first));
    memcpy(bytes + first, made.data(), made.size());
}

void AnswerData(Substitutes &s, const std::vector<uint8_t> &message, uint8_t *data, size_t size)
{
    if (message.size() < 4 || size == 0)
    {
        return;
    }
    const uint8_t function = message[offsetof(MPI2_SCSI_IO_REQUEST, Function)];
    if (function == MPI2_FUNCTION_CONFIG)
    {
        ConfigPage(s, message, data, size);
    }
    else if ((function == MPI2_FUNCTION_SCSI_IO_REQUEST || function == MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH) &&
             message.size() >= offsetof(MPI2_SCSI_IO_REQUEST, CDB) + 6)
    {
        const uint8_t *cdb = message.data() + offsetof(MPI2_SCSI_IO_REQUEST, CDB);
        if (cdb[0] == 0x12)
        {
            Inquiry(s, cdb, data, size);
        }
    }
    else if (function == MPI2_FUNCTION_SATA_PASSTHROUGH &&
             message.size() >= offsetof(MPI2_SATA_PASSTHROUGH_REQUEST, CommandFIS) + 3)
    {
        const uint8_t command = message[offsetof(MPI2_SATA_PASSTHROUGH_REQUEST, CommandFIS) + 2];
        if (command == 0xEC || command == 0xA1)
        {
            Identify(s, data, size);
        }
    }
}

bool ParseKey(const std::string &text, std::vector<uint8_t> *key)
{
    if (text.size() < 32 || text.size() % 2 != 0)
    {
        return false;
    }
    key->clear();
    for (size_t i = 0; i < text.size(); i += 2)
    {
        int byte = 0;
        for (size_t j = i; j < i + 2; j++)
        {
            const char c = text[j];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
            {
                return false;
            }
            byte = byte * 16 + digit;
        }
        key->push_back(static_cast<uint8_t>(byte));
    }
    return true;
}

bool ReadKeyFile(const std::string &path, std::string *key, std::string *error)
{
    FILE *f = fopen(path.c_str(), "re");
    if (!f)
    {
        *error = path + ": " + strerror(errno);
        return false;
    }
    char *line = nullptr;
    size_t capacity = 0;
    const ssize_t n = getline(&line, &capacity, f);
    *key = n > 0 ? std::string(line, static_cast<size_t>(n)) : std::string();
    free(line);
    fclose(f);
    while (!key->empty() && (key->back() == '\n' || key->back() == '\r'))
    {
        key->pop_back();
    }
    std::vector<uint8_t> bytes;
    if (!ParseKey(*key, &bytes))
    {
        *error = path + ": not a key (at least 32 hexadecimal digits, an even number, on the first line)";
        return false;
    }
    return true;
}

bool RandomKey(std::string *key, std::string *error)
{
    uint8_t bytes[32];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    {
        *error = std::string("no random key: ") + strerror(errno);
        return false;
    }
    *key = report::HexText(bytes, sizeof bytes);
    return true;
}

}  // namespace anonymize
