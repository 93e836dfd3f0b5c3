/*
 * QevLib2 adapter discovery: every control node is probed for adapters,
 * those of the families asked for are kept, and each gets its PCI
 * identity, its IOC FACTS, its IR-firmware answer and its public record.
 * Also the IOC FACTS request, the BIOS version read from flash and the
 * adapter record's entry points.
 */
#include "QevLib2Discovery.h"
#include "QevLib2Config.h"
#include "QevLib2DeviceIds.h"
#include "QevLib2Transport.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"

#include <stdio.h>
#include <string.h>

/* ------------------------------------------------------------------------
 * Filters of the discovery flags.
 */
BOOLEAN IsControlNodeAdmitted(U32 DiscoveryFlags, const CHAR *PtrPath)
{
    // Without the filter flag the family bits are ignored altogether, so every node is admitted
    // even when no family bit is set.
    if ((DiscoveryFlags & QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER) == 0)
    {
        return TRUE;
    }
    if (strcmp(PtrPath, DRIVER_NODE_KUVRACTL) == 0)
    {
        return (DiscoveryFlags & QEVLIB2_DISC_FLAG_FAMILY_OEM_RAIDMODE) ? TRUE : FALSE;
    }
    if (strcmp(PtrPath, DRIVER_NODE_QEV3CTL) == 0)
    {
        return (DiscoveryFlags & QEVLIB2_DISC_FLAG_FAMILY_SAS3) ? TRUE : FALSE;
    }
    if (strcmp(PtrPath, DRIVER_NODE_QEV2CTL) == 0)
    {
        // Either bit opens this node. With only the PCIESSD bit set, plain SAS2 adapters found
        // behind it are dropped later by IsAdapterFamilyAdmitted.
        return (DiscoveryFlags & (QEVLIB2_DISC_FLAG_FAMILY_SAS2 | QEVLIB2_DISC_FLAG_PCIESSD)) ? TRUE : FALSE;
    }
    /* The watchdog node serves every family. */
    return TRUE;
}

// Maps the PCI device id to its family and then to the flag bits that admit that family; one
// matching bit is enough. This second check is needed because one node can answer for several
// families.
BOOLEAN IsAdapterFamilyAdmitted(U32 DiscoveryFlags, U32 PciDeviceId)
{
    if ((DiscoveryFlags & QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER) == 0)
    {
        return TRUE;
    }

    U32 Needed = 0;
    switch (QevLib2DeviceFamily(PciDeviceId))
    {
    case QevLib2FamilyOemRaidMode:
        Needed = QEVLIB2_DISC_FLAG_FAMILY_OEM_RAIDMODE;
        break;
    case QevLib2FamilySas2:
        Needed = QEVLIB2_DISC_FLAG_FAMILY_SAS2;
        break;
    // This chip is admitted by either bit, because the id does not tell a flash card from another
    // board. With the PCIESSD bit set, NimbraFilterAdapter settles the matter afterwards from the
    // chip name.
    case QevLib2FamilySas2NimbraChip:
        Needed = QEVLIB2_DISC_FLAG_FAMILY_SAS2 | QEVLIB2_DISC_FLAG_PCIESSD;
        break;
    case QevLib2FamilyNimbra:
        Needed = QEVLIB2_DISC_FLAG_PCIESSD;
        break;
    case QevLib2FamilySas3:
        Needed = QEVLIB2_DISC_FLAG_FAMILY_SAS3;
        break;
    case QevLib2FamilyNone:
    default:
        // An id of no known family is dropped only while the filter is on; with the filter off it
        // was already admitted above and is listed under the unknown friendly name.
        return FALSE;
    }
    return (DiscoveryFlags & Needed) ? TRUE : FALSE;
}

/* ------------------------------------------------------------------------
 * The driver's part of the adapter record.
 */
static void CopyDriverAdapterInfo(PTR_QEVLIB2_DRIVER_ADAPTER_INFO PtrInfo,
                                  const DRIVER_IOC_INFO *PtrIocInfo,
                                  BOOLEAN WithMpiVersion)
{
    PtrInfo->AdapterType = PtrIocInfo->AdapterType;
    PtrInfo->MpiPortNumber = PtrIocInfo->MpiPortNumber;
    PtrInfo->PciDeviceId = PtrIocInfo->PciDeviceId;
    PtrInfo->PciDeviceHwRev = PtrIocInfo->PciDeviceHwRev;
    PtrInfo->PciSSDeviceId = PtrIocInfo->PciSubsystemDeviceId;
    PtrInfo->PciSSVendorId = PtrIocInfo->PciSubsystemVendorId;
    PtrInfo->NumDevicesAttached = PtrIocInfo->NumDevicesAttached;
    // Discovery passes TRUE. The later completion passes FALSE, which keeps the MpiVersion stored
    // at discovery.
    if (WithMpiVersion)
    {
        PtrInfo->MpiVersion = PtrIocInfo->MpiVersion;
    }
    /* The driver's text is not trusted to be terminated. */
    static_assert(sizeof(PtrInfo->DriverVersion) == sizeof(PtrIocInfo->DriverVersion),
                  "driver version fields of one length");
    // One byte less than the field is copied, so the last byte stays free for the terminator; a
    // text that fills the whole field loses its final character.
    memcpy(PtrInfo->DriverVersion, PtrIocInfo->DriverVersion, sizeof(PtrInfo->DriverVersion) - 1);
    PtrInfo->DriverVersion[sizeof(PtrInfo->DriverVersion) - 1] = '\0';
    PtrInfo->HostScsiId = PtrIocInfo->HostScsiId;
    PtrInfo->PciAddress.u.AsDWORD = PtrIocInfo->PciLocation;
}

