/*
 * Enclosure:Bay resolution over the global device lists.
 */
#include "SasEncl.h"

#include "DeviceFacts.h"
#include "DeviceWalk.h"
#include "HotSpareWalk.h"
#include "VolumeWalk.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// The lists own their records: each entry points to its own allocation, released by the matching
// Free function. A Populate call starts by freeing its list, so a pointer taken from one is valid
// only until that list is next built or freed. The counts give the filled entries, not the room in
// the array.
PTR_QEVLIB2_DEVICE_INFO        *gDeviceInfoList;
U32                             gDeviceCount;
PTR_QEVLIB2_RAID_PHYSDISK_INFO *gPhysDiskInfoList;
U32                             gPhysDiskCount;
// Unlike the other two lists this is a fixed array, so it has no capacity variable and its array
// itself is never allocated or released.
PTR_QEVLIB2_RAID_PHYSDISK_INFO gHotSpareInfoList[MAX_GLOBAL_HOTSPARES];
U32                            gHotSpareCount;

/* Every element is an allocation of the record's full size. */
#define DEVICE_INFO_SIZE    ((U32)sizeof(QEVLIB2_DEVICE_INFO))
#define PHYSDISK_INFO_SIZE  ((U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO))
#define VOLUME_INFO_SIZE    ((U32)sizeof(QEVLIB2_RAID_VOLUME_INFO))

static BOOLEAN ContainsColon(const CHAR *text)
{
    for (const CHAR *p = text; *p != '\0'; p++)
    {
        if (*p == ':')
        {
            return TRUE;
        }
    }
    return FALSE;
}

