/*
 * QevLib2 SCSI and SATA passthrough, and the identity of a device read
 * through them: unit serial number and device identifier.
 */
#include "QevLib2Scsi.h"
#include "QevLib2Transport.h"
#include "keldru_endian.h"

#include "mpi2.h"
#include "mpi2_init.h"
#include "mpi2_sas.h"

#include <string.h>

/* INQUIRY with the EVPD bit, allocation length 255. */
#define QEVLIB2_SCSI_INQUIRY            0x12
#define QEVLIB2_SCSI_INQUIRY_EVPD       0x01
#define QEVLIB2_INQUIRY_CDB_LENGTH      6
#define QEVLIB2_VPD_UNIT_SERIAL_NUMBER  0x80
#define QEVLIB2_VPD_DEVICE_ID           0x83

/* VPD page 0x83 designation descriptors. */
#define QEVLIB2_VPD_PAGE_HEADER_LENGTH  4
#define QEVLIB2_DESIGNATOR_HEADER_LENGTH 4
#define QEVLIB2_DESIGNATOR_ASSOCIATION(byte1)  (((byte1) >> 4) & 0x03)
#define QEVLIB2_DESIGNATOR_TYPE(byte1)         ((byte1) & 0x0F)
#define QEVLIB2_DESIGNATOR_CODE_SET(byte0)     ((byte0) & 0x0F)
#define QEVLIB2_DESIGNATOR_ASSOCIATION_LOGICAL_UNIT  0
#define QEVLIB2_DESIGNATOR_TYPE_T10_BIT  0x01   /* T10 vendor identification */
#define QEVLIB2_DESIGNATOR_TYPE_EUI_BIT  0x02   /* EUI-64 */

/* Bytes of the reply buffers. */
#define QEVLIB2_SCSI_IO_REPLY_LENGTH    ((U32)sizeof(MPI2_SCSI_IO_REPLY))
#define QEVLIB2_SATA_PT_REPLY_LENGTH    ((U32)sizeof(MPI2_SATA_PASSTHROUGH_REPLY))

static_assert(sizeof(MPI2_SCSI_IO_REPLY) == 52, "SCSI IO reply length");
static_assert(sizeof(((QEVLIB2_SCSI_PASSTHRU *)0)->SenseInfoBuffer) == QEVLIB2_SENSE_LEN,
              "sense buffer length");

static BOOLEAN IsScsiSuccess(U16 IocStatus)
{
    U16 masked = (U16)(IocStatus & MPI2_IOCSTATUS_MASK);
    return masked == MPI2_IOCSTATUS_SUCCESS || masked == MPI2_IOCSTATUS_SCSI_DATA_OVERRUN ||
           masked == MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN;
}

/* The SCSI IO message common to both forms. */
static void BuildScsiIoRequest(PTR_MPI2_SCSI_IO_REQUEST PtrRequest, U8 Function, U16 DevHandle,
                               PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru, U32 Control)
{
    PtrRequest->DevHandle = DevHandle;
    PtrRequest->Function = Function;
    /* The sense data reaches the caller through the driver record; the
     * message carries the low 32 bits of the buffer's address. */
    PtrRequest->SenseBufferLowAddress = (U32)(uintptr_t)PtrScsiPassthru->SenseInfoBuffer;
    PtrRequest->SenseBufferLength = QEVLIB2_SENSE_LEN;
    PtrRequest->SGLOffset0 = MPI2_SCSI_IO_SGL_OFFSET_WORDS;
    PtrRequest->DataLength = PtrScsiPassthru->DataBufferLength;
    PtrRequest->IoFlags = PtrScsiPassthru->CdbLength;
    PtrRequest->Control = Control;
    memcpy(PtrRequest->CDB, PtrScsiPassthru->Cdb, PtrScsiPassthru->CdbLength);
}

/* Sends one SCSI IO message and judges its reply. DeviceForm selects the
 * device form's data rule (no buffer for a zero length) and its reading of
 * the SCSI status; Mpi25 whether the MPI 2.0 outputs are filled. */
