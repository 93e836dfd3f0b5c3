/*
 * QevLib2 device discovery: the end devices of an adapter that the host
 * addresses (disks, ATAPI devices, enclosure processors) and its IR
 * volumes, each with its identity and size facts gathered once; the
 * device record's entry point; the power facts of RAID physical disks.
 */
#include "QevLib2Discovery.h"
#include "QevLib2Config.h"
#include "QevLib2Scsi.h"
#include "QevLib2Transport.h"
#include "keldru_endian.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"

#include <string.h>

/* ------------------------------------------------------------------------
 * SCSI commands of discovery.
 */
ZAM_STATUS SendDiscoveryScsiCommand(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_QEVLIB2_HANDLE PtrHandle,
                                    const U8 *PtrCdb,
                                    U8 CdbLength,
                                    PU8 PtrData,
                                    U32 DataLength,
                                    PU8 PtrScsiStatus)
{
    // The request is built from zero, so fields not set here, such as the SCSI status read back
    // below, start as 0 and not as stack contents.
    QEVLIB2_SCSI_PASSTHRU ScsiPassthru;
    memset(&ScsiPassthru, 0, sizeof(ScsiPassthru));
    // Zeroing the caller's buffer before sending is what lets callers parse it after a short or
    // empty reply: bytes the device did not return read as 0. ReadDeviceCharacteristics depends on
    // this because it does not look at the SCSI status.
    memset(PtrData, 0, DataLength);
    ScsiPassthru.Size = sizeof(ScsiPassthru);
    ScsiPassthru.CdbLength = CdbLength;
    // Nothing here limits CdbLength, so it must not exceed the Cdb array of the request. The
    // callers in this section pass the size of their own 6, 10 or 16 byte arrays.
    memcpy(ScsiPassthru.Cdb, PtrCdb, CdbLength);
    ScsiPassthru.DataOut = FALSE;
    ScsiPassthru.DataBufferLength = DataLength;
    ScsiPassthru.PtrDataBuffer = PtrData;

    ZAM_STATUS Status = SendScsiPassthru(PtrLibraryExtension, PtrHandle, &ScsiPassthru);
    // The SCSI status is handed out only when the passthrough itself succeeded; on a failure the
    // caller's variable keeps its earlier value. A caller that does not care about the SCSI status
    // passes NULL, and then a command that ended with another status than GOOD still returns
    // ZAM_STATUS_SUCCESS.
    if (Status == ZAM_STATUS_SUCCESS && PtrScsiStatus != NULL)
    {
        *PtrScsiStatus = ScsiPassthru.ScsiStatus;
    }
    return Status;
}

/* A command whose data decides what a device is must end GOOD: after its
 * attempts, any other SCSI status means no data came back. */
static ZAM_STATUS SendScsiCommandExpectGood(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_QEVLIB2_HANDLE PtrHandle,
                                            const U8 *PtrCdb,
                                            U8 CdbLength,
                                            PU8 PtrData,
                                            U32 DataLength)
{
    U8 ScsiStatus = QEVLIB2_SCSI_STATUS_GOOD;
    ZAM_STATUS Status = SendDiscoveryScsiCommand(PtrLibraryExtension, PtrHandle, PtrCdb, CdbLength,
                                                 PtrData, DataLength, &ScsiStatus);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Two results are folded into one here: a transport failure has already been returned with its
    // own code, and a command that was delivered but did not end GOOD becomes ZAM_STATUS_FAILED.
    return ScsiStatus == QEVLIB2_SCSI_STATUS_GOOD ? ZAM_STATUS_SUCCESS : ZAM_STATUS_FAILED;
}

// Reads into a local buffer and copies to the record only after a GOOD status, so a failed INQUIRY
// leaves the record's inquiry data as it was. GetDeviceDriverInfo takes the device type from byte
// 0 of this data, which is why it cannot go on without it.
ZAM_STATUS ReadStandardInquiry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_QEVLIB2_HANDLE PtrHandle,
                                      PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo)
{
    const U8 Cdb[6] = { QEVLIB2_SCSI_OP_INQUIRY, 0x00, 0x00, 0x00, QEVLIB2_INQUIRY_ALLOCATION_LENGTH, 0x00 };
    U8 Data[QEVLIB2_INQUIRY_DATA_LENGTH];
    ZAM_STATUS Status = SendScsiCommandExpectGood(PtrLibraryExtension, PtrHandle, Cdb, sizeof(Cdb),
                                                  Data, sizeof(Data));
    if (Status == ZAM_STATUS_SUCCESS)
    {
        static_assert(sizeof(PtrDriverDeviceInfo->inquiryData.AsBytes) == sizeof(Data), "INQUIRY data length");
        memcpy(PtrDriverDeviceInfo->inquiryData.AsBytes, Data, sizeof(Data));
    }
    return Status;
}

