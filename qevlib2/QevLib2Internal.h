/*
 * QevLib2 internals: the library's state record, the entry kinds kept in
 * its lists, and the operations on them that every part of the library
 * uses. Every internal operation takes the state record first.
 *
 * Object model. The state record heads the adapter list. Each adapter
 * entry heads three lists: its devices, its RAID volumes and its hot
 * spares. Each volume entry heads the list of its member disks. All lists
 * are singly linked, null-terminated and appended at the tail, so every
 * list keeps the order in which its entries were added. The library owns
 * every entry from its creation to its removal; callers receive copies of
 * the public records only.
 *
 * Handles. An entry's handle is its kind bits plus the next running number
 * of the state record, which one counter serves for all kinds. A handle
 * is valid while its entry is listed; afterwards every lookup of it fails.
 *
 * Lookups do not walk. Each list keeps its tail and its length beside its
 * head, the device list also a cursor for reading it by position, and the
 * state record indexes every listed entry by its handle's running number;
 * each entry knows the adapter (and a member its volume) that lists it.
 * The lists, their order and everything they hold are as they would be
 * without this bookkeeping, which only the list operations change.
 */
#ifndef QEVLIB2_INTERNAL_H
#define QEVLIB2_INTERNAL_H

#include "QevLib2.h"
#include "mpi2_ioc.h"

/* Kind flags passed to QevLib2CreateEntryHeaderWithLun1. */
#define QEVLIB2_ENTRY_FLAGS_ADAPTER         0x01000001u
#define QEVLIB2_ENTRY_FLAGS_DEVICE          0x02000001u
#define QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK  0x08000001u
#define QEVLIB2_ENTRY_FLAGS_RAID_VOLUME     0x10000001u

#define QEVLIB2_ENTRY_FLAGS_VALID           0x00000001u
#define QEVLIB2_ENTRY_FLAGS_CLEARED_BIT     0x00000100u

/* Running number of the first handle after initialisation and at the start
 * of adapter discovery. */
#define QEVLIB2_FIRST_HANDLE_NUMBER         1

/* Length of an adapter's recorded control-node path. */
#define QEVLIB2_CONTROL_NODE_PATH_LENGTH    24

/* Fields every entry kind begins with. */
typedef struct _ENTRY_HEADER
{
    QEVLIB2_HANDLE Handle;      /* all lookups compare this field */
    U32 HandleCopy;             /* the same value, set at creation */
    U32 EntryFlags;             /* the kind's handle bits with bit 0 set */
    U32 AdapterNumber;          /* driver number of the owning adapter */
    U32 Bus;                    /* 0 for adapters and devices */
    U32 Target;                 /* 0 for adapters and devices */
    U8  Lun;                    /* always 0 */
} ENTRY_HEADER, *PTR_ENTRY_HEADER;

/* The bookkeeping of one list beside its head: the last entry, the number
 * of entries and, for reading by position, the entry last read and its
 * position (valid while PtrCursor is not null). */
typedef struct _LIST_INDEX
{
    PVOID PtrTail;
    U32   EntryCount;
    U32   CursorPosition;
    PVOID PtrCursor;
} LIST_INDEX, *PTR_LIST_INDEX;

typedef struct _DEVICE_ENTRY *PTR_DEVICE_ENTRY;
typedef struct _RAID_VOLUME_ENTRY *PTR_RAID_VOLUME_ENTRY;
typedef struct _RAID_PHYS_DISK_ENTRY *PTR_RAID_PHYS_DISK_ENTRY;
typedef struct _ADAPTER_ENTRY *PTR_ADAPTER_ENTRY;

