// Requests that reach devices: SCSI IO to what the host sees, RAID SCSI IO
// passthrough to volume members and hot spares, SATA passthrough, and the
// enclosure processor's slot status.
#include <algorithm>
#include <cstring>
#include <string>

#include "FirmwareParts.h"
#include "MessageFields.h"
#include "mpi2.h"
#include "mpi2_init.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

namespace qevsim {

namespace {

// SCSI operation codes and the answers the devices give (SPC and SBC).
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kReadCapacity10 = 0x25;
constexpr uint8_t kServiceActionIn16 = 0x9E;
// READ CAPACITY(16) has no opcode of its own: it is service action 0x10 under opcode 0x9E, so
// Execute has to match both.
constexpr uint8_t kReadCapacity16 = 0x10;
constexpr uint8_t kVpdSupportedPages = 0x00;
constexpr uint8_t kVpdUnitSerial = 0x80;
constexpr uint8_t kVpdDeviceId = 0x83;
constexpr uint8_t kVpdCharacteristics = 0xB1;
constexpr uint8_t kTypeEnclosureServices = 0x0D;
constexpr uint8_t kAscInvalidOpcode = 0x20;
constexpr uint8_t kAscInvalidField = 0x24;
constexpr size_t kStandardInquiryLength = 128;
constexpr size_t kFixedSenseLength = 18;

// ATA (ACS): the IDENTIFY DEVICE answer and the status of a command.
constexpr size_t kIdentifyLength = 512;
constexpr uint8_t kFisTypeDeviceToHost = 0x34;
constexpr uint8_t kAtaStatusReady = 0x50;
constexpr uint8_t kAtaStatusError = 0x51;
constexpr uint8_t kAtaErrorAbort = 0x04;

// What answers a SCSI command: a disk, an enclosure processor or a volume.
struct ScsiTarget
{
    uint8_t peripheralType = 0;
    bool removable = false;
    std::string vendor, product, revision, serial, fru;
    uint64_t naa = 0;             // logical unit designator
    uint64_t port = 0;            // SAS target port, 0 for none
    // Left false, both READ CAPACITY commands end as an invalid opcode, which is how an enclosure
    // processor answers them.
    bool capacity = false;
    uint64_t blocks = 0;
    uint32_t blockSize = 512;
    bool characteristics = false; // has VPD page 0xB1
    uint16_t rotationRate = 0;
    uint8_t formFactor = 0;
    bool protection = false;
    const ScsiFacts *facts = nullptr;  // answers the topology states exactly
};

ScsiTarget DiskTarget(const Disk &d)
{
    ScsiTarget t;
    t.peripheralType = d.peripheralType;
    t.removable = d.removable;
    t.vendor = d.vendor;
    t.product = d.product;
    t.revision = d.revision;
    t.serial = d.serial;
    t.fru = d.fru;
    t.naa = d.deviceId;
    // Port 0 for a SATA disk makes Vpd leave the target port designator out of page 0x83.
    t.port = d.protocol == Protocol::Sas ? d.sasAddress : 0;
    t.capacity = true;
    t.blocks = d.blocks;
    t.blockSize = d.blockSize;
    t.characteristics = true;
    t.rotationRate = d.rotationRate;
    t.formFactor = d.formFactor;
    t.protection = d.piEnabled;
    // A pointer into the disk, not a copy, so the target must not outlive the disk. The handlers
    // build a target and use it up within one request.
    t.facts = &d.scsi;
    return t;
}

// Describes the enclosure processor. capacity and characteristics stay false, so it refuses READ
// CAPACITY and its generated page list omits 0xB1.
ScsiTarget ProcessorTarget(const Enclosure &e)
{
    ScsiTarget t;
    t.peripheralType = kTypeEnclosureServices;
    t.vendor = "TARNWELL";
    t.product = "TW-ENCL-" + std::to_string(e.numSlots);
    t.revision = "0100";
    char serial[21];
    // The mask keeps 48 bits, so the number has exactly 12 digits: with the prefix that is 15
    // characters, within the 20 that Inquiry writes.
    snprintf(serial, sizeof serial, "TWE%012llX", static_cast<unsigned long long>(e.logicalId & 0xFFFFFFFFFFFFull));
    t.serial = serial;
    t.naa = e.logicalId;
    t.port = e.processorSasAddress;
    t.facts = &e.processorScsi;
    return t;
}

// Describes a volume. facts stays null, so nothing the topology states about a member disk shows
// through and the generated answers hold.
ScsiTarget VolumeTarget(const Adapter &a, const Volume &v)
{
    ScsiTarget t;
    t.vendor = "ORVANE";
    t.product = "IR VOLUME";
    t.revision = "0100";
    char serial[21];
    snprintf(serial, sizeof serial, "%016llX", static_cast<unsigned long long>(v.wwid));
    t.serial = serial;
    t.naa = v.wwid;
    t.capacity = true;
    // maxLba is the last block address, so the count is one more; READ CAPACITY subtracts the one
    // again.
    t.blocks = v.maxLba + 1;
    t.characteristics = true;
    // Starting from false on an empty list keeps a volume without members from counting as solid
    // state.
    bool allSsd = !v.members.empty();
    for (const VolumeMember &m : v.members)
    {
        const PhysDisk *pd = a.FindPhysDisk(m.physDiskNum);
        const Disk *d = pd ? a.FindDisk(pd->devHandle) : nullptr;
        if (d && &m == &v.members.front())
        {
            t.blockSize = d->blockSize;
        }
        allSsd = allSsd && d && d->media == Media::Ssd;
    }
    // In page 0xB1 a rate of 1 means a medium that does not rotate, and 0 means no rate is
    // reported. One member that is no SSD, or is not found, is enough for 0.
    t.rotationRate = allSsd ? 1 : 0;
    return t;
}

// Writes a fixed-width field: short text is padded with spaces, long text is cut, and no
// terminator is added. The buffer must already reach at + width.
void PutText(std::vector<uint8_t> *b, size_t at, size_t width, const std::string &text)
{
    for (size_t i = 0; i < width; i++)
    {
        (*b)[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    }
}

// Writes the low bytes of the value, most significant first: 0x1234 in 2 bytes becomes 0x12, 0x34.
// Higher bytes are dropped, so a value that may not fit is capped first, as READ CAPACITY(10)
// does.
void PutBig(std::vector<uint8_t> *b, size_t at, uint64_t value, size_t width)
{
    for (size_t i = 0; i < width; i++)
    {
        (*b)[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    }
}

// One SCSI command's outcome: data in, or CHECK CONDITION with sense.
struct ScsiResult
{
    uint8_t status = MPI2_SCSI_STATUS_GOOD;
    std::vector<uint8_t> data;
    std::vector<uint8_t> sense;
};

ScsiResult CheckCondition(uint8_t key, uint8_t asc)
{
    ScsiResult r;
    r.status = MPI2_SCSI_STATUS_CHECK_CONDITION;
    r.sense.assign(kFixedSenseLength, 0);
    r.sense[0] = MPI2_SCSI_SENSE_FIXED_CURRENT;
    r.sense[2] = key;
    // The additional length counts the bytes after byte 7, 18 - 8 = 10. The qualifier in byte 13
    // stays zero.
    r.sense[7] = kFixedSenseLength - 8;
    r.sense[12] = asc;
    return r;
}

// Works in layers: an answer generated from the target, then what the topology states as a whole
// answer, a length and single bytes, in that order. A later layer overrides an earlier one, so
// their order matters.
std::vector<uint8_t> Inquiry(const ScsiTarget &t)
{
    std::vector<uint8_t> b(kStandardInquiryLength, 0);
    b[0] = t.peripheralType & 0x1F;
    b[1] = t.removable ? 0x80 : 0x00;
    b[2] = 0x06;  // SPC-4
    b[3] = 0x02;  // response data format
    b[4] = static_cast<uint8_t>(kStandardInquiryLength - 5);
    b[7] = 0x02;  // command queueing
    PutText(&b, 8, 8, t.vendor);
    PutText(&b, 16, 16, t.product);
    PutText(&b, 32, 4, t.revision);
    PutText(&b, 36, 20, t.serial);
    if (!t.fru.empty())
    {
        PutText(&b, 74, 8, t.fru);
        PutText(&b, 114, 12, t.fru);
    }
    if (const ScsiFacts *f = t.facts)
    {
        if (f->inquiryData)
        {
            b = f->inquiry;
        }
        // A negative length means none is stated. Zero is a real value and empties the answer; a
        // longer length pads with zeros.
        if (f->inquiryLength >= 0)
        {
            b.resize(static_cast<size_t>(f->inquiryLength), 0);
        }
        // The patches come after the resize so that they can land in bytes it added. Bytes past
        // the end are dropped; a patch does not grow the answer.
        for (const auto &at : f->inquiryBytes)
        {
            for (size_t i = 0; i < at.second.size() && at.first + i < b.size(); i++)
            {
                b[at.first + i] = at.second[i];
            }
        }
    }
    return b;
}

std::vector<uint8_t> Designators(const std::vector<Designator> &list)
{
    std::vector<uint8_t> b;
    for (const Designator &d : list)
    {
        // Protocol 6 with code set 1 gives 0x61. In the next byte piv, association 1 and type 3
        // give 0x80 | 0x10 | 0x03 = 0x93, the header Vpd writes for a SAS port.
        b.push_back(static_cast<uint8_t>((d.protocol & 0x0F) << 4 | (d.codeSet & 0x0F)));
        b.push_back(static_cast<uint8_t>((d.piv ? 0x80 : 0) | (d.association & 0x03) << 4 | (d.type & 0x0F)));
        b.push_back(0);
        b.push_back(static_cast<uint8_t>(d.value.size()));
        b.insert(b.end(), d.value.begin(), d.value.end());
    }
    return b;
}

// Builds one page behind a 4-byte header, whose length in bytes 2 and 3 is set last, from the
// final size. What the topology states is tried before generated content. When known comes back
// false the result is empty and Execute refuses the page.
std::vector<uint8_t> Vpd(const ScsiTarget &t, uint8_t page, bool *known)
{
    *known = true;
    std::vector<uint8_t> b(4, 0);
    b[0] = t.peripheralType & 0x1F;
    b[1] = page;
    const ScsiFacts *f = t.facts;
    // Where the topology lists the pages, one outside the list does not exist, even if the model
    // could build it. Page 0 is exempt, so the list can be read whether or not it names itself.
    if (f && f->vpdPagesGiven && page != kVpdSupportedPages &&
        std::find(f->vpdPages.begin(), f->vpdPages.end(), page) == f->vpdPages.end())
    {
        *known = false;
        return {};
    }
    if (f && f->vpdPagesGiven && page == kVpdSupportedPages)
    {
        b.insert(b.end(), f->vpdPages.begin(), f->vpdPages.end());
        PutBig(&b, 2, b.size() - 4, 2);
        return b;
    }
    if (f && f->designatorsGiven && page == kVpdDeviceId)
    {
        std::vector<uint8_t> d = Designators(f->designators);
        b.insert(b.end(), d.begin(), d.end());
        PutBig(&b, 2, b.size() - 4, 2);
        return b;
    }
    switch (page)
    {
    case kVpdSupportedPages:
        b.push_back(kVpdSupportedPages);
        b.push_back(kVpdUnitSerial);
        b.push_back(kVpdDeviceId);
        if (t.characteristics)
        {
            b.push_back(kVpdCharacteristics);
        }
        break;
    case kVpdUnitSerial:
        b.insert(b.end(), t.serial.begin(), t.serial.end());
        break;
    case kVpdDeviceId:
    {
        // The logical unit's NAA identifier, and the SAS target port.
        std::vector<uint8_t> lu = {0x01, 0x03, 0x00, 0x08};
        lu.resize(12);
        PutBig(&lu, 4, t.naa, 8);
        b.insert(b.end(), lu.begin(), lu.end());
        if (t.port)
        {
            std::vector<uint8_t> port = {0x61, 0x93, 0x00, 0x08};
            port.resize(12);
            PutBig(&port, 4, t.port, 8);
            b.insert(b.end(), port.begin(), port.end());
        }
        break;
    }
    case kVpdCharacteristics:
        if (!t.characteristics)
        {
            // With a list given, getting this far means the device lists the page, so it answers
            // with an empty one of 4 bytes instead of an error.
            if (f && f->vpdPagesGiven)
            {
                break;
            }
            *known = false;
            return {};
        }
        b.resize(64, 0);
        PutBig(&b, 4, t.rotationRate, 2);
        b[7] = t.formFactor & 0x0F;
        break;
    default:
        if (f && f->vpdPagesGiven)
        {
            break;  // a page the device lists and the model has no content for: empty
        }
        *known = false;
        return {};
    }
    PutBig(&b, 2, b.size() - 4, 2);
    return b;
}

// Answers one command without touching the model. A CDB shorter than its command needs matches no
// branch and ends as an invalid opcode, which keeps the reads inside the branches within length.
ScsiResult Execute(const ScsiTarget &t, const uint8_t *cdb, size_t length)
{
    ScsiResult r;
    uint8_t opcode = length ? cdb[0] : 0xFF;
    if (opcode == kTestUnitReady && length >= 6)
    {
        return r;
    }
    if (opcode == kInquiry && length >= 6)
    {
        size_t allocation = (size_t(cdb[3]) << 8) | cdb[4];
        if (cdb[1] & 0x01)
        {
            bool known;
            r.data = Vpd(t, cdb[2], &known);
            if (!known)
            {
                return CheckCondition(MPI2_SCSI_SENSE_KEY_ILLEGAL_REQUEST, kAscInvalidField);
            }
        }
        else if (cdb[2] != 0)
        {
            return CheckCondition(MPI2_SCSI_SENSE_KEY_ILLEGAL_REQUEST, kAscInvalidField);
        }
        else
        {
            r.data = Inquiry(t);
        }
        // The allocation length cuts the data but not the length fields inside it: asking for 36
        // bytes of a generated 128-byte INQUIRY returns 36, with 123 still in byte 4. An
        // allocation of 0 is GOOD with no data.
        r.data.resize(std::min(r.data.size(), allocation));
        return r;
    }
    if (opcode == kReadCapacity10 && length >= 10 && t.capacity)
    {
        // A target without blocks reports 0, as 0 - 1 would wrap to the largest LBA.
        uint64_t last = t.blocks ? t.blocks - 1 : 0;
        r.data.assign(8, 0);
        // Four bytes cannot hold a last LBA such as 7,814,037,167. The capped value 0xFFFFFFFF
        // tells the host to ask READ CAPACITY(16).
        PutBig(&r.data, 0, last > 0xFFFFFFFFull ? 0xFFFFFFFFull : last, 4);
        PutBig(&r.data, 4, t.blockSize, 4);
        return r;
    }
    if (opcode == kServiceActionIn16 && length >= 16 && (cdb[1] & 0x1F) == kReadCapacity16 && t.capacity)
    {
        size_t allocation = (size_t(cdb[10]) << 24) | (size_t(cdb[11]) << 16) | (size_t(cdb[12]) << 8) | cdb[13];
        r.data.assign(32, 0);
        PutBig(&r.data, 0, t.blocks ? t.blocks - 1 : 0, 8);
        PutBig(&r.data, 8, t.blockSize, 4);
        r.data[12] = t.protection ? 0x01 : 0x00;
        r.data.resize(std::min(r.data.size(), allocation));
        return r;
    }
    return CheckCondition(MPI2_SCSI_SENSE_KEY_ILLEGAL_REQUEST, kAscInvalidOpcode);
}

// Turns an outcome into the reply record. A null result means no device was reached: the reply
// then carries the handle and the status, with no data or sense.
void ScsiReply(const MpiRequest &request, MpiReply *reply, const MPI2_SCSI_IO_REQUEST &io, uint16_t status,
               const ScsiResult *result)
{
    auto out = Zeroed<MPI2_SCSI_IO_REPLY>();
    out.DevHandle = io.DevHandle;
    if (result)
    {
        out.SCSIStatus = result->status;
        // The smallest of what the device returned, what the request asked for and the room for
        // data in. With 96 bytes returned and a DataLength of 255, 96 are transferred and the test
        // below makes it an underrun.
        size_t transfer = std::min<size_t>({result->data.size(), io.DataLength, request.dataInLength});
        reply->dataIn.assign(result->data.begin(), result->data.begin() + transfer);
        out.TransferCount = static_cast<U32>(transfer);
        out.SenseCount = static_cast<U32>(std::min<size_t>(result->sense.size(), request.senseLength));
        // Copies into reply->sense in place, so that buffer must have been sized for senseLength
        // bytes beforehand.
        std::copy(result->sense.begin(), result->sense.begin() + out.SenseCount, reply->sense.begin());
        if (status == MPI2_IOCSTATUS_SUCCESS && result->status == MPI2_SCSI_STATUS_GOOD && transfer < io.DataLength)
        {
            status = MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN;
        }
    }
    reply->reply.clear();
    Append(&reply->reply, out);
    SetReplyHeader(request, reply, sizeof out, status);
}

size_t CdbLength(const MPI2_SCSI_IO_REQUEST &io)
{
    // The cap keeps a length from the request within the CDB array, since Execute takes it as the
    // bound for its reads.
    return std::min<size_t>(io.IoFlags & MPI2_SCSIIO_IOFLAGS_CDB_LENGTH_MASK, MPI2_SCSI_IO_CDB_LENGTH);
}

}  // namespace

// Tries the handle as a disk, an enclosure processor and a volume in turn. A disk that is found
// but hidden ends the search and is answered as not there. No SCSI command changes the model,
// hence false on both returns.
bool HandleScsiIo(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    auto io = RecordOf<MPI2_SCSI_IO_REQUEST>(request.message);
    ScsiTarget target;
    bool found = false;
    if (const Disk *d = adapter.FindDisk(io.DevHandle))
    {
        // Members and hot spares are the firmware's: the host reaches them
        // only through RAID passthrough, unless the device answers on both.
        if (adapter.IsExposed(*d) || d->bothPaths)
        {
            target = DiskTarget(*d);
            found = true;
        }
    }
    else if (const Enclosure *e = adapter.FindProcessor(io.DevHandle))
    {
        target = ProcessorTarget(*e);
        found = true;
    }
    else if (const Volume *v = adapter.FindVolume(io.DevHandle))
    {
        // A volume takes I/O only while the host sees it.
        if (Adapter::IsVolumeExposed(*v))
        {
            target = VolumeTarget(adapter, *v);
            found = true;
        }
    }
    if (!found)
    {
        ScsiReply(request, reply, io, MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE, nullptr);
        return false;
    }
    ScsiResult result = Execute(target, io.CDB, CdbLength(io));
    ScsiReply(request, reply, io, MPI2_IOCSTATUS_SUCCESS, &result);
    return false;
}

bool HandleRaidPassthrough(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    auto io = RecordOf<MPI2_RAID_SCSI_IO_REQUEST>(request.message);
    const PhysDisk *pd = adapter.PhysDiskOfDevice(io.DevHandle);
    const Disk *d = pd ? adapter.FindDisk(pd->devHandle) : nullptr;
    if (!pd)
    {
        // A disk the host sees answers here only when it answers on both paths.
        d = adapter.FindDisk(io.DevHandle);
        d = d && d->bothPaths ? d : nullptr;
    }
    // A member the firmware lost cannot be reached at all.
    if (!d || (pd && pd->state == MPI2_RAID_PD_STATE_OFFLINE && pd->offlineReason == MPI2_PHYSDISK0_OFFLINE_MISSING))
    {
        ScsiReply(request, reply, io, MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE, nullptr);
        return false;
    }
    // Members that were failed or taken offline by request still answer here, since the test above
    // turns away missing ones alone.
    ScsiResult result = Execute(DiskTarget(*d), io.CDB, CdbLength(io));
    ScsiReply(request, reply, io, MPI2_IOCSTATUS_SUCCESS, &result);
    return false;
}

namespace {

// ATA strings hold two characters per word, the first in the high byte.
void PutAtaText(std::vector<uint8_t> *b, size_t word, size_t words, const std::string &text)
{
    // The exclusive or swaps the two bytes of a word: for word 10 the first character goes to byte
    // 21 and the second to byte 20.
    for (size_t i = 0; i < 2 * words; i++)
    {
        uint8_t c = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
        (*b)[2 * word + (i ^ 1)] = c;
    }
}

void PutWord(std::vector<uint8_t> *b, size_t word, uint16_t value)
{
    (*b)[2 * word] = static_cast<uint8_t>(value);
    (*b)[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> Identify(const Disk &d)
{
    std::vector<uint8_t> b(kIdentifyLength, 0);
    PutWord(&b, 0, 0x0040);                 // fixed device
    PutAtaText(&b, 10, 10, d.serial);
    PutAtaText(&b, 23, 4, d.revision);
    PutAtaText(&b, 27, 20, d.ataModel);
    PutWord(&b, 49, 0x0300);                // LBA and DMA
    uint64_t sectors = d.blocks * (d.blockSize / 512 ? d.blockSize / 512 : 1);
    // Words 60 and 61 hold a 28-bit count, so a larger disk reports the cap there; words 100 to
    // 103 carry the 64-bit count.
    uint32_t small = sectors > 0x0FFFFFFF ? 0x0FFFFFFF : static_cast<uint32_t>(sectors);
    PutWord(&b, 60, static_cast<uint16_t>(small));
    PutWord(&b, 61, static_cast<uint16_t>(small >> 16));
    PutWord(&b, 83, 0x4400);                // 48-bit addressing
    for (int i = 0; i < 4; i++)
    {
        PutWord(&b, 100 + i, static_cast<uint16_t>(d.blocks >> (16 * i)));
    }
    if (d.blockSize != 512)
    {
        PutWord(&b, 106, 0x5000);           // logical sectors longer than 256 words
        // Words 117 and 118 give the sector size in 16-bit words: 4096 / 2 = 2048.
        PutWord(&b, 117, static_cast<uint16_t>(d.blockSize / 2));
        PutWord(&b, 118, static_cast<uint16_t>((d.blockSize / 2) >> 16));
    }
    PutWord(&b, 217, d.rotationRate);
    b[510] = 0xA5;                          // integrity word: signature and checksum
    uint8_t sum = 0;
    for (size_t i = 0; i < 511; i++)
    {
        sum = static_cast<uint8_t>(sum + b[i]);
    }
    // Makes all 512 bytes add up to 0 modulo 256, so it must come after the last change to the
    // data. A sum of 0x30 gives 0xD0.
    b[511] = static_cast<uint8_t>(0x100 - sum);
    return b;
}

}  // namespace

bool HandleSataPassthrough(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    auto pt = RecordOf<MPI2_SATA_PASSTHROUGH_REQUEST>(request.message);
    auto out = Zeroed<MPI2_SATA_PASSTHROUGH_REPLY>();
    out.DevHandle = pt.DevHandle;
    out.PassthroughFlags = pt.PassthroughFlags;
    uint16_t status = MPI2_IOCSTATUS_SUCCESS;
    const Disk *d = adapter.FindDisk(pt.DevHandle);
    if (!d)
    {
        status = MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE;
    }
    else if (d->protocol != Protocol::Sata)
    {
        status = MPI2_IOCSTATUS_INVALID_FIELD;
    }
    else
    {
        out.StatusFIS[0] = kFisTypeDeviceToHost;
        if (pt.CommandFIS[0] == MPI2_SATA_FIS_TYPE_REGISTER_H2D && (pt.CommandFIS[1] & MPI2_SATA_FIS_FLAG_COMMAND) &&
            pt.CommandFIS[2] == MPI2_ATA_COMMAND_IDENTIFY_DEVICE)
        {
            std::vector<uint8_t> data = Identify(*d);
            size_t transfer = std::min<size_t>({data.size(), pt.DataLength, request.dataInLength});
            reply->dataIn.assign(data.begin(), data.begin() + transfer);
            out.TransferCount = static_cast<U32>(transfer);
            out.StatusFIS[2] = kAtaStatusReady;
        }
        else
        {
            // The passthrough itself worked, so the IOC status stays SUCCESS; the refusal by the
            // disk shows in the status and error bytes of the FIS.
            out.StatusFIS[2] = kAtaStatusError;
            out.StatusFIS[3] = kAtaErrorAbort;
        }
    }
    reply->reply.clear();
    Append(&reply->reply, out);
    SetReplyHeader(request, reply, sizeof out, status);
    return false;
}

bool HandleSep(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    auto sep = RecordOf<MPI2_SEP_REQUEST>(request.message);
    auto out = Zeroed<MPI2_SEP_REPLY>();
    out.DevHandle = sep.DevHandle;
    out.Action = sep.Action;
    out.Flags = sep.Flags;
    out.Slot = sep.Slot;
    out.EnclosureHandle = sep.EnclosureHandle;
    uint16_t status = MPI2_IOCSTATUS_SUCCESS;
    bool changed = false;

    Enclosure *enc = nullptr;
    uint16_t slot = 0;
    if (sep.Flags == MPI2_SEP_REQ_FLAGS_ENCLOSURE_SLOT_ADDRESS)
    {
        enc = adapter.FindEnclosure(sep.EnclosureHandle);
        slot = sep.Slot;
    }
    else if (sep.Flags == MPI2_SEP_REQ_FLAGS_DEVHANDLE_ADDRESS)
    {
        if (const Disk *d = adapter.FindDisk(sep.DevHandle))
        {
            enc = adapter.FindEnclosure(d->enclosure);
            slot = d->slot;
        }
    }
    // Slots are absolute numbers: with startSlot 1 and numSlots 8, slots 1 to 8 pass and 9 is
    // refused. An unknown address flag or handle leaves enc null and ends here too.
    if (!enc || slot < enc->startSlot || slot >= enc->startSlot + enc->numSlots)
    {
        status = MPI2_IOCSTATUS_INVALID_FIELD;
    }
    else if (!enc->processor)
    {
        status = MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE;
    }
    else if (sep.Action == MPI2_SEP_REQ_ACTION_WRITE_STATUS)
    {
        // The request bits written are what the slot now shows; the
        // identify indicator stays as set until a later write.
        uint32_t &stored = enc->slotStatus[slot];
        // Compared before the assignment, so writing the same bits again reports no change. The
        // lookup above creates a zero entry for an untouched slot, so writing 0 there is no change
        // either.
        changed = stored != sep.SlotStatus;
        stored = sep.SlotStatus;
        if (stored == 0)
        {
            // The map keeps no zero entries. The reference stored is dead after this.
            enc->slotStatus.erase(slot);
        }
    }
    else if (sep.Action == MPI2_SEP_REQ_ACTION_READ_STATUS)
    {
        // A read reports the slot's status, not the requests last written,
        // except that the identify request shows while the slot's locate
        // indicator is on, as SES processors report the identify state.
        auto kept = enc->slotStatus.find(slot);
        uint32_t stored = kept != enc->slotStatus.end() ? kept->second : 0;
        out.SlotStatus = stored & MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST;
    }
    else
    {
        status = MPI2_IOCSTATUS_INVALID_FIELD;
    }
    reply->reply.clear();
    Append(&reply->reply, out);
    SetReplyHeader(request, reply, sizeof out, status);
    return changed;
}

}  // namespace qevsim
