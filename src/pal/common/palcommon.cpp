/*
 * Platform-independent part of the platform layer: sorting, and the
 * forwarders that pass command-layer requests to the controller library
 * and return its status unchanged.
 */
#include <stdlib.h>

#include "mytypes.h"
#include "palutil.h"
#include "palmpi.h"

void PalQSort(void *base, U32 num, U32 width, PAL_COMPARE_FUNCTION compare)
{
    /* Fewer than two elements are sorted already; base may then be null. */
    if (base == NULL || compare == NULL || num < 2 || width == 0)
    {
        return;
    }

    qsort(base, num, width, compare);
}

ZAM_STATUS PalMpiGetLastError(PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    return QevLib2GetLastError(PtrIocStatus);
}

ZAM_STATUS PalMpiMpiPassThrough(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl)
{
    return QevLib2MpiPassThrough(PtrIoctl);
}

ZAM_STATUS PalMpiConfigGetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    return QevLib2ConfigGetPage(PtrAdapterHandle, PageAddress, PageType, PageNumber,
                                ExtPageType, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS PalMpiConfigSetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength)
{
    return QevLib2ConfigSetPage(PtrAdapterHandle, PageAddress, PageType, PageNumber,
                                ExtPageType, ConfigAction, PtrPageBuffer, PtrPageBufferLength);
}

ZAM_STATUS PalMpiGetDeviceCount(PTR_QEVLIB2_HANDLE PtrHandle, PU32 PtrDeviceCount)
{
    return QevLib2GetDeviceCount(PtrHandle, PtrDeviceCount);
}
