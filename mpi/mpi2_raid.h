/*
 * MPI 2.5 integrated-RAID messages: the RAID ACTION request and reply with
 * the action codes, action data words and action data structures, and the
 * RAID SCSI IO passthrough that reaches volume members and hot spares the
 * host does not see.
 */
#ifndef MPI2_RAID_H
#define MPI2_RAID_H

#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"

/* ------------------------------------------------------------------------
 * Action codes (request byte 0). Each action is addressed to a volume
 * (VolDevHandle), a physical disk (PhysDiskNum) or the adapter (both 0).
 * ------------------------------------------------------------------------ */
#define MPI2_RAID_ACTION_INDICATOR_STRUCT           (0x01)  /* volume */
#define MPI2_RAID_ACTION_CREATE_VOLUME              (0x02)  /* adapter */
#define MPI2_RAID_ACTION_DELETE_VOLUME              (0x03)  /* volume */
#define MPI2_RAID_ACTION_PHYSDISK_OFFLINE           (0x0A)  /* disk */
#define MPI2_RAID_ACTION_PHYSDISK_ONLINE            (0x0B)  /* disk */
#define MPI2_RAID_ACTION_FAIL_PHYSDISK              (0x0F)  /* disk */
#define MPI2_RAID_ACTION_ACTIVATE_VOLUME            (0x11)  /* volume */
#define MPI2_RAID_ACTION_CREATE_HOT_SPARE           (0x1D)  /* adapter */
#define MPI2_RAID_ACTION_DELETE_HOT_SPARE           (0x1E)  /* disk */
#define MPI2_RAID_ACTION_START_RAID_FUNCTION        (0x21)  /* volume */
#define MPI2_RAID_ACTION_STOP_RAID_FUNCTION         (0x22)  /* volume */
#define MPI2_RAID_ACTION_COMPATIBILITY_CHECK        (0x23)  /* adapter */
#define MPI2_RAID_ACTION_PRODUCT_SPECIFIC           (0x81)  /* adapter */

/* Action data words. DELETE_VOLUME: whether LBA 0 of the members is
 * cleared. CREATE_VOLUME: CREATE_PI asks for a volume with protection
 * information, else 0. */
#define MPI2_RAID_ACTION_ADATA_KEEP_LBA0            (0x00000000)
#define MPI2_RAID_ACTION_ADATA_ZERO_LBA0            (0x00000001)
#define MPI2_RAID_ACTION_ADATA_CREATE_PI            (0x80000000)

/* START_RAID_FUNCTION: RAIDFunction and its Flags. */
#define MPI2_RAID_ACTION_START_BACKGROUND_INIT      (0x00)
#define MPI2_RAID_ACTION_START_ONLINE_CAP_EXPANSION (0x01)
#define MPI2_RAID_ACTION_START_CONSISTENCY_CHECK    (0x02)

#define MPI2_RAID_ACTION_START_NEW                  (0x00)
#define MPI2_RAID_ACTION_START_RESUME               (0x01)

#pragma pack(push, 1)

/* CREATE_HOT_SPARE data word: pool in bits 0-7, the disk's device handle
 * in bits 16-31. */
typedef struct _MPI2_RAID_ACTION_HOT_SPARE
{
    U8  HotSparePool;               /* 0 */
    U8  Reserved1;                  /* 1 */
    U16 DevHandle;                  /* 2 */
} MPI2_RAID_ACTION_HOT_SPARE, *PTR_MPI2_RAID_ACTION_HOT_SPARE;

MPI2_ASSERT_SIZE(MPI2_RAID_ACTION_HOT_SPARE, 4);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_HOT_SPARE, HotSparePool, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_HOT_SPARE, Reserved1, 1);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_HOT_SPARE, DevHandle, 2);

/* START_RAID_FUNCTION data word: RAIDFunction in bits 0-7, Flags in bits
 * 8-15. (The _DATA suffix keeps the type apart from the action code of the
 * same name.) */
