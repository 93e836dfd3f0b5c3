/*
 * QevLib2 RAID map: an adapter's volumes with their members and its hot
 * spares, found once per discovery; and the volume records, assembled
 * afresh from the RAID pages on every request.
 */
#include "QevLib2Discovery.h"
#include "QevLib2Config.h"
#include "QevLib2RaidAction.h"
#include "QevLib2Transport.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_raid.h"

#include <string.h>

// Reads one RAID physical disk page 0 into a zeroed structure. With GetNext FALSE, PhysDiskNum
// names the disk itself, as the member lookup uses it; with TRUE it is the point the hot spare
// walk continues from. ZAM_STATUS_CONFIG_INVALID_PAGE is handed on unchanged, because that walk
// takes it as its regular end.
ZAM_STATUS ReadPhysDiskPage0(PTR_QEVLIB2_HANDLE PtrAdapterHandle, BOOLEAN GetNext, U8 PhysDiskNum,
                                    MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage)
{
    memset(PtrPage, 0, sizeof(*PtrPage));
    U32 PageLength = sizeof(*PtrPage);
    ZAM_STATUS Status = QevLib2ConfigGetRaidPhysDiskPage0(PtrAdapterHandle, (PU8)PtrPage, &PageLength,
                                                          QevLib2ConfigActionCurrent, FALSE, NULL, GetNext,
                                                          PhysDiskNum);
    // A read that succeeded but came back too short to hold BlockSize counts as a failure. Without
    // this the caller would take the zeros of the memset for values the firmware reported.
    if (Status == ZAM_STATUS_SUCCESS &&
        !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(*PtrPage), PageLength), MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, BlockSize))
    {
        Status = ZAM_STATUS_FAILED;
    }
    return Status;
}

/* Enters one RAID physical disk found at discovery, under its volume or
 * as a hot spare, and assembles its record. *PtrPtrEntry is the new entry
 * once it is listed. */
static ZAM_STATUS AddDiscoveredPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                        PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                        PTR_RAID_VOLUME_ENTRY PtrVolumeEntry,
                                        const MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage,
                                        U8 PhysDiskNum,
                                        U32 Bus,
                                        U32 Target,
                                        PTR_RAID_PHYS_DISK_ENTRY *PtrPtrEntry)
{
    *PtrPtrEntry = NULL;
    PTR_RAID_PHYS_DISK_ENTRY PtrEntry = NULL;
    // The volume entry decides where the disk is listed: a member goes under its volume's handle,
    // while a null volume makes it a hot spare directly under the adapter.
    ZAM_STATUS Status = PtrVolumeEntry != NULL
        ? QevLib2DeviceListAddRaidPhysDisk(PtrLibraryExtension, &PtrEntry, &PtrVolumeEntry->Header.Handle)
        : QevLib2DeviceListAddRaidHotSpare(PtrLibraryExtension, &PtrEntry, &PtrAdapterEntry->Header.Handle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.DevHandle = PtrPage->DevHandle;
    // Bus and Target are the caller's: a member gets those of its volume, not an address of its
    // own. The disk's own bus and target come later, in FillDiscoveredPhysDisk, and go into
    // DriverDeviceInfo only.
    QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &PtrEntry->Header, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK,
                                     PtrAdapterEntry->Header.AdapterNumber, Bus, Target, 0);
    PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskNum = PhysDiskNum;
    *PtrPtrEntry = PtrEntry;
    return ZAM_STATUS_SUCCESS;
}

/* Assembles the record of a new entry into the entry itself, with the
 * operating system's bus and target in its driver device information. */
static ZAM_STATUS FillDiscoveredPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_RAID_PHYS_DISK_ENTRY PtrEntry)
{
    /* A RAID-only discovery leaves the record to its reader, who reads it
     * whole in any case. */
    if (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY)
    {
        return ZAM_STATUS_SUCCESS;
    }
    // The record is requested by the entry's own handle, so the entry has to be listed and its
    // header made before this runs. AddDiscoveredPhysDisk does both.
    QEVLIB2_HANDLE Handle = PtrEntry->Header.Handle;
    QEVLIB2_RAID_PHYSDISK_INFO Info;
    memset(&Info, 0, sizeof(Info));
    U32 InfoSize = sizeof(Info);
    ZAM_STATUS Status = GetRaidPhysDiskInfo(PtrLibraryExtension, &Handle, 0, NULL, FALSE, &Info, &InfoSize);
    // On failure the entry is left untouched, since the record was assembled in a local. The two
    // callers differ here: a volume member simply stays as it is, whereas a hot spare's failure
    // ends the discovery.
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    /* The record keeps the number and the map the entry was given. */
    const U8 PhysDiskMap = PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskMap;
    const U8 RaidSetNum = PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.RAIDSetNum;
    // This assignment replaces the whole record, including the map and set number that
    // DiscoverVolumeMembers took from the volume page, so both are saved before it and put back
    // after it. A member entered with map 2 and set 1 still has 2 and 1 afterwards, whatever Info
    // holds.
    PtrEntry->PhysDiskInfo = Info;
    PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskMap = PhysDiskMap;
    PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.RAIDSetNum = RaidSetNum;
    PtrEntry->PhysDiskInfo.DriverDeviceInfo.BusNumber = Info.RaidPhysDiskConfig.PhysDiskBus;
    PtrEntry->PhysDiskInfo.DriverDeviceInfo.TargetId = Info.RaidPhysDiskConfig.PhysDiskTargetId;
    return ZAM_STATUS_SUCCESS;
}

/* The members of one volume, from the PhysDisk elements that lie within
 * the page's valid bytes. */
