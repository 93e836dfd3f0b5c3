/*
 * DISPLAY module: the controller, IR volume, physical device and enclosure
 * sections of a controller's configuration, and the adapter type labels.
 *
 * Every line goes through the bounded report line of the Report module.
 */
#include "GetCfg.h"

#include "AdapterLabels.h"
#include "BootMatch.h"
#include "DeviceFacts.h"
#include "DeviceWalk.h"
#include "EnclosureWalk.h"
#include "HotSpareWalk.h"
#include "Report.h"
#include "VolumeWalk.h"
#include "VolumeLabels.h"
#include "keldru.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_raid.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Builds the configuration report for one controller in a fixed order: controller facts, IR
// volumes, physical devices, enclosures. CmndGetconfig parses the words and opens the optional
// file, then PrintConfiguration runs the sections and stops at the first one that returns a
// failure. The volume and enclosure sections print while they walk, but the device section first
// gathers devices, volume members and hot spares into one owned list, sorts it by enclosure and
// slot, and only then prints. The flag gYORFRU is the state shared across these steps: command
// parsing sets it and PrintEntry reads it to decide whether the FRU step runs for an entry.
S32 gYORFRU = 0;

/* The working list of the physical device section holds this many device
 * records; members and hot spares are added beyond it. */
#define PHYS_DEVICE_LIST_DEVICE_LIMIT  MAX_SAS_TARGETS

/* ATA IDENTIFY DEVICE through SATA passthrough. */
#define ATA_IDENTIFY_REPLY_LENGTH    256
#define ATA_IDENTIFY_TIMEOUT         100
// Type byte of a SATA register FIS going from host to device; it has to be the first byte of the
// command FIS.
#define ATA_FIS_TYPE_REG_H2D         0x27
// Top bit of FIS byte 1, which marks the FIS as carrying a command rather than a device control
// update.
#define ATA_FIS_COMMAND_BIT          0x80
#define ATA_CMD_IDENTIFY_DEVICE      0xEC
// Index of the device register within the command FIS, not a value sent to the drive.
#define ATA_FIS_DEVICE_BYTE          7
#define ATA_FIS_DEVICE_VALUE         0x10
/* The last four characters of the ATA model number, bytes 90 to 93 of the
 * IDENTIFY data, each 16-bit word with its two bytes exchanged. */
#define ATA_MODEL_TAIL_OFFSET        90
// The trailing space counts: the comparison covers all four characters of the tail, so a model
// number ending in other characters after the same three letters does not match.
#define YOR_SATA_MODEL_TAIL          "YOR "

/* ------------------------------------------------------------------------
 * Controller section
 */

static void PrintControllerSection(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *fPtr)
{
    const QEVLIB2_DRIVER_ADAPTER_INFO *adapter = &PtrControllerInfo->QevLibAdapterInfo.DriverAdapterInfo;
    const MPI2_IOC_FACTS_REPLY *facts = &PtrControllerInfo->IocFacts;

    PrintSectionHeader(fPtr, "Controller information");

    // GetAdapterTypeStr hands over a heap copy, so this function must release it once the line is
    // printed. A null result means the allocation failed, and the line then reads UNKNOWN.
    CHAR *label = GetAdapterTypeStr(adapter->PciDeviceId);
    REPORT(fPtr, "  Controller type                         : %s\n", label ? label : "UNKNOWN");
    PalMemFree(label);

    // The PI Mixing line depends on PI support, so a controller without PI support prints neither
    // line.
    if (PtrControllerInfo->Pi_Support)
    {
        REPORT(fPtr, "  PI Supported                            : Yes\n");
        if (PtrControllerInfo->Pi_Mixing)
        {
            REPORT(fPtr, "  PI Mixing                               : Enabled\n");
        }
        else
        {
            REPORT(fPtr, "  PI Mixing                               : Disabled\n");
        }
    }

    // The BIOS version is packed one byte per part with the major part on top, so 0x07271200
    // prints as 7.39.18.00. The firmware version below needs no shifting because its parts are
    // separate fields.
    U32 bios = adapter->BiosVersion;
    REPORT(fPtr, "  BIOS version                            : %d.%02d.%02d.%02d\n",
           (S32)((bios >> 24) & 0xFF), (S32)((bios >> 16) & 0xFF), (S32)((bios >> 8) & 0xFF),
           (S32)(bios & 0xFF));
    REPORT(fPtr, "  Firmware version                        : %d.%02d.%02d.%02d\n",
           (S32)facts->FWVersion.Struct.Major, (S32)facts->FWVersion.Struct.Minor,
           (S32)facts->FWVersion.Struct.Unit, (S32)facts->FWVersion.Struct.Dev);
    REPORT(fPtr, "  Channel description                     : 1 Serial Attached SCSI\n"
                 "  Initiator ID                            : %d\n",
           (S32)adapter->HostScsiId);
    /* The firmware counts its own initiator among the targets. */
    REPORT(fPtr, "  Maximum physical devices                : %d\n", (S32)facts->MaxTargets - 1);
    REPORT(fPtr, "  Concurrent commands supported           : %d\n", (S32)facts->RequestCredit);

    MPI2_CONFIG_PAGE_IOC_1 ioc1;
    // The slot number is the one value here that needs a page read of its own. A failed read is
    // logged and leaves out the Slot line; the section carries on, and since it returns nothing
    // the command result is not affected.
    ZAM_STATUS status = ReadCurrentPage(PtrControllerInfo, 0, MPI2_CONFIG_PAGETYPE_IOC, 1, 0, &ioc1,
                                        sizeof(ioc1));
    if (status == ZAM_STATUS_SUCCESS)
    {
        // The page has a reserved value for a slot that is not known; it is tested first so that
        // it is not printed as if it were a slot number.
        if (ioc1.PCISlotNum == MPI2_IOCPAGE1_PCISLOTNUM_UNKNOWN)
        {
            REPORT(fPtr, "  Slot                                    : Unknown\n");
        }
        else
        {
            REPORT(fPtr, "  Slot                                    : %d\n", (S32)ioc1.PCISlotNum);
        }
    }
    else
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: IOC page 1 not read, QEVLIB Status = %#010x\n",
                      PROGRAM_NAME_ERR, (U32)status);
    }

    REPORT(fPtr, "  Segment                                 : %d\n", 0);
    REPORT(fPtr, "  Bus                                     : %d\n", (S32)adapter->PciAddress.u.Bits.BusNumber);
    REPORT(fPtr, "  Device                                  : %d\n", (S32)adapter->PciAddress.u.Bits.DeviceNumber);
    REPORT(fPtr, "  Function                                : %d\n", (S32)adapter->PciAddress.u.Bits.FunctionNumber);

    if (PtrControllerInfo->Raid_Support)
    {
        REPORT(fPtr, "  RAID Support                            : Yes\n");
    }
    else
    {
        REPORT(fPtr, "  RAID Support                            : No\n");
    }
}