// Tries the 10-byte command first and repeats the question with the 16-byte one when the answer
// does not fit. The three size fields are written together at the end, so a failure of either
// command leaves all of them untouched.
ZAM_STATUS ReadDeviceCapacity(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrHandle,
                              PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo)
{
    const U8 Cdb10[10] = { QEVLIB2_SCSI_OP_READ_CAPACITY_10, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    U8 Data10[QEVLIB2_READ_CAPACITY_10_LENGTH];
    ZAM_STATUS Status = SendScsiCommandExpectGood(PtrLibraryExtension, PtrHandle, Cdb10, sizeof(Cdb10),
                                                  Data10, sizeof(Data10));
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    ZAM_UINT64 NumBlocks = GetBe32(&Data10[0]);
    U32 BytesPerBlock = GetBe32(&Data10[4]);
    // The address field of READ CAPACITY (10) is 32 bits wide, and a larger disk answers with the
    // escape value in it. With 512-byte blocks that happens from about 2 TiB up. Without the
    // second command such a disk would be recorded with the escape value as its last block.
    if (NumBlocks == QEVLIB2_READ_CAPACITY_10_LBA_ESCAPE)
    {
        U8 Cdb16[16];
        memset(Cdb16, 0, sizeof(Cdb16));
        Cdb16[0] = QEVLIB2_SCSI_OP_SERVICE_ACTION_IN_16;
        Cdb16[1] = QEVLIB2_SCSI_SA_READ_CAPACITY_16;
        // The allocation length of this command is a big-endian 32-bit field in bytes 10 to 13.
        // Setting byte 13 alone is enough while the length is below 256.
        Cdb16[13] = QEVLIB2_READ_CAPACITY_16_LENGTH;
        U8 Data16[QEVLIB2_READ_CAPACITY_16_LENGTH];
        Status = SendScsiCommandExpectGood(PtrLibraryExtension, PtrHandle, Cdb16, sizeof(Cdb16),
                                           Data16, sizeof(Data16));
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        // The 16-byte reply has a 64-bit address in bytes 0 to 7, which moves the block length to
        // byte 8; in the 10-byte reply it is at byte 4. Both values are replaced, so none of the
        // short reply survives.
        NumBlocks = GetBe64(&Data16[0]);
        BytesPerBlock = GetBe32(&Data16[8]);
    }

    /* READ CAPACITY reports the last block's address, kept as it is. */
    PtrDriverDeviceInfo->NumBlocks = NumBlocks;
    PtrDriverDeviceInfo->BytesPerBlock = BytesPerBlock;
    // Since NumBlocks holds the last block's address, this product is the byte offset at which the
    // last block begins: address 999 with 512-byte blocks gives 511488. Code that needs a count of
    // blocks has to add one to NumBlocks.
    PtrDriverDeviceInfo->Capacity = NumBlocks * (ZAM_UINT64)BytesPerBlock;
    return ZAM_STATUS_SUCCESS;
}

// Searches the page list of VPD page 0, whose fourth byte gives the number of page codes that
// follow from byte 4 on. A zeroed reply has list length 0 and so lists no page.
BOOLEAN VpdPageListed(const U8 *PtrSupportedPages, U32 DataLength, U8 PageCode)
{
    const U32 ListOffset = 4;
    if (DataLength <= ListOffset)
    {
        return FALSE;
    }
    U32 ListLength = PtrSupportedPages[3];
    // The length byte comes from the device and may name more codes than the buffer holds. With a
    // 36-byte buffer and a length byte of 200, for example, 36 - 4 = 32 codes are searched. The
    // subtraction cannot wrap, because a DataLength of 4 or less has already returned.
    if (ListLength > DataLength - ListOffset)
    {
        ListLength = DataLength - ListOffset;
    }
    for (U32 Index = 0; Index < ListLength; Index++)
    {
        if (PtrSupportedPages[ListOffset + Index] == PageCode)
        {
            return TRUE;
        }
    }
    return FALSE;
}

// Asks which VPD pages exist before asking for the block device characteristics, so a device
// without that page is not sent a request it does not support. Such a device is a success with its
// rotation rate, solid-state flag and form factor left as they were; only a failed passthrough is
// an error.
ZAM_STATUS ReadDeviceCharacteristics(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo)
{
    const U8 CdbPages[6] = { QEVLIB2_SCSI_OP_INQUIRY, QEVLIB2_INQUIRY_EVPD, QEVLIB2_VPD_SUPPORTED_PAGES,
                             0x00, QEVLIB2_INQUIRY_ALLOCATION_LENGTH, 0x00 };
    U8 Data[QEVLIB2_VPD_DATA_LENGTH];
    ZAM_STATUS Status = SendDiscoveryScsiCommand(PtrLibraryExtension, PtrHandle, CdbPages, sizeof(CdbPages),
                                                 Data, sizeof(Data), NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (!VpdPageListed(Data, sizeof(Data), QEVLIB2_VPD_BLOCK_DEVICE_CHARACTERISTICS))
    {
        return ZAM_STATUS_SUCCESS;
    }

    const U8 CdbB1[6] = { QEVLIB2_SCSI_OP_INQUIRY, QEVLIB2_INQUIRY_EVPD, QEVLIB2_VPD_BLOCK_DEVICE_CHARACTERISTICS,
                          0x00, QEVLIB2_INQUIRY_ALLOCATION_LENGTH, 0x00 };
    // The same buffer is used for the second command, which is possible because
    // SendDiscoveryScsiCommand clears it first; no byte of the page list can be taken for a
    // characteristic.
    Status = SendDiscoveryScsiCommand(PtrLibraryExtension, PtrHandle, CdbB1, sizeof(CdbB1),
                                      Data, sizeof(Data), NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Bytes 4 and 5 are the rotation rate, high byte first: 0x1C 0x20 is 7200 revolutions per
    // minute. One reserved value means a medium that does not rotate, and that value alone sets
    // SolidStateDevice; a rate of 0, as in an empty reply, does not.
    PtrDriverDeviceInfo->MediumRotationRate = GetBe16(&Data[4]);
    PtrDriverDeviceInfo->SolidStateDevice =
        PtrDriverDeviceInfo->MediumRotationRate == QEVLIB2_MEDIUM_ROTATION_NON_ROTATING ? TRUE : FALSE;
    PtrDriverDeviceInfo->NominalFormFactor = Data[7] & QEVLIB2_NOMINAL_FORM_FACTOR_MASK;
    return ZAM_STATUS_SUCCESS;
}

// The serial number is optional, so nothing is returned and the status of the request is dropped;
// the pointer and length tell whether there is one. The string is allocated by the callee and
// released here, on the path without a serial number as well.
void ReadSerialNumber(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrHandle,
                             PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo)
{
    QEVLIB2_SCSI_PASSTHRU Scratch;
    memset(&Scratch, 0, sizeof(Scratch));
    PCHAR PtrSerial = NULL;
    U32 SerialLength = 0;
    (void)GetVpd80SerialNumber(PtrLibraryExtension, PtrHandle, &Scratch, &PtrSerial, &SerialLength);
    if (PtrSerial != NULL && SerialLength > 0)
    {
        // A long serial number is cut so that one byte remains for the terminator. With a 20-byte
        // field, for instance, a serial of 25 characters is stored as 19 characters and a zero,
        // and the recorded length is 19.
        if (SerialLength > sizeof(PtrDriverDeviceInfo->UnitSerialNumber) - 1)
        {
            SerialLength = sizeof(PtrDriverDeviceInfo->UnitSerialNumber) - 1;
        }
        memcpy(PtrDriverDeviceInfo->UnitSerialNumber, PtrSerial, SerialLength);
        PtrDriverDeviceInfo->UnitSerialNumber[SerialLength] = 0;
        PtrDriverDeviceInfo->UnitSerialNumberLength = SerialLength;
    }
    Portable_QevLib2Free(PtrLibraryExtension, PtrSerial);
}

// Works like ReadSerialNumber, with a callee-allocated buffer released here, but an identifier
// that does not fit is left out instead of cut. It is binary and compared as a whole, so a
// shortened one would no longer identify the device. GuidLength and CodeSet are set only along
// with the bytes they describe.
void ReadDeviceIdentifier(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo)
{
    QEVLIB2_SCSI_PASSTHRU Scratch;
    memset(&Scratch, 0, sizeof(Scratch));
    PU8 PtrGuid = NULL;
    U32 GuidLength = 0;
    U8 CodeSet = 0;
    (void)GetGuidForConnectedDrives(PtrLibraryExtension, PtrHandle, &Scratch, &PtrGuid, &GuidLength, &CodeSet);
    if (PtrGuid != NULL && GuidLength > 0 && GuidLength <= sizeof(PtrDriverDeviceInfo->GloballyUniqueId))
    {
        memcpy(PtrDriverDeviceInfo->GloballyUniqueId, PtrGuid, GuidLength);
        PtrDriverDeviceInfo->GuidLength = GuidLength;
        PtrDriverDeviceInfo->CodeSet = CodeSet;
    }
    Portable_QevLib2Free(PtrLibraryExtension, PtrGuid);
}

/* ------------------------------------------------------------------------
 * One device's facts.
 */
static BOOLEAN IsDiskType(U32 DeviceType)
{
    return (DeviceType == QevLib2DeviceTypeDisk || DeviceType == Qevlib2DeviceTypeSMRDisk) ? TRUE : FALSE;
}

// Tells whether the adapter's firmware product type is SAS, by the masked product ID of its IOC
// facts. GetDeviceDriverInfo reads SAS configuration pages only when this holds.
BOOLEAN IsSasProduct(PTR_ADAPTER_ENTRY PtrAdapterEntry)
{
    return (PtrAdapterEntry->IocFacts.ProductID & MPI2_FW_HEADER_PID_TYPE_MASK) == MPI2_FW_HEADER_PID_TYPE_SAS
               ? TRUE : FALSE;
}

/* The flash card answers some identity requests oddly; with its flag the
 * facts gathered so far are enough. */
static ZAM_STATUS DriverInfoFailure(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                    ZAM_STATUS Status)
{
    // Both conditions are needed: the discovery flag and an adapter recognised as the flash card.
    // The error then becomes a success, so ListDevice keeps the device with whatever fields had
    // been filled before the failing step. In all other cases the error goes through and the
    // device is dropped.
    if ((PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_PCIESSD) && PtrAdapterEntry->IsNimbra)
    {
        return ZAM_STATUS_SUCCESS;
    }
    return Status;
}

// Shared by the device walk, which uses the get-next form, and by GetDeviceDriverInfo, which asks
// for one handle. The read's own status is passed on unchanged because both callers give
// ZAM_STATUS_CONFIG_INVALID_PAGE a meaning of its own: the end of the walk in one, a volume in the
// other.
ZAM_STATUS ReadSasDevicePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     U32 Form,
                                     U16 DevHandle,
                                     MPI2_CONFIG_PAGE_SAS_DEV_0 *PtrPage)
{
    memset(PtrPage, 0, sizeof(*PtrPage));
    U32 PageLength = sizeof(*PtrPage);
    ZAM_STATUS Status = QevLib2ConfigGetSasDevicePage0(PtrAdapterHandle, (PU8)PtrPage, &PageLength,
                                                       QevLib2ConfigActionCurrent, Form, DevHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The page is accepted only if it reaches as far as DeviceInfo. Fields beyond what was
    // received keep the zero from the memset, so a shorter page from a firmware still gives
    // defined values.
    if (!QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(*PtrPage), PageLength), MPI2_CONFIG_PAGE_SAS_DEV_0, DeviceInfo))
    {
        return ZAM_STATUS_FAILED;
    }
    return ZAM_STATUS_SUCCESS;
}

// Fills the record of an entry in steps that depend on each other: the addresses from
// configuration pages, then INQUIRY for the device type, then the disk-only facts that this type
// decides. InternalDevHandle must already be set in the record, and the entry's header must be
// complete, since its handle is what the SCSI commands are sent to. Facts gathered before a
// failure stay in the entry.
ZAM_STATUS GetDeviceDriverInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_DEVICE_ENTRY PtrDeviceEntry,
                               PTR_ADAPTER_ENTRY PtrAdapterEntry)
{
    PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrInfo = &PtrDeviceEntry->DeviceInfo.DriverDeviceInfo;
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &PtrAdapterEntry->Header.Handle;
    PTR_QEVLIB2_HANDLE PtrDeviceHandle = &PtrDeviceEntry->Header.Handle;
    const U16 DevHandle = PtrInfo->InternalDevHandle;
    ZAM_STATUS Status;

    if (IsSasProduct(PtrAdapterEntry))
    {
        MPI2_CONFIG_PAGE_SAS_DEV_0 SasDevice;
        Status = ReadSasDevicePage0(PtrAdapterHandle, QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE, DevHandle, &SasDevice);
        if (Status == ZAM_STATUS_SUCCESS)
        {
            PtrInfo->SASAddress = U64ToZAM_UINT64(SasDevice.SASAddress);
            PtrInfo->EnclosureNum = SasDevice.EnclosureHandle;
            PtrInfo->SlotNum = SasDevice.Slot;
            PtrInfo->ScsiPort = SasDevice.PhysicalPort;
        }
        else if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        {
            /* No SAS device of that handle: it is a volume, named by its WWID. */
            MPI2_CONFIG_PAGE_RAID_VOL_1 Volume1;
            memset(&Volume1, 0, sizeof(Volume1));
            U32 PageLength = sizeof(Volume1);
            // The getter takes the handle through a pointer to a writable value, so it is given a
            // copy. Passing ByHandle as TRUE without a volume handle makes it use this device
            // handle directly; no RAID map entry is needed, and during the device walk none has
            // been built by this discovery yet.
            U16 VolDevHandle = DevHandle;
            Status = QevLib2ConfigGetRaidVolumePage1(PtrAdapterHandle, (PU8)&Volume1, &PageLength,
                                                     QevLib2ConfigActionCurrent, TRUE, NULL, &VolDevHandle);
            if (Status == ZAM_STATUS_SUCCESS &&
                !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(Volume1), PageLength), MPI2_CONFIG_PAGE_RAID_VOL_1, WWID))
            {
                Status = ZAM_STATUS_FAILED;
            }
            if (Status != ZAM_STATUS_SUCCESS)
            {
                return DriverInfoFailure(PtrLibraryExtension, PtrAdapterEntry, Status);
            }
            // A volume has no enclosure, slot or port of its own here, so those fields are not
            // written; its WWID stands in the field where a device has its SAS address.
            PtrInfo->SASAddress = U64ToZAM_UINT64(Volume1.WWID);
        }
        else
        {
            return DriverInfoFailure(PtrLibraryExtension, PtrAdapterEntry, Status);
        }
    }

    Status = ReadStandardInquiry(PtrLibraryExtension, PtrDeviceHandle, PtrInfo);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return DriverInfoFailure(PtrLibraryExtension, PtrAdapterEntry, Status);
    }
    // The low bits of the first INQUIRY byte are the device type, and the rest of that byte is
    // masked off. This must come before the disk test below, which reads DeviceType.
    PtrDeviceEntry->DeviceType = PtrInfo->inquiryData.AsBytes[0] & QEVLIB2_INQUIRY_DEVICE_TYPE_MASK;

    ReadSerialNumber(PtrLibraryExtension, PtrDeviceHandle, PtrInfo);

    if (IsDiskType(PtrDeviceEntry->DeviceType))
    {
        ReadDeviceIdentifier(PtrLibraryExtension, PtrDeviceHandle, PtrInfo);
        // Capacity is requested from disks only, as the other listed kinds need not support the
        // command. This failure does not go through DriverInfoFailure, so a disk whose size cannot
        // be read is dropped from the list on a flash card too.
        Status = ReadDeviceCapacity(PtrLibraryExtension, PtrDeviceHandle, PtrInfo);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    return ReadDeviceCharacteristics(PtrLibraryExtension, PtrDeviceHandle, PtrInfo);
}

