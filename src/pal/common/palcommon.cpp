/*
 * Platform-independent part of the platform layer: sorting, and the
 * forwarders that pass command-layer requests to the controller library
 * and return its status unchanged.
 */
#include <stdlib.h>

#include "mytypes.h"
#include "palutil.h"
#include "palmpi.h"

// Sorts in place. num counts elements and width is the size of one in bytes; compare follows the
// qsort convention of a negative, zero or positive result.
void PalQSort(void *base, U32 num, U32 width, PAL_COMPARE_FUNCTION compare)
{
    /* Fewer than two elements are sorted already; base may then be null. */
    if (base == NULL || compare == NULL || num < 2 || width == 0)
    {
        // Returns without a report, so a missing compare function leaves the array in its old
        // order and the caller is not told.
        return;
    }

    // qsort is not stable: elements that compare equal may end in either order. A caller that
    // needs a fixed order must break ties inside compare.
    qsort(base, num, width, compare);
}

// Reports on the library's last request, so call it straight after the one that failed, before
// another request replaces the status.
ZAM_STATUS PalMpiGetLastError(PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    return QevLib2GetLastError(PtrIocStatus);
}

ZAM_STATUS PalMpiMpiPassThrough(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl)
{
    return QevLib2MpiPassThrough(PtrIoctl);
}

ZAM_STATUS PalMpiPrepareMpiRequest(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl, QEVLIB2_HANDLE AdapterHandle,
                                   PVOID PtrRequest, U32 RequestLength, PVOID PtrReply, U32 ReplyLength,
                                   U32 MaxIoTimeout, U32 SglOffset)
{
    return QevLib2PrepareMpiRequest(PtrIoctl, AdapterHandle, PtrRequest, RequestLength, PtrReply, ReplyLength,
                                    MaxIoTimeout, SglOffset);
}

// Arguments go through in the same order. The length travels by pointer, so pass a variable that
// can be written and set it again before each call instead of reusing the old value.
ZAM_STATUS PalMpiConfigGetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    return QevLib2ConfigGetPage(PtrAdapterHandle, PageAddress, PageType, PageNumber,
                                ExtPageType, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

// Has the same parameter list as PalMpiConfigGetPage, so the compiler will not notice if the two
// are mixed up. Check the function name as well as the arguments.
ZAM_STATUS PalMpiConfigSetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    return QevLib2ConfigSetPage(PtrAdapterHandle, PageAddress, PageType, PageNumber,
                                ExtPageType, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS PalMpiGetDeviceCount(PTR_QEVLIB2_HANDLE PtrHandle, PU32 PtrDeviceCount)
{
    return QevLib2GetDeviceCount(PtrHandle, PtrDeviceCount);
}

// Adds PAL_DISCOVERY_FLAGS, which callers neither see nor choose. The assertion at the end of this
// module pins their value.
ZAM_STATUS PalMpiGetAdapterCount(PU32 ptrAdapterCount)
{
    return QevLib2GetAdapterCount(ptrAdapterCount, PAL_DISCOVERY_FLAGS);
}

ZAM_STATUS PalMpiGetAdapterInfo(U32 AdapterIndex, PTR_QEVLIB2_HANDLE PtrHandle,
                                PTR_QEVLIB2_ADAPTER_INFO PtrAdapterInfo, PU32 PtrAdapterInfoSize)
{
    return QevLib2GetAdapterInfo(AdapterIndex, PtrHandle, PtrAdapterInfo, PtrAdapterInfoSize);
}

ZAM_STATUS PalMpiGetIocFacts(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PTR_MPI2_IOC_FACTS_REPLY PtrIocFactsReply,
                             PU32 PtrIocFactsLength, PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    return QevLib2GetIocFacts(PtrAdapterHandle, PtrIocFactsReply, PtrIocFactsLength, PtrIocStatus);
}

// The order changes on the way: the adapter handle comes first here, while the library wants the
// device index first. PtrAdapterHandle and PtrHandle have one type, so swapping them would still
// compile.
ZAM_STATUS PalMpiGetDeviceInfo(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 DeviceIndex,
                               PTR_QEVLIB2_HANDLE PtrHandle, PTR_QEVLIB2_DEVICE_INFO PtrDeviceInfo,
                               PU32 PtrDeviceInfoSize)
{
    return QevLib2GetDeviceInfo(DeviceIndex, PtrAdapterHandle, PtrHandle, PtrDeviceInfo, PtrDeviceInfoSize);
}

ZAM_STATUS PalMpiGetRaidVolumeCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidVolumeCount)
{
    return QevLib2GetRaidVolumeCount(PtrAdapterHandle, PtrRaidVolumeCount);
}

// The volume handle comes first and the adapter handle third, both of one type, so a swap goes
// unnoticed by the compiler. UseVolumeIndex is passed on as given, next to the index it concerns.
ZAM_STATUS PalMpiGetRaidVolumeInfo(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, U32 RaidVolumeIndex,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle, BOOLEAN UseVolumeIndex,
                                   PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo,
                                   PU32 PtrRaidVolumeInfoSize)
{
    return QevLib2GetRaidVolumeInfo(PtrRaidVolumeHandle, RaidVolumeIndex, PtrAdapterHandle, UseVolumeIndex,
                                    PtrRaidVolumeInfo, PtrRaidVolumeInfoSize);
}

// Counts by volume, not by adapter: to cover a whole controller, a caller has to go through its
// volumes.
ZAM_STATUS PalMpiGetRaidPhysDiskCount(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU32 PtrRaidPhysDiskCount)
{
    return QevLib2GetRaidPhysDiskCount(PtrRaidVolumeHandle, PtrRaidPhysDiskCount);
}

// Parallel to PalMpiGetRaidVolumeInfo one level down: the third argument is the volume's handle
// here, not the adapter's.
ZAM_STATUS PalMpiGetRaidPhysDiskInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U32 RaidPhysDiskIndex,
                                     PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, BOOLEAN UsePhysDiskIndex,
                                     PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                     PU32 PtrRaidPhysDiskInfoSize)
{
    return QevLib2GetRaidPhysDiskInfo(PtrRaidPhysDiskHandle, RaidPhysDiskIndex, PtrRaidVolumeHandle,
                                      UsePhysDiskIndex, PtrRaidPhysDiskInfo, PtrRaidPhysDiskInfoSize);
}

