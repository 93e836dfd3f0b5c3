/*
 * qevlib2_probe discover: runs the library's discovery as the command
 * layer does and prints every record the public entry points hand out,
 * one line per record, as key=value words.
 *
 *   qevlib2_probe discover [FLAGS] [REQUEST]...
 *
 * Requests, run in order after discovery against the first adapter:
 *   compat SOURCE CANDIDATE REPORT   the firmware's compatibility query
 *   create KEY=VALUE...              QevLib2CreateRaidVolume (below)
 *   show                             the first adapter's records again
 *
 * FLAGS are the discovery flags (default 0x84000202). Texts are printed in
 * double quotes with every byte outside 0x21-0x7E, the quote and the
 * backslash as \xNN, so a record's exact bytes can be compared; byte
 * arrays are printed as hex digits.
 *
 * create fills a zeroed creation request: type=N (the volume type's
 * value), commit=0|1, disks=D,D,... (firmware device handles, or lib:H
 * for a library handle as it stands), count=N (NumPhysDisks when it
 * should differ from the disks given), raid10, pi, migrate, bgi, lli,
 * defaults, suffix, autoconfig and wcache (0|1), pool=N, resync=N,
 * scrub=N, stripe=N, maxlba=N (the byte address), name=TEXT and
 * statussize=N (the command status record's Size, 72 by default). It
 * prints the result, the new volume's handle and every entry as
 * CODE/SUBSTATUS.
 *
 * A volume whose public record cannot be had (its status needs a RAID
 * action the firmware may refuse) is still shown: its line gives the
 * failure, then the configuration part as the library assembles it, and
 * its members are listed under the handle the library's list holds.
 */
#include "QevLib2.h"
#include "QevLib2Discovery.h"
#include "QevLib2Internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Runs discovery with the given or default flags, dumps the records of every adapter counted, then
// carries out the remaining words as requests against the first adapter. PrintAdapter drives the
// dump from the adapter through its devices, volumes with their members, and hot spares, passing
// records to helpers that append key=value words to a line the caller has begun. Requests look the
// first adapter up again each time, and a show after a create prints the records as they stand
// then. QevLib2Init and discovery have to come first, because the lookups read the library's
// lists.
int ProbeDiscovery(int Argc, char **Argv);