static ZAM_STATUS DiscoverVolumeMembers(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                        PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                        PTR_RAID_VOLUME_ENTRY PtrVolumeEntry,
                                        const U8 *PtrPage,
                                        U32 Valid)
{
    const MPI2_CONFIG_PAGE_RAID_VOL_0 *PtrVolume0 = (const MPI2_CONFIG_PAGE_RAID_VOL_0 *)PtrPage;
    ZAM_STATUS LastStatus = ZAM_STATUS_SUCCESS;

    // NumPhysDisks is only the page's claim. The bounds test in the loop decides how many elements
    // are really read, so a count of 8 on a page whose valid bytes end after the third element
    // yields three members.
    for (U32 Member = 0; Member < PtrVolume0->NumPhysDisks; Member++)
    {
        // The offset is computed by hand because the elements form a variable-length tail of the
        // page: element 0 starts at the PhysDisk field, element 2 two strides further on. The
        // element is then copied out with memcpy rather than read through a cast pointer.
        const U32 ElementOffset = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk) +
                                  Member * MPI2_RAIDVOL0_PHYSDISK_STRIDE;
        if (!QevLib2Holds(Valid, ElementOffset, MPI2_RAIDVOL0_PHYSDISK_STRIDE))
        {
            break;
        }
        MPI2_RAIDVOL0_PHYS_DISK Element;
        memcpy(&Element, PtrPage + ElementOffset, sizeof(Element));
        // The number and the count are recorded before the disk's own page is read. A member whose
        // page read or listing fails therefore still counts in MemberCount, though it has no entry
        // in the volume's disk list.
        PtrVolumeEntry->MemberPhysDiskNum[Member] = Element.PhysDiskNum;
        PtrVolumeEntry->MemberCount = Member + 1;

        MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Disk0;
        LastStatus = ReadPhysDiskPage0(&PtrAdapterEntry->Header.Handle, FALSE, Element.PhysDiskNum, &Disk0);
        if (LastStatus != ZAM_STATUS_SUCCESS)
        {
            // One unreadable member does not stop the others from being entered; the loop goes on
            // with the next element.
            continue;
        }
        PTR_RAID_PHYS_DISK_ENTRY PtrEntry = NULL;
        LastStatus = AddDiscoveredPhysDisk(PtrLibraryExtension, PtrAdapterEntry, PtrVolumeEntry, &Disk0,
                                           Element.PhysDiskNum, PtrVolumeEntry->Header.Bus,
                                           PtrVolumeEntry->Header.Target, &PtrEntry);
        if (LastStatus != ZAM_STATUS_SUCCESS)
        {
            continue;
        }
        // Map and set number exist in the volume page's element, so they are set here, and this
        // must happen before FillDiscoveredPhysDisk, which saves and restores exactly these two
        // fields.
        PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.PhysDiskMap = Element.PhysDiskMap;
        PtrEntry->PhysDiskInfo.RaidPhysDiskConfig.RAIDSetNum = Element.RAIDSetNum;
        /* A member whose record cannot be assembled stays with what it has. */
        (void)FillDiscoveredPhysDisk(PtrLibraryExtension, PtrEntry);
    }
    return LastStatus;
}

/* Enters the volume that the page describes; *PtrPtrVolumeEntry is the
 * new entry. */