static ZAM_STATUS SendScsiIoMessage(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                    PTR_ADAPTER_ENTRY PtrAdapter,
                                    PTR_MPI2_SCSI_IO_REQUEST PtrRequest,
                                    PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                    U32 MaxIoTimeout,
                                    BOOLEAN RaidPassthrough,
                                    BOOLEAN Mpi25)
{
    PU8 ptrReply = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, QEVLIB2_SCSI_IO_REPLY_LENGTH);
    if (ptrReply == NULL)
        return ZAM_STATUS_NO_MEMORY;

    QEVLIB2_IOCTL_REQUEST ioctlRequest;
    PrepareMpiRequest(&ioctlRequest, PtrAdapter->Header.Handle, PtrRequest, MPI2_SCSI_IO_REQUEST_MSG_LENGTH,
                      ptrReply, QEVLIB2_SCSI_IO_REPLY_LENGTH);
    if (RaidPassthrough || PtrScsiPassthru->DataBufferLength != 0)
    {
        if (PtrScsiPassthru->DataOut)
        {
            ioctlRequest.RequestDataBufferLength = PtrScsiPassthru->DataBufferLength;
            ioctlRequest.PtrRequestDataBuffer = PtrScsiPassthru->PtrDataBuffer;
        }
        else
        {
            ioctlRequest.ReplyDataBufferLength = PtrScsiPassthru->DataBufferLength;
            ioctlRequest.PtrReplyDataBuffer = PtrScsiPassthru->PtrDataBuffer;
        }
    }
    ioctlRequest.RequestSenseBufferLength = QEVLIB2_SENSE_LEN;
    ioctlRequest.PtrRequestSenseBuffer = PtrScsiPassthru->SenseInfoBuffer;
    ioctlRequest.Parameters.MaxIoTimeout = MaxIoTimeout;

    ZAM_STATUS status = StartIoctlRequest(PtrLibraryExtension, &ioctlRequest);
    if (status == ZAM_STATUS_SUCCESS)
    {
        MPI2_SCSI_IO_REPLY reply;
        memcpy(&reply, ptrReply, sizeof(reply));
        if (!Mpi25)
        {
            PtrScsiPassthru->IocStatus = reply.IOCStatus;
            PtrScsiPassthru->IocLogInfo = reply.IOCLogInfo;
            PtrScsiPassthru->ScsiStatus = reply.SCSIStatus;
        }
        if (!IsScsiSuccess(reply.IOCStatus))
            status = ZAM_STATUS_FAILED;
        else if (!RaidPassthrough)
            PtrScsiPassthru->ScsiStatus = reply.SCSIStatus;
        else if (QEVLIB2_SCSI_IO_REPLY_LENGTH >= sizeof(MPI2_DEFAULT_REPLY) &&
                 reply.Function == MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH)
            PtrScsiPassthru->ScsiStatus = reply.SCSIStatus;
    }

    Portable_QevLib2Free(PtrLibraryExtension, ptrReply);
    return status;
}

static ZAM_STATUS SendDeviceScsiIo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrHandle,
                                   PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                   BOOLEAN Mpi25)
{
    if (PtrScsiPassthru == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    PTR_DEVICE_ENTRY ptrDevice = NULL;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetDeviceEntry(PtrLibraryExtension, PtrHandle, &ptrDevice, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if (ptrAdapter == NULL)
        return ZAM_STATUS_INVALID_HANDLE;
    if (PtrScsiPassthru->CdbLength > QEVLIB2_MAX_CDB_LEN)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    PTR_MPI2_SCSI_IO_REQUEST ptrRequest =
        (PTR_MPI2_SCSI_IO_REQUEST)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE,
                                                        (U32)sizeof(MPI2_SCSI_IO_REQUEST));
    if (ptrRequest == NULL)
        return ZAM_STATUS_NO_MEMORY;

    U32 control = MPI2_SCSIIO_CONTROL_NODATATRANSFER;
    if (PtrScsiPassthru->DataBufferLength != 0)
        control = PtrScsiPassthru->DataOut ? MPI2_SCSIIO_CONTROL_WRITE : MPI2_SCSIIO_CONTROL_READ;
    BuildScsiIoRequest(ptrRequest, MPI2_FUNCTION_SCSI_IO_REQUEST,
                       ptrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle,
                       PtrScsiPassthru, control);
    ptrRequest->LUN[1] = ptrDevice->DeviceLun;

    status = SendScsiIoMessage(PtrLibraryExtension, ptrAdapter, ptrRequest, PtrScsiPassthru,
                               Mpi25 ? 0 : PtrScsiPassthru->Parameters.MaxIoTimeout,
                               FALSE, Mpi25);
    Portable_QevLib2Free(PtrLibraryExtension, ptrRequest);
    return status;
}

ZAM_STATUS SendMpi25ScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru)
{
    return SendDeviceScsiIo(PtrLibraryExtension, PtrHandle, PtrScsiPassthru, TRUE);
}