// Fills in the header that the driver reads to select the adapter and to check the record size.
// Everything else is zeroed first, so no stack content reaches the driver.
static void PrepareIocInfoRequest(DRIVER_IOC_INFO *PtrIocInfo, U32 AdapterNumber)
{
    memset(PtrIocInfo, 0, sizeof(*PtrIocInfo));
    PtrIocInfo->Header.AdapterNumber = AdapterNumber;
    PtrIocInfo->Header.PortNumber = 0;
    PtrIocInfo->Header.RecordSize = sizeof(DRIVER_IOC_INFO);
}

/* Whether a reply the transport delivered is an IOC FACTS reply that
 * answers: the function echoed, a length, and no failing IOC status. A
 * refused request, or a reply the driver never wrote, is a failed read
 * (the IR test must not take its zeros for firmware without IR). */
static BOOLEAN IocFactsAnswered(const U8 *PtrReply, U32 Length)
{
    MPI2_IOC_FACTS_REPLY Reply;
    memset(&Reply, 0, sizeof(Reply));
    memcpy(&Reply, PtrReply, Length < sizeof(Reply) ? Length : sizeof(Reply));
    return (Reply.Function == MPI2_FUNCTION_IOC_FACTS && Reply.MsgLength != 0 &&
            (Reply.IOCStatus & MPI2_IOCSTATUS_MASK) == MPI2_IOCSTATUS_SUCCESS)
               ? TRUE : FALSE;
}

/* Tests the adapter's firmware for IR and records the answer in the entry
 * and its public record: known when the firmware answered, unknown when a
 * read the test needs failed (the answer then stays "not IR"). */
static void TestRaidFirmware(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_ADAPTER_ENTRY PtrAdapterEntry)
{
    BOOLEAN IsIr = FALSE;
    ZAM_STATUS Status = IsRaidFirmware(PtrLibraryExtension, &PtrAdapterEntry->Header.Handle, &IsIr);
    PtrAdapterEntry->RaidFirmwareKnown =
        (Status == ZAM_STATUS_SUCCESS || Status == ZAM_STATUS_MPI_VERSION_TOO_OLD) ? TRUE : FALSE;
    PtrAdapterEntry->IsRaidFirmware = IsIr;
    PtrAdapterEntry->AdapterInfo.DriverAdapterInfo.IsIRFirmware = IsIr;
}

/* Builds the entry of an adapter that answered as number AdapterNumber on
 * the node; the result is the status of the last step taken. */
static ZAM_STATUS AddDiscoveredAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       const CHAR *PtrNodePath,
                                       U32 AdapterNumber,
                                       const DRIVER_IOC_INFO *PtrIocInfo)
{
    const U32 PciDeviceId = PtrIocInfo->PciDeviceId;
    const QEVLIB2_DEVICE_ID_ENTRY *PtrIdEntry = QevLib2FindDeviceId(PciDeviceId);
    const CHAR *PtrFriendlyName = PtrIdEntry ? PtrIdEntry->FriendlyName : QEVLIB2_UNKNOWN_FRIENDLY_NAME;

    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = QevLib2DeviceListAddAdapterEntry(PtrLibraryExtension, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &PtrAdapterEntry->Header,
                                     QEVLIB2_ENTRY_FLAGS_ADAPTER, AdapterNumber, 0, 0, 0);

    PTR_QEVLIB2_ADAPTER_INFO PtrInfo = &PtrAdapterEntry->AdapterInfo;
    snprintf(PtrInfo->SystemAdapterInfo.DeviceDescription,
             sizeof(PtrInfo->SystemAdapterInfo.DeviceDescription),
             QEVLIB2_ADAPTER_DESCRIPTION_FMT, (int)AdapterNumber);
    snprintf(PtrInfo->SystemAdapterInfo.FriendlyName,
             sizeof(PtrInfo->SystemAdapterInfo.FriendlyName), "%s", PtrFriendlyName);
    PtrInfo->Handle = PtrAdapterEntry->Header.Handle;
    CopyDriverAdapterInfo(&PtrInfo->DriverAdapterInfo, PtrIocInfo, TRUE);

    PtrAdapterEntry->PciDeviceId = (U16)PciDeviceId;
    PtrAdapterEntry->PciSubsystemVendorId = (U16)PtrIocInfo->PciSubsystemVendorId;
    PtrAdapterEntry->PciSubsystemDeviceId = (U16)PtrIocInfo->PciSubsystemDeviceId;
    PtrAdapterEntry->PciLocation = PtrIocInfo->PciLocation;
    PtrAdapterEntry->PciVendorId =
        (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_FAMILY_OEM_RAIDMODE)
            ? QEVLIB2_PCI_VENDOR_ID_OEM : QEVLIB2_PCI_VENDOR_ID_ORVANE;
    const size_t PathLength = strnlen(PtrNodePath, sizeof(PtrAdapterEntry->ControlNodePath) - 1);
    memcpy(PtrAdapterEntry->ControlNodePath, PtrNodePath, PathLength);
    PtrAdapterEntry->ControlNodePath[PathLength] = '\0';
    PtrAdapterEntry->IsNimbra = (PciDeviceId == QEVLIB2_NIMBRA_DEVICE_ID) ? TRUE : FALSE;
    /* The message forms follow from the part alone; an adapter whose IOC
     * FACTS fail still gets the forms of its family. */
    PtrAdapterEntry->UsesMpi25 = QevLib2UsesMpi25(PciDeviceId);

    U8 IocFacts[QEVLIB2_IOC_FACTS_REPLY_LENGTH];
    U32 IocFactsLength = sizeof(IocFacts);
    memset(IocFacts, 0, sizeof(IocFacts));
    Status = GetIocFacts(PtrLibraryExtension, &PtrAdapterEntry->Header.Handle,
                         IocFacts, &IocFactsLength, NULL);
    if (Status == ZAM_STATUS_SUCCESS && !IocFactsAnswered(IocFacts, IocFactsLength))
    {
        Status = ZAM_STATUS_IOCFACTS_FAILURE;
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        /* The adapter stays listed; its record is completed on request. */
        return Status;
    }
    static_assert(sizeof(PtrAdapterEntry->IocFacts) >= QEVLIB2_IOC_FACTS_REPLY_LENGTH,
                  "the entry holds a whole IOC FACTS reply");
    memcpy(&PtrAdapterEntry->IocFacts, IocFacts, IocFactsLength);

    PtrAdapterEntry->AdapterInfoValid = TRUE;
    PtrAdapterEntry->PtrDeviceList = NULL;

    TestRaidFirmware(PtrLibraryExtension, PtrAdapterEntry);
    return Status;
}

