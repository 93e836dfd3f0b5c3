/*
 * QevLib2 transport on Linux: the adapter driver's control nodes, the
 * per-request open/ioctl/close, the MPI-command record and the capture of
 * each reply's IOC status.
 *
 * This is the only file of keldru that opens, issues ioctls on and closes
 * a control node.
 */
#include "QevLib2Transport.h"

#include "mpi2.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

// One fixed-width row per control node path. The row count is set apart from the initialisers, so
// a count larger than the number of paths would leave empty strings at the end and a smaller one
// would not compile; change both together.
CHAR gDevicePath[QEVLIB2_CONTROL_NODE_COUNT][QEVLIB2_CONTROL_NODE_LENGTH] = {
    DRIVER_NODE_QEV2CTL_WD,
    DRIVER_NODE_QEV2CTL,
    DRIVER_NODE_KUVRACTL,
    DRIVER_NODE_QEV3CTL,
};

/* Longest MPI request message the transport accepts. MPI request frames
 * are far shorter; the limit keeps the record's allocation from wrapping
 * whatever length a caller passes. */
#define QEVLIB2_MAX_REQUEST_MESSAGE_LENGTH  1024u

/* Bytes of the reply that must be present before its IOCStatus and
 * IOCLogInfo are read. */
#define QEVLIB2_MIN_REPLY_FOR_STATUS  ((U32)sizeof(MPI2_DEFAULT_REPLY))

ZAM_STATUS OpenControlNode(const CHAR *PtrPath, int *PtrDescriptor)
{
    if (PtrPath == NULL || PtrDescriptor == NULL)
        return ZAM_STATUS_DISCOVERY_FAILURE;

    int descriptor = open(PtrPath, O_RDWR);
    if (descriptor < 0)
    {
        const int error = errno;
        PTR_LIBRARY_EXTENSION ext = gPtrLibraryExtension;
        if (ext != NULL && (ext->OpenFailureNode[0] == '\0' || ext->OpenFailureErrno == ENOENT || error != ENOENT))
        {
            const size_t length = strnlen(PtrPath, sizeof(ext->OpenFailureNode) - 1);
            memcpy(ext->OpenFailureNode, PtrPath, length);
            ext->OpenFailureNode[length] = '\0';
            ext->OpenFailureErrno = error;
        }
        return ZAM_STATUS_DISCOVERY_FAILURE;
    }

    *PtrDescriptor = descriptor;
    return ZAM_STATUS_SUCCESS;
}

// Returns the raw ioctl result, negative on failure with errno set; DoIoctlToAdapter turns it into
// a library status. The code is held unsigned, so widening it to unsigned long cannot sign-extend
// a code whose top bit is set.
int ControlNodeIoctl(int Descriptor, U32 RequestCode, PVOID PtrRecord)
{
    return ioctl(Descriptor, (unsigned long)RequestCode, PtrRecord);
}

void CloseControlNode(int Descriptor)
{
    close(Descriptor);
}

// Resolves the handle to its adapter entry and opens the node path recorded there. A failed lookup
// returns the lookup's own status, a failed open returns ZAM_STATUS_DISCOVERY_FAILURE; on success
// the caller owns the descriptor.
ZAM_STATUS OpenAdapterHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                             int *PtrDescriptor)
{
    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    /* The recorded path is a fixed field; open a terminated copy of it. */
    CHAR path[QEVLIB2_CONTROL_NODE_PATH_LENGTH + 1];
    // A path that fills all 24 bytes has no terminator in the entry, hence the 25-byte copy with
    // the terminator written at index 24.
    memcpy(path, ptrAdapter->ControlNodePath, QEVLIB2_CONTROL_NODE_PATH_LENGTH);
    path[QEVLIB2_CONTROL_NODE_PATH_LENGTH] = '\0';

    return OpenControlNode(path, PtrDescriptor);
}

