/*
 * QevLib2: the controller-access library, public interface.
 *
 * The library discovers the adapters of the Orvane controller family, their
 * devices, RAID volumes, volume members and hot spares, and keeps them
 * behind opaque handles. Every operation returns a ZAM_STATUS; records are
 * handed out by copy, each beginning with a Size member.
 *
 * Record sizes. The sizes quoted for the records (624 for an adapter, 1048
 * for a device, 328 for a volume, 716 for a physical disk ...) are those of
 * the product's 32-bit platform, where a 64-bit integer is 4-byte aligned
 * inside a record; the 32-bit build asserts them. Code always uses sizeof.
 */
#ifndef QEVLIB2_H
#define QEVLIB2_H

#include "mytypes.h"
#include "mpi2_cnfg.h"

/* ------------------------------------------------------------------------
 * Handles: the top byte is the kind of object, the low 24 bits one running
 * number shared by all kinds. Callers pass handles by pointer.
 */
typedef U32 QEVLIB2_HANDLE;
typedef QEVLIB2_HANDLE *PTR_QEVLIB2_HANDLE;

#define QEVLIB2_HANDLE_TYPE_ADAPTER          0x01000000u
#define QEVLIB2_HANDLE_TYPE_DEVICE           0x02000000u
#define QEVLIB2_HANDLE_TYPE_NO_CLASS_DEVICE  0x04000000u
#define QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK   0x08000000u
#define QEVLIB2_HANDLE_TYPE_RAID_VOLUME      0x10000000u
#define QEVLIB2_HANDLE_TYPE_MASK             0xFF000000u

/* ------------------------------------------------------------------------
 * Status code of every library operation: 0 is success, every other value
 * a failure.
 */
typedef enum _ZAM_STATUS : U32
{
    ZAM_STATUS_SUCCESS                          = 0x0,
    ZAM_STATUS_FAILED                           = 0x1,
    ZAM_STATUS_NO_MEMORY                        = 0x10,
    ZAM_STATUS_INSUFFICIENT_BUFFER              = 0x11,
    ZAM_STATUS_ILLEGAL_REQUEST                  = 0x12,
    ZAM_STATUS_IOCFACTS_FAILURE                 = 0x13,
    ZAM_STATUS_BUFFER_FULL                      = 0x14,
    ZAM_STATUS_INVALID_STRUCT_VERSION           = 0x15,
    ZAM_STATUS_PREVIOUSLY_ADDED                 = 0x16,
    ZAM_STATUS_MPI_OP_NOT_SUPPORTED             = 0x17,
    ZAM_STATUS_DISCOVERY_FAILURE                = 0x20,
    ZAM_STATUS_NO_MORE_ITEMS                    = 0x21,
    ZAM_STATUS_UNKNOWN_DEVICE_TYPE              = 0x22,
    ZAM_STATUS_NON_ZAM_DEVICE                   = 0x23,
    ZAM_STATUS_UNSUPPORTED_ZAM_DEVICE           = 0x24,
    ZAM_STATUS_FILTERED_DEVICE                  = 0x25,
    ZAM_STATUS_INVALID_HANDLE                   = 0x30,
    ZAM_STATUS_INVALID_ADDRESS                  = 0x31,
    ZAM_STATUS_ADAPTER_OUT_OF_RANGE             = 0x32,
    ZAM_STATUS_HANDLE_VERSION_UNKNOWN           = 0x33,
    ZAM_STATUS_IOCTL_ERROR                      = 0x34,
    ZAM_STATUS_ADAPTER_NOT_EXIST                = 0x35,
    ZAM_STATUS_ADAPTER_NOT_FOUND                = 0x36,
    ZAM_STATUS_ADAPTER_DISABLED                 = 0x37,
    ZAM_STATUS_ADAPTER_INIT_FAILED              = 0x38,
    ZAM_STATUS_ADAPTER_INVALID_STATE            = 0x39,
    ZAM_STATUS_LUN64_NOT_SUPPORTED              = 0x3A,
    ZAM_STATUS_IOCTL_TIMEOUT                    = 0x3B,
    ZAM_STATUS_RAID_FIRMWARE_UNKNOWN            = 0x3C,   /* whether the adapter runs IR firmware could not be read */
    ZAM_STATUS_CANNOT_REMOVE_DEVICE             = 0x40,
    ZAM_STATUS_DEVICE_HAS_PARTITIONS            = 0x41,
    ZAM_STATUS_UNKNOWN_RAID_ACTION              = 0x50,
    ZAM_STATUS_MPI_VERSION_TOO_OLD              = 0x60,
    ZAM_STATUS_UNSUPPORTED_TM_TYPE              = 0x70,
    ZAM_STATUS_CONFIG_INVALID_ACTION            = 0x100,
    ZAM_STATUS_CONFIG_INVALID_TYPE              = 0x101,
    ZAM_STATUS_CONFIG_INVALID_PAGE              = 0x102,
    ZAM_STATUS_CONFIG_INVALID_ADDRESS_FORM      = 0x103,
    ZAM_STATUS_CSMI_INVALID_PARAMETER           = 0x201,
    ZAM_STATUS_RAID_CREATE_FAILED               = 0x300,
    ZAM_STATUS_RAID_UNKNOWN_VOL_TYPE            = 0x301,
    ZAM_STATUS_RAID_ACTION_FAILED               = 0x302,
    ZAM_STATUS_RAID_ACTIVATING_AN_ACTIVE_VOLUME = 0x303,
    ZAM_STATUS_WMI_INIT_FAILED                  = 0x400,
    ZAM_STATUS_WMI_ALREADY_INIT                 = 0x401,
    ZAM_STATUS_DIAG_BUFFER_INVALID_PARAM        = 0x500,
    ZAM_STATUS_DIAG_BUFFER_RELEASE_FAILED       = 0x501,
    ZAM_STATUS_DIAG_BUFFER_POST_FAILED          = 0x502,
    ZAM_STATUS_DIAG_BUFFER_QUERY_FAILED         = 0x503,
    ZAM_STATUS_LAST_ERROR                       = 0x7FFFFFFF  /* end marker; never returned */
} ZAM_STATUS;

static_assert(sizeof(ZAM_STATUS) == 4, "ZAM_STATUS is 32 bits wide");

/* ------------------------------------------------------------------------
 * IOC status of the last MPI request whose reply carried one.
 */
#define QEVLIB2_IS_FLAGS_VALID_ITEMS_MASK        0x0000FFFFu
#define QEVLIB2_IS_FLAGS_VI_IOC_STATUS_VALID     0x00000001u
#define QEVLIB2_IS_FLAGS_VI_IOC_LOG_INFO_VALID   0x00000002u

typedef struct _QEVLIB2_IOC_STATUS
{
    U32 Size;           /* 16 when the library fills the record */
    U32 Flags;          /* QEVLIB2_IS_FLAGS_VI_* */
    U16 IocStatus;      /* the reply's IOCStatus without the log-info bit */
    U32 IocLogInfo;
} QEVLIB2_IOC_STATUS, *PTR_QEVLIB2_IOC_STATUS;

static_assert(sizeof(QEVLIB2_IOC_STATUS) == 16, "QEVLIB2_IOC_STATUS size");

/* ------------------------------------------------------------------------
 * Discovery flags given to QevLib2GetAdapterCount.
 */
#define QEVLIB2_DISC_FLAG_EXCLUDE_DEVICES        0x00000001u
#define QEVLIB2_DISC_FLAG_EXCLUDE_NO_CLASS_DEVS  0x00000002u
#define QEVLIB2_DISC_FLAG_EXCLUDE_INT_RAID       0x00000004u
#define QEVLIB2_DISC_FLAG_EXCLUDE_VOLUME_MAP     0x00000008u
#define QEVLIB2_DISC_FLAG_SUPPRESS_DEV_RESCAN    0x00000100u
#define QEVLIB2_DISC_FLAG_WINPE_SCAN             0x00000200u
/* Reads the walk over the RAID physical disks (their device handles and
 * their paths') once per adapter discovery and answers every device's
 * question from it, instead of walking again for each device. The
 * answers cannot change within one discovery; the devices found are the
 * same, with far fewer requests. keldru never sets it. */
