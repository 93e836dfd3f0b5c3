/*
 * The adapter driver's control-device interface: its control nodes, the
 * ioctl records and their request codes.
 *
 * This is the driver's ABI, not part of keldru: the controller library
 * sends these records and the simulated driver answers them, and neither
 * sees the other's code. It needs nothing but the MPI base types. Every
 * record is packed and pinned by static assertions on its size and on each
 * field offset.
 *
 * 32-bit and 64-bit layouts. DRIVER_IOC_INFO and DRIVER_BUS_TARGET_MAPPING
 * carry no addresses and are the same in both. DRIVER_MPI_COMMAND carries
 * four user-space buffer addresses: the product's 32-bit platform uses the
 * 32-bit layout (DRIVER_MPI_COMMAND32, 56 bytes); a process with 64-bit user
 * addresses uses the widened layout (DRIVER_MPI_COMMAND64, 72 bytes), whose
 * addresses are 64 bits wide. DRIVER_MPI_COMMAND names the layout of the
 * process being built. The request code encodes the record size, so the two
 * layouts have different codes and a driver tells them apart by the code.
 * In both layouts the header's RecordSize is the size of the record in its
 * own layout.
 */
#ifndef QEV_IOCTL_H
#define QEV_IOCTL_H

#include "mpi2_type.h"

/* The driver's control-device nodes. */
#define DRIVER_NODE_QEV2CTL_WD      "/dev/qev2ctl_wd"
#define DRIVER_NODE_QEV2CTL         "/dev/qev2ctl"
#define DRIVER_NODE_KUVRACTL        "/dev/kuvractl"
#define DRIVER_NODE_QEV3CTL         "/dev/qev3ctl"

/* Linux _IOWR: direction read|write (3) in bits 30-31, size in bits 16-29,
 * type in bits 8-15, number in bits 0-7. */
#define DRIVER_IOC_TYPE  'L'
#define DRIVER_IOWR(number, size) \
    ((U32)((3u << 30) | (((U32)(size) & 0x3FFFu) << 16) | \
           ((U32)DRIVER_IOC_TYPE << 8) | ((U32)(number) & 0xFFu)))
#define DRIVER_IOC_NUMBER(code)  ((U32)(code) & 0xFFu)
#define DRIVER_IOC_SIZE(code)    (((U32)(code) >> 16) & 0x3FFFu)
#define DRIVER_IOC_TYPEOF(code)  (((U32)(code) >> 8) & 0xFFu)
#define DRIVER_IOC_DIR(code)     (((U32)(code) >> 30) & 0x3u)

#define DRIVER_IOC_NUMBER_IOC_INFO            17
#define DRIVER_IOC_NUMBER_MPI_COMMAND         20
#define DRIVER_IOC_NUMBER_BUS_TARGET_MAPPING  31

#pragma pack(push, 1)

typedef struct _DRIVER_IOCTL_HEADER
{
    U32 AdapterNumber;              /* 0 */
    U32 PortNumber;                 /* 4 */
    U32 RecordSize;                 /* 8 */
} DRIVER_IOCTL_HEADER, *PTR_DRIVER_IOCTL_HEADER;

MPI2_ASSERT_SIZE(DRIVER_IOCTL_HEADER, 12);
MPI2_ASSERT_OFFSET(DRIVER_IOCTL_HEADER, AdapterNumber, 0);
MPI2_ASSERT_OFFSET(DRIVER_IOCTL_HEADER, PortNumber, 4);
MPI2_ASSERT_OFFSET(DRIVER_IOCTL_HEADER, RecordSize, 8);

/* PCI location word: device bits 0-4, function bits 5-7, bus bits 8-31. */
#define DRIVER_PCI_LOCATION(bus, device, function) \
    ((U32)(((U32)(bus) << 8) | (((U32)(function) & 0x7u) << 5) | ((U32)(device) & 0x1Fu)))
#define DRIVER_PCI_LOCATION_DEVICE(word)    ((U32)(word) & 0x1Fu)
#define DRIVER_PCI_LOCATION_FUNCTION(word)  (((U32)(word) >> 5) & 0x7u)
#define DRIVER_PCI_LOCATION_BUS(word)       ((U32)(word) >> 8)

