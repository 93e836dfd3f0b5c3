/*
 * MPI 2.5 SAS messages: SATA passthrough, which hands an ATA command FIS to
 * a SATA disk, and the SCSI enclosure processor (SEP) request that reads
 * and writes a slot's status.
 */
#ifndef MPI2_SAS_H
#define MPI2_SAS_H

#include "mpi2.h"

/* ------------------------------------------------------------------------
 * SATA passthrough
 * ------------------------------------------------------------------------ */

/* 48 bytes of message; the driver puts the data element at 48. */
#define MPI2_SATA_PASSTHROUGH_REQUEST_MSG_LENGTH    (48)
/* Sizes the FIS array in both the request and the reply. In the request it also fixes where the
   SGL lands: 28 + 20 = 48, the message length above, so changing it alone trips the offset checks. */
#define MPI2_SATA_PASSTHROUGH_FIS_LENGTH            (20)

/* PassthroughFlags: the protocol, and the data direction or UNSPECIFIED_VU
 * when the direction is not known. */
#define MPI2_SATA_PT_REQ_PT_FLAGS_EXECUTE_DIAG      (0x0100)
/* The protocol and direction values are separate bits meant to be ORed into one 16-bit word. An
   IDENTIFY DEVICE, which is a PIO command that reads data, combines 0x0010 and 0x0001 into 0x0011. */
#define MPI2_SATA_PT_REQ_PT_FLAGS_DMA               (0x0020)
#define MPI2_SATA_PT_REQ_PT_FLAGS_PIO               (0x0010)
#define MPI2_SATA_PT_REQ_PT_FLAGS_UNSPECIFIED_VU    (0x0004)
#define MPI2_SATA_PT_REQ_PT_FLAGS_WRITE             (0x0002)
#define MPI2_SATA_PT_REQ_PT_FLAGS_READ              (0x0001)

/* Command FIS: byte 0 the FIS type, byte 1 bit 7 marks a command, byte 2
 * the ATA command. */
#define MPI2_SATA_FIS_TYPE_REGISTER_H2D             (0x27)
/* In the Serial ATA register FIS this bit tells the device to act on the command register. With it
   clear, the same FIS is taken as an update of the device control register. */
#define MPI2_SATA_FIS_FLAG_COMMAND                  (0x80)
/* The ATA standard has this command return one 512-byte block, so it needs a data-in buffer. */
#define MPI2_ATA_COMMAND_IDENTIFY_DEVICE            (0xEC)

#pragma pack(push, 1)

/* The message proper ends at byte 48. The one data element behind it is part of sizeof but not of
   the message length, so the two values are not interchangeable. */
typedef struct _MPI2_SATA_PASSTHROUGH_REQUEST
{
    U16 DevHandle;                  /* 0 */
    U8  ChainOffset;                /* 2 */
    /* Stays at byte 3 in the requests and replies here, so a message can be identified before its
       full type is known. */
    U8  Function;                   /* 3 */
    U16 PassthroughFlags;           /* 4 */
    U8  Reserved1;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved2;                  /* 10 */
    U32 Reserved3;                  /* 12 */
    U32 Reserved4;                  /* 16 */
    U32 Reserved5;                  /* 20 */
    U32 DataLength;                 /* 24 */
    /* Holds exactly one 20-byte FIS. The FIS arrays of QEVLIB2_SATA_PASSTHRU are 160 bytes long,
       so a copy must be bounded by this field's size; a longer one would run into the SGL. */
    U8  CommandFIS[MPI2_SATA_PASSTHROUGH_FIS_LENGTH];   /* 28 */
    /* An IEEE-format element of 16 bytes, unlike the 12-byte MPI2_SGE_SIMPLE64 that ends a RAID
       ACTION request. The two formats can't be swapped. */
    MPI2_IEEE_SGE_SIMPLE64 SGL;     /* 48 */
} MPI2_SATA_PASSTHROUGH_REQUEST, *PTR_MPI2_SATA_PASSTHROUGH_REQUEST;

/* 48 message bytes plus the 16-byte element. */
MPI2_ASSERT_SIZE(MPI2_SATA_PASSTHROUGH_REQUEST, 64);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REQUEST, DevHandle, 0);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REQUEST, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REQUEST, PassthroughFlags, 4);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REQUEST, DataLength, 24);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REQUEST, CommandFIS, 28);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REQUEST, SGL, MPI2_SATA_PASSTHROUGH_REQUEST_MSG_LENGTH);

/* 48 bytes: the device-to-host FIS, the status control registers and the
 * bytes transferred. */
