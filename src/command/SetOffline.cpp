/*
 * SETOFFLINE module: forces a member disk of an IR volume offline. The
 * classification of the named disk and the sending of the action are
 * shared with SETONLINE.
 */
#include "SetOffline.h"
#include "keldru_errmessages.h"

#include "DeviceFacts.h"
#include "SasEncl.h"
#include "VolumeWalk.h"
#include "keldru.h"
#include "mpi2_raid.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

// Forces a volume member offline, given its Enclosure:Bay designation. The command first
// classifies the disk through the list lookups, then walks the volumes itself to learn the current
// volume and member states, and sends the action only if those states allow it. SETSTATE_DRIVE
// carries the result between the steps: its numbers drive the volume walk and its member record
// supplies the handle that is sent. The classification must therefore succeed before anything else
// uses the record.
#define DEVICE_INFO_SIZE    ((U32)sizeof(QEVLIB2_DEVICE_INFO))
#define PHYSDISK_INFO_SIZE  ((U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO))
#define VOLUME_INFO_SIZE    ((U32)sizeof(QEVLIB2_RAID_VOLUME_INFO))

void PrintUsageSetOffline(void)
{
    PalPrintToConsole("%s\n", USAGE_SETOFFLINE);
}

U32 ClassifySetStateDrive(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, void (*PrintUsage)(void),
                          SETSTATE_DRIVE *PtrDrive)
{
    PalMemSet(PtrDrive, 0, sizeof(*PtrDrive));
    if (Argc != 4)
    {
        PrintUsage();
        return FAILURE;
    }
    PtrDrive->Designation = Argv[3];
    if (!GetEnclBayNum(PtrControllerInfo, Argv[3], TRUE, &PtrDrive->Encl, &PtrDrive->Bay))
    {
        PalPrintToConsole("%s", MSG_ERR_SETSTATE_0001);
        PrintUsage();
        return FAILURE;
    }

    PTR_QEVLIB2_DEVICE_INFO deviceInfo = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc(DEVICE_INFO_SIZE);
    PTR_QEVLIB2_RAID_PHYSDISK_INFO hotSpareInfo =
        (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(PHYSDISK_INFO_SIZE);
    if (deviceInfo == 0 || hotSpareInfo == 0)
    {
        PalPrintToConsole(MSG_ERR_KELDRU_NO_RESOURCES, PROGRAM_NAME_ERR);
        PalMemFree(deviceInfo);
        PalMemFree(hotSpareInfo);
        return FAILURE;
    }

    U32 result = SUCCESS;
    if (GetDeviceInfoFromEncBayNum(PtrControllerInfo, Argv[3], deviceInfo, DEVICE_INFO_SIZE) == SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_SETSTATE_0003, Argv[3]);
        result = FAILURE;
    }
    else
    {
        /* Each lookup fills a record of its own, zeroed: a record a
         * lookup did not fill never names a disk. */
        PtrDrive->IsMember = GetPhysDiskInfoFromEncBayNum(PtrControllerInfo, Argv[3], &PtrDrive->MemberInfo,
                                                          PHYSDISK_INFO_SIZE) == SUCCESS ? TRUE : FALSE;
        if (!PtrDrive->IsMember)
        {
            PalMemSet(&PtrDrive->MemberInfo, 0, PHYSDISK_INFO_SIZE);
            if (GetHotSpareInfoFromEncBayNum(PtrControllerInfo, Argv[3], hotSpareInfo, PHYSDISK_INFO_SIZE) ==
                SUCCESS)
            {
                PalPrintToConsole(MSG_ERR_SETSTATE_0004, Argv[3]);
                result = FAILURE;
            }
        }
    }
    PalMemFree(deviceInfo);
    PalMemFree(hotSpareInfo);
    return result;
}

