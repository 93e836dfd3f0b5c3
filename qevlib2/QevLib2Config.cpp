/*
 * QevLib2 configuration pages: one CONFIG request per step, reads and
 * writes with their header step, and the page-specific getters.
 */
#include "QevLib2Config.h"
#include "QevLib2Transport.h"

#include "mpi2.h"
#include "mpi2_cnfg.h"

#include <string.h>

// The header travels as raw bytes of this length between the callers' byte pointer and the request
// and reply structures, so a size mismatch would cut it short or overrun it.
static_assert(sizeof(MPI2_CONFIG_PAGE_HEADER) == QEVLIB2_CONFIG_PAGE_HEADER_LENGTH,
              "page header length");

// Decides the direction of the data transfer in PerformConfigAction. An action not listed here is
// handled as a write, so a new read action must be added or its buffer would be sent instead of
// filled.
static BOOLEAN IsMpiReadAction(U8 MpiAction)
{
    return MpiAction == MPI2_CONFIG_ACTION_PAGE_READ_CURRENT ||
           MpiAction == MPI2_CONFIG_ACTION_PAGE_READ_DEFAULT ||
           MpiAction == MPI2_CONFIG_ACTION_PAGE_READ_NVRAM;
}

// Sends a single CONFIG request and waits for its outcome. PtrPageHeader and PtrExtPageLength work
// both ways: their values go into the request, and on success they are overwritten with those of
// the reply. The header step uses this to learn the lengths that the following read or write must
// send back.
ZAM_STATUS PerformConfigAction(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                               U8 MpiAction,
                               PU8 PtrPageHeader,
                               U32 PageAddress,
                               U8 ExtPageType,
                               PU16 PtrExtPageLength,
                               PVOID PtrBuffer,
                               U32 BufferLength)
{
    // These three are dereferenced below. PtrBuffer is left out of the test because a step without
    // data is valid.
    if (PtrAdapterHandle == NULL || PtrPageHeader == NULL || PtrExtPageLength == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    MPI2_CONFIG_REQUEST request;
    // Fields that are not set below must reach the firmware as zero.
    memset(&request, 0, sizeof(request));
    request.Action = MpiAction;
    request.Function = MPI2_FUNCTION_CONFIG;
    request.ExtPageLength = *PtrExtPageLength;
    request.ExtPageType = ExtPageType;
    memcpy(&request.Header, PtrPageHeader, QEVLIB2_CONFIG_PAGE_HEADER_LENGTH);
    request.PageAddress = PageAddress;

    MPI2_CONFIG_REPLY reply;
    memset(&reply, 0, sizeof(reply));

    QEVLIB2_IOCTL_REQUEST ioctlRequest;
    PrepareMpiRequest(&ioctlRequest, *PtrAdapterHandle, &request, MPI2_CONFIG_REQUEST_MSG_LENGTH,
                      &reply, (U32)sizeof(reply));
    // Set after PrepareMpiRequest, which receives the whole ioctl request to fill in, so that the
    // timeout chosen here is the one that stays.
    ioctlRequest.Parameters.MaxIoTimeout = QEVLIB2_CONFIG_IO_TIMEOUT;
    // The header action carries no data even if a buffer is given. For the other actions, a null
    // buffer or a length of 0 also leaves the data fields as PrepareMpiRequest set them.
    if (MpiAction != MPI2_CONFIG_ACTION_PAGE_HEADER && PtrBuffer != NULL && BufferLength != 0)
    {
        if (IsMpiReadAction(MpiAction))
        {
            ioctlRequest.ReplyDataBufferLength = BufferLength;
            ioctlRequest.PtrReplyDataBuffer = PtrBuffer;
        }
        else
        {
            ioctlRequest.RequestDataBufferLength = BufferLength;
            ioctlRequest.PtrRequestDataBuffer = PtrBuffer;
        }
    }

    // A failure here means there is no firmware status to judge, so the reply is not examined and
    // the caller's header and length keep their values.
    ZAM_STATUS status = StartIoctlRequest(PtrLibraryExtension, &ioctlRequest);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    // The mask removes the bits that are not part of the status code, such as the flag for
    // available log information. Without it, a success that carries log information would match no
    // case and count as a failure.
    switch (reply.IOCStatus & MPI2_IOCSTATUS_MASK)
    {
    case MPI2_IOCSTATUS_SUCCESS:
        // Header and extended length are handed back together, because which of the two lengths
        // applies depends on the page type.
        memcpy(PtrPageHeader, &reply.Header, QEVLIB2_CONFIG_PAGE_HEADER_LENGTH);
        *PtrExtPageLength = reply.ExtPageLength;
        return ZAM_STATUS_SUCCESS;
    case MPI2_IOCSTATUS_CONFIG_INVALID_ACTION:
        return ZAM_STATUS_CONFIG_INVALID_ACTION;
    case MPI2_IOCSTATUS_CONFIG_INVALID_TYPE:
        return ZAM_STATUS_CONFIG_INVALID_TYPE;
    case MPI2_IOCSTATUS_CONFIG_INVALID_PAGE:
    // Firmware that rejects the function is reported like firmware that lacks the page, so callers
    // need to handle only one status for a page that cannot be had.
    case MPI2_IOCSTATUS_INVALID_FUNCTION:
        return ZAM_STATUS_CONFIG_INVALID_PAGE;
    // The remaining firmware statuses are folded into one general failure; the exact code is not
    // passed on.
    default:
        return ZAM_STATUS_FAILED;
    }
}

/* The header step common to reads and writes: learns the page's header and
 * extended length. */
static ZAM_STATUS ReadPageHeader(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 U32 PageAddress, U8 PageType, U8 PageNumber, U8 ExtPageType,
                                 MPI2_CONFIG_PAGE_HEADER *PtrHeader, PU16 PtrExtPageLength)
{
    // Only number and type are known at this point. The lengths go out as 0 and are filled from
    // the reply, so they are meaningful only when this returns success.
    memset(PtrHeader, 0, sizeof(*PtrHeader));
    PtrHeader->PageNumber = PageNumber;
    PtrHeader->PageType = PageType;
    *PtrExtPageLength = 0;
    return PerformConfigAction(PtrLibraryExtension, PtrAdapterHandle,
                               MPI2_CONFIG_ACTION_PAGE_HEADER, (PU8)PtrHeader, PageAddress,
                               ExtPageType, PtrExtPageLength, NULL, 0);
}

// Extended pages keep their length in the separate 16-bit field and need an extended type, so both
// the argument check and the size calculation depend on this test.
static BOOLEAN IsExtendedPage(U8 PageType)
{
    return PageType == MPI2_CONFIG_PAGETYPE_EXTENDED;
}

// Reads a page in two firmware requests, first its header and then its data. PtrPageBufferLength
// holds the buffer's capacity on entry and the full page size on success, even if fewer bytes were
// copied. When a firmware request or the allocation fails, it is left unchanged.
ZAM_STATUS ReadConfigPage(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                          U32 PageAddress,
                          U8 PageType,
                          U8 PageNumber,
                          U8 ExtPageType,
                          QEVLIB2_CONFIG_ACTION ConfigAction,
                          PU8 PtrPageBuffer,
                          PU32 PtrPageBufferLength)
{
    // An extended page is selected by its extended type, so a type of 0 is refused before any
    // request is sent.
    if (IsExtendedPage(PageType) && ExtPageType == 0)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    MPI2_CONFIG_PAGE_HEADER header;
    U16 extPageLength = 0;
    ZAM_STATUS status = ReadPageHeader(PtrLibraryExtension, PtrAdapterHandle, PageAddress,
                                       PageType, PageNumber, ExtPageType, &header, &extPageLength);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    // Both lengths count 32-bit words. A standard page with PageLength 11 has 44 bytes, and an
    // extended page with length 300 has 1200, which the 8-bit field could not express. The largest
    // extended length, 65535, gives 262140 bytes and fits a U32.
    U32 pageSize = IsExtendedPage(PageType) ? 4u * extPageLength : 4u * header.PageLength;

    // This is the size query. Without a usable buffer the caller gets the page size, if it passed
    // a length pointer, and no data is read. The status is INSUFFICIENT_BUFFER unless only the
    // header was asked for. The test comes before the action is checked, so an unknown action also
    // ends here when there is no buffer.
    if (PtrPageBuffer == NULL || PtrPageBufferLength == NULL || *PtrPageBufferLength == 0)
    {
        if (PtrPageBufferLength != NULL)
            *PtrPageBufferLength = pageSize;
        return ConfigAction == QevLib2ConfigActionHeader ? ZAM_STATUS_SUCCESS
                                                         : ZAM_STATUS_INSUFFICIENT_BUFFER;
    }

    // With a buffer present, a header request still reports only the size; the buffer's content is
    // not touched.
    if (ConfigAction == QevLib2ConfigActionHeader)
    {
        *PtrPageBufferLength = pageSize;
        return ZAM_STATUS_SUCCESS;
    }

    U8 mpiAction;
    // The header action has already returned above, so only the three reads are mapped and other
    // values are refused.
    switch (ConfigAction)
    {
    case QevLib2ConfigActionCurrent: mpiAction = MPI2_CONFIG_ACTION_PAGE_READ_CURRENT; break;
    case QevLib2ConfigActionDefault: mpiAction = MPI2_CONFIG_ACTION_PAGE_READ_DEFAULT; break;
    case QevLib2ConfigActionNVRAM:   mpiAction = MPI2_CONFIG_ACTION_PAGE_READ_NVRAM;   break;
    default:
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }

    /* The page is read whole into a buffer of its own size; the caller
     * receives as much of it as its buffer holds. A page of length 0 still
     * gets a block, so that an empty page is not taken for a failed
     * allocation. */
    PU8 ptrPage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, pageSize != 0 ? pageSize : 4u);
    if (ptrPage == NULL)
        return ZAM_STATUS_NO_MEMORY;

    // The header and extended length from the first step are sent back to the firmware. The length
    // passed is pageSize and not the allocated size, so for an empty page PerformConfigAction
    // attaches no data buffer.
    status = PerformConfigAction(PtrLibraryExtension, PtrAdapterHandle, mpiAction, (PU8)&header,
                                 PageAddress, ExtPageType, &extPageLength, ptrPage, pageSize);
    if (status == ZAM_STATUS_SUCCESS)
    {
        // With a 44-byte page and a 16-byte buffer, 16 bytes are copied and 44 is reported, still
        // with success. A caller notices the truncation by comparing the returned length with its
        // capacity. With a 64-byte buffer, 44 bytes are copied and the rest stays as it was.
        U32 copyLength = *PtrPageBufferLength < pageSize ? *PtrPageBufferLength : pageSize;
        memcpy(PtrPageBuffer, ptrPage, copyLength);
        *PtrPageBufferLength = pageSize;
    }

    // Reached after success and failure alike, so the block is released on both paths. A return
    // added between the allocation and this line would have to free it too.
    Portable_QevLib2Free(PtrLibraryExtension, ptrPage);
    return status;
}

