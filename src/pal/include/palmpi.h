/*
 * Forwarders through which the command layer reaches the controller
 * library QevLib2. Each returns the library's status unchanged.
 */
#ifndef PALMPI_H
#define PALMPI_H

#include "mytypes.h"
#include "QevLib2.h"

/* TRUE exactly when the library's state could be set up. */
BOOLEAN PalInit(void);

/* Releases what the command layer kept for the whole run; returns TRUE. */
BOOLEAN PalExit(void);

ZAM_STATUS PalMpiGetLastError(PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

ZAM_STATUS PalMpiMpiPassThrough(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl);

/* Page type, number and extended type are 8-bit values widened without
 * sign. */
ZAM_STATUS PalMpiConfigGetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength);
ZAM_STATUS PalMpiConfigSetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle, U32 PageAddress, U8 PageType,
                               U8 PageNumber, U8 ExtPageType, QEVLIB2_CONFIG_ACTION ConfigAction,
                               PU8 PtrPageBuffer, PU32 PtrPageBufferLength);

ZAM_STATUS PalMpiGetDeviceCount(PTR_QEVLIB2_HANDLE PtrHandle, PU32 PtrDeviceCount);

#endif /* PALMPI_H */