/* ------------------------------------------------------------------------
 * IR volume section
 */

static const CHAR *VolumeStateText(U32 state)
{
    // The texts end in a newline, so the caller's format must not add one. A state outside the
    // listed ones falls to Unknown instead of failing the section.
    switch (state)
    {
    case QevLib2RaidVolStateMissing:      return "Missing (MIS)\n";
    case QevLib2RaidVolStateFailed:       return "Failed (FLD)\n";
    case QevLib2RaidVolStateInitializing: return "Initializing (INIT)\n";
    case QevLib2RaidVolStateOnline:       return "Online (ONL)\n";
    case QevLib2RaidVolStateDegraded:     return "Degraded (DGD)\n";
    case QevLib2RaidVolStateOptimal:      return "Okay (OKY)\n";
    default:                              return "Unknown\n";
    }
}

/* The volume section: every volume, a volume or member that cannot be
 * read passed over, the section then failing. */
static const MEMBER_WALK_POLICY VolumeSectionMembers = {
    MembersCountedByVolumePage, WalkReadPassesOver, WalkReadPassesOver };
static const VOLUME_WALK_POLICY VolumeSectionWalk = {
    WalkReadFailsWalk, WalkReadPassesOver, WalkReadPassesOver, VolumeWalkAllVolumes, TRUE, &VolumeSectionMembers };

/* Prints one volume the walk has answered. */
static void PrintVolume(CONTROLLER_INFO *PtrControllerInfo, VOLUME_WALK *walk, const QEVLIB2_RAID_VOLUME_INFO *volume,
                        BOOLEAN biosPageRead, const MPI2_CONFIG_PAGE_BIOS_2 *bios, PAL_FILE *fPtr)
{
    const QEVLIB2_RAID_VOLUME_CONFIG *config = &volume->RaidConfig;
    const QEVLIB2_RAID_VOLUME_STATUS *status = &volume->RaidStatus;

    // The number shown as the volume ID is the firmware device handle, not the position in the
    // walk that PrintVolumeSection prints in the heading.
    REPORT(fPtr, "  Volume ID                               : %d\n", (S32)config->DevHandle);

    if (PtrControllerInfo->Pi_Support)
    {
        PrintPiLines(PtrControllerInfo, volume->Handle, fPtr);
    }

    /* The name fills all 16 bytes without a zero byte when it is full. */
    if (config->VolumeName[0] != 0)
    {
        REPORT(fPtr, "  Volume Name                             : %.*s\n", (int)QEVLIB2_VOLUME_NAME_LENGTH,
               (const CHAR *)config->VolumeName);
    }

    // Inactive is a flag separate from the state, so both can show: an inactive degraded volume
    // prints "Inactive, Degraded (DGD)". The newline comes from VolumeStateText.
    REPORT(fPtr, "  Status of volume                        : %s%s",
           status->VolumeInactive ? "Inactive, " : "", VolumeStateText(status->VolumeState));

    // A zero WWID is taken as no WWID, and the line is left out.
    if (config->VolumeWWID != 0)
    {
        REPORT(fPtr, "  Volume wwid                             : %016llx\n",
               (unsigned long long)config->VolumeWWID);
    }

    REPORT(fPtr, "  RAID level                              : %s\n", RaidLevelName(config));

    QEVLIB2_RAID_PHYSDISK_INFO member;
    // The block size is taken from the volume's first member, read directly by index and apart
    // from the member walk below. If that read fails only the size line is missing, and the rest
    // of the volume still prints.
    if (ReadVolumeMember(volume->Handle, 0, &member) == ZAM_STATUS_SUCCESS)
    {
        // MaxLBA is the last block address, so the block count is one more. The cast keeps the
        // multiplication in 64 bits. With MaxLBA 2097151 and 512-byte blocks, 2097152 * 512 is
        // 1073741824 bytes, and the shift by 20 gives 1024 MB.
        ZAM_UINT64 bytes = (config->MaxLBA + 1) * (ZAM_UINT64)member.RaidPhysDiskConfig.BlockSize;
        REPORT(fPtr, "  Size (in MB)                            : %lld\n", (long long)(bytes >> 20));
    }

    // The BIOS page buffer has meaningful content only when its read succeeded, so the flag must
    // be tested before the page is used. Without the page the volume simply has no Boot line.
    BOOT_ROLE boot = biosPageRead ? VolumeBootRole(bios, config->VolumeWWID) : BootRoleNone;
    if (boot == BootRolePrimary)
    {
        REPORT(fPtr, "  Boot                                    : Primary\n");
    }
    else if (boot == BootRoleAlternate)
    {
        REPORT(fPtr, "  Boot                                    : Alternate\n");
    }

    if (config->NumPhysDisks != 0)
    {
        REPORT(fPtr, "  Physical hard disks                     :");
        // The member walk lives inside the volume walk and covers the volume that NextVolume
        // answered last, so this loop has to finish before the caller steps on. A member that
        // could not be read yields no line but does not end the loop. The record that held the
        // first member's block size is reused here.
        for (WALK_STATUS step = NextMember(walk, &member); step == WalkEntry || step == WalkUnread;
             step = NextMember(walk, &member))
        {
            if (step == WalkEntry)
            {
                REPORT(fPtr, "\n  PHY[%d] Enclosure#/Slot#                 : %d:%d", (S32)walk->Members.Index,
                       (S32)member.DriverDeviceInfo.EnclosureNum, (S32)member.DriverDeviceInfo.SlotNum);
            }
        }
        // The heading and the member lines are written without a final newline, each member
        // starting with one instead. This closes the last line, and also the bare heading when no
        // member could be read.
        REPORT(fPtr, "\n");
    }
}