typedef struct _MPI2_SATA_PASSTHROUGH_REPLY
{
    U16 DevHandle;                  /* 0 */
    /* Takes the byte that holds ChainOffset in the request; the other fields up to byte 11 keep
       their request positions. */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 PassthroughFlags;           /* 4 */
    U8  Reserved1;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved2;                  /* 10 */
    U8  Reserved3;                  /* 12 */
    /* This byte and IOCStatus occupy what is the upper part of Reserved3 in the request, so a
       reply must not be read through the request type. */
    U8  SASStatus;                  /* 13 */
    /* The word can carry a log-info bit beside the status code. Mask that bit off before comparing
       with a status value, as QEVLIB2_IOC_STATUS expects. */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    /* Runs from byte 20 to 39, which puts the control registers at 40. */
    U8  StatusFIS[MPI2_SATA_PASSTHROUGH_FIS_LENGTH];    /* 20 */
    U32 StatusControlRegisters;     /* 40 */
    U32 TransferCount;              /* 44 */
} MPI2_SATA_PASSTHROUGH_REPLY, *PTR_MPI2_SATA_PASSTHROUGH_REPLY;

MPI2_ASSERT_SIZE(MPI2_SATA_PASSTHROUGH_REPLY, 48);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REPLY, SASStatus, 13);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REPLY, IOCLogInfo, 16);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REPLY, StatusFIS, 20);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REPLY, StatusControlRegisters, 40);
MPI2_ASSERT_OFFSET(MPI2_SATA_PASSTHROUGH_REPLY, TransferCount, 44);

#pragma pack(pop)

/* ------------------------------------------------------------------------
 * SCSI enclosure processor
 * ------------------------------------------------------------------------ */

#define MPI2_SEP_REQ_ACTION_WRITE_STATUS            (0x00)
/* Write is action 0, so a zero-filled request means a write addressed by DevHandle. A read has to
   set this value explicitly. */
#define MPI2_SEP_REQ_ACTION_READ_STATUS             (0x01)

/* Flags: the slot is named by DevHandle, or by EnclosureHandle and Slot. */
#define MPI2_SEP_REQ_FLAGS_DEVHANDLE_ADDRESS        (0x00)
/* Selects which address fields count: with this bit set Slot and EnclosureHandle name the slot,
   with it clear DevHandle does. */
#define MPI2_SEP_REQ_FLAGS_ENCLOSURE_SLOT_ADDRESS   (0x01)

/* SlotStatus request bits of a write. A read reports the slot's status;
 * the identify request shows there while the locate indicator is on. */
#define MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST    (0x00020000)

#pragma pack(push, 1)

/* Has no SGL, since the slot status travels inside the message in both directions. The whole
   message is therefore these 32 bytes. */
typedef struct _MPI2_SEP_REQUEST
{
    U16 DevHandle;                  /* 0 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    U8  Action;                     /* 4 */
    U8  Flags;                      /* 5 */
    U8  Reserved1;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved2;                  /* 10 */
    /* At byte 12 here but at byte 20 in the reply. Reading a reply through this type would return
       its Reserved3 and IOCStatus as slot status. */
    U32 SlotStatus;                 /* 12 */
    U32 Reserved3;                  /* 16 */
    U32 Reserved4;                  /* 20 */
    U32 Reserved5;                  /* 24 */
    U16 Slot;                       /* 28 */
    U16 EnclosureHandle;            /* 30 */
} MPI2_SEP_REQUEST, *PTR_MPI2_SEP_REQUEST;

MPI2_ASSERT_SIZE(MPI2_SEP_REQUEST, 32);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, DevHandle, 0);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, ChainOffset, 2);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Action, 4);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Flags, 5);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Reserved1, 6);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, MsgFlags, 7);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, VP_ID, 8);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, VF_ID, 9);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Reserved2, 10);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, SlotStatus, 12);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Reserved3, 16);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Reserved4, 20);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Reserved5, 24);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, Slot, 28);
MPI2_ASSERT_OFFSET(MPI2_SEP_REQUEST, EnclosureHandle, 30);

/* 32 bytes; a read's SlotStatus at 20. */
typedef struct _MPI2_SEP_REPLY
{
    U16 DevHandle;                  /* 0 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U8  Action;                     /* 4 */
    U8  Flags;                      /* 5 */
    U8  Reserved1;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved2;                  /* 10 */
    U16 Reserved3;                  /* 12 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    /* The 32-bit status word follows IOCLogInfo, eight bytes later than in the request. Check
       IOCStatus before relying on it. */
    U32 SlotStatus;                 /* 20 */
    U32 Reserved4;                  /* 24 */
    U16 Slot;                       /* 28, own layout: the request's slot */
    U16 EnclosureHandle;            /* 30, own layout: the request's enclosure */
} MPI2_SEP_REPLY, *PTR_MPI2_SEP_REPLY;

/* Request and reply are both 32 bytes, so size can't tell them apart; the checks below pin the
   offsets where they differ. */
MPI2_ASSERT_SIZE(MPI2_SEP_REPLY, 32);
MPI2_ASSERT_OFFSET(MPI2_SEP_REPLY, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_SEP_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_SEP_REPLY, IOCLogInfo, 16);
MPI2_ASSERT_OFFSET(MPI2_SEP_REPLY, SlotStatus, 20);
MPI2_ASSERT_OFFSET(MPI2_SEP_REPLY, Slot, 28);
MPI2_ASSERT_OFFSET(MPI2_SEP_REPLY, EnclosureHandle, 30);

#pragma pack(pop)

#endif /* MPI2_SAS_H */