ZAM_STATUS SendLinuxScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru)
{
    PTR_DEVICE_ENTRY ptrDevice = NULL;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetDeviceEntry(PtrLibraryExtension, PtrHandle, &ptrDevice, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if (ptrAdapter == NULL)
        return ZAM_STATUS_INVALID_HANDLE;
    if (ptrAdapter->UsesMpi25)
        return SendMpi25ScsiPassthru(PtrLibraryExtension, PtrHandle, PtrScsiPassthru);
    return SendDeviceScsiIo(PtrLibraryExtension, PtrHandle, PtrScsiPassthru, FALSE);
}

static ZAM_STATUS SendPhysDiskScsiIo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                     BOOLEAN Mpi25)
{
    if (PtrScsiPassthru == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    PTR_RAID_PHYS_DISK_ENTRY ptrDisk = NULL;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrHandle, &ptrDisk, NULL,
                                             &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if (ptrAdapter == NULL)
        return ZAM_STATUS_INVALID_HANDLE;
    if (PtrScsiPassthru->CdbLength > QEVLIB2_MAX_CDB_LEN)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    memset(PtrScsiPassthru->SenseInfoBuffer, 0, sizeof(PtrScsiPassthru->SenseInfoBuffer));

    PTR_MPI2_SCSI_IO_REQUEST ptrRequest =
        (PTR_MPI2_SCSI_IO_REQUEST)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE,
                                                        (U32)sizeof(MPI2_SCSI_IO_REQUEST));
    if (ptrRequest == NULL)
        return ZAM_STATUS_NO_MEMORY;

    U32 control = PtrScsiPassthru->DataOut ? MPI2_SCSIIO_CONTROL_WRITE : MPI2_SCSIIO_CONTROL_READ;
    BuildScsiIoRequest(ptrRequest, MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH,
                       ptrDisk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle, PtrScsiPassthru,
                       control);

    status = SendScsiIoMessage(PtrLibraryExtension, ptrAdapter, ptrRequest, PtrScsiPassthru,
                               PtrScsiPassthru->Parameters.MaxIoTimeout, TRUE, Mpi25);
    Portable_QevLib2Free(PtrLibraryExtension, ptrRequest);
    return status;
}

ZAM_STATUS SendMpi25RaidScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru)
{
    return SendPhysDiskScsiIo(PtrLibraryExtension, PtrHandle, PtrScsiPassthru, TRUE);
}

ZAM_STATUS SendMpiRaidScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrHandle,
                                   PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru)
{
    PTR_RAID_PHYS_DISK_ENTRY ptrDisk = NULL;
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrHandle, &ptrDisk, NULL,
                                             &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if (ptrAdapter == NULL)
        return ZAM_STATUS_INVALID_HANDLE;
    if (ptrAdapter->UsesMpi25)
        return SendMpi25RaidScsiPassthru(PtrLibraryExtension, PtrHandle, PtrScsiPassthru);
    return SendPhysDiskScsiIo(PtrLibraryExtension, PtrHandle, PtrScsiPassthru, FALSE);
}

/* The sense key of the sense data, or -1 when its format has none. */
static int SenseKey(const U8 *PtrSense)
{
    switch (PtrSense[0] & MPI2_SCSI_SENSE_RESPONSE_CODE_MASK)
    {
    case MPI2_SCSI_SENSE_FIXED_CURRENT:
    case MPI2_SCSI_SENSE_FIXED_DEFERRED:
        return PtrSense[2] & MPI2_SCSI_SENSE_KEY_MASK;
    case MPI2_SCSI_SENSE_DESCRIPTOR_CURRENT:
    case MPI2_SCSI_SENSE_DESCRIPTOR_DEFERRED:
        return PtrSense[1] & MPI2_SCSI_SENSE_KEY_MASK;
    default:
        return -1;
    }
}