/* SUCCESS when the count was read and every volume could be read. */
static U32 PrintVolumeSection(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *fPtr)
{
    PrintSectionHeader(fPtr, "IR Volume information");

    MPI2_CONFIG_PAGE_BIOS_2 bios;
    // Read once for all volumes. A failure here does not fail the section; it only removes the
    // Boot lines.
    BOOLEAN biosPageRead = ReadBiosPage2(&PtrControllerInfo->QevLibAdapterInfo.Handle, &bios);

    VOLUME_WALK walk;
    // The walk fails to start when the volume count cannot be read, and then there is nothing to
    // list. The section heading has already been printed by this point.
    if (StartVolumeWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &VolumeSectionWalk) != SUCCESS)
    {
        return FAILURE;
    }

    QEVLIB2_RAID_VOLUME_INFO volume;
    for (WALK_STATUS step = NextVolume(&walk, &volume); step == WalkEntry || step == WalkUnread;
         step = NextVolume(&walk, &volume))
    {
        // The walk counts from 0 and the report from 1, so index 0 prints as "IR volume 1". The
        // heading comes before the check of the step, so a volume that could not be read still
        // shows its number with no details below it.
        REPORT(fPtr, "IR volume %d\n", (S32)(walk.Volumes.Index + 1));
        if (step == WalkEntry)
        {
            PrintVolume(PtrControllerInfo, &walk, &volume, biosPageRead, &bios, fPtr);
        }
    }
    return (walk.Volumes.ReadsPassedOver == 0) ? SUCCESS : FAILURE;
}

/* ------------------------------------------------------------------------
 * Physical device section
 */

/* The handle and driver information with which both record kinds begin. */
static QEVLIB2_HANDLE EntryHandle(const DEVICE_LIST *entry)
{
    return *(const QEVLIB2_HANDLE *)entry->ptrDeviceInfo;
}

static const QEVLIB2_DRIVER_DEVICE_INFO *EntryDriverInfo(const DEVICE_LIST *entry)
{
    // The type tag decides which record the untyped pointer refers to. Members and hot spares
    // share one record type, so everything that is not a regular disk takes the second cast. A tag
    // that does not match its record would make this read the wrong structure, which is why
    // AddEntry stores both together.
    if (entry->deviceInfoType == DEVICE_INFO_TYPE_REGDISK)
    {
        return &((const QEVLIB2_DEVICE_INFO *)entry->ptrDeviceInfo)->DriverDeviceInfo;
    }
    return &((const QEVLIB2_RAID_PHYSDISK_INFO *)entry->ptrDeviceInfo)->DriverDeviceInfo;
}


// Sort order for PalQSort: enclosure number first, then slot number, so enclosure 1 slot 9 comes
// before enclosure 2 slot 0. The values are compared rather than subtracted, so a large difference
// cannot turn into the wrong sign. Entries with the same enclosure and slot compare as equal, and
// their relative order is then not fixed by this function.
S32 compareDeviceEnclosureId(const void *ptrInfo1, const void *ptrInfo2)
{
    const QEVLIB2_DRIVER_DEVICE_INFO *first  = EntryDriverInfo((const DEVICE_LIST *)ptrInfo1);
    const QEVLIB2_DRIVER_DEVICE_INFO *second = EntryDriverInfo((const DEVICE_LIST *)ptrInfo2);

    if (first->EnclosureNum != second->EnclosureNum)
    {
        return (first->EnclosureNum < second->EnclosureNum) ? -1 : 1;
    }
    if (first->SlotNum != second->SlotNum)
    {
        return (first->SlotNum < second->SlotNum) ? -1 : 1;
    }
    return 0;
}

/* The section's working list: device records up to their limit, then
 * every member and hot spare, for which it grows as needed. */
typedef struct _PHYS_DEVICE_LIST
{
    // Owned by the list, as is the record behind each entry; FreePhysDeviceList releases both.
    DEVICE_LIST *entries;
    U32          count;
    // Number of entries the array has room for. It is 0 until the first AddEntry, and count never
    // exceeds it.
    U32          capacity;
} PHYS_DEVICE_LIST;

// Releases the records before the array that points to them, then puts the list back to its empty
// starting state so that no stale pointer remains. It works on a partly filled list too, which the
// failure paths of the collecting functions depend on.
static void FreePhysDeviceList(PHYS_DEVICE_LIST *list)
{
    for (U32 i = 0; i < list->count; i++)
    {
        PalMemFree(list->entries[i].ptrDeviceInfo);
    }
    PalMemFree(list->entries);
    list->entries  = 0;
    list->count    = 0;
    list->capacity = 0;
}

/* Adds a record to the list, which takes it over; FALSE (record released)
 * when the list cannot grow. */
static BOOLEAN AddEntry(PHYS_DEVICE_LIST *list, U8 type, void *record)
{
    // The array is allocated only when it is full, which includes the first call, where both
    // numbers are 0. It starts at the device limit and doubles after that, so a limit of N gives
    // room for N, then 2N, then 4N entries.
    if (list->count == list->capacity)
    {
        U32 capacity = (list->capacity == 0) ? PHYS_DEVICE_LIST_DEVICE_LIMIT : list->capacity * 2;
        DEVICE_LIST *entries = 0;
        // Two overflow checks on 32-bit sizes. Doubling 0x80000000 wraps to 0, which the first
        // comparison catches; the second keeps the byte count passed to PalZeroAlloc and PalMemCpy
        // within 32 bits. Either one leaves entries null and is handled as running out of memory.
        if (capacity > list->capacity && capacity <= 0xFFFFFFFFu / (U32)sizeof(DEVICE_LIST))
        {
            entries = (DEVICE_LIST *)PalZeroAlloc(capacity * (U32)sizeof(DEVICE_LIST));
        }
        if (entries == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: no memory for the device list\n", PROGRAM_NAME_ERR);
            // Ownership passed to this function with the call, so the record must be released here
            // even though it was not added; the caller must not free it again. The list keeps its
            // old array and entries, which the caller still has to release.
            PalMemFree(record);
            return FALSE;
        }
        if (list->count != 0)
        {
            // The entries are copied before the old array is freed. Only the pointers move, so the
            // records themselves stay where they are.
            PalMemCpy(entries, list->entries, list->count * (U32)sizeof(DEVICE_LIST));
        }
        PalMemFree(list->entries);
        list->entries  = entries;
        list->capacity = capacity;
    }
    list->entries[list->count].deviceInfoType = type;
    list->entries[list->count].ptrDeviceInfo  = record;
    list->count++;
    return TRUE;
}

/* The section's three walks: the devices the host sees as devices, not
 * as volumes, up to the list's device limit, a device that cannot be read
 * passed over; the members of every enabled volume and the hot spares,
 * any failed read failing the section (a count that cannot be read is a
 * count of none). */
static const DEVICE_WALK_POLICY DeviceSectionDevices = {
    WalkReadFailsWalk, WalkReadPassesOver, DeviceWalkHostDevices, PHYS_DEVICE_LIST_DEVICE_LIMIT };
