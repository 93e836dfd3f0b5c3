/*
 * Enclosure:Bay resolution over the global device lists.
 */
#include "SasEncl.h"

#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Turns a typed Enclosure:Bay designation into the record of a device, a volume member or a hot
// spare. Each lookup parses the text, rebuilds its own global list from the controller, and copies
// the first matching record into the caller's buffer. The lists own their records, so a pointer
// taken from one dies when that list is next rebuilt or freed. Outcomes are tested with "!" as
// well as compared by name, so the code depends on FAILURE being zero and SUCCESS being nonzero.
PTR_QEVLIB2_DEVICE_INFO        gDeviceInfoList[MAX_SAS_TARGETS];
// Number of slots filled from index 0. It is raised before a record is read, so after a failed
// fill the last counted record may hold nothing but zeros.
U32                            gDeviceCount;
PTR_QEVLIB2_RAID_PHYSDISK_INFO gPhysDiskInfoList[MAX_SAS_TARGETS];
// Runs across all volumes: members of a later volume follow those of the earlier ones without a
// gap.
U32                            gPhysDiskCount;
// Has a smaller or larger capacity of its own, so loops over it must use MAX_GLOBAL_HOTSPARES and
// not MAX_SAS_TARGETS.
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

// Parses "2:5" into enclosure 2 and bay 5. Both outputs are set to 0 before any check, and on
// FAILURE they may be left half filled, so callers must go by the result alone. A message has been
// printed whenever FAILURE is returned.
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
    while (CmdArg[colon] != '\0' && CmdArg[colon] != ':')
    {
        colon++;
    }

    BOOLEAN valid = FALSE;
    // A colon in first place means an empty enclosure part and is refused. The upper limit keeps
    // the copy and its terminator inside enclosureText. For "12:5" colon is 2, the copy is "12"
    // and bayText starts at index 3.
    if (CmdArg[colon] == ':' && colon > 0 && colon <= MAX_ENCLOSURE_TEXT)
    {
        CHAR enclosureText[MAX_ENCLOSURE_TEXT + 1];
        PalMemCpy(enclosureText, CmdArg, colon);
        enclosureText[colon] = '\0';
        const CHAR *bayText = CmdArg + colon + 1;

        // The bay is converted only if the enclosure was, since the second call is skipped after a
        // failed first.
        if (PalStrtoU32(enclosureText, Encl) && PalStrtoU32(bayText, Bay))
        {
            /* A zero must be written with the digit 0 in the first place. */
            valid = TRUE;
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

    // Every malformed designation ends in this one message, which quotes the argument as it was
    // typed.
    if (!valid)
    {
        PalPrintToConsole(MSG_ERR_SASENCL_0002, PROGRAM_NAME_ERR, CmdArg);
        return FAILURE;
    }
    return SUCCESS;
}

void FreeDeviceInfoList(void)
{
    // Walks the whole capacity instead of the count, so PalMemFree is also handed the null slots.
    // Clearing each slot afterwards lets the function run again without freeing a record twice.
    for (U32 i = 0; i < MAX_SAS_TARGETS; i++)
    {
        PalMemFree(gDeviceInfoList[i]);
        gDeviceInfoList[i] = 0;
    }
    gDeviceCount = 0;
}

void FreeHotSpareInfoList(void)
{
    for (U32 i = 0; i < MAX_GLOBAL_HOTSPARES; i++)
    {
        PalMemFree(gHotSpareInfoList[i]);
        gHotSpareInfoList[i] = 0;
    }
    gHotSpareCount = 0;
}

void FreePhysDiskInfoList(void)
{
    for (U32 i = 0; i < MAX_SAS_TARGETS; i++)
    {
        PalMemFree(gPhysDiskInfoList[i]);
        gPhysDiskInfoList[i] = 0;
    }
    gPhysDiskCount = 0;
}

// Releases the records of all three lists and zeroes their counts; a later lookup simply fills its
// list anew.
void FreeGlobalDeviceLists(void)
{
    FreeDeviceInfoList();
    FreeHotSpareInfoList();
    FreePhysDiskInfoList();
}

// Drops the old list before asking for the count, so a failed count leaves the list empty rather
// than stale. A failed device read ends the fill with FAILURE, while records already stored stay
// in the list until the next free.
U32 PopulateDeviceInfoList(CONTROLLER_INFO *PtrControllerInfo)
{
    PTR_QEVLIB2_HANDLE adapter = &PtrControllerInfo->QevLibAdapterInfo.Handle;
    U32 count = 0;

    FreeDeviceInfoList();
    if (PalMpiGetDeviceCount(adapter, &count) != ZAM_STATUS_SUCCESS)
    {
        DebugPrintLastIocStatus(4);
        return FAILURE;
    }
    /* The list holds no more than its capacity. */
    if (count > MAX_SAS_TARGETS)
    {
        count = MAX_SAS_TARGETS;
    }

    for (U32 i = 0; i < count; i++)
    {
        PTR_QEVLIB2_DEVICE_INFO record = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc(DEVICE_INFO_SIZE);
        if (record == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the device list\n", PROGRAM_NAME_ERR);
            // Running out of memory is not a failure here: the list is just shorter, and a device
            // beyond this point will come out as not found.
            return SUCCESS;
        }
        // The record enters the list before it is read, so the list owns it even if the read fails
        // and the error path needs no free of its own.
        gDeviceInfoList[i] = record;
        gDeviceCount = i + 1;
        // Set afresh on each pass because the call takes it by address and could change it.
        U32 size = DEVICE_INFO_SIZE;
        if (PalMpiGetDeviceInfo(adapter, i, 0, record, &size) != ZAM_STATUS_SUCCESS)
        {
            DebugPrintLastIocStatus(4);
            return FAILURE;
        }
    }
    return SUCCESS;
}

// Follows the same pattern as the device list: free, count, clamp, then allocate, store and read
// one record at a time. Only a failed library call gives FAILURE; an allocation failure keeps what
// was gathered.
U32 PopulateHotSpareInfoList(CONTROLLER_INFO *PtrControllerInfo)
{
    PTR_QEVLIB2_HANDLE adapter = &PtrControllerInfo->QevLibAdapterInfo.Handle;
    U32 count = 0;

    FreeHotSpareInfoList();
    if (PalMpiGetRaidHotSpareCount(adapter, &count) != ZAM_STATUS_SUCCESS)
    {
        DebugPrintLastIocStatus(4);
        return FAILURE;
    }
    if (count > MAX_GLOBAL_HOTSPARES)
    {
        count = MAX_GLOBAL_HOTSPARES;
    }

    for (U32 i = 0; i < count; i++)
    {
        PTR_QEVLIB2_RAID_PHYSDISK_INFO record =
            (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(PHYSDISK_INFO_SIZE);
        if (record == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the hot spare list\n", PROGRAM_NAME_ERR);
            return SUCCESS;
        }
        gHotSpareInfoList[i] = record;
        gHotSpareCount = i + 1;
        U32 size = PHYSDISK_INFO_SIZE;
        if (PalMpiGetRaidHotSpareInfo(0, i, adapter, TRUE, record, &size) != ZAM_STATUS_SUCCESS)
        {
            DebugPrintLastIocStatus(4);
            return FAILURE;
        }
    }
    return SUCCESS;
}

// Collects the members of every enabled volume it can reach into one flat list. Only a failed
// volume count gives FAILURE; a later error stops the fill and still returns SUCCESS with the
// members found so far. With volumes of 2 and 3 members, the first takes slots 0 and 1, the second
// slots 2 to 4, and the count ends at 5.
U32 PopulatePhysDiskInfoList(CONTROLLER_INFO *PtrControllerInfo)
{
    PTR_QEVLIB2_HANDLE adapter = &PtrControllerInfo->QevLibAdapterInfo.Handle;
    U32 volumes = 0;

    FreePhysDiskInfoList();
    if (PalMpiGetRaidVolumeCount(adapter, &volumes) != ZAM_STATUS_SUCCESS)
    {
        DebugPrintLastIocStatus(4);
        return FAILURE;
    }

    // A break in the member loop leaves that loop only; clearing this flag ends the volume loop
    // too.
    BOOLEAN filling = TRUE;
    for (U32 v = 0; v < volumes && filling; v++)
    {
        PTR_QEVLIB2_RAID_VOLUME_INFO volume =
            (PTR_QEVLIB2_RAID_VOLUME_INFO)PalZeroAlloc(VOLUME_INFO_SIZE);
        if (volume == 0)
        {
            break;
        }
        U32 size = VOLUME_INFO_SIZE;
        ZAM_STATUS status = PalMpiGetRaidVolumeInfo(0, v, adapter, TRUE, volume, &size);
        if (status != ZAM_STATUS_SUCCESS)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: volume %d unreadable, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, (S32)v, (U32)status);
            PalMemFree(volume);
            break;
        }
        // A volume that is not enabled contributes no members, but the volumes after it are still
        // read.
        if (volume->RaidStatus.VolumeEnabled != VOLUME_ENABLED)
        {
            PalMemFree(volume);
            continue;
        }

        U32 members = 0;
        status = PalMpiGetRaidPhysDiskCount(&volume->Handle, &members);
        if (status != ZAM_STATUS_SUCCESS)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: member count unreadable, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, (U32)status);
            PalMemFree(volume);
            break;
        }

        // Counted apart from gPhysDiskCount, which must stay the fixed base for the index
        // gPhysDiskCount + j while the loop runs; raising it inside would leave gaps.
        U32 filled = 0;
        for (U32 j = 0; j < members; j++)
        {
            /* The list holds no more than its capacity. */
            if (gPhysDiskCount + j >= MAX_SAS_TARGETS)
            {
                filling = FALSE;
                break;
            }
            PTR_QEVLIB2_RAID_PHYSDISK_INFO record =
                (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(PHYSDISK_INFO_SIZE);
            if (record == 0)
            {
                filling = FALSE;
                break;
            }
            size = PHYSDISK_INFO_SIZE;
            status = PalMpiGetRaidPhysDiskInfo(0, j, &volume->Handle, TRUE, record, &size);
            if (status != ZAM_STATUS_SUCCESS)
            {
                PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: member %d unreadable, QEVLIB Status = %#010x\n",
                              PROGRAM_NAME_ERR, (S32)j, (U32)status);
                // Unlike in the device list, the record is stored only after a good read, so here
                // it still belongs to this function and must be freed.
                PalMemFree(record);
                filling = FALSE;
                break;
            }
            gPhysDiskInfoList[gPhysDiskCount + j] = record;
            filled++;
        }
        // Also reached after a break, so the members read before the error are counted and will be
        // released with the list.
        gPhysDiskCount += filled;
        PalMemFree(volume);
    }
    return SUCCESS;
}