ZAM_STATUS SendScsiPassthru(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrHandle,
                            PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru)
{
    if (PtrHandle == NULL || PtrScsiPassthru == NULL)
        return ZAM_STATUS_INVALID_HANDLE;

    U32 kind = *PtrHandle & QEVLIB2_HANDLE_TYPE_MASK;
    if (kind != QEVLIB2_HANDLE_TYPE_DEVICE && kind != QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK)
        return ZAM_STATUS_INVALID_HANDLE;

    ZAM_STATUS status = ZAM_STATUS_SUCCESS;
    for (U32 attempt = 1; attempt <= QEVLIB2_SCSI_ATTEMPTS; attempt++)
    {
        if (kind == QEVLIB2_HANDLE_TYPE_DEVICE)
            status = SendLinuxScsiPassthru(PtrLibraryExtension, PtrHandle, PtrScsiPassthru);
        else
            status = SendMpiRaidScsiPassthru(PtrLibraryExtension, PtrHandle, PtrScsiPassthru);

        BOOLEAN again = PtrScsiPassthru->ScsiStatus == MPI2_SCSI_STATUS_CHECK_CONDITION ||
                        SenseKey(PtrScsiPassthru->SenseInfoBuffer) ==
                            MPI2_SCSI_SENSE_KEY_UNIT_ATTENTION;
        if (!again)
            break;
    }
    return status;
}

/* ------------------------------------------------------------------------
 * SATA passthrough.
 */

