/*
 * Forwarders through which the command layer reaches the controller
 * library QevLib2. Each returns the library's status unchanged.
 */
#ifndef PALMPI_H
#define PALMPI_H

#include "mytypes.h"
#include "QevLib2.h"
#include "mpi2_ioc.h"

/* TRUE exactly when the library's state could be set up. */
BOOLEAN PalInit(void);

/* Releases what the command layer kept for the whole run; returns TRUE. */
BOOLEAN PalExit(void);

ZAM_STATUS PalMpiGetLastError(PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

ZAM_STATUS PalMpiMpiPassThrough(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl);

/* The library's builder of a passthrough record (QevLib2PrepareMpiRequest). */
ZAM_STATUS PalMpiPrepareMpiRequest(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl, QEVLIB2_HANDLE AdapterHandle,
                                   PVOID PtrRequest, U32 RequestLength, PVOID PtrReply, U32 ReplyLength,
                                   U32 MaxIoTimeout, U32 SglOffset);

/* Page type, number and extended type are 8-bit values widened without
 * sign. */
ZAM_STATUS PalMpiConfigGetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength);
ZAM_STATUS PalMpiConfigSetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength);

ZAM_STATUS PalMpiGetDeviceCount(PTR_QEVLIB2_HANDLE PtrHandle, PU32 PtrDeviceCount);

/* Discovers the adapters on the run's first call, under the flags of this
 * command layer: the SAS3 family only. */
#define PAL_DISCOVERY_FLAGS \
    (QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_SAS3 | \
     QEVLIB2_DISC_FLAG_WINPE_SCAN | QEVLIB2_DISC_FLAG_EXCLUDE_NO_CLASS_DEVS)
ZAM_STATUS PalMpiGetAdapterCount(PU32 ptrAdapterCount);

ZAM_STATUS PalMpiGetAdapterInfo(U32 AdapterIndex, PTR_QEVLIB2_HANDLE PtrHandle,
                                PTR_QEVLIB2_ADAPTER_INFO PtrAdapterInfo, PU32 PtrAdapterInfoSize);

ZAM_STATUS PalMpiGetIocFacts(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PTR_MPI2_IOC_FACTS_REPLY PtrIocFactsReply,
                             PU32 PtrIocFactsLength, PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

/* The adapter handle comes first here; the library takes the index first. */
ZAM_STATUS PalMpiGetDeviceInfo(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 DeviceIndex,
                               PTR_QEVLIB2_HANDLE PtrHandle, PTR_QEVLIB2_DEVICE_INFO PtrDeviceInfo,
                               PU32 PtrDeviceInfoSize);

ZAM_STATUS PalMpiGetRaidVolumeCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidVolumeCount);
ZAM_STATUS PalMpiGetRaidVolumeInfo(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, U32 RaidVolumeIndex,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle, BOOLEAN UseVolumeIndex,
                                   PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo,
                                   PU32 PtrRaidVolumeInfoSize);
ZAM_STATUS PalMpiGetRaidPhysDiskCount(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU32 PtrRaidPhysDiskCount);
ZAM_STATUS PalMpiGetRaidPhysDiskInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U32 RaidPhysDiskIndex,
                                     PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, BOOLEAN UsePhysDiskIndex,
                                     PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                     PU32 PtrRaidPhysDiskInfoSize);
ZAM_STATUS PalMpiGetRaidHotSpareCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidHotSpareCount);
ZAM_STATUS PalMpiGetRaidHotSpareInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U32 HotSpareIndex,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle, BOOLEAN UseHotSpareIndex,
                                     PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                     PU32 PtrRaidPhysDiskInfoSize);

/* RAID actions. The action code is an 8-bit value widened without sign;
 * PalMpiAddHotSpare is the library's QevLib2CreateHotSpare. */
ZAM_STATUS PalMpiDeleteRaidVolume(PTR_QEVLIB2_HANDLE PtrVolumeHandle, BOOLEAN ClearLbaZero);
ZAM_STATUS PalMpiStartRaidFunction(PTR_QEVLIB2_HANDLE PtrVolumeHandle, QEVLIB2_RAID_FUNCTION_TYPE RaidFunction,
                                   QEVLIB2_RAID_FUNCTION_FLAGS RaidFunctionFlags, PVOID PtrRaidFunctionData,
                                   U32 RaidFunctionDataSize);
ZAM_STATUS PalMpiPhysDiskSetOfflineOnline(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U8 action);
ZAM_STATUS PalMpiAddHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                             PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus, BOOLEAN CommitAction);
ZAM_STATUS PalMpiDeleteHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle);

ZAM_STATUS PalMpiCheckRaidCompatibility(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                        PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST PtrRaidCompatRequest,
                                        PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrRaidCompatReply);

/* The device-handle list is not passed on: the member disks travel in the
 * request's PhysDisk elements. */
ZAM_STATUS PalMpiCreateRaidVolume(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  PTR_QEVLIB2_HANDLE *PPtrDeviceHandleList,
                                  PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                  PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRaidCreateRequest);

#endif /* PALMPI_H */