// Builds the adapter list in three passes: probe the nodes and add adapters, weed out boards that
// are not flash cards if PCIESSD was asked for, then discover the devices of each adapter that is
// left. A failure in one adapter does not stop the others, and the result is the status of the
// last step that ran, not a summary.
ZAM_STATUS DiscoverAdapters(PTR_LIBRARY_EXTENSION PtrLibraryExtension)
{
    // A list that already has entries is kept as it is, so repeated calls neither duplicate
    // adapters nor renumber handles.
    if (PtrLibraryExtension->AdapterCount != 0)
    {
        return ZAM_STATUS_SUCCESS;
    }

    PtrLibraryExtension->AdapterCount = 0;
    PtrLibraryExtension->PtrAdapterList = NULL;
    // Handle numbering starts afresh together with the empty list, and has to be set before the
    // first entry is added.
    PtrLibraryExtension->NextHandleNumber = QEVLIB2_FIRST_HANDLE_NUMBER;
    // This stays the result when no adapter was added and no later pass ran.
    ZAM_STATUS Status = ZAM_STATUS_FAILED;
    const U32 Flags = PtrLibraryExtension->DiscoveryFlags;

    for (U32 Node = 0; Node < QEVLIB2_CONTROL_NODE_COUNT; Node++)
    {
        const CHAR *PtrPath = gDevicePath[Node];
        if (!IsControlNodeAdmitted(Flags, PtrPath))
        {
            continue;
        }

        int Descriptor = -1;
        // A node that cannot be opened is passed over, so a host with only one of the drivers
        // loaded still gets its adapters listed.
        if (OpenControlNode(PtrPath, &Descriptor) != ZAM_STATUS_SUCCESS)
        {
            continue;
        }

        /* Adapters may be numbered with gaps: every number is probed. */
        for (U32 AdapterNumber = 0; AdapterNumber < QEVLIB2_ADAPTER_NUMBERS_PER_NODE; AdapterNumber++)
        {
            // The request is rebuilt for every number because the same record carries the question
            // in and the driver's answer out.
            DRIVER_IOC_INFO IocInfo;
            PrepareIocInfoRequest(&IocInfo, AdapterNumber);
            // A failing call is taken to mean that no adapter has this number, and probing goes on
            // with the next one.
            if (ControlNodeIoctl(Descriptor, IOCTL_IOC_INFO, &IocInfo) != 0)
            {
                continue;
            }
            if (!IsAdapterFamilyAdmitted(Flags, IocInfo.PciDeviceId))
            {
                continue;
            }
            // The status is kept but not acted on. An adapter whose IOC FACTS fail does not end
            // the probing, and the next adapter overwrites its status.
            Status = AddDiscoveredAdapter(PtrLibraryExtension, PtrPath, AdapterNumber, &IocInfo);
        }

        // Each node is closed before the next is opened; the entries keep the path and the adapter
        // number, not this descriptor.
        CloseControlNode(Descriptor);
    }

    // This runs after all nodes are probed and before device discovery, so no devices are looked
    // up for boards that are about to be removed.
    if (Flags & QEVLIB2_DISC_FLAG_PCIESSD)
    {
        Status = NimbraFilterAdapter(PtrLibraryExtension);
    }

    for (PTR_ADAPTER_ENTRY PtrAdapterEntry = PtrLibraryExtension->PtrAdapterList;
         PtrAdapterEntry != NULL; PtrAdapterEntry = PtrAdapterEntry->PtrNext)
    {
        Status = DiscoverDevices(PtrLibraryExtension, &PtrAdapterEntry->Header.Handle);
    }
    return Status;
}

/* ------------------------------------------------------------------------
 * The flash card's chip also serves other boards; only genuine flash
 * cards, whose chip name carries the card's model code, are kept.
 */
