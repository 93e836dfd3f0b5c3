/*
 * BOOTIR module: the primary boot device chosen by Volume ID, and the
 * steps ALTBOOTIR shares for the alternate side.
 */
#include "BootIr.h"

#include "VolumeLookup.h"
#include "keldru.h"
#include "mpi2_cnfg.h"
#include "pal.h"
#include "palutil.h"

/* Every failed volume read is passed over, but a volume found after one
 * is not chosen: a run that could not see every volume does not change
 * the boot device. */
static const VOLUME_LOOKUP_POLICY BootVolumeLookup = { WalkReadPassesOver, WalkReadPassesOver };

void PrintUsageBootIr(void)
{
    PalPrintToConsole("%s\n", USAGE_BOOTIR);
}

U32 SelectBootVolume(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, BOOT_DEVICE_SIDE Side,
                     void (*PrintArgumentError)(BOOT_ARGUMENT_ERROR))
{
    if (Argc != 4)
    {
        PrintArgumentError(BootArgumentCount);
        return FAILURE;
    }

    U32 volumeId = 0;
    if (!PalStrtoU32(Argv[3], &volumeId))
    {
        PalPrintToConsole(MSG_ERR_VOLUMEID_0001, PROGRAM_NAME_ERR, Argv[3]);
        return FAILURE;
    }

    U32 volumeCount = 0;
    if (GetVolumeCount(PtrControllerInfo, &volumeCount) != SUCCESS)
    {
        return FAILURE;
    }
    if (volumeCount == 0)
    {
        PalPrintToConsole(MSG_ERR_BOOTIR_0002, PROGRAM_NAME_ERR, Argv[3]);
        return FAILURE;
    }

    PTR_QEVLIB2_RAID_VOLUME_INFO volume =
        (PTR_QEVLIB2_RAID_VOLUME_INFO)PalZeroAlloc((U32)sizeof(QEVLIB2_RAID_VOLUME_INFO));
    if (volume == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, MSG_ERR_BOOTIR_0004, PROGRAM_NAME_ERR);
        return FAILURE;
    }

    VOLUME_LOOKUP lookup;
    U32 result = FAILURE;
    if (FindVolumeById(PtrControllerInfo, volumeCount, volumeId, &BootVolumeLookup, volume, &lookup) !=
        VolumeLookupFound)
    {
        PalPrintToConsole(MSG_ERR_BOOTIR_0002, PROGRAM_NAME_ERR, Argv[3]);
    }
    else if (volume->RaidStatus.VolumeState == QevLib2RaidVolStateFailed)
    {
        PalPrintToConsole(MSG_ERR_BOOTIR_0003, PROGRAM_NAME_ERR, Argv[3]);
    }
    else if (lookup.ReadsPassedOver == 0)
    {
        /* Every other state is accepted, Missing included. */
        BOOT_DEVICE_CHOICE choice;
        PalMemSet(&choice, 0, sizeof(choice));
        choice.Form = MPI2_BIOSPAGE2_FORM_SAS_WWID;
        choice.Identity = volume->RaidConfig.VolumeWWID;
        result = SelectBootDevice(PtrControllerInfo, Side, &choice);
    }
    PalMemFree(volume);
    return result;
}

static void PrintBootIrArgumentError(BOOT_ARGUMENT_ERROR Error)
{
    (void)Error;   /* a Volume ID has only its count to be wrong */
    PalPrintToConsole(MSG_ERR_BOOTIR_0001, PROGRAM_NAME_ERR);
    PrintUsageBootIr();
}

U32 CmndBootIr(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;
    return SelectBootVolume(PtrControllerInfo, Argc, Argv, BootDevicePrimary, PrintBootIrArgumentError);
}