#define DRIVER_VERSION_LENGTH 32

typedef struct _DRIVER_IOC_INFO
{
    DRIVER_IOCTL_HEADER Header;     /* 0 */
    U32 AdapterType;                /* 12 */
    U32 MpiPortNumber;              /* 16 */
    U32 PciDeviceId;                /* 20 */
    U32 PciDeviceHwRev;             /* 24 */
    U32 PciSubsystemDeviceId;       /* 28 */
    U32 PciSubsystemVendorId;       /* 32 */
    U32 NumDevicesAttached;         /* 36 */
    U32 MpiVersion;                 /* 40 */
    U32 FirmwareVersion;            /* 44: not read by the library */
    char DriverVersion[DRIVER_VERSION_LENGTH]; /* 48: NUL-terminated */
    U8  Reserved80;                 /* 80 */
    U8  HostScsiId;                 /* 81 */
    U16 Reserved82;                 /* 82 */
    U32 PciLocation;                /* 84 */
    U32 Reserved88;                 /* 88 */
} DRIVER_IOC_INFO, *PTR_DRIVER_IOC_INFO;

MPI2_ASSERT_SIZE(DRIVER_IOC_INFO, 92);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, AdapterType, 12);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, MpiPortNumber, 16);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, PciDeviceId, 20);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, PciDeviceHwRev, 24);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, PciSubsystemDeviceId, 28);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, PciSubsystemVendorId, 32);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, NumDevicesAttached, 36);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, MpiVersion, 40);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, FirmwareVersion, 44);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, DriverVersion, 48);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, HostScsiId, 81);
MPI2_ASSERT_OFFSET(DRIVER_IOC_INFO, PciLocation, 84);

/* 32-bit layout: 32-bit user addresses. The message starts at offset 52;
 * the record size counts one 32-bit word of it. */
typedef struct _DRIVER_MPI_COMMAND32
{
    DRIVER_IOCTL_HEADER Header;     /* 0 */
    U32 Timeout;                    /* 12 */
    U32 ReplyMessageAddress;        /* 16 */
    U32 ReplyDataAddress;           /* 20 */
    U32 RequestDataAddress;         /* 24 */
    U32 SenseAddress;               /* 28 */
    U32 ReplyMessageSize;           /* 32 */
    U32 ReplyDataSize;              /* 36 */
    U32 RequestDataSize;            /* 40 */
    U32 SenseSize;                  /* 44 */
    U32 SglOffsetWords;             /* 48 */
    U32 MpiRequest[1];              /* 52: the MPI request message */
} DRIVER_MPI_COMMAND32, *PTR_DRIVER_MPI_COMMAND32;

MPI2_ASSERT_SIZE(DRIVER_MPI_COMMAND32, 56);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, Timeout, 12);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, ReplyMessageAddress, 16);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, ReplyDataAddress, 20);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, RequestDataAddress, 24);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, SenseAddress, 28);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, ReplyMessageSize, 32);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, ReplyDataSize, 36);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, RequestDataSize, 40);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, SenseSize, 44);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, SglOffsetWords, 48);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND32, MpiRequest, 52);

/* Widened layout: 64-bit user addresses. Same fields in the same order;
 * the four addresses are 64 bits wide, so the message starts at offset 68. */
typedef struct _DRIVER_MPI_COMMAND64
{
    DRIVER_IOCTL_HEADER Header;     /* 0 */
    U32 Timeout;                    /* 12 */
    uint64_t ReplyMessageAddress;   /* 16 */
    uint64_t ReplyDataAddress;      /* 24 */
    uint64_t RequestDataAddress;    /* 32 */
    uint64_t SenseAddress;          /* 40 */
    U32 ReplyMessageSize;           /* 48 */
    U32 ReplyDataSize;              /* 52 */
    U32 RequestDataSize;            /* 56 */
    U32 SenseSize;                  /* 60 */
    U32 SglOffsetWords;             /* 64 */
    U32 MpiRequest[1];              /* 68: the MPI request message */
} DRIVER_MPI_COMMAND64, *PTR_DRIVER_MPI_COMMAND64;