ZAM_STATUS NimbraFilterAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension)
{
    ZAM_STATUS Status = ZAM_STATUS_SUCCESS;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = PtrLibraryExtension->PtrAdapterList;

    while (PtrAdapterEntry != NULL)
    {
        // The successor is taken before the body runs, because the current entry may be removed
        // and must not be followed afterwards.
        PTR_ADAPTER_ENTRY PtrNext = PtrAdapterEntry->PtrNext;
        // A copy of the handle outlives the entry's own header, so it can be passed to the removal
        // call.
        QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;

        U32 PageLength = 0;
        // The header action needs no buffer; it only delivers the page length that the allocation
        // below is based on.
        Status = QevLib2ConfigGetManufacturingPage0(&AdapterHandle, NULL, &PageLength, QevLib2ConfigActionHeader);
        if (Status == ZAM_STATUS_SUCCESS)
        {
            // The larger of the two sizes is used. A page longer than the structure is read whole,
            // and a shorter one still gets a buffer that the structure pointer can cover.
            U32 BufferLength = PageLength > sizeof(MPI2_CONFIG_PAGE_MAN_0) ? PageLength : (U32)sizeof(MPI2_CONFIG_PAGE_MAN_0);
            PU8 PtrPage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, BufferLength);
            if (PtrPage == NULL)
            {
                Status = ZAM_STATUS_NO_MEMORY;
            }
            else
            {
                PageLength = BufferLength;
                Status = QevLib2ConfigGetManufacturingPage0(&AdapterHandle, PtrPage, &PageLength, QevLib2ConfigActionNVRAM);
                // The field check below relies on this length rather than on the buffer size, so
                // bytes the firmware did not deliver are never compared.
                U32 Valid = QevLib2ValidLength(BufferLength, PageLength);
                // All three conditions must hold before the name is judged. Adapters with another
                // device id are never removed here, whatever their page says.
                if (Status == ZAM_STATUS_SUCCESS &&
                    PtrAdapterEntry->PciDeviceId == QEVLIB2_NIMBRA_CHIP_DEVICE_ID &&
                    QevLib2Holds(Valid, (U32)offsetof(MPI2_CONFIG_PAGE_MAN_0, ChipName), QEVLIB2_NIMBRA_MODEL_CODE_LEN))
                {
                    const MPI2_CONFIG_PAGE_MAN_0 *PtrMan0 = (const MPI2_CONFIG_PAGE_MAN_0 *)PtrPage;
                    // Only the leading characters of ChipName are compared, so anything after the
                    // model code does not matter.
                    if (memcmp(PtrMan0->ChipName, QEVLIB2_NIMBRA_MODEL_CODE, QEVLIB2_NIMBRA_MODEL_CODE_LEN) != 0)
                    {
                        Status = QevLib2RemoveAdapterEntry(PtrLibraryExtension, AdapterHandle);
                    }
                }
                // The page is released on success and on failure of the read alike; only the
                // failed allocation has nothing to free.
                Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
            }
        }
        PtrAdapterEntry = PtrNext;
    }
    return Status;
}

/* ------------------------------------------------------------------------
 * IOC FACTS and the IR firmware test.
 */
/* Sends a prepared request whose reply lands in Reply, then hands the
 * reply back: at most *PtrLength bytes of it to PtrOut, with *PtrLength
 * the bytes copied (0 when the request failed), and its IOC status when
 * PtrIocStatus is not null. */
static ZAM_STATUS SendAndReturnReply(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl,
                                     const U8 *PtrReplyBuffer,
                                     U32 ReplyLength,
                                     PVOID PtrOut,
                                     PU32 PtrLength,
                                     PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    // Success here means that the request went through and a reply came back. What the firmware
    // made of it is in the IOC status, which callers must check themselves.
    ZAM_STATUS Status = StartIoctlRequest(PtrLibraryExtension, PtrIoctl);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        *PtrLength = 0;
        return Status;
    }

    // The smaller size wins. With a 64-byte reply, a caller offering 16 bytes gets 16 and
    // *PtrLength stays 16, while a caller offering 100 gets 64 and *PtrLength becomes 64.
    U32 Copy = *PtrLength < ReplyLength ? *PtrLength : ReplyLength;
    memcpy(PtrOut, PtrReplyBuffer, Copy);
    *PtrLength = Copy;
    // The IOC status is written only on this path; after a failed request the caller's variable
    // keeps its old value.
    if (PtrIocStatus != NULL)
    {
        *PtrIocStatus = PtrIoctl->IocStatus;
    }
    return ZAM_STATUS_SUCCESS;
}

// Asks the firmware directly and stores nothing in the adapter entry. AddDiscoveredAdapter keeps a
// copy itself, while other callers only receive the bytes in their buffer.
ZAM_STATUS GetIocFacts(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                       PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                       PVOID PtrIocFacts,
                       PU32 PtrLength,
                       PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    // PtrIocStatus is not checked because it may be null, which means that the caller does not
    // want it. PtrLength must hold the buffer size on entry.
    if (PtrAdapterHandle == NULL || PtrIocFacts == NULL || PtrLength == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }

    MPI2_IOC_FACTS_REQUEST Request;
    static_assert(sizeof(Request) == QEVLIB2_IOC_FACTS_REQUEST_LENGTH, "IOC FACTS request length");
    memset(&Request, 0, sizeof(Request));
    Request.Function = MPI2_FUNCTION_IOC_FACTS;

    // The reply goes to a local buffer of full size, so a caller's smaller buffer limits what is
    // copied back and never what the firmware may send.
    U8 Reply[QEVLIB2_IOC_FACTS_REPLY_LENGTH];
    memset(Reply, 0, sizeof(Reply));

    QEVLIB2_IOCTL_REQUEST Ioctl;
    PrepareMpiRequest(&Ioctl, *PtrAdapterHandle, &Request, sizeof(Request), Reply, sizeof(Reply));
    return SendAndReturnReply(PtrLibraryExtension, &Ioctl, Reply, sizeof(Reply), PtrIocFacts, PtrLength,
                              PtrIocStatus);
}

// The public form of GetIocFacts, bound to the global library instance. Without an instance there
// can be no adapter, hence the status.
ZAM_STATUS QevLib2GetIocFacts(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                              PVOID PtrIocFacts,
                              PU32 PtrLength,
                              PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return GetIocFacts(gPtrLibraryExtension, PtrAdapterHandle, PtrIocFacts, PtrLength, PtrIocStatus);
}