ZAM_STATUS DoIoctlToAdapter(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                            PVOID PtrRecord,
                            U32 RecordSize,
                            U32 RequestCode)
{
    (void)RecordSize;   /* the request code carries the record's size */

    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    int descriptor = -1;
    status = OpenAdapterHandle(PtrLibraryExtension, PtrAdapterHandle, &descriptor);
    if (status != ZAM_STATUS_SUCCESS)
    {
        if (RequestCode != IOCTL_MPI_COMMAND)
            PtrLibraryExtension->FailedRequests++;
        return ZAM_STATUS_DISCOVERY_FAILURE;
    }

    status = ZAM_STATUS_SUCCESS;
    if (ControlNodeIoctl(descriptor, RequestCode, PtrRecord) < 0)
    {
        status = ZAM_STATUS_IOCTL_ERROR;
        /* An MPI request's failure is counted where it is judged whole. */
        if (RequestCode != IOCTL_MPI_COMMAND)
            PtrLibraryExtension->FailedRequests++;
    }

    CloseControlNode(descriptor);
    return status;
}

// Variant for callers that hold the adapter entry rather than its handle. The entry is not used
// directly: its handle goes through the normal lookup again, and a null entry is passed on as a
// null handle.
ZAM_STATUS SendAndReceiveDriverIoctl(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                     U32 Flag,
                                     PVOID PtrRecord,
                                     U32 RecordSize,
                                     U32 RequestCode)
{
    (void)Flag;
    PTR_QEVLIB2_HANDLE ptrHandle =
        PtrAdapterEntry != NULL ? &PtrAdapterEntry->Header.Handle : NULL;
    return DoIoctlToAdapter(PtrLibraryExtension, ptrHandle, PtrRecord, RecordSize, RequestCode);
}

static DRIVER_USER_ADDRESS UserAddress(PVOID PtrBuffer)
{
    return (DRIVER_USER_ADDRESS)(uintptr_t)PtrBuffer;
}

/* The mark a reply buffer holds before the request; no reply's Function
 * byte and no IOC status has it. */
#define QEVLIB2_REPLY_MARK  0xFF

/* A reply the driver reports as delivered carries its function, its
 * length (MsgLength, in words) and its IOC status: one the driver never
 * wrote (the mark in its Function byte) or cut before its IOC status (the
 * mark there) is a failed request, ZAM_STATUS_IOCTL_ERROR. The bytes past
 * the reply's own length are cleared, and the whole buffer when the
 * request failed, as an unwritten buffer always was. */
static ZAM_STATUS CheckReplyWritten(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl, ZAM_STATUS Status)
{
    PU8 reply = (PU8)PtrIoctl->PtrReplyMessage;
    const U32 length = PtrIoctl->ReplyMessageLength;
    if (reply == NULL || length == 0)
        return Status;
    if (Status == ZAM_STATUS_SUCCESS && length >= QEVLIB2_MIN_REPLY_FOR_STATUS)
    {
        const size_t statusAt = offsetof(MPI2_DEFAULT_REPLY, IOCStatus);
        const U32 written = (U32)reply[offsetof(MPI2_DEFAULT_REPLY, MsgLength)] * 4;
        if (reply[offsetof(MPI2_DEFAULT_REPLY, Function)] == QEVLIB2_REPLY_MARK ||
            (reply[statusAt] == QEVLIB2_REPLY_MARK && reply[statusAt + 1] == QEVLIB2_REPLY_MARK) ||
            written < QEVLIB2_MIN_REPLY_FOR_STATUS)
        {
            Status = ZAM_STATUS_IOCTL_ERROR;
        }
        else
        {
            if (written < length)
                memset(reply + written, 0, length - written);
            return Status;
        }
    }
    else if (Status == ZAM_STATUS_SUCCESS)
    {
        /* Too short a buffer to hold an IOC status: nothing to judge. */
        return Status;
    }
    memset(reply, 0, length);
    return Status;
}