/* Parses the designation after the checks common to the three lookups. */
static U32 ParseForLookup(CONTROLLER_INFO *PtrControllerInfo, const CHAR *arg, U32 *encl, U32 *bay)
{
    // Tested ahead of the parser to give a different message: "5" is answered with the first text,
    // ":5" with the parser's second one.
    if (!ContainsColon(arg))
    {
        PalPrintToConsole(MSG_ERR_SASENCL_0001, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    return GetEnclBayNum(PtrControllerInfo, arg, TRUE, encl, bay);
}

/* No enclosure has handle 0: the operating system's device of a volume
 * and a missing or failed member carry EnclosureNum 0 and are at no slot,
 * so no designation, "0:0" included, names them. */
static BOOLEAN AtEnclosureBay(U16 enclosureNum, U16 slotNum, U32 encl, U32 bay)
{
    return enclosureNum != 0 && enclosureNum == (U16)encl && slotNum == (U16)bay;
}

// FAILURE covers a bad designation, a failed list fill and no match alike, and the last of these
// prints nothing. The caller's buffer is written only on SUCCESS.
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
        // The mask drops the other bits of the first inquiry byte, leaving the device type. A
        // device of another type at the same slot is passed over and the scan goes on.
        U8 peripheralType = info->inquiryData.AsBytes[0] & QEVLIB2_INQUIRY_DEVICE_TYPE_MASK;
        if (AtEnclosureBay(info->EnclosureNum, info->SlotNum, encl, bay) &&
            (peripheralType == QevLib2DeviceTypeDisk || peripheralType == Qevlib2DeviceTypeSMRDisk))
        {
            // Copies the smaller of the two sizes, so a short caller buffer is not overrun and a
            // long one keeps its tail unchanged.
            PalMemCpy(ptrDeviceInfo, device,
                      deviceInfoSize < DEVICE_INFO_SIZE ? deviceInfoSize : DEVICE_INFO_SIZE);
            return SUCCESS;
        }
    }
    return FAILURE;
}

// Serves both the member and the hot spare list, which share a record type. It has no device type
// test, the first disk at the slot wins, and the output stays untouched when none matches.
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
        if (AtEnclosureBay(info->EnclosureNum, info->SlotNum, encl, bay))
        {
            PalMemCpy(ptrPhysDiskInfo, disk,
                      physDiskInfoSize < PHYSDISK_INFO_SIZE ? physDiskInfoSize : PHYSDISK_INFO_SIZE);
            return SUCCESS;
        }
    }
    return FAILURE;
}

// Finds a volume member. Because the fill may stop early and still succeed, FAILURE does not prove
// that no volume uses the disk.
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
    return FindPhysDisk(gPhysDiskInfoList, gPhysDiskCount, encl, bay, ptrPhysDiskInfo, physDiskInfoSize);
}

// Finds a hot spare by the same steps, but a failed read of one spare makes the whole lookup fail,
// even if the wanted one was already listed.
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
    return FindPhysDisk(gHotSpareInfoList, gHotSpareCount, encl, bay, ptrPhysDiskInfo, deviceInfoSize);
}