// Takes text such as "2:5": the colon is found at index 1, "2" goes to Encl and "5" to Bay. Both
// outputs are set to 0 first, but a failure in the second conversion can leave Encl filled, so
// callers may use the values only after SUCCESS. Both failure paths print their own message.
U32 GetEnclBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *CmdArg, BOOLEAN optionTypeBay,
                  U32 *Encl, U32 *Bay)
{
    (void)PtrControllerInfo;
    *Encl = 0;
    *Bay = 0;

    if (optionTypeBay != TRUE)
    {
        PalPrintToConsole(MSG_ERR_SASENCL_0001, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    /* Split at the first colon; the bay part is everything after it. */
    U32 colon = 0;
    // The scan also stops at the terminator, so text without a colon leaves CmdArg[colon] at '\0'
    // and is refused by the check below.
    while (CmdArg[colon] != '\0' && CmdArg[colon] != ':')
    {
        colon++;
    }

    BOOLEAN valid = FALSE;
    // A colon at index 0, as in ":5", means an empty enclosure part and is refused. The upper
    // limit keeps the copied digits and their terminator inside enclosureText.
    if (CmdArg[colon] == ':' && colon > 0 && colon <= MAX_ENCLOSURE_TEXT)
    {
        CHAR enclosureText[MAX_ENCLOSURE_TEXT + 1];
        PalMemCpy(enclosureText, CmdArg, colon);
        enclosureText[colon] = '\0';
        const CHAR *bayText = CmdArg + colon + 1;

        if (PalStrtoU32(enclosureText, Encl) && PalStrtoU32(bayText, Bay))
        {
            /* A zero must be written with the digit 0 in the first place. */
            valid = TRUE;
            // For "0:3" the value is 0 and the first character is '0', so the text stays valid; a
            // conversion that gives 0 from any other first character is turned down.
            if (*Encl == 0 && CmdArg[0] != '0')
            {
                valid = FALSE;
            }
            if (*Bay == 0 && bayText[0] != '0')
            {
                valid = FALSE;
            }
        }
    }

    if (!valid)
    {
        PalPrintToConsole(MSG_ERR_SASENCL_0002, PROGRAM_NAME_ERR, CmdArg);
        return FAILURE;
    }
    return SUCCESS;
}

// Room in the two growing arrays, counted in entries. Each must go back to 0 whenever its array is
// released, or ListWithRoom would hand out the released array as having room.
static U32 gDeviceCapacity;
static U32 gPhysDiskCapacity;

/* The array of a growing list with room for one entry more: the array
 * itself while it has room, else a new one of twice the capacity
 * (MAX_SAS_TARGETS at first) that holds the entries, the old one
 * released. Null, the old array kept, when memory is short. */
static void *ListWithRoom(void *list, U32 count, U32 *capacity)
{
    if (count < *capacity)
    {
        return list;
    }
    U32 grown = (*capacity == 0) ? MAX_SAS_TARGETS : *capacity * 2;
    // The first test catches a doubling that wraps around 32 bits; the second keeps the byte size
    // computed below from wrapping. With 8-byte pointers the limit is 536870911 entries.
    if (grown <= *capacity || grown > 0xFFFFFFFFu / (U32)sizeof(void *))
    {
        return 0;
    }
    void *room = PalZeroAlloc(grown * (U32)sizeof(void *));
    if (room == 0)
    {
        return 0;
    }
    // On first use the list is null and count is 0, so there is nothing to copy. Only the pointers
    // move; the records stay where they are.
    if (count != 0)
    {
        PalMemCpy(room, list, count * (U32)sizeof(void *));
    }
    // The old array goes only after its entries are copied. From here the caller's pointer is
    // stale, so the caller must store the returned one before using the list.
    PalMemFree(list);
    *capacity = grown;
    return room;
}

void FreeDeviceInfoList(void)
{
    // The records have to go before the array that holds the only pointers to them.
    for (U32 i = 0; i < gDeviceCount; i++)
    {
        PalMemFree(gDeviceInfoList[i]);
    }
    PalMemFree(gDeviceInfoList);
    gDeviceInfoList = 0;
    gDeviceCapacity = 0;
    gDeviceCount = 0;
}

void FreeHotSpareInfoList(void)
{
    // Goes through the whole fixed array rather than the count, and clears each slot so that a
    // later call does not release the same record twice.
    for (U32 i = 0; i < MAX_GLOBAL_HOTSPARES; i++)
    {
        PalMemFree(gHotSpareInfoList[i]);
        gHotSpareInfoList[i] = 0;
    }
    gHotSpareCount = 0;
}

void FreePhysDiskInfoList(void)
{
    for (U32 i = 0; i < gPhysDiskCount; i++)
    {
        PalMemFree(gPhysDiskInfoList[i]);
    }
    PalMemFree(gPhysDiskInfoList);
    // Pointer, capacity and count are reset together, so the next build starts with a new array.
    gPhysDiskInfoList = 0;
    gPhysDiskCapacity = 0;
    gPhysDiskCount = 0;
}

void FreeGlobalDeviceLists(void)
{
    FreeDeviceInfoList();
    FreeHotSpareInfoList();
    FreePhysDiskInfoList();
}

/* The three lists' walks: every device, and the hot spares, any failed
 * read failing the build; the members of every enabled volume, a failed
 * read ending the list where it stands. The device and member lists take
 * every entry; the hot-spare list holds no more than its capacity. */
static const DEVICE_WALK_POLICY DeviceListWalk = {
    WalkReadFailsWalk, WalkReadFailsWalk, DeviceWalkAllDevices, WALK_NO_CAP };
static const HOT_SPARE_WALK_POLICY HotSpareListWalk = {
    WalkReadFailsWalk, WalkReadFailsWalk, FALSE, MAX_GLOBAL_HOTSPARES };
static const MEMBER_WALK_POLICY PhysDiskListMembers = {
    MembersCountedByLibrary, WalkReadEndsWalk, WalkReadEndsWalk };
static const VOLUME_WALK_POLICY PhysDiskListWalk = {
    WalkReadFailsWalk, WalkReadEndsWalk, WalkReadEndsWalk, VolumeWalkEnabledVolumes, FALSE, &PhysDiskListMembers };

// Returns FAILURE when the walk cannot start or one of its reads fails. Running out of memory
// instead gives SUCCESS with the entries gathered so far, so SUCCESS does not prove that the list
// is complete.
U32 PopulateDeviceInfoList(CONTROLLER_INFO *PtrControllerInfo)
{
    FreeDeviceInfoList();
    DEVICE_WALK walk;
    if (StartDeviceWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &DeviceListWalk) != SUCCESS)
    {
        return FAILURE;
    }
    for (;;)
    {
        // The record is allocated before the walk is asked, because NextDevice fills it in place.
        // The last one therefore never receives an entry and is released on the way out.
        PTR_QEVLIB2_DEVICE_INFO record = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc(DEVICE_INFO_SIZE);
        if (record == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the device list\n", PROGRAM_NAME_ERR);
            return SUCCESS;
        }
        WALK_STATUS step = NextDevice(&walk, record);
        // A null room stands for two cases: the walk gave no entry, or the array could not grow.
        // The return below tells them apart by step, and only WalkFailed becomes FAILURE.
        PTR_QEVLIB2_DEVICE_INFO *room =
            (step == WalkEntry) ? (PTR_QEVLIB2_DEVICE_INFO *)ListWithRoom(gDeviceInfoList, gDeviceCount,
                                                                          &gDeviceCapacity)
                                : 0;
        if (room == 0)
        {
            /* A list that cannot grow ends as a failed allocation does. */
            PalMemFree(record);
            return (step == WalkFailed) ? FAILURE : SUCCESS;
        }
        gDeviceInfoList = room;
        gDeviceInfoList[gDeviceCount++] = record;
    }
}

U32 PopulateHotSpareInfoList(CONTROLLER_INFO *PtrControllerInfo)
{
    FreeHotSpareInfoList();
    HOT_SPARE_WALK walk;
    if (StartHotSpareWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &HotSpareListWalk) != SUCCESS)
    {
        return FAILURE;
    }
    for (;;)
    {
        PTR_QEVLIB2_RAID_PHYSDISK_INFO record = (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(PHYSDISK_INFO_SIZE);
        if (record == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the hot spare list\n", PROGRAM_NAME_ERR);
            return SUCCESS;
        }
        WALK_STATUS step = NextHotSpare(&walk, record);
        if (step != WalkEntry)
        {
            PalMemFree(record);
            return (step == WalkFailed) ? FAILURE : SUCCESS;
        }
        // The loop checks no bound itself. The cap in HotSpareListWalk is the array's own size,
        // and the two must stay equal if either is changed.
        gHotSpareInfoList[gHotSpareCount++] = record;
    }
}

// Runs two nested walks over one walk state: NextVolume moves to a volume, then NextMember
// delivers that volume's members. Only a walk that cannot start gives FAILURE; later read errors
// and lack of memory end in SUCCESS with a shorter list.
U32 PopulatePhysDiskInfoList(CONTROLLER_INFO *PtrControllerInfo)
{
    FreePhysDiskInfoList();
    VOLUME_WALK walk;
    if (StartVolumeWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &PhysDiskListWalk) != SUCCESS)
    {
        return FAILURE;
    }
    // One volume record serves the whole walk as a buffer. It never enters a list, so every exit
    // after this point has to release it.
    PTR_QEVLIB2_RAID_VOLUME_INFO volume = (PTR_QEVLIB2_RAID_VOLUME_INFO)PalZeroAlloc(VOLUME_INFO_SIZE);
    if (volume == 0)
    {
        return SUCCESS;
    }
    while (NextVolume(&walk, volume) == WalkEntry)
    {
        for (;;)
        {
            PTR_QEVLIB2_RAID_PHYSDISK_INFO record =
                (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(PHYSDISK_INFO_SIZE);
            if (record == 0)
            {
                /* No list entry can be filled: the list ends here. */
                PalMemFree(volume);
                return SUCCESS;
            }
            // The end of the members and a failed member read both leave the inner loop here; the
            // next NextVolume call decides whether the walk goes on.
            if (NextMember(&walk, record) != WalkEntry)
            {
                PalMemFree(record);
                break;
            }
            PTR_QEVLIB2_RAID_PHYSDISK_INFO *room =
                (PTR_QEVLIB2_RAID_PHYSDISK_INFO *)ListWithRoom(gPhysDiskInfoList, gPhysDiskCount,
                                                               &gPhysDiskCapacity);
            if (room == 0)
            {
                // This record is not in the list yet, so FreePhysDiskInfoList would not reach it.
                // The members already listed are kept.
                PalMemFree(record);
                PalMemFree(volume);
                return SUCCESS;
            }
            gPhysDiskInfoList = room;
            gPhysDiskInfoList[gPhysDiskCount++] = record;
        }
    }
    PalMemFree(volume);
    return SUCCESS;
}

/* Parses the designation after the checks common to the three lookups. */
static U32 ParseForLookup(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg, U32 *encl, U32 *bay)
{
    // Checked ahead of GetEnclBayNum so that text without a colon gets the first message instead
    // of the second, which reports a malformed designation.
    if (!ContainsColon(arg))
    {
        PalPrintToConsole(MSG_ERR_SASENCL_0001, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    return GetEnclBayNum(PtrControllerInfo, arg, TRUE, encl, bay);
}

/* A device at no slot (DeviceHasLocation) is named by no designation,
 * "0:0" included. */
static BOOLEAN AtEnclosureBay(const QEVLIB2_DRIVER_DEVICE_INFO *info, U32 encl, U32 bay)
{
    return DeviceHasLocation(info) && info->EnclosureNum == (U16)encl && info->SlotNum == (U16)bay;
}

// Rebuilds the device list on every call and copies out the first match, so the caller's record
// outlives the next rebuild. Parse errors print a message, but a slot with no match returns
// FAILURE silently, and the return value does not tell the two apart.
U32 GetDeviceInfoFromEncBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg,
                               PTR_QEVLIB2_DEVICE_INFO ptrDeviceInfo, U32 deviceInfoSize)
{
    U32 encl = 0;
    U32 bay = 0;
    if (!ParseForLookup(PtrControllerInfo, arg, &encl, &bay))
    {
        return FAILURE;
    }
    if (!PopulateDeviceInfoList(PtrControllerInfo))
    {
        return FAILURE;
    }
    for (U32 i = 0; i < gDeviceCount; i++)
    {
        PTR_QEVLIB2_DEVICE_INFO device = gDeviceInfoList[i];
        if (device == 0)
        {
            continue;
        }
        const QEVLIB2_DRIVER_DEVICE_INFO *info = &device->DriverDeviceInfo;
        // Something other than a disk at the same enclosure and bay is passed over, and the search
        // goes on to later entries.
        if (AtEnclosureBay(info, encl, bay) &&
            IsDiskPeripheralType(DevicePeripheralType(info)))
        {
            // Copies the smaller of the two sizes: a short buffer gets the leading part of the
            // record, and a longer one keeps its remaining bytes unchanged.
            PalMemCpy(ptrDeviceInfo, device,
                      deviceInfoSize < DEVICE_INFO_SIZE ? deviceInfoSize : DEVICE_INFO_SIZE);
            return SUCCESS;
        }
    }
    return FAILURE;
}

// Shared by the member and hot-spare lookups. It compares only the location held in each record
// and, unlike the device lookup, does not test the peripheral type.
static U32 FindPhysDisk(PTR_QEVLIB2_RAID_PHYSDISK_INFO *list, U32 count, U32 encl, U32 bay,
                        PTR_QEVLIB2_RAID_PHYSDISK_INFO ptrPhysDiskInfo, U32 physDiskInfoSize)
{
    for (U32 i = 0; i < count; i++)
    {
        PTR_QEVLIB2_RAID_PHYSDISK_INFO disk = list[i];
        if (disk == 0)
        {
            continue;
        }
        const QEVLIB2_DRIVER_DEVICE_INFO *info = &disk->DriverDeviceInfo;
        if (AtEnclosureBay(info, encl, bay))
        {
            PalMemCpy(ptrPhysDiskInfo, disk,
                      physDiskInfoSize < PHYSDISK_INFO_SIZE ? physDiskInfoSize : PHYSDISK_INFO_SIZE);
            return SUCCESS;
        }
    }
    return FAILURE;
}

/* The first member without a slot in its record whose device is attached
 * at the designation's enclosure and bay (a member that failed in its
 * slot); asked only when no member's record names the slot. */
static U32 FindAttachedMember(CONTROLLER_INFO *PtrControllerInfo, U32 encl, U32 bay,
                              PTR_QEVLIB2_RAID_PHYSDISK_INFO ptrPhysDiskInfo, U32 physDiskInfoSize)
{
    for (U32 i = 0; i < gPhysDiskCount; i++)
    {
        PTR_QEVLIB2_RAID_PHYSDISK_INFO disk = gPhysDiskInfoList[i];
        U16 enclosure = 0;
        U16 slot = 0;
        // The order of the tests matters: the null check guards the record, and the location check
        // limits ReadAttachedSlot to members whose record has no slot.
        if (disk == 0 || DeviceHasLocation(&disk->DriverDeviceInfo) ||
            !ReadAttachedSlot(&PtrControllerInfo->QevLibAdapterInfo.Handle, disk, &enclosure, &slot))
        {
            continue;
        }
        if (enclosure == (U16)encl && slot == (U16)bay)
        {
            PalMemCpy(ptrPhysDiskInfo, disk,
                      physDiskInfoSize < PHYSDISK_INFO_SIZE ? physDiskInfoSize : PHYSDISK_INFO_SIZE);
            return SUCCESS;
        }
    }
    return FAILURE;
}

U32 GetPhysDiskInfoFromEncBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg,
                                 PTR_QEVLIB2_RAID_PHYSDISK_INFO ptrPhysDiskInfo, U32 physDiskInfoSize)
{
    U32 encl = 0;
    U32 bay = 0;
    if (!ParseForLookup(PtrControllerInfo, arg, &encl, &bay))
    {
        return FAILURE;
    }
    if (!PopulatePhysDiskInfoList(PtrControllerInfo))
    {
        return FAILURE;
    }
    // Recorded slots are searched through the whole list first, so a member whose record names the
    // slot wins over one that is only found attached there.
    if (FindPhysDisk(gPhysDiskInfoList, gPhysDiskCount, encl, bay, ptrPhysDiskInfo, physDiskInfoSize))
    {
        return SUCCESS;
    }
    return FindAttachedMember(PtrControllerInfo, encl, bay, ptrPhysDiskInfo, physDiskInfoSize);
}

U32 GetHotSpareInfoFromEncBayNum(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg,
                                 PTR_QEVLIB2_RAID_PHYSDISK_INFO ptrPhysDiskInfo, U32 deviceInfoSize)
{
    U32 encl = 0;
    U32 bay = 0;
    if (!ParseForLookup(PtrControllerInfo, arg, &encl, &bay))
    {
        return FAILURE;
    }
    if (!PopulateHotSpareInfoList(PtrControllerInfo))
    {
        return FAILURE;
    }
    // There is no second search through attached devices here, so a hot spare whose record holds
    // no location is not found.
    return FindPhysDisk(gHotSpareInfoList, gHotSpareCount, encl, bay, ptrPhysDiskInfo, deviceInfoSize);
}