// Two things must hold for IR firmware: the stored IOC FACTS report the RAID capability, and IO
// unit page 1 does not have IR switched off. *PtrIsRaidFirmware is cleared first and turns TRUE
// only at the end, so callers may ignore the status.
ZAM_STATUS IsRaidFirmware(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                          BOOLEAN *PtrIsRaidFirmware)
{
    *PtrIsRaidFirmware = FALSE;

    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The capability bits are trusted only from MPI 2.0 on; older firmware ends here with its own
    // status.
    if (PtrAdapterEntry->IocFacts.MsgVersion < MPI2_VERSION_02_00)
    {
        return ZAM_STATUS_MPI_VERSION_TOO_OLD;
    }
    // Lacking the capability is a valid answer, not an error: the result stays FALSE, the status
    // is success and the config page is not read.
    if ((PtrAdapterEntry->IocFacts.IOCCapabilities & MPI2_IOCFACTS_CAPABILITY_INTEGRATED_RAID) == 0)
    {
        return ZAM_STATUS_SUCCESS;
    }

    MPI2_CONFIG_PAGE_IO_UNIT_1 Page;
    memset(&Page, 0, sizeof(Page));
    U32 PageLength = sizeof(Page);
    Status = QevLib2ConfigGetIoUnitPage1(PtrAdapterHandle, (PU8)&Page, &PageLength, QevLib2ConfigActionCurrent);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // A page cut off before the end of Flags would leave zeros from the memset, and a clear
    // disable bit would then pass for active IR. Such a page is therefore a failure.
    if (!QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(Page), PageLength), MPI2_CONFIG_PAGE_IO_UNIT_1, Flags))
    {
        return ZAM_STATUS_FAILED;
    }
    *PtrIsRaidFirmware = (Page.Flags & MPI2_IOUNITPAGE1_DISABLE_IR) ? FALSE : TRUE;
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * FW upload and the BIOS version.
 */

/* Sends one FW upload message of either form, with Length bytes of image
 * data coming back into PtrBuffer (none when Length is 0). Copies at most
 * the reply's size to PtrReply; *PtrReplyLength in: PtrReply's size, out:
 * the bytes copied, 0 when the request failed. */
static ZAM_STATUS SendFirmwareUpload(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PVOID PtrRequest,
                                     U32 RequestLength,
                                     PVOID PtrBuffer,
                                     U32 Length,
                                     PVOID PtrReply,
                                     PU32 PtrReplyLength,
                                     PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    U8 Reply[QEVLIB2_FW_UPLOAD_REPLY_LENGTH];
    memset(Reply, 0, sizeof(Reply));

    // The request points at the local Reply buffer, which is why preparing, sending and copying
    // the reply all happen within this call.
    QEVLIB2_IOCTL_REQUEST Ioctl;
    PrepareMpiRequest(&Ioctl, *PtrAdapterHandle, PtrRequest, RequestLength, Reply, sizeof(Reply));
    // With Length 0 no data buffer is attached and only the reply comes back; UploadBiosPiece uses
    // this form to learn the image size.
    if (Length != 0)
    {
        Ioctl.ReplyDataBufferLength = Length;
        Ioctl.PtrReplyDataBuffer = PtrBuffer;
    }
    // Set after PrepareMpiRequest so that the upload's own timeout is the one in force when the
    // request is sent.
    Ioctl.Parameters.MaxIoTimeout = QEVLIB2_FW_UPLOAD_IO_TIMEOUT;
    return SendAndReturnReply(PtrLibraryExtension, &Ioctl, Reply, sizeof(Reply), PtrReply, PtrReplyLength,
                              PtrIocStatus);
}
ZAM_STATUS DoMPI25FirmwareUpload(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 PVOID PtrBuffer,
                                 U32 Length,
                                 U32 ImageOffset,
                                 U8 ImageType,
                                 PVOID PtrReply,
                                 PU32 PtrReplyLength,
                                 PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    /* The firmware needs a pause between the pieces of an image. */
    if (Length != 0)
    {
        dpDelay(QEVLIB2_FW_UPLOAD_TEN_MILLI_SECONDS);
    }

    MPI2_FW_UPLOAD_REQUEST Request;
    static_assert(offsetof(MPI2_FW_UPLOAD_REQUEST, SGL) == MPI2_FW_UPLOAD_REQUEST_MSG_LENGTH,
                  "the data element follows the message");
    memset(&Request, 0, sizeof(Request));
    Request.ImageType = ImageType;
    Request.Function = MPI2_FUNCTION_FW_UPLOAD;
    Request.ImageOffset = ImageOffset;
    // The same length is given to the firmware here and to the transport as the data buffer size,
    // so the two must agree.
    Request.ImageSize = Length;

    // The message length stops where the SGL begins; the data buffer is passed separately rather
    // than described in this structure.
    return SendFirmwareUpload(PtrLibraryExtension, PtrAdapterHandle, &Request, MPI2_FW_UPLOAD_REQUEST_MSG_LENGTH,
                              PtrBuffer, Length, PtrReply, PtrReplyLength, PtrIocStatus);
}

/* The MPI 2.0 form: a transaction-context element before the image offset
 * and size. */
static ZAM_STATUS DoMPI20FirmwareUpload(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                        PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                        PVOID PtrBuffer,
                                        U32 Length,
                                        U32 ImageOffset,
                                        U8 ImageType,
                                        PVOID PtrReply,
                                        PU32 PtrReplyLength,
                                        PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    // This form is laid out by byte position: image type at 0, function at 3, details length at
    // 22, image offset at 28 to 31 and image size at 32 to 35. Bytes not set stay zero.
    U8 Request[QEVLIB2_FW_UPLOAD_MPI20_MSG_LENGTH];
    memset(Request, 0, sizeof(Request));
    Request[0] = ImageType;
    Request[3] = MPI2_FUNCTION_FW_UPLOAD;
    Request[22] = 12;                       /* transaction-context details length */
    // memcpy places the 32-bit values in the byte array without depending on its alignment; they
    // go in with the host's byte order.
    memcpy(&Request[28], &ImageOffset, sizeof(ImageOffset));
    memcpy(&Request[32], &Length, sizeof(Length));

    return SendFirmwareUpload(PtrLibraryExtension, PtrAdapterHandle, Request, sizeof(Request),
                              PtrBuffer, Length, PtrReply, PtrReplyLength, PtrIocStatus);
}

