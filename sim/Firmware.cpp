/*
 * Answers MPI requests in place of a controller's firmware. Firmware::Handle picks a handler by
 * the function code in byte 3 of the message; the handler fills the reply and any data, and
 * returns whether the state changed. The handlers defined here, for IOC_FACTS and FW_UPLOAD, first
 * append their zeroed and partly filled record to the cleared reply and then call SetReplyHeader,
 * which completes the common fields in place. They only read the adapter, so they return false.
 */
#include "Firmware.h"

#include <algorithm>
#include <cstring>

#include "FirmwareParts.h"
#include "Identity.h"
#include "MessageFields.h"
#include "mpi2.h"
#include "mpi2_ioc.h"

namespace qevsim {

void SetReplyHeader(const MpiRequest &request, MpiReply *reply, size_t length, uint16_t iocStatus,
                    uint32_t logInfo)
{
    // Only grows the reply, so a longer one keeps its tail. The length must cover at least the
    // default reply, as the whole header is copied back below.
    if (reply->reply.size() < length)
    {
        reply->reply.resize(length);
    }
    // Starts from the bytes already in the reply, so header fields that are not set here keep what
    // the handler put there.
    MPI2_DEFAULT_REPLY header = RecordOf<MPI2_DEFAULT_REPLY>(reply->reply);
    // The length is counted in 32-bit words: a 20-byte default reply gives 5.
    header.MsgLength = static_cast<U8>(length / 4);
    header.Function = request.message[3];
    // The flag tells the host that IOCLogInfo holds something, so it is set only for a nonzero
    // logInfo.
    header.IOCStatus = static_cast<U16>(iocStatus | (logInfo ? MPI2_IOCSTATUS_FLAG_LOG_INFO_AVAILABLE : 0));
    header.IOCLogInfo = logInfo;
    memcpy(reply->reply.data(), &header, sizeof header);
}

bool Firmware::Handle(Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    // Sense is always delivered whole, zeros when there is none, so a host
    // that keeps its sense buffer between attempts never sees stale sense.
    reply->sense.assign(request.senseLength, 0);
    switch (request.message[3])
    {
    case MPI2_FUNCTION_IOC_FACTS:
        return HandleIocFacts(model_, adapter, request, reply);
    case MPI2_FUNCTION_CONFIG:
        return HandleConfig(model_, adapter, request, reply);
    case MPI2_FUNCTION_FW_UPLOAD:
        return HandleFwUpload(model_, adapter, request, reply);
    case MPI2_FUNCTION_SCSI_IO_REQUEST:
        return HandleScsiIo(model_, adapter, request, reply);
    case MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH:
        return HandleRaidPassthrough(model_, adapter, request, reply);
    case MPI2_FUNCTION_SATA_PASSTHROUGH:
        return HandleSataPassthrough(model_, adapter, request, reply);
    case MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR:
        return HandleSep(model_, adapter, request, reply);
    case MPI2_FUNCTION_RAID_ACTION:
        return HandleRaidAction(model_, adapter, request, reply);
    default:
        SetReplyHeader(request, reply, sizeof(MPI2_DEFAULT_REPLY), MPI2_IOCSTATUS_INVALID_FUNCTION);
        return false;
    }
}

bool HandleIocFacts(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    MPI2_IOC_FACTS_REPLY facts;
    memset(&facts, 0, sizeof facts);
    facts.MsgVersion = adapter.msgVersion;
    facts.IOCNumber = adapter.iocNumber;
    facts.IOCCapabilities = adapter.iocCapabilities;
    facts.FWVersion.Word = adapter.firmwareVersion;
    facts.ProductID = adapter.productId;
    facts.RequestCredit = adapter.requestCredit;
    facts.MaxTargets = adapter.maxTargets;
    reply->reply.clear();
    Append(&reply->reply, facts);
    SetReplyHeader(request, reply, sizeof facts, MPI2_IOCSTATUS_SUCCESS);
    return false;
}

// Builds the same bytes each time for the same adapter, so an image that a host reads in several
// pieces fits together.
std::vector<uint8_t> BiosImage(const Adapter &adapter)
{
    std::vector<uint8_t> image(adapter.biosImageSize, 0);
    // Too small for the headers, the image stays all zeros, which also sums to zero.
    if (image.size() < sizeof(MPI2_BIOS_IMAGE_ROM_HEADER) + sizeof(MPI2_BIOS_IMAGE_PCI_DATA) + 2 + 1)
    {
        return image;
    }
    constexpr U16 kPciDataOffset = 0x0040;
    MPI2_BIOS_IMAGE_ROM_HEADER rom;
    memset(&rom, 0, sizeof rom);
    rom.Signature = MPI2_BIOS_IMAGE_SIGNATURE;
    // Counted in 512-byte blocks, rounded up and capped because the field is one byte: 100000
    // bytes give 196, while 1 MiB would be 2048 and is stored as 255.
    rom.InitializationSize = static_cast<U8>(std::min<size_t>(0xFF, (image.size() + 511) / 512));
    rom.PciDataOffset = kPciDataOffset;
    memcpy(image.data(), &rom, sizeof rom);

    MPI2_BIOS_IMAGE_PCI_DATA pci;
    memset(&pci, 0, sizeof pci);
    memcpy(pci.Signature, "PCIR", 4);
    pci.VendorId = kMakerVendorId;
    pci.DeviceId = static_cast<U16>(adapter.pciDeviceId);
    pci.StructureLength = MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_LONG;
    pci.StructureRevision = 3;
    pci.ClassCode[0] = 0x00;  // programming interface
    pci.ClassCode[1] = 0x07;  // serial attached SCSI controller
    pci.ClassCode[2] = 0x01;  // mass storage
    pci.ImageLength = static_cast<U16>((image.size() + 511) / 512);
    // The upper half of the version goes here and the lower two bytes follow the structure:
    // 0x07270100 gives 0x0727, then 01 and 00.
    pci.CodeRevision = static_cast<U16>(adapter.biosVersion >> 16);
    pci.CodeType = MPI2_BIOS_IMAGE_CODE_TYPE_VERSIONED;
    // Bit 7 marks the last image in a PCI expansion ROM.
    pci.Indicator = 0x80;
    // The first size check does not count the gap up to offset 0x40, so the room is checked again,
    // with two version bytes and the checksum byte included.
    if (kPciDataOffset + sizeof pci + 2 < image.size())
    {
        memcpy(image.data() + kPciDataOffset, &pci, sizeof pci);
        image[kPciDataOffset + sizeof pci] = static_cast<uint8_t>(adapter.biosVersion >> 8);
        image[kPciDataOffset + sizeof pci + 1] = static_cast<uint8_t>(adapter.biosVersion);
    }
    // The last byte makes the bytes of the image sum to zero, as a ROM's checksum does.
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < image.size(); i++)
    {
        sum = static_cast<uint8_t>(sum + image[i]);
    }
    // This has to follow the other writes to the image. A sum of 0x37 gives 0xC9; a sum of 0 gives
    // 0x100, which the cast turns back into 0.
    image.back() = static_cast<uint8_t>(0x100 - sum);
    return image;
}