U32 SendSetStateAction(const QEVLIB2_RAID_PHYSDISK_INFO *PtrMemberInfo, U8 Action, const CHAR *SuccessText,
                       const CHAR *FailureText)
{
    QEVLIB2_HANDLE memberHandle = PtrMemberInfo->Handle;
    ZAM_STATUS status = PalMpiPhysDiskSetOfflineOnline(&memberHandle, Action);
    if (status == ZAM_STATUS_SUCCESS)
    {
        PalPrintToConsole("%s", SuccessText);
        return SUCCESS;
    }

    PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "%s: RAID action %#04x failed, QEVLIB Status = %#010x\n", PROGRAM_NAME_ERR,
                  (U32)Action,
                  (U32)status);
    QEVLIB2_IOC_STATUS iocStatus;
    PalMemSet(&iocStatus, 0, sizeof(iocStatus));
    PalMpiGetLastError(&iocStatus);
    PalPrintToConsole(MSG_ERR_SETSTATE_0006, (U32)iocStatus.IocStatus, iocStatus.IocLogInfo);
    PalPrintToConsole("%s", FailureText);
    return FAILURE;
}

/* What the member search over every volume found. */
typedef enum _MEMBER_SEARCH
{
    // Also the outcome when volumes or members could not be read, since those are skipped.
    MemberSearchNoMatch,
    MemberSearchMatch,
    MemberSearchFailed      /* its message is printed */
} MEMBER_SEARCH;

/* Every volume, enabled or not, and its members by the volume record; a
 * volume or member that cannot be read is passed over. */
static const MEMBER_WALK_POLICY MemberSearchMembers = {
    MembersCountedByVolumePage, WalkReadPassesOver, WalkReadPassesOver };
static const VOLUME_WALK_POLICY MemberSearchWalk = {
    WalkReadFailsWalk, WalkReadPassesOver, WalkReadPassesOver, VolumeWalkAllVolumes, FALSE, &MemberSearchMembers };

/* Whether the member is at the designation's enclosure and bay (compared
 * in 32 bits): by its record, or in the second pass, when no record named
 * the slot, by the device a member without a slot in its record is
 * attached to. */
static BOOLEAN MemberAtDesignation(CONTROLLER_INFO *PtrControllerInfo, const QEVLIB2_RAID_PHYSDISK_INFO *member,
                                   const SETSTATE_DRIVE *PtrDrive, BOOLEAN ByAttachedDevice)
{
    U16 enclosure = member->DriverDeviceInfo.EnclosureNum;
    U16 slot = member->DriverDeviceInfo.SlotNum;
    if (ByAttachedDevice &&
        (DeviceHasLocation(&member->DriverDeviceInfo) ||
         !ReadAttachedSlot(&PtrControllerInfo->QevLibAdapterInfo.Handle, member, &enclosure, &slot)))
    {
        return FALSE;
    }
    return ((U32)enclosure == PtrDrive->Encl && (U32)slot == PtrDrive->Bay) ? TRUE : FALSE;
}

