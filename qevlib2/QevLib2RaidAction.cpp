/*
 * QevLib2 RAID action request: addressing, sending and judging one MPI
 * RAID action.
 */
#include "QevLib2RaidAction.h"
#include "QevLib2Transport.h"

#include "mpi2.h"
#include "mpi2_raid.h"

#include <string.h>

/* Size of the buffer the reply is received into; the reply itself is
 * shorter. */
#define QEVLIB2_RAID_ACTION_REPLY_BUFFER_LENGTH  64u

// Sends one RAID action to the adapter's firmware and turns the reply into a status. The action
// code picks a row in a table, and the row's target decides how the caller's handle is resolved:
// to a volume's device handle, to a disk's number, or straight to the adapter. The owning adapter
// then receives the request, with an optional data buffer, and the reply is judged before its
// action data is handed back. An action without a row is refused before anything is looked up or
// sent.
static_assert(sizeof(MPI2_RAID_ACTION_REPLY_DATA) == QEVLIB2_RAID_ACTION_DATA_LENGTH,
              "RAID action reply data length");
// The reply is copied out of the fixed buffer by its full size, so a larger reply type would read
// past the buffer.
static_assert(sizeof(MPI2_RAID_ACTION_REPLY) <= QEVLIB2_RAID_ACTION_REPLY_BUFFER_LENGTH,
              "RAID action reply fits its buffer");

/* Which object an action is addressed to. */
typedef enum _RAID_ACTION_TARGET
{
    RaidActionTargetAdapter,
    RaidActionTargetVolume,
    RaidActionTargetPhysDisk
} RAID_ACTION_TARGET;

typedef struct _RAID_ACTION_ADDRESSING
{
    U8 Action;
    RAID_ACTION_TARGET Target;
} RAID_ACTION_ADDRESSING;

/* The actions the library sends, each with the kind of handle it takes.
 * A volume action carries the volume's device handle, a disk action the
 * disk's number, an adapter action neither. */
static const RAID_ACTION_ADDRESSING gRaidActionAddressing[] = {
    { MPI2_RAID_ACTION_INDICATOR_STRUCT,    RaidActionTargetVolume },
    { MPI2_RAID_ACTION_CREATE_VOLUME,       RaidActionTargetAdapter },
    { MPI2_RAID_ACTION_DELETE_VOLUME,       RaidActionTargetVolume },
    { MPI2_RAID_ACTION_PHYSDISK_OFFLINE,    RaidActionTargetPhysDisk },
    { MPI2_RAID_ACTION_PHYSDISK_ONLINE,     RaidActionTargetPhysDisk },
    { MPI2_RAID_ACTION_FAIL_PHYSDISK,       RaidActionTargetPhysDisk },
    { MPI2_RAID_ACTION_ACTIVATE_VOLUME,     RaidActionTargetVolume },
    { MPI2_RAID_ACTION_CREATE_HOT_SPARE,    RaidActionTargetAdapter },
    { MPI2_RAID_ACTION_DELETE_HOT_SPARE,    RaidActionTargetPhysDisk },
    { MPI2_RAID_ACTION_START_RAID_FUNCTION, RaidActionTargetVolume },
    { MPI2_RAID_ACTION_STOP_RAID_FUNCTION,  RaidActionTargetVolume },
    { MPI2_RAID_ACTION_COMPATIBILITY_CHECK, RaidActionTargetAdapter },
    { MPI2_RAID_ACTION_PRODUCT_SPECIFIC,    RaidActionTargetAdapter },
};

// Searches the table from the front; NULL means the library does not send that action, so a new
// action needs a row there first.
static const RAID_ACTION_ADDRESSING *FindRaidActionAddressing(U8 Action)
{
    for (size_t i = 0; i < sizeof(gRaidActionAddressing) / sizeof(gRaidActionAddressing[0]); i++)
    {
        if (gRaidActionAddressing[i].Action == Action)
            return &gRaidActionAddressing[i];
    }
    return NULL;
}