static const MEMBER_WALK_POLICY DeviceSectionMembers = {
    MembersCountedByLibrary, WalkReadFailsWalk, WalkReadFailsWalk };
static const VOLUME_WALK_POLICY DeviceSectionVolumes = {
    WalkReadPassesOver, WalkReadFailsWalk, WalkReadFailsWalk, VolumeWalkEnabledVolumes, FALSE,
    &DeviceSectionMembers };
static const HOT_SPARE_WALK_POLICY DeviceSectionSpares = {
    WalkReadPassesOver, WalkReadFailsWalk, FALSE, WALK_NO_CAP };

static U32 CollectDevices(CONTROLLER_INFO *PtrControllerInfo, PHYS_DEVICE_LIST *list, PAL_FILE *fPtr)
{
    DEVICE_WALK walk;
    // A device count that cannot be read fails the whole section, unlike the member and hot spare
    // counts, which are taken as none.
    if (StartDeviceWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &DeviceSectionDevices) != SUCCESS)
    {
        return FAILURE;
    }
    for (;;)
    {
        // Each step gets a fresh record, because the list keeps the record and does not copy it.
        // One record is therefore always allocated beyond the last device, and it is released when
        // the walk ends.
        PTR_QEVLIB2_DEVICE_INFO device = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc(sizeof(QEVLIB2_DEVICE_INFO));
        if (device == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: no memory for a device record\n", PROGRAM_NAME_ERR);
            return FAILURE;
        }
        if (NextDevice(&walk, device) != WalkEntry)
        {
            PalMemFree(device);
            break;
        }
        // On failure AddEntry has already released the record. The ones added earlier stay in the
        // list for getPhysicalDriveConfig to free.
        if (!AddEntry(list, DEVICE_INFO_TYPE_REGDISK, device))
        {
            return FAILURE;
        }
    }

    // At this point the list holds device records only, so a count equal to the limit means the
    // list is full for devices. The message gives the limit next to the number of devices the walk
    // counted.
    if (list->count == PHYS_DEVICE_LIST_DEVICE_LIMIT)
    {
        REPORT(fPtr, MSG_INFO_GETCFG_0002, (S32)PHYS_DEVICE_LIST_DEVICE_LIMIT, (S32)walk.Devices.Count);
    }
    return SUCCESS;
}

static U32 CollectVolumeMembers(CONTROLLER_INFO *PtrControllerInfo, PHYS_DEVICE_LIST *list)
{
    VOLUME_WALK walk;
    QEVLIB2_RAID_VOLUME_INFO volume;
    (void)StartVolumeWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &DeviceSectionVolumes);
    // The outer loop moves from volume to volume and the inner one through the members of the
    // current volume. The volume record only receives the answer and is not kept; the member
    // records go into the list.
    while (NextVolume(&walk, &volume) == WalkEntry)
    {
        for (;;)
        {
            PTR_QEVLIB2_RAID_PHYSDISK_INFO member =
                (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(sizeof(QEVLIB2_RAID_PHYSDISK_INFO));
            if (member == 0)
            {
                return FAILURE;
            }
            // The end of the members and a failed read both leave the inner loop here, with the
            // unused record released. The two are told apart after the loops.
            if (NextMember(&walk, member) != WalkEntry)
            {
                PalMemFree(member);
                break;
            }
            if (!AddEntry(list, DEVICE_INFO_TYPE_PHYSDISK, member))
            {
                return FAILURE;
            }
        }
    }
    // Leaving the loop does not say why the walk stopped, so the recorded end state decides: only
    // a walk that failed turns into FAILURE, while running out of volumes is a normal end.
    return (walk.Volumes.Ended == WalkFailed) ? FAILURE : SUCCESS;
}

static U32 CollectHotSpares(CONTROLLER_INFO *PtrControllerInfo, PHYS_DEVICE_LIST *list)
{
    HOT_SPARE_WALK walk;
    (void)StartHotSpareWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &DeviceSectionSpares);
    for (;;)
    {
        PTR_QEVLIB2_RAID_PHYSDISK_INFO spare =
            (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(sizeof(QEVLIB2_RAID_PHYSDISK_INFO));
        if (spare == 0)
        {
            return FAILURE;
        }
        // The step is kept in a variable because it is needed twice: any step other than an entry
        // ends the loop and frees the spare record, and only WalkFailed among them makes the
        // section fail.
        WALK_STATUS step = NextHotSpare(&walk, spare);
        if (step != WalkEntry)
        {
            PalMemFree(spare);
            return (step == WalkFailed) ? FAILURE : SUCCESS;
        }
        if (!AddEntry(list, DEVICE_INFO_TYPE_HOTSPARE, spare))
        {
            return FAILURE;
        }
    }
}

// The number is the SCSI peripheral device type. Some values share a text: 10 and 11 are both
// pre-press devices, and 20 is shown as a hard disk like 0.
static const CHAR *DeviceTypeText(U8 peripheralType)
{
    switch (peripheralType)
    {
    case 0:  return "Hard disk";
    case 1:  return "Sequential access device";
    case 2:  return "Printer";
    case 3:  return "Processor device";
    case 4:  return "Write-once device";
    case 5:  return "CD-ROM";
    case 6:  return "Scanner";
    case 7:  return "Optical memory device";
    case 8:  return "Medium changer";
    case 9:  return "Communications device";
    case 10:
    case 11: return "Graphics arts pre-press device";
    case 12: return "Storage array controller";
    case 13: return "Enclosure services device";
    case 14: return "Simplified hard disk";
    case 15: return "Optical card reader/writer";
    case 20: return "Hard disk";
    case 29: return "other";
    case 31: return "unknown device";
    default: return "unknown Device";
    }
}

// Used by EntryStateText for a member that is offline, so that the report gives the reason and not
// just the state. An initializing disk is shown as out of sync. The texts carry their own newline.
static const CHAR *PhysDiskOfflineText(U32 reason)
{
    switch (reason)
    {
    case QevLib2PhysDiskOfflineMissing:         return "Missing (MIS)\n";
    case QevLib2PhysDiskOfflineFailed:          return "Failed (FLD)\n";
    case QevLib2PhysDiskOfflineInitializing:    return "Out of Sync (OSY)\n";
    case QevLib2PhysDiskOfflineRequested:       return "Offline Requested (OFLR)\n";
    case QevLib2PhysDiskOfflineFailedRequested: return "Failed Requested (FLDR)\n";
    default:                                    return "Offline Unknown (OFLU)\n";
    }
}