#define QEVLIB2_DISC_FLAG_REUSE_PHYS_DISK_WALK   0x00010000u
/* Reads the RAID configuration alone: the adapters, the volumes, and of
 * each member and hot spare its RAID Physical Disk page 0 (with the
 * inquiry data it holds) and its SAS device page 0 for its location. No
 * device walk, no SCSI command, no paths, no power-management pages: the
 * adapters' device lists stay empty, a member's or hot spare's record is
 * read when it is asked for, not at discovery, and its driver record holds
 * its handles, SAS address, enclosure and slot only. For monitoring that
 * reports health, at a cost that does not grow with the bare disks.
 * keldru never sets it. */
#define QEVLIB2_DISC_FLAG_RAID_ONLY              0x00020000u
#define QEVLIB2_DISC_FLAG_FAMILY_U320            0x00001000u
#define QEVLIB2_DISC_FLAG_FAMILY_1G_FC           0x00002000u
#define QEVLIB2_DISC_FLAG_FAMILY_2G_FC           0x00004000u
#define QEVLIB2_DISC_FLAG_FAMILY_4G_FC           0x00008000u
#define QEVLIB2_DISC_FLAG_FAMILY_SAS1            0x01000000u
#define QEVLIB2_DISC_FLAG_FAMILY_SAS2            0x02000000u
#define QEVLIB2_DISC_FLAG_FAMILY_SAS3            0x04000000u
#define QEVLIB2_DISC_FLAG_FAMILY_OEM_RAIDMODE    0x10000000u
#define QEVLIB2_DISC_FLAG_PCIESSD                0x20000000u
#define QEVLIB2_DISC_FLAG_FAMILY_EXCLUDE         0x40000000u
#define QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER      0x80000000u

#define QEVLIB2_DISC_FLAG_ALL_SCSI \
    (QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_U320)
#define QEVLIB2_DISC_FLAG_ALL_FC \
    (QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_1G_FC | \
     QEVLIB2_DISC_FLAG_FAMILY_2G_FC | QEVLIB2_DISC_FLAG_FAMILY_4G_FC)
#define QEVLIB2_DISC_FLAG_ALL_SAS \
    (QEVLIB2_DISC_FLAG_USE_FAMILY_FILTER | QEVLIB2_DISC_FLAG_FAMILY_SAS2)
#define QEVLIB2_DISC_FLAG_PCIESSD_SAS \
    (QEVLIB2_DISC_FLAG_PCIESSD | QEVLIB2_DISC_FLAG_FAMILY_SAS2)

/* ------------------------------------------------------------------------
 * 64-bit numbers: the library's ZAM_UINT64, the command layer's U64 pair.
 */
typedef uint64_t ZAM_UINT64;
typedef ZAM_UINT64 *PTR_ZAM_UINT64;

ZAM_UINT64 U64ToZAM_UINT64(U64 Value);       /* joins Low and High */
U64 ZAM_U64ToU64(ZAM_UINT64 Value);          /* splits into Low and High */
U32 SWAB4(U32 Value);                        /* reverses the four bytes */
U32 StringLength(const CHAR *PtrString);     /* length of a NUL-terminated string; 0 for null */

/* ------------------------------------------------------------------------
 * Enumerations shared with the forwarding layer.
 */
typedef enum _QEVLIB2_CONFIG_ACTION : U32
{
    QevLib2ConfigActionHeader  = 0,
    QevLib2ConfigActionCurrent = 1,
    QevLib2ConfigActionDefault = 2,
    QevLib2ConfigActionNVRAM   = 3
} QEVLIB2_CONFIG_ACTION;

typedef enum _QEVLIB2_RAID_FUNCTION_TYPE : U32
{
    QevLib2RaidFunctionBackgroundInit    = 1,
    QevLib2RaidFunctionOCE               = 2,
    QevLib2RaidFunctionConsistencyCheck  = 3
} QEVLIB2_RAID_FUNCTION_TYPE;

typedef enum _QEVLIB2_RAID_FUNCTION_FLAGS : U32
{
    QevLib2RaidFunctionFlagsStartNew    = 1,
    QevLib2RaidFunctionFlagsStartResume = 2,
    QevLib2RaidFunctionFlagsStopAbort   = 3,
    QevLib2RaidFunctionFlagsStopPause   = 4
} QEVLIB2_RAID_FUNCTION_FLAGS;

/* ------------------------------------------------------------------------
 * Adapter record.
 */
#define QEVLIB2_DRIVER_VERSION_LENGTH      32
#define QEVLIB2_FRIENDLY_NAME_LENGTH       256
#define QEVLIB2_DEVICE_DESCRIPTION_LENGTH  256

/* PCI location: device bits 0-4, function bits 5-7, bus bits 8-31. */
typedef struct _ZAM_MPI_PCI_INFO
{
    union
    {
        U32 AsDWORD;
        struct
        {
            U32 DeviceNumber   : 5;
            U32 FunctionNumber : 3;
            U32 BusNumber      : 24;
        } Bits;
    } u;
    U32 SegmentNumber;
} ZAM_MPI_PCI_INFO, *PTR_ZAM_MPI_PCI_INFO;

typedef struct _QEVLIB2_DRIVER_ADAPTER_INFO
{
    U32  Size;
    U32  AdapterType;
    U32  MpiPortNumber;
    U32  PciDeviceId;
    U32  PciDeviceHwRev;
    U32  PciSSDeviceId;
    U32  PciSSVendorId;
    U32  NumDevicesAttached;
    U32  MpiVersion;
    U32  BiosVersion;
    CHAR DriverVersion[QEVLIB2_DRIVER_VERSION_LENGTH];
    U8   HostScsiId;
    ZAM_MPI_PCI_INFO PciAddress;
    U8   PCIeWidth;
    U8   PCIeSpeed;
    U32  ProcessorState;
    U16  IOCTemperature;
    U8   IOCTemperatureUnits;
    U8   IOCSpeed;
    BOOLEAN IsIRFirmware;
} QEVLIB2_DRIVER_ADAPTER_INFO, *PTR_QEVLIB2_DRIVER_ADAPTER_INFO;

typedef struct _QEVLIB2_SYSTEM_ADAPTER_INFO
{
    U32  Size;
    CHAR FriendlyName[QEVLIB2_FRIENDLY_NAME_LENGTH];
    BOOLEAN ReturnsAdapterNotExist;
    CHAR DeviceDescription[QEVLIB2_DEVICE_DESCRIPTION_LENGTH];
} QEVLIB2_SYSTEM_ADAPTER_INFO, *PTR_QEVLIB2_SYSTEM_ADAPTER_INFO;

typedef struct _QEVLIB2_ADAPTER_INFO
{
    QEVLIB2_HANDLE Handle;
    QEVLIB2_DRIVER_ADAPTER_INFO DriverAdapterInfo;
    QEVLIB2_SYSTEM_ADAPTER_INFO SystemAdapterInfo;
} QEVLIB2_ADAPTER_INFO, *PTR_QEVLIB2_ADAPTER_INFO;

/* ------------------------------------------------------------------------
 * Device record.
 */
typedef enum _QEVLIB2_DEVICE_TYPE : U32
{
    QevLib2DeviceTypeDisk                   = 0,
    QevLib2DeviceTypeSequential             = 1,
    QevLib2DeviceTypePrinter                = 2,
    QevLib2DeviceTypeProcessor              = 3,
    QevLib2DeviceTypeWorm                   = 4,
    QevLib2DeviceTypeCdrom                  = 5,
    QevLib2DeviceTypeScanner                = 6,
    QevLib2DeviceTypeOptical                = 7,
    QevLib2DeviceTypeChanger                = 8,
    QevLib2DeviceTypeNet                    = 9,
    QevLib2DeviceTypeGraphic1               = 10,
    QevLib2DeviceTypeGraphic2               = 11,
    QevLib2DeviceTypeStorageArrayController = 12,
    QevLib2DeviceTypeSES                    = 13,
    QevLib2DeviceTypeSimDisk                = 14,
    QevLib2DeviceTypeOpticalCard            = 15,
    Qevlib2DeviceTypeSMRDisk                = 20,
    QevLib2DeviceTypeOther                  = 29,
    QevLib2DeviceTypeUnknown                = 31
} QEVLIB2_DEVICE_TYPE;

