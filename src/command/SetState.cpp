/*
 * SetState module: HOTSPARE. The disk is resolved through the device list
 * (create) or the hot-spare list (delete), the two data-loss questions are
 * always asked, and the library decides whether the disk suits: when it
 * refuses, every reason it gives is printed once.
 */
#include "SetState.h"
#include "keldru_errmessages.h"

#include "Confirm.h"
#include "Errors.h"
#include "SasEncl.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

/* A SAS/SATA or SSD mix that the library reports by its own code and by
 * the incompatibility code with the matching bit alone. */
typedef struct _SAME_MIX_REASON
{
    // The code that reports the mix on its own, without using SubStatus.
    QEVLIB2_RAID_COMSTATUS_VAL Code;
    // The SubStatus an incompatibility entry must have, exactly, to mean the same mix.
    U32 IncompatibilityBits;
} SAME_MIX_REASON;

// One row per mix that the library can report in two forms. SaysSameMix takes its bound from the
// array size, so a new row needs no other change.
static const SAME_MIX_REASON SameMixReasons[] =
{
    { QevLib2RCSSasSataMismatch,       QEVLIB2_RCS_SUB_IDF_SAS_SATA_INCOMPATIBILITY },
    { QevLib2RCSSolidStateHDDMismatch, QEVLIB2_RCS_SUB_IDF_HDD_SSD_INCOMPATIBILITY },
};

/* TRUE when `incompatibility` is the incompatibility entry that says what
 * `other` says by its own code. */
static BOOLEAN SaysSameMix(const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *incompatibility,
                           const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *other)
{
    // The roles are fixed: only the first argument may be the incompatibility entry.
    // RepeatsPrevious therefore calls this twice with the entries swapped.
    if (incompatibility->StatusValue != QevLib2RCSIncompatibleDriveFound)
    {
        return FALSE;
    }
    for (U32 i = 0; i < sizeof(SameMixReasons) / sizeof(SameMixReasons[0]); i++)
    {
        // Equality, not a mask test. An entry with only the SAS/SATA bit matches
        // QevLib2RCSSasSataMismatch, but one with both the SAS/SATA and the HDD/SSD bits matches
        // neither row, because dropping it would lose the second reason.
        if (incompatibility->SubStatus == SameMixReasons[i].IncompatibilityBits &&
            other->StatusValue == SameMixReasons[i].Code)
        {
            return TRUE;
        }
    }
    return FALSE;
}

// The comparison PrintHotSpareRefusal hands to PrintRefusalReasons. TRUE means the current entry
// adds nothing to the previous one, either because the codes are equal or because the two entries
// are the two forms of one mix.
static BOOLEAN RepeatsPrevious(const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *previous,
                               const QEVLIB2_RAID_COMMAND_STATUS_ENTRY *current)
{
    // For equal codes SubStatus matters only with QevLib2RCSIncompatibleDriveFound; under other
    // codes a different SubStatus still counts as a repeat.
    if (current->StatusValue == previous->StatusValue)
    {
        /* Two incompatibilities say different things when their bits differ. */
        return (current->StatusValue == QevLib2RCSIncompatibleDriveFound &&
                current->SubStatus != previous->SubStatus) ? FALSE : TRUE;
    }
    // The library's order of the two forms is not assumed. QevLib2RCSSolidStateHDDMismatch
    // followed by an incompatibility with the HDD/SSD bit is caught by the first call, the reverse
    // order by the second.
    return (SaysSameMix(current, previous) || SaysSameMix(previous, current)) ? TRUE : FALSE;
}

void PrintHotSpareRefusal(const QEVLIB2_RAID_COMMAND_STATUS *PtrCommandStatus)
{
    PrintRefusalReasons(PtrCommandStatus, RepeatsPrevious);
}