namespace {

// Yields 32 bits only, which is why the create key maxlba is parsed with strtoull instead.
U32 Number(const char *PtrText)
{
    return (U32)strtoul(PtrText, NULL, 0);
}

// Stops at the first zero byte or at Length, whichever comes first, so a fixed-width field that
// fills its whole array needs no terminator. A space is 0x20 and is therefore escaped: "AB "
// prints as "AB\x20". Padding stays visible, and no value contains a blank that would split the
// line's words.
void PrintText(const char *PtrKey, const U8 *PtrBytes, size_t Length)
{
    printf(" %s=\"", PtrKey);
    for (size_t i = 0; i < Length && PtrBytes[i] != 0; i++)
    {
        U8 c = PtrBytes[i];
        if (c < 0x21 || c > 0x7E || c == '"' || c == '\\')
        {
            printf("\\x%02x", c);
        }
        else
        {
            putchar(c);
        }
    }
    putchar('"');
}

// Unlike PrintText it does not stop at a zero byte: the bytes 05 00 print as 0500, two digits for
// each byte.
void PrintHex(const char *PtrKey, const U8 *PtrBytes, size_t Length)
{
    printf(" %s=", PtrKey);
    for (size_t i = 0; i < Length; i++)
    {
        printf("%02x", PtrBytes[i]);
    }
}

// Starts with a space and prints no newline, because it continues a line begun by either the
// device loop or PrintPhysDiskInfo.
void PrintDriverDeviceInfo(const QEVLIB2_DRIVER_DEVICE_INFO &Info)
{
    printf(" devhandle=0x%04x bus=%u target=%u sas=0x%016llx enclosure=%u slot=%u port=%u",
           Info.InternalDevHandle, Info.BusNumber, Info.TargetId, (unsigned long long)Info.SASAddress,
           Info.EnclosureNum, Info.SlotNum, Info.ScsiPort);
    const QEVLIB2_SCSI_INQUIRY_DATA &Inquiry = Info.inquiryData.AsStruct;
    // The type is taken from the raw first byte, masked to the five bits that hold the SCSI
    // peripheral device type; 0x0D gives 13.
    printf(" type=%u removable=%u", Info.inquiryData.AsBytes[0] & 0x1F, (unsigned)Inquiry.RemoveableMedia);
    PrintText("vendor", Inquiry.VendorId, sizeof(Inquiry.VendorId));
    PrintText("product", Inquiry.ProductId, sizeof(Inquiry.ProductId));
    PrintText("revision", Inquiry.RevisionLevel, sizeof(Inquiry.RevisionLevel));
    PrintText("serial", Info.UnitSerialNumber, sizeof(Info.UnitSerialNumber));
    printf(" seriallength=%u blocks=%llu blocksize=%u capacity=%llu ssd=%d rotation=%u formfactor=%u",
           Info.UnitSerialNumberLength, (unsigned long long)Info.NumBlocks, Info.BytesPerBlock,
           (unsigned long long)Info.Capacity, Info.SolidStateDevice, Info.MediumRotationRate, Info.NominalFormFactor);
    // The length comes from the record, so one larger than the array prints no digits instead of
    // reading past its end. The guidlength word that follows still shows the value as reported.
    PrintHex("guid", Info.GloballyUniqueId, Info.GuidLength <= sizeof(Info.GloballyUniqueId) ? Info.GuidLength : 0);
    printf(" guidlength=%u codeset=%u pmvalid=%d slumber=%d partial=%d power=%u", Info.GuidLength, Info.CodeSet,
           Info.PMInfoValid, Info.SlumberModeCapable, Info.PartialModeCapable, (unsigned)Info.CurrentPowerCondition);
}

// Serves volume members and hot spares alike, told apart by PtrKind at the start of the line.
// After a failure the line ends with the status.
void PrintPhysDiskInfo(const char *PtrKind, U32 Index, ZAM_STATUS Status, const QEVLIB2_RAID_PHYSDISK_INFO &Info)
{
    printf("%s %u status=0x%x", PtrKind, Index, (unsigned)Status);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        const QEVLIB2_RAID_PHYSDISK_CONFIG &Config = Info.RaidPhysDiskConfig;
        const QEVLIB2_RAID_PHYSDISK_STATUS &State = Info.RaidPhysDiskStatus;
        printf(" handle=0x%08x size=%u num=%u map=%u set=%u pool=%u pdhandle=0x%04x pdbus=%u pdtarget=%u",
               Info.Handle, Config.Size, Config.PhysDiskNum, Config.PhysDiskMap, Config.RAIDSetNum,
               Config.HotSparePool, Config.DevHandle, Config.PhysDiskBus, Config.PhysDiskTargetId);
        // These texts come from the RAID configuration's own inquiry data, while
        // PrintDriverDeviceInfo adds the driver's further along the same line. The pd prefix keeps
        // the two sets of keys apart, so a test can compare them.
        PrintText("pdvendor", Config.InquiryData.VendorID, sizeof(Config.InquiryData.VendorID));
        PrintText("pdproduct", Config.InquiryData.ProductID, sizeof(Config.InquiryData.ProductID));
        PrintText("pdserial", Config.InquiryData.SerialNum, sizeof(Config.InquiryData.SerialNum));
        printf(" devicemaxlba=%llu hostmaxlba=%llu coercedmaxlba=%llu pdblocksize=%u paths=%u attributes=0x%02x",
               (unsigned long long)Config.DeviceMaxLBA, (unsigned long long)Config.HostMaxLBA,
               (unsigned long long)Config.CoercedMaxLBA, Config.BlockSize, Config.NumPhysDiskPaths,
               Config.PhysDiskAttributes);
        printf(" state=%u offline=%u incompatible=%u oce=%d writecache=%d previousoptimal=%d inactive=%d"
               " quiesced=%d outofsync=%d notcertified=%d",
               (unsigned)State.PhysDiskState, (unsigned)State.PhysDiskOfflineReason,
               (unsigned)State.PhysDiskIncompatibleReason, State.OCETarget, State.WriteCacheEnabled,
               State.PreviousStateOptimal, State.InactiveVolMember, State.DiskQuiesced, State.OutOfSync,
               State.NotCertified);
        PrintDriverDeviceInfo(Info.DriverDeviceInfo);
    }
    printf("\n");
}