typedef struct _MPI2_RAID_ACTION_START_RAID_FUNCTION
{
    U8  RAIDFunction;               /* 0 */
    U8  Flags;                      /* 1 */
    U16 Reserved1;                  /* 2 */
} MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA, *PTR_MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA;

MPI2_ASSERT_SIZE(MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA, 4);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA, RAIDFunction, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA, Flags, 1);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA, Reserved1, 2);

/* The 32-bit action data word of a request. */
typedef union _MPI2_RAID_ACTION_DATA
{
    U32 Word;
    MPI2_RAID_ACTION_HOT_SPARE HotSpare;
    MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA StartRaidFunction;
} MPI2_RAID_ACTION_DATA, *PTR_MPI2_RAID_ACTION_DATA;

MPI2_ASSERT_SIZE(MPI2_RAID_ACTION_DATA, 4);

/* ------------------------------------------------------------------------
 * RAID ACTION request and reply
 * ------------------------------------------------------------------------ */

/* 20 bytes of message; the driver puts the action data's element at 20. */
#define MPI2_RAID_ACTION_REQUEST_MSG_LENGTH         (20)

typedef struct _MPI2_RAID_ACTION_REQUEST
{
    U8  Action;                     /* 0 */
    U8  Reserved1;                  /* 1 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    U16 VolDevHandle;               /* 4 */
    U8  PhysDiskNum;                /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved2;                  /* 10 */
    U32 Reserved3;                  /* 12 */
    MPI2_RAID_ACTION_DATA ActionDataWord;   /* 16 */
    MPI2_SGE_SIMPLE64 ActionDataSGE;        /* 20 */
} MPI2_RAID_ACTION_REQUEST, *PTR_MPI2_RAID_ACTION_REQUEST;

MPI2_ASSERT_SIZE(MPI2_RAID_ACTION_REQUEST, 32);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, Action, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, Reserved1, 1);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, ChainOffset, 2);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, VolDevHandle, 4);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, PhysDiskNum, 6);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, MsgFlags, 7);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, VP_ID, 8);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, VF_ID, 9);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, Reserved2, 10);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, Reserved3, 12);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, ActionDataWord, 16);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REQUEST, ActionDataSGE, MPI2_RAID_ACTION_REQUEST_MSG_LENGTH);

/* INDICATOR_STRUCT reply data: progress of the volume's running background
 * operation, in blocks. */
typedef struct _MPI2_RAID_VOL_INDICATOR
{
    U64 TotalBlocks;                /* 0, own layout */
    U64 BlocksRemaining;            /* 8, own layout */
    U32 Flags;                      /* 16, own layout */
    U32 ElapsedSeconds;             /* 20, own layout */
} MPI2_RAID_VOL_INDICATOR, *PTR_MPI2_RAID_VOL_INDICATOR;

MPI2_ASSERT_SIZE(MPI2_RAID_VOL_INDICATOR, 24);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOL_INDICATOR, TotalBlocks, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOL_INDICATOR, BlocksRemaining, 8);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOL_INDICATOR, Flags, 16);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOL_INDICATOR, ElapsedSeconds, 20);

/* COMPATIBILITY_CHECK reply data. */
#define MPI2_RAID_COMPAT_STATE_COMPATIBLE           (0x00)
#define MPI2_RAID_COMPAT_STATE_NOT_COMPATIBLE       (0x01)

#define MPI2_RAID_COMPAT_GENATTRIB_PROTOCOL_MASK    (0x00000003)
#define MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL    (0x00000001)
#define MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL     (0x00000002)
#define MPI2_RAID_COMPAT_GENATTRIB_MEDIA_MASK       (0x0000000C)
#define MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK        (0x00000004)
#define MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE (0x00000008)
#define MPI2_RAID_COMPAT_GENATTRIB_4K_SECTOR        (0x00000010)

#define MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED     (0x00000001)
#define MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED       (0x00000002)