MPI2_ASSERT_SIZE(DRIVER_MPI_COMMAND64, 72);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, Timeout, 12);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, ReplyMessageAddress, 16);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, ReplyDataAddress, 24);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, RequestDataAddress, 32);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, SenseAddress, 40);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, ReplyMessageSize, 48);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, ReplyDataSize, 52);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, RequestDataSize, 56);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, SenseSize, 60);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, SglOffsetWords, 64);
MPI2_ASSERT_OFFSET(DRIVER_MPI_COMMAND64, MpiRequest, 68);

typedef struct _DRIVER_BUS_TARGET_MAPPING
{
    DRIVER_IOCTL_HEADER Header;     /* 0 */
    U32 TargetId;                   /* 12 */
    U32 Bus;                        /* 16 */
    U16 DevHandle;                  /* 20 */
    U16 Reserved;                   /* 22 */
} DRIVER_BUS_TARGET_MAPPING, *PTR_DRIVER_BUS_TARGET_MAPPING;

MPI2_ASSERT_SIZE(DRIVER_BUS_TARGET_MAPPING, 24);
MPI2_ASSERT_OFFSET(DRIVER_BUS_TARGET_MAPPING, TargetId, 12);
MPI2_ASSERT_OFFSET(DRIVER_BUS_TARGET_MAPPING, Bus, 16);
MPI2_ASSERT_OFFSET(DRIVER_BUS_TARGET_MAPPING, DevHandle, 20);
MPI2_ASSERT_OFFSET(DRIVER_BUS_TARGET_MAPPING, Reserved, 22);

#pragma pack(pop)

/* The mapping query's "unknown" markers. */
#define DRIVER_MAPPING_UNKNOWN_BUS_TARGET  0xFFFFFFFFu
#define DRIVER_MAPPING_UNKNOWN_DEV_HANDLE  0xFFFFu

#define IOCTL_IOC_INFO \
    DRIVER_IOWR(DRIVER_IOC_NUMBER_IOC_INFO, sizeof(DRIVER_IOC_INFO))
#define IOCTL_MPI_COMMAND32 \
    DRIVER_IOWR(DRIVER_IOC_NUMBER_MPI_COMMAND, sizeof(DRIVER_MPI_COMMAND32))
#define IOCTL_MPI_COMMAND64 \
    DRIVER_IOWR(DRIVER_IOC_NUMBER_MPI_COMMAND, sizeof(DRIVER_MPI_COMMAND64))
#define IOCTL_BUS_TARGET_MAPPING \
    DRIVER_IOWR(DRIVER_IOC_NUMBER_BUS_TARGET_MAPPING, sizeof(DRIVER_BUS_TARGET_MAPPING))

static_assert(IOCTL_IOC_INFO == 0xC05C4C11u, "adapter-information request code");
static_assert(IOCTL_MPI_COMMAND32 == 0xC0384C14u, "MPI-command request code, 32-bit layout");
static_assert(IOCTL_MPI_COMMAND64 == 0xC0484C14u, "MPI-command request code, widened layout");
static_assert(IOCTL_BUS_TARGET_MAPPING == 0xC0184C1Fu, "mapping request code");

/* The layout of the process being built. */
#if UINTPTR_MAX == 0xFFFFFFFFu
typedef DRIVER_MPI_COMMAND32 DRIVER_MPI_COMMAND;
#define IOCTL_MPI_COMMAND IOCTL_MPI_COMMAND32
typedef U32 DRIVER_USER_ADDRESS;
#else
typedef DRIVER_MPI_COMMAND64 DRIVER_MPI_COMMAND;
#define IOCTL_MPI_COMMAND IOCTL_MPI_COMMAND64
typedef uint64_t DRIVER_USER_ADDRESS;
#endif
typedef DRIVER_MPI_COMMAND *PTR_DRIVER_MPI_COMMAND;

/* Bytes of the record before the MPI request message. */
#define DRIVER_MPI_COMMAND_MESSAGE_OFFSET  offsetof(DRIVER_MPI_COMMAND, MpiRequest)

#endif /* QEV_IOCTL_H */