/* ------------------------------------------------------------------------
 * The device list.
 */

/* One step of the walk over the RAID physical disks: RAID Physical Disk
 * page 0 of the disk after PhysDiskNum, into a zeroed page. FALSE when
 * the read fails, the page is too short for PhysDiskNum, or a step after
 * the first answers with a number that is not above PhysDiskNum: the walk
 * ends there. */
static BOOLEAN ReadNextPhysDiskPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 Step, U8 PhysDiskNum,
                                     MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage)
{
    // Page0.PhysDiskNum is what the callers feed into the next step, so the check that the page
    // holds it and that it rises is what keeps a walk from circling. On the first step there is no
    // earlier disk, and the start value is not compared. All ways of ending look alike to the
    // caller: a failed read is treated as the end of the disks.
    memset(PtrPage, 0, sizeof(*PtrPage));
    U32 PageLength = sizeof(*PtrPage);
    if (QevLib2ConfigGetRaidPhysDiskPage0(PtrAdapterHandle, (PU8)PtrPage, &PageLength, QevLib2ConfigActionCurrent,
                                          FALSE, NULL, TRUE, PhysDiskNum) != ZAM_STATUS_SUCCESS)
    {
        return FALSE;
    }
    return QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(*PtrPage), PageLength), MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0,
                              PhysDiskNum) &&
           QevLib2WalkAscends(Step, PhysDiskNum, PtrPage->PhysDiskNum);
}

/* The walk over the RAID physical disks as read once for a whole
 * adapter discovery (QEVLIB2_DISC_FLAG_REUSE_PHYS_DISK_WALK): the device
 * handle of each disk the walk reached and of each of its paths. */
typedef struct _PHYS_DISK_WALK
{
    BOOLEAN Read;                   /* the walk has been read */
    U32 DiskCount;
    // One slot for each possible step of the walk. ReadPhysDiskWalk adds at most one handle in a
    // step and takes no more steps than this, so the array needs no bounds check where it is
    // filled. Paths have no such limit per disk and therefore grow in library memory.
    U16 DiskHandle[QEVLIB2_WALK_MAX_NUMBER_STEPS];
    U32 PathCount;
    U32 PathCapacity;
    U16 *PtrPathHandle;             /* library memory, PathCapacity entries */
} PHYS_DISK_WALK;

/* The walk of the adapter being discovered with the option set; null
 * otherwise, and then every device walks for itself. */
static PHYS_DISK_WALK *gPtrPhysDiskWalk = NULL;

// Looks for the handle among the disks' own handles first and then, if WithPaths is set, among the
// path handles. IsDevicePhysDisk asks with paths and FilterPhysDisks without them, which gives
// each the same answer as its own walk would.
static BOOLEAN WalkHolds(const PHYS_DISK_WALK *PtrWalk, U16 DevHandle, BOOLEAN WithPaths)
{
    for (U32 Index = 0; Index < PtrWalk->DiskCount; Index++)
    {
        if (PtrWalk->DiskHandle[Index] == DevHandle)
        {
            return TRUE;
        }
    }
    for (U32 Index = 0; WithPaths && Index < PtrWalk->PathCount; Index++)
    {
        if (PtrWalk->PtrPathHandle[Index] == DevHandle)
        {
            return TRUE;
        }
    }
    return FALSE;
}

