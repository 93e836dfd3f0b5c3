/*
 * The walk over the devices the library knows on a controller, by index.
 *
 *     caller                 count   read fails    devices yielded                   cap (yielded)
 *     DISPLAY                fails   passes over   host devices                      512 (MAX_SAS_TARGETS)
 *     Enclosure:Bay devices  fails   fails         all                               -
 *     keldru-report          fails   passes over   not volumes                       -
 *
 * The caller owns the record; the walk zeroes it before reading into it.
 */
#ifndef DEVICEWALK_H
#define DEVICEWALK_H

#include "mytypes.h"
#include "QevLib2.h"
#include "Walk.h"

/* Which devices a walk yields. */
typedef enum _DEVICE_WALK_YIELDS
{
    DeviceWalkAllDevices  = 0,
    DeviceWalkNotVolumes  = 1,   /* not the host's device of a volume (SystemDeviceInfo.RaidVolumeHandle 0) */
    DeviceWalkHostDevices = 2    /* not a volume, and of a device type the host knows
                                    (SystemDeviceInfo.DeviceType not QevLib2DeviceTypeUnknown) */
} DEVICE_WALK_YIELDS;

typedef struct _DEVICE_WALK_POLICY
{
    WALK_READ_FAILURE OnCountFailure;
    WALK_READ_FAILURE OnReadFailure;
    DEVICE_WALK_YIELDS Yields;
    U32 Cap;                       /* devices yielded; WALK_NO_CAP */
} DEVICE_WALK_POLICY;

typedef struct _DEVICE_WALK
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle;
    const DEVICE_WALK_POLICY *PtrPolicy;
    WALK_STEPS Devices;
} DEVICE_WALK;

/* Reads the device count and sets the walk before the first device;
 * FAILURE when the count cannot be read and the policy fails the walk. */
U32 StartDeviceWalk(DEVICE_WALK *PtrWalk, PTR_QEVLIB2_HANDLE PtrAdapterHandle, const DEVICE_WALK_POLICY *PtrPolicy);

/* The next device the policy yields, read into *PtrDevice. */
WALK_STATUS NextDevice(DEVICE_WALK *PtrWalk, PTR_QEVLIB2_DEVICE_INFO PtrDevice);

#endif /* DEVICEWALK_H */
