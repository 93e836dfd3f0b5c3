/*
 * The walk over the devices; see DeviceWalk.h.
 */
#include "DeviceWalk.h"

#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Steps through a controller's devices by index and hands back those the policy selects, one per
// call. The start reads the count, and each later call goes on from the saved steps. The walk
// keeps the policy's address, so the policy must outlive it.
U32 StartDeviceWalk(DEVICE_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const DEVICE_WALK_POLICY *PtrPolicy)
{
    PtrWalk->PtrAdapterHandle = PtrAdapterHandle;
    PtrWalk->PtrPolicy = PtrPolicy;
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetDeviceCount(PtrAdapterHandle, &count);
    return StartCountedWalkSteps(&PtrWalk->Devices, status, count, PtrPolicy->OnCountFailure, "device");
}

static BOOLEAN Yielded(DEVICE_WALK_YIELDS Yields, const QEVLIB2_DEVICE_INFO *PtrDevice)
{
    if (Yields == DeviceWalkAllDevices)
    {
        return TRUE;
    }
    if (PtrDevice->SystemDeviceInfo.RaidVolumeHandle != 0)
    {
        return FALSE;
    }
    return (Yields == DeviceWalkNotVolumes || PtrDevice->SystemDeviceInfo.DeviceType != QevLib2DeviceTypeUnknown)
               ? TRUE : FALSE;
}

WALK_STATUS NextDevice(DEVICE_WALK *PtrWalk, PTR_QEVLIB2_DEVICE_INFO PtrDevice)
{
    const DEVICE_WALK_POLICY *policy = PtrWalk->PtrPolicy;
    WALK_STEPS *steps = &PtrWalk->Devices;
    while (NextWalkStep(steps, policy->Cap))
    {
        U32 size = (U32)sizeof(QEVLIB2_DEVICE_INFO);
        // Record and size are set afresh for each index, so nothing of a skipped device carries
        // over into the next read.
        PalMemSet(PtrDevice, 0, size);
        ZAM_STATUS status = PalMpiGetDeviceInfo(PtrWalk->PtrAdapterHandle, steps->Index, 0, PtrDevice, &size);
        if (status != ZAM_STATUS_SUCCESS)
        {
            WALK_STATUS answer = FailedWalkStep(steps, status, policy->OnReadFailure, FALSE, "device");
            // WalkEntry here means the failure is passed over; any other answer ends the call.
            if (answer != WalkEntry)
            {
                return answer;
            }
            continue;
        }
        if (Yielded(policy->Yields, PtrDevice))
        {
            // Counts only devices handed back; skipped and unreadable ones are left out.
            steps->Yielded++;
            return WalkEntry;
        }
    }
    return steps->Ended;
}