// Picks the message form for the adapter and otherwise only passes its arguments on. The entry's
// stored IOC FACTS and UsesMpi25 decide, so the adapter must already be listed.
ZAM_STATUS DoFirmwareUpload(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            PVOID PtrBuffer,
                            U32 Length,
                            U32 ImageOffset,
                            U8 ImageType,
                            PVOID PtrReply,
                            PU32 PtrReplyLength,
                            PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrAdapterEntry->IocFacts.MsgVersion < MPI2_VERSION_02_00)
    {
        return ZAM_STATUS_MPI_VERSION_TOO_OLD;
    }
    // This was fixed from the device id at discovery. The two forms place the offset and size
    // differently, so the wrong one would send the firmware misplaced values.
    if (PtrAdapterEntry->UsesMpi25)
    {
        return DoMPI25FirmwareUpload(PtrLibraryExtension, PtrAdapterHandle, PtrBuffer, Length, ImageOffset,
                                     ImageType, PtrReply, PtrReplyLength, PtrIocStatus);
    }
    return DoMPI20FirmwareUpload(PtrLibraryExtension, PtrAdapterHandle, PtrBuffer, Length, ImageOffset,
                                 ImageType, PtrReply, PtrReplyLength, PtrIocStatus);
}

/* One upload step that the firmware accepted: the transport succeeded,
 * the whole reply came back and its IOC status is success. */
static ZAM_STATUS UploadBiosPiece(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                  PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  PVOID PtrBuffer,
                                  U32 Length,
                                  U32 ImageOffset,
                                  MPI2_FW_UPLOAD_REPLY *PtrReply)
{
    static_assert(sizeof(MPI2_FW_UPLOAD_REPLY) == QEVLIB2_FW_UPLOAD_REPLY_LENGTH, "FW upload reply length");
    memset(PtrReply, 0, sizeof(*PtrReply));
    // Set anew for each piece, since the call overwrites it with the number of bytes copied.
    U32 ReplyLength = sizeof(*PtrReply);
    ZAM_STATUS Status = DoFirmwareUpload(PtrLibraryExtension, PtrAdapterHandle, PtrBuffer, Length, ImageOffset,
                                         MPI2_FW_UPLOAD_ITYPE_BIOS_FLASH, PtrReply, &ReplyLength, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The length is tested first so that IOCStatus is only read from a complete reply. The mask
    // removes bits outside the status code, which would otherwise make a success look like an
    // error.
    if (ReplyLength < sizeof(*PtrReply) || (PtrReply->IOCStatus & MPI2_IOCSTATUS_MASK) != MPI2_IOCSTATUS_SUCCESS)
    {
        return ZAM_STATUS_FAILED;
    }
    return ZAM_STATUS_SUCCESS;
}

// Reads the whole BIOS image from flash piece by piece and takes the version out of it.
// *PtrBiosVersion is written only on success. Apart from lack of memory, every failure is reported
// as the same general status.
ZAM_STATUS GetFlashBiosVersion(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               PU32 PtrBiosVersion)
{
    if (PtrAdapterHandle == NULL || PtrBiosVersion == NULL)
    {
        return ZAM_STATUS_FAILED;
    }

    MPI2_FW_UPLOAD_REPLY Reply;
    // A request for zero bytes transfers no image data; it is sent for its reply, whose
    // ActualImageSize tells how much to read.
    ZAM_STATUS Status = UploadBiosPiece(PtrLibraryExtension, PtrAdapterHandle, NULL, 0, 0, &Reply);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return ZAM_STATUS_FAILED;
    }
    const U32 ImageSize = Reply.ActualImageSize;
    // The size comes from the firmware and drives both the allocation and the loop, so an empty or
    // implausibly large image is refused before memory is requested.
    if (ImageSize == 0 || ImageSize > QEVLIB2_BIOS_IMAGE_MAX_SIZE)
    {
        return ZAM_STATUS_FAILED;
    }

    PU8 PtrImage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, ImageSize);
    if (PtrImage == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }

    // The step is the piece just read, so the loop ends exactly at ImageSize. An image of two and
    // a half chunks takes three requests: two full ones and a last one of half a chunk.
    for (U32 Offset = 0; Offset < ImageSize;)
    {
        U32 Remaining = ImageSize - Offset;
        U32 Piece = Remaining < QEVLIB2_FW_UPLOAD_CHUNK_SIZE ? Remaining : QEVLIB2_FW_UPLOAD_CHUNK_SIZE;
        // Offset is used twice, as the position in flash and as the place in the buffer, which
        // keeps the pieces contiguous and in order.
        Status = UploadBiosPiece(PtrLibraryExtension, PtrAdapterHandle, PtrImage + Offset, Piece, Offset, &Reply);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            // One missing piece makes the image useless, so the buffer is released and no partial
            // image is searched for a version.
            Portable_QevLib2Free(PtrLibraryExtension, PtrImage);
            return ZAM_STATUS_FAILED;
        }
        Offset += Piece;
    }

    *PtrBiosVersion = ExtractBiosVersion(PtrImage, ImageSize);
    Portable_QevLib2Free(PtrLibraryExtension, PtrImage);
    return ZAM_STATUS_SUCCESS;
}

// Reads a little-endian 16-bit value on any host and at any alignment: the bytes 34 12 give
// 0x1234. The caller must have checked that Offset + 1 lies inside the image.
static U16 ImageLe16(const U8 *PtrImage, U32 Offset)
{
    return (U16)(PtrImage[Offset] | ((U16)PtrImage[Offset + 1] << 8));
}