/* One pass of the search over every volume and its members. */
static MEMBER_SEARCH FindMemberInVolumesBy(CONTROLLER_INFO *PtrControllerInfo, const SETSTATE_DRIVE *PtrDrive,
                                           BOOLEAN ByAttachedDevice, U32 *PtrVolumeState, U32 *PtrMemberState)
{
    VOLUME_WALK walk;
    if (StartVolumeWalk(&walk, &PtrControllerInfo->QevLibAdapterInfo.Handle, &MemberSearchWalk) != SUCCESS)
    {
        return MemberSearchFailed;
    }

    PTR_QEVLIB2_RAID_VOLUME_INFO volume = (PTR_QEVLIB2_RAID_VOLUME_INFO)PalZeroAlloc(VOLUME_INFO_SIZE);
    PTR_QEVLIB2_RAID_PHYSDISK_INFO member = (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc(PHYSDISK_INFO_SIZE);
    if (volume == 0 || member == 0)
    {
        PalPrintToConsole(MSG_ERR_KELDRU_NO_RESOURCES, PROGRAM_NAME_ERR);
        PalMemFree(volume);
        PalMemFree(member);
        return MemberSearchFailed;
    }

    MEMBER_SEARCH result = MemberSearchNoMatch;
    while (result == MemberSearchNoMatch && NextVolume(&walk, volume) == WalkEntry)
    {
        while (NextMember(&walk, member) == WalkEntry)
        {
            if (MemberAtDesignation(PtrControllerInfo, member, PtrDrive, ByAttachedDevice))
            {
                *PtrVolumeState = (U32)volume->RaidStatus.VolumeState;
                *PtrMemberState = (U32)member->RaidPhysDiskStatus.PhysDiskState;
                result = MemberSearchMatch;
                break;
            }
        }
    }
    PalMemFree(volume);
    PalMemFree(member);
    return result;
}

/* The first member of any volume at the designation's enclosure and bay,
 * with its volume's state; one pass by the records, then one by the
 * attached devices. */
static MEMBER_SEARCH FindMemberInVolumes(CONTROLLER_INFO *PtrControllerInfo, const SETSTATE_DRIVE *PtrDrive,
                                         U32 *PtrVolumeState, U32 *PtrMemberState)
{
    MEMBER_SEARCH result = FindMemberInVolumesBy(PtrControllerInfo, PtrDrive, FALSE, PtrVolumeState, PtrMemberState);
    if (result == MemberSearchNoMatch)
    {
        result = FindMemberInVolumesBy(PtrControllerInfo, PtrDrive, TRUE, PtrVolumeState, PtrMemberState);
    }
    return result;
}

U32 CmndSetOffline(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;
    SETSTATE_DRIVE drive;
    if (ClassifySetStateDrive(PtrControllerInfo, Argc, Argv, PrintUsageSetOffline, &drive) != SUCCESS)
    {
        return FAILURE;
    }

    const QEVLIB2_RAID_PHYSDISK_STATUS *memberStatus = &drive.MemberInfo.RaidPhysDiskStatus;
    // Both conditions are needed. A member that is offline for another reason goes on to the state
    // check below, while one already offline by request counts as success with nothing sent.
    if (drive.IsMember && memberStatus->PhysDiskState == QevLib2PhysDiskStateOffline &&
        memberStatus->PhysDiskOfflineReason == QevLib2PhysDiskOfflineRequested)
    {
        PalPrintToConsole("%s", MSG_INFO_SETOFFLINE_0001);
        return SUCCESS;
    }

    // Written only on a match, so they are meaningful in that case alone.
    U32 volumeState = 0;
    U32 memberState = 0;
    switch (FindMemberInVolumes(PtrControllerInfo, &drive, &volumeState, &memberState))
    {
    case MemberSearchFailed:
        return FAILURE;
    case MemberSearchNoMatch:
        break;
    case MemberSearchMatch:
        /* Only a disk the member lookup found has a handle to send. */
        if (!drive.IsMember)
        {
            // Leaves the switch for the same message as no match: the disk was seen in a volume,
            // but MemberInfo is all zeros and holds no handle.
            break;
        }
        // Either condition is enough. A rebuilding member may go offline although its volume is
        // not optimal; a member in any other state is refused unless the volume is optimal.
        if (volumeState == QevLib2RaidVolStateOptimal || memberState == QevLib2PhysDiskStateRebuilding)
        {
            return SendSetStateAction(&drive.MemberInfo, MPI2_RAID_ACTION_PHYSDISK_OFFLINE,
                                      MSG_INFO_SETOFFLINE_0002, MSG_ERR_SETOFFLINE_0001);
        }
        PalPrintToConsole("%s", MSG_ERR_SETOFFLINE_0002);
        return FAILURE;
    }
    // Reached from the two breaks only; every other case has returned by now.
    PalPrintToConsole(MSG_ERR_SETSTATE_0005, drive.Designation);
    return FAILURE;
}
