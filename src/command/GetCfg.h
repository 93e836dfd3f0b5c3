/*
 * DISPLAY: a controller's configuration; and the adapter type labels that
 * LIST shares with it.
 */
#ifndef GETCFG_H
#define GETCFG_H

#include "mytypes.h"

/* Length of the buffer GetAdapterTypeStr returns. */
#define ADAPTER_TYPE_STR_LEN 20

/* A new zero-filled buffer holding the chip label of the PCI device ID,
 * "UNKNOWN" for a device ID without one; null when no memory is left.
 * The caller releases it with PalMemFree. */
CHAR *GetAdapterTypeStr(U32 PciDevId);

#endif /* GETCFG_H */