static ZAM_STATUS AddDiscoveredVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_ADAPTER_ENTRY PtrAdapterEntry,
                                      const MPI2_CONFIG_PAGE_RAID_VOL_0 *PtrVolume0,
                                      PTR_RAID_VOLUME_ENTRY *PtrPtrVolumeEntry)
{
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &PtrAdapterEntry->Header.Handle;
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    // The entry is listed first and filled afterwards. Once listed it is handed to the caller,
    // even if a later step fails, so a non-null entry alone does not mean success; DiscoverRaidMap
    // checks the status as well.
    ZAM_STATUS Status = QevLib2DeviceListAddRaidVolume(PtrLibraryExtension, &PtrVolumeEntry, PtrAdapterHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    *PtrPtrVolumeEntry = PtrVolumeEntry;

    // An inactive volume is not looked up by its device handle and keeps bus 0 and target 0. An
    // active one must resolve to a bus and target, or the function returns the lookup's failure.
    const BOOLEAN Inactive = (PtrVolume0->VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE) ? TRUE : FALSE;
    U32 Bus = 0;
    U32 Target = 0;
    if (!Inactive)
    {
        // Both start at the unknown marker rather than 0, so that 0 and 0 are not mistaken for an
        // address the lookup was given. The device handle goes in as a local copy because the
        // lookup takes it by pointer and the page is const.
        Bus = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        Target = DRIVER_MAPPING_UNKNOWN_BUS_TARGET;
        U16 VolDevHandle = PtrVolume0->DevHandle;
        Status = GetBusTargetDevHandle(PtrLibraryExtension, PtrAdapterHandle, &Bus, &Target, &VolDevHandle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    PtrVolumeEntry->VolDevHandle = PtrVolume0->DevHandle;
    PtrVolumeEntry->MpiVolumeType = PtrVolume0->VolumeType;
    QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &PtrVolumeEntry->Header, QEVLIB2_ENTRY_FLAGS_RAID_VOLUME,
                                     PtrAdapterEntry->Header.AdapterNumber, Bus, Target, 0);

    /* An enabled, usable volume is a device of the host (a RAID-only
     * discovery lists no devices). */
    if ((PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY) == 0 &&
        !Inactive && PtrVolume0->VolumeState > MPI2_RAID_VOL_STATE_FAILED &&
        (PtrVolume0->VolumeStatusFlags & MPI2_RAIDVOL0_STATUS_FLAG_ENABLED))
    {
        // The state test above relies on the MPI order of volume states, in which missing and
        // failed are the lowest two; everything above them, degraded included, passes. For such a
        // volume a missing device entry is an error and ends the discovery.
        PTR_DEVICE_ENTRY PtrDeviceEntry = NULL;
        Status = GetDeviceEntryByDevHandle(PtrLibraryExtension, PtrAdapterHandle, &PtrDeviceEntry,
                                           PtrVolume0->DevHandle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        PtrDeviceEntry->DeviceType = QevLib2DeviceTypeOther;
        // This link is what GetDeviceAssociatedToVolume searches for later. It is copied from the
        // volume's header, so it can only be set after the header has been created above.
        PtrDeviceEntry->DeviceInfo.SystemDeviceInfo.RaidVolumeHandle = PtrVolumeEntry->Header.Handle;
    }

    PtrVolumeEntry->HotSparePool = PtrVolume0->VolumeSettings.HotSparePool;
    return ZAM_STATUS_SUCCESS;
}

// Builds the map in two walks: first over the volumes by ascending device handle, each with its
// members, then over all physical disks by number to pick out the hot spares. The first failure
// ends the discovery with its status, apart from single members that are passed over; entries
// listed up to then are not removed here.
ZAM_STATUS DiscoverRaidMap(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* One page buffer serves every volume; it grows when a later page is
     * longer than any before. */
    PU8 PtrPage = NULL;
    U32 BufferLength = 0;
    U16 DevHandle = QEVLIB2_WALK_FIRST_HANDLE;
    U32 LastBus = 0;
    U32 LastTarget = 0;

    // The step limit bounds the walk even if the firmware never reports an end. The regular end is
    // the invalid page status inside the loop.
    for (U32 Step = 0; Step < QEVLIB2_WALK_MAX_HANDLE_STEPS; Step++)
    {
        // Each volume takes two requests: the header action yields the page's length, then the
        // current page is read into a buffer large enough for it. Both must start from the same
        // DevHandle to address the same volume.
        U32 PageLength = 0;
        U16 NextFrom = DevHandle;
        Status = QevLib2ConfigGetRaidVolumePage0(PtrAdapterHandle, NULL, &PageLength, QevLib2ConfigActionHeader,
                                                 FALSE, NULL, &NextFrom);
        if (Status == ZAM_STATUS_SUCCESS)
        {
            // The buffer is never smaller than the structure, so the fixed fields can be accessed
            // even if the page is shorter. If the structure takes no more than 60 bytes, pages of
            // 60, 52 and 76 bytes allocate twice, at 60 and at 76; the 52-byte page reuses the
            // first buffer.
            const U32 Needed = PageLength > sizeof(MPI2_CONFIG_PAGE_RAID_VOL_0)
                                   ? PageLength : (U32)sizeof(MPI2_CONFIG_PAGE_RAID_VOL_0);
            if (Needed > BufferLength)
            {
                // Freeing before allocating is fine because nothing of the previous page is needed
                // any more: its members were entered in the preceding pass. BufferLength drops to
                // 0 together with the buffer, so length and pointer stay in step.
                Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
                BufferLength = 0;
                PtrPage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, Needed);
                if (PtrPage == NULL)
                {
                    return ZAM_STATUS_NO_MEMORY;
                }
                BufferLength = Needed;
            }
            // The buffer is shared by all volumes, so it is cleared each time. Otherwise a shorter
            // page would leave the tail of the previous volume behind it.
            memset(PtrPage, 0, BufferLength);
            // Both variables were passed by pointer to the header request and are set again:
            // PageLength now states the room in the buffer, and NextFrom goes back to the handle
            // this step started from.
            PageLength = BufferLength;
            NextFrom = DevHandle;
            Status = QevLib2ConfigGetRaidVolumePage0(PtrAdapterHandle, PtrPage, &PageLength,
                                                     QevLib2ConfigActionCurrent, FALSE, NULL, &NextFrom);
        }
        // No further volume exists. This is tested before the general failure check and covers
        // both requests, so an adapter without volumes leaves at its first header request and
        // still gets its hot spares searched.
        if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        {
            break;
        }
        const U32 Valid = QevLib2ValidLength(BufferLength, PageLength);
        // InactiveStatus is the last fixed field before the member elements in the MPI layout, so
        // a page that holds it holds every fixed field read below. The member elements are checked
        // one by one later.
        if (Status == ZAM_STATUS_SUCCESS &&
            !QEVLIB2_PAGE_HOLDS(Valid, MPI2_CONFIG_PAGE_RAID_VOL_0, InactiveStatus))
        {
            Status = ZAM_STATUS_FAILED;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
            return Status;
        }

        const MPI2_CONFIG_PAGE_RAID_VOL_0 *PtrVolume0 = (const MPI2_CONFIG_PAGE_RAID_VOL_0 *)PtrPage;
        // The next request starts from the handle just returned. A handle that does not move
        // forward would make the walk enter the same volumes again, so it ends the discovery as
        // failed.
        if (!QevLib2WalkAscends(Step, DevHandle, PtrVolume0->DevHandle))
        {
            Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
            return ZAM_STATUS_FAILED;
        }

        PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
        Status = AddDiscoveredVolume(PtrLibraryExtension, PtrAdapterEntry, PtrVolume0, &PtrVolumeEntry);
        if (PtrVolumeEntry != NULL)
        {
            // The walk moves on from this volume in the next step; the loop variable counts steps
            // only and plays no part in addressing.
            DevHandle = PtrVolume0->DevHandle;
        }
        if (Status != ZAM_STATUS_SUCCESS || PtrVolumeEntry == NULL)
        {
            Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
            return Status != ZAM_STATUS_SUCCESS ? Status : ZAM_STATUS_FAILED;
        }
        // Remembered for the hot spares, which belong to no volume: they are entered under the bus
        // and target of the last volume found, or under 0 and 0 if there was none.
        LastBus = PtrVolumeEntry->Header.Bus;
        LastTarget = PtrVolumeEntry->Header.Target;

        // The same buffer and valid length are passed on, because the members lie in the tail of
        // the page just read. The buffer must not be freed or refilled before this returns.
        Status = DiscoverVolumeMembers(PtrLibraryExtension, PtrAdapterEntry, PtrVolumeEntry, PtrPage, Valid);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
            return Status;
        }
    }
    Portable_QevLib2Free(PtrLibraryExtension, PtrPage);

    /* Hot spares, in the order the firmware hands out their numbers. */
    U8 PhysDiskNum = QEVLIB2_WALK_FIRST_PHYSDISKNUM;
    for (U32 Step = 0; Step < QEVLIB2_WALK_MAX_NUMBER_STEPS; Step++)
    {
        MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Disk0;
        // GetNext is TRUE here, so the request asks for the disk after PhysDiskNum. The walk meets
        // volume members as well as hot spares, since both are numbered RAID physical disks.
        Status = ReadPhysDiskPage0(PtrAdapterHandle, TRUE, PhysDiskNum, &Disk0);
        if (Status == ZAM_STATUS_CONFIG_INVALID_PAGE)
        {
            break;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        // The same guard as in the volume walk, on disk numbers: a number that does not advance
        // would enter a hot spare more than once.
        if (!QevLib2WalkAscends(Step, PhysDiskNum, Disk0.PhysDiskNum))
        {
            return ZAM_STATUS_FAILED;
        }
        // The position must advance before the state test below. If it moved only for hot spares,
        // the first volume member would be requested again in the next step and the walk would
        // fail on it.
        PhysDiskNum = Disk0.PhysDiskNum;
        if (Disk0.PhysDiskState != MPI2_RAID_PD_STATE_HOT_SPARE)
        {
            continue;
        }

        PTR_RAID_PHYS_DISK_ENTRY PtrEntry = NULL;
        // The null volume entry makes this a hot spare of the adapter. The number comes from the
        // page, because the walk only knew the previous one.
        Status = AddDiscoveredPhysDisk(PtrLibraryExtension, PtrAdapterEntry, NULL, &Disk0, Disk0.PhysDiskNum,
                                       LastBus, LastTarget, &PtrEntry);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        Status = FillDiscoveredPhysDisk(PtrLibraryExtension, PtrEntry);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }
    // Reached after an invalid page status as well, which is why the result is a fixed success and
    // not the last Status.
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * Volume records.
 */
QEVLIB2_RAID_VOLUME_TYPE TranslateMpiVolumeType(U8 MpiVolumeType)
{
    // RAID1E is reported as RAID1E even where the controller is set to present it as RAID10;
    // ReadRaidVolumeConfig marks that case separately in SimulatedRaid10. A type not listed here
    // becomes unknown rather than an error.
    switch (MpiVolumeType)
    {
    case MPI2_RAID_VOL_TYPE_RAID0:
        return QevLib2RaidVolumeTypeRaid0;
    case MPI2_RAID_VOL_TYPE_RAID1E:
        return QevLib2RaidVolumeTypeRaid1E;
    case MPI2_RAID_VOL_TYPE_RAID1:
        return QevLib2RaidVolumeTypeRaid1;
    case MPI2_RAID_VOL_TYPE_RAID10:
        return QevLib2RaidVolumeTypeRaid10;
    default:
        return QevLib2RaidVolumeTypeUnknown;
    }
}

// Reduces a masked bit to TRUE or FALSE instead of returning the masked value. A bit such as
// 0x00010000 would be lost if the value were stored directly in an 8-bit BOOLEAN.
static BOOLEAN FlagSet(U32 Flags, U32 Bit)
{
    return (Flags & Bit) ? TRUE : FALSE;
}

// Spreads the page's state and flag word over the status record. It writes only the size, the
// state and the flags; the block counts are left alone, so the caller clears the record first and
// fills them itself.
void FillRaidVolumeStatusFlags(PTR_QEVLIB2_RAID_VOLUME_STATUS PtrStatus, U8 VolumeState, U32 Flags)
{
    PtrStatus->Size = sizeof(*PtrStatus);
    PtrStatus->VolumeState = (QEVLIB2_RAID_VOLUME_STATE)VolumeState;
    PtrStatus->DataScrubAllowed = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_DATA_SCRUB);
    PtrStatus->ConsistencyCheckInProgress = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK);
    PtrStatus->OnlineCapacityExpansionInProgress = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_CAPACITY_EXPANSION);
    PtrStatus->BackgroundInitInProgress = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT);
    PtrStatus->BadBlockTableFull = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_BAD_BLOCK_TABLE_FULL);
    PtrStatus->RAID1EAdjacentMirroring = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_RAID1E_ADJACENT_MIRROR);
    // Both RAID1E fields derive from one bit and are always opposite. With the bit clear, adjacent
    // is FALSE and offset is TRUE, and this holds for every volume type, so they mean something
    // only for a RAID1E volume.
    PtrStatus->RAID1EOffsetMirroring = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_RAID1E_ADJACENT_MIRROR) ? FALSE : TRUE;
    PtrStatus->VolumeInactive = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE);
    PtrStatus->ResyncInProgress = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS);
    PtrStatus->VolumeQuiesced = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_QUIESCED);
    PtrStatus->VolumeEnabled = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_ENABLED);
    PtrStatus->ResyncPending = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_PENDING);
    PtrStatus->BackgroundInitPending = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_PENDING);
    PtrStatus->MakeDataConsistentPending = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_MDC_PENDING);
    PtrStatus->UserConsistentPending = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_USER_CONSISTENT_PENDING);
    PtrStatus->MakeDataConsistentInProgress = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_MAKE_DATA_CONSISTENT);
    PtrStatus->OnlineCapacityExpansionAllowed = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_OCE_ALLOWED);
    PtrStatus->BackgroundInitComplete = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE);
    PtrStatus->VolumeNotConsistent = FlagSet(Flags, MPI2_RAIDVOL0_STATUS_FLAG_VOLUME_NOT_CONSISTENT);
}