// Takes the adapter handle, because hot spares are counted for the controller and not for one
// volume.
ZAM_STATUS PalMpiGetRaidHotSpareCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidHotSpareCount)
{
    return QevLib2GetRaidHotSpareCount(PtrAdapterHandle, PtrRaidHotSpareCount);
}

// Fills the same record type as PalMpiGetRaidPhysDiskInfo, but the third argument is the adapter
// handle. Both handles share one type, so passing a volume's handle by mistake would compile.
ZAM_STATUS PalMpiGetRaidHotSpareInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U32 HotSpareIndex,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle, BOOLEAN UseHotSpareIndex,
                                     PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                     PU32 PtrRaidPhysDiskInfoSize)
{
    return QevLib2GetRaidHotSpareInfo(PtrRaidPhysDiskHandle, HotSpareIndex, PtrAdapterHandle, UseHotSpareIndex,
                                      PtrRaidPhysDiskInfo, PtrRaidPhysDiskInfoSize);
}

// ClearLbaZero is handed on untouched and nothing here asks for confirmation; any prompt has to
// come before this call.
ZAM_STATUS PalMpiDeleteRaidVolume(PTR_QEVLIB2_HANDLE PtrVolumeHandle, BOOLEAN ClearLbaZero)
{
    return QevLib2DeleteRaidVolume(PtrVolumeHandle, ClearLbaZero);
}

// The function data is an untyped pointer, so the compiler cannot check that it fits RaidFunction.
// The caller must keep the function, the data and the size in step.
ZAM_STATUS PalMpiStartRaidFunction(PTR_QEVLIB2_HANDLE PtrVolumeHandle, QEVLIB2_RAID_FUNCTION_TYPE RaidFunction,
                                   QEVLIB2_RAID_FUNCTION_FLAGS RaidFunctionFlags, PVOID PtrRaidFunctionData,
                                   U32 RaidFunctionDataSize)
{
    return QevLib2StartRaidFunction(PtrVolumeHandle, RaidFunction, RaidFunctionFlags, PtrRaidFunctionData,
                                    RaidFunctionDataSize);
}

// The action is a U8 widened to the library's U32, so values from 0 to 255 arrive unchanged and a
// larger one would already be cut at the call.
ZAM_STATUS PalMpiPhysDiskSetOfflineOnline(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U8 action)
{
    return QevLib2PhysDiskSetOfflineOnline(PtrRaidPhysDiskHandle, (U32)action);
}

// Goes to the library's create call despite the different verb. The command status is passed as a
// pointer beside the returned status, so a caller has two results to look at.
ZAM_STATUS PalMpiAddHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                             PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus, BOOLEAN CommitAction)
{
    return QevLib2CreateHotSpare(PtrDeviceHandle, PtrRaidCommandStatus, CommitAction);
}

// Unlike adding a spare, this takes neither a command status nor a commit flag; the returned
// status is all the caller gets.
ZAM_STATUS PalMpiDeleteHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle)
{
    return QevLib2DeleteHotSpare(PtrDeviceHandle);
}

// Request and reply are separate structures, both owned by the caller.
ZAM_STATUS PalMpiCheckRaidCompatibility(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                        PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST PtrRaidCompatRequest,
                                        PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrRaidCompatReply)
{
    return QevLib2CheckRaidCompatibility(PtrAdapterHandle, PtrRaidCompatRequest, PtrRaidCompatReply);
}

// PPtrDeviceHandleList is not read, so its content has no effect and null is as good as a list.
// The library works from the adapter handle, the volume handle and the request.
ZAM_STATUS PalMpiCreateRaidVolume(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  PTR_QEVLIB2_HANDLE *PPtrDeviceHandleList,
                                  PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                  PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRaidCreateRequest)
{
    (void)PPtrDeviceHandleList;
    return QevLib2CreateRaidVolume(PtrAdapterHandle, PtrRaidVolumeHandle, PtrRaidCreateRequest);
}

// Checked at compile time: changing the flags in their header stops the build here until this
// value is changed as well, so discovery cannot shift by accident.
static_assert(PAL_DISCOVERY_FLAGS == 0x84000202u, "the command layer's discovery flags");
