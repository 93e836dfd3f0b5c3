// The configuration pages the library reads: device discovery (SAS device
// and enclosure pages, the RAID configuration, volume and physical disk
// pages with their lengths, counts and element arrays), then every record
// the commands ask for.
#include "FuzzDriver.h"

// Asks for each count first, then reads records by index from 0 to count - 1. Results are dropped,
// since the aim is to run the readers. Driver answers are consumed in call order, so adding,
// removing or moving a call that issues requests changes what an existing input means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzAdapter *adapter = FuzzBegin(Data, Size);
    // If discovery fails, no record is read and the run goes straight to FuzzEnd.
    if (QevLib2ReDiscoverDevices(&adapter->Adapter) == ZAM_STATUS_SUCCESS)
    {
        U32 count = 0;
        if (QevLib2GetDeviceCount(&adapter->Adapter, &count) == ZAM_STATUS_SUCCESS)
        {
            for (U32 i = 0; i < count; i++)
            {
                QEVLIB2_DEVICE_INFO info;
                // Set afresh on each pass, because the call receives it by pointer.
                U32 size = sizeof(info);
                (void)QevLib2GetDeviceInfo(i, &adapter->Adapter, NULL, &info, &size);
            }
        }
        U32 volumes = 0;
        if (QevLib2GetRaidVolumeCount(&adapter->Adapter, &volumes) == ZAM_STATUS_SUCCESS)
        {
            for (U32 v = 0; v < volumes; v++)
            {
                QEVLIB2_RAID_VOLUME_INFO volume;
                U32 size = sizeof(volume);
                // A volume that cannot be read is passed over; the remaining volumes and the
                // spares are still tried.
                if (QevLib2GetRaidVolumeInfo(NULL, v, &adapter->Adapter, TRUE, &volume, &size) !=
                    ZAM_STATUS_SUCCESS)
                {
                    continue;
                }
                U32 members = 0;
                // The volume was chosen by index; its members are reached through the handle its
                // record returned.
                QEVLIB2_HANDLE handle = volume.Handle;
                if (QevLib2GetRaidPhysDiskCount(&handle, &members) != ZAM_STATUS_SUCCESS)
                {
                    continue;
                }
                for (U32 m = 0; m < members; m++)
                {
                    QEVLIB2_RAID_PHYSDISK_INFO member;
                    U32 memberSize = sizeof(member);
                    (void)QevLib2GetRaidPhysDiskInfo(NULL, m, &handle, TRUE, &member, &memberSize);
                }
            }
        }
        // Spares belong to the adapter, not to a volume, so they are read even when the volume
        // count fails.
        U32 spares = 0;
        if (QevLib2GetRaidHotSpareCount(&adapter->Adapter, &spares) == ZAM_STATUS_SUCCESS)
        {
            for (U32 s = 0; s < spares; s++)
            {
                QEVLIB2_RAID_PHYSDISK_INFO spare;
                U32 size = sizeof(spare);
                (void)QevLib2GetRaidHotSpareInfo(NULL, s, &adapter->Adapter, TRUE, &spare, &size);
            }
        }
    }
    FuzzEnd();
    return 0;
}