/* The peripheral device type in byte 0 of standard inquiry data, whose
 * values are those of QEVLIB2_DEVICE_TYPE. */
#define QEVLIB2_INQUIRY_DEVICE_TYPE_MASK  0x1F

typedef enum _QEVLIB2_DEVICE_POWER_STATE : U32
{
    QevLib2DevicePowerStateActive  = 0,
    QevLib2DevicePowerStatePartial = 1,
    QevLib2DevicePowerStateSlumber = 2,
    QevLib2DevicePowerStateUnknown = 3
} QEVLIB2_DEVICE_POWER_STATE;

#define MAX_SERIALNUM_LEN                 129
#define QEVLIB2_INQUIRY_DATA_LENGTH       255
#define QEVLIB2_GUID_LENGTH               32

#define QEVLIB2_SAS_DEVICE0_FLAGS_PARTIAL_PM_CAPABLE_MASK  0x0800u
#define QEVLIB2_SAS_DEVICE0_FLAGS_SLUMBER_PM_CAPABLE_MASK  0x1000u

/* The standard INQUIRY data layout. */
typedef struct _QEVLIB2_SCSI_INQUIRY_DATA
{
    U8 DeviceType           : 5;    /* byte 0 */
    U8 DeviceTypeQualifier  : 3;
    U8 DeviceTypeModifier   : 7;    /* byte 1 */
    U8 RemoveableMedia      : 1;
    U8 Versions;                    /* byte 2 */
    U8 ResponseDataFormat   : 4;    /* byte 3 */
    U8 HiSupport            : 1;
    U8 NormalACA            : 1;
    U8 Reserved1            : 1;
    U8 AERC                 : 1;
    U8 AdditionalLength;            /* byte 4 */
    U8 Reserved2[2];                /* bytes 5-6 */
    U8 SoftReset            : 1;    /* byte 7 */
    U8 CommandQueue         : 1;
    U8 Reserved3            : 1;
    U8 LinkedCommands       : 1;
    U8 Synchronous          : 1;
    U8 Wide16Bit            : 1;
    U8 Wide32Bit            : 1;
    U8 RelativeAddressing   : 1;
    U8 VendorId[8];                 /* bytes 8-15 */
    U8 ProductId[16];               /* bytes 16-31 */
    U8 RevisionLevel[4];            /* bytes 32-35 */
    U8 VendorSpecific[20];          /* bytes 36-55 */
    U8 Reserved4[40];               /* bytes 56-95 */
} QEVLIB2_SCSI_INQUIRY_DATA, *PTR_QEVLIB2_SCSI_INQUIRY_DATA;

static_assert(sizeof(QEVLIB2_SCSI_INQUIRY_DATA) == 96, "QEVLIB2_SCSI_INQUIRY_DATA size");
static_assert(offsetof(QEVLIB2_SCSI_INQUIRY_DATA, AdditionalLength) == 4, "INQUIRY AdditionalLength");
static_assert(offsetof(QEVLIB2_SCSI_INQUIRY_DATA, VendorId) == 8, "INQUIRY VendorId");
static_assert(offsetof(QEVLIB2_SCSI_INQUIRY_DATA, ProductId) == 16, "INQUIRY ProductId");
static_assert(offsetof(QEVLIB2_SCSI_INQUIRY_DATA, RevisionLevel) == 32, "INQUIRY RevisionLevel");
static_assert(offsetof(QEVLIB2_SCSI_INQUIRY_DATA, VendorSpecific) == 36, "INQUIRY VendorSpecific");
static_assert(offsetof(QEVLIB2_SCSI_INQUIRY_DATA, Reserved4) == 56, "INQUIRY Reserved4");

typedef struct _QEVLIB2_DRIVER_DEVICE_INFO
{
    U32 Size;
    U32 BusNumber;
    U32 TargetId;
    union
    {
        U8         Lun8;
        ZAM_UINT64 Lun64;
    } lun;
    BOOLEAN    UseLun64;
    ZAM_UINT64 SASAddress;
    U16        EnclosureNum;
    U16        SlotNum;
    U16        InternalDevHandle;
    union
    {
        U8 AsBytes[QEVLIB2_INQUIRY_DATA_LENGTH];
        QEVLIB2_SCSI_INQUIRY_DATA AsStruct;
    } inquiryData;
    U8         UnitSerialNumber[MAX_SERIALNUM_LEN];
    U32        UnitSerialNumberLength;
    ZAM_UINT64 NumBlocks;
    U32        BytesPerBlock;
    ZAM_UINT64 Capacity;
    BOOLEAN    SolidStateDevice;
    U8         ScsiPort;
    U16        MediumRotationRate;
    U8         NominalFormFactor;
    BOOLEAN    PMInfoValid;
    BOOLEAN    SlumberModeCapable;
    BOOLEAN    PartialModeCapable;
    QEVLIB2_DEVICE_POWER_STATE CurrentPowerCondition;
    U8         GloballyUniqueId[QEVLIB2_GUID_LENGTH];
    U32        GuidLength;
    U8         CodeSet;
} QEVLIB2_DRIVER_DEVICE_INFO, *PTR_QEVLIB2_DRIVER_DEVICE_INFO;

typedef struct _QEVLIB2_SYSTEM_DEVICE_INFO
{
    U32 Size;
    QEVLIB2_DEVICE_TYPE DeviceType;
    BOOLEAN NoClassDevice;
    QEVLIB2_HANDLE RaidVolumeHandle;    /* set for the device that is an IR volume */
    CHAR FriendlyName[QEVLIB2_FRIENDLY_NAME_LENGTH];
    CHAR DeviceDescription[QEVLIB2_DEVICE_DESCRIPTION_LENGTH];
} QEVLIB2_SYSTEM_DEVICE_INFO, *PTR_QEVLIB2_SYSTEM_DEVICE_INFO;

typedef struct _QEVLIB2_DEVICE_INFO
{
    QEVLIB2_HANDLE Handle;
    QEVLIB2_DRIVER_DEVICE_INFO DriverDeviceInfo;
    QEVLIB2_SYSTEM_DEVICE_INFO SystemDeviceInfo;
} QEVLIB2_DEVICE_INFO, *PTR_QEVLIB2_DEVICE_INFO;

/* ------------------------------------------------------------------------
 * RAID volume record.
 */
typedef enum _QEVLIB2_RAID_VOLUME_TYPE : U32
{
    QevLib2RaidVolumeTypeRaid0    = 0,
    QevLib2RaidVolumeTypeRaid1E   = 1,
    QevLib2RaidVolumeTypeRaid1    = 2,
    QevLib2RaidVolumeTypeRaid1E10 = 3,
    QevLib2RaidVolumeTypeRaid10   = 5,
    QevLib2RaidVolumeTypeUnknown  = 6
} QEVLIB2_RAID_VOLUME_TYPE;

typedef enum _QEVLIB2_RAID_VOLUME_STATE : U32
{
    QevLib2RaidVolStateMissing      = 0,
    QevLib2RaidVolStateFailed       = 1,
    QevLib2RaidVolStateInitializing = 2,
    QevLib2RaidVolStateOnline       = 3,
    QevLib2RaidVolStateDegraded     = 4,
    QevLib2RaidVolStateOptimal      = 5
} QEVLIB2_RAID_VOLUME_STATE;

typedef enum _QEVLIB2_RAIDVOL_INACTIVE_STATUS : U32
{
    QevLib2RVInactiveUnknownOrActive           = 0,
    QevLib2RVInactiveStaleMetadata             = 1,
    QevLib2RVInactiveForeignVolume             = 2,
    QevLib2RVInactiveInsufficientResources     = 3,
    QevLib2RVInactiveCloneOfVolumeFound        = 4,
    QevLib2RVInactiveInsufficientValidMetadata = 5,
    QevLib2RVInactiveVolumePreviouslyDeleted   = 6
} QEVLIB2_RAIDVOL_INACTIVE_STATUS;

#define QEVLIB2_MAX_PHYS_DISKS  10
#define QEVLIB2_VOLUME_GUID_LENGTH  24
#define QEVLIB2_VOLUME_NAME_LENGTH  16