static BOOLEAN AddWalkPath(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PHYS_DISK_WALK *PtrWalk, U16 DevHandle)
{
    // The array is full, or not yet there. It starts at 64 entries and doubles: the 65th path
    // allocates 128 entries, copies the 64 old ones and releases the old array. The new array is
    // obtained first, so after a failed allocation the walk still owns a valid old one, which
    // DiscoverDevices frees.
    if (PtrWalk->PathCount == PtrWalk->PathCapacity)
    {
        U32 Capacity = PtrWalk->PathCapacity == 0 ? 64 : PtrWalk->PathCapacity * 2;
        U16 *PtrHandles = (U16 *)Portable_QevLib2Alloc(PtrLibraryExtension, 1, Capacity * (U32)sizeof(U16));
        if (PtrHandles == NULL)
        {
            return FALSE;
        }
        if (PtrWalk->PathCount != 0)
        {
            memcpy(PtrHandles, PtrWalk->PtrPathHandle, PtrWalk->PathCount * sizeof(U16));
        }
        Portable_QevLib2Free(PtrLibraryExtension, PtrWalk->PtrPathHandle);
        PtrWalk->PtrPathHandle = PtrHandles;
        PtrWalk->PathCapacity = Capacity;
    }
    PtrWalk->PtrPathHandle[PtrWalk->PathCount++] = DevHandle;
    return TRUE;
}

/* The device handles of a physical disk's paths, from its RAID Physical
 * Disk page 1, each given to AddPath; a page that cannot be read has no
 * paths. FALSE only when a buffer cannot be allocated. */
static BOOLEAN ReadPhysDiskPaths(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U8 PhysDiskNum,
                                 BOOLEAN (*AddPath)(void *PtrContext, U16 DevHandle),
                                 void *PtrContext)
{
    // The header action has no buffer and gives the page length, needed because the page varies
    // with the number of paths. Taking at least the structure's size keeps the fixed fields inside
    // the buffer even when the firmware reports a shorter page.
    U32 Page1Length = 0;
    if (QevLib2ConfigGetRaidPhysDiskPage1(PtrAdapterHandle, NULL, &Page1Length, QevLib2ConfigActionHeader,
                                          FALSE, NULL, FALSE, PhysDiskNum) != ZAM_STATUS_SUCCESS)
    {
        return TRUE;
    }
    U32 BufferLength = Page1Length > sizeof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1)
                           ? Page1Length : (U32)sizeof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1);
    PU8 PtrPage1 = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, BufferLength);
    if (PtrPage1 == NULL)
    {
        return FALSE;
    }
    BOOLEAN Result = TRUE;
    Page1Length = BufferLength;
    if (QevLib2ConfigGetRaidPhysDiskPage1(PtrAdapterHandle, PtrPage1, &Page1Length, QevLib2ConfigActionCurrent,
                                          FALSE, NULL, FALSE, PhysDiskNum) == ZAM_STATUS_SUCCESS)
    {
        const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1 *PtrDisk1 = (const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1 *)PtrPage1;
        U32 Valid = QevLib2ValidLength(BufferLength, Page1Length);
        // The path count lies in the received data and is read only when the page reaches that
        // far. The count is then not relied on: a path is used only if its whole element lies
        // within the valid bytes, so a count of 8 with data for 2 gives 2 paths.
        if (QEVLIB2_PAGE_HOLDS(Valid, MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths))
        {
            for (U32 Path = 0; Path < PtrDisk1->NumPhysDiskPaths && Result; Path++)
            {
                U32 PathOffset = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, PhysicalDiskPath) +
                                 Path * MPI2_RAIDPHYSDISK1_PATH_STRIDE;
                if (!QevLib2Holds(Valid, PathOffset, MPI2_RAIDPHYSDISK1_PATH_STRIDE))
                {
                    break;
                }
                MPI2_RAIDPHYSDISK1_PATH PathElement;
                memcpy(&PathElement, PtrPage1 + PathOffset, sizeof(PathElement));
                // A FALSE from AddPath ends the loop and becomes this function's result. The
                // callbacks must therefore keep FALSE for a failed allocation, since callers turn
                // it into an error that stops discovery.
                Result = AddPath(PtrContext, PathElement.DevHandle);
            }
        }
    }
    Portable_QevLib2Free(PtrLibraryExtension, PtrPage1);
    return Result;
}

// Carries the two things AddWalkPath needs through the single context pointer of
// ReadPhysDiskPaths.
typedef struct _WALK_PATH_CONTEXT
{
    PTR_LIBRARY_EXTENSION PtrLibraryExtension;
    PHYS_DISK_WALK *PtrWalk;
} WALK_PATH_CONTEXT;

// Callback for reading the shared walk: it stores the path's handle, and its FALSE means that the
// path array could not grow.
static BOOLEAN AddPathToWalk(void *PtrContext, U16 DevHandle)
{
    WALK_PATH_CONTEXT *PtrWalkContext = (WALK_PATH_CONTEXT *)PtrContext;
    return AddWalkPath(PtrWalkContext->PtrLibraryExtension, PtrWalkContext->PtrWalk, DevHandle);
}

// Input and answer of a search for one handle among a disk's paths. Found must start as FALSE,
// because MatchPath only ever sets it.
typedef struct _MATCH_PATH_CONTEXT
{
    U16 DevHandle;
    BOOLEAN Found;
} MATCH_PATH_CONTEXT;

// Callback for a device that walks for itself. It returns TRUE on a match as well: stopping the
// loop with FALSE would be read as an allocation failure. The caller takes the result from Found
// after the paths are done.
static BOOLEAN MatchPath(void *PtrContext, U16 DevHandle)
{
    MATCH_PATH_CONTEXT *PtrMatch = (MATCH_PATH_CONTEXT *)PtrContext;
    if (DevHandle == PtrMatch->DevHandle)
    {
        PtrMatch->Found = TRUE;
    }
    return TRUE;
}

/* Reads the whole walk, as each device's walk would read it, once. */
static ZAM_STATUS ReadPhysDiskWalk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   PHYS_DISK_WALK *PtrWalk)
{
    // Later callers in the same discovery find the walk done and send no requests. With 20 devices
    // behind 8 physical disks the pages of those 8 disks are read once, not once per device.
    if (PtrWalk->Read)
    {
        return ZAM_STATUS_SUCCESS;
    }
    // Set before the reading starts, so the walk is attempted once even if it is cut short. A call
    // after a failed allocation returns success with the handles collected up to then.
    PtrWalk->Read = TRUE;
    WALK_PATH_CONTEXT Context = { PtrLibraryExtension, PtrWalk };
    U8 PhysDiskNum = QEVLIB2_WALK_FIRST_PHYSDISKNUM;
    for (U32 Step = 0; Step < QEVLIB2_WALK_MAX_NUMBER_STEPS; Step++)
    {
        MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Page0;
        if (!ReadNextPhysDiskPage0(PtrAdapterHandle, Step, PhysDiskNum, &Page0))
        {
            break;
        }
        PtrWalk->DiskHandle[PtrWalk->DiskCount++] = Page0.DevHandle;
        if (!ReadPhysDiskPaths(PtrLibraryExtension, PtrAdapterHandle, Page0.PhysDiskNum, AddPathToWalk, &Context))
        {
            return ZAM_STATUS_INSUFFICIENT_BUFFER;
        }
        PhysDiskNum = Page0.PhysDiskNum;
    }
    return ZAM_STATUS_SUCCESS;
}

