/*
 * MPI 2.5 initiator messages: the SCSI IO request and reply that carry a
 * SCSI command to a device the host sees, and the SCSI status and sense
 * values keldru acts on. The RAID SCSI IO passthrough (mpi2_raid.h) uses
 * the same message layout.
 */
#ifndef MPI2_INIT_H
#define MPI2_INIT_H

#include "mpi2.h"

/* 96 bytes of message; the driver puts the data element at 96, which is
 * what SGLOffset0 (in 32-bit words) says. */
#define MPI2_SCSI_IO_REQUEST_MSG_LENGTH             (96)
#define MPI2_SCSI_IO_SGL_OFFSET_WORDS               (MPI2_SCSI_IO_REQUEST_MSG_LENGTH / 4)
#define MPI2_SCSI_IO_CDB_LENGTH                     (32)
#define MPI2_SCSI_IO_LUN_LENGTH                     (8)

/* IoFlags: the CDB length in its low bits. */
#define MPI2_SCSIIO_IOFLAGS_CDB_LENGTH_MASK         (0x003F)

/* Control: the data direction in bits 24-25. A command without data is
 * sent with NODATATRANSFER on a device and with READ on a RAID disk. */
#define MPI2_SCSIIO_CONTROL_DATADIRECTION_MASK      (0x03000000)
#define MPI2_SCSIIO_CONTROL_NODATATRANSFER          (0x00000000)
#define MPI2_SCSIIO_CONTROL_WRITE                   (0x01000000)
#define MPI2_SCSIIO_CONTROL_READ                    (0x02000000)

/* SCSI status (reply SCSIStatus). A command is retried on CHECK CONDITION
 * or a UNIT ATTENTION sense key. */
#define MPI2_SCSI_STATUS_GOOD                       (0x00)
#define MPI2_SCSI_STATUS_CHECK_CONDITION            (0x02)

/* Sense data: response code in byte 0 bits 0-6; the sense key is byte 2
 * bits 0-3 in the fixed formats, byte 1 bits 0-3 in the descriptor ones. */
#define MPI2_SCSI_SENSE_RESPONSE_CODE_MASK          (0x7F)
#define MPI2_SCSI_SENSE_FIXED_CURRENT               (0x70)
#define MPI2_SCSI_SENSE_FIXED_DEFERRED              (0x71)
#define MPI2_SCSI_SENSE_DESCRIPTOR_CURRENT          (0x72)
#define MPI2_SCSI_SENSE_DESCRIPTOR_DEFERRED         (0x73)
#define MPI2_SCSI_SENSE_KEY_MASK                    (0x0F)
#define MPI2_SCSI_SENSE_KEY_ILLEGAL_REQUEST         (0x05)
#define MPI2_SCSI_SENSE_KEY_UNIT_ATTENTION          (0x06)

#pragma pack(push, 1)

typedef struct _MPI2_SCSI_IO_REQUEST
{
    U16 DevHandle;                  /* 0 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved1;                  /* 4 */
    U8  Reserved2;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved3;                  /* 10 */
    U32 SenseBufferLowAddress;      /* 12; sense reaches the caller through the driver record */
    U16 Reserved4;                  /* 16 */
    U8  SenseBufferLength;          /* 18 */
    U8  Reserved5;                  /* 19 */
    U8  SGLOffset0;                 /* 20 */
    U8  Reserved6[3];               /* 21 */
    U32 Reserved7;                  /* 24 */
    U32 DataLength;                 /* 28 */
    U32 Reserved8;                  /* 32 */
    U16 IoFlags;                    /* 36 */
    U16 Reserved9;                  /* 38 */
    U32 Reserved10[3];              /* 40 */
    U8  LUN[MPI2_SCSI_IO_LUN_LENGTH];       /* 52 */
    U32 Control;                    /* 60 */
    U8  CDB[MPI2_SCSI_IO_CDB_LENGTH];       /* 64 */
    MPI2_IEEE_SGE_SIMPLE64 SGL;     /* 96 */
} MPI2_SCSI_IO_REQUEST, *PTR_MPI2_SCSI_IO_REQUEST;

MPI2_ASSERT_SIZE(MPI2_SCSI_IO_REQUEST, 112);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, DevHandle, 0);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, SenseBufferLowAddress, 12);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, SenseBufferLength, 18);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, SGLOffset0, 20);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, DataLength, 28);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, IoFlags, 36);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, LUN, 52);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, LUN[1], 53);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, Control, 60);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, CDB, 64);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REQUEST, SGL, MPI2_SCSI_IO_REQUEST_MSG_LENGTH);

/* 52 bytes. SCSIStatus is valid with IOC status SUCCESS, SCSI_DATA_OVERRUN
 * or SCSI_DATA_UNDERRUN; sense data travels in the driver's sense buffer. */
typedef struct _MPI2_SCSI_IO_REPLY
{
    U16 DevHandle;                  /* 0 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved1;                  /* 4 */
    U8  Reserved2;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved3;                  /* 10 */
    U8  SCSIStatus;                 /* 12 */
    U8  Reserved4;                  /* 13 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    U32 TransferCount;              /* 20 */
    U32 SenseCount;                 /* 24 */
    U32 Reserved5[6];               /* 28 */
} MPI2_SCSI_IO_REPLY, *PTR_MPI2_SCSI_IO_REPLY;

MPI2_ASSERT_SIZE(MPI2_SCSI_IO_REPLY, 52);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REPLY, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REPLY, SCSIStatus, 12);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_SCSI_IO_REPLY, IOCLogInfo, 16);

#pragma pack(pop)

#endif /* MPI2_INIT_H */
