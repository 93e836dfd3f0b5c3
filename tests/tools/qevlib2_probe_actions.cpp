/*
 * qevlib2_probe actions: runs discovery as the command layer does, then
 * the library's RAID actions, one line per request, as key=value words.
 *
 *   qevlib2_probe actions REQUEST...
 *
 * Objects are named by DESIGNATOR: vN the adapter's N-th volume, dE:S the
 * device, mE:S the volume member and sE:S the hot spare at enclosure E,
 * slot S, or a number taken as a handle. Requests:
 *   show                              the lists as the library holds them
 *   delete VOLUME CLEAR               QevLib2DeleteRaidVolume
 *   function VOLUME FUNCTION FLAGS    QevLib2StartRaidFunction, no data
 *   disk DISK ACTION                  QevLib2PhysDiskSetOfflineOnline
 *   hotspare DEVICE COMMIT            QevLib2CreateHotSpare with a record
 *   hotsparenull DEVICE COMMIT        the same without a record
 *   deletespare SPARE                 QevLib2DeleteHotSpare
 *   space VOLUME                      the space the volume uses per member
 *   appropriate CANDIDATE VOLUME      the hot-spare rules for one pair
 * Every request line ends with the last IOC status (last=status,loginfo).
 */
#include "QevLib2.h"
#include "QevLib2Internal.h"
#include "QevLib2RaidOps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Runs discovery once, keeps the first adapter's handle in gAdapter, then carries out the request
// words from left to right against that adapter. A request turns its designators into library
// handles through Resolve, makes its library call and prints the status; all but show finish with
// PrintLastError. Designators are resolved again for each request, so a position such as v0 refers
// to the lists as the earlier requests left them. gAdapter is shared by Resolve and Show and has
// to be set before either runs.
int ProbeActions(int Argc, char **Argv);

