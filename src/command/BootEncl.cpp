/*
 * BOOTENCL module: the primary boot device chosen by Enclosure:Bay, and
 * the steps ALTBOOTENCL shares for the alternate side.
 */
#include "BootEncl.h"

#include "EnclosureWalk.h"
#include "SasEncl.h"
#include "keldru.h"
#include "pal.h"
#include "palutil.h"

#define DEVICE_INFO_SIZE ((U32)sizeof(QEVLIB2_DEVICE_INFO))

void PrintUsageBootEncl(void)
{
    PalPrintToConsole("%s\n", USAGE_BOOTENCL);
}

static BOOLEAN HasColon(const CHAR *text)
{
    for (; *text != '\0'; text++)
    {
        if (*text == ':')
        {
            return TRUE;
        }
    }
    return FALSE;
}

/* The logical ID of the enclosure whose handle is EnclosureNum, by the
 * shared walk. EnclosureWalkEnd: the walk is complete and no enclosure
 * has that handle. */
static ENCLOSURE_WALK_STATUS FindEnclosureLogicalId(CONTROLLER_INFO *PtrControllerInfo, U16 EnclosureNum,
                                                    ZAM_UINT64 *PtrLogicalId)
{
    ENCLOSURE_WALK walk;
    StartEnclosureWalk(&walk);
    for (;;)
    {
        MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0 page;
        ENCLOSURE_WALK_STATUS status = NextEnclosure(&PtrControllerInfo->QevLibAdapterInfo.Handle, &walk, &page);
        if (status != EnclosureWalkPage)
        {
            return status;
        }
        if (page.EnclosureHandle == EnclosureNum)
        {
            *PtrLogicalId = U64ToZAM_UINT64(page.EnclosureLogicalID);
            return EnclosureWalkPage;
        }
    }
}

U32 SelectBootSlot(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, BOOT_DEVICE_SIDE Side,
                   void (*PrintArgumentError)(BOOT_ARGUMENT_ERROR))
{
    if (Argc != 4)
    {
        PrintArgumentError(BootArgumentCount);
        return FAILURE;
    }
    if (!HasColon(Argv[3]))
    {
        PrintArgumentError(BootArgumentInvalid);
        return FAILURE;
    }

    PTR_QEVLIB2_DEVICE_INFO device = (PTR_QEVLIB2_DEVICE_INFO)PalZeroAlloc(DEVICE_INFO_SIZE);
    if (device == 0)
    {
        PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, MSG_ERR_BOOTENCL_0004, PROGRAM_NAME_ERR);
        return FAILURE;
    }
    if (GetDeviceInfoFromEncBayNum(PtrControllerInfo, Argv[3], device, DEVICE_INFO_SIZE) != SUCCESS)
    {
        PalPrintToConsole(MSG_ERR_BOOTENCL_0003, PROGRAM_NAME_ERR, Argv[3]);
        PalMemFree(device);
        return FAILURE;
    }

    BOOT_DEVICE_CHOICE choice;
    PalMemSet(&choice, 0, sizeof(choice));
    choice.Form = MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT;
    choice.SlotNumber = device->DriverDeviceInfo.SlotNum;

    U32 result = FAILURE;
    ENCLOSURE_WALK_STATUS found =
        FindEnclosureLogicalId(PtrControllerInfo, device->DriverDeviceInfo.EnclosureNum, &choice.Identity);
    if (found == EnclosureWalkPage)
    {
        result = SelectBootDevice(PtrControllerInfo, Side, &choice);
    }
    else if (found == EnclosureWalkEnd)
    {
        /* No enclosure answers to the disk's enclosure number: there is no
         * logical ID to name, and the page is left alone. */
        PalPrintToConsole(MSG_ERR_BOOTENCL_0003, PROGRAM_NAME_ERR, Argv[3]);
    }
    PalMemFree(device);
    return result;
}

static void PrintBootEnclArgumentError(BOOT_ARGUMENT_ERROR Error)
{
    if (Error == BootArgumentCount)
    {
        PalPrintToConsole(MSG_ERR_BOOTENCL_0001, PROGRAM_NAME_ERR);
    }
    else
    {
        PalPrintToConsole(MSG_ERR_BOOTENCL_0002, PROGRAM_NAME_ERR);
    }
    PrintUsageBootEncl();
}

U32 CmndBootEncl(CONTROLLER_INFO *PtrControllerInfo, U32 Argc, CHAR **Argv, U32 CommandFlags)
{
    (void)CommandFlags;
    return SelectBootSlot(PtrControllerInfo, Argc, Argv, BootDevicePrimary, PrintBootEnclArgumentError);
}