// Follows the option ROM layout: the ROM header points to the PCI data structure, and two version
// bytes come right after that structure. Each offset is checked against ImageSize before it is
// used. A result of 0 means that no version was found.
U32 ExtractBiosVersion(const U8 *PtrImage, U32 ImageSize)
{
    // The signature stands before the PCI data offset in the header, so this one check covers both
    // reads.
    if (PtrImage == NULL ||
        !QevLib2Holds(ImageSize, (U32)offsetof(MPI2_BIOS_IMAGE_ROM_HEADER, PciDataOffset), sizeof(U16)))
    {
        return 0;
    }
    if (ImageLe16(PtrImage, offsetof(MPI2_BIOS_IMAGE_ROM_HEADER, Signature)) != MPI2_BIOS_IMAGE_SIGNATURE)
    {
        return 0;
    }

    const U32 PciData = ImageLe16(PtrImage, offsetof(MPI2_BIOS_IMAGE_ROM_HEADER, PciDataOffset));
    // The offset is data from the image and may point anywhere. Checking for the short structure
    // is enough, because the fields read below all lie within it.
    if (!QevLib2Holds(ImageSize, PciData, MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_SHORT))
    {
        return 0;
    }
    // Only images of this code type carry the two version bytes after the structure; for others
    // those bytes would mean something else.
    if (PtrImage[PciData + offsetof(MPI2_BIOS_IMAGE_PCI_DATA, CodeType)] != MPI2_BIOS_IMAGE_CODE_TYPE_VERSIONED)
    {
        return 0;
    }

    const U32 Revision = ImageLe16(PtrImage, PciData + offsetof(MPI2_BIOS_IMAGE_PCI_DATA, CodeRevision));
    // The structure's own revision tells how long it is. The wrong length would take the version
    // bytes from inside the structure or from beyond them.
    const U32 StructureLength =
        PtrImage[PciData + offsetof(MPI2_BIOS_IMAGE_PCI_DATA, StructureRevision)] <= MPI2_BIOS_IMAGE_PCI_DATA_REVISION_SHORT
            ? MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_SHORT : MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_LONG;
    const U32 VersionBytes = PciData + StructureLength;
    // Needed again because the long structure and the two bytes after it can reach past the part
    // checked so far.
    if (!QevLib2Holds(ImageSize, VersionBytes, 2))
    {
        return 0;
    }
    // The code revision forms the upper half and the two bytes the lower half, first byte higher.
    // Revision 0x0712 with the bytes 0x27 and 0x01 gives 0x07122701.
    return (Revision << 16) | ((U32)PtrImage[VersionBytes] << 8) | PtrImage[VersionBytes + 1];
}

/* ------------------------------------------------------------------------
 * The adapter record.
 */
void GetAdapterPMInfo(PTR_ADAPTER_ENTRY PtrAdapterEntry)
{
    PTR_LIBRARY_EXTENSION PtrLibraryExtension = gPtrLibraryExtension;
    QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;

    U32 PageLength = 0;
    if (QevLib2ConfigGetIoUnitPage7(&AdapterHandle, NULL, &PageLength, QevLib2ConfigActionHeader) != ZAM_STATUS_SUCCESS)
    {
        return;
    }
    // The firmware's page may be shorter or longer than the structure known here, so the buffer
    // takes the larger size.
    U32 BufferLength = PageLength > sizeof(MPI2_CONFIG_PAGE_IO_UNIT_7) ? PageLength : (U32)sizeof(MPI2_CONFIG_PAGE_IO_UNIT_7);
    PU8 PtrPage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, BufferLength);
    if (PtrPage == NULL)
    {
        return;
    }
    PageLength = BufferLength;
    ZAM_STATUS Status = QevLib2ConfigGetIoUnitPage7(&AdapterHandle, PtrPage, &PageLength, QevLib2ConfigActionCurrent);
    U32 Valid = QevLib2ValidLength(BufferLength, PageLength);
    // IOCSpeed lies behind the other fields copied here, so a page that holds it holds them all.
    // The fields are thus updated together or not at all.
    if (Status == ZAM_STATUS_SUCCESS && QEVLIB2_PAGE_HOLDS(Valid, MPI2_CONFIG_PAGE_IO_UNIT_7, IOCSpeed))
    {
        const MPI2_CONFIG_PAGE_IO_UNIT_7 *PtrUnit7 = (const MPI2_CONFIG_PAGE_IO_UNIT_7 *)PtrPage;
        PTR_QEVLIB2_DRIVER_ADAPTER_INFO PtrInfo = &PtrAdapterEntry->AdapterInfo.DriverAdapterInfo;
        PtrInfo->PCIeWidth = PtrUnit7->PCIeWidth;
        PtrInfo->PCIeSpeed = PtrUnit7->PCIeSpeed;
        PtrInfo->ProcessorState = PtrUnit7->ProcessorState;
        PtrInfo->IOCTemperature = PtrUnit7->IOCTemperature;
        PtrInfo->IOCTemperatureUnits = PtrUnit7->IOCTemperatureUnits;
        PtrInfo->IOCSpeed = PtrUnit7->IOCSpeed;
    }
    Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
}