// Reads the whole page 0 of one volume, however many members it lists, into a buffer of its own.
// On success the caller owns *PtrPtrPage and must free it with Portable_QevLib2Free; on failure
// the pointer is NULL and the length 0, with nothing left to free.
ZAM_STATUS ReadVolumePage0(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                  PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                  PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                  PU8 *PtrPtrPage,
                                  PU32 PtrValid)
{
    *PtrPtrPage = NULL;
    *PtrValid = 0;
    U32 PageLength = 0;
    // The volume is addressed by its handle here (the TRUE argument), not by walking, but the
    // request still takes a device handle by pointer.
    U16 Unused = 0;
    ZAM_STATUS Status = QevLib2ConfigGetRaidVolumePage0(PtrAdapterHandle, NULL, &PageLength, QevLib2ConfigActionHeader,
                                                        TRUE, PtrRaidVolumeHandle, &Unused);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // At least the structure's size is allocated, so a caller may use the fixed fields through a
    // structure pointer even if the header reported a shorter page.
    const U32 BufferLength = PageLength > sizeof(MPI2_CONFIG_PAGE_RAID_VOL_0)
                                 ? PageLength : (U32)sizeof(MPI2_CONFIG_PAGE_RAID_VOL_0);
    PU8 PtrPage = (PU8)Portable_QevLib2Alloc(PtrLibraryExtension, 1, BufferLength);
    if (PtrPage == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }
    // PageLength goes in as the room available and comes back as the length used. The valid length
    // is derived from both, so it reflects the buffer as well as the firmware's answer.
    PageLength = BufferLength;
    Status = QevLib2ConfigGetRaidVolumePage0(PtrAdapterHandle, PtrPage, &PageLength, QevLib2ConfigActionCurrent,
                                             TRUE, PtrRaidVolumeHandle, &Unused);
    const U32 Valid = QevLib2ValidLength(BufferLength, PageLength);
    if (Status == ZAM_STATUS_SUCCESS && !QEVLIB2_PAGE_HOLDS(Valid, MPI2_CONFIG_PAGE_RAID_VOL_0, InactiveStatus))
    {
        Status = ZAM_STATUS_FAILED;
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrPage);
        return Status;
    }
    *PtrPtrPage = PtrPage;
    *PtrValid = Valid;
    return ZAM_STATUS_SUCCESS;
}