/* *PtrIsPhysDisk: the device with DevHandle is a RAID physical disk, by
 * its own handle or by one of its paths. Only a failed allocation is an
 * error; every failed read means the device is not a physical disk. */
static ZAM_STATUS IsDevicePhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   U16 DevHandle,
                                   BOOLEAN *PtrIsPhysDisk)
{
    *PtrIsPhysDisk = FALSE;
    // With the shared walk the question is answered from memory, except for the first call, which
    // reads it. An allocation failure gives ZAM_STATUS_INSUFFICIENT_BUFFER here and in the walk
    // below, so the caller need not know which of the two ran.
    if (gPtrPhysDiskWalk != NULL)
    {
        ZAM_STATUS Status = ReadPhysDiskWalk(PtrLibraryExtension, PtrAdapterHandle, gPtrPhysDiskWalk);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        *PtrIsPhysDisk = WalkHolds(gPtrPhysDiskWalk, DevHandle, TRUE);
        return ZAM_STATUS_SUCCESS;
    }

    // Without the shared walk the disks are read anew for this device, stopping at the first
    // match. A device that is no physical disk costs the most, since page 0 and page 1 of all
    // disks are read before the walk ends.
    U8 PhysDiskNum = QEVLIB2_WALK_FIRST_PHYSDISKNUM;
    for (U32 Step = 0; Step < QEVLIB2_WALK_MAX_NUMBER_STEPS; Step++)
    {
        MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Page0;
        if (!ReadNextPhysDiskPage0(PtrAdapterHandle, Step, PhysDiskNum, &Page0))
        {
            return ZAM_STATUS_SUCCESS;
        }
        if (Page0.DevHandle == DevHandle)
        {
            *PtrIsPhysDisk = TRUE;
            return ZAM_STATUS_SUCCESS;
        }

        MATCH_PATH_CONTEXT Match = { DevHandle, FALSE };
        if (!ReadPhysDiskPaths(PtrLibraryExtension, PtrAdapterHandle, Page0.PhysDiskNum, MatchPath, &Match))
        {
            return ZAM_STATUS_INSUFFICIENT_BUFFER;
        }
        if (Match.Found)
        {
            *PtrIsPhysDisk = TRUE;
            return ZAM_STATUS_SUCCESS;
        }
        PhysDiskNum = Page0.PhysDiskNum;
    }
    return ZAM_STATUS_SUCCESS;
}

/* Lists one device: its bus and target from the driver, an entry, and its
 * facts. A device whose facts cannot be gathered is left out; only the
 * mapping and the entry's allocation fail discovery. */
static ZAM_STATUS ListDevice(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_ADAPTER_ENTRY PtrAdapterEntry,
                             U16 DevHandle)
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &PtrAdapterEntry->Header.Handle;
    // Bus and target go in as unknown, so that the mapping finds them from the device handle. The
    // handle is passed as a copy; the entry below records the DevHandle that the configuration
    // page gave.
    U32 Bus = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    U32 Target = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    U16 MappedHandle = DevHandle;
    ZAM_STATUS Status = GetBusTargetDevHandle(PtrLibraryExtension, PtrAdapterHandle, &Bus, &Target, &MappedHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_DEVICE_ENTRY PtrDeviceEntry = NULL;
    Status = QevLib2DeviceListAddDeviceEntry(PtrLibraryExtension, &PtrDeviceEntry, PtrAdapterHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The order matters from here to GetDeviceDriverInfo: the header has to be created before its
    // handle is copied into the record, and InternalDevHandle has to be set before the facts are
    // gathered, because both the page reads and the SCSI commands start from these values.
    PtrDeviceEntry->DeviceBus = Bus;
    PtrDeviceEntry->DeviceTarget = Target;
    PtrDeviceEntry->DeviceLun = 0;
    QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &PtrDeviceEntry->Header, QEVLIB2_ENTRY_FLAGS_DEVICE,
                                     PtrAdapterEntry->Header.AdapterNumber, 0, 0, 0);
    PtrDeviceEntry->DeviceInfo.Handle = PtrDeviceEntry->Header.Handle;
    PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.InternalDevHandle = DevHandle;
    PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.BusNumber = Bus;
    PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.TargetId = Target;
    PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.lun.Lun8 = 0;

    if (GetDeviceDriverInfo(PtrLibraryExtension, PtrDeviceEntry, PtrAdapterEntry) != ZAM_STATUS_SUCCESS)
    {
        // The handle lies inside the entry that is about to be removed, so the removal is given a
        // copy. The success returned afterwards lets the walk go on: one device that does not
        // answer must not hide the others.
        QEVLIB2_HANDLE DeviceHandle = PtrDeviceEntry->Header.Handle;
        (void)QevLib2DeviceListRemoveDeviceEntry(PtrLibraryExtension, &DeviceHandle);
        return ZAM_STATUS_SUCCESS;
    }
    // Marks the entry as complete; it is reached only after GetDeviceDriverInfo has succeeded,
    // which includes the flash card's tolerated failures.
    PtrDeviceEntry->DriverInfoValid = TRUE;
    return ZAM_STATUS_SUCCESS;
}

/* Reads RAID Configuration page 0 of the active configuration, header
 * first, into a zero-filled buffer of at least the page's fixed size,
 * allocated from the library. *PtrPtrPage, when not NULL, is the caller's
 * to free, whatever the status; *PtrValidLength counts the bytes the
 * firmware filled. The status of either read is returned as it is. */
static ZAM_STATUS ReadActiveRaidConfigPage0(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                            PU8 *PtrPtrPage,
                                            PU32 PtrValidLength)
{
    *PtrPtrPage = NULL;
    *PtrValidLength = 0;
    U32 PageLength = 0;
    ZAM_STATUS Status = QevLib2ConfigGetRaidConfigPage0(PtrAdapterHandle, NULL, &PageLength, QevLib2ConfigActionHeader,
                                                        MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The page grows with its number of elements, so the buffer takes the probed length, but never
    // less than the structure, through which the caller reads the fixed fields.
    const U32 BufferLength = PageLength > sizeof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0)
                                 ? PageLength : (U32)sizeof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0);
    PU8 PtrPage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, BufferLength);
    if (PtrPage == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }
    PageLength = BufferLength;
    Status = QevLib2ConfigGetRaidConfigPage0(PtrAdapterHandle, PtrPage, &PageLength, QevLib2ConfigActionCurrent,
                                             MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG);
    *PtrPtrPage = PtrPage;
    *PtrValidLength = QevLib2ValidLength(BufferLength, PageLength);
    return Status;
}