static const CHAR *EntryStateText(const DEVICE_LIST *entry)
{
    const QEVLIB2_DRIVER_DEVICE_INFO *driverInfo = EntryDriverInfo(entry);

    // The three record kinds get their state from different places: a plain device from its driver
    // information, a hot spare from its tag alone, and a volume member from the RAID status in its
    // record.
    if (entry->deviceInfoType == DEVICE_INFO_TYPE_REGDISK)
    {
        switch (BareDeviceState(driverInfo))
        {
        case BareDeviceStandby: return "Standby (SBY)\n";
        case BareDeviceReady:   return "Ready (RDY)\n";
        default:                return "Available (AVL)\n";
        }
    }
    if (entry->deviceInfoType == DEVICE_INFO_TYPE_HOTSPARE)
    {
        return "Hot Spare (HSP)\n";
    }

    // Only volume members get this far, so the cast to the physical disk record holds.
    const QEVLIB2_RAID_PHYSDISK_STATUS *status =
        &((const QEVLIB2_RAID_PHYSDISK_INFO *)entry->ptrDeviceInfo)->RaidPhysDiskStatus;
    switch (status->PhysDiskState)
    {
    case QevLib2PhysDiskStateOnline:        return "Online (ONL)\n";
    case QevLib2PhysDiskStateNotCompatible: return "Not Compatible (NCOMP)\n";
    case QevLib2PhysDiskStateHotSpare:      return "Hot Spare (HSP)\n";
    case QevLib2PhysDiskStateDegraded:      return "Degraded (DGD)\n";
    case QevLib2PhysDiskStateRebuilding:    return "Rebuilding (RBLD)\n";
    case QevLib2PhysDiskStateOptimal:       return "Optimal (OPT)\n";
    // Offline is the one state that is broken down further, using the reason stored beside it.
    case QevLib2PhysDiskStateOffline:       return PhysDiskOfflineText(status->PhysDiskOfflineReason);
    default:                                return "Unknown\n";
    }
}

/* A labelled line whose value is device bytes printed one by one. */
static void PrintBytesLine(PAL_FILE *fPtr, const CHAR *label, const U8 *bytes, U32 count)
{
    // The line is put together completely and emitted once. The bytes come from fixed-width device
    // fields that need not end in a zero byte, so the caller passes the count and the label is
    // appended separately as text.
    CHAR line[STR_LEN];
    line[0] = '\0';
    AppendReportText(line, label);
    AppendReportBytes(line, bytes, count);
    AppendReportText(line, "\n");
    EmitReportLine(fPtr, line);
}

static void PrintSerialLine(PAL_FILE *fPtr, const U8 *serial)
{
    CHAR line[STR_LEN];
    line[0] = '\0';
    AppendReportText(line, "  Serial No                               : ");
    // Characters are written straight into the buffer after the label, so this index has to start
    // at the label's end. The label, the serial characters and the newline must all fit in
    // STR_LEN.
    U32 length = PalStrlen(line);
    for (U32 i = 0; i < SERIAL_NUMBER_CHARACTERS; i++)
    {
        // Drops padding, punctuation and zero bytes, so a field holding "AB 12-C" prints as AB12C.
        // All positions are looked at; a zero byte does not end the loop.
        if (PalIsAlphaNum((CHAR)serial[i]))
        {
            line[length++] = (CHAR)serial[i];
        }
    }
    // The loop overwrote the old terminator, so a new one is needed before AppendReportText looks
    // for the end of the text.
    line[length] = '\0';
    AppendReportText(line, "\n");
    EmitReportLine(fPtr, line);
}

static void PrintUnitSerialLine(PAL_FILE *fPtr, const QEVLIB2_DRIVER_DEVICE_INFO *driverInfo)
{
    // The length serves only to tell whether a serial number is present; the number of characters
    // printed is bounded by the field size.
    if (driverInfo->UnitSerialNumberLength != 0)
    {
        /* Within its field, up to its first zero byte. */
        REPORT(fPtr, "  Unit Serial No(VPD)                     : %.*s\n", (int)MAX_SERIALNUM_LEN,
               (const CHAR *)driverInfo->UnitSerialNumber);
    }
    else
    {
        REPORT(fPtr, "  Unit Serial No(VPD)                     : N/A\n");
    }
}

static void PrintGuidLine(PAL_FILE *fPtr, const QEVLIB2_DRIVER_DEVICE_INFO *driverInfo)
{
    CHAR line[STR_LEN];
    line[0] = '\0';
    AppendReportText(line, "  GUID                                    : ");

    /* Never more bytes than the field holds, whatever the length says. */
    U32 guidLength = driverInfo->GuidLength;
    if (guidLength > QEVLIB2_GUID_LENGTH)
    {
        guidLength = QEVLIB2_GUID_LENGTH;
    }

    // Tests the stored length, not the limited one, though both are zero together. Binary
    // identifiers print as two hex digits per byte, so 0x50 0x0A becomes 500a, while ASCII ones
    // print as characters without their spaces. With any other code set the label is printed with
    // an empty value.
    if (driverInfo->GuidLength == 0)
    {
        AppendReportText(line, "N/A");
    }
    else if (driverInfo->CodeSet == GUID_CODE_SET_BINARY)
    {
        for (U32 i = 0; i < guidLength; i++)
        {
            CHAR hex[STR_LEN];
            PalPrintToBuffer(hex, "%02x", (U32)driverInfo->GloballyUniqueId[i]);
            AppendReportText(line, hex);
        }
    }
    else if (driverInfo->CodeSet == GUID_CODE_SET_ASCII)
    {
        for (U32 i = 0; i < guidLength; i++)
        {
            U8 ch = driverInfo->GloballyUniqueId[i];
            if (ch != ' ')
            {
                AppendReportBytes(line, &ch, 1);
            }
        }
    }
    AppendReportText(line, "\n");
    EmitReportLine(fPtr, line);
}

