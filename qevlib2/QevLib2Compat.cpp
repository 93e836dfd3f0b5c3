/*
 * QevLib2 firmware compatibility query: asks the RAID firmware whether a
 * candidate disk may join a source disk or volume, or for the source's own
 * attributes (protocol, medium, sector size, protection information).
 */
#include "QevLib2Discovery.h"
#include "QevLib2RaidAction.h"
#include "mpi2_raid.h"

#include <string.h>

/* The device handle of a source: a disk of the adapter (a device of disk
 * type or a RAID physical disk) or one of its volumes. */
static ZAM_STATUS ResolveCompatibilitySource(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                             PTR_QEVLIB2_HANDLE PtrSourceHandle,
                                             PU16 PtrDevHandle,
                                             PU32 PtrFlags)
{
    // A disk of this adapter is settled here. The flags stay as the caller set them, which tells
    // the firmware that the source is not a volume.
    ZAM_STATUS Status = ValidateDeviceHandle(PtrLibraryExtension, PtrAdapterHandle, PtrSourceHandle, PtrDevHandle);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        return ZAM_STATUS_SUCCESS;
    }

    PTR_DEVICE_ENTRY PtrDeviceEntry = NULL;
    PTR_RAID_PHYS_DISK_ENTRY PtrPhysDiskEntry = NULL;
    // Neither lookup is given the adapter handle, so a hit means the handle is known but failed
    // the check above. Only the status counts; the entries found are not used. Without this step
    // such a handle would go on to the volume check and return that check's status instead.
    if (GetDeviceEntry(PtrLibraryExtension, PtrSourceHandle, &PtrDeviceEntry, NULL) == ZAM_STATUS_SUCCESS ||
        GetRaidPhysDiskEntry(PtrLibraryExtension, PtrSourceHandle, &PtrPhysDiskEntry, NULL, NULL) == ZAM_STATUS_SUCCESS)
    {
        /* A disk of another adapter, or a device that is not a disk. */
        return ZAM_STATUS_INVALID_HANDLE;
    }

    // Only a handle found neither as a device nor as a physical disk gets this far, so an unknown
    // handle returns whatever status the volume check gives.
    Status = ValidateVolumeHandle(PtrLibraryExtension, PtrAdapterHandle, PtrSourceHandle, PtrDevHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    *PtrFlags |= MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS CheckRaidCompatibility(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                  PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST PtrRaidCompatRequest,
                                  PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrRaidCompatReply)
{
    if (PtrRaidCompatRequest == NULL || PtrRaidCompatReply == NULL)
    {
        return ZAM_STATUS_FAILED;
    }
    // The entry itself is not used later. The lookup turns away an unknown adapter handle before
    // any other handle is resolved or a request is sent.
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    MPI2_RAID_COMPATIBILITY_INPUT_STRUCT Input;
    memset(&Input, 0, sizeof(Input));
    // The field is compared with exactly TRUE here and exactly FALSE further down, so callers must
    // store one of these two values.
    if (PtrRaidCompatRequest->ReportSourceInfo == TRUE)
    {
        Input.Flags = MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG;
    }

    U16 SourceDevHandle = 0;
    // Starting from Input.Flags keeps the report bit, because the helper only ORs the volume bit
    // into what it receives.
    U32 Flags = Input.Flags;
    Status = ResolveCompatibilitySource(PtrLibraryExtension, PtrAdapterHandle,
                                        PtrRaidCompatRequest->PtrSourceDeviceHandle, &SourceDevHandle, &Flags);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Input.SourceDevHandle = SourceDevHandle;
    Input.Flags = Flags;

    // A candidate is needed only for a real check. When source attributes are reported, its handle
    // is not looked at and the field stays 0 from the memset. A volume is not accepted as
    // candidate, since only the device check is tried.
    if (PtrRaidCompatRequest->ReportSourceInfo == FALSE)
    {
        U16 CandidateDevHandle = 0;
        Status = ValidateDeviceHandle(PtrLibraryExtension, PtrAdapterHandle,
                                      PtrRaidCompatRequest->PtrCandidateDeviceHandle, &CandidateDevHandle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        Input.CandidateDevHandle = CandidateDevHandle;
    }

    MPI2_RAID_COMPATIBILITY_RESULT_STRUCT Result;
    // Result is passed below without a length, so its size has to match the fixed action data
    // length exactly.
    static_assert(sizeof(Result) == QEVLIB2_RAID_ACTION_DATA_LENGTH, "result fills the action data");
    memset(&Result, 0, sizeof(Result));
    U32 InputLength = sizeof(Input);
    Status = SendRaidActionRequest(PtrLibraryExtension, PtrAdapterHandle, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0,
                                   &Result, &Input, &InputLength);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // The reply is written only after the action succeeded; on an error return the caller's
    // structure is unchanged.
    PtrRaidCompatReply->State = Result.State;
    PtrRaidCompatReply->GenericAttributes = Result.GenericAttributes;
    PtrRaidCompatReply->OEMSpecificAttributes = Result.OEMSpecificAttributes;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS QevLib2CheckRaidCompatibility(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                         PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST PtrRaidCompatRequest,
                                         PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrRaidCompatReply)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return CheckRaidCompatibility(gPtrLibraryExtension, PtrAdapterHandle, PtrRaidCompatRequest, PtrRaidCompatReply);
}
