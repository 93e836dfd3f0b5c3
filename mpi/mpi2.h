/*
 * MPI 2.5 message basics: version constants, function codes, IOC status
 * values, the request header and default reply that every message shares,
 * and the scatter-gather element forms the driver appends to a request.
 *
 * Every message is little-endian and used in host order. All structures are
 * packed and pinned by static assertions on their size and field offsets.
 * A field commented "own layout" sits where this system places it: keldru
 * and the simulated controller both take its place from these declarations.
 */
#ifndef MPI2_H
#define MPI2_H

#include "mpi2_type.h"

/* Message versions (IOC FACTS MsgVersion: major in the high byte). */
#define MPI2_VERSION_MAJOR_MASK             (0xFF00)
#define MPI2_VERSION_MINOR_MASK             (0x00FF)
#define MPI2_VERSION_02_00                  (0x0200)
#define MPI2_VERSION_02_05                  (0x0205)

/* Function codes (request and reply byte 3). */
#define MPI2_FUNCTION_SCSI_IO_REQUEST           (0x00)
#define MPI2_FUNCTION_IOC_FACTS                 (0x03)
#define MPI2_FUNCTION_CONFIG                    (0x04)
#define MPI2_FUNCTION_FW_UPLOAD                 (0x12)
#define MPI2_FUNCTION_RAID_ACTION               (0x15)
#define MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH  (0x16)
#define MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR  (0x18)
#define MPI2_FUNCTION_SATA_PASSTHROUGH          (0x1C)

/* IOC status (reply offset 14). Bit 15 says IOCLogInfo (offset 16) holds a
 * value; the status proper is the low 15 bits. */
#define MPI2_IOCSTATUS_MASK                     (0x7FFF)
#define MPI2_IOCSTATUS_FLAG_LOG_INFO_AVAILABLE  (0x8000)

#define MPI2_IOCSTATUS_SUCCESS                  (0x0000)
#define MPI2_IOCSTATUS_INVALID_FUNCTION         (0x0001)

/* Refusals of a request the firmware understood. keldru does not tell these
 * apart (it reports the value); they name the reasons this system's firmware
 * gives, one value per reason. */
#define MPI2_IOCSTATUS_INVALID_FIELD            (0x0002)
#define MPI2_IOCSTATUS_INVALID_STATE            (0x0003)
#define MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES   (0x0004)
#define MPI2_IOCSTATUS_INTERNAL_ERROR           (0x0005)

/* Configuration requests. INVALID_PAGE also ends every get-next walk. */
#define MPI2_IOCSTATUS_CONFIG_INVALID_ACTION    (0x0020)
#define MPI2_IOCSTATUS_CONFIG_INVALID_TYPE      (0x0021)
#define MPI2_IOCSTATUS_CONFIG_INVALID_PAGE      (0x0022)

/* SCSI IO and RAID SCSI IO passthrough. Overrun and underrun still carry a
 * valid SCSI status; DEVICE_NOT_THERE refuses a target that cannot take I/O. */
#define MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE    (0x0040)
#define MPI2_IOCSTATUS_SCSI_DATA_OVERRUN        (0x0044)
#define MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN       (0x0045)

#pragma pack(push, 1)

/* The first 12 bytes of every request. */
typedef struct _MPI2_REQUEST_HEADER
{
    U16 FunctionDependent1;         /* 0 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    U16 FunctionDependent2;         /* 4 */
    U8  FunctionDependent3;         /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved1;                  /* 10 */
} MPI2_REQUEST_HEADER, *PTR_MPI2_REQUEST_HEADER;

MPI2_ASSERT_SIZE(MPI2_REQUEST_HEADER, 12);
MPI2_ASSERT_OFFSET(MPI2_REQUEST_HEADER, ChainOffset, 2);
MPI2_ASSERT_OFFSET(MPI2_REQUEST_HEADER, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_REQUEST_HEADER, MsgFlags, 7);
MPI2_ASSERT_OFFSET(MPI2_REQUEST_HEADER, VP_ID, 8);
MPI2_ASSERT_OFFSET(MPI2_REQUEST_HEADER, VF_ID, 9);

/* The first 20 bytes of every reply: the transport reads IOCStatus and
 * IOCLogInfo from here whatever the function. */
typedef struct _MPI2_DEFAULT_REPLY
{
    U16 FunctionDependent1;         /* 0 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 FunctionDependent2;         /* 4 */
    U8  FunctionDependent3;         /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved1;                  /* 10 */
    U16 FunctionDependent5;         /* 12 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
} MPI2_DEFAULT_REPLY, *PTR_MPI2_DEFAULT_REPLY;

MPI2_ASSERT_SIZE(MPI2_DEFAULT_REPLY, 20);
MPI2_ASSERT_OFFSET(MPI2_DEFAULT_REPLY, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_DEFAULT_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_DEFAULT_REPLY, IOCLogInfo, 16);

/* A version as four bytes; Word reads Major.Minor.Unit.Dev from the most to
 * the least significant byte. */
typedef struct _MPI2_VERSION_STRUCT
{
    U8 Dev;                         /* 0, own layout */
    U8 Unit;                        /* 1, own layout */
    U8 Minor;                       /* 2, own layout */
    U8 Major;                       /* 3, own layout */
} MPI2_VERSION_STRUCT;

typedef union _MPI2_VERSION_UNION
{
    MPI2_VERSION_STRUCT Struct;
    U32                 Word;
} MPI2_VERSION_UNION;

MPI2_ASSERT_SIZE(MPI2_VERSION_UNION, 4);
MPI2_ASSERT_OFFSET(MPI2_VERSION_STRUCT, Dev, 0);
MPI2_ASSERT_OFFSET(MPI2_VERSION_STRUCT, Unit, 1);
MPI2_ASSERT_OFFSET(MPI2_VERSION_STRUCT, Minor, 2);
MPI2_ASSERT_OFFSET(MPI2_VERSION_STRUCT, Major, 3);

/*
 * Scatter-gather elements. keldru never fills them: the driver builds the
 * element for the caller's data buffer at the message's end (its offset is
 * the message length), so a message structure only reserves their room.
 * Configuration and RAID action requests take the 12-byte form; SCSI IO,
 * SATA passthrough and FW upload requests the 16-byte form.
 */
typedef struct _MPI2_SGE_SIMPLE64
{
    U32 FlagsLength;                /* 0 */
    U64 Address;                    /* 4 */
} MPI2_SGE_SIMPLE64, *PTR_MPI2_SGE_SIMPLE64;

MPI2_ASSERT_SIZE(MPI2_SGE_SIMPLE64, 12);

typedef struct _MPI2_IEEE_SGE_SIMPLE64
{
    U64 Address;                    /* 0 */
    U32 Length;                     /* 8 */
    U8  Flags;                      /* 12 */
    U8  Reserved1;                  /* 13 */
    U16 Reserved2;                  /* 14 */
} MPI2_IEEE_SGE_SIMPLE64, *PTR_MPI2_IEEE_SGE_SIMPLE64;

MPI2_ASSERT_SIZE(MPI2_IEEE_SGE_SIMPLE64, 16);

#pragma pack(pop)

#endif /* MPI2_H */
