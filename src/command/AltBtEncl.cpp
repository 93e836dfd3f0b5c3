/*
 * ALTBOOTENCL module: the alternate boot device chosen by Enclosure:Bay.
 */
#include "AltBtEncl.h"

#include "BootEncl.h"
#include "pal.h"

void PrintUsageAltBootEncl(void)
{
    PalPrintToConsole("%s\n", USAGE_ALTBOOTENCL);
}

// Handed to SelectBootSlot as its handler for argument errors. Any error other than
// BootArgumentCount gets the invalid-parameter message, and the usage text follows in both cases.
static void PrintAltBootEnclArgumentError(BOOT_ARGUMENT_ERROR Error)
{
    if (Error == BootArgumentCount)
    {
        PalPrintToConsole("%s", MSG_ERR_ALTBOOTENCL_0001);
    }
    else
    {
        PalPrintToConsole("%s", MSG_ERR_ALTBOOTENCL_0002);
    }
    PrintUsageAltBootEncl();
}

U32 CmndAltBootEncl(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;
    // SelectBootSlot's status is returned unchanged.
    return SelectBootSlot(PtrControllerInfo, Argc, Argv, BootDeviceAlternate, PrintAltBootEnclArgumentError);
}