// Each step is a branch of one if chain, so whichever step stops the work, control reaches the two
// frees at the end. The result starts as FAILURE and changes only after the library has accepted
// the disk.
static U32 CreateHotSpare(CONTROLLER_INFO *PtrControllerInfo, const CHAR *disk)
{
    PTR_QEVLIB2_DEVICE_INFO device = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc((U32)sizeof(QEVLIB2_DEVICE_INFO));
    PTR_QEVLIB2_RAID_COMMAND_STATUS commandStatus =
        (PTR_QEVLIB2_RAID_COMMAND_STATUS)PalZeroAlloc((U32)sizeof(QEVLIB2_RAID_COMMAND_STATUS));
    U32 result = FAILURE;
    if (device == 0 || commandStatus == 0)
    {
        // Lack of memory is reported through the debug output alone; this branch puts no message
        // on the console.
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the hot spare's records\n",
                      PROGRAM_NAME_ERR);
    }
    else if (GetDeviceInfoFromEncBayNum(PtrControllerInfo, disk, device, (U32)sizeof(QEVLIB2_DEVICE_INFO)) !=
             SUCCESS)
    {
        // The disk is looked up before the questions are asked, so a wrong designation is refused
        // without troubling the user.
        PalPrintToConsole(MSG_ERR_HOTSPARE_0001, PROGRAM_NAME_ERR, disk);
    }
    else if (ConfirmDataLoss())
    {
        // The record was allocated zeroed, so its size has to be filled in before the library
        // receives it.
        commandStatus->Size = (U32)sizeof(QEVLIB2_RAID_COMMAND_STATUS);
        PalPrintToConsole("%s", MSG_INFO_KELDRU_WAIT);
        ZAM_STATUS status = PalMpiAddHotSpare(&device->Handle, commandStatus, TRUE);
        if (status == ZAM_STATUS_SUCCESS)
        {
            PalPrintToConsole(MSG_INFO_HOTSPARE_0002, PROGRAM_NAME_ERR);
            result = SUCCESS;
        }
        else
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "%s: hot spare creation failed, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, (U32)status);
            // The reasons come from the record the library filled during the call above, so this
            // has a meaning only after a refused creation. The IOC status and the general failure
            // text follow it.
            PrintHotSpareRefusal(commandStatus);
            PrintLastIocStatus();
            PalPrintToConsole(MSG_ERR_HOTSPARE_0003, PROGRAM_NAME_ERR);
        }
    }
    // Reached on every path, also when one of the allocations failed, so either pointer may be
    // null here.
    PalMemFree(device);
    PalMemFree(commandStatus);
    return result;
}

// Differs from creation in where the disk is sought: the hot-spare list supplies the handle, so an
// ordinary disk in that bay is refused before any question is asked.
static U32 DeleteHotSpare(CONTROLLER_INFO *PtrControllerInfo, const CHAR *disk)
{
    PTR_QEVLIB2_RAID_PHYSDISK_INFO hotSpare =
        (PTR_QEVLIB2_RAID_PHYSDISK_INFO)PalZeroAlloc((U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO));
    U32 result = FAILURE;
    if (hotSpare == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_RESOURCE, "%s: out of memory for the hot spare's record\n",
                      PROGRAM_NAME_ERR);
    }
    else if (GetHotSpareInfoFromEncBayNum(PtrControllerInfo, disk, hotSpare,
                                          (U32)sizeof(QEVLIB2_RAID_PHYSDISK_INFO)) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_HOTSPARE_0002, PROGRAM_NAME_ERR, disk);
    }
    else if (ConfirmDataLoss())
    {
        // No command status record takes part in a deletion, so a failure can show only the IOC
        // status and the failure text, not a list of reasons.
        ZAM_STATUS status = PalMpiDeleteHotSpare(&hotSpare->Handle);
        if (status == ZAM_STATUS_SUCCESS)
        {
            PalPrintToConsole(MSG_INFO_HOTSPARE_0003, PROGRAM_NAME_ERR);
            result = SUCCESS;
        }
        else
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_TRACE, "%s: hot spare deletion failed, QEVLIB Status = %#010x\n",
                          PROGRAM_NAME_ERR, (U32)status);
            PrintLastIocStatus();
            PalPrintToConsole(MSG_ERR_HOTSPARE_0004, PROGRAM_NAME_ERR);
        }
    }
    // A declined question also ends here, with the result still FAILURE and nothing sent to the
    // controller.
    PalMemFree(hotSpare);
    return result;
}

U32 CmndSetstate(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    /* No noprompt form: the questions are always asked, and the word
     * makes the argument list invalid. */
    (void)CommandFlags;
    ENUM_USR_HOTSPARE_ACTION action;
    const CHAR *disk;
    if (Argc == 4)
    {
        action = HOTSPARE_CREATE;
        // With four arguments the designation is at index 3. In the five-argument form that place
        // holds a word and the designation moves to index 4.
        disk = Argv[3];
    }
    else if (Argc == 5 && PalStricmp(Argv[3], "delete"))
    {
        action = HOTSPARE_DELETE;
        disk = Argv[4];
    }
    else
    {
        // Any other argument count ends here, before a record is allocated or a disk looked up.
        PalPrintToConsole("%s\n", USAGE_HOTSPARE);
        return FAILURE;
    }

    if (action == HOTSPARE_CREATE)
    {
        return CreateHotSpare(PtrControllerInfo, disk);
    }
    return DeleteHotSpare(PtrControllerInfo, disk);
}