/* One adapter, as adapter discovery finds it on a control node. */
typedef struct _ADAPTER_ENTRY
{
    ENTRY_HEADER Header;                /* kind adapter; AdapterNumber its own number */
    U16  PciVendorId;
    U16  PciDeviceId;
    U16  PciSubsystemVendorId;
    U16  PciSubsystemDeviceId;
    U32  PciLocation;                   /* packed as ZAM_MPI_PCI_INFO */
    CHAR ControlNodePath[QEVLIB2_CONTROL_NODE_PATH_LENGTH];
    MPI2_IOC_FACTS_REPLY IocFacts;      /* as received at discovery */
    /* Manufacturing page 10's GenericFlags0 as a RAID-only discovery read
     * it once for all the adapter's volumes. */
    BOOLEAN RaidOnlyMfg10Read;
    U32 RaidOnlyMfg10GenericFlags0;
    PTR_DEVICE_ENTRY         PtrDeviceList;
    PTR_RAID_VOLUME_ENTRY    PtrRaidVolumeList;
    PTR_RAID_PHYS_DISK_ENTRY PtrHotSpareList;
    LIST_INDEX DeviceListIndex;
    LIST_INDEX RaidVolumeListIndex;
    LIST_INDEX HotSpareListIndex;
    BOOLEAN AdapterInfoValid;           /* AdapterInfo is complete */
    QEVLIB2_ADAPTER_INFO AdapterInfo;   /* the public record, returned by copy */
    BOOLEAN IsRaidFirmware;             /* IR firmware with IR enabled */
    BOOLEAN RaidFirmwareKnown;          /* IsRaidFirmware is the firmware's answer, not a failed read's */
    BOOLEAN RaidFirmwareRetried;        /* the reads of an unknown answer were repeated once */
    BOOLEAN UsesMpi25;                  /* SAS3 part: MPI 2.5 message forms */
    BOOLEAN IsNimbra;                   /* the PCIe flash card */
    PTR_ADAPTER_ENTRY PtrNext;
} ADAPTER_ENTRY;

/* One device of an adapter: an end device the host addresses, or an IR
 * volume seen as a device. */
typedef struct _DEVICE_ENTRY
{
    ENTRY_HEADER Header;                /* kind device; Bus, Target, Lun 0 */
    U32 DeviceType;                     /* QEVLIB2_DEVICE_TYPE from INQUIRY */
    U32 DeviceBus;
    U32 DeviceTarget;
    U8  DeviceLun;
    BOOLEAN DriverInfoValid;
    QEVLIB2_DEVICE_INFO DeviceInfo;     /* the public record, returned by copy */
    PVOID PtrPartitionInfo;             /* owned by the entry, freed with it */
    PTR_ADAPTER_ENTRY PtrOwnerAdapter;  /* the adapter that lists it */
    PTR_DEVICE_ENTRY PtrNext;
} DEVICE_ENTRY;

/* One RAID volume of an adapter, heading the list of its members. */
typedef struct _RAID_VOLUME_ENTRY
{
    ENTRY_HEADER Header;                /* kind RAID volume; the volume's bus and target */
    U8  MpiVolumeType;                  /* MPI VolumeType at discovery */
    U16 VolDevHandle;                   /* the volume's firmware device handle */
    PTR_RAID_PHYS_DISK_ENTRY PtrPhysDiskList;
    LIST_INDEX PhysDiskListIndex;
    U8  HotSparePool;                   /* the volume's hot spare pool at discovery */
    PTR_ADAPTER_ENTRY PtrOwnerAdapter;  /* the adapter that lists it */
    PTR_RAID_VOLUME_ENTRY PtrNext;
    /* The PhysDiskNum of each element of the volume's PhysDisk array at
     * discovery, in the array's order: the members by position for a
     * RAID-only discovery, which does not read the page again. */
    U32 MemberCount;
    U8  MemberPhysDiskNum[256];
} RAID_VOLUME_ENTRY;

/* One RAID physical disk: a member (listed under its volume) or a hot
 * spare (listed under its adapter). Its firmware device handle is
 * PhysDiskInfo.RaidPhysDiskConfig.DevHandle. */