static void PrintProtocolLines(CONTROLLER_INFO *PtrControllerInfo, const QEVLIB2_DRIVER_DEVICE_INFO *driverInfo,
                               PAL_FILE *fPtr)
{
    DEVICE_PROTOCOL protocol =
        ReadDeviceProtocol(&PtrControllerInfo->QevLibAdapterInfo.Handle, driverInfo->InternalDevHandle);
    // Without a known protocol the SATA and SAS choices below have no basis, so one line is
    // printed and the rest is skipped.
    if (protocol == DeviceProtocolUndetermined)
    {
        REPORT(fPtr, "  Drive Type                              : Undetermined\n");
        return;
    }

    BOOLEAN sata = (protocol == DeviceProtocolSata) ? TRUE : FALSE;
    if (sata)
    {
        REPORT(fPtr, "  Protocol                                : SATA\n");
    }
    else
    {
        REPORT(fPtr, "  Protocol                                : SAS\n");
    }

    // The enclosure services check comes before the protocol split, because such a device has no
    // drive type whichever protocol it uses. It gets a Device Type line in place of the Drive Type
    // line.
    if (DevicePeripheralType(driverInfo) == QevLib2DeviceTypeSES)
    {
        REPORT(fPtr, "  Device Type                             : %s\n", "Enclosure services device");
    }
    else if (sata)
    {
        if (driverInfo->SolidStateDevice)
        {
            REPORT(fPtr, "  Drive Type                              : SATA_SSD\n");
        }
        else
        {
            REPORT(fPtr, "  Drive Type                              : SATA_HDD\n");
        }
    }
    else if (driverInfo->SolidStateDevice)
    {
        REPORT(fPtr, "  Drive Type                              : SAS_SSD\n");
    }
    else
    {
        REPORT(fPtr, "  Drive Type                              : SAS_HDD\n");
    }
}

// Prints the FRU line for a drive recognised by its model tail (SATA) or vendor word (SAS), and
// nothing for other drives. FALSE means only that the SAS device information could not be read; an
// unrecognised drive or a failed IDENTIFY is no failure. PrintEntry turns the result into SUCCESS
// or FAILURE. The driver information arrives by value, so inquiry points into this function's own
// copy and must not outlive the call.
BOOLEAN HandleYORFru(CONTROLLER_INFO *PtrControllerInfo, QEVLIB2_DRIVER_DEVICE_INFO driverDeviceInfo,
                     QEVLIB2_HANDLE deviceHandle, PAL_FILE *fPtr)
{
    BOOLEAN result = TRUE;
    U32 deviceInfo = 0;
    if (ReadSasDeviceInfo(&PtrControllerInfo->QevLibAdapterInfo.Handle, driverDeviceInfo.InternalDevHandle,
                          &deviceInfo) != ZAM_STATUS_SUCCESS)
    {
        /* Handled as a SAS device. */
        result = FALSE;
    }

    BOOLEAN sata = (deviceInfo & MPI2_SAS_DEVICE_INFO_SATA_DEVICE) ? TRUE : FALSE;
    const U8 *inquiry = driverDeviceInfo.inquiryData.AsBytes;

    if (sata)
    {
        U8 identify[ATA_IDENTIFY_REPLY_LENGTH];
        QEVLIB2_SATA_PASSTHRU passthru;
        // Both are cleared first, so FIS bytes that are not set below go out as zero and a short
        // reply leaves zeros in the buffer instead of stack contents.
        PalMemSet(identify, 0, sizeof(identify));
        PalMemSet(&passthru, 0, sizeof(passthru));
        passthru.Size               = sizeof(passthru);
        passthru.Handle             = deviceHandle;
        passthru.ExeDiag            = FALSE;
        passthru.DMA                = FALSE;
        // The transfer flags have to agree with each other: IDENTIFY DEVICE is a PIO command that
        // returns data, so PIO and read are set, DMA and write are off, and no request data is
        // given.
        passthru.PIO                = TRUE;
        passthru.DataDirectionKnown = TRUE;
        passthru.WriteDirection     = FALSE;
        passthru.ReadDirection      = TRUE;
        passthru.DataLength         = 0;
        passthru.RequestDataBuffer  = 0;
        // The same constant sizes the array and the reply length, so the two must change together.
        // The bytes used below, 90 to 93, lie well within it.
        passthru.ReplyDataLength    = ATA_IDENTIFY_REPLY_LENGTH;
        passthru.ReplyDataBuffer    = identify;
        passthru.Timeout            = ATA_IDENTIFY_TIMEOUT;
        passthru.CommandFIS[0]      = ATA_FIS_TYPE_REG_H2D;
        passthru.CommandFIS[1]      = ATA_FIS_COMMAND_BIT;
        passthru.CommandFIS[2]      = ATA_CMD_IDENTIFY_DEVICE;
        passthru.CommandFIS[ATA_FIS_DEVICE_BYTE] = ATA_FIS_DEVICE_VALUE;

        ZAM_STATUS status = QevLib2SendSataPassthrough(&PtrControllerInfo->QevLibAdapterInfo.Handle, &passthru);
        // A drive that does not answer is logged and gets no FRU line, and the report goes on to
        // its next line.
        if (status != ZAM_STATUS_SUCCESS)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: IDENTIFY DEVICE failed, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, (U32)status);
            return TRUE;
        }

        // ATA strings keep the two characters of each word in exchanged order. The bytes 'O', 'Y',
        // ' ', 'R' therefore become "YOR " once each pair is swapped.
        const U8 *tail = &identify[ATA_MODEL_TAIL_OFFSET];
        CHAR model[5];
        model[0] = (CHAR)tail[1];
        model[1] = (CHAR)tail[0];
        model[2] = (CHAR)tail[3];
        model[3] = (CHAR)tail[2];
        model[4] = '\0';
        // PalStrcmp is used here as nonzero on a match, the reverse of the C library's strcmp, so
        // the negation means the texts differ. IsYorFruOption relies on the same meaning.
        if (!PalStrcmp(model, YOR_SATA_MODEL_TAIL))
        {
            return TRUE;
        }
    }
    else
    {
        CHAR vendor[4];
        // Only the first three characters of the vendor field are compared, so what follows them,
        // such as padding, does not matter. The fourth array element is for the terminator that
        // the field itself does not supply.
        PalMemCpy(vendor, &inquiry[INQUIRY_VENDOR_OFFSET], 3);
        vendor[3] = '\0';
        if (!PalStrcmp(vendor, YOR_VENDOR_WORD))
        {
            return result;
        }
    }

    // A recognised enclosure services device gets an empty line where a drive would have its FRU
    // number.
    if (DevicePeripheralType(&driverDeviceInfo) == QevLib2DeviceTypeSES)
    {
        REPORT(fPtr, "\n");
    }
    else if (sata)
    {
        // The FRU number sits at a different place and has a different length in the inquiry data
        // of SATA and SAS drives, so the offset and the length must be chosen as a pair.
        PrintBytesLine(fPtr, "  YOR FRU/CRU                              : ", &inquiry[INQUIRY_SATA_FRU_OFFSET],
                       INQUIRY_SATA_FRU_LENGTH);
    }
    else
    {
        PrintBytesLine(fPtr, "  YOR FRU/CRU                              : ", &inquiry[INQUIRY_SAS_FRU_OFFSET],
                       INQUIRY_SAS_FRU_LENGTH);
    }
    return result;
}

