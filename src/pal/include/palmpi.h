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

#endif /* PALMPI_H */