typedef struct _RAID_PHYS_DISK_ENTRY
{
    ENTRY_HEADER Header;                /* kind RAID physical disk */
    QEVLIB2_RAID_PHYSDISK_INFO PhysDiskInfo;
    PTR_ADAPTER_ENTRY PtrOwnerAdapter;  /* the adapter of its volume, or that lists it as hot spare */
    PTR_RAID_VOLUME_ENTRY PtrOwnerVolume; /* the volume that lists it; null for a hot spare */
    PTR_RAID_PHYS_DISK_ENTRY PtrNext;
} RAID_PHYS_DISK_ENTRY;

/* The library's one state record. */
typedef struct _LIBRARY_EXTENSION
{
    U32 AdapterCount;                   /* entries in the adapter list */
    PTR_ADAPTER_ENTRY PtrAdapterList;
    LIST_INDEX AdapterListIndex;
    /* Listed entries by handle number (the handle less its kind bits):
     * HandleIndex[number] is the entry's header, or null. Built as
     * handles are given; HandleIndexComplete is FALSE once an entry could
     * not be indexed (no memory), and lookups then walk the lists. */
    PTR_ENTRY_HEADER *PtrHandleIndex;
    U32 HandleIndexLength;
    BOOLEAN HandleIndexComplete;
    U32 DiscoveryFlags;                 /* last given to QevLib2GetAdapterCount */
    U32 NextHandleNumber;               /* running number of the next handle */
    QEVLIB2_IOC_STATUS LastIocStatus;   /* IOC status of the last MPI request */
    /* The control node an open of this process failed on, and why (the
     * system's errno): a node that exists but cannot be opened before one
     * that does not exist. An empty path when none failed. */
    CHAR OpenFailureNode[QEVLIB2_CONTROL_NODE_PATH_LENGTH + 1];
    int OpenFailureErrno;
    /* Requests of this process that failed: the driver refused or lost
     * them, or the firmware answered with an IOC status that is no answer
     * of the request's own (see QevLib2GetFailedRequestCount). */
    U32 FailedRequests;
} LIBRARY_EXTENSION, *PTR_LIBRARY_EXTENSION;

/* Null until QevLib2Init runs. */
extern PTR_LIBRARY_EXTENSION gPtrLibraryExtension;

/* ------------------------------------------------------------------------
 * State record and memory.
 */
ZAM_STATUS InitializeLibrary(PTR_LIBRARY_EXTENSION *PtrPtrLibraryExtension);

/* A block of ByteCount bytes from the process heap, zero-filled when
 * ZeroFlag is non-zero; null when none can be had. */
PVOID Portable_QevLib2Alloc(PTR_LIBRARY_EXTENSION PtrLibraryExtension, U32 ZeroFlag, U32 ByteCount);
/* Returns a block; a null block is ignored. */
void Portable_QevLib2Free(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PVOID PtrBlock);

/* ------------------------------------------------------------------------
 * Entry creation: append a zeroed entry to its list, then give it its
 * header.
 */
ZAM_STATUS QevLib2DeviceListAddAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_ADAPTER_ENTRY *PtrPtrNewEntry);
ZAM_STATUS QevLib2DeviceListAddDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_DEVICE_ENTRY *PtrPtrNewEntry,
                                           PTR_QEVLIB2_HANDLE PtrAdapterHandle);
ZAM_STATUS QevLib2DeviceListAddRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                          PTR_RAID_VOLUME_ENTRY *PtrPtrNewEntry,
                                          PTR_QEVLIB2_HANDLE PtrAdapterHandle);
ZAM_STATUS QevLib2DeviceListAddRaidHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_RAID_PHYS_DISK_ENTRY *PtrPtrNewEntry,
                                            PTR_QEVLIB2_HANDLE PtrAdapterHandle);
ZAM_STATUS QevLib2DeviceListAddRaidPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_RAID_PHYS_DISK_ENTRY *PtrPtrNewEntry,
                                            PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle);

/* Assigns the next handle of the kind and fills the entry's header. */
ZAM_STATUS QevLib2CreateEntryHeaderWithLun1(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_ENTRY_HEADER PtrEntryHeader,
                                            U32 KindFlags,
                                            U32 AdapterNumber,
                                            U32 Bus,
                                            U32 Target,
                                            U8 Lun);