typedef struct _MPI2_RAID_COMPATIBILITY_RESULT_STRUCT
{
    U8  State;                      /* 0 */
    U8  Reserved1[3];               /* 1 */
    U32 GenericAttributes;          /* 4 */
    U32 OEMSpecificAttributes;      /* 8 */
    U32 Reserved2[3];               /* 12 */
} MPI2_RAID_COMPATIBILITY_RESULT_STRUCT, *PTR_MPI2_RAID_COMPATIBILITY_RESULT_STRUCT;

MPI2_ASSERT_SIZE(MPI2_RAID_COMPATIBILITY_RESULT_STRUCT, 24);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_RESULT_STRUCT, State, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_RESULT_STRUCT, GenericAttributes, 4);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_RESULT_STRUCT, OEMSpecificAttributes, 8);

/* The 24 bytes of reply data, read according to the action that was sent:
 * INDICATOR_STRUCT, CREATE_VOLUME (the new volume's handle),
 * CREATE_HOT_SPARE (the new disk's number), COMPATIBILITY_CHECK. */
typedef union _MPI2_RAID_ACTION_REPLY_DATA
{
    U32 Word[6];
    MPI2_RAID_VOL_INDICATOR RaidVolumeIndicator;
    U16 VolDevHandle;
    U8  PhysDiskNum;
    MPI2_RAID_COMPATIBILITY_RESULT_STRUCT RaidCompatibilityResult;
} MPI2_RAID_ACTION_REPLY_DATA, *PTR_MPI2_RAID_ACTION_REPLY_DATA;

MPI2_ASSERT_SIZE(MPI2_RAID_ACTION_REPLY_DATA, 24);

/* 44 bytes. */
typedef struct _MPI2_RAID_ACTION_REPLY
{
    U8  Action;                     /* 0 */
    U8  Reserved1;                  /* 1 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 VolDevHandle;               /* 4 */
    U8  PhysDiskNum;                /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved2;                  /* 10 */
    U16 Reserved3;                  /* 12 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    MPI2_RAID_ACTION_REPLY_DATA ActionData; /* 20 */
} MPI2_RAID_ACTION_REPLY, *PTR_MPI2_RAID_ACTION_REPLY;

MPI2_ASSERT_SIZE(MPI2_RAID_ACTION_REPLY, 44);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REPLY, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REPLY, IOCLogInfo, 16);
MPI2_ASSERT_OFFSET(MPI2_RAID_ACTION_REPLY, ActionData, 20);

/* ------------------------------------------------------------------------
 * Action data sent with a request (data out)
 * ------------------------------------------------------------------------ */

/* COMPATIBILITY_CHECK: the source (disk or volume) and a candidate disk, or
 * the source alone with REPORT_SOURCE_INFO. */
#define MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG    (0x00000001)
#define MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG      (0x00000002)

typedef struct _MPI2_RAID_COMPATIBILITY_INPUT_STRUCT
{
    U16 SourceDevHandle;            /* 0 */
    U16 CandidateDevHandle;         /* 2 */
    U32 Flags;                      /* 4 */
    U32 Reserved1;                  /* 8 */
    U32 Reserved2;                  /* 12 */
} MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, *PTR_MPI2_RAID_COMPATIBILITY_INPUT_STRUCT;

MPI2_ASSERT_SIZE(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, 16);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, SourceDevHandle, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, CandidateDevHandle, 2);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, Flags, 4);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, Reserved1, 8);
MPI2_ASSERT_OFFSET(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT, Reserved2, 12);

/* CREATE_VOLUME: the volume-creation structure, NumPhysDisks elements of
 * PhysDisk in member order. VolumeType takes MPI2_RAID_VOL_TYPE_ values;
 * VolumeSettings is ignored with DEFAULT_SETTINGS; VolumeMaxLBA 0 asks for
 * the largest volume the disks allow. */
#define MPI2_RAID_VOL_CREATION_MIGRATE_DATA         (0x00000001)
#define MPI2_RAID_VOL_CREATION_LOW_LEVEL_INIT       (0x00000002)
#define MPI2_RAID_VOL_CREATION_BACKGROUND_INIT      (0x00000004)
#define MPI2_RAID_VOL_CREATION_DEFAULT_SETTINGS     (0x80000000)

