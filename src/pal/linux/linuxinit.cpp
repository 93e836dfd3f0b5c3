/*
 * The platform layer's set-up and release of the controller library's use
 * for one run of keldru. Apart from the platform services (linuxpal.cpp),
 * which other programs of the project link without keldru's command
 * modules.
 */
#include "mytypes.h"
#include "SasEncl.h"
#include "pal.h"
#include "palmpi.h"

BOOLEAN PalInit(void)
{
    return (QevLib2Init() == ZAM_STATUS_SUCCESS) ? TRUE : FALSE;
}

BOOLEAN PalExit(void)
{
    /* The library's own state ends with the process; only the command
     * layer's device lists are released here. */
    FreeGlobalDeviceLists();
    return TRUE;
}