// Separate from PrintVolume so that PrintVolumeFallback can print the same words when only the
// configuration could be read.
void PrintVolumeConfig(const QEVLIB2_RAID_VOLUME_CONFIG &Config)
{
    printf(" devhandle=0x%04x bus=%u id=%u type=%u pool=%u settings=0x%04x maxlba=%llu"
           " stripe=%u disks=%u scrubduration=%u resyncrate=%u inactivestatus=%u",
           Config.DevHandle, Config.VolumeBus, Config.VolumeId, (unsigned)Config.VolumeType, Config.HotsparePool,
           Config.VolumeSettings, (unsigned long long)Config.MaxLBA, Config.StripeSize, Config.NumPhysDisks,
           Config.DataScrubDuration, Config.ResyncRate, (unsigned)Config.InactiveStatus);
    printf(" members=");
    // NumPhysDisks is data from the record, so the array's capacity limits the loop too.
    for (U32 i = 0; i < Config.NumPhysDisks && i < QEVLIB2_MAX_PHYS_DISKS; i++)
    {
        const QEVLIB2_PHYS_DISK_ENTRY &Disk = Config.PhysDisk[i];
        // Each member is handle/number/map/set, with commas between members: two could print as
        // 0x00000011/0/1/0,0x00000012/1/2/0.
        printf("%s0x%08x/%u/%u/%u", i ? "," : "", Disk.PhysDiskHandle, Disk.PhysDiskNum, Disk.PhysDiskMap,
               Disk.RAIDSetNum);
    }
    PrintText("name", Config.VolumeName, sizeof(Config.VolumeName));
    PrintHex("guid", Config.VolumeGuid, sizeof(Config.VolumeGuid));
    printf(" wwid=0x%016llx simulatedraid10=%d supported=0x%02x", (unsigned long long)Config.VolumeWWID,
           Config.SimulatedRaid10, Config.SupportedPhysDisks);
}

// PrintAdapter calls this only for a record that was read; a failed one takes the fallback path,
// where the status part is left out.
void PrintVolume(U32 Index, ZAM_STATUS Status, const QEVLIB2_RAID_VOLUME_INFO &Info)
{
    printf("volume %u status=0x%x", Index, (unsigned)Status);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        const QEVLIB2_RAID_VOLUME_STATUS &State = Info.RaidStatus;
        printf(" handle=0x%08x", Info.Handle);
        PrintVolumeConfig(Info.RaidConfig);
        printf(" state=%u enabled=%d quiesced=%d inactive=%d adjacent=%d offset=%d badblocks=%d bgicomplete=%d"
               " oceallowed=%d notconsistent=%d resyncing=%d bgi=%d oce=%d cc=%d scruballowed=%d mdc=%d ucpending=%d"
               " mdcpending=%d bgipending=%d resyncpending=%d total=%llu remaining=%llu",
               (unsigned)State.VolumeState, State.VolumeEnabled, State.VolumeQuiesced, State.VolumeInactive,
               State.RAID1EAdjacentMirroring, State.RAID1EOffsetMirroring, State.BadBlockTableFull,
               State.BackgroundInitComplete, State.OnlineCapacityExpansionAllowed, State.VolumeNotConsistent,
               State.ResyncInProgress, State.BackgroundInitInProgress, State.OnlineCapacityExpansionInProgress,
               State.ConsistencyCheckInProgress, State.DataScrubAllowed, State.MakeDataConsistentInProgress,
               State.UserConsistentPending, State.MakeDataConsistentPending, State.BackgroundInitPending,
               State.ResyncPending, (unsigned long long)State.TotalBlocks,
               (unsigned long long)State.BlocksRemaining);
    }
    printf("\n");
}