// Translates page 0 into the caller's record. Settings, sizes and the member elements come from
// the page just read, whereas bus, target and disk handles come from the entries made at
// discovery. Only elements within the Valid bytes are used.
static void FillVolumeConfigFromPage0(PTR_QEVLIB2_RAID_VOLUME_CONFIG PtrConfig,
                                      PTR_RAID_VOLUME_ENTRY PtrVolumeEntry,
                                      const U8 *PtrPage,
                                      U32 Valid)
{
    const MPI2_CONFIG_PAGE_RAID_VOL_0 *PtrVolume0 = (const MPI2_CONFIG_PAGE_RAID_VOL_0 *)PtrPage;
    // The clearing matters beyond tidiness: member slots past the last element, handles without a
    // list entry and the page 1 fields all stay 0 unless something fills them.
    memset(PtrConfig, 0, sizeof(*PtrConfig));
    PtrConfig->Size = sizeof(*PtrConfig);
    PtrConfig->DevHandle = PtrVolume0->DevHandle;
    PtrConfig->VolumeBus = PtrVolumeEntry->Header.Bus;
    PtrConfig->VolumeId = PtrVolumeEntry->Header.Target;
    PtrConfig->VolumeType = TranslateMpiVolumeType(PtrVolume0->VolumeType);
    PtrConfig->HotsparePool = PtrVolume0->VolumeSettings.HotSparePool;
    PtrConfig->VolumeSettings = PtrVolume0->VolumeSettings.Settings;
    PtrConfig->MaxLBA = U64ToZAM_UINT64(PtrVolume0->MaxLBA);
    PtrConfig->StripeSize = PtrVolume0->StripeSize;
    PtrConfig->NumPhysDisks = PtrVolume0->NumPhysDisks;
    PtrConfig->DataScrubDuration = PtrVolume0->DataScrubDuration;
    PtrConfig->ResyncRate = PtrVolume0->ResyncRate;
    PtrConfig->InactiveStatus = (QEVLIB2_RAIDVOL_INACTIVE_STATUS)PtrVolume0->InactiveStatus;
    PtrConfig->SupportedPhysDisks = PtrVolume0->SupportedPhysDisks;

    /* The record holds ten members; the page may name more, or fewer than
     * its count says fit in it. */
    PTR_RAID_PHYS_DISK_ENTRY PtrMember = PtrVolumeEntry->PtrPhysDiskList;
    // Two limits apply at once: the page's count and the size of the record's array. NumPhysDisks
    // in the record keeps the page's full count, so a reader must bound its own loop by
    // QEVLIB2_MAX_PHYS_DISKS too.
    for (U32 Member = 0; Member < PtrVolume0->NumPhysDisks && Member < QEVLIB2_MAX_PHYS_DISKS; Member++)
    {
        const U32 ElementOffset = (U32)offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk) +
                                  Member * MPI2_RAIDVOL0_PHYSDISK_STRIDE;
        if (!QevLib2Holds(Valid, ElementOffset, MPI2_RAIDVOL0_PHYSDISK_STRIDE))
        {
            break;
        }
        MPI2_RAIDVOL0_PHYS_DISK Element;
        memcpy(&Element, PtrPage + ElementOffset, sizeof(Element));
        PTR_QEVLIB2_PHYS_DISK_ENTRY PtrDisk = &PtrConfig->PhysDisk[Member];
        PtrDisk->Size = sizeof(*PtrDisk);
        PtrDisk->PhysDiskNum = Element.PhysDiskNum;
        PtrDisk->PhysDiskMap = Element.PhysDiskMap;
        PtrDisk->RAIDSetNum = Element.RAIDSetNum;
        // The disk list advances in step with the elements, so element 0 takes the first entry's
        // handle, element 1 the second's. When the list runs out, the remaining elements still get
        // number, map and set, but their handle stays 0.
        if (PtrMember != NULL)
        {
            PtrDisk->PhysDiskHandle = PtrMember->Header.Handle;
            PtrMember = PtrMember->PtrNext;
        }
    }
}

