/*
 * Enclosure:Bay designations and the global device lists they are
 * resolved against: all devices, the members of enabled volumes, and the
 * global hot spares. Each lookup rebuilds its list from the library first.
 */
#ifndef SASENCL_H
#define SASENCL_H

#include "mytypes.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "keldru.h"

/* Sizes gHotSpareInfoList, so the list has slots 0 and 1 and no room for a third spare. Raising it
   grows the array in each module that includes this header. */
#define MAX_GLOBAL_HOTSPARES  2
#define MAX_ENCLOSURE_TEXT    255

#define MSG_ERR_SASENCL_0001 "%s: Only Enclosure:Bay option type supported\n"
/* Takes two strings; the second is the disk designation, echoed between quotes. */
#define MSG_ERR_SASENCL_0002 "%s: Invalid Encl:Bay value specified for disk : \"%s\"!\n"

/* The device and member lists grow to hold every entry the library
 * reports, MAX_SAS_TARGETS entries at first; the hot-spare list holds the
 * firmware's limit. */
extern PTR_QEVLIB2_DEVICE_INFO        *gDeviceInfoList;
extern U32                             gDeviceCount;
extern PTR_QEVLIB2_RAID_PHYSDISK_INFO *gPhysDiskInfoList;
extern U32                             gPhysDiskCount;
/* Same record type as gPhysDiskInfoList, but a far shorter array: 2 slots against 512. An index
   valid for one list can be out of range for the other. */
extern PTR_QEVLIB2_RAID_PHYSDISK_INFO  gHotSpareInfoList[MAX_GLOBAL_HOTSPARES];
extern U32                             gHotSpareCount;

U32 GetEnclBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *CmdArg, BOOLEAN optionTypeBay,
                  U32 *Encl, U32 *Bay);

/* The caller supplies the record and its size. As the list is rebuilt first, do not keep a pointer
   taken from gDeviceInfoList across this call. */
U32 GetDeviceInfoFromEncBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg,
                               PTR_QEVLIB2_DEVICE_INFO ptrDeviceInfo, U32 deviceInfoSize);
U32 GetPhysDiskInfoFromEncBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg,
                                 PTR_QEVLIB2_RAID_PHYSDISK_INFO ptrPhysDiskInfo, U32 physDiskInfoSize);
/* Here deviceInfoSize goes with a physical disk record, not a device record. */
U32 GetHotSpareInfoFromEncBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg,
                                 PTR_QEVLIB2_RAID_PHYSDISK_INFO ptrPhysDiskInfo, U32 deviceInfoSize);

U32 PopulateDeviceInfoList(CONTROLLER_INFO *PtrControllerInfo);
U32 PopulatePhysDiskInfoList(CONTROLLER_INFO *PtrControllerInfo);
U32 PopulateHotSpareInfoList(CONTROLLER_INFO *PtrControllerInfo);

void FreeDeviceInfoList(void);
void FreeHotSpareInfoList(void);
void FreePhysDiskInfoList(void);
void FreeGlobalDeviceLists(void);

#endif /* SASENCL_H */