// Writes a page in two steps like ReadConfigPage, but hands the caller's buffer directly to the
// request instead of going through a block of its own. The length is only read, so it does not
// return the page size.
ZAM_STATUS WriteConfigPage(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           U32 PageAddress,
                           U8 PageType,
                           U8 PageNumber,
                           U8 ExtPageType,
                           QEVLIB2_CONFIG_ACTION ConfigAction,
                           PU8 PtrPageBuffer,
                           PU32 PtrPageBufferLength)
{
    if (IsExtendedPage(PageType) && ExtPageType == 0)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    MPI2_CONFIG_PAGE_HEADER header;
    U16 extPageLength = 0;
    // The write request must carry the header the firmware reports for the page. If this step
    // fails, for example because the page does not exist, nothing is written.
    ZAM_STATUS status = ReadPageHeader(PtrLibraryExtension, PtrAdapterHandle, PageAddress,
                                       PageType, PageNumber, ExtPageType, &header, &extPageLength);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    U8 mpiAction;
    switch (ConfigAction)
    {
    case QevLib2ConfigActionCurrent: mpiAction = MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT; break;
    // Default does not mirror the read side: it selects the PAGE_DEFAULT action, not a write
    // counterpart of READ_DEFAULT. IsMpiReadAction does not list it, so a supplied buffer travels
    // as request data.
    case QevLib2ConfigActionDefault: mpiAction = MPI2_CONFIG_ACTION_PAGE_DEFAULT;       break;
    case QevLib2ConfigActionNVRAM:   mpiAction = MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM;   break;
    // The header action ends here too, as it has no meaning for a write. By then the header
    // request has already been sent, but no data has.
    default:
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }

    // A missing length pointer counts as length 0, and so does a missing buffer in the call below.
    // PerformConfigAction then attaches no data.
    U32 length = PtrPageBufferLength != NULL ? *PtrPageBufferLength : 0;
    return PerformConfigAction(PtrLibraryExtension, PtrAdapterHandle, mpiAction, (PU8)&header,
                               PageAddress, ExtPageType, &extPageLength,
                               PtrPageBuffer, PtrPageBuffer != NULL ? length : 0);
}