/* The volume's configuration record. When PtrStateRead is given,
 * *PtrState and *PtrStatusFlags receive VolumeState and VolumeStatusFlags
 * of the RAID Volume page 0 the record was read from, and *PtrStateRead
 * TRUE; all three stay as they are when the page was not read or does not
 * hold them. */
static ZAM_STATUS ReadRaidVolumeConfig(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                       PTR_QEVLIB2_RAID_VOLUME_CONFIG PtrConfig,
                                       U32 ConfigSize,
                                       BOOLEAN *PtrStateRead,
                                       PU8 PtrState,
                                       PU32 PtrStatusFlags)
{
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    // The handle is checked before the buffer, so an unknown volume is reported as such even when
    // the record pointer is null or its size too small.
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolumeEntry, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrConfig == NULL || ConfigSize < sizeof(*PtrConfig))
    {
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    }
    PTR_QEVLIB2_HANDLE PtrAdapterHandle = &PtrAdapterEntry->Header.Handle;

    PU8 PtrPage = NULL;
    U32 Valid = 0;
    Status = ReadVolumePage0(PtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeHandle, &PtrPage, &Valid);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        FillVolumeConfigFromPage0(PtrConfig, PtrVolumeEntry, PtrPage, Valid);
        // The state has to be copied out here, because the page is freed right below. The flag
        // tells the caller that the two values are real; otherwise 0 could be either an actual
        // state or just its own initial value.
        if (PtrStateRead != NULL && QEVLIB2_PAGE_HOLDS(Valid, MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeStatusFlags))
        {
            const MPI2_CONFIG_PAGE_RAID_VOL_0 *PtrVolume0 = (const MPI2_CONFIG_PAGE_RAID_VOL_0 *)PtrPage;
            *PtrStateRead = TRUE;
            *PtrState = PtrVolume0->VolumeState;
            *PtrStatusFlags = PtrVolume0->VolumeStatusFlags;
        }
        Portable_QevLib2Free(PtrLibraryExtension, PtrPage);

        MPI2_CONFIG_PAGE_RAID_VOL_1 Volume1;
        memset(&Volume1, 0, sizeof(Volume1));
        U32 PageLength = sizeof(Volume1);
        U16 Unused = 0;
        Status = QevLib2ConfigGetRaidVolumePage1(PtrAdapterHandle, (PU8)&Volume1, &PageLength,
                                                 QevLib2ConfigActionCurrent, TRUE, PtrRaidVolumeHandle, &Unused);
        // In the MPI layout the GUID and the name precede the WWID, so a page that holds the WWID
        // holds all three fields copied below.
        if (Status == ZAM_STATUS_SUCCESS &&
            !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(Volume1), PageLength), MPI2_CONFIG_PAGE_RAID_VOL_1, WWID))
        {
            Status = ZAM_STATUS_FAILED;
        }
        if (Status == ZAM_STATUS_SUCCESS)
        {
            // The copies below take their length from the destination. Equal sizes, checked at
            // compile time, ensure that they neither read past the page's fields nor leave part of
            // the record unfilled.
            static_assert(sizeof(PtrConfig->VolumeGuid) == sizeof(Volume1.GUID), "volume GUID length");
            static_assert(sizeof(PtrConfig->VolumeName) == sizeof(Volume1.Name), "volume name length");
            memcpy(PtrConfig->VolumeGuid, Volume1.GUID, sizeof(PtrConfig->VolumeGuid));
            memcpy(PtrConfig->VolumeName, Volume1.Name, sizeof(PtrConfig->VolumeName));
            PtrConfig->VolumeWWID = U64ToZAM_UINT64(Volume1.WWID);
        }
    }
    /* A missing page leaves the record as far as it was filled. */
    if (Status != ZAM_STATUS_SUCCESS && Status != ZAM_STATUS_CONFIG_INVALID_PAGE)
    {
        return Status;
    }

    const BOOLEAN RaidOnly = (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY) ? TRUE : FALSE;
    IOC_CONFIG_PAGE_MFG_PAGE_10 Manufacturing10;
    memset(&Manufacturing10, 0, sizeof(Manufacturing10));
    // In a RAID-only discovery the flags of Manufacturing page 10 are read once per adapter and
    // then taken from its entry, which saves a request for each further volume. Only GenericFlags0
    // is kept, so no other field of the local page is usable on this path.
    if (RaidOnly && PtrAdapterEntry->RaidOnlyMfg10Read)
    {
        Manufacturing10.GenericFlags0 = PtrAdapterEntry->RaidOnlyMfg10GenericFlags0;
    }
    else
    {
        U32 PageLength = sizeof(Manufacturing10);
        Status = ReadConfigPage(PtrLibraryExtension, PtrAdapterHandle, 0, MPI2_CONFIG_PAGETYPE_MANUFACTURING, 10, 0,
                                QevLib2ConfigActionCurrent, (PU8)&Manufacturing10, &PageLength);
        if (Status == ZAM_STATUS_SUCCESS &&
            !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(Manufacturing10), PageLength), IOC_CONFIG_PAGE_MFG_PAGE_10,
                                GenericFlags0))
        {
            Status = ZAM_STATUS_FAILED;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        // Storing RaidOnly, not TRUE, is what limits the saved value to RAID-only discoveries. In
        // a full discovery the mark stays FALSE and every request reads the page again.
        PtrAdapterEntry->RaidOnlyMfg10Read = RaidOnly;
        PtrAdapterEntry->RaidOnlyMfg10GenericFlags0 = Manufacturing10.GenericFlags0;
    }
    // VolumeType itself remains RAID1E; only the extra mark is set. A real RAID10 volume has its
    // own type and is not marked, even with the display flag set.
    if ((Manufacturing10.GenericFlags0 & IOC_MFG10_GF0_R10_DISPLAY) &&
        PtrConfig->VolumeType == QevLib2RaidVolumeTypeRaid1E)
    {
        PtrConfig->SimulatedRaid10 = TRUE;
    }
    return ZAM_STATUS_SUCCESS;
}

