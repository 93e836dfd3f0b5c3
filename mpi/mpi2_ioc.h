/*
 * MPI 2.5 IOC messages: IOC FACTS, the PORT FACTS reply kept in the
 * controller record, and FW UPLOAD with the layout of the BIOS image it
 * returns.
 */
#ifndef MPI2_IOC_H
#define MPI2_IOC_H

#include "mpi2.h"

/* IOCCapabilities bits. */
#define MPI2_IOCFACTS_CAPABILITY_INTEGRATED_RAID    (0x00001000)

/* ProductID: the product type in bits 12-15. */
#define MPI2_FW_HEADER_PID_TYPE_MASK                (0xF000)
#define MPI2_FW_HEADER_PID_TYPE_SAS                 (0x2000)

#pragma pack(push, 1)

/* IOC FACTS request: 12 bytes, nothing but the function code. */
typedef struct _MPI2_IOC_FACTS_REQUEST
{
    U16 Reserved1;                  /* 0 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved2;                  /* 4 */
    U8  Reserved3;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved4;                  /* 10 */
} MPI2_IOC_FACTS_REQUEST, *PTR_MPI2_IOC_FACTS_REQUEST;

MPI2_ASSERT_SIZE(MPI2_IOC_FACTS_REQUEST, 12);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REQUEST, Function, 3);

/* IOC FACTS reply: 68 bytes. The facts follow the 20-byte reply header. */
typedef struct _MPI2_IOC_FACTS_REPLY
{
    U16 Reserved1;                  /* 0 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved2;                  /* 4 */
    U8  Reserved3;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved4;                  /* 10 */
    U16 Reserved5;                  /* 12 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    U16 MsgVersion;                 /* 20, own layout */
    U8  IOCNumber;                  /* 22, own layout */
    U8  Reserved6;                  /* 23 */
    U32 IOCCapabilities;            /* 24, own layout */
    MPI2_VERSION_UNION FWVersion;   /* 28, own layout */
    U16 ProductID;                  /* 32, own layout */
    U16 RequestCredit;              /* 34, own layout */
    U16 MaxTargets;                 /* 36, own layout */
    U16 Reserved7;                  /* 38 */
    U32 Reserved8[7];               /* 40 */
} MPI2_IOC_FACTS_REPLY, *PTR_MPI2_IOC_FACTS_REPLY;

MPI2_ASSERT_SIZE(MPI2_IOC_FACTS_REPLY, 68);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, IOCLogInfo, 16);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, MsgVersion, 20);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, IOCNumber, 22);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, IOCCapabilities, 24);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, FWVersion, 28);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, ProductID, 32);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, RequestCredit, 34);
MPI2_ASSERT_OFFSET(MPI2_IOC_FACTS_REPLY, MaxTargets, 36);

/* PORT FACTS reply. keldru never asks for port facts; the controller record
 * keeps room for the reply and leaves it zero. */
typedef struct _MPI2_PORT_FACTS_REPLY
{
    U16 Reserved1;                  /* 0 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved2;                  /* 4 */
    U8  PortNumber;                 /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved3;                  /* 10 */
    U16 Reserved4;                  /* 12 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    U8  PortType;                   /* 20 */
    U8  Reserved5;                  /* 21 */
    U16 MaxPostedCmdBuffers;        /* 22 */
    U32 Reserved6[4];               /* 24 */
} MPI2_PORT_FACTS_REPLY, *PTR_MPI2_PORT_FACTS_REPLY;

MPI2_ASSERT_SIZE(MPI2_PORT_FACTS_REPLY, 40);
MPI2_ASSERT_OFFSET(MPI2_PORT_FACTS_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_PORT_FACTS_REPLY, IOCLogInfo, 16);

/* FW UPLOAD image types. */
#define MPI2_FW_UPLOAD_ITYPE_BIOS_FLASH             (0x02)

/* FW UPLOAD request (MPI 2.5 form): 32 bytes of message; the data-in element
 * for the image chunk follows. ImageSize 0 with no buffer asks for the size. */
#define MPI2_FW_UPLOAD_REQUEST_MSG_LENGTH           (32)

typedef struct _MPI2_FW_UPLOAD_REQUEST
{
    U8  ImageType;                  /* 0 */
    U8  Reserved1;                  /* 1 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved2;                  /* 4 */
    U8  Reserved3;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved4;                  /* 10 */
    U32 Reserved5;                  /* 12 */
    U32 Reserved6;                  /* 16 */
    U32 Reserved7;                  /* 20 */
    U32 ImageOffset;                /* 24 */
    U32 ImageSize;                  /* 28 */
    MPI2_IEEE_SGE_SIMPLE64 SGL;     /* 32 */
} MPI2_FW_UPLOAD_REQUEST, *PTR_MPI2_FW_UPLOAD_REQUEST;