#define QEVLIB2_RVCONFIG_VOLSETTINGS_MASK_WRITE_CACHE          0x0003u
#define QEVLIB2_RVCONFIG_VOLSETTINGS_WRITE_CACHE_UNCHANGED     0x0000u
#define QEVLIB2_RVCONFIG_VOLSETTINGS_WRITE_CACHE_DISABLED      0x0001u
#define QEVLIB2_RVCONFIG_VOLSETTINGS_WRITE_CACHE_ENABLED       0x0002u
#define QEVLIB2_RVCONFIG_VOLSETTINGS_AUTOCONFIG_HOT_SWAP_DRIVES 0x0004u
#define QEVLIB2_RVCONFIG_VOLSETTINGS_USE_PRODUCT_ID_SUFFIX     0x0008u

/* One member of a volume. */
typedef struct _QEVLIB2_PHYS_DISK_ENTRY
{
    U32 Size;                       /* 12 */
    QEVLIB2_HANDLE PhysDiskHandle;  /* 0 when the library has no entry for the position */
    U8  PhysDiskNum;
    U8  PhysDiskMap;
    U8  RAIDSetNum;
} QEVLIB2_PHYS_DISK_ENTRY, *PTR_QEVLIB2_PHYS_DISK_ENTRY;

typedef struct _QEVLIB2_RAID_VOLUME_CONFIG
{
    U32 Size;
    U16 DevHandle;
    U32 VolumeBus;
    U32 VolumeId;
    QEVLIB2_RAID_VOLUME_TYPE VolumeType;
    U8  HotsparePool;
    U16 VolumeSettings;
    ZAM_UINT64 MaxLBA;
    U32 StripeSize;
    U8  NumPhysDisks;
    U16 DataScrubDuration;
    U8  ResyncRate;
    QEVLIB2_RAIDVOL_INACTIVE_STATUS InactiveStatus;
    QEVLIB2_PHYS_DISK_ENTRY PhysDisk[QEVLIB2_MAX_PHYS_DISKS];
    U8  VolumeGuid[QEVLIB2_VOLUME_GUID_LENGTH];
    U8  VolumeName[QEVLIB2_VOLUME_NAME_LENGTH];
    ZAM_UINT64 VolumeWWID;
    BOOLEAN SimulatedRaid10;
    U8  SupportedPhysDisks;
} QEVLIB2_RAID_VOLUME_CONFIG, *PTR_QEVLIB2_RAID_VOLUME_CONFIG;

typedef struct _QEVLIB2_RAID_VOLUME_STATUS
{
    U32 Size;
    QEVLIB2_RAID_VOLUME_STATE VolumeState;
    BOOLEAN DataScrubAllowed;
    BOOLEAN ConsistencyCheckInProgress;
    BOOLEAN OnlineCapacityExpansionInProgress;
    BOOLEAN BackgroundInitInProgress;
    BOOLEAN BadBlockTableFull;
    BOOLEAN RAID1EAdjacentMirroring;
    BOOLEAN RAID1EOffsetMirroring;
    BOOLEAN VolumeInactive;
    BOOLEAN ResyncInProgress;
    BOOLEAN VolumeQuiesced;
    BOOLEAN VolumeEnabled;
    ZAM_UINT64 TotalBlocks;
    ZAM_UINT64 BlocksRemaining;
    BOOLEAN ResyncPending;
    BOOLEAN BackgroundInitPending;
    BOOLEAN MakeDataConsistentPending;
    BOOLEAN UserConsistentPending;
    BOOLEAN MakeDataConsistentInProgress;
    BOOLEAN OnlineCapacityExpansionAllowed;
    BOOLEAN BackgroundInitComplete;
    BOOLEAN VolumeNotConsistent;
} QEVLIB2_RAID_VOLUME_STATUS, *PTR_QEVLIB2_RAID_VOLUME_STATUS;

typedef struct _QEVLIB2_RAID_VOLUME_INFO
{
    QEVLIB2_HANDLE Handle;
    QEVLIB2_RAID_VOLUME_CONFIG RaidConfig;
    QEVLIB2_RAID_VOLUME_STATUS RaidStatus;
} QEVLIB2_RAID_VOLUME_INFO, *PTR_QEVLIB2_RAID_VOLUME_INFO;

/* ------------------------------------------------------------------------
 * RAID physical-disk record: a volume member or a hot spare.
 */
typedef enum _QEVLIB2_PHYSDISK_STATE : U32
{
    QevLib2PhysDiskStateNotConfigured = 0,
    QevLib2PhysDiskStateNotCompatible = 1,
    QevLib2PhysDiskStateOffline       = 2,
    QevLib2PhysDiskStateOnline        = 3,
    QevLib2PhysDiskStateHotSpare      = 4,
    QevLib2PhysDiskStateDegraded      = 5,
    QevLib2PhysDiskStateRebuilding    = 6,
    QevLib2PhysDiskStateOptimal       = 7
} QEVLIB2_PHYSDISK_STATE;

typedef enum _QEVLIB2_PHYSDISK_OFFLINE : U32
{
    QevLib2PhysDiskOnline                 = 0,
    QevLib2PhysDiskOfflineMissing         = 1,
    QevLib2PhysDiskOfflineFailed          = 3,
    QevLib2PhysDiskOfflineInitializing    = 4,
    QevLib2PhysDiskOfflineRequested       = 5,
    QevLib2PhysDiskOfflineFailedRequested = 6,
    QevLib2PhysDiskOfflineOther           = 255
} QEVLIB2_PHYSDISK_OFFLINE;

typedef enum _QEVLIB2_PHYSDISK_COMPATIBLE : U32
{
    QevLib2PhysDiskCompatible             = 0,
    QevLib2PhysDiskIncompatibleProtocol   = 1,
    QevLib2PhysDiskIncompatibleBlocksize  = 2,
    QevLib2PhysDiskIncompatibleMaxLBA     = 3,
    QevLib2PhysDiskIncompatibleSataExtCmd = 4,
    QevLib2PhysDiskIncompatibleRemMedia   = 5,
    QevLib2PhysDiskIncompatibleMediaType  = 6,
    QevLib2PhysDiskIncompatibleOther      = 255
} QEVLIB2_PHYSDISK_COMPATIBLE;

#define QEVLIB2_PHYSDISK_SERIAL_NUMBER_LENGTH  32

typedef struct _QEVLIB2_RAID_PHYSDISK_CONFIG
{
    U32 Size;
    U16 DevHandle;
    U8  PhysDiskNum;
    U8  PhysDiskMap;        /* MPI2_RAIDVOL0_PHYSDISK_PRIMARY / _SECONDARY bits */
    U8  RAIDSetNum;
    U8  HotSparePool;
    BOOLEAN HotSpareActive;
    BOOLEAN LocateEnabled;
    U32 PreviousLedState;
    MPI2_RAIDPHYSDISK0_INQUIRY_DATA InquiryData;
    U8  SerialNum[QEVLIB2_PHYSDISK_SERIAL_NUMBER_LENGTH];
    U32 PhysDiskBus;        /* all ones when unknown */
    U32 PhysDiskTargetId;   /* all ones when unknown */
    ZAM_UINT64 DeviceMaxLBA;
    ZAM_UINT64 HostMaxLBA;
    ZAM_UINT64 CoercedMaxLBA;
    U16 BlockSize;
    U8  NumPhysDiskPaths;
    U8  PhysDiskAttributes;
} QEVLIB2_RAID_PHYSDISK_CONFIG, *PTR_QEVLIB2_RAID_PHYSDISK_CONFIG;

typedef struct _QEVLIB2_RAID_PHYSDISK_STATUS
{
    U32 Size;
    QEVLIB2_PHYSDISK_STATE      PhysDiskState;
    QEVLIB2_PHYSDISK_OFFLINE    PhysDiskOfflineReason;
    QEVLIB2_PHYSDISK_COMPATIBLE PhysDiskIncompatibleReason;
    BOOLEAN OCETarget;
    BOOLEAN WriteCacheEnabled;
    BOOLEAN PreviousStateOptimal;
    BOOLEAN InactiveVolMember;
    BOOLEAN DiskQuiesced;
    BOOLEAN OutOfSync;
    BOOLEAN NotCertified;
} QEVLIB2_RAID_PHYSDISK_STATUS, *PTR_QEVLIB2_RAID_PHYSDISK_STATUS;