ZAM_STATUS QevLib2ConfigGetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress,
                                U8 PageType, U8 PageNumber, U8 ExtPageType,
                                QEVLIB2_CONFIG_ACTION ConfigAction,
                                PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    // The global extension must be set before any public call; until then the result is FAILED and
    // no argument is looked at.
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_FAILED;
    return ReadConfigPage(gPtrLibraryExtension, PtrAdapterHandle, PageAddress, PageType,
                          PageNumber, ExtPageType, ConfigAction, PtrPageBuffer,
                          PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigSetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress,
                                U8 PageType, U8 PageNumber, U8 ExtPageType,
                                QEVLIB2_CONFIG_ACTION ConfigAction,
                                PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_FAILED;
    return WriteConfigPage(gPtrLibraryExtension, PtrAdapterHandle, PageAddress, PageType,
                           PageNumber, ExtPageType, ConfigAction, PtrPageBuffer,
                           PtrPageBufferLength);
}

/* ------------------------------------------------------------------------
 * Page-specific getters.
 */

static ZAM_STATUS GetStandardPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U8 PageType, U8 PageNumber,
                                  U32 PageAddress, QEVLIB2_CONFIG_ACTION ConfigAction,
                                  PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    // The extended type of 0 is accepted by ReadConfigPage because the page types passed here are
    // not the extended one.
    return QevLib2ConfigGetPage(PtrAdapterHandle, PageAddress, PageType, PageNumber, 0,
                                ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

static ZAM_STATUS GetExtendedPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U8 ExtPageType,
                                  U32 PageAddress, QEVLIB2_CONFIG_ACTION ConfigAction,
                                  PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    // The page number is fixed at 0, so this helper serves only page 0 of each extended type. A
    // getter for another number would need a parameter for it.
    return QevLib2ConfigGetPage(PtrAdapterHandle, PageAddress, MPI2_CONFIG_PAGETYPE_EXTENDED, 0,
                                ExtPageType, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

// This getter and the four after it fix a page type and number and use page address 0, since these
// pages describe the adapter as a whole and not one of several objects. Buffer, length and size
// query follow the rules of ReadConfigPage. The action comes last here, unlike in
// QevLib2ConfigGetPage.
ZAM_STATUS QevLib2ConfigGetIoUnitPage1(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                       PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction)
{
    return GetStandardPage(PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_IO_UNIT, 1, 0, ConfigAction,
                           PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetIoUnitPage7(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                       PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction)
{
    return GetStandardPage(PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_IO_UNIT, 7, 0, ConfigAction,
                           PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetIocPage6(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                    PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction)
{
    return GetStandardPage(PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, ConfigAction,
                           PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetManufacturingPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                              PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction)
{
    return GetStandardPage(PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 0, 0, ConfigAction,
                           PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetManufacturingPage4(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                              PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction)
{
    return GetStandardPage(PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 4, 0, ConfigAction,
                           PtrPageBuffer, PtrPageBufferLength);
}

// Builds the page address in one of three ways. With ByHandle and a library handle, the volume
// entry supplies the device handle. With ByHandle alone, *PtrDevHandle names the volume. Without
// ByHandle, *PtrDevHandle is the point from which the firmware looks for the next volume, and a
// library handle is ignored.
static ZAM_STATUS GetRaidVolumePage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U8 PageNumber,
                                    PU8 PtrPageBuffer, PU32 PtrPageBufferLength,
                                    QEVLIB2_CONFIG_ACTION ConfigAction, BOOLEAN ByHandle,
                                    PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU16 PtrDevHandle)
{
    // QevLib2ConfigGetPage tests this as well, but the volume lookup below already needs the
    // extension.
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_FAILED;

    PTR_QEVLIB2_HANDLE ptrTargetAdapter = PtrAdapterHandle;
    U32 pageAddress;
    if (ByHandle && PtrRaidVolumeHandle != NULL)
    {
        /* A volume named by library handle is asked of its own adapter. */
        PTR_RAID_VOLUME_ENTRY ptrVolume = NULL;
        PTR_ADAPTER_ENTRY ptrAdapter = NULL;
        ZAM_STATUS status = GetRaidVolumeEntry(gPtrLibraryExtension, PtrRaidVolumeHandle,
                                               &ptrVolume, &ptrAdapter);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        // The 16-bit device handle fills the low half of the address and the form sits in the high
        // bits, so the OR keeps them apart. Handle 0x011F becomes 0x0000011F before the form is
        // added.
        pageAddress = (U32)ptrVolume->VolDevHandle | MPI2_RAID_VOLUME_PGAD_FORM_HANDLE;
        // If the lookup reports no adapter, the request goes to the one the caller named.
        if (ptrAdapter != NULL)
            ptrTargetAdapter = &ptrAdapter->Header.Handle;
    }
    else
    {
        // Without a library handle the device handle is the only source of the address, for a
        // direct read as well as for a get-next.
        if (PtrDevHandle == NULL)
            return ZAM_STATUS_ILLEGAL_REQUEST;
        pageAddress = ByHandle ? ((U32)*PtrDevHandle | MPI2_RAID_VOLUME_PGAD_FORM_HANDLE)
                               : ((U32)*PtrDevHandle | MPI2_RAID_VOLUME_PGAD_FORM_GET_NEXT_HANDLE);
    }

    return GetStandardPage(ptrTargetAdapter, MPI2_CONFIG_PAGETYPE_RAID_VOLUME, PageNumber,
                           pageAddress, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetRaidVolumePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                           PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                           BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                           PU16 PtrDevHandle)
{
    return GetRaidVolumePage(PtrAdapterHandle, 0, PtrPageBuffer, PtrPageBufferLength, ConfigAction,
                             ByHandle, PtrRaidVolumeHandle, PtrDevHandle);
}

ZAM_STATUS QevLib2ConfigGetRaidVolumePage1(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                           PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                           BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                           PU16 PtrDevHandle)
{
    return GetRaidVolumePage(PtrAdapterHandle, 1, PtrPageBuffer, PtrPageBufferLength, ConfigAction,
                             ByHandle, PtrRaidVolumeHandle, PtrDevHandle);
}

// A library handle combined with ByHandle takes precedence over GetNext and PhysDiskNum. If
// ByHandle is set but the handle is null, the disk number is used after all. Unlike
// GetRaidVolumePage, this asks the adapter the caller passed in each case, so that must be the
// adapter the disk belongs to.
static ZAM_STATUS GetRaidPhysDiskPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U8 PageNumber,
                                      PU8 PtrPageBuffer, PU32 PtrPageBufferLength,
                                      QEVLIB2_CONFIG_ACTION ConfigAction, BOOLEAN ByHandle,
                                      PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, BOOLEAN GetNext,
                                      U8 PhysDiskNum)
{
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_FAILED;

    U32 pageAddress;
    if (ByHandle && PtrRaidPhysDiskHandle != NULL)
    {
        PTR_RAID_PHYS_DISK_ENTRY ptrDisk = NULL;
        ZAM_STATUS status = GetRaidPhysDiskEntry(gPtrLibraryExtension, PtrRaidPhysDiskHandle,
                                                 &ptrDisk, NULL, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        // The disk is addressed by the device handle stored in its entry, not by its disk number,
        // so PhysDiskNum has no influence on this path.
        pageAddress = (U32)ptrDisk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle |
                      MPI2_PHYSDISK_PGAD_FORM_DEVHANDLE;
    }
    else if (GetNext)
    {
        // The firmware answers for the disk that follows PhysDiskNum, so a caller walks the disks
        // by passing the number found in the previous page.
        pageAddress = (U32)PhysDiskNum | MPI2_PHYSDISK_PGAD_FORM_GET_NEXT_PHYSDISKNUM;
    }
    else
    {
        pageAddress = (U32)PhysDiskNum | MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM;
    }

    return GetStandardPage(PtrAdapterHandle, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, PageNumber,
                           pageAddress, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetRaidPhysDiskPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                             PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                             BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                             BOOLEAN GetNext, U8 PhysDiskNum)
{
    return GetRaidPhysDiskPage(PtrAdapterHandle, 0, PtrPageBuffer, PtrPageBufferLength, ConfigAction,
                               ByHandle, PtrRaidPhysDiskHandle, GetNext, PhysDiskNum);
}

ZAM_STATUS QevLib2ConfigGetRaidPhysDiskPage1(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                             PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                             BOOLEAN ByHandle, PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                             BOOLEAN GetNext, U8 PhysDiskNum)
{
    return GetRaidPhysDiskPage(PtrAdapterHandle, 1, PtrPageBuffer, PtrPageBufferLength, ConfigAction,
                               ByHandle, PtrRaidPhysDiskHandle, GetNext, PhysDiskNum);
}

// The address is passed through unchanged. The caller must already have combined the form bits
// with the configuration number, which the neighbouring getters do themselves.
ZAM_STATUS QevLib2ConfigGetRaidConfigPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                           PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                           U32 PageAddress)
{
    return GetExtendedPage(PtrAdapterHandle, MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG, PageAddress,
                           ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetSasDevicePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                          PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                          U32 Form, U16 DevHandle)
{
    U32 pageAddress;
    // Form takes the library's own constants and is translated to the firmware's. Another value is
    // refused here, before a request is sent.
    switch (Form)
    {
    case QEVLIB2_SAS_DEVICE_PAGE0_FORM_GET_NEXT_HANDLE:
        // DevHandle is the handle to continue after, not the device wanted. To list devices, pass
        // the handle from the page just read.
        pageAddress = (U32)DevHandle | MPI2_SAS_DEVICE_PGAD_FORM_GET_NEXT_HANDLE;
        break;
    case QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE:
        pageAddress = (U32)DevHandle | MPI2_SAS_DEVICE_PGAD_FORM_HANDLE;
        break;
    default:
        return ZAM_STATUS_CONFIG_INVALID_ADDRESS_FORM;
    }
    return GetExtendedPage(PtrAdapterHandle, MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE, pageAddress,
                           ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetSasEnclosurePage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                             PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                             BOOLEAN GetNext, U16 EnclosureHandle)
{
    // With GetNext the handle marks where the search continues; otherwise it names the enclosure
    // itself. Both forms use the low 16 bits for it.
    U32 pageAddress = GetNext ? ((U32)EnclosureHandle | MPI2_SAS_ENCLOS_PGAD_FORM_GET_NEXT_HANDLE)
                              : ((U32)EnclosureHandle | MPI2_SAS_ENCLOS_PGAD_FORM_HANDLE);
    return GetExtendedPage(PtrAdapterHandle, MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE, pageAddress,
                           ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS QevLib2ConfigGetSasPhyPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU8 PtrPageBuffer,
                                       PU32 PtrPageBufferLength, QEVLIB2_CONFIG_ACTION ConfigAction,
                                       BOOLEAN ByIndex, U16 TableIndex, U8 PhyNumber)
{
    // Only one of the two selectors is used: the 16-bit table index when ByIndex is set, otherwise
    // the 8-bit phy number. The other is ignored, so callers may pass 0 for it.
    U32 pageAddress = ByIndex ? ((U32)TableIndex | MPI2_SAS_PHY_PGAD_FORM_PHY_TBL_INDEX)
                              : ((U32)PhyNumber | MPI2_SAS_PHY_PGAD_FORM_PHY_NUMBER);
    return GetExtendedPage(PtrAdapterHandle, MPI2_CONFIG_EXTPAGETYPE_SAS_PHY, pageAddress,
                           ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}