#define MPI2_RAID_VOLUME_CREATION_NAME_LENGTH       (16)
#define MPI2_RAID_VOLUME_CREATION_PHYSDISK_STRIDE   (4)

typedef struct _MPI2_RAID_VOLUME_PHYSDISK
{
    U8  RAIDSetNum;                 /* 0 */
    U8  PhysDiskMap;                /* 1 */
    U16 PhysDiskDevHandle;          /* 2 */
} MPI2_RAID_VOLUME_PHYSDISK, *PTR_MPI2_RAID_VOLUME_PHYSDISK;

MPI2_ASSERT_SIZE(MPI2_RAID_VOLUME_PHYSDISK, MPI2_RAID_VOLUME_CREATION_PHYSDISK_STRIDE);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_PHYSDISK, RAIDSetNum, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_PHYSDISK, PhysDiskMap, 1);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_PHYSDISK, PhysDiskDevHandle, 2);

typedef struct _MPI2_RAID_VOLUME_CREATION_STRUCT
{
    U8  NumPhysDisks;               /* 0 */
    U8  VolumeType;                 /* 1 */
    U16 Reserved1;                  /* 2 */
    U32 VolumeCreationFlags;        /* 4 */
    MPI2_RAIDVOL0_SETTINGS VolumeSettings;  /* 8 */
    U8  Reserved2;                  /* 12 */
    U8  ResyncRate;                 /* 13 */
    U16 DataScrubDuration;          /* 14 */
    U64 VolumeMaxLBA;               /* 16 */
    U32 StripeSize;                 /* 24 */
    U8  Name[MPI2_RAID_VOLUME_CREATION_NAME_LENGTH];    /* 28 */
    MPI2_RAID_VOLUME_PHYSDISK PhysDisk[1];  /* 44 */
} MPI2_RAID_VOLUME_CREATION_STRUCT, *PTR_MPI2_RAID_VOLUME_CREATION_STRUCT;

#define MPI2_RAID_VOLUME_CREATION_LENGTH(n) \
    (offsetof(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk) + \
     (n) * MPI2_RAID_VOLUME_CREATION_PHYSDISK_STRIDE)

MPI2_ASSERT_SIZE(MPI2_RAID_VOLUME_CREATION_STRUCT, 48);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, NumPhysDisks, 0);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, VolumeType, 1);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, Reserved1, 2);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, VolumeCreationFlags, 4);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, VolumeSettings, 8);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, VolumeSettings.HotSparePool, 10);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, Reserved2, 12);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, ResyncRate, 13);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, DataScrubDuration, 14);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, VolumeMaxLBA, 16);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, StripeSize, 24);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, Name, 28);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk, 44);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk[0].PhysDiskMap, 45);
MPI2_ASSERT_OFFSET(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk[0].PhysDiskDevHandle, 46);
static_assert(MPI2_RAID_VOLUME_CREATION_LENGTH(1) == sizeof(MPI2_RAID_VOLUME_CREATION_STRUCT),
              "volume-creation structure length counts its members");

/* ------------------------------------------------------------------------
 * RAID SCSI IO passthrough (function RAID_SCSI_IO_PASSTHROUGH): a SCSI
 * command to a volume member or hot spare by its device handle. Request and
 * reply have the SCSI IO layout; the request carries no LUN, and its
 * Control gives READ or WRITE even without data. The reply carries the
 * function code back, and keldru takes its SCSIStatus only then.
 * ------------------------------------------------------------------------ */
#define MPI2_RAID_SCSI_IO_REQUEST_MSG_LENGTH        MPI2_SCSI_IO_REQUEST_MSG_LENGTH

typedef MPI2_SCSI_IO_REQUEST MPI2_RAID_SCSI_IO_REQUEST, *PTR_MPI2_RAID_SCSI_IO_REQUEST;
typedef MPI2_SCSI_IO_REPLY   MPI2_RAID_SCSI_IO_REPLY, *PTR_MPI2_RAID_SCSI_IO_REPLY;

#pragma pack(pop)

#endif /* MPI2_RAID_H */