typedef struct _QEVLIB2_RAID_PHYSDISK_INFO
{
    QEVLIB2_HANDLE Handle;
    QEVLIB2_DRIVER_DEVICE_INFO   DriverDeviceInfo;
    QEVLIB2_RAID_PHYSDISK_CONFIG RaidPhysDiskConfig;
    QEVLIB2_RAID_PHYSDISK_STATUS RaidPhysDiskStatus;
} QEVLIB2_RAID_PHYSDISK_INFO, *PTR_QEVLIB2_RAID_PHYSDISK_INFO;

/* ------------------------------------------------------------------------
 * Record sizes of the 32-bit platform.
 */
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ZAM_MPI_PCI_INFO) == 8, "ZAM_MPI_PCI_INFO size");
static_assert(sizeof(QEVLIB2_DRIVER_ADAPTER_INFO) == 100, "QEVLIB2_DRIVER_ADAPTER_INFO size");
static_assert(sizeof(QEVLIB2_SYSTEM_ADAPTER_INFO) == 520, "QEVLIB2_SYSTEM_ADAPTER_INFO size");
static_assert(sizeof(QEVLIB2_ADAPTER_INFO) == 624, "QEVLIB2_ADAPTER_INFO size");
static_assert(sizeof(QEVLIB2_DRIVER_DEVICE_INFO) == 516, "QEVLIB2_DRIVER_DEVICE_INFO size");
static_assert(sizeof(QEVLIB2_SYSTEM_DEVICE_INFO) == 528, "QEVLIB2_SYSTEM_DEVICE_INFO size");
static_assert(sizeof(QEVLIB2_DEVICE_INFO) == 1048, "QEVLIB2_DEVICE_INFO size");
static_assert(sizeof(QEVLIB2_PHYS_DISK_ENTRY) == 12, "QEVLIB2_PHYS_DISK_ENTRY size");
static_assert(sizeof(QEVLIB2_RAID_VOLUME_CONFIG) == 224, "QEVLIB2_RAID_VOLUME_CONFIG size");
static_assert(sizeof(QEVLIB2_RAID_VOLUME_STATUS) == 100, "QEVLIB2_RAID_VOLUME_STATUS size");
static_assert(sizeof(QEVLIB2_RAID_VOLUME_INFO) == 328, "QEVLIB2_RAID_VOLUME_INFO size");
static_assert(sizeof(QEVLIB2_RAID_PHYSDISK_CONFIG) == 152, "QEVLIB2_RAID_PHYSDISK_CONFIG size");
static_assert(sizeof(QEVLIB2_RAID_PHYSDISK_STATUS) == 44, "QEVLIB2_RAID_PHYSDISK_STATUS size");
static_assert(sizeof(QEVLIB2_RAID_PHYSDISK_INFO) == 716, "QEVLIB2_RAID_PHYSDISK_INFO size");
#endif

/* ------------------------------------------------------------------------
 * Entry points. Each is a thin wrapper that hands the library's state
 * record to the internal function of the same role.
 */

/* Creates the library's state record; nothing is discovered here. */
ZAM_STATUS QevLib2Init(void);

/* Copies the IOC status of the last MPI request into the caller's record.
 * Before QevLib2Init the record is left as it is. */
ZAM_STATUS QevLib2GetLastError(PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

/* Stores the discovery flags and, while no adapter is known, discovers the
 * adapters with their devices and RAID maps. */
ZAM_STATUS QevLib2GetAdapterCount(PU32 PtrAdapterCount, U32 DiscoveryFlags);

/* Copies one adapter's record, chosen by handle or, with a null handle
 * pointer, by position in the adapter list. */
ZAM_STATUS QevLib2GetAdapterInfo(U32 AdapterIndex,
                                 PTR_QEVLIB2_HANDLE PtrHandle,
                                 PTR_QEVLIB2_ADAPTER_INFO PtrAdapterInfo,
                                 PU32 PtrAdapterInfoSize);

/* How many requests of this process failed, whether or not the library
 * passed over or repeated them: the driver refused or lost the request,
 * delivered no reply or a reply cut short, or the firmware answered with
 * an IOC status other than a configuration page's or a SCSI command's own
 * answers (IOC status classes 0x0020 and 0x0040). */
ZAM_STATUS QevLib2GetFailedRequestCount(PU32 PtrCount);

/* The control node an open of this process failed on and the system's
 * error number (errno) for it: a node that exists but could not be opened
 * wins over one that does not exist. ZAM_STATUS_NO_MORE_ITEMS when no open
 * failed. The path is cut to NodePathLength - 1 characters and always
 * ends in a zero byte. */
ZAM_STATUS QevLib2GetOpenFailure(PCHAR PtrNodePath, U32 NodePathLength, PU32 PtrSystemError);

/* The control node that serves an adapter and the driver's number of the
 * adapter on it. The path is cut to NodePathLength - 1 characters and
 * always ends in a zero byte. */
ZAM_STATUS QevLib2GetAdapterNode(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                 PCHAR PtrNodePath,
                                 U32 NodePathLength,
                                 PU32 PtrAdapterNumber);

/* Number of devices of an adapter. */
ZAM_STATUS QevLib2GetDeviceCount(PTR_QEVLIB2_HANDLE PtrHandle, PU32 PtrDeviceCount);

/* Copies one device's record, chosen by handle or by position among the
 * adapter's devices. */
ZAM_STATUS QevLib2GetDeviceInfo(U32 DeviceIndex,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrHandle,
                                PTR_QEVLIB2_DEVICE_INFO PtrDeviceInfo,
                                PU32 PtrDeviceInfoSize);

/* Rebuilds an adapter's device, volume and hot-spare lists. */
ZAM_STATUS QevLib2ReDiscoverDevices(PTR_QEVLIB2_HANDLE PtrAdapterHandle);

/* ========================================================================
 * RAID actions on volumes and members. A refusal by the firmware is
 * ZAM_STATUS_RAID_ACTION_FAILED, with its IOC status and log information
 * in QevLib2GetLastError; the library's lists are then unchanged.
 * ======================================================================== */

/* Deletes a volume, clearing LBA 0 of its members when ClearLbaZero is
 * TRUE, then every hot spare of its adapter that no remaining volume can
 * use. The volume's members and the deleted hot spares are not listed as
 * devices until the adapter is discovered again. */
ZAM_STATUS QevLib2DeleteRaidVolume(PTR_QEVLIB2_HANDLE PtrVolumeHandle, BOOLEAN ClearLbaZero);

/* Starts a background initialisation, an online capacity expansion or a
 * consistency check on a volume, new or resumed; the data (may be null)
 * goes with the action. Stopping or pausing, or a function of another
 * value, is ZAM_STATUS_UNKNOWN_RAID_ACTION and nothing is sent. */
ZAM_STATUS QevLib2StartRaidFunction(PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                    QEVLIB2_RAID_FUNCTION_TYPE RaidFunction,
                                    QEVLIB2_RAID_FUNCTION_FLAGS RaidFunctionFlags,
                                    PVOID PtrRaidFunctionData,
                                    U32 RaidFunctionDataSize);

/* Sends one RAID action addressed to a RAID physical disk (offline 0x0A,
 * online 0x0B) with action data word 0. The disk's new state shows in its
 * next record. */
ZAM_STATUS QevLib2PhysDiskSetOfflineOnline(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle, U32 Action);

/* Turns a hot spare (an entry of the adapter's hot-spare list) back into
 * an ordinary disk. It is not listed as a device until the adapter is
 * discovered again. */
ZAM_STATUS QevLib2DeleteHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle);

/* ========================================================================
 * Request layer: the MPI passthrough, configuration pages, SCSI and SATA
 * passthrough.
 * ======================================================================== */

/* What a passthrough record asks the library to do. */
typedef enum _QEVLIB2_IOCTL_COMMAND : U32
{
    QevLib2IoctlCommandNone            = 0,
    QevLib2IoctlCommandMpiPassthrough  = 0x392A8C9F
} QEVLIB2_IOCTL_COMMAND;