/* Prints one entry; the result of its FRU step, SUCCESS without one. */
static U32 PrintEntry(CONTROLLER_INFO *PtrControllerInfo, const DEVICE_LIST *entry, PAL_FILE *fPtr, U32 result)
{
    const QEVLIB2_DRIVER_DEVICE_INFO *driverInfo = EntryDriverInfo(entry);
    U8 peripheralType = DevicePeripheralType(driverInfo);

    const U8 *vendor;
    const U8 *product;
    const U8 *revision;
    const U8 *serial;
    // A plain device has its identity in the raw inquiry bytes at fixed offsets, while members and
    // hot spares have it in named fields of the RAID physical disk configuration. The pointers
    // refer into the entry's record, so they stay valid only as long as the list does.
    if (entry->deviceInfoType == DEVICE_INFO_TYPE_REGDISK)
    {
        vendor   = &driverInfo->inquiryData.AsBytes[INQUIRY_VENDOR_OFFSET];
        product  = &driverInfo->inquiryData.AsBytes[INQUIRY_PRODUCT_OFFSET];
        revision = &driverInfo->inquiryData.AsBytes[INQUIRY_REVISION_OFFSET];
        serial   = &driverInfo->inquiryData.AsBytes[INQUIRY_SERIAL_OFFSET];
    }
    else
    {
        const MPI2_RAIDPHYSDISK0_INQUIRY_DATA *inquiry =
            &((const QEVLIB2_RAID_PHYSDISK_INFO *)entry->ptrDeviceInfo)->RaidPhysDiskConfig.InquiryData;
        vendor   = inquiry->VendorID;
        product  = inquiry->ProductID;
        revision = inquiry->ProductRevLevel;
        serial   = inquiry->SerialNum;
    }

    REPORT(fPtr, "\nDevice is a %s\n", DeviceTypeText(peripheralType));
    REPORT(fPtr, "  Enclosure #                             : %d\n", (S32)driverInfo->EnclosureNum);
    REPORT(fPtr, "  Slot #                                  : %d\n", (S32)driverInfo->SlotNum);

    if (PtrControllerInfo->Pi_Support)
    {
        PrintPiLines(PtrControllerInfo, EntryHandle(entry), fPtr);
    }

    // The 64-bit address is split into groups of 7, 1, 4 and 4 hex digits. For 0x5001234567890ABC
    // the upper half 0x50012345 gives 5001234 and 5, the lower half gives 6789 and 0abc, and the
    // line shows 5001234-5-6789-0abc.
    U32 upper = (U32)(driverInfo->SASAddress >> 32);
    U32 lower = (U32)driverInfo->SASAddress;
    REPORT(fPtr, "  SAS Address                             : %07x-%01x-%04x-%04x\n", upper >> 4, upper & 0xF,
           lower >> 16, lower & 0xFFFF);

    REPORT(fPtr, "  State                                   : %s", EntryStateText(entry));

    if (IsDiskPeripheralType(peripheralType))
    {
        // Block size 0 means no size is known, and the line is left out. The listed sizes print
        // the capacity and the block count; any other size, such as 520, prints question marks in
        // their place.
        switch (driverInfo->BytesPerBlock)
        {
        case 0:
            break;
        case 512:
        case 1024:
        case 2048:
        case 4096:
            // The shift by 20 divides bytes by 1048576 and drops the rest, so 1000204886016 bytes
            // show as 953869 MB.
            REPORT(fPtr, "  Size (in MB)/(in sectors)               : %lld/%lld\n",
                   (long long)(driverInfo->Capacity >> 20), (long long)driverInfo->NumBlocks);
            break;
        default:
            // The question marks are escaped because two of them followed by a slash form a
            // trigraph, which a compiler may replace with a backslash.
            REPORT(fPtr, "  Size (in MB)/(in sectors)               : \?\?\?/\?\?\?\n");
            break;
        }
    }

    PrintBytesLine(fPtr, "  Manufacturer                            : ", vendor, INQUIRY_VENDOR_LENGTH);
    PrintBytesLine(fPtr, "  Model Number                            : ", product, INQUIRY_PRODUCT_LENGTH);

    // With the flag off the caller's result is passed back unchanged. The step sits here so that
    // the FRU line lands between the model number and the firmware revision.
    if (gYORFRU)
    {
        result = HandleYORFru(PtrControllerInfo, *driverInfo, EntryHandle(entry), fPtr) ? SUCCESS : FAILURE;
    }

    PrintBytesLine(fPtr, "  Firmware Revision                       : ", revision, INQUIRY_REVISION_LENGTH);
    PrintSerialLine(fPtr, serial);
    PrintUnitSerialLine(fPtr, driverInfo);
    PrintGuidLine(fPtr, driverInfo);
    PrintProtocolLines(PtrControllerInfo, driverInfo, fPtr);
    return result;
}

// Collects all three kinds of entry before printing any, since the sorted order is known only when
// the list is complete. A failure while collecting therefore prints no device at all.
U32 getPhysicalDriveConfig(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *fPtr)
{
    PrintSectionHeader(fPtr, "Physical device information");

    PHYS_DEVICE_LIST list;
    list.entries  = 0;
    list.count    = 0;
    list.capacity = 0;

    // Devices must be collected first, into an empty list: CollectDevices compares the list's
    // count with the device limit, and members or hot spares already in it would distort that
    // check.
    U32 result = CollectDevices(PtrControllerInfo, &list, fPtr);
    if (result == SUCCESS)
    {
        result = CollectVolumeMembers(PtrControllerInfo, &list);
    }
    if (result == SUCCESS)
    {
        result = CollectHotSpares(PtrControllerInfo, &list);
    }
    // Covers two cases: a failed collection, which returns its failure, and an empty list, which
    // returns SUCCESS with only the heading printed. Either way the list is released before
    // leaving.
    if (result != SUCCESS || list.count == 0)
    {
        FreePhysDeviceList(&list);
        return result;
    }

    // Mixes the three kinds of entry by their place in the enclosures, so a hot spare in slot 2
    // prints between members in slots 1 and 3.
    PalQSort(list.entries, list.count, sizeof(DEVICE_LIST), compareDeviceEnclosureId);

    REPORT(fPtr, "Initiator at ID #%d\n",
           (S32)PtrControllerInfo->QevLibAdapterInfo.DriverAdapterInfo.HostScsiId);

    for (U32 i = 0; i < list.count; i++)
    {
        result = PrintEntry(PtrControllerInfo, &list.entries[i], fPtr, result);
    }

    FreePhysDeviceList(&list);
    return result;
}