/* The IR volumes of the active configuration that the host sees. */
static ZAM_STATUS ListVolumeDevices(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_ADAPTER_ENTRY PtrAdapterEntry)
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &PtrAdapterEntry->Header.Handle;

    PU8 PtrPage = NULL;
    U32 Valid = 0;
    ZAM_STATUS Status = ReadActiveRaidConfigPage0(PtrLibraryExtension, PtrAdapterHandle, &PtrPage, &Valid);
    // Without a page either the header read failed or no buffer could be had; the status says
    // which, and there is nothing to free. From here on the page is owned by this function and is
    // released on each way out.
    if (PtrPage == NULL)
    {
        return Status;
    }
    if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
    {
        /* No active configuration: no volumes. */
        Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
        return ZAM_STATUS_SUCCESS;
    }
    if (Status == ZAM_STATUS_SUCCESS &&
        !QEVLIB2_PAGE_HOLDS(Valid, MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, NumElements))
    {
        Status = ZAM_STATUS_FAILED;
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
        return Status;
    }

    const U32 NumElements = ((const MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0 *)PtrPage)->NumElements;
    for (U32 Element = 0; Element < NumElements; Element++)
    {
        // Elements are a fixed stride apart, the first at ConfigElement itself and the fourth
        // three strides further. As with the disk paths, the firmware's element count is only an
        // upper limit, and the loop ends at the first element that is not wholly within the valid
        // bytes.
        const U32 ElementOffset = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement) +
                                  Element * MPI2_RAIDCONFIG0_ELEMENT_STRIDE;
        if (!QevLib2Holds(Valid, ElementOffset, MPI2_RAIDCONFIG0_ELEMENT_STRIDE))
        {
            break;
        }
        MPI2_RAIDCONFIG0_CONFIG_ELEMENT ConfigElement;
        memcpy(&ConfigElement, PtrPage + ElementOffset, sizeof(ConfigElement));
        // The configuration also describes disks, which are not wanted here; the type bits are
        // masked out because ElementFlags may carry other bits beside them.
        if ((ConfigElement.ElementFlags & MPI2_RAIDCONFIG0_EFLAGS_MASK_ELEMENT_TYPE) != MPI2_RAIDCONFIG0_EFLAGS_VOLUME_ELEMENT)
        {
            continue;
        }

        MPI2_CONFIG_PAGE_RAID_VOL_0 Volume0;
        memset(&Volume0, 0, sizeof(Volume0));
        U32 Volume0Length = sizeof(Volume0);
        U16 VolDevHandle = ConfigElement.VolDevHandle;
        Status = QevLib2ConfigGetRaidVolumePage0(PtrAdapterHandle, (PU8)&Volume0, &Volume0Length,
                                                 QevLib2ConfigActionCurrent, TRUE, NULL, &VolDevHandle);
        if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        {
            Status = ZAM_STATUS_SUCCESS;
            break;
        }
        if (Status == ZAM_STATUS_SUCCESS &&
            !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(Volume0), Volume0Length), MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeState))
        {
            Status = ZAM_STATUS_FAILED;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            break;
        }
        // The comparison relies on the numeric order of the volume states: those up to and
        // including failed are not shown to the host, and those above are listed. A volume passed
        // over this way is not an error and the loop goes on to the next element.
        if (Volume0.VolumeState > MPI2_RAID_VOL_STATE_FAILED)
        {
            Status = ListDevice(PtrLibraryExtension, PtrAdapterEntry, ConfigElement.VolDevHandle);
            if (Status != ZAM_STATUS_SUCCESS)
            {
                break;
            }
        }
    }

    Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
    return Status;
}

// Walks the SAS devices by asking for the one after the last handle seen, lists those the host
// addresses, and adds the volumes at the end when the adapter has RAID firmware. It adds to the
// adapter's list without looking for existing entries, so the list has to be empty of these
// devices beforehand, as QevLib2ReDiscoverDevices arranges.
ZAM_STATUS DiscoverDeviceMap(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    U16 DevHandle = QEVLIB2_WALK_FIRST_HANDLE;
    for (U32 Step = 0; Step < QEVLIB2_WALK_MAX_HANDLE_STEPS; Step++)
    {
        MPI2_CONFIG_PAGE_SAS_DEV_0 SasDevice;
        Status = ReadSasDevicePage0(PtrAdapterHandle, QEVLIB2_SAS_DEVICE_PAGE0_FORM_GET_NEXT_HANDLE,
                                    DevHandle, &SasDevice);
        // This status is how the firmware says that no device follows, and so the normal end of
        // the walk; on the first step it means there are no SAS devices at all. Other failures end
        // the discovery, because the list would be incomplete.
        if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        {
            break;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        // A handle that does not rise would make the walk visit the same devices again and list
        // them twice. Here that is an error, unlike in the physical-disk walk, where it just ends
        // the walk.
        if (!QevLib2WalkAscends(Step, DevHandle, SasDevice.DevHandle))
        {
            return ZAM_STATUS_FAILED;
        }
        // Advanced before the filters below, since they use continue. If it were set after them, a
        // skipped device would be asked for again in the next step.
        DevHandle = SasDevice.DevHandle;

        if ((SasDevice.DeviceInfo & QEVLIB2_LISTED_DEVICE_INFO_MASK) == 0 ||
            SasDevice.AccessStatus == MPI2_SAS_DEVICE0_ASTATUS_DEVICE_BLOCKED)
        {
            continue;
        }
        // On RAID firmware the members of volumes show up as SAS devices too. They are held back
        // here, before an entry exists and before any SCSI command is sent to them; the host is
        // meant to see the volume in their place.
        if (PtrAdapterEntry->IsRaidFirmware)
        {
            BOOLEAN IsPhysDisk = FALSE;
            Status = IsDevicePhysDisk(PtrLibraryExtension, PtrAdapterHandle, SasDevice.DevHandle, &IsPhysDisk);
            if (Status != ZAM_STATUS_SUCCESS)
            {
                return Status;
            }
            if (IsPhysDisk)
            {
                continue;
            }
        }
        Status = ListDevice(PtrLibraryExtension, PtrAdapterEntry, SasDevice.DevHandle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    if (PtrAdapterEntry->IsRaidFirmware)
    {
        return ListVolumeDevices(PtrLibraryExtension, PtrAdapterEntry);
    }
    return ZAM_STATUS_SUCCESS;
}

// A second pass over the finished list that removes devices whose handle is that of a RAID
// physical disk. It matches a disk's own handle and does not look at its paths, which
// IsDevicePhysDisk does while the list is being built. Failed reads end the search for that device
// and leave it in the list, so the result is a success in all cases.
ZAM_STATUS FilterPhysDisks(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_ADAPTER_ENTRY PtrAdapterEntry)
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &PtrAdapterEntry->Header.Handle;
    PTR_DEVICE_ENTRY PtrDeviceEntry = PtrAdapterEntry->PtrDeviceList;

    while (PtrDeviceEntry != NULL)
    {
        // The successor is taken before anything is removed, because the entry's own link may no
        // longer be used once the entry has been removed.
        PTR_DEVICE_ENTRY PtrNext = PtrDeviceEntry->PtrNext;
        const U16 DevHandle = PtrDeviceEntry->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
        BOOLEAN IsPhysDisk = FALSE;
        U8 PhysDiskNum = QEVLIB2_WALK_FIRST_PHYSDISKNUM;

        if (gPtrPhysDiskWalk != NULL)
        {
            /* The walk's disks; an allocation failure in reading it leaves
             * the disks read so far, as a walk's end would. */
            (void)ReadPhysDiskWalk(PtrLibraryExtension, PtrAdapterHandle, gPtrPhysDiskWalk);
            IsPhysDisk = WalkHolds(gPtrPhysDiskWalk, DevHandle, FALSE);
        }
        // Runs only without the shared walk; with it the loop condition is false at once and the
        // lookup above has given the answer. The loop also stops as soon as the disk is found.
        for (U32 Step = 0; gPtrPhysDiskWalk == NULL && Step < QEVLIB2_WALK_MAX_NUMBER_STEPS && !IsPhysDisk; Step++)
        {
            MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Page0;
            if (!ReadNextPhysDiskPage0(PtrAdapterHandle, Step, PhysDiskNum, &Page0))
            {
                break;
            }
            if (Page0.DevHandle == DevHandle)
            {
                IsPhysDisk = TRUE;
            }
            PhysDiskNum = Page0.PhysDiskNum;
        }

        if (IsPhysDisk)
        {
            QEVLIB2_HANDLE DeviceHandle = PtrDeviceEntry->Header.Handle;
            (void)QevLib2DeviceListRemoveDeviceEntry(PtrLibraryExtension, &DeviceHandle);
        }
        PtrDeviceEntry = PtrNext;
    }
    return ZAM_STATUS_SUCCESS;
}

// Runs up to three stages for one adapter: the device map, the RAID map and the filter. Each needs
// the success of the one before, and the first failure is returned after the shared walk has been
// released. Lists are added to and not cleared here.
ZAM_STATUS DiscoverDevices(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    const U32 Flags = PtrLibraryExtension->DiscoveryFlags;

    /* The walk read once serves this adapter's discovery only: what the
     * next discovery finds is read afresh. */
    PHYS_DISK_WALK *PtrWalk = NULL;
    if (Flags & QEVLIB2_DISC_FLAG_REUSE_PHYS_DISK_WALK)
    {
        // The walk is used without further setup, so it depends on the allocation being
        // zero-filled: Read must be FALSE, the counts 0 and the path array null.
        PtrWalk = (PHYS_DISK_WALK *)Portable_QevLib2Alloc(PtrLibraryExtension, 1, sizeof(PHYS_DISK_WALK));
        if (PtrWalk == NULL)
        {
            return ZAM_STATUS_NO_MEMORY;
        }
    }
    // Set to null when the option is off, which is what makes the functions above walk for each
    // device. The pointer is one for the whole file, so two adapters must not be discovered at the
    // same time. There must be no return between this line and the release below.
    gPtrPhysDiskWalk = PtrWalk;

    // The flags choose the stages. RAID_ONLY leaves just the RAID map; EXCLUDE_DEVICES skips the
    // device map but still lets the RAID map and the filter run; EXCLUDE_INT_RAID skips the RAID
    // map alone. The last two stages also need RAID firmware.
    if ((Flags & (QEVLIB2_DISC_FLAG_EXCLUDE_DEVICES | QEVLIB2_DISC_FLAG_RAID_ONLY)) == 0)
    {
        Status = DiscoverDeviceMap(PtrLibraryExtension, PtrAdapterHandle);
    }
    if (Status == ZAM_STATUS_SUCCESS && (Flags & QEVLIB2_DISC_FLAG_EXCLUDE_INT_RAID) == 0 &&
        PtrAdapterEntry->IsRaidFirmware)
    {
        Status = DiscoverRaidMap(PtrLibraryExtension, PtrAdapterHandle);
    }
    if (Status == ZAM_STATUS_SUCCESS && PtrAdapterEntry->IsRaidFirmware && (Flags & QEVLIB2_DISC_FLAG_RAID_ONLY) == 0)
    {
        Status = FilterPhysDisks(PtrLibraryExtension, PtrAdapterEntry);
    }

    // Cleared before the memory goes, so that no later call can find a freed walk. The path array
    // is a separate allocation and has to be freed before the structure that points to it.
    gPtrPhysDiskWalk = NULL;
    if (PtrWalk != NULL)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrWalk->PtrPathHandle);
        Portable_QevLib2Free(PtrLibraryExtension, PtrWalk);
    }
    return Status;
}