ZAM_STATUS LinuxDoIoctlRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl)
{
    if (PtrIoctl == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, &PtrIoctl->Handle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    U32 messageLength = PtrIoctl->RequestMessageLength;
    if (messageLength > QEVLIB2_MAX_REQUEST_MESSAGE_LENGTH ||
        (messageLength != 0 && PtrIoctl->PtrRequestMessage == NULL))
        return ZAM_STATUS_ILLEGAL_REQUEST;

    /* The record's fixed part counts one word of the message, so the
     * zero-filled allocation ends with four zero bytes after the message. */
    U32 recordLength = (U32)sizeof(DRIVER_MPI_COMMAND) + messageLength;
    PU8 ptrRecordBytes = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, recordLength);
    if (ptrRecordBytes == NULL)
        return ZAM_STATUS_NO_MEMORY;

    PTR_DRIVER_MPI_COMMAND ptrCommand = (PTR_DRIVER_MPI_COMMAND)ptrRecordBytes;
    if (messageLength != 0)
        memcpy(ptrRecordBytes + DRIVER_MPI_COMMAND_MESSAGE_OFFSET,
               PtrIoctl->PtrRequestMessage, messageLength);
    ptrCommand->Header.RecordSize = (U32)sizeof(DRIVER_MPI_COMMAND);
    ptrCommand->SglOffsetWords = messageLength / 4;
    ptrCommand->ReplyMessageAddress = UserAddress(PtrIoctl->PtrReplyMessage);
    ptrCommand->ReplyMessageSize = PtrIoctl->ReplyMessageLength;

    if (PtrIoctl->Size < sizeof(QEVLIB2_IOCTL_REQUEST))
    {
        status = ZAM_STATUS_INSUFFICIENT_BUFFER;
    }
    else
    {
        ptrCommand->Header.AdapterNumber = ptrAdapter->Header.AdapterNumber;
        ptrCommand->Header.PortNumber = 0;
        ptrCommand->Timeout = PtrIoctl->Parameters.MaxIoTimeout != 0
                                  ? PtrIoctl->Parameters.MaxIoTimeout
                                  : QEVLIB2_DEFAULT_IO_TIMEOUT;
        if (PtrIoctl->RequestDataBufferLength != 0)
        {
            ptrCommand->RequestDataAddress = UserAddress(PtrIoctl->PtrRequestDataBuffer);
            ptrCommand->RequestDataSize = PtrIoctl->RequestDataBufferLength;
        }
        if (PtrIoctl->ReplyDataBufferLength != 0)
        {
            ptrCommand->ReplyDataAddress = UserAddress(PtrIoctl->PtrReplyDataBuffer);
            ptrCommand->ReplyDataSize = PtrIoctl->ReplyDataBufferLength;
        }
        if (PtrIoctl->RequestSenseBufferLength != 0)
        {
            ptrCommand->SenseAddress = UserAddress(PtrIoctl->PtrRequestSenseBuffer);
            ptrCommand->SenseSize = PtrIoctl->RequestSenseBufferLength;
        }

        /* The driver fills only what the firmware and the device return;
         * clear the data-in buffer so that nothing is later read from
         * memory that no reply filled. The reply buffer is filled with a
         * mark first, so that a reply the driver never wrote, or wrote only
         * in part, shows (CheckReplyWritten); it is cleared after. The
         * sense buffer is left as the caller holds it: the SCSI retry rule
         * reads the sense an earlier attempt left when a later one returns
         * none. */
        if (PtrIoctl->PtrReplyMessage != NULL && PtrIoctl->ReplyMessageLength != 0)
            memset(PtrIoctl->PtrReplyMessage, QEVLIB2_REPLY_MARK, PtrIoctl->ReplyMessageLength);
        if (PtrIoctl->PtrReplyDataBuffer != NULL && PtrIoctl->ReplyDataBufferLength != 0)
            memset(PtrIoctl->PtrReplyDataBuffer, 0, PtrIoctl->ReplyDataBufferLength);

        status = DoIoctlToAdapter(PtrLibraryExtension, &PtrIoctl->Handle, ptrCommand,
                                  (U32)sizeof(DRIVER_MPI_COMMAND), IOCTL_MPI_COMMAND);
        status = CheckReplyWritten(PtrIoctl, status);
    }

    Portable_QevLib2Free(PtrLibraryExtension, ptrRecordBytes);
    return status;
}