namespace {

// Set once in ProbeActions, after discovery. The record it is copied from is zeroed first, so a
// lookup that writes nothing leaves 0 here.
QEVLIB2_HANDLE gAdapter;

// Base 0 lets strtoul take decimal, 0x hexadecimal and leading-zero octal, so 010 gives 8. Text
// without digits gives 0, and the caller is not told.
U32 Number(const char *PtrText)
{
    return (U32)strtoul(PtrText, NULL, 0);
}

// Supplies the newline that ends a request's line, so callers print their own status without one.
// Call it before the next library call, while the last status still belongs to this request.
void PrintLastError()
{
    QEVLIB2_IOC_STATUS Last;
    memset(&Last, 0, sizeof(Last));
    QevLib2GetLastError(&Last);
    printf(" last=0x%04x,0x%08x\n", Last.IocStatus, Last.IocLogInfo);
}

// Compares text, not numbers: the place must be written as plain decimal. Enclosure 1, slot 4
// matches 1:4, but neither 01:4 nor 0x1:4. The buffer holds two ten-digit numbers, the colon and
// the terminator with room to spare.
BOOLEAN AtPlace(const QEVLIB2_DRIVER_DEVICE_INFO &Info, const char *PtrPlace)
{
    char Text[32];
    snprintf(Text, sizeof(Text), "%u:%u", Info.EnclosureNum, Info.SlotNum);
    return strcmp(Text, PtrPlace) == 0 ? TRUE : FALSE;
}

// The handle a designator names; 0 when none.
QEVLIB2_HANDLE Resolve(const char *PtrDesignator)
{
    const char *PtrRest = PtrDesignator + 1;
    switch (PtrDesignator[0])
    {
    case 'v':
    {
        // The number is a position in the adapter's volume list, counted from 0, so v1 is the
        // second volume.
        QEVLIB2_RAID_VOLUME_INFO Volume;
        memset(&Volume, 0, sizeof(Volume));
        U32 Size = sizeof(Volume);
        return QevLib2GetRaidVolumeInfo(NULL, Number(PtrRest), &gAdapter, TRUE, &Volume, &Size) == ZAM_STATUS_SUCCESS
                   ? Volume.Handle : 0;
    }
    case 'd':
    {
        // Starts at 0 so that a count call that writes nothing leaves the loop with no turns.
        U32 Count = 0;
        QevLib2GetDeviceCount(&gAdapter, &Count);
        for (U32 i = 0; i < Count; i++)
        {
            QEVLIB2_DEVICE_INFO Device;
            memset(&Device, 0, sizeof(Device));
            U32 Size = sizeof(Device);
            // The low five bits of the first inquiry byte are the SCSI peripheral device type.
            // Type 0 (disk) and type 20 (zoned disk) are accepted; an enclosure processor, 0x0D or
            // 13, reporting the same place is passed over. The first match wins.
            if (QevLib2GetDeviceInfo(i, &gAdapter, NULL, &Device, &Size) == ZAM_STATUS_SUCCESS &&
                AtPlace(Device.DriverDeviceInfo, PtrRest) &&
                ((Device.DriverDeviceInfo.inquiryData.AsBytes[0] & 0x1F) == 0 ||
                 (Device.DriverDeviceInfo.inquiryData.AsBytes[0] & 0x1F) == 20))
            {
                return Device.Handle;
            }
        }
        return 0;
    }
    case 'm':
    {
        U32 Volumes = 0;
        QevLib2GetRaidVolumeCount(&gAdapter, &Volumes);
        for (U32 v = 0; v < Volumes; v++)
        {
            // Goes through the v case to turn the position into a handle: position 1 becomes the
            // text v1. The temporary string lives until the call has returned, so the pointer
            // stays valid.
            QEVLIB2_HANDLE Volume = Resolve(("v" + std::to_string(v)).c_str());
            U32 Members = 0;
            QevLib2GetRaidPhysDiskCount(&Volume, &Members);
            for (U32 m = 0; m < Members; m++)
            {
                QEVLIB2_RAID_PHYSDISK_INFO Disk;
                memset(&Disk, 0, sizeof(Disk));
                U32 Size = sizeof(Disk);
                if (QevLib2GetRaidPhysDiskInfo(NULL, m, &Volume, TRUE, &Disk, &Size) == ZAM_STATUS_SUCCESS &&
                    AtPlace(Disk.DriverDeviceInfo, PtrRest))
                {
                    return Disk.Handle;
                }
            }
        }
        return 0;
    }
    case 's':
    {
        // Spares are listed under the adapter, not under a volume, so one loop is enough here
        // where members need two.
        U32 Spares = 0;
        QevLib2GetRaidHotSpareCount(&gAdapter, &Spares);
        for (U32 s = 0; s < Spares; s++)
        {
            QEVLIB2_RAID_PHYSDISK_INFO Disk;
            memset(&Disk, 0, sizeof(Disk));
            U32 Size = sizeof(Disk);
            if (QevLib2GetRaidHotSpareInfo(NULL, s, &gAdapter, TRUE, &Disk, &Size) == ZAM_STATUS_SUCCESS &&
                AtPlace(Disk.DriverDeviceInfo, PtrRest))
            {
                return Disk.Handle;
            }
        }
        return 0;
    }
    default:
        // Parses the whole designator, since a number has no kind letter to skip. Unreadable text
        // becomes 0, the same value as an object not found; the callers still pass that 0 on, so
        // the library's answer to it is what gets printed.
        return Number(PtrDesignator);
    }
}

// The details appear only on success, so zeros from an unfilled record are not mistaken for a disk
// at place 0:0.
void PrintDisk(const char *PtrKind, U32 Index, ZAM_STATUS Status, const QEVLIB2_RAID_PHYSDISK_INFO &Disk)
{
    printf("%s %u status=0x%x", PtrKind, Index, (unsigned)Status);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        printf(" place=%u:%u num=%u pool=%u state=%u offline=%u", Disk.DriverDeviceInfo.EnclosureNum,
               Disk.DriverDeviceInfo.SlotNum, Disk.RaidPhysDiskConfig.PhysDiskNum,
               Disk.RaidPhysDiskConfig.HotSparePool, (unsigned)Disk.RaidPhysDiskStatus.PhysDiskState,
               (unsigned)Disk.RaidPhysDiskStatus.PhysDiskOfflineReason);
    }
    printf("\n");
}