typedef struct _QEVLIB2_IOCTL_PARAMS
{
    U32 MaxIoTimeout;               /* handed to the driver; 0 for its default of 10 */
} QEVLIB2_IOCTL_PARAMS, *PTR_QEVLIB2_IOCTL_PARAMS;

/* One MPI request with its buffers, as the caller of QevLib2MpiPassThrough
 * and every request of the library fill it. Size is at least the size of
 * this record (76 on the product's 32-bit platform). */
typedef struct _QEVLIB2_IOCTL_REQUEST
{
    U32 Size;
    QEVLIB2_HANDLE Handle;          /* adapter handle */
    QEVLIB2_IOCTL_COMMAND Command;
    QEVLIB2_IOC_STATUS IocStatus;   /* out: IOC status of the reply */
    U32   RequestMessageLength;     /* bytes, a multiple of 4 */
    PVOID PtrRequestMessage;
    U32   RequestDataBufferLength;  /* data out; 0 for none */
    PVOID PtrRequestDataBuffer;
    U32   ReplyMessageLength;       /* size of the reply-message buffer */
    PVOID PtrReplyMessage;
    U32   ReplyDataBufferLength;    /* data in; 0 for none */
    PVOID PtrReplyDataBuffer;
    U32   RequestSenseBufferLength; /* 0 for none */
    PVOID PtrRequestSenseBuffer;
    QEVLIB2_IOCTL_PARAMS Parameters;
    U32   SglOffset;                /* not used: the SGL always follows the message */
} QEVLIB2_IOCTL_REQUEST, *PTR_QEVLIB2_IOCTL_REQUEST;

/* One SCSI command to a device or a RAID physical disk. */
#define QEVLIB2_MAX_CDB_LEN  32
#define QEVLIB2_SENSE_LEN    252

typedef struct _QEVLIB2_SCSI_PASSTHRU
{
    U32 Size;
    U8  BusNumber;                  /* not used: the device is named by handle */
    U8  TargetId;                   /* not used */
    union
    {
        U8         Lun8;
        ZAM_UINT64 Lun64;
    } lun;                          /* not used */
    BOOLEAN UseLun64;               /* not used */
    U8  CdbLength;                  /* at most QEVLIB2_MAX_CDB_LEN */
    U8  Cdb[QEVLIB2_MAX_CDB_LEN];
    U8  SenseInfoBuffer[QEVLIB2_SENSE_LEN];
    BOOLEAN DataOut;                /* TRUE: data flows to the device */
    U32   DataBufferLength;
    PVOID PtrDataBuffer;
    U8  ScsiStatus;                 /* out */
    QEVLIB2_IOCTL_PARAMS Parameters;
    U16 IocStatus;                  /* out, MPI 2.0 message forms only */
    U32 IocLogInfo;                 /* out, MPI 2.0 message forms only */
} QEVLIB2_SCSI_PASSTHRU, *PTR_QEVLIB2_SCSI_PASSTHRU;

/* One ATA command to a SATA disk. */
#define QEVLIB2_SATA_DATA_BUFFER_SIZE  160
#define QEVLIB2_SATA_FIS_LENGTH        20   /* bytes of each FIS exchanged */

typedef struct _QEVLIB2_SATA_PASSTHRU
{
    U32 Size;                       /* the size of this record */
    QEVLIB2_HANDLE Handle;          /* device, or RAID physical disk */
    BOOLEAN ExeDiag;
    BOOLEAN DMA;
    BOOLEAN PIO;
    BOOLEAN DataDirectionKnown;
    BOOLEAN WriteDirection;
    BOOLEAN ReadDirection;
    U32 DataLength;                 /* in: bytes out; out: the transfer count */
    U32 ReplyDataLength;            /* bytes in */
    QEVLIB2_IOC_STATUS IocStatus;   /* out */
    U8  SASStatus;                  /* out */
    U32 StatusControlReg;           /* out */
    U32 TransferLength;             /* not used */
    PVOID RequestDataBuffer;
    PVOID ReplyDataBuffer;
    U32 Timeout;                    /* 0 for the driver's default of 10 */
    U8  CommandFIS[QEVLIB2_SATA_DATA_BUFFER_SIZE];
    U8  StatusFIS[QEVLIB2_SATA_DATA_BUFFER_SIZE];   /* out */
} QEVLIB2_SATA_PASSTHRU, *PTR_QEVLIB2_SATA_PASSTHRU;

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(QEVLIB2_IOCTL_REQUEST) == 76, "QEVLIB2_IOCTL_REQUEST size");
static_assert(sizeof(QEVLIB2_SCSI_PASSTHRU) == 336, "QEVLIB2_SCSI_PASSTHRU size");
static_assert(sizeof(QEVLIB2_SATA_PASSTHRU) == 400, "QEVLIB2_SATA_PASSTHRU size");
#endif

/* Sends one MPI request to the adapter the record names. The result tells
 * whether the request reached the firmware; the reply's IOC status is in
 * the record's IocStatus. */
ZAM_STATUS QevLib2MpiPassThrough(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl);

/* Starts the record of an MPI passthrough to the adapter, as the library
 * starts its own: zeroed, Size set, the request message and the reply
 * buffer, the timeout handed to the driver (0 for its default) and the
 * SGL offset; no data or sense buffers, which the caller may add.
 * ZAM_STATUS_ILLEGAL_REQUEST for a null record. */
ZAM_STATUS QevLib2PrepareMpiRequest(PTR_QEVLIB2_IOCTL_REQUEST PtrIoctl,
                                    QEVLIB2_HANDLE AdapterHandle,
                                    PVOID PtrRequest,
                                    U32 RequestLength,
                                    PVOID PtrReply,
                                    U32 ReplyLength,
                                    U32 MaxIoTimeout,
                                    U32 SglOffset);

/* Reads a configuration page: with a null buffer or a zero length (or the
 * header action) only the page size is learnt. The length receives the
 * page size, not the count of bytes copied. */
ZAM_STATUS QevLib2ConfigGetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                U32 PageAddress,
                                U8 PageType,
                                U8 PageNumber,
                                U8 ExtPageType,
                                QEVLIB2_CONFIG_ACTION ConfigAction,
                                PU8 PtrPageBuffer,
                                PU32 PtrPageBufferLength);

/* Writes a whole configuration page, header included, as read before. */
ZAM_STATUS QevLib2ConfigSetPage(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                U32 PageAddress,
                                U8 PageType,
                                U8 PageNumber,
                                U8 ExtPageType,
                                QEVLIB2_CONFIG_ACTION ConfigAction,
                                PU8 PtrPageBuffer,
                                PU32 PtrPageBufferLength);

/* Sends one ATA command to a SATA disk through the firmware. */
ZAM_STATUS QevLib2SendSataPassthrough(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                      PTR_QEVLIB2_SATA_PASSTHRU PtrSataPassthru);

/* ======================================================================== */

/* ========================================================================
 * Discovery: IOC facts, RAID volumes, members and hot spares, and the
 * firmware's compatibility query.
 * ======================================================================== */

/* A compatibility question: a source (a device, a RAID physical disk or a
 * volume) and a candidate disk, or the source alone. */
typedef struct _QEVLIB2_RAID_COMPATIBILITY_REQUEST
{
    PTR_QEVLIB2_HANDLE PtrSourceDeviceHandle;
    PTR_QEVLIB2_HANDLE PtrCandidateDeviceHandle;    /* ignored with ReportSourceInfo */
    BOOLEAN ReportSourceInfo;                       /* TRUE: the source's own attributes */
} QEVLIB2_RAID_COMPATIBILITY_REQUEST, *PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST;

/* The firmware's answer: State 0 compatible, 1 not compatible, and the
 * attributes (the source's when they were asked for). */
typedef struct _QEVLIB2_RAID_COMPATIBILITY_REPLY
{
    U8  State;
    U32 GenericAttributes;
    U32 OEMSpecificAttributes;
} QEVLIB2_RAID_COMPATIBILITY_REPLY, *PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY;

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(QEVLIB2_RAID_COMPATIBILITY_REQUEST) == 12, "QEVLIB2_RAID_COMPATIBILITY_REQUEST size");
#endif
static_assert(sizeof(QEVLIB2_RAID_COMPATIBILITY_REPLY) == 12, "QEVLIB2_RAID_COMPATIBILITY_REPLY size");