// Resets the whole request, so data buffers, sense buffer and timeout must be set after this call,
// not before. Left alone, they mean no data, no sense and the default timeout. The message and
// reply pointers are stored, not copied, and must outlive the request.
void PrepareMpiRequest(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl, QEVLIB2_HANDLE AdapterHandle,
                       PVOID PtrRequest, U32 RequestLength, PVOID PtrReply, U32 ReplyLength)
{
    memset(PtrIoctl, 0, sizeof(*PtrIoctl));
    PtrIoctl->Size = (U32)sizeof(*PtrIoctl);
    PtrIoctl->Handle = AdapterHandle;
    PtrIoctl->Command = QevLib2IoctlCommandMpiPassthrough;
    PtrIoctl->RequestMessageLength = RequestLength;
    PtrIoctl->PtrRequestMessage = PtrRequest;
    PtrIoctl->ReplyMessageLength = ReplyLength;
    PtrIoctl->PtrReplyMessage = PtrReply;
}

ZAM_STATUS StartIoctlRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl)
{
    if (PtrLibraryExtension == NULL || PtrIoctl == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    ZAM_STATUS status = LinuxDoIoctlRequest(PtrLibraryExtension, PtrIoctl);
    if (status != ZAM_STATUS_SUCCESS && status != ZAM_STATUS_ILLEGAL_REQUEST &&
        status != ZAM_STATUS_INSUFFICIENT_BUFFER && status != ZAM_STATUS_NO_MEMORY)
        PtrLibraryExtension->FailedRequests++;

    PtrIoctl->IocStatus.Size = (U32)sizeof(QEVLIB2_IOC_STATUS);
    PtrIoctl->IocStatus.Flags = 0;
    PtrIoctl->IocStatus.IocStatus = 0;
    PtrIoctl->IocStatus.IocLogInfo = 0;
    memset(&PtrLibraryExtension->LastIocStatus, 0, sizeof(PtrLibraryExtension->LastIocStatus));

    if (status != ZAM_STATUS_SUCCESS ||
        PtrIoctl->Command != QevLib2IoctlCommandMpiPassthrough ||
        PtrIoctl->ReplyMessageLength < QEVLIB2_MIN_REPLY_FOR_STATUS ||
        PtrIoctl->PtrReplyMessage == NULL)
        return status;

    MPI2_DEFAULT_REPLY reply;
    memcpy(&reply, PtrIoctl->PtrReplyMessage, sizeof(reply));
    if (reply.IOCStatus == 0)
        return status;

    PtrIoctl->IocStatus.Flags = QEVLIB2_IS_FLAGS_VI_IOC_STATUS_VALID;
    PtrIoctl->IocStatus.IocStatus = (U16)(reply.IOCStatus & MPI2_IOCSTATUS_MASK);
    /* A configuration page's statuses (0x0020 to 0x002F: no such page, ...)
     * and a SCSI command's (0x0040 to 0x004F: the device's own answer) are
     * answers; every other IOC status is a request that failed. */
    const U16 answered = PtrIoctl->IocStatus.IocStatus & 0xFFF0;
    if (answered != 0x0020 && answered != 0x0040)
        PtrLibraryExtension->FailedRequests++;
    if (reply.IOCStatus & MPI2_IOCSTATUS_FLAG_LOG_INFO_AVAILABLE)
    {
        PtrIoctl->IocStatus.Flags |= QEVLIB2_IS_FLAGS_VI_IOC_LOG_INFO_VALID;
        PtrIoctl->IocStatus.IocLogInfo = reply.IOCLogInfo;
    }

    PtrLibraryExtension->LastIocStatus = PtrIoctl->IocStatus;
    return status;
}

ZAM_STATUS QevLib2GetFailedRequestCount(PU32 PtrCount)
{
    PTR_LIBRARY_EXTENSION ext = gPtrLibraryExtension;
    if (ext == NULL || PtrCount == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    *PtrCount = ext->FailedRequests;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS QevLib2GetOpenFailure(PCHAR PtrNodePath, U32 NodePathLength, PU32 PtrSystemError)
{
    PTR_LIBRARY_EXTENSION ext = gPtrLibraryExtension;
    if (ext == NULL || PtrNodePath == NULL || NodePathLength == 0 || PtrSystemError == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    if (ext->OpenFailureNode[0] == '\0')
        return ZAM_STATUS_NO_MORE_ITEMS;
    const size_t length = strnlen(ext->OpenFailureNode, NodePathLength - 1);
    memcpy(PtrNodePath, ext->OpenFailureNode, length);
    PtrNodePath[length] = '\0';
    *PtrSystemError = (U32)ext->OpenFailureErrno;
    return ZAM_STATUS_SUCCESS;
}

// Public entry to StartIoctlRequest using the global state record; it fails until QevLib2Init has
// run.
ZAM_STATUS QevLib2MpiPassThrough(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl)
{
    if (gPtrLibraryExtension == NULL)
        return ZAM_STATUS_FAILED;
    return StartIoctlRequest(gPtrLibraryExtension, PtrIoctl);
}

ZAM_STATUS QevLib2PrepareMpiRequest(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl, QEVLIB2_HANDLE AdapterHandle,
                                    PVOID PtrRequest, U32 RequestLength, PVOID PtrReply, U32 ReplyLength,
                                    U32 MaxIoTimeout, U32 SglOffset)
{
    if (PtrIoctl == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;
    PrepareMpiRequest(PtrIoctl, AdapterHandle, PtrRequest, RequestLength, PtrReply, ReplyLength);
    PtrIoctl->Parameters.MaxIoTimeout = MaxIoTimeout;
    PtrIoctl->SglOffset = SglOffset;
    return ZAM_STATUS_SUCCESS;
}

// Translates between a bus/target pair and a firmware device handle by asking the driver. The
// caller marks the side it wants with the unknown values, and that side is overwritten on success;
// on failure all three values stay as they were.
ZAM_STATUS GetBusTargetDevHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 PU32 PtrBus,
                                 PU32 PtrTarget,
                                 PU16 PtrDevHandle)
{
    if (PtrBus == NULL || PtrTarget == NULL || PtrDevHandle == NULL)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    BOOLEAN busTargetUnknown = *PtrBus == DRIVER_MAPPING_UNKNOWN_BUS_TARGET &&
                               *PtrTarget == DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    BOOLEAN busTargetGiven = *PtrBus != DRIVER_MAPPING_UNKNOWN_BUS_TARGET &&
                             *PtrTarget != DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
    BOOLEAN handleUnknown = *PtrDevHandle == DRIVER_MAPPING_UNKNOWN_DEV_HANDLE;

    BOOLEAN learnBusTarget = busTargetUnknown && !handleUnknown;
    BOOLEAN learnHandle = busTargetGiven && handleUnknown;
    // Exactly one side must be unknown. Both known, both unknown, or a pair with only bus or only
    // target given, are refused before the driver is asked.
    if (!learnBusTarget && !learnHandle)
        return ZAM_STATUS_ILLEGAL_REQUEST;

    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    ZAM_STATUS status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    DRIVER_BUS_TARGET_MAPPING mapping;
    memset(&mapping, 0, sizeof(mapping));
    mapping.Header.AdapterNumber = ptrAdapter->Header.AdapterNumber;
    mapping.Header.PortNumber = 0;
    mapping.Header.RecordSize = (U32)sizeof(mapping);
    mapping.TargetId = *PtrTarget;
    mapping.Bus = *PtrBus;
    mapping.DevHandle = *PtrDevHandle;

    status = DoIoctlToAdapter(PtrLibraryExtension, PtrAdapterHandle, &mapping,
                              (U32)sizeof(mapping), IOCTL_BUS_TARGET_MAPPING);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    // Only the requested side is copied back; the caller's own input is not replaced by what the
    // record now holds.
    if (learnBusTarget)
    {
        *PtrBus = mapping.Bus;
        *PtrTarget = mapping.TargetId;
    }
    else
    {
        *PtrDevHandle = mapping.DevHandle;
    }
    return ZAM_STATUS_SUCCESS;
}

// Sleeps for at least the given time unless nanosleep fails for a reason other than a signal. For
// example, 2500000 becomes 2 seconds and 500000000 nanoseconds; the remainder stays below one
// second, as nanosleep requires.
void dpDelay(U32 Microseconds)
{
    struct timespec remaining;
    remaining.tv_sec = (time_t)(Microseconds / 1000000u);
    remaining.tv_nsec = (long)(Microseconds % 1000000u) * 1000L;
    // An interrupted sleep writes the time left into the same structure, so the next round
    // continues instead of starting over.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}