// The plain form without state reporting: a null PtrStateRead keeps the shared reader from
// touching the other two output pointers, which is why they may be null as well.
ZAM_STATUS GetRaidVolumeConfig(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                               PTR_QEVLIB2_RAID_VOLUME_CONFIG PtrConfig,
                               U32 ConfigSize)
{
    return ReadRaidVolumeConfig(PtrLibraryExtension, PtrRaidVolumeHandle, PtrConfig, ConfigSize, NULL, NULL, NULL);
}

/* The volume's progress from the indicator structure, with its state from
 * the given VolumeState and VolumeStatusFlags. */
static ZAM_STATUS FillRaidVolumeStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                       U8 VolumeState,
                                       U32 VolumeStatusFlags,
                                       PTR_QEVLIB2_RAID_VOLUME_STATUS PtrStatus)
{
    // The record is cleared before the request, so after a failed action the caller finds zeros
    // and not values of an earlier call.
    memset(PtrStatus, 0, sizeof(*PtrStatus));
    MPI2_RAID_VOL_INDICATOR Indicator;
    // The action's reply data is written straight into this structure, and its length is fixed at
    // QEVLIB2_RAID_ACTION_DATA_LENGTH. A structure of any other size would be overrun or only
    // partly filled, so the build stops.
    static_assert(sizeof(Indicator) == QEVLIB2_RAID_ACTION_DATA_LENGTH, "indicator fills the action data");
    memset(&Indicator, 0, sizeof(Indicator));
    // The action sends no data out, hence the null buffer with a length of 0.
    U32 NoData = 0;
    const ZAM_STATUS Status = SendRaidActionRequest(PtrLibraryExtension, PtrRaidVolumeHandle,
                                                    MPI2_RAID_ACTION_INDICATOR_STRUCT, 0, &Indicator, NULL, &NoData);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    FillRaidVolumeStatusFlags(PtrStatus, VolumeState, VolumeStatusFlags);
    PtrStatus->TotalBlocks = U64ToZAM_UINT64(Indicator.TotalBlocks);
    PtrStatus->BlocksRemaining = U64ToZAM_UINT64(Indicator.BlocksRemaining);
    return ZAM_STATUS_SUCCESS;
}

// Takes the state from a fresh page 0 and the progress from the RAID action, in two requests, so
// the two halves of the record may describe slightly different moments.
ZAM_STATUS GetRaidVolumeStatus(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                               PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                               PTR_QEVLIB2_RAID_VOLUME_STATUS PtrStatus)
{
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolumeEntry, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrStatus == NULL)
    {
        return ZAM_STATUS_INSUFFICIENT_BUFFER;
    }

    // The fixed structure on the stack is enough, unlike in ReadVolumePage0, because only the
    // state and flags are used and the member tail is not.
    MPI2_CONFIG_PAGE_RAID_VOL_0 Volume0;
    memset(&Volume0, 0, sizeof(Volume0));
    U32 PageLength = sizeof(Volume0);
    U16 Unused = 0;
    Status = QevLib2ConfigGetRaidVolumePage0(&PtrAdapterEntry->Header.Handle, (PU8)&Volume0, &PageLength,
                                             QevLib2ConfigActionCurrent, TRUE, PtrRaidVolumeHandle, &Unused);
    if (Status == ZAM_STATUS_SUCCESS &&
        !QEVLIB2_PAGE_HOLDS(QevLib2ValidLength(sizeof(Volume0), PageLength), MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeStatusFlags))
    {
        Status = ZAM_STATUS_FAILED;
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    return FillRaidVolumeStatus(PtrLibraryExtension, PtrRaidVolumeHandle, Volume0.VolumeState,
                                Volume0.VolumeStatusFlags, PtrStatus);
}