// The handle of the adapter's Index-th volume, from the library's list.
QEVLIB2_HANDLE ListedVolumeHandle(QEVLIB2_HANDLE Adapter, U32 Index)
{
    // Reads the library's own linked lists, because the public call for this volume has just
    // failed and its record may hold no handle.
    for (PTR_ADAPTER_ENTRY PtrAdapter = gPtrLibraryExtension->PtrAdapterList; PtrAdapter;
         PtrAdapter = PtrAdapter->PtrNext)
    {
        if (PtrAdapter->Header.Handle != Adapter)
        {
            continue;
        }
        PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapter->PtrRaidVolumeList;
        // Follows Index links or stops at the end of the list. With two volumes, index 1 ends on
        // the second and index 2 ends on null, which becomes handle 0.
        for (U32 i = 0; PtrVolume && i < Index; i++)
        {
            PtrVolume = PtrVolume->PtrNext;
        }
        return PtrVolume ? PtrVolume->Header.Handle : 0;
    }
    return 0;
}

// A volume whose public record failed: its handle and configuration.
void PrintVolumeFallback(QEVLIB2_HANDLE VolumeHandle)
{
    QEVLIB2_RAID_VOLUME_CONFIG Config;
    memset(&Config, 0, sizeof(Config));
    // Has a status of its own, printed as configstatus beside the public call's status, so a line
    // can show that the volume's record failed while its configuration was still readable.
    ZAM_STATUS Status = GetRaidVolumeConfig(gPtrLibraryExtension, &VolumeHandle, &Config, sizeof(Config));
    printf(" handle=0x%08x configstatus=0x%x", VolumeHandle, (unsigned)Status);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        PrintVolumeConfig(Config);
    }
}