ZAM_STATUS SendSataRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_QEVLIB2_SATA_PASSTHRU PtrSataPassthru)
{
    if (PtrSataPassthru == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    if (PtrSataPassthru->Size != sizeof(QEVLIB2_SATA_PASSTHRU))
        return ZAM_STATUS_INVALID_STRUCT_VERSION;
    if (PtrAdapterHandle == NULL)
        return ZAM_STATUS_ADAPTER_NOT_FOUND;

    U16 devHandle;
    ZAM_STATUS status;
    if ((PtrSataPassthru->Handle & QEVLIB2_HANDLE_TYPE_MASK) == QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK)
    {
        PTR_RAID_PHYS_DISK_ENTRY ptrDisk = NULL;
        status = GetRaidPhysDiskEntry(PtrLibraryExtension, &PtrSataPassthru->Handle, &ptrDisk,
                                      NULL, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        devHandle = ptrDisk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle;
    }
    else
    {
        PTR_DEVICE_ENTRY ptrDevice = NULL;
        status = GetDeviceEntry(PtrLibraryExtension, &PtrSataPassthru->Handle, &ptrDevice, NULL);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        devHandle = ptrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
    }

    U16 flags = 0;
    if (PtrSataPassthru->ExeDiag)
        flags |= MPI2_SATA_PT_REQ_PT_FLAGS_EXECUTE_DIAG;
    if (PtrSataPassthru->DMA)
        flags |= MPI2_SATA_PT_REQ_PT_FLAGS_DMA;
    if (PtrSataPassthru->PIO)
        flags |= MPI2_SATA_PT_REQ_PT_FLAGS_PIO;
    if (!PtrSataPassthru->DataDirectionKnown)
    {
        flags |= MPI2_SATA_PT_REQ_PT_FLAGS_UNSPECIFIED_VU;
    }
    else
    {
        if (PtrSataPassthru->WriteDirection)
            flags |= MPI2_SATA_PT_REQ_PT_FLAGS_WRITE;
        if (PtrSataPassthru->ReadDirection)
            flags |= MPI2_SATA_PT_REQ_PT_FLAGS_READ;
    }

    MPI2_SATA_PASSTHROUGH_REQUEST request;
    memset(&request, 0, sizeof(request));
    request.DevHandle = devHandle;
    request.Function = MPI2_FUNCTION_SATA_PASSTHROUGH;
    request.PassthroughFlags = flags;
    request.DataLength = PtrSataPassthru->DataLength > PtrSataPassthru->ReplyDataLength
                             ? PtrSataPassthru->DataLength
                             : PtrSataPassthru->ReplyDataLength;
    memcpy(request.CommandFIS, PtrSataPassthru->CommandFIS, QEVLIB2_SATA_FIS_LENGTH);

    MPI2_SATA_PASSTHROUGH_REPLY reply;
    memset(&reply, 0, sizeof(reply));

    QEVLIB2_IOCTL_REQUEST ioctlRequest;
    PrepareMpiRequest(&ioctlRequest, *PtrAdapterHandle, &request, MPI2_SATA_PASSTHROUGH_REQUEST_MSG_LENGTH,
                      &reply, QEVLIB2_SATA_PT_REPLY_LENGTH);
    ioctlRequest.RequestDataBufferLength = PtrSataPassthru->DataLength;
    ioctlRequest.PtrRequestDataBuffer = PtrSataPassthru->RequestDataBuffer;
    ioctlRequest.ReplyDataBufferLength = PtrSataPassthru->ReplyDataLength;
    ioctlRequest.PtrReplyDataBuffer = PtrSataPassthru->ReplyDataBuffer;
    ioctlRequest.Parameters.MaxIoTimeout = PtrSataPassthru->Timeout;

    status = StartIoctlRequest(PtrLibraryExtension, &ioctlRequest);
    PtrSataPassthru->IocStatus = ioctlRequest.IocStatus;
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    PtrSataPassthru->SASStatus = reply.SASStatus;
    memcpy(PtrSataPassthru->StatusFIS, reply.StatusFIS, QEVLIB2_SATA_FIS_LENGTH);
    PtrSataPassthru->StatusControlReg = reply.StatusControlRegisters;
    PtrSataPassthru->DataLength = reply.TransferCount;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS QevLib2SendSataPassthrough(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                      PTR_QEVLIB2_SATA_PASSTHRU PtrSataPassthru)
{
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_FAILED;
    return SendSataRequest(gPtrLibraryExtension, PtrAdapterHandle, PtrSataPassthru);
}

/* ------------------------------------------------------------------------
 * Serial number and device identifier.
 */

void TrimString(PCHAR PtrString)
{
    if (PtrString == NULL)
        return;

    size_t start = 0;
    while (PtrString[start] == ' ')
        start++;
    if (start != 0)
        memmove(PtrString, PtrString + start, strlen(PtrString + start) + 1);

    size_t length = strlen(PtrString);
    while (length > 0 && PtrString[length - 1] == ' ')
        length--;
    PtrString[length] = '\0';
}

/* A zeroed scratch record set up for INQUIRY of one VPD page into Data. */
static void PrepareVpdInquiry(PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru, U8 PageCode, PU8 PtrData)
{
    memset(PtrScsiPassthru, 0, sizeof(*PtrScsiPassthru));
    memset(PtrData, 0, QEVLIB2_VPD_DATA_LENGTH);
    PtrScsiPassthru->Size = (U32)sizeof(*PtrScsiPassthru);
    PtrScsiPassthru->CdbLength = QEVLIB2_INQUIRY_CDB_LENGTH;
    PtrScsiPassthru->Cdb[0] = QEVLIB2_SCSI_INQUIRY;
    PtrScsiPassthru->Cdb[1] = QEVLIB2_SCSI_INQUIRY_EVPD;
    PtrScsiPassthru->Cdb[2] = PageCode;
    PtrScsiPassthru->Cdb[3] = 0;
    PtrScsiPassthru->Cdb[4] = QEVLIB2_VPD_DATA_LENGTH;
    PtrScsiPassthru->Cdb[5] = 0;
    PtrScsiPassthru->DataOut = FALSE;
    PtrScsiPassthru->DataBufferLength = QEVLIB2_VPD_DATA_LENGTH;
    PtrScsiPassthru->PtrDataBuffer = PtrData;
}

ZAM_STATUS GetVpd80SerialNumber(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrHandle,
                                PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                PCHAR *PtrPtrSerialNumber,
                                PU32 PtrLength)
{
    if (PtrPtrSerialNumber == NULL || PtrLength == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    *PtrPtrSerialNumber = NULL;
    *PtrLength = 0;
    if (PtrLibraryExtension == NULL || PtrHandle == NULL || PtrScsiPassthru == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    U8 data[QEVLIB2_VPD_DATA_LENGTH];
    PrepareVpdInquiry(PtrScsiPassthru, QEVLIB2_VPD_UNIT_SERIAL_NUMBER, data);

    ZAM_STATUS status = SendScsiPassthru(PtrLibraryExtension, PtrHandle, PtrScsiPassthru);
    if (status != ZAM_STATUS_SUCCESS)
        return status;
    if (data[1] != QEVLIB2_VPD_UNIT_SERIAL_NUMBER)
        return ZAM_STATUS_FAILED;

    U32 length = GetBe16(&data[2]);
    if (length > QEVLIB2_VPD80_MAX_SERIAL)
        length = QEVLIB2_VPD80_MAX_SERIAL;

    PCHAR ptrSerial = (PCHAR)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, length + 1);
    if (ptrSerial == NULL)
        return ZAM_STATUS_NO_MEMORY;
    memcpy(ptrSerial, &data[QEVLIB2_VPD_PAGE_HEADER_LENGTH], length);
    TrimString(ptrSerial);

    *PtrPtrSerialNumber = ptrSerial;
    *PtrLength = StringLength(ptrSerial);
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS EncodeScsiPage83(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            const U8 *PtrPageData,
                            U32 DataLength,
                            PU8 *PtrPtrGuid,
                            PU32 PtrGuidLength,
                            PU8 PtrCodeSet)
{
    if (PtrPtrGuid == NULL || PtrGuidLength == NULL || PtrCodeSet == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    *PtrPtrGuid = NULL;
    *PtrGuidLength = 0;
    *PtrCodeSet = 0;
    if (PtrPageData == NULL || DataLength < QEVLIB2_VPD_PAGE_HEADER_LENGTH)
        return ZAM_STATUS_FAILED;

    U32 pageLength = GetBe16(&PtrPageData[2]);
    U32 pageEnd = pageLength + QEVLIB2_VPD_PAGE_HEADER_LENGTH;
    if (DataLength < pageEnd)
        return ZAM_STATUS_FAILED;

    const U8 *ptrNaa = NULL;
    const U8 *ptrEui = NULL;
    const U8 *ptrT10 = NULL;
    U32 offset = QEVLIB2_VPD_PAGE_HEADER_LENGTH;
    while (offset < pageEnd)
    {
        if (offset + QEVLIB2_DESIGNATOR_HEADER_LENGTH > DataLength)
            break;
        const U8 *ptrDescriptor = &PtrPageData[offset];
        U32 designatorLength = ptrDescriptor[3];
        if (offset + QEVLIB2_DESIGNATOR_HEADER_LENGTH + designatorLength > DataLength)
            break;

        if (QEVLIB2_DESIGNATOR_ASSOCIATION(ptrDescriptor[1]) ==
            QEVLIB2_DESIGNATOR_ASSOCIATION_LOGICAL_UNIT)
        {
            /* The designator type is judged by its two low bits: both set
             * is NAA, which ends the search. */
            U8 type = QEVLIB2_DESIGNATOR_TYPE(ptrDescriptor[1]);
            if ((type & QEVLIB2_DESIGNATOR_TYPE_T10_BIT) && (type & QEVLIB2_DESIGNATOR_TYPE_EUI_BIT))
            {
                ptrNaa = ptrDescriptor;
                break;
            }
            if (type & QEVLIB2_DESIGNATOR_TYPE_T10_BIT)
                ptrT10 = ptrDescriptor;
            if (type & QEVLIB2_DESIGNATOR_TYPE_EUI_BIT)
                ptrEui = ptrDescriptor;
        }
        offset += QEVLIB2_DESIGNATOR_HEADER_LENGTH + designatorLength;
    }

    const U8 *ptrChosen = ptrNaa != NULL ? ptrNaa : (ptrEui != NULL ? ptrEui : ptrT10);
    if (ptrChosen == NULL)
        return ZAM_STATUS_FAILED;

    *PtrCodeSet = QEVLIB2_DESIGNATOR_CODE_SET(ptrChosen[0]);
    U32 designatorLength = ptrChosen[3];
    if (designatorLength == 0 || designatorLength > QEVLIB2_GUID_LENGTH)
        return ZAM_STATUS_FAILED;

    PU8 ptrGuid = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, designatorLength);
    if (ptrGuid == NULL)
        return ZAM_STATUS_NO_MEMORY;
    memcpy(ptrGuid, ptrChosen + QEVLIB2_DESIGNATOR_HEADER_LENGTH, designatorLength);

    *PtrPtrGuid = ptrGuid;
    *PtrGuidLength = designatorLength;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS GetGuidForConnectedDrives(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrHandle,
                                     PTR_QEVLIB2_SCSI_PASSTHRU PtrScsiPassthru,
                                     PU8 *PtrPtrGuid,
                                     PU32 PtrGuidLength,
                                     PU8 PtrCodeSet)
{
    if (PtrPtrGuid == NULL || PtrGuidLength == NULL || PtrCodeSet == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    *PtrPtrGuid = NULL;
    *PtrGuidLength = 0;
    *PtrCodeSet = 0;
    if (PtrLibraryExtension == NULL || PtrHandle == NULL || PtrScsiPassthru == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    U8 data[QEVLIB2_VPD_DATA_LENGTH];
    PrepareVpdInquiry(PtrScsiPassthru, QEVLIB2_VPD_DEVICE_ID, data);

    ZAM_STATUS status = SendScsiPassthru(PtrLibraryExtension, PtrHandle, PtrScsiPassthru);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    return EncodeScsiPage83(PtrLibraryExtension, data, QEVLIB2_VPD_DATA_LENGTH, PtrPtrGuid,
                            PtrGuidLength, PtrCodeSet);
}
