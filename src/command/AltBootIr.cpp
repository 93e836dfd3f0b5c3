/*
 * ALTBOOTIR module: the alternate boot device chosen by Volume ID.
 */
#include "AltBootIr.h"

#include "BootIr.h"
#include "pal.h"

void PrintUsageAltBootIr(void)
{
    PalPrintToConsole("%s\n", USAGE_ALTBOOTIR);
}

static void PrintAltBootIrArgumentError(BOOT_ARGUMENT_ERROR Error)
{
    (void)Error;   /* a Volume ID has only its count to be wrong */
    PalPrintToConsole("%s", MSG_ERR_ALTBOOTIR_0001);
    PrintUsageAltBootIr();
}

U32 CmndAltBootIr(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;
    return SelectBootVolume(PtrControllerInfo, Argc, Argv, BootDeviceAlternate, PrintAltBootIrArgumentError);
}