void PrintAdapter(U32 Index)
{
    QEVLIB2_ADAPTER_INFO Info;
    memset(&Info, 0, sizeof(Info));
    U32 Size = sizeof(Info);
    ZAM_STATUS Status = QevLib2GetAdapterInfo(Index, NULL, &Info, &Size);
    printf("adapter %u status=0x%x", Index, (unsigned)Status);
    // Without a record there is no handle to query devices, volumes or spares with, so the line is
    // closed and the rest is skipped.
    if (Status != ZAM_STATUS_SUCCESS)
    {
        printf("\n");
        return;
    }
    const QEVLIB2_DRIVER_ADAPTER_INFO &Driver = Info.DriverAdapterInfo;
    printf(" handle=0x%08x", Info.Handle);
    PrintText("name", (const U8 *)Info.SystemAdapterInfo.FriendlyName, sizeof(Info.SystemAdapterInfo.FriendlyName));
    PrintText("description", (const U8 *)Info.SystemAdapterInfo.DeviceDescription,
              sizeof(Info.SystemAdapterInfo.DeviceDescription));
    printf(" type=%u port=%u deviceid=0x%04x revision=%u ssdeviceid=0x%04x ssvendorid=0x%04x attached=%u"
           " mpiversion=0x%04x bios=0x%08x",
           Driver.AdapterType, Driver.MpiPortNumber, Driver.PciDeviceId, Driver.PciDeviceHwRev, Driver.PciSSDeviceId,
           Driver.PciSSVendorId, Driver.NumDevicesAttached, Driver.MpiVersion, Driver.BiosVersion);
    PrintText("driver", (const U8 *)Driver.DriverVersion, sizeof(Driver.DriverVersion));
    printf(" hostid=%u pci=0x%08x pciewidth=%u pciespeed=%u processor=0x%08x temperature=%u units=%u speed=%u"
           " ir=%d",
           Driver.HostScsiId, Driver.PciAddress.u.AsDWORD, Driver.PCIeWidth, Driver.PCIeSpeed, Driver.ProcessorState,
           Driver.IOCTemperature, Driver.IOCTemperatureUnits, Driver.IOCSpeed, Driver.IsIRFirmware);

    U8 Facts[68];
    memset(Facts, 0, sizeof(Facts));
    // Passed by address and printed afterwards as factslength, so the line shows the length as the
    // call left it.
    U32 FactsLength = sizeof(Facts);
    QEVLIB2_HANDLE Handle = Info.Handle;
    Status = QevLib2GetIocFacts(&Handle, Facts, &FactsLength, NULL);
    // The facts stay a raw byte array, and the two-byte values are put together low byte first,
    // whatever the host's byte order: bytes 05 02 give 0x0205. This call also ends the adapter
    // line begun above.
    printf(" facts=0x%x factslength=%u msgversion=0x%04x productid=0x%04x\n", (unsigned)Status, FactsLength,
           (unsigned)(Facts[20] | (Facts[21] << 8)), (unsigned)(Facts[32] | (Facts[33] << 8)));

    U32 DeviceCount = 0;
    Status = QevLib2GetDeviceCount(&Handle, &DeviceCount);
    printf("devices status=0x%x count=%u\n", (unsigned)Status, DeviceCount);
    for (U32 i = 0; i < DeviceCount; i++)
    {
        QEVLIB2_DEVICE_INFO Device;
        // The device line is printed in full even when the call fails, so the record is zeroed to
        // keep the previous device's values or stack contents out of it.
        memset(&Device, 0, sizeof(Device));
        U32 DeviceSize = sizeof(Device);
        Status = QevLib2GetDeviceInfo(i, &Handle, NULL, &Device, &DeviceSize);
        printf("device %u status=0x%x handle=0x%08x raidvolume=0x%08x", i, (unsigned)Status, Device.Handle,
               Device.SystemDeviceInfo.RaidVolumeHandle);
        PrintDriverDeviceInfo(Device.DriverDeviceInfo);
        printf("\n");
    }

    U32 VolumeCount = 0;
    Status = QevLib2GetRaidVolumeCount(&Handle, &VolumeCount);
    printf("volumes status=0x%x count=%u\n", (unsigned)Status, VolumeCount);
    for (U32 v = 0; v < VolumeCount; v++)
    {
        QEVLIB2_RAID_VOLUME_INFO Volume;
        memset(&Volume, 0, sizeof(Volume));
        U32 VolumeSize = sizeof(Volume);
        Status = QevLib2GetRaidVolumeInfo(NULL, v, &Handle, TRUE, &Volume, &VolumeSize);
        // Holds the handle used for the member queries below. It is replaced when the record could
        // not be read, so both outcomes share the same member loop.
        QEVLIB2_HANDLE VolumeHandle = Volume.Handle;
        if (Status == ZAM_STATUS_SUCCESS)
        {
            PrintVolume(v, Status, Volume);
        }
        else
        {
            printf("volume %u status=0x%x", v, (unsigned)Status);
            // Looks the volume up by the same position v, which relies on the library's list being
            // in the order that the public call's index follows.
            VolumeHandle = ListedVolumeHandle(Handle, v);
            PrintVolumeFallback(VolumeHandle);
            printf("\n");
        }
        U32 MemberCount = 0;
        Status = QevLib2GetRaidPhysDiskCount(&VolumeHandle, &MemberCount);
        printf("members %u status=0x%x count=%u\n", v, (unsigned)Status, MemberCount);
        for (U32 m = 0; m < MemberCount; m++)
        {
            QEVLIB2_RAID_PHYSDISK_INFO Disk;
            memset(&Disk, 0, sizeof(Disk));
            U32 DiskSize = sizeof(Disk);
            Status = QevLib2GetRaidPhysDiskInfo(NULL, m, &VolumeHandle, TRUE, &Disk, &DiskSize);
            PrintPhysDiskInfo("member", m, Status, Disk);
        }
    }

    // Spares are counted per adapter, so they come after the volume loop and not inside it.
    U32 SpareCount = 0;
    Status = QevLib2GetRaidHotSpareCount(&Handle, &SpareCount);
    printf("hotspares status=0x%x count=%u\n", (unsigned)Status, SpareCount);
    for (U32 s = 0; s < SpareCount; s++)
    {
        QEVLIB2_RAID_PHYSDISK_INFO Disk;
        memset(&Disk, 0, sizeof(Disk));
        U32 DiskSize = sizeof(Disk);
        Status = QevLib2GetRaidHotSpareInfo(NULL, s, &Handle, TRUE, &Disk, &DiskSize);
        PrintPhysDiskInfo("hotspare", s, Status, Disk);
    }
}