MPI2_ASSERT_SIZE(MPI2_FW_UPLOAD_REQUEST, 48);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REQUEST, ImageType, 0);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REQUEST, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REQUEST, ImageOffset, 24);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REQUEST, ImageSize, 28);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REQUEST, SGL, MPI2_FW_UPLOAD_REQUEST_MSG_LENGTH);

/* FW UPLOAD reply: 24 bytes; ActualImageSize is the whole image's length. */
typedef struct _MPI2_FW_UPLOAD_REPLY
{
    U8  ImageType;                  /* 0 */
    U8  Reserved1;                  /* 1 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 Reserved2;                  /* 4 */
    U8  Reserved3;                  /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved4;                  /* 10 */
    U16 Reserved5;                  /* 12 */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    U32 ActualImageSize;            /* 20 */
} MPI2_FW_UPLOAD_REPLY, *PTR_MPI2_FW_UPLOAD_REPLY;

MPI2_ASSERT_SIZE(MPI2_FW_UPLOAD_REPLY, 24);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REPLY, IOCLogInfo, 16);
MPI2_ASSERT_OFFSET(MPI2_FW_UPLOAD_REPLY, ActualImageSize, 20);

/*
 * The BIOS image (image type BIOS_FLASH) is a PCI expansion ROM: a ROM header
 * with the 0xAA55 signature whose word at 0x18 locates the PCI data
 * structure. That structure is 24 bytes long up to revision 2 and 28 bytes
 * from revision 3; the two bytes right after it carry the low 16 bits of the
 * BIOS version, its CodeRevision the high 16 bits. Only code type 0 carries
 * the version. The structures are read at unaligned image offsets: copy
 * them out before use.
 */
#define MPI2_BIOS_IMAGE_SIGNATURE                   (0xAA55)
#define MPI2_BIOS_IMAGE_PCI_DATA_REVISION_SHORT     (2)
#define MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_SHORT       (24)
#define MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_LONG        (28)
#define MPI2_BIOS_IMAGE_CODE_TYPE_VERSIONED         (0x00)

typedef struct _MPI2_BIOS_IMAGE_ROM_HEADER
{
    U16 Signature;                  /* 0x00 */
    U8  InitializationSize;         /* 0x02, 512-byte units */
    U8  Reserved1[21];              /* 0x03 */
    U16 PciDataOffset;              /* 0x18 */
} MPI2_BIOS_IMAGE_ROM_HEADER, *PTR_MPI2_BIOS_IMAGE_ROM_HEADER;

MPI2_ASSERT_SIZE(MPI2_BIOS_IMAGE_ROM_HEADER, 26);
MPI2_ASSERT_OFFSET(MPI2_BIOS_IMAGE_ROM_HEADER, Signature, 0);
MPI2_ASSERT_OFFSET(MPI2_BIOS_IMAGE_ROM_HEADER, PciDataOffset, 0x18);

/* PCI data structure, "PCIR" signature first. */
typedef struct _MPI2_BIOS_IMAGE_PCI_DATA
{
    U8  Signature[4];               /* 0 */
    U16 VendorId;                   /* 4 */
    U16 DeviceId;                   /* 6 */
    U16 Reserved1;                  /* 8 */
    U16 StructureLength;            /* 10 */
    U8  StructureRevision;          /* 12 */
    U8  ClassCode[3];               /* 13 */
    U16 ImageLength;                /* 16, 512-byte units */
    U16 CodeRevision;               /* 18 */
    U8  CodeType;                   /* 20 */
    U8  Indicator;                  /* 21, bit 7: last image */
    U16 Reserved2;                  /* 22 */
    U32 Reserved3;                  /* 24, revision 3 and later only */
} MPI2_BIOS_IMAGE_PCI_DATA, *PTR_MPI2_BIOS_IMAGE_PCI_DATA;

MPI2_ASSERT_SIZE(MPI2_BIOS_IMAGE_PCI_DATA, MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_LONG);
MPI2_ASSERT_OFFSET(MPI2_BIOS_IMAGE_PCI_DATA, StructureRevision, 12);
MPI2_ASSERT_OFFSET(MPI2_BIOS_IMAGE_PCI_DATA, CodeRevision, 18);
MPI2_ASSERT_OFFSET(MPI2_BIOS_IMAGE_PCI_DATA, CodeType, 20);
MPI2_ASSERT_OFFSET(MPI2_BIOS_IMAGE_PCI_DATA, Reserved3, MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_SHORT);

#pragma pack(pop)

#endif /* MPI2_IOC_H */