ZAM_STATUS SendRaidActionRequest(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 U8 Action,
                                 U32 ActionDataWord,
                                 PVOID PtrActionData,
                                 PVOID PtrDataBuffer,
                                 PU32 PtrDataLength)
{
    MPI2_RAID_ACTION_REQUEST request;
    memset(&request, 0, sizeof(request));

    const RAID_ACTION_ADDRESSING *ptrAddressing = FindRaidActionAddressing(Action);
    if (ptrAddressing == NULL)
        return ZAM_STATUS_UNKNOWN_RAID_ACTION;

    // A field the target does not use stays 0 in the request: a volume action carries disk number
    // 0, a disk action device handle 0.
    U16 volDevHandle = 0;
    U8 physDiskNum = 0;
    PTR_QEVLIB2_HANDLE ptrAdapterHandle = PtrHandle;
    ZAM_STATUS status;

    switch (ptrAddressing->Target)
    {
    case RaidActionTargetVolume:
    {
        PTR_RAID_VOLUME_ENTRY ptrVolume = NULL;
        PTR_ADAPTER_ENTRY ptrOwner = NULL;
        status = GetRaidVolumeEntry(PtrLibraryExtension, PtrHandle, &ptrVolume, &ptrOwner);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (ptrOwner == NULL)
            return ZAM_STATUS_INVALID_HANDLE;
        volDevHandle = ptrVolume->VolDevHandle;
        // Replaces the caller's handle, which names the volume, by that of the owning adapter,
        // since the request is issued to an adapter.
        ptrAdapterHandle = &ptrOwner->Header.Handle;
        break;
    }
    case RaidActionTargetPhysDisk:
    {
        PTR_RAID_PHYS_DISK_ENTRY ptrDisk = NULL;
        PTR_ADAPTER_ENTRY ptrOwner = NULL;
        status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrHandle, &ptrDisk, NULL, &ptrOwner);
        if (status != ZAM_STATUS_SUCCESS)
            return status;
        if (ptrOwner == NULL)
            return ZAM_STATUS_INVALID_HANDLE;
        physDiskNum = ptrDisk->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskNum;
        ptrAdapterHandle = &ptrOwner->Header.Handle;
        break;
    }
    case RaidActionTargetAdapter:
        break;
    }

    PTR_ADAPTER_ENTRY ptrAdapter = NULL;
    status = GetAdapterEntry(PtrLibraryExtension, ptrAdapterHandle, &ptrAdapter);
    if (status != ZAM_STATUS_SUCCESS)
        return status;

    // Allocated after all lookups, so their early returns have nothing to release; from here on a
    // single exit frees it.
    PU8 ptrReply = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE,
                                              QEVLIB2_RAID_ACTION_REPLY_BUFFER_LENGTH);
    if (ptrReply == NULL)
        return ZAM_STATUS_NO_MEMORY;

    QEVLIB2_IOCTL_REQUEST ioctlRequest;
    PrepareMpiRequest(&ioctlRequest, ptrAdapter->Header.Handle, &request, MPI2_RAID_ACTION_REQUEST_MSG_LENGTH,
                      ptrReply, QEVLIB2_RAID_ACTION_REPLY_BUFFER_LENGTH);
    // All three conditions are needed for data out; a buffer with no length or a length of 0 sends
    // the action without data.
    if (PtrDataBuffer != NULL && PtrDataLength != NULL && *PtrDataLength != 0)
    {
        ioctlRequest.RequestDataBufferLength = *PtrDataLength;
        ioctlRequest.PtrRequestDataBuffer = PtrDataBuffer;
    }
    ioctlRequest.Parameters.MaxIoTimeout = QEVLIB2_RAID_ACTION_IO_TIMEOUT;
    ioctlRequest.SglOffset = MPI2_RAID_ACTION_REQUEST_MSG_LENGTH;

    // The message is filled in after PrepareMpiRequest has been given its address, so all of it
    // must be in place before StartIoctlRequest.
    request.Action = Action;
    request.Function = MPI2_FUNCTION_RAID_ACTION;
    request.VolDevHandle = volDevHandle;
    request.PhysDiskNum = physDiskNum;
    request.ActionDataWord.Word = ActionDataWord;

    // Success here means only that the request was carried out as an ioctl; the firmware's verdict
    // is in the reply's IOCStatus. On a refusal PtrActionData is not written.
    status = StartIoctlRequest(PtrLibraryExtension, &ioctlRequest);
    if (status == ZAM_STATUS_SUCCESS)
    {
        MPI2_RAID_ACTION_REPLY reply;
        memcpy(&reply, ptrReply, sizeof(reply));
        /* Every bit counts, the log-information flag included. */
        if (reply.IOCStatus != 0)
            status = ZAM_STATUS_RAID_ACTION_FAILED;
        else if (PtrActionData != NULL)
            memcpy(PtrActionData, &reply.ActionData, QEVLIB2_RAID_ACTION_DATA_LENGTH);
    }

    Portable_QevLib2Free(PtrLibraryExtension, ptrReply);
    return status;
}