/* Sends a fresh IOC FACTS request to the adapter. *PtrLength in: the
 * buffer's size; out: the reply bytes copied (at most 68; 0 when the
 * request failed). PtrIocStatus may be null. */
ZAM_STATUS QevLib2GetIocFacts(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                              PVOID PtrIocFacts,
                              PU32 PtrLength,
                              PTR_QEVLIB2_IOC_STATUS PtrIocStatus);

/* Number of volumes of an adapter. */
ZAM_STATUS QevLib2GetRaidVolumeCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PU32 PtrRaidVolumeCount);

/* One volume's record, read afresh from the controller. With
 * UseVolumeIndex and an adapter handle the volume is the index-th of the
 * adapter (0-based), otherwise the one whose handle is given. The first
 * min(*PtrRaidVolumeInfoSize, record size) bytes are copied. */
ZAM_STATUS QevLib2GetRaidVolumeInfo(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                    U32 RaidVolumeIndex,
                                    PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                    BOOLEAN UseVolumeIndex,
                                    PTR_QEVLIB2_RAID_VOLUME_INFO PtrRaidVolumeInfo,
                                    PU32 PtrRaidVolumeInfoSize);

/* Number of members of a volume. */
ZAM_STATUS QevLib2GetRaidPhysDiskCount(PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                       PU32 PtrRaidPhysDiskCount);

/* One physical disk's record, read afresh from the controller. With
 * UsePhysDiskIndex the disk is the member at that position of the volume,
 * otherwise the member or hot spare whose handle is given. */
ZAM_STATUS QevLib2GetRaidPhysDiskInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                      U32 RaidPhysDiskIndex,
                                      PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                      BOOLEAN UsePhysDiskIndex,
                                      PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                      PU32 PtrRaidPhysDiskInfoSize);

/* Number of hot spares of an adapter. */
ZAM_STATUS QevLib2GetRaidHotSpareCount(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                       PU32 PtrRaidHotSpareCount);

/* One hot spare's record. With UseHotSpareIndex the index-th hot spare of
 * the adapter, otherwise the disk whose handle is given. */
ZAM_STATUS QevLib2GetRaidHotSpareInfo(PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                      U32 HotSpareIndex,
                                      PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                      BOOLEAN UseHotSpareIndex,
                                      PTR_QEVLIB2_RAID_PHYSDISK_INFO PtrRaidPhysDiskInfo,
                                      PU32 PtrRaidPhysDiskInfoSize);

/* Asks the firmware whether a candidate disk is compatible with a source
 * (a device, a RAID physical disk or a volume), or for the source's own
 * attributes. The reply is left untouched when the query fails. */
ZAM_STATUS QevLib2CheckRaidCompatibility(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                         PTR_QEVLIB2_RAID_COMPATIBILITY_REQUEST PtrRaidCompatRequest,
                                         PTR_QEVLIB2_RAID_COMPATIBILITY_REPLY PtrRaidCompatReply);

/* ======================================================================== */

/* ========================================================================
 * Volume creation: the compatibility checks' refusal record and the
 * creation request.
 * ======================================================================== */

/* Why a check refused a proposed volume or hot spare. Each entry of a
 * command status record carries one of these with a 32-bit sub-status. */
typedef enum _QEVLIB2_RAID_COMSTATUS_VAL : U32
{
    QevLib2RCSNone                                 = 0,
    QevLib2RCSInvalidDiskFound                     = 1,   /* sub-status: refusal word (IDF) */
    QevLib2RCSSasSataMismatch                      = 2,
    QevLib2RCSSolidStateHDDMismatch                = 3,
    QevLib2RCSMultiPortedDriveUnsupported          = 4,
    QevLib2RCSExceedsMaxVolumeCount                = 5,   /* sub-status: the maximum of volumes */
    QevLib2RCSExceedsMaxDiskCount                  = 6,   /* sub-status: the maximum exceeded */
    QevLib2RCSWillExceedMaxDiskCount               = 7,   /* sub-status: disks that may still be added */
    QevLib2RCSNotEnoughDisks                       = 8,   /* sub-status: the minimum for the type */
    QevLib2RCSMigrationSecondaryTooSmall           = 9,
    QevLib2RCSMigrationPrimaryPartitionTooBig      = 10,
    QevLib2RCSMigrationInvalidParameter            = 11,  /* sub-status: MIP code */
    QevLib2RCSMaxCapacityOutOfRange                = 12,  /* sub-status: largest size in MB */
    QevLib2RCSAdapterDoesNotSupport64BitAddressing = 13,
    QevLib2RCSAdapterDoesNotSupportRaid            = 14,
    QevLib2RCSRequestedVolumeTypeNotAvailable      = 15,
    QevLib2RCSHSNotOnSameAdapter                   = 16,  /* sub-status: the volume's adapter handle */
    QevLib2RCSHSTooSmall                           = 17,  /* sub-status: low 32 bits of the space used per disk */
    QevLib2RCSHSNoVolumePresent                    = 18,
    QevLib2RCSHSNoMirroringVolumePresent           = 19,
    QevLib2RCSHSMaxGlobalHotSparesLimit            = 20,  /* sub-status: the limit */
    QevLib2RCSEvenDrivesRequiredForSRaid10         = 21,  /* sub-status: number of disks */
    QevLib2RCSOddDrivesRequiredForRaid1E           = 22,
    QevLib2RCSEvenDrivesRequiredForRaid1E          = 23,  /* sub-status: number of disks */
    QevLib2RCSAdapterDoesNotSupportSRaid10         = 24,
    QevLib2RCSMultiplePathsToSameDriveFound        = 25,  /* sub-status: enclosure and slot (MPD) */
    QevLib2RCSIncompatibleDriveFound               = 26,  /* sub-status: incompatibility bits */
    QevLib2RCSAdapterDoesNotSupportPI              = 27,
    QevLib2RCSExceedsMaxConfigurableDiskCount      = 28   /* sub-status: the maximum, or 0 */
} QEVLIB2_RAID_COMSTATUS_VAL;

/* Sub-status of code 1: the refusal code in bits 24-31, the disk's bus
 * in bits 8-15 and its target id in bits 0-7 (the code alone when the
 * disk cannot be found). */
#define QEVLIB2_RCS_SUB_IDF_CODE_MASK                     0xFF000000u
#define QEVLIB2_RCS_SUB_IDF_BUS_MASK                      0x0000FF00u
#define QEVLIB2_RCS_SUB_IDF_BUS_SHIFT                     8
#define QEVLIB2_RCS_SUB_IDF_TARGET_MASK                   0x000000FFu
#define QEVLIB2_RCS_SUB_IDF_TARGET_SHIFT                  0

#define QEVLIB2_RCS_SUB_IDF_CODE_NON_DISK_DEVICE          0x01000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_NON_512_BLOCK_SIZE       0x02000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_NOT_LUN0                 0x03000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_REMOVABLE_MEDIA          0x04000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_UNKNOWN_DEVICE_TYPE      0x05000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_DISK_HAS_PARTITIONS      0x06000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_MATCH_ADAPTER   0x07000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_FOUND           0x08000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_INVALID_BLOCK_SIZE       0x09000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_4K_BLOCK_SIZE_NOT_SUPPORTED 0x0A000000u
#define QEVLIB2_RCS_SUB_IDF_CODE_INVALID_DISK_TYPE        0x0B000000u

/* Sub-status of code 26: what differs between two disks. */
#define QEVLIB2_RCS_SUB_IDF_SAS_SATA_INCOMPATIBILITY      0x00000001u
#define QEVLIB2_RCS_SUB_IDF_HDD_SSD_INCOMPATIBILITY       0x00000002u
#define QEVLIB2_RCS_SUB_IDF_4K_SECTOR_INCOMPATIBILITY     0x00000004u
#define QEVLIB2_RCS_SUB_IDF_PI_INCOMPATIBILITY            0x00000008u
#define QEVLIB2_RCS_SUB_IDF_PI_ENABLED_INCOMPATIBILITY    0x00000010u

/* Sub-status of code 25: the later disk's enclosure handle in bits 16-31
 * and its slot in bits 0-15. */
