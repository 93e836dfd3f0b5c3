/*
 * QevLib2 volume creation: checks a proposed volume, works out the largest
 * volume its disks allow, sends the CREATE_VOLUME action and enters the
 * new volume and its members into the RAID map.
 */
#include "QevLib2Internal.h"

ZAM_STATUS QevLib2CreateRaidVolume(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                   PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRaidCreateRequest)
{
    (void)PtrAdapterHandle;
    (void)PtrRaidVolumeHandle;
    (void)PtrRaidCreateRequest;
    /* Creation is not available yet. */
    return ZAM_STATUS_RAID_CREATE_FAILED;
}
