// Resolves Enclosure:Bay designations with keldru's own lookups against
// one controller, as the write commands do, and prints what each lookup
// found, one line per request:
//
//   sasencl_probe INDEX REQUEST...
//
// REQUEST is "device TEXT", "member TEXT" or "hotspare TEXT" (the lookups
// over all devices, the members of enabled volumes and the global hot
// spares). Each line names the list's length after the lookup and, for a
// match, where the record says the disk is. The lookups' own messages go
// to standard output in between.
#include <stdio.h>
#include <string.h>

#include "SasEncl.h"
#include "ctlrinfo.h"
#include "palmpi.h"
#include "palutil.h"

static void PrintPlace(const QEVLIB2_DRIVER_DEVICE_INFO *info)
{
    printf(" at=%u:%u devhandle=0x%04x sasaddress=0x%016llx type=%u", (unsigned)info->EnclosureNum,
           (unsigned)info->SlotNum, (unsigned)info->InternalDevHandle, (unsigned long long)info->SASAddress,
           (unsigned)(info->inquiryData.AsBytes[0] & 0x1F));
}

static void Device(CONTROLLER_INFO *controller, const char *text)
{
    QEVLIB2_DEVICE_INFO record;
    memset(&record, 0, sizeof(record));
    U32 found = GetDeviceInfoFromEncBayNum(controller, text, &record, (U32)sizeof(record));
    printf("device %s found=%u count=%u", text, (unsigned)found, (unsigned)gDeviceCount);
    if (found == SUCCESS)
    {
        PrintPlace(&record.DriverDeviceInfo);
    }
    printf("\n");
}

static void PhysDisk(CONTROLLER_INFO *controller, const char *request, const char *text)
{
    QEVLIB2_RAID_PHYSDISK_INFO record;
    memset(&record, 0, sizeof(record));
    const BOOLEAN member = strcmp(request, "member") == 0;
    U32 found = member ? GetPhysDiskInfoFromEncBayNum(controller, text, &record, (U32)sizeof(record))
                       : GetHotSpareInfoFromEncBayNum(controller, text, &record, (U32)sizeof(record));
    printf("%s %s found=%u count=%u", request, text, (unsigned)found,
           (unsigned)(member ? gPhysDiskCount : gHotSpareCount));
    if (found == SUCCESS)
    {
        PrintPlace(&record.DriverDeviceInfo);
        printf(" number=%u state=%u", (unsigned)record.RaidPhysDiskConfig.PhysDiskNum,
               (unsigned)record.RaidPhysDiskStatus.PhysDiskState);
    }
    printf("\n");
}

int main(int argc, char **argv)
{
    U32 index = 0;
    if (argc < 2 || argc % 2 != 0 || !PalStrtoU32(argv[1], &index))
    {
        fprintf(stderr, "usage: sasencl_probe INDEX {device|member|hotspare} TEXT...\n");
        return 2;
    }
    if (!PalInit())
    {
        return 2;
    }
    CONTROLLER_INFO *controller = 0;
    if (GetControllerInfo(index, &controller) != SUCCESS || controller == 0)
    {
        printf("no controller\n");
        PalExit();
        return 1;
    }

    int status = 0;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        if (strcmp(argv[i], "device") == 0)
        {
            Device(controller, argv[i + 1]);
        }
        else if (strcmp(argv[i], "member") == 0 || strcmp(argv[i], "hotspare") == 0)
        {
            PhysDisk(controller, argv[i], argv[i + 1]);
        }
        else
        {
            fprintf(stderr, "sasencl_probe: unknown request %s\n", argv[i]);
            status = 2;
            break;
        }
    }
    fflush(stdout);
    PalMemFree(controller);
    PalExit();
    return status;
}