#define QEVLIB2_RCS_SUB_MPD_ENCLHANDLE_MASK               0xFFFF0000u
#define QEVLIB2_RCS_SUB_MPD_ENCLHANDLE_SHIFT              16
#define QEVLIB2_RCS_SUB_MPD_SLOT_MASK                     0x0000FFFFu
#define QEVLIB2_RCS_SUB_MPD_SLOT_SHIFT                    0

/* Sub-status of codes 9 and 10 (not recorded by any check): the required
 * size and the primary partition's size, in bytes. */
#define QEVLIB2_RCS_SUB_STS_REQUIRED_SIZE_MASK            0xFFFFFFFFu
#define QEVLIB2_RCS_SUB_PPTB_MAX_PARTITION_MASK           0xFFFFFFFFu

/* Sub-status of code 11. */
#define QEVLIB2_RCS_SUB_MIP_CODE_MUST_SYNCHRONIZE         1u
#define QEVLIB2_RCS_SUB_MIP_CODE_MUST_USE_RAID1           2u

/* Sub-status of code 12: the size in MB. */
#define QEVLIB2_RCS_SUB_MCOOR_CALC_MAXLBA_MASK            0xFFFFFFFFu

/* Sub-status of code 17: the space a hot spare must offer, in bytes. */
#define QEVLIB2_RCS_SUB_HSTS_REQUIRED_SIZE_MASK           0xFFFFFFFFu

#define QEVLIB2_MAX_STATUS_ENTRIES  8

typedef struct _QEVLIB2_RAID_COMMAND_STATUS_ENTRY
{
    QEVLIB2_RAID_COMSTATUS_VAL StatusValue;
    U32 SubStatus;
} QEVLIB2_RAID_COMMAND_STATUS_ENTRY, *PTR_QEVLIB2_RAID_COMMAND_STATUS_ENTRY;

/* The refusals of one check run, in the order they were found. The caller
 * sets Size (entries are added only when it is at least the record's
 * size) and NumValidEntries 0. */
typedef struct _QEVLIB2_RAID_COMMAND_STATUS
{
    U32 Size;
    U32 NumValidEntries;            /* 0 to QEVLIB2_MAX_STATUS_ENTRIES */
    QEVLIB2_RAID_COMMAND_STATUS_ENTRY StatusArray[QEVLIB2_MAX_STATUS_ENTRIES];
} QEVLIB2_RAID_COMMAND_STATUS, *PTR_QEVLIB2_RAID_COMMAND_STATUS;

static_assert(sizeof(QEVLIB2_RAID_COMMAND_STATUS_ENTRY) == 8, "QEVLIB2_RAID_COMMAND_STATUS_ENTRY size");
static_assert(offsetof(QEVLIB2_RAID_COMMAND_STATUS_ENTRY, SubStatus) == 4, "command status entry SubStatus");
static_assert(sizeof(QEVLIB2_RAID_COMMAND_STATUS) == 72, "QEVLIB2_RAID_COMMAND_STATUS size");
static_assert(offsetof(QEVLIB2_RAID_COMMAND_STATUS, NumValidEntries) == 4, "command status NumValidEntries");
static_assert(offsetof(QEVLIB2_RAID_COMMAND_STATUS, StatusArray) == 8, "command status StatusArray");

/* Action data word of a volume created with protection information. */
#define QEVLIB2_VOLUME_FLAG_CREATE_PI  0x80000000u

/* A proposed volume. Zeroed fields mean FALSE or 0. Only PhysDiskHandle
 * (a device handle) of each PhysDisk element is used; the library chooses
 * the members' map itself. A RAID10 volume is asked for as RAID1E with
 * SimulatedRaid10. */
typedef struct _QEVLIB2_RAID_CREATE_REQUEST
{
    U32 Size;
    BOOLEAN CommitAction;           /* TRUE: create, stopping at the first refusal; FALSE: only check */
    QEVLIB2_RAID_VOLUME_TYPE VolumeType;
    U8  NumPhysDisks;               /* 1 to QEVLIB2_MAX_PHYS_DISKS */
    BOOLEAN StartBackgroundInit;
    BOOLEAN LowLevelInit;
    BOOLEAN MigrateData;            /* keep the first disk's data (RAID1 only) */
    U8  HotSparePool;               /* pool mask, bits 16-23 of the volume settings */
    BOOLEAN ProductIdSuffixEnable;
    BOOLEAN AutoConfigHotSwap;      /* FALSE disables auto-configuration of swapped drives */
    BOOLEAN WriteCachingEnable;
    BOOLEAN UseDefaultSettings;     /* TRUE: the four settings above, ResyncRate and
                                       DataScrubDuration are not sent */
    U16 DataScrubDuration;
    U8  ResyncRate;
    ZAM_UINT64 VolumeMaxLba;        /* byte address of the last 512-byte block; 0 for the largest */
    U32 StripeSize;
    U8  VolumeName[QEVLIB2_VOLUME_NAME_LENGTH];
    BOOLEAN SimulatedRaid10;
    BOOLEAN EnablePI;
    QEVLIB2_PHYS_DISK_ENTRY PhysDisk[QEVLIB2_MAX_PHYS_DISKS];
    QEVLIB2_RAID_COMMAND_STATUS CommandStatus;  /* the refusals; Size 72, NumValidEntries 0 */
} QEVLIB2_RAID_CREATE_REQUEST, *PTR_QEVLIB2_RAID_CREATE_REQUEST;

static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, CommitAction) == 4, "create request CommitAction");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, VolumeType) == 8, "create request VolumeType");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, NumPhysDisks) == 12, "create request NumPhysDisks");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, StartBackgroundInit) == 16, "create request StartBackgroundInit");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, HotSparePool) == 28, "create request HotSparePool");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, UseDefaultSettings) == 44, "create request UseDefaultSettings");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, DataScrubDuration) == 48, "create request DataScrubDuration");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, ResyncRate) == 50, "create request ResyncRate");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, VolumeMaxLba) == 52, "create request VolumeMaxLba");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, StripeSize) == 60, "create request StripeSize");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, VolumeName) == 64, "create request VolumeName");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, SimulatedRaid10) == 80, "create request SimulatedRaid10");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, EnablePI) == 84, "create request EnablePI");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, PhysDisk) == 88, "create request PhysDisk");
static_assert(offsetof(QEVLIB2_RAID_CREATE_REQUEST, CommandStatus) == 208, "create request CommandStatus");
static_assert(sizeof(QEVLIB2_RAID_CREATE_REQUEST) == 280, "QEVLIB2_RAID_CREATE_REQUEST size");
#endif

/* Checks a proposed volume and, with CommitAction TRUE and nothing
 * refused, creates it: on success *PtrRaidVolumeHandle is the new volume,
 * which the getters report at once. A refusal is
 * ZAM_STATUS_RAID_CREATE_FAILED (or the failing check's status) with the
 * reasons in the request's CommandStatus; ZAM_STATUS_RAID_ACTION_FAILED
 * means the firmware refused the creation (see QevLib2GetLastError).
 * NumPhysDisks 0 or above QEVLIB2_MAX_PHYS_DISKS is
 * ZAM_STATUS_ILLEGAL_REQUEST before any check. */
ZAM_STATUS QevLib2CreateRaidVolume(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                   PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                   PTR_QEVLIB2_RAID_CREATE_REQUEST PtrRaidCreateRequest);

/* ======================================================================== */

/* ========================================================================
 * Global hot spares.
 * ======================================================================== */

/* Checks a disk of the device list against the hot-spare rules for each
 * mirrored volume of its adapter, until one can use it, and with
 * CommitAction TRUE makes it a global hot spare of pool 0x01 (still listed
 * as a device). The record (may be null; Size 72, NumValidEntries 0)
 * receives the reasons of a refusal, once per volume judged: no volume
 * is ZAM_STATUS_RAID_CREATE_FAILED; only stripes, the hot-spare limit
 * reached or another adapter's volume ZAM_STATUS_FAILED; a refusal by a
 * rule that lets the later ones run ZAM_STATUS_RAID_CREATE_FAILED. */
ZAM_STATUS QevLib2CreateHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                                 PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus,
                                 BOOLEAN CommitAction);

/* ======================================================================== */

#endif /* QEVLIB2_H */