bool HandleFwUpload(Model &, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    MPI2_FW_UPLOAD_REQUEST upload = RecordOf<MPI2_FW_UPLOAD_REQUEST>(request.message);
    MPI2_FW_UPLOAD_REPLY out;
    memset(&out, 0, sizeof out);
    out.ImageType = upload.ImageType;
    reply->reply.clear();
    uint16_t status = MPI2_IOCSTATUS_SUCCESS;
    if (upload.ImageType != MPI2_FW_UPLOAD_ITYPE_BIOS_FLASH)
    {
        status = MPI2_IOCSTATUS_INVALID_FIELD;
    }
    else
    {
        // Reported even when no data is asked for, so a host can send an ImageSize of 0 first to
        // learn how much to read.
        out.ActualImageSize = adapter.biosImageSize;
        if (upload.ImageSize != 0)
        {
            // An offset equal to the size is refused too. The check also keeps the subtraction
            // below from wrapping around.
            if (upload.ImageOffset >= adapter.biosImageSize)
            {
                status = MPI2_IOCSTATUS_INVALID_FIELD;
            }
            else
            {
                std::vector<uint8_t> image = BiosImage(adapter);
                // The shortest of the size asked for, the host's buffer and the rest of the image:
                // at offset 65000 of 65536 bytes, a request for 4096 into a buffer of 1024 gets
                // 536.
                size_t length = std::min<size_t>({upload.ImageSize, request.dataInLength,
                                                  image.size() - upload.ImageOffset});
                reply->dataIn.assign(image.begin() + upload.ImageOffset,
                                     image.begin() + upload.ImageOffset + length);
            }
        }
    }
    Append(&reply->reply, out);
    SetReplyHeader(request, reply, sizeof out, status);
    return false;
}

}  // namespace qevsim