/* ------------------------------------------------------------------------
 * The device record.
 */
ZAM_STATUS GetDeviceInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                         U32 DeviceIndex,
                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                         PTR_QEVLIB2_HANDLE PtrHandle,
                         PTR_QEVLIB2_DEVICE_INFO PtrDeviceInfo,
                         U32 DeviceInfoSize)
{
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    U32 DeviceCount = 0;
    Status = GetDeviceCount(PtrLibraryExtension, PtrAdapterHandle, &DeviceCount);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    QEVLIB2_HANDLE DeviceHandle;
    // A handle takes precedence, and DeviceIndex is then ignored. By index, the position is
    // checked against the count and turned into that entry's handle, so both ways go through the
    // same lookup below.
    if (PtrHandle != NULL)
    {
        DeviceHandle = *PtrHandle;
    }
    else
    {
        if (DeviceIndex >= DeviceCount)
        {
            return ZAM_STATUS_INVALID_HANDLE;
        }
        PTR_DEVICE_ENTRY PtrWalk = QevLib2NthDeviceEntry(PtrAdapterEntry, DeviceIndex);
        if (PtrWalk == NULL)
        {
            return ZAM_STATUS_FAILED;
        }
        DeviceHandle = PtrWalk->Header.Handle;
    }

    PTR_DEVICE_ENTRY PtrDeviceEntry = NULL;
    Status = GetDeviceEntry(PtrLibraryExtension, &DeviceHandle, &PtrDeviceEntry, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // A null record makes the call a mere check that the device exists. Otherwise the smaller of
    // the two sizes is copied: a caller built with a shorter record gets its leading fields, and
    // one with a longer record keeps its own bytes beyond the library's size.
    if (PtrDeviceInfo != NULL)
    {
        U32 Copy = DeviceInfoSize < sizeof(PtrDeviceEntry->DeviceInfo) ? DeviceInfoSize
                                                                        : (U32)sizeof(PtrDeviceEntry->DeviceInfo);
        memcpy(PtrDeviceInfo, &PtrDeviceEntry->DeviceInfo, Copy);
    }
    return ZAM_STATUS_SUCCESS;
}

// Entry point of GetDeviceInfo on the library's state record. The size is read through the pointer
// and not written back, so the caller does not learn from it how much was copied.
ZAM_STATUS QevLib2GetDeviceInfo(U32 DeviceIndex,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrHandle,
                                PTR_QEVLIB2_DEVICE_INFO PtrDeviceInfo,
                                PU32 PtrDeviceInfoSize)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if (PtrDeviceInfoSize == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    return GetDeviceInfo(gPtrLibraryExtension, DeviceIndex, PtrAdapterHandle, PtrHandle, PtrDeviceInfo,
                         *PtrDeviceInfoSize);
}

// The old lists are cleaned first because discovery appends; otherwise devices still present would
// be listed twice. If the discovery then fails, the previous list is already gone and what had
// been found up to the failure remains.
ZAM_STATUS QevLib2ReDiscoverDevices(PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    ZAM_STATUS Status = CleanAdapterDeviceLists(gPtrLibraryExtension, PtrAdapterHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return DiscoverDevices(gPtrLibraryExtension, PtrAdapterHandle);
}

ZAM_STATUS RemoveDeviceFromOS(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_DEVICE_ENTRY PtrDeviceEntry)
{
    (void)PtrLibraryExtension;
    (void)PtrDeviceEntry;
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * Power facts of a RAID physical disk.
 */

/* Reads a page through a size probe into a zeroed buffer at least
 * MinimumLength long. *PtrPtrPage is null unless the read succeeded. */
typedef ZAM_STATUS (*PAGE_READER)(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPage, PU32 PtrLength,
                                  QEVLIB2_CONFIG_ACTION Action, const void *PtrAddress);

// Adapts the getter to PAGE_READER. PtrAddress must point to a U16 device handle; the type is lost
// in the void pointer, so the compiler cannot catch a wrong one.
static ZAM_STATUS ReadSasDevicePage0ByHandle(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPage, PU32 PtrLength,
                                             QEVLIB2_CONFIG_ACTION Action, const void *PtrAddress)
{
    return QevLib2ConfigGetSasDevicePage0(PtrAdapterHandle, PtrPage, PtrLength, Action,
                                          QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE, *(const U16 *)PtrAddress);
}

// The same adaption for a PHY, where PtrAddress must point to a U8 PHY number. ByIndex is FALSE,
// so the table index of 0 is not used.
static ZAM_STATUS ReadSasPhyPage0ByNumber(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPage, PU32 PtrLength,
                                          QEVLIB2_CONFIG_ACTION Action, const void *PtrAddress)
{
    return QevLib2ConfigGetSasPhyPage0(PtrAdapterHandle, PtrPage, PtrLength, Action, FALSE, 0,
                                       *(const U8 *)PtrAddress);
}

// This page belongs to the adapter as a whole, so its address is 0 and PtrAddress is ignored;
// callers pass NULL. It goes straight to ReadConfigPage as an extended page.
static ZAM_STATUS ReadSasIoUnitPage5(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPage, PU32 PtrLength,
                                     QEVLIB2_CONFIG_ACTION Action, const void *PtrAddress)
{
    (void)PtrAddress;
    return ReadConfigPage(gPtrLibraryExtension, PtrAdapterHandle, 0, MPI2_CONFIG_PAGETYPE_EXTENDED, 5,
                          MPI2_CONFIG_EXTPAGETYPE_SAS_IO_UNIT, Action, PtrPage, PtrLength);
}

/* Size probe of a page; the probe's status. */
static ZAM_STATUS ProbePage(PAGE_READER Reader, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const void *PtrAddress,
                            PU32 PtrPageLength)
{
    *PtrPageLength = 0;
    return Reader(PtrAdapterHandle, NULL, PtrPageLength, QevLib2ConfigActionHeader, PtrAddress);
}

/* Reads the page after its probe into a new zeroed buffer of at least
 * MinimumLength bytes; *PtrValid receives the bytes that can be read. */
static ZAM_STATUS ReadProbedPage(PAGE_READER Reader, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const void *PtrAddress,
                                 QEVLIB2_CONFIG_ACTION Action, U32 PageLength, U32 MinimumLength,
                                 PU8 *PtrPtrPage, PU32 PtrValid)
{
    *PtrPtrPage = NULL;
    *PtrValid = 0;
    // With a probed length of 12 and a minimum of 40 the buffer has 40 bytes, so a structure can
    // be copied out whole, while *PtrValid tells which bytes came from the firmware. The buffer is
    // handed over even when the read failed, and the caller frees it in either case.
    U32 BufferLength = PageLength > MinimumLength ? PageLength : MinimumLength;
    PU8 PtrPage = (PU8)Portable_QevLib2Alloc(gPtrLibraryExtension, 1, BufferLength);
    if (PtrPage == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }
    U32 Length = BufferLength;
    ZAM_STATUS Status = Reader(PtrAdapterHandle, PtrPage, &Length, Action, PtrAddress);
    *PtrPtrPage = PtrPage;
    *PtrValid = QevLib2ValidLength(BufferLength, Length);
    return Status;
}

// Reads three pages in an order that follows from their contents: the device handle leads to SAS
// Device page 0, whose PHY number addresses SAS PHY page 0, and whose flags are turned into the
// two capability fields at the end. There is no status to return; the record itself carries the
// outcome.
void GetPhysDevicePMInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                         PTR_QEVLIB2_DRIVER_DEVICE_INFO PtrDriverDeviceInfo)
{
    const U16 DevHandle = PtrDriverDeviceInfo->InternalDevHandle;
    U32 PageLength = 0;

    /* SAS Device page 0: the PHY and the power-management capabilities. */
    if (ProbePage(ReadSasDevicePage0ByHandle, PtrAdapterHandle, &DevHandle, &PageLength) != ZAM_STATUS_SUCCESS)
    {
        PtrDriverDeviceInfo->PMInfoValid = FALSE;
        return;
    }
    PU8 PtrDevicePage = NULL;
    U32 DeviceValid = 0;
    ZAM_STATUS Status = ReadProbedPage(ReadSasDevicePage0ByHandle, PtrAdapterHandle, &DevHandle,
                                       QevLib2ConfigActionCurrent, PageLength, sizeof(MPI2_CONFIG_PAGE_SAS_DEV_0),
                                       &PtrDevicePage, &DeviceValid);
    // PhyNum is the field that the next step needs as an address, so a page too short for it
    // counts as a failed read and not as PHY 0.
    if (Status == ZAM_STATUS_SUCCESS && !QEVLIB2_PAGE_HOLDS(DeviceValid, MPI2_CONFIG_PAGE_SAS_DEV_0, PhyNum))
    {
        Status = ZAM_STATUS_FAILED;
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        if (Status == ZAM_STATUS_FAILED)
        {
            PtrDriverDeviceInfo->PMInfoValid = FALSE;
        }
        Portable_QevLib2Free(PtrLibraryExtension, PtrDevicePage);
        return;
    }
    // Copied to the stack so that the buffer can be freed at once and the later returns have
    // nothing to release. The copy stays within the buffer because the structure's size was passed
    // as the minimum length.
    MPI2_CONFIG_PAGE_SAS_DEV_0 SasDevice;
    memcpy(&SasDevice, PtrDevicePage, sizeof(SasDevice));
    Portable_QevLib2Free(PtrLibraryExtension, PtrDevicePage);

    /* SAS PHY page 0 of the disk's PHY: its power condition. */
    const U8 PhyNum = SasDevice.PhyNum;
    if (ProbePage(ReadSasPhyPage0ByNumber, PtrAdapterHandle, &PhyNum, &PageLength) != ZAM_STATUS_SUCCESS)
    {
        PtrDriverDeviceInfo->PMInfoValid = FALSE;
    }
    else
    {
        PU8 PtrPhyPage = NULL;
        U32 PhyValid = 0;
        Status = ReadProbedPage(ReadSasPhyPage0ByNumber, PtrAdapterHandle, &PhyNum, QevLib2ConfigActionCurrent,
                                PageLength, sizeof(MPI2_CONFIG_PAGE_SAS_PHY_0), &PtrPhyPage, &PhyValid);
        if (Status != ZAM_STATUS_SUCCESS || !QEVLIB2_PAGE_HOLDS(PhyValid, MPI2_CONFIG_PAGE_SAS_PHY_0, PhyInfo))
        {
            PtrDriverDeviceInfo->PMInfoValid = FALSE;
        }
        else
        {
            // Only the power condition bits of PhyInfo are compared. A condition other than the
            // three named ones is recorded as unknown; when the page could not be read,
            // CurrentPowerCondition keeps its earlier value.
            const U32 Condition = ((const MPI2_CONFIG_PAGE_SAS_PHY_0 *)PtrPhyPage)->PhyInfo &
                                  MPI2_SAS_PHYINFO_PHY_POWER_CONDITION_MASK;
            switch (Condition)
            {
            case MPI2_SAS_PHYINFO_PHY_POWER_ACTIVE:
                PtrDriverDeviceInfo->CurrentPowerCondition = QevLib2DevicePowerStateActive;
                break;
            case MPI2_SAS_PHYINFO_PHY_POWER_PARTIAL:
                PtrDriverDeviceInfo->CurrentPowerCondition = QevLib2DevicePowerStatePartial;
                break;
            case MPI2_SAS_PHYINFO_PHY_POWER_SLUMBER:
                PtrDriverDeviceInfo->CurrentPowerCondition = QevLib2DevicePowerStateSlumber;
                break;
            default:
                PtrDriverDeviceInfo->CurrentPowerCondition = QevLib2DevicePowerStateUnknown;
                break;
            }
        }
        Portable_QevLib2Free(PtrLibraryExtension, PtrPhyPage);
    }

    /* SAS IO Unit page 5 tells whether the firmware manages PHY power. */
    if (ProbePage(ReadSasIoUnitPage5, PtrAdapterHandle, NULL, &PageLength) != ZAM_STATUS_SUCCESS)
    {
        PtrDriverDeviceInfo->PMInfoValid = FALSE;
        return;
    }
    PU8 PtrUnitPage = NULL;
    U32 UnitValid = 0;
    // This page is read from NVRAM, unlike the two before it, which are read as current. Just the
    // status of the read is used afterwards, so the buffer is freed before the status is looked
    // at.
    Status = ReadProbedPage(ReadSasIoUnitPage5, PtrAdapterHandle, NULL, QevLib2ConfigActionNVRAM, PageLength,
                            sizeof(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5), &PtrUnitPage, &UnitValid);
    Portable_QevLib2Free(PtrLibraryExtension, PtrUnitPage);
    if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
    {
        PtrDriverDeviceInfo->PMInfoValid = FALSE;
        return;
    }
    PtrDriverDeviceInfo->PMInfoValid = TRUE;
    // Each test reduces a masked flag to TRUE or FALSE. The flags come from the stack copy of SAS
    // Device page 0, whose own buffer was freed long before.
    PtrDriverDeviceInfo->PartialModeCapable =
        (SasDevice.Flags & QEVLIB2_SAS_DEVICE0_FLAGS_PARTIAL_PM_CAPABLE_MASK) ? TRUE : FALSE;
    PtrDriverDeviceInfo->SlumberModeCapable =
        (SasDevice.Flags & QEVLIB2_SAS_DEVICE0_FLAGS_SLUMBER_PM_CAPABLE_MASK) ? TRUE : FALSE;
}