ZAM_STATUS GetAdapterInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          U32 AdapterIndex,
                          PTR_QEVLIB2_HANDLE PtrHandle,
                          PTR_QEVLIB2_ADAPTER_INFO PtrAdapterInfo)
{
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status;

    if (PtrHandle != NULL)
    {
        Status = GetAdapterEntry(PtrLibraryExtension, PtrHandle, &PtrAdapterEntry);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }
    else
    {
        if (AdapterIndex >= PtrLibraryExtension->AdapterCount)
        {
            return ZAM_STATUS_ADAPTER_OUT_OF_RANGE;
        }
        PTR_ADAPTER_ENTRY PtrWalk = QevLib2NthEntry(PtrLibraryExtension->PtrAdapterList, AdapterIndex);
        if (PtrWalk == NULL)
        {
            return ZAM_STATUS_FAILED;
        }
        Status = GetAdapterEntry(PtrLibraryExtension, &PtrWalk->Header.Handle, &PtrAdapterEntry);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;

    /* An adapter whose IOC FACTS failed at discovery gets its record now,
     * and IOC FACTS are asked once more for the IR test. */
    BOOLEAN Retried = FALSE;
    if (!PtrAdapterEntry->AdapterInfoValid)
    {
        PtrAdapterEntry->AdapterInfo.Handle = AdapterHandle;
        DRIVER_IOC_INFO IocInfo;
        PrepareIocInfoRequest(&IocInfo, PtrAdapterEntry->Header.AdapterNumber);
        Status = SendAndReceiveDriverIoctl(PtrLibraryExtension, PtrAdapterEntry, 0,
                                           &IocInfo, sizeof(IocInfo), IOCTL_IOC_INFO);
        if (Status == ZAM_STATUS_SUCCESS)
        {
            CopyDriverAdapterInfo(&PtrAdapterEntry->AdapterInfo.DriverAdapterInfo, &IocInfo, FALSE);
            U8 IocFacts[QEVLIB2_IOC_FACTS_REPLY_LENGTH];
            U32 IocFactsLength = sizeof(IocFacts);
            memset(IocFacts, 0, sizeof(IocFacts));
            if (GetIocFacts(PtrLibraryExtension, &AdapterHandle, IocFacts, &IocFactsLength, NULL) ==
                    ZAM_STATUS_SUCCESS &&
                IocFactsAnswered(IocFacts, IocFactsLength))
            {
                memcpy(&PtrAdapterEntry->IocFacts, IocFacts, IocFactsLength);
                TestRaidFirmware(PtrLibraryExtension, PtrAdapterEntry);
            }
            PtrAdapterEntry->RaidFirmwareRetried = TRUE;
            Retried = TRUE;
            PtrAdapterEntry->AdapterInfoValid = TRUE;
        }
        GetAdapterPMInfo(PtrAdapterEntry);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }
    /* An IR test whose IO Unit page 1 could not be read is made once more. */
    else if (!PtrAdapterEntry->RaidFirmwareKnown && !PtrAdapterEntry->RaidFirmwareRetried)
    {
        TestRaidFirmware(PtrLibraryExtension, PtrAdapterEntry);
        PtrAdapterEntry->RaidFirmwareRetried = TRUE;
        Retried = TRUE;
    }
    /* Discovery took the adapter for one without IR: what it found of the
     * devices and the RAID map is read again now that the firmware says IR. */
    if (Retried && PtrAdapterEntry->RaidFirmwareKnown && PtrAdapterEntry->IsRaidFirmware)
    {
        Status = CleanAdapterDeviceLists(PtrLibraryExtension, &AdapterHandle);
        if (Status == ZAM_STATUS_SUCCESS)
        {
            Status = DiscoverDevices(PtrLibraryExtension, &AdapterHandle);
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    /* The BIOS version is read from flash on every request (not by a
     * RAID-only discovery); a failed read keeps the version known before. */
    U32 BiosVersion = 0;
    if ((PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY) == 0 &&
        GetFlashBiosVersion(PtrLibraryExtension, &AdapterHandle, &BiosVersion) == ZAM_STATUS_SUCCESS)
    {
        PtrAdapterEntry->AdapterInfo.DriverAdapterInfo.BiosVersion = BiosVersion;
    }

    if (PtrAdapterInfo != NULL)
    {
        *PtrAdapterInfo = PtrAdapterEntry->AdapterInfo;
    }
    /* The record is complete but for the IR test, whose reads failed twice. */
    return PtrAdapterEntry->RaidFirmwareKnown ? ZAM_STATUS_SUCCESS : ZAM_STATUS_RAID_FIRMWARE_UNKNOWN;
}

/* ------------------------------------------------------------------------
 * Entry points.
 */
ZAM_STATUS QevLib2GetAdapterCount(PU32 PtrAdapterCount, U32 DiscoveryFlags)
{
    PTR_LIBRARY_EXTENSION PtrLibraryExtension = gPtrLibraryExtension;
    if (PtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_FAILED;
    }
    if (PtrAdapterCount == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }

    // The flags are stored before discovery because DiscoverAdapters and AddDiscoveredAdapter read
    // them from the library extension. They do not filter a list that already exists.
    PtrLibraryExtension->DiscoveryFlags = DiscoveryFlags;
    ZAM_STATUS Status = ZAM_STATUS_SUCCESS;
    if (PtrLibraryExtension->AdapterCount == 0)
    {
        Status = DiscoverAdapters(PtrLibraryExtension);
    }
    *PtrAdapterCount = PtrLibraryExtension->AdapterCount;
    // The count is handed back even when discovery reports an error, since adapters may be listed
    // although the last step failed.
    return Status;
}

ZAM_STATUS QevLib2GetAdapterInfo(U32 AdapterIndex,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_ADAPTER_INFO PtrAdapterInfo,
                                 PU32 PtrAdapterInfoSize)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if (PtrAdapterInfoSize == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    return GetAdapterInfo(gPtrLibraryExtension, AdapterIndex, PtrHandle, PtrAdapterInfo);
}

// Tells a caller which control node and which number on it belong to a handle, as recorded when
// the adapter was discovered.
ZAM_STATUS QevLib2GetAdapterNode(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 PCHAR PtrNodePath,
                                 U32 NodePathLength,
                                 PU32 PtrAdapterNumber)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    // A length of 0 is refused because snprintf would then write nothing, not even a terminator.
    if (PtrAdapterHandle == NULL || PtrNodePath == NULL || NodePathLength == 0 || PtrAdapterNumber == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(gPtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // A path longer than the buffer is cut and still terminated; the status remains success in
    // that case.
    snprintf(PtrNodePath, NodePathLength, "%s", PtrAdapterEntry->ControlNodePath);
    *PtrAdapterNumber = PtrAdapterEntry->Header.AdapterNumber;
    return ZAM_STATUS_SUCCESS;
}