// Members are queried under the handle in the volume record just read, so that record has to be
// fetched before its member count.
void Show()
{
    U32 Devices = 0;
    ZAM_STATUS Status = QevLib2GetDeviceCount(&gAdapter, &Devices);
    printf("devices status=0x%x count=%u\n", (unsigned)Status, Devices);
    U32 Volumes = 0;
    Status = QevLib2GetRaidVolumeCount(&gAdapter, &Volumes);
    printf("volumes status=0x%x count=%u\n", (unsigned)Status, Volumes);
    for (U32 v = 0; v < Volumes; v++)
    {
        QEVLIB2_RAID_VOLUME_INFO Volume;
        memset(&Volume, 0, sizeof(Volume));
        // Passed by address, so it is set again for every record instead of relying on what the
        // previous call left in it.
        U32 Size = sizeof(Volume);
        Status = QevLib2GetRaidVolumeInfo(NULL, v, &gAdapter, TRUE, &Volume, &Size);
        printf("volume %u status=0x%x id=0x%04x type=%u state=%u\n", v, (unsigned)Status, Volume.RaidConfig.DevHandle,
               (unsigned)Volume.RaidConfig.VolumeType, (unsigned)Volume.RaidStatus.VolumeState);
        U32 Members = 0;
        QevLib2GetRaidPhysDiskCount(&Volume.Handle, &Members);
        for (U32 m = 0; m < Members; m++)
        {
            QEVLIB2_RAID_PHYSDISK_INFO Disk;
            memset(&Disk, 0, sizeof(Disk));
            U32 DiskSize = sizeof(Disk);
            Status = QevLib2GetRaidPhysDiskInfo(NULL, m, &Volume.Handle, TRUE, &Disk, &DiskSize);
            PrintDisk("member", m, Status, Disk);
        }
    }
    U32 Spares = 0;
    Status = QevLib2GetRaidHotSpareCount(&gAdapter, &Spares);
    printf("hotspares status=0x%x count=%u\n", (unsigned)Status, Spares);
    for (U32 s = 0; s < Spares; s++)
    {
        QEVLIB2_RAID_PHYSDISK_INFO Disk;
        memset(&Disk, 0, sizeof(Disk));
        U32 DiskSize = sizeof(Disk);
        Status = QevLib2GetRaidHotSpareInfo(NULL, s, &gAdapter, TRUE, &Disk, &DiskSize);
        PrintDisk("spare", s, Status, Disk);
    }
}

void PrintRecord(const QEVLIB2_RAID_COMMAND_STATUS &Record)
{
    printf(" entries=%u", Record.NumValidEntries);
    // The count comes from the record, so the array's capacity limits the loop as well.
    for (U32 i = 0; i < Record.NumValidEntries && i < QEVLIB2_MAX_STATUS_ENTRIES; i++)
    {
        // The first entry brings the key and later ones a comma, giving for example " entries=2
        // reasons=5/0x0,7/0x1". With no entries the reasons word is absent.
        printf("%s%u/0x%x", i ? "," : " reasons=", (unsigned)Record.StatusArray[i].StatusValue,
               Record.StatusArray[i].SubStatus);
    }
}

}  // namespace