/* Indexes a listed entry under the handle its header was just given. */
void IndexEntryHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_ENTRY_HEADER PtrEntryHeader);

/* ------------------------------------------------------------------------
 * Lookups. Optional outputs may be null.
 */
ZAM_STATUS GetAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry);
ZAM_STATUS GetDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                          PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                          PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry);
ZAM_STATUS GetDeviceEntryByDevHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                                     U16 DevHandle);
ZAM_STATUS GetRaidVolumeEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                              PTR_RAID_VOLUME_ENTRY *PtrPtrRaidVolumeEntry,
                              PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry);
ZAM_STATUS GetRaidPhysDiskEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                PTR_RAID_PHYS_DISK_ENTRY *PtrPtrRaidPhysDiskEntry,
                                PTR_RAID_VOLUME_ENTRY *PtrPtrRaidVolumeEntry,
                                PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry);

/* ------------------------------------------------------------------------
 * Counts.
 */
ZAM_STATUS GetDeviceCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrDeviceCount);
ZAM_STATUS GetRaidVolumeCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidVolumeCount);
ZAM_STATUS GetHotSpareCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrHotSpareCount);
ZAM_STATUS GetRaidPhysDiskCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU32 PtrRaidPhysDiskCount);

/* ------------------------------------------------------------------------
 * Removal.
 */
ZAM_STATUS QevLib2RemoveAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     QEVLIB2_HANDLE AdapterHandle);
ZAM_STATUS QevLib2DeviceListRemoveDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                              PTR_QEVLIB2_HANDLE PtrDeviceHandle);
ZAM_STATUS QevLib2DeviceListRemoveRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle);
ZAM_STATUS QevLib2DeviceListRemovePhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle);
ZAM_STATUS QevLib2DeviceListRemoveHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                           PTR_QEVLIB2_HANDLE PtrHotSpareHandle);
ZAM_STATUS CleanAdapterDeviceLists(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle);

/* ------------------------------------------------------------------------
 * Handle validation for RAID requests.
 */
ZAM_STATUS ValidateDeviceHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrObjectHandle,
                                PU16 PtrDevHandle);
ZAM_STATUS ValidateVolumeHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                PU16 PtrVolDevHandle);

/* The device at position Index (0-based) of the adapter's device list, or
 * NULL when the list is shorter. Reading the list in order costs one step
 * per device: the list's cursor remembers the last position read. */
PTR_DEVICE_ENTRY QevLib2NthDeviceEntry(PTR_ADAPTER_ENTRY PtrAdapterEntry, U32 Index);

/* The entry at position Index (0-based) of a list, or NULL when the list
 * is shorter. Entry points that select by index walk their list with it. */
template <typename ENTRY>
static inline ENTRY *QevLib2NthEntry(ENTRY *PtrListHead, U32 Index)
{
    ENTRY *PtrWalk = PtrListHead;
    for (U32 Step = 0; Step < Index && PtrWalk != NULL; Step++)
    {
        PtrWalk = PtrWalk->PtrNext;
    }
    return PtrWalk;
}

/* ------------------------------------------------------------------------
 * Discovery and record copies behind the entry points.
 */
ZAM_STATUS DiscoverAdapters(PTR_LIBRARY_EXTENSION PtrLibraryExtension);
ZAM_STATUS DiscoverDevices(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle);
ZAM_STATUS GetAdapterInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          U32 AdapterIndex,
                          PTR_QEVLIB2_HANDLE PtrHandle,
                          PTR_QEVLIB2_ADAPTER_INFO PtrAdapterInfo);
ZAM_STATUS GetDeviceInfo(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                         U32 DeviceIndex,
                         PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                         PTR_QEVLIB2_HANDLE PtrHandle,
                         PTR_QEVLIB2_DEVICE_INFO PtrDeviceInfo,
                         U32 DeviceInfoSize);

#endif /* QEVLIB2_INTERNAL_H */