// Assembles configuration and status of one volume. The record is built in a local and copied only
// when both parts succeeded, so a failed call leaves the caller's buffer as it was.
ZAM_STATUS GetRaidVolumeInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                             PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                             U32 RaidVolumeIndex,
                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                             BOOLEAN UseVolumeIndex,
                             PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo,
                             PU32 PtrRaidVolumeInfoSize)
{
    if (PtrRaidVolumeInfoSize == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    QEVLIB2_RAID_VOLUME_INFO Info;
    memset(&Info, 0, sizeof(Info));

    QEVLIB2_HANDLE VolumeHandle = 0;
    // The index counts only together with an adapter handle. If UseVolumeIndex is set but the
    // adapter handle is null, the call falls back to PtrRaidVolumeHandle and the index is ignored.
    if (UseVolumeIndex && PtrAdapterHandle != NULL)
    {
        PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
        ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapterEntry);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        PTR_RAID_VOLUME_ENTRY PtrWalk = QevLib2NthEntry(PtrAdapterEntry->PtrRaidVolumeList, RaidVolumeIndex);
        // No entry at that index yields ZAM_STATUS_FAILED, not an invalid handle; a caller
        // stepping through the indexes sees this result past the last volume.
        if (PtrWalk == NULL)
        {
            return ZAM_STATUS_FAILED;
        }
        VolumeHandle = PtrWalk->Header.Handle;
    }
    else
    {
        if (PtrRaidVolumeHandle == NULL)
        {
            return ZAM_STATUS_INVALID_HANDLE;
        }
        VolumeHandle = *PtrRaidVolumeHandle;
    }

    Info.Handle = VolumeHandle;
    /* A RAID-only discovery takes the state from the page the
     * configuration was read from, not from a second read. */
    const BOOLEAN OneRead = (PtrLibraryExtension->DiscoveryFlags & QEVLIB2_DISC_FLAG_RAID_ONLY) ? TRUE : FALSE;
    BOOLEAN StateRead = FALSE;
    U8 VolumeState = 0;
    U32 VolumeStatusFlags = 0;
    // In a full discovery the null pointer keeps StateRead FALSE, so the zero state and flags are
    // never used and the choice below goes to GetRaidVolumeStatus.
    ZAM_STATUS Status = ReadRaidVolumeConfig(PtrLibraryExtension, &VolumeHandle, &Info.RaidConfig,
                                             sizeof(Info.RaidConfig), OneRead ? &StateRead : NULL, &VolumeState,
                                             &VolumeStatusFlags);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // StateRead, not OneRead, makes the choice. If the configuration read ended without a page
    // that held the state, even a RAID-only discovery falls back to a separate read.
    Status = StateRead ? FillRaidVolumeStatus(PtrLibraryExtension, &VolumeHandle, VolumeState, VolumeStatusFlags,
                                              &Info.RaidStatus)
                       : GetRaidVolumeStatus(PtrLibraryExtension, &VolumeHandle, &Info.RaidStatus);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    if (PtrRaidVolumeInfo != NULL)
    {
        // A shorter buffer gets the leading part of the record, which suits callers built with a
        // smaller structure: a size of 16 copies the first 16 bytes. A larger buffer is filled
        // only up to the record's own size.
        U32 Copy = *PtrRaidVolumeInfoSize < sizeof(Info) ? *PtrRaidVolumeInfoSize : (U32)sizeof(Info);
        memcpy(PtrRaidVolumeInfo, &Info, Copy);
    }
    return ZAM_STATUS_SUCCESS;
}

// Finds the host device that stands for a volume by comparing volume handles along the adapter's
// device list. A success status alone does not mean that a device was found: if none matches,
// *PtrPtrDeviceEntry stays NULL, so the caller has to test it.
ZAM_STATUS GetDeviceAssociatedToVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                       PTR_DEVICE_ENTRY *PtrPtrDeviceEntry)
{
    *PtrPtrDeviceEntry = NULL;
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolumeEntry, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    for (PTR_DEVICE_ENTRY PtrDeviceEntry = PtrAdapterEntry->PtrDeviceList; PtrDeviceEntry != NULL;
         PtrDeviceEntry = PtrDeviceEntry->PtrNext)
    {
        // Driver information is fetched on first need and then marked valid, so later searches
        // skip the request. A device whose fetch fails is passed over without the mark and is
        // tried again by the next search.
        if (!PtrDeviceEntry->DriverInfoValid)
        {
            Status = GetDeviceDriverInfo(PtrLibraryExtension, PtrDeviceEntry, PtrAdapterEntry);
            if (Status != ZAM_STATUS_SUCCESS)
            {
                continue;
            }
            PtrDeviceEntry->DriverInfoValid = TRUE;
        }
        if (PtrDeviceEntry->DeviceInfo.SystemDeviceInfo.RaidVolumeHandle == PtrVolumeEntry->Header.Handle)
        {
            *PtrPtrDeviceEntry = PtrDeviceEntry;
            break;
        }
    }
    return Status;
}

/* ------------------------------------------------------------------------
 * Entry points.
 */
ZAM_STATUS QevLib2GetRaidVolumeCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidVolumeCount)
{
    // A null library extension means the library holds no state to work on. It is tested first, so
    // this result takes precedence over a null output pointer.
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if (PtrRaidVolumeCount == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    return GetRaidVolumeCount(gPtrLibraryExtension, PtrAdapterHandle, PtrRaidVolumeCount);
}

// Convenience form for a caller that has the volume's handle and a full-sized record. The index
// arguments are switched off, and the record is cleared first, so a failed read leaves zeros in
// it.
ZAM_STATUS ReadRaidVolumeInfoByHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                      PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                      PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo)
{
    memset(PtrRaidVolumeInfo, 0, sizeof(*PtrRaidVolumeInfo));
    U32 VolumeInfoSize = sizeof(*PtrRaidVolumeInfo);
    return GetRaidVolumeInfo(PtrLibraryExtension, PtrRaidVolumeHandle, 0, NULL, FALSE, PtrRaidVolumeInfo,
                             &VolumeInfoSize);
}

ZAM_STATUS QevLib2GetRaidVolumeInfo(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                    U32 RaidVolumeIndex,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    BOOLEAN UseVolumeIndex,
                                    PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo,
                                    PU32 PtrRaidVolumeInfoSize)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    // The size pointer is not checked here, since GetRaidVolumeInfo refuses a null one itself
    // before doing anything else.
    return GetRaidVolumeInfo(gPtrLibraryExtension, PtrRaidVolumeHandle, RaidVolumeIndex, PtrAdapterHandle,
                             UseVolumeIndex, PtrRaidVolumeInfo, PtrRaidVolumeInfoSize);
}

ZAM_STATUS QevLib2GetRaidPhysDiskCount(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU32 PtrRaidPhysDiskCount)
{
    // This entry point addresses a volume and not an adapter, so without a library extension it
    // reports an invalid handle where its neighbours report that no adapter was found.
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }
    if (PtrRaidPhysDiskCount == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    return GetRaidPhysDiskCount(gPtrLibraryExtension, PtrRaidVolumeHandle, PtrRaidPhysDiskCount);
}

ZAM_STATUS QevLib2GetRaidHotSpareCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidHotSpareCount)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if (PtrRaidHotSpareCount == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    // Counts through GetHotSpareCount with an adapter handle, whereas the member count above takes
    // a volume handle: hot spares are listed under the adapter, members under their volume.
    return GetHotSpareCount(gPtrLibraryExtension, PtrAdapterHandle, PtrRaidHotSpareCount);
}