// Fetched again for each request instead of being remembered. The record is zeroed before the
// call, so a lookup that writes nothing yields 0.
QEVLIB2_HANDLE FirstAdapterHandle()
{
    QEVLIB2_ADAPTER_INFO Info;
    U32 Size = sizeof(Info);
    memset(&Info, 0, sizeof(Info));
    QevLib2GetAdapterInfo(0, NULL, &Info, &Size);
    return Info.Handle;
}

// The library handle of the device with a firmware device handle, 0 when
// the adapter has none.
QEVLIB2_HANDLE DeviceByDevHandle(QEVLIB2_HANDLE Adapter, U32 DevHandle)
{
    // Scans the whole device list by index, because the lookup here goes from a firmware handle to
    // a library handle. The first match wins, and a record that cannot be read is passed over.
    U32 Count = 0;
    QevLib2GetDeviceCount(&Adapter, &Count);
    for (U32 i = 0; i < Count; i++)
    {
        QEVLIB2_DEVICE_INFO Device;
        memset(&Device, 0, sizeof(Device));
        U32 DeviceSize = sizeof(Device);
        if (QevLib2GetDeviceInfo(i, &Adapter, NULL, &Device, &DeviceSize) == ZAM_STATUS_SUCCESS &&
            Device.DriverDeviceInfo.InternalDevHandle == DevHandle)
        {
            return Device.Handle;
        }
    }
    return 0;
}