/* ------------------------------------------------------------------------
 * Enclosure section
 */

static U32 PrintEnclosureSection(CONTROLLER_INFO *PtrControllerInfo, PAL_FILE *fPtr)
{
    PrintSectionHeader(fPtr, "Enclosure information");

    MPI2_CONFIG_PAGE_BIOS_2 bios;
    BOOLEAN biosPageRead = ReadBiosPage2(&PtrControllerInfo->QevLibAdapterInfo.Handle, &bios);

    ENCLOSURE_WALK walk;
    StartEnclosureWalk(&walk);
    for (;;)
    {
        MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0 page;
        ENCLOSURE_WALK_STATUS walkStatus = NextEnclosure(&PtrControllerInfo->QevLibAdapterInfo.Handle, &walk, &page);
        // The normal way out: the closing rule is printed only after all enclosures have been
        // listed. A failed read returns below without it.
        if (walkStatus == EnclosureWalkEnd)
        {
            PrintSectionRule(fPtr);
            return SUCCESS;
        }
        if (walkStatus != EnclosureWalkPage)
        {
            return FAILURE;
        }

        // The logical ID is needed as a single 64-bit number for comparison with the boot device,
        // while the report line prints its two halves as they come.
        ZAM_UINT64 logicalId = U64ToZAM_UINT64(page.EnclosureLogicalID);
        REPORT(fPtr, "  Enclosure#                              : %d\n", (S32)page.EnclosureHandle);
        REPORT(fPtr, "  Logical ID                              : %08x:%08x\n", page.EnclosureLogicalID.High,
               page.EnclosureLogicalID.Low);
        REPORT(fPtr, "  Numslots                                : %d\n", (S32)page.NumSlots);
        REPORT(fPtr, "  StartSlot                               : %d\n", (S32)page.StartSlot);

        if (biosPageRead)
        {
            // The requested boot device can be described in several forms, so its slot number may
            // be read only after this check has accepted the form and matched the logical ID. The
            // primary and alternate checks are independent, and one enclosure can show both lines.
            if (BootDeviceIsInEnclosure(bios.ReqBootDeviceForm, &bios.RequestedBootDevice, logicalId))
            {
                REPORT(fPtr, "  Primary Boot Slot                       : %d\n",
                       (S32)bios.RequestedBootDevice.EnclosureSlot.SlotNumber);
            }
            if (BootDeviceIsInEnclosure(bios.ReqAltBootDeviceForm, &bios.RequestedAltBootDevice, logicalId))
            {
                REPORT(fPtr, "  Alternate Boot Slot                     : %d\n",
                       (S32)bios.RequestedAltBootDevice.EnclosureSlot.SlotNumber);
            }
        }
    }
}

/* ------------------------------------------------------------------------
 * The command
 */

/* The four sections; stops at the first that cannot be completed. */
static U32 PrintConfiguration(CONTROLLER_INFO *PtrControllerInfo, CHAR *indexText, PAL_FILE *fPtr)
{
    REPORT_CONSOLE(MSG_INFO_GETCFG_0001, indexText);

    // This section returns no result, so it cannot stop the command. Each of the later ones is
    // reached only if the one before it succeeded.
    PrintControllerSection(PtrControllerInfo, fPtr);

    if (PrintVolumeSection(PtrControllerInfo, fPtr) != SUCCESS)
    {
        return FAILURE;
    }
    if (getPhysicalDriveConfig(PtrControllerInfo, fPtr) != SUCCESS)
    {
        return FAILURE;
    }
    return PrintEnclosureSection(PtrControllerInfo, fPtr);
}

static BOOLEAN IsYorFruOption(const CHAR *word)
{
    // Only the two listed spellings count. A mixed-case spelling given as the single optional word
    // is taken as a file name by CmndGetconfig.
    return (PalStrcmp(word, YORFRU_OPTION_UPPER) || PalStrcmp(word, YORFRU_OPTION_LOWER)) ? TRUE : FALSE;
}

U32 CmndGetconfig(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;

    // Argc is unsigned, so the subtraction is guarded: with Argc 2 it would wrap to a huge number
    // instead of giving no optional words. Argc 5 gives 2, the most that is accepted, in Argv[3]
    // and Argv[4].
    U32 optionalWords = (Argc > 3) ? Argc - 3 : 0;
    if (optionalWords > 2)
    {
        PalPrintToConsole("%s\n", USAGE_GETCFG);
        return FAILURE;
    }

    CHAR *fileName = 0;
    if (optionalWords == 1)
    {
        // A single optional word can be either the option or a file name, so it is tested for the
        // option first. With two words the file name has to come first.
        if (IsYorFruOption(Argv[3]))
        {
            gYORFRU = 1;
        }
        else
        {
            fileName = Argv[3];
        }
    }
    else if (optionalWords == 2)
    {
        fileName = Argv[3];
        if (IsYorFruOption(Argv[4]))
        {
            gYORFRU = 1;
        }
    }

    PAL_FILE *fPtr = 0;
    if (fileName != 0)
    {
        fPtr = PalFileOpen(fileName, "w", 0);
        // A file that cannot be opened is reported on the console, and the command goes on with a
        // null file pointer, just as when no file was named.
        if (fPtr == 0)
        {
            REPORT_CONSOLE(MSG_ERR_GETCFG_0001, fileName);
        }
    }

    U32 result = PrintConfiguration(PtrControllerInfo, Argv[1], fPtr);

    /* A file that did not receive the whole report is not passed off as
     * complete. */
    if (fPtr != 0 && !PalFileCloseChecked(fPtr))
    {
        REPORT_CONSOLE(MSG_ERR_GETCFG_0002, fileName);
    }
    return result;
}

// Returns a heap copy of the label that the caller must release with PalMemFree, or null when
// there is no memory. Callers have to check for null before printing it.
CHAR *GetAdapterTypeStr(U32 PciDevId)
{
    CHAR *label = (CHAR *)PalZeroAlloc(ADAPTER_TYPE_STR_LEN);
    if (label == 0)
    {
        return 0;
    }

    const CHAR *text = AdapterTypeLabel(PciDevId);
    /* Labels are at most 9 characters; the copy keeps the final zero byte. */
    PalStrncpy(label, text, ADAPTER_TYPE_STR_LEN - 1);
    return label;
}
