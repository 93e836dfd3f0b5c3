/*
 * DISPLAY module.
 */
#include "GetCfg.h"

#include "QevLib2DeviceIds.h"
#include "palutil.h"

CHAR *GetAdapterTypeStr(U32 PciDevId)
{
    CHAR *label = (CHAR *)PalZeroAlloc(ADAPTER_TYPE_STR_LEN);
    if (label == 0)
    {
        return 0;
    }

    const CHAR *text = "UNKNOWN";
    for (U32 i = 0; i < QEVLIB2_ADAPTER_LABEL_ROWS; i++)
    {
        if (gQevLib2AdapterLabels[i].PciDeviceId == PciDevId)
        {
            text = gQevLib2AdapterLabels[i].Label;
            break;
        }
    }
    /* Labels are at most 9 characters; the copy keeps the final zero byte. */
    PalStrncpy(label, text, ADAPTER_TYPE_STR_LEN - 1);
    return label;
}