// Runs one create request; Words are its KEY=VALUE words.
void ProbeCreate(QEVLIB2_HANDLE Adapter, int Count, char **Words)
{
    QEVLIB2_RAID_CREATE_REQUEST Request;
    memset(&Request, 0, sizeof(Request));
    Request.Size = sizeof(Request);
    // Defaults are set before the words are read, so a word can override them. When a key is
    // repeated the last value stands, except for disks, where each further list is appended.
    Request.VolumeType = QevLib2RaidVolumeTypeRaid1;
    Request.CommandStatus.Size = sizeof(Request.CommandStatus);
    // Tells count=0 apart from no count word at all, which the number alone could not do.
    BOOLEAN CountGiven = FALSE;
    U32 Disks = 0;
    for (int w = 0; w < Count; w++)
    {
        const char *Word = Words[w];
        const char *Value = strchr(Word, '=');
        if (Value == NULL)
        {
            continue;
        }
        // Only the first equals sign splits the word: pool=3 gives the key pool and the value 3,
        // and name=A=B gives the name A=B.
        std::string Key(Word, Value - Word);
        Value++;
        // Values go into the request without range checks, so the library's own checks are what a
        // test sees. A key that matches nothing is ignored and leaves its field as it was. For
        // name, strncpy zero-fills the rest of the field, and a text that fills it is stored
        // without a terminator.
        if (Key == "type") Request.VolumeType = (QEVLIB2_RAID_VOLUME_TYPE)Number(Value);
        else if (Key == "commit") Request.CommitAction = (BOOLEAN)Number(Value);
        else if (Key == "count") { Request.NumPhysDisks = (U8)Number(Value); CountGiven = TRUE; }
        else if (Key == "raid10") Request.SimulatedRaid10 = (BOOLEAN)Number(Value);
        else if (Key == "pi") Request.EnablePI = (BOOLEAN)Number(Value);
        else if (Key == "migrate") Request.MigrateData = (BOOLEAN)Number(Value);
        else if (Key == "bgi") Request.StartBackgroundInit = (BOOLEAN)Number(Value);
        else if (Key == "lli") Request.LowLevelInit = (BOOLEAN)Number(Value);
        else if (Key == "defaults") Request.UseDefaultSettings = (BOOLEAN)Number(Value);
        else if (Key == "suffix") Request.ProductIdSuffixEnable = (BOOLEAN)Number(Value);
        else if (Key == "autoconfig") Request.AutoConfigHotSwap = (BOOLEAN)Number(Value);
        else if (Key == "wcache") Request.WriteCachingEnable = (BOOLEAN)Number(Value);
        else if (Key == "pool") Request.HotSparePool = (U8)Number(Value);
        else if (Key == "resync") Request.ResyncRate = (U8)Number(Value);
        else if (Key == "scrub") Request.DataScrubDuration = (U16)Number(Value);
        else if (Key == "stripe") Request.StripeSize = Number(Value);
        else if (Key == "maxlba") Request.VolumeMaxLba = strtoull(Value, NULL, 0);
        else if (Key == "statussize") Request.CommandStatus.Size = Number(Value);
        else if (Key == "name") strncpy((char *)Request.VolumeName, Value, sizeof(Request.VolumeName));
        else if (Key == "disks")
        {
            std::string List(Value);
            size_t Start = 0;
            // For 17,18 the first turn takes 17 and moves Start to 3; the second finds no comma,
            // takes 18 and leaves. Start may equal the size, so a trailing comma adds one empty
            // item, which is looked up as device handle 0. Items beyond the array's capacity are
            // dropped.
            while (Start <= List.size() && Disks < QEVLIB2_MAX_PHYS_DISKS)
            {
                size_t End = List.find(',', Start);
                std::string Item = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
                // With the prefix, lib:0x12 is passed on as handle 0x12 without a lookup, so a
                // test can send a handle that no device has. A plain 17 goes through the device
                // list and becomes 0 when nothing there carries that firmware handle.
                QEVLIB2_HANDLE Handle = Item.compare(0, 4, "lib:") == 0 ? Number(Item.c_str() + 4)
                                                                         : DeviceByDevHandle(Adapter, Number(Item.c_str()));
                // Each entry states its own size. Entries past the given disks keep the zeros from
                // memset, size included, and count=3 with two disks makes the third of them part
                // of the request.
                Request.PhysDisk[Disks].Size = sizeof(Request.PhysDisk[Disks]);
                Request.PhysDisk[Disks].PhysDiskHandle = Handle;
                Disks++;
                if (End == std::string::npos)
                {
                    break;
                }
                Start = End + 1;
            }
        }
    }
    if (!CountGiven)
    {
        Request.NumPhysDisks = (U8)Disks;
    }

    // Starts at 0, so the result line shows volume=0x00000000 when the call hands back no handle.
    QEVLIB2_HANDLE Volume = 0;
    ZAM_STATUS Status = QevLib2CreateRaidVolume(&Adapter, &Volume, &Request);
    printf("create status=0x%x volume=0x%08x entries=%u", (unsigned)Status, Volume,
           Request.CommandStatus.NumValidEntries);
    for (U32 e = 0; e < Request.CommandStatus.NumValidEntries && e < QEVLIB2_MAX_STATUS_ENTRIES; e++)
    {
        printf(" %u/0x%08x", (unsigned)Request.CommandStatus.StatusArray[e].StatusValue,
               Request.CommandStatus.StatusArray[e].SubStatus);
    }
    // Read before any other library call, so that it still describes the create.
    QEVLIB2_IOC_STATUS Last;
    memset(&Last, 0, sizeof(Last));
    QevLib2GetLastError(&Last);
    printf(" iocstatus=0x%04x loginfo=0x%08x\n", Last.IocStatus, Last.IocLogInfo);
}

}  // namespace