int ProbeActions(int Argc, char **Argv)
{
    if (QevLib2Init() != ZAM_STATUS_SUCCESS)
    {
        return 1;
    }
    U32 AdapterCount = 0;
    // Asking for the adapter count is what runs discovery, so this call comes before any query of
    // the lists.
    ZAM_STATUS Status = QevLib2GetAdapterCount(&AdapterCount, 0x84000202u);
    QEVLIB2_ADAPTER_INFO Info;
    memset(&Info, 0, sizeof(Info));
    U32 Size = sizeof(Info);
    QevLib2GetAdapterInfo(0, NULL, &Info, &Size);
    gAdapter = Info.Handle;
    printf("discovery status=0x%x adapters=%u\n", (unsigned)Status, AdapterCount);

    int i = 0;
    // Every branch moves i past its own words, which keeps it on a request name. A request short
    // of words fails its condition and reaches the last else: "disk d1:2" at the end of the line
    // has no action word and stops the run.
    while (i < Argc)
    {
        const char *PtrRequest = Argv[i];
        const BOOLEAN Has1 = i + 1 < Argc ? TRUE : FALSE;
        const BOOLEAN Has2 = i + 2 < Argc ? TRUE : FALSE;
        if (strcmp(PtrRequest, "show") == 0)
        {
            Show();
            i += 1;
        }
        else if (strcmp(PtrRequest, "delete") == 0 && Has2)
        {
            QEVLIB2_HANDLE Volume = Resolve(Argv[i + 1]);
            Status = QevLib2DeleteRaidVolume(&Volume, (BOOLEAN)Number(Argv[i + 2]));
            printf("delete status=0x%x", (unsigned)Status);
            PrintLastError();
            i += 3;
        }
        else if (strcmp(PtrRequest, "function") == 0 && i + 3 < Argc)
        {
            QEVLIB2_HANDLE Volume = Resolve(Argv[i + 1]);
            Status = QevLib2StartRaidFunction(&Volume, (QEVLIB2_RAID_FUNCTION_TYPE)Number(Argv[i + 2]),
                                              (QEVLIB2_RAID_FUNCTION_FLAGS)Number(Argv[i + 3]), NULL, 0);
            printf("function status=0x%x", (unsigned)Status);
            PrintLastError();
            i += 4;
        }
        else if (strcmp(PtrRequest, "disk") == 0 && Has2)
        {
            QEVLIB2_HANDLE Disk = Resolve(Argv[i + 1]);
            Status = QevLib2PhysDiskSetOfflineOnline(&Disk, Number(Argv[i + 2]));
            printf("disk status=0x%x", (unsigned)Status);
            PrintLastError();
            i += 3;
        }
        else if ((strcmp(PtrRequest, "hotspare") == 0 || strcmp(PtrRequest, "hotsparenull") == 0) && Has2)
        {
            const BOOLEAN WithRecord = strcmp(PtrRequest, "hotspare") == 0 ? TRUE : FALSE;
            QEVLIB2_HANDLE Device = Resolve(Argv[i + 1]);
            QEVLIB2_RAID_COMMAND_STATUS Record;
            // Prepared for hotsparenull too, although the library does not receive it then, so
            // PrintRecord has a valid record and prints entries=0.
            memset(&Record, 0, sizeof(Record));
            Record.Size = sizeof(Record);
            Status = QevLib2CreateHotSpare(&Device, WithRecord ? &Record : NULL, (BOOLEAN)Number(Argv[i + 2]));
            printf("%s status=0x%x", PtrRequest, (unsigned)Status);
            PrintRecord(Record);
            PrintLastError();
            i += 3;
        }
        else if (strcmp(PtrRequest, "deletespare") == 0 && Has1)
        {
            QEVLIB2_HANDLE Spare = Resolve(Argv[i + 1]);
            Status = QevLib2DeleteHotSpare(&Spare);
            printf("deletespare status=0x%x", (unsigned)Status);
            PrintLastError();
            i += 2;
        }
        else if (strcmp(PtrRequest, "space") == 0 && Has1)
        {
            QEVLIB2_HANDLE Volume = Resolve(Argv[i + 1]);
            ZAM_UINT64 Space = 0;
            // An internal function, not a public entry point, so it takes the library extension
            // explicitly; QevLib2Init must have succeeded first.
            Status = GetSpaceUsedPerPhysDisk(gPtrLibraryExtension, &Volume, &Space);
            printf("space status=0x%x bytes=%llu", (unsigned)Status, (unsigned long long)Space);
            PrintLastError();
            i += 2;
        }
        else if (strcmp(PtrRequest, "appropriate") == 0 && Has2)
        {
            QEVLIB2_HANDLE Candidate = Resolve(Argv[i + 1]);
            QEVLIB2_HANDLE Volume = Resolve(Argv[i + 2]);
            QEVLIB2_RAID_COMMAND_STATUS Record;
            memset(&Record, 0, sizeof(Record));
            Record.Size = sizeof(Record);
            // Kept apart from the status: the call can succeed and still answer that the candidate
            // does not suit, printed as suits=0.
            BOOLEAN Appropriate = FALSE;
            Status = IsHotSpareAppropriate(gPtrLibraryExtension, &Candidate, &Volume, &Record, &Appropriate);
            printf("appropriate status=0x%x suits=%d", (unsigned)Status, Appropriate);
            PrintRecord(Record);
            PrintLastError();
            i += 3;
        }
        else
        {
            fprintf(stderr, "qevlib2_probe: unknown or incomplete request %s\n", PtrRequest);
            // Earlier requests have already run and printed by now; only the remaining words are
            // dropped.
            return 2;
        }
    }
    // A failing library status does not change the exit code. Tests have to read it from the
    // printed lines.
    return 0;
}
