// Builds the controller record for one index as a table command receives
// it, and prints its flags: the messages of a failure come from keldru's
// own code and go to standard output.
#include <stdio.h>
#include <stdlib.h>

#include "ctlrinfo.h"
#include "palmpi.h"
#include "palutil.h"

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ctlrinfo_probe INDEX\n");
        return 2;
    }
    U32 index = 0;
    if (!PalStrtoU32(argv[1], &index) || !PalInit())
    {
        return 2;
    }

    CONTROLLER_INFO *info = 0;
    U32 result = GetControllerInfo(index, &info);
    printf("result=%u\n", (unsigned)result);
    if (result == SUCCESS && info != 0)
    {
        printf("family=%u pi=%d mixing=%d raid=%d ccdisabled=%d index=%u handle=0x%08x\n",
               (unsigned)info->CtlrFamily, (int)info->Pi_Support, (int)info->Pi_Mixing,
               (int)info->Raid_Support, (int)info->IRCC_DISABLED, (unsigned)info->IocNumber,
               (unsigned)info->QevLibAdapterInfo.Handle);
        printf("facts msgversion=0x%04x maxtargets=%u credit=%u\n", (unsigned)info->IocFacts.MsgVersion,
               (unsigned)info->IocFacts.MaxTargets, (unsigned)info->IocFacts.RequestCredit);
        PalMemFree(info);
    }
    else if (info != 0)
    {
        printf("record left after a failure\n");
    }
    PalExit();
    return 0;
}