int ProbeDiscovery(int Argc, char **Argv)
{
    int i = 0;
    U32 Flags = 0x84000202u;
    // The flags word is optional: the first word counts as flags unless it is one of the three
    // request names. "0x10 show" runs discovery with 0x10 and then show, while "show" alone keeps
    // the default.
    if (i < Argc && strcmp(Argv[i], "compat") != 0 && strcmp(Argv[i], "create") != 0 && strcmp(Argv[i], "show") != 0)
    {
        Flags = Number(Argv[i]);
        i++;
    }
    if (QevLib2Init() != ZAM_STATUS_SUCCESS)
    {
        return 1;
    }
    U32 AdapterCount = 0;
    ZAM_STATUS Status = QevLib2GetAdapterCount(&AdapterCount, Flags);
    printf("discovery status=0x%x adapters=%u\n", (unsigned)Status, AdapterCount);
    // AdapterCount starts at 0, so a discovery that fails without writing it prints no adapters,
    // and the requests below still run.
    for (U32 a = 0; a < AdapterCount; a++)
    {
        PrintAdapter(a);
    }

    while (i < Argc)
    {
        if (strcmp(Argv[i], "compat") == 0 && i + 3 < Argc)
        {
            QEVLIB2_HANDLE Adapter = FirstAdapterHandle();
            // The request holds pointers to these two locals, so they must stay alive until the
            // call returns. Both numbers are used as library handles as they stand; there is no
            // lookup by firmware handle as in create.
            QEVLIB2_HANDLE Source = Number(Argv[i + 1]);
            QEVLIB2_HANDLE Candidate = Number(Argv[i + 2]);
            QEVLIB2_RAID_COMPATIBILITY_REQUEST Request;
            Request.PtrSourceDeviceHandle = &Source;
            Request.PtrCandidateDeviceHandle = &Candidate;
            Request.ReportSourceInfo = (BOOLEAN)Number(Argv[i + 3]);
            QEVLIB2_RAID_COMPATIBILITY_REPLY Reply;
            // A fill other than zero shows what the library left alone: a field that prints as
            // 0xeeeeeeee was not written, whereas 0 is an answer.
            memset(&Reply, 0xEE, sizeof(Reply));
            Status = QevLib2CheckRaidCompatibility(&Adapter, &Request, &Reply);
            printf("compat status=0x%x state=0x%02x generic=0x%08x oem=0x%08x\n", (unsigned)Status, Reply.State,
                   Reply.GenericAttributes, Reply.OEMSpecificAttributes);
            i += 4;
        }
        else if (strcmp(Argv[i], "create") == 0)
        {
            // Collects the words up to the first one without an equals sign. In "create type=1
            // disks=17,18 show", with i at 0, End stops at 3, two words are passed on, and the
            // loop resumes at show.
            int End = i + 1;
            while (End < Argc && strchr(Argv[End], '=') != NULL)
            {
                End++;
            }
            ProbeCreate(FirstAdapterHandle(), End - i - 1, Argv + i + 1);
            i = End;
        }
        else if (strcmp(Argv[i], "show") == 0)
        {
            PrintAdapter(0);
            i++;
        }
        else
        {
            fprintf(stderr, "qevlib2_probe: unknown or incomplete request %s\n", Argv[i]);
            // The records and requests before this word have already been printed; the words after
            // it are not run.
            return 2;
        }
    }
    // Reached whatever statuses the library returned; they appear only in the output.
    return 0;
}
