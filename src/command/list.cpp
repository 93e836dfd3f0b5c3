/*
 * LIST: discovers the adapters and prints one table block per adapter.
 * The index printed is the controller number every other command takes.
 */
#include "list.h"

#include "AdapterLabels.h"
#include "GetCfg.h"
#include "ctlrinfo.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

/* Printed before every adapter's line, not once per listing. */
static const CHAR gListHeader[] =
    "\n"
    "         Adapter      Vendor  Device                       SubSys  SubSys \n"
    " Index    Type          ID      ID    Pci Address          Ven ID  Dev ID \n"
    " -----  ------------  ------  ------  -----------------    ------  ------ \n";

/* The record as the library hands it out. */
#define LIST_ADAPTER_INFO_SIZE ((U32)sizeof(QEVLIB2_ADAPTER_INFO))

void PrintQevLibStatusError(ZAM_STATUS qevLibStatus)
{
    switch (qevLibStatus)
    {
    case ZAM_STATUS_DISCOVERY_FAILURE:
        PalPrintToConsole("%s", MSG_ERR_LIST_0004);
        break;
    case ZAM_STATUS_ADAPTER_OUT_OF_RANGE:
        PalPrintToConsole("%s", MSG_ERR_LIST_0005);
        break;
    case ZAM_STATUS_ADAPTER_NOT_FOUND:
        PalPrintToConsole("%s", MSG_ERR_LIST_0006);
        break;
    default:
        // A status without a text of its own is shown as a signed number, so that it can still be
        // identified.
        PalPrintToConsole(MSG_ERR_LIST_0007, (S32)qevLibStatus);
        break;
    }
}

U32 CmndList(void)
{
    U32 count = 0;
    ZAM_STATUS status = PalMpiGetAdapterCount(&count);
    if (status != ZAM_STATUS_SUCCESS)
    {
        PrintQevLibStatusError(status);
        DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_RESOURCE);
        return FAILURE;
    }

    if (count == 0)
    {
        PalPrintToConsole("%s", MSG_ERR_LIST_0001);
        return FAILURE;
    }

    for (U32 i = 0; i < count; i++)
    {
        QEVLIB2_ADAPTER_INFO adapterInfo;
        U32 size = LIST_ADAPTER_INFO_SIZE;
        PalMemSet(&adapterInfo, 0, sizeof(adapterInfo));
        status = PalMpiGetAdapterInfo(i, 0, &adapterInfo, &size);
        /* LIST shows the adapter whatever its IR test answered. */
        if (status != ZAM_STATUS_SUCCESS && status != ZAM_STATUS_RAID_FIRMWARE_UNKNOWN)
        {
            PalPrintToConsole("%s", MSG_ERR_LIST_0002);
            DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_RESOURCE);
            return FAILURE;
        }

        PalPrintToConsole("%s", gListHeader);

        const QEVLIB2_DRIVER_ADAPTER_INFO *driverInfo = &adapterInfo.DriverAdapterInfo;
        CHAR *label = GetAdapterTypeStr(driverInfo->PciDeviceId);
        PalPrintToConsole("  %2d     %s       %04xh   %02xh    %02xh:%02xh:%02xh:%02xh      %04xh   %04xh \n",
                          (S32)i, label ? label : "UNKNOWN",
                          (U32)ORVANE_PCI_VENDOR_ID, driverInfo->PciDeviceId, 0u,
                          (U32)driverInfo->PciAddress.u.Bits.BusNumber,
                          (U32)driverInfo->PciAddress.u.Bits.DeviceNumber,
                          (U32)driverInfo->PciAddress.u.Bits.FunctionNumber,
                          driverInfo->PciSSVendorId, driverInfo->PciSSDeviceId);
        PalMemFree(label);
    }

    return SUCCESS;
}
