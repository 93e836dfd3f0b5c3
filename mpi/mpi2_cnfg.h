/*
 * MPI 2.5 configuration access: the CONFIG request and reply, the page
 * headers, page types, actions and page-address forms, and every
 * configuration page this system reads or writes.
 *
 * A page read back from the firmware starts with its own header: the 4-byte
 * MPI2_CONFIG_PAGE_HEADER, or for page type EXTENDED the 8-byte
 * MPI2_CONFIG_EXTENDED_PAGE_HEADER; every offset below includes it.
 * Pages whose length depends on their contents end in a one-element array;
 * the _STRIDE constant is the element size and the _LENGTH(n) macro the
 * byte length of the page with n elements (the structure's size is the
 * length with one element). Page lengths are whole 32-bit words.
 */
#ifndef MPI2_CNFG_H
#define MPI2_CNFG_H

#include "mpi2.h"

/* Page types (header byte 3). */
#define MPI2_CONFIG_PAGETYPE_IO_UNIT                (0x00)
/* These values go into Header.PageType of the CONFIG request. The type alone does not pick a page:
   the header's PageNumber picks the page within the type, and PageAddress picks the object
   (volume, disk, device) for pages that exist once per object. */
#define MPI2_CONFIG_PAGETYPE_IOC                    (0x01)
#define MPI2_CONFIG_PAGETYPE_BIOS                   (0x02)
#define MPI2_CONFIG_PAGETYPE_RAID_VOLUME            (0x08)
#define MPI2_CONFIG_PAGETYPE_MANUFACTURING          (0x09)
#define MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK          (0x0A)
/* Not a page family of its own but an escape value: the real type is then in ExtPageType and the
   length in the 16-bit ExtPageLength. The 8-bit PageLength reaches 255 words, or 1020 bytes. A log
   page of 20 entries (980 bytes) would still fit, one of 21 entries (1028 bytes, 257 words) would
   not. */
#define MPI2_CONFIG_PAGETYPE_EXTENDED               (0x0F)

/* Extended page types, used with page type EXTENDED only. */
#define MPI2_CONFIG_EXTPAGETYPE_SAS_IO_UNIT         (0x10)
/* These values go into ExtPageType, while Header.PageType holds EXTENDED. They start at 0x10,
   above the plain page types, so a value from one list cannot be mistaken for a value from the
   other. */
#define MPI2_CONFIG_EXTPAGETYPE_SAS_DEVICE          (0x12)
#define MPI2_CONFIG_EXTPAGETYPE_SAS_PHY             (0x13)
#define MPI2_CONFIG_EXTPAGETYPE_LOG                 (0x14)
#define MPI2_CONFIG_EXTPAGETYPE_ENCLOSURE           (0x15)
#define MPI2_CONFIG_EXTPAGETYPE_RAID_CONFIG         (0x16)

/* CONFIG actions. */
#define MPI2_CONFIG_ACTION_PAGE_HEADER              (0x00)
/* PAGE_HEADER comes first in an access, because its reply gives the length from which the page
   buffer is sized. The reads that follow name different copies of a page: current, default and
   NVRAM. A value read from one copy does not prove what the others hold. */
#define MPI2_CONFIG_ACTION_PAGE_READ_CURRENT        (0x01)
#define MPI2_CONFIG_ACTION_PAGE_WRITE_CURRENT       (0x02)
#define MPI2_CONFIG_ACTION_PAGE_DEFAULT             (0x03)
#define MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM         (0x04)
#define MPI2_CONFIG_ACTION_PAGE_READ_DEFAULT        (0x05)
#define MPI2_CONFIG_ACTION_PAGE_READ_NVRAM          (0x06)

/*
 * Page addresses: the form in bits 28-31, the object below. A get-next form
 * carries the previous object's handle or number and yields the next one in
 * ascending order; it starts from all ones (0xFFFF for handles, 0xFF for
 * physical disk numbers), and IOC status CONFIG_INVALID_PAGE ends it.
 */
#define MPI2_PGAD_FORM_MASK                         (0xF0000000)

/* Get-next is form 0, so the address is just the previous handle. A walk starts with 0x0000FFFF;
   if the page returned has DevHandle 0x0123, the next request carries 0x00000123. Reading that
   same volume directly takes 0x10000123. */
#define MPI2_RAID_VOLUME_PGAD_FORM_GET_NEXT_HANDLE  (0x00000000)
#define MPI2_RAID_VOLUME_PGAD_FORM_HANDLE           (0x10000000)
#define MPI2_RAID_VOLUME_PGAD_HANDLE_MASK           (0x0000FFFF)

/* A physical disk can be addressed by its 8-bit number or by its 16-bit device handle, and the two
   are not interchangeable. Disk number 5 is 0x10000005, while the disk with handle 0x0011 is
   0x20000011. The walk goes by number, so it starts from 0x000000FF and not from 0x0000FFFF. */
#define MPI2_PHYSDISK_PGAD_FORM_GET_NEXT_PHYSDISKNUM (0x00000000)
#define MPI2_PHYSDISK_PGAD_FORM_PHYSDISKNUM         (0x10000000)
#define MPI2_PHYSDISK_PGAD_FORM_DEVHANDLE           (0x20000000)
#define MPI2_PHYSDISK_PGAD_PHYSDISKNUM_MASK         (0x000000FF)
#define MPI2_PHYSDISK_PGAD_DEVHANDLE_MASK           (0x0000FFFF)

/* This form has no object mask beside it: the form itself names the configuration wanted, so there
   is no handle or number to put in the low bits. */
#define MPI2_RAID_PGAD_FORM_ACTIVE_CONFIG           (0x20000000)

/* Form numbers are private to each page type. The by-handle form is 2 here but 1 for volumes and
   enclosures, so an address built with another type's constant asks for a different form
   altogether. Handle 0x000A is 0x2000000A for this type. */
#define MPI2_SAS_DEVICE_PGAD_FORM_GET_NEXT_HANDLE   (0x00000000)
#define MPI2_SAS_DEVICE_PGAD_FORM_HANDLE            (0x20000000)
#define MPI2_SAS_DEVICE_PGAD_HANDLE_MASK            (0x0000FFFF)

/* The enclosure handle used here is the value that SAS Device page 0 reports in EnclosureHandle,
   which makes it possible to go from a device straight to its enclosure without a walk. */
#define MPI2_SAS_ENCLOS_PGAD_FORM_GET_NEXT_HANDLE   (0x00000000)
#define MPI2_SAS_ENCLOS_PGAD_FORM_HANDLE            (0x10000000)
#define MPI2_SAS_ENCLOS_PGAD_HANDLE_MASK            (0x0000FFFF)

/* Form 0 is not a get-next form for this type: it names a PHY directly. Passing 0xFF to start a
   walk, as is done for physical disks, would ask for PHY 255. PHYs are visited by counting up the
   number or the table index instead. */
#define MPI2_SAS_PHY_PGAD_FORM_PHY_NUMBER           (0x00000000)
#define MPI2_SAS_PHY_PGAD_FORM_PHY_TBL_INDEX        (0x10000000)
#define MPI2_SAS_PHY_PGAD_PHY_NUMBER_MASK           (0x000000FF)
#define MPI2_SAS_PHY_PGAD_PHY_TBL_INDEX_MASK        (0x0000FFFF)

/* Hot-spare pool bits (RAID Volume page 0, RAID Physical Disk page 0, the
 * CREATE_HOT_SPARE action). keldru makes global hot spares in pool 0 only. */
#define MPI2_RAID_HOT_SPARE_POOL_0                  (0x01)

#pragma pack(push, 1)

/* ------------------------------------------------------------------------
 * Page headers
 * ------------------------------------------------------------------------ */

typedef struct _MPI2_CONFIG_PAGE_HEADER
{
    /* Multi-byte fields in the structures below sit at fixed byte offsets, some of them not
       aligned to their size, so the structures depend on the one-byte packing in force here.
       Moving a structure outside the packed region can change its layout without any change to its
       text. */
    U8 PageVersion;                 /* 0 */
    /* Eight bits wide, so a page with this header is at most 255 words long. The header's own word
       is counted: the 8-byte IO Unit page 1 has length 2. Multiply by 4 before comparing it with a
       byte count or a _LENGTH(n) value. */
    U8 PageLength;                  /* 1, in 32-bit words */
    U8 PageNumber;                  /* 2 */
    U8 PageType;                    /* 3 */
} MPI2_CONFIG_PAGE_HEADER, *PTR_MPI2_CONFIG_PAGE_HEADER;

/* The size and offset checks repeat the layout in numbers. When a field is added or resized, the
   offsets after it, the size and the offset remarks in the structure all have to be worked out
   again from the firmware's layout, not adjusted until the build passes. */
MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_HEADER, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_HEADER, PageVersion, 0);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_HEADER, PageLength, 1);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_HEADER, PageNumber, 2);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_HEADER, PageType, 3);

/* Header of an extended page: PageType is EXTENDED, the length and the
 * extended type sit where the CONFIG request and reply carry them. */
typedef struct _MPI2_CONFIG_EXTENDED_PAGE_HEADER
{
    /* Version, number and type have the same offsets as in the 4-byte header. A buffer of unknown
       kind can therefore be read through the short header first, and PageType then tells whether
       the next four bytes are this header's extension or already page data. */
    U8  PageVersion;                /* 0, own layout */
    /* This is where the short header keeps PageLength. For an extended page the byte carries no
       length, so code that takes the length from here without looking at PageType first gets a
       meaningless value. */
    U8  Reserved1;                  /* 1 */
    U8  PageNumber;                 /* 2, own layout */
    U8  PageType;                   /* 3, own layout */
    U16 ExtPageLength;              /* 4, own layout; in 32-bit words */
    U8  ExtPageType;                /* 6, own layout */
    U8  Reserved2;                  /* 7 */
} MPI2_CONFIG_EXTENDED_PAGE_HEADER, *PTR_MPI2_CONFIG_EXTENDED_PAGE_HEADER;

MPI2_ASSERT_SIZE(MPI2_CONFIG_EXTENDED_PAGE_HEADER, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_EXTENDED_PAGE_HEADER, PageVersion, 0);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_EXTENDED_PAGE_HEADER, PageNumber, 2);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_EXTENDED_PAGE_HEADER, PageType, 3);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_EXTENDED_PAGE_HEADER, ExtPageLength, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_EXTENDED_PAGE_HEADER, ExtPageType, 6);

/* ------------------------------------------------------------------------
 * CONFIG request and reply
 * ------------------------------------------------------------------------ */

/* 28 bytes of message; the driver puts the page buffer's element at 28. */
#define MPI2_CONFIG_REQUEST_MSG_LENGTH              (28)

/* The request names the page in two places. Header holds version, number and type; for an extended
   page ExtPageType and ExtPageLength complete it, at the same offsets 4 and 6 as in the extended
   page header. PageAddress then picks the object. */
typedef struct _MPI2_CONFIG_REQUEST
{
    /* One of the MPI2_CONFIG_ACTION values. The first access to a page uses PAGE_HEADER, and the
       following request repeats the same page identity with a read or write action and the length
       learned. */
    U8  Action;                     /* 0 */
    U8  SGLFlags;                   /* 1 */
    U8  ChainOffset;                /* 2 */
    U8  Function;                   /* 3 */
    /* Filled for extended pages, in 32-bit words; the other pages use Header.PageLength. Example:
       a RAID Configuration page 0 with 7 elements is 48 + 7 * 8 = 104 bytes, so 26 goes here. */
    U16 ExtPageLength;              /* 4 */
    U8  ExtPageType;                /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved1;                  /* 10 */
    U32 Reserved2;                  /* 12 */
    U32 Reserved3;                  /* 16 */
    /* This is the 4-byte header even when the page itself begins with the 8-byte one. The
       remaining extended fields travel earlier in the message, so an extended header must not be
       copied over this member: it would run on into PageAddress. */
    MPI2_CONFIG_PAGE_HEADER Header; /* 20 */
    /* Built from one form constant and the object's handle or number, using the constants of the
       page's own type. The low bits have to be masked to the width of that form, since stray high
       bits would change the form in bits 28-31. */
    U32 PageAddress;                /* 24 */
    /* Describes where the page data is in memory. The element takes the last 12 bytes of the
       structure (40 - 28) and is not counted in MPI2_CONFIG_REQUEST_MSG_LENGTH, so sizeof of the
       request is not the message length. */
    MPI2_SGE_SIMPLE64 PageBufferSGE; /* 28 */
} MPI2_CONFIG_REQUEST, *PTR_MPI2_CONFIG_REQUEST;

MPI2_ASSERT_SIZE(MPI2_CONFIG_REQUEST, 40);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, Action, 0);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, SGLFlags, 1);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, ChainOffset, 2);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, ExtPageLength, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, ExtPageType, 6);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, MsgFlags, 7);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, Header, 20);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, PageAddress, 24);
/* Ties the message length to the position of the buffer element. If a field were added ahead of
   the element without changing the constant, the element would be placed on top of message fields. */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REQUEST, PageBufferSGE, MPI2_CONFIG_REQUEST_MSG_LENGTH);

/* 24 bytes. The header step's reply tells the page length: ExtPageLength
 * for extended pages, Header.PageLength for the others (both in words). */
typedef struct _MPI2_CONFIG_REPLY
{
    /* Reply and request share their layout for the first 12 bytes except at byte 2, which is
       MsgLength here and ChainOffset in the request. After that they part: IOCStatus and
       IOCLogInfo take the place of reserved request fields. */
    U8  Action;                     /* 0 */
    U8  SGLFlags;                   /* 1 */
    U8  MsgLength;                  /* 2 */
    U8  Function;                   /* 3 */
    U16 ExtPageLength;              /* 4 */
    U8  ExtPageType;                /* 6 */
    U8  MsgFlags;                   /* 7 */
    U8  VP_ID;                      /* 8 */
    U8  VF_ID;                      /* 9 */
    U16 Reserved1;                  /* 10 */
    U16 Reserved2;                  /* 12 */
    /* Check this before using the lengths or the page data. In a get-next walk the status
       CONFIG_INVALID_PAGE is the normal end of the list and not a failure to report; any other
       error status means that the walk was cut short. */
    U16 IOCStatus;                  /* 14 */
    U32 IOCLogInfo;                 /* 16 */
    /* Same type and offset as Header in the request, so what the header step returns can be
       carried over unchanged into the read or write request that follows. */
    MPI2_CONFIG_PAGE_HEADER Header; /* 20 */
} MPI2_CONFIG_REPLY, *PTR_MPI2_CONFIG_REPLY;

MPI2_ASSERT_SIZE(MPI2_CONFIG_REPLY, 24);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REPLY, Function, 3);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REPLY, ExtPageLength, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REPLY, IOCStatus, 14);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REPLY, IOCLogInfo, 16);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_REPLY, Header, 20);

/* ------------------------------------------------------------------------
 * IO Unit pages (page type 0x00)
 * ------------------------------------------------------------------------ */

#define MPI2_IOUNITPAGE1_DISABLE_IR                 (0x00000040)

/* Flags is one word with a single named bit, DISABLE_IR. A write carries the whole word, so a
   change to that bit starts from the value just read and keeps the other 31 bits as they were. */
typedef struct _MPI2_CONFIG_PAGE_IO_UNIT_1
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    U32 Flags;                      /* 4 */
} MPI2_CONFIG_PAGE_IO_UNIT_1, *PTR_MPI2_CONFIG_PAGE_IO_UNIT_1;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_IO_UNIT_1, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_1, Flags, 4);

/* IO Unit page 7: PCIe link, processor and temperature facts. */
typedef struct _MPI2_CONFIG_PAGE_IO_UNIT_7
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    U16 Reserved1;                  /* 4 */
    /* Width and speed are single-byte codes at odd places after a reserved word half: 4 + 2 = 6
       for the width and 7 for the speed. No constants for their values are defined here, so a
       reader has to expect codes it does not know. */
    U8  PCIeWidth;                  /* 6 */
    U8  PCIeSpeed;                  /* 7 */
    U32 ProcessorState;             /* 8 */
    U32 Reserved2;                  /* 12 */
    /* The number has no meaning by itself. The unit code in the byte after it has to be looked at
       first, and the two must be read from the same copy of the page. */
    U16 IOCTemperature;             /* 16 */
    U8  IOCTemperatureUnits;        /* 18 */
    U8  IOCSpeed;                   /* 19 */
    U32 Reserved3;                  /* 20 */
} MPI2_CONFIG_PAGE_IO_UNIT_7, *PTR_MPI2_CONFIG_PAGE_IO_UNIT_7;

/* 24 bytes are 6 words. Compare the length from the header step with this size before reading
   fields near the end, such as the temperature at offset 16: a shorter page leaves them unfilled. */
MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_IO_UNIT_7, 24);   /* own length */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_7, PCIeWidth, 6);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_7, PCIeSpeed, 7);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_7, ProcessorState, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_7, IOCTemperature, 16);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_7, IOCTemperatureUnits, 18);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IO_UNIT_7, IOCSpeed, 19);

/* ------------------------------------------------------------------------
 * IOC pages (page type 0x01)
 * ------------------------------------------------------------------------ */

#define MPI2_IOCPAGE1_PCISLOTNUM_UNKNOWN            (0xFF)

typedef struct _MPI2_CONFIG_PAGE_IOC_1
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    /* Compare with MPI2_IOCPAGE1_PCISLOTNUM_UNKNOWN (0xFF) before showing it. Slot 0 is not the
       marker for an unknown slot. */
    U8  PCISlotNum;                 /* 4, own layout */
    U8  Reserved1;                  /* 5 */
    U16 Reserved2;                  /* 6 */
    U32 Reserved3[4];               /* 8 */
} MPI2_CONFIG_PAGE_IOC_1, *PTR_MPI2_CONFIG_PAGE_IOC_1;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_IOC_1, 24);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_1, PCISlotNum, 4);

/* IOC page 6: the integrated-RAID capabilities and limits. A RAID level is
 * offered when its CapabilitiesFlags bit is set. */
#define MPI2_IOCPAGE6_CAP_FLAGS_GLOBAL_HOT_SPARE    (0x00000001)
/* The level bits cannot be derived from MPI2_RAID_VOL_TYPE values by shifting. 0x02 << type
   happens to work for RAID0 (0), RAID1E (1) and RAID1 (2), giving 0x02, 0x04 and 0x08, but for
   RAID10 (5) it gives 0x40, while the bit is 0x10. Map each level by name. */
#define MPI2_IOCPAGE6_CAP_FLAGS_RAID0_SUPPORT       (0x00000002)
#define MPI2_IOCPAGE6_CAP_FLAGS_RAID1E_SUPPORT      (0x00000004)
#define MPI2_IOCPAGE6_CAP_FLAGS_RAID1_SUPPORT       (0x00000008)
#define MPI2_IOCPAGE6_CAP_FLAGS_RAID10_SUPPORT      (0x00000010)
#define MPI2_IOCPAGE6_CAP_FLAGS_4K_SECTORS_SUPPORT  (0x00000020)
/* The union of the four level bits: 0x02 | 0x04 | 0x08 | 0x10 = 0x1E. CapabilitiesFlags & mask
   equal to 0 means that no RAID level is offered. The global hot spare bit (0x01) and the 4K
   sector bit (0x20) are outside it, so they do not make a controller look RAID capable. */
#define MPI2_IOCPAGE6_CAP_FLAGS_RAID_LEVELS_MASK    (0x0000001E)

typedef struct _MPI2_CONFIG_PAGE_IOC_6
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    U32 CapabilitiesFlags;          /* 4, own layout */
    /* The limits come in pairs, minimum then maximum, in the order RAID0, RAID1, RAID1E, RAID10.
       That differs from the order of the capability bits, where RAID1E comes before RAID1, so a
       bit position must not be used as an index into these bytes. A pair matters when the level's
       capability bit is set. */
    U8  MinDrivesRAID0;             /* 8, own layout */
    U8  MaxDrivesRAID0;             /* 9, own layout */
    U8  MinDrivesRAID1;             /* 10, own layout */
    U8  MaxDrivesRAID1;             /* 11, own layout */
    U8  MinDrivesRAID1E;            /* 12, own layout */
    U8  MaxDrivesRAID1E;            /* 13, own layout */
    U8  MinDrivesRAID10;            /* 14, own layout */
    U8  MaxDrivesRAID10;            /* 15, own layout */
    U32 Reserved1;                  /* 16 */
    /* The limits for spares, physical disks and volumes are separate, and a new volume or spare
       has to respect all those that apply to it. The per-level drive limits above do not replace
       them. */
    U8  MaxGlobalHotSpares;         /* 20 */
    U8  MaxPhysDisks;               /* 21 */
    U8  MaxVolumes;                 /* 22, own layout */
    U8  Reserved2;                  /* 23 */
    /* Space reserved on each member when the metadata-size field of Manufacturing page 4 is not 0.
       It is in MiB, while disk sizes are in blocks: 512 MiB is 1,048,576 blocks of 512 bytes but
       131,072 blocks of 4096 bytes, so convert with the disk's own BlockSize. */
    U16 DefaultMetadataSize;        /* 24, own layout; MiB */
    U16 Reserved3;                  /* 26 */
    U32 Reserved4[8];               /* 28 */
} MPI2_CONFIG_PAGE_IOC_6, *PTR_MPI2_CONFIG_PAGE_IOC_6;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_IOC_6, 60);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, CapabilitiesFlags, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MinDrivesRAID0, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxDrivesRAID0, 9);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MinDrivesRAID1, 10);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxDrivesRAID1, 11);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MinDrivesRAID1E, 12);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxDrivesRAID1E, 13);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MinDrivesRAID10, 14);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxDrivesRAID10, 15);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxGlobalHotSpares, 20);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxPhysDisks, 21);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, MaxVolumes, 22);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_IOC_6, DefaultMetadataSize, 24);

/* ------------------------------------------------------------------------
 * BIOS page 2 (page type 0x02): the requested boot devices
 * ------------------------------------------------------------------------ */

#define MPI2_BIOSPAGE2_FORM_NO_DEVICE_SPECIFIED     (0x00)
/* A form value says which member of MPI2_BIOSPAGE2_BOOT_DEVICE is filled: SAS_WWID goes with
   SasWwid and ENCLOSURE_SLOT with EnclosureSlot. With form 0x00 neither member holds a device. */
#define MPI2_BIOSPAGE2_FORM_SAS_WWID                (0x05)
#define MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT          (0x06)

typedef struct _MPI2_BOOT_DEVICE_SAS_WWID
{
    /* Names the boot device by its 64-bit address and logical unit, so the entry does not depend
       on the slot in which the device sits. */
    U64 SASAddress;                 /* 0 */
    U8  LUN[8];                     /* 8 */
    U32 Reserved1;                  /* 16 */
    U32 Reserved2;                  /* 20 */
} MPI2_BOOT_DEVICE_SAS_WWID, *PTR_MPI2_BOOT_DEVICE_SAS_WWID;

MPI2_ASSERT_SIZE(MPI2_BOOT_DEVICE_SAS_WWID, 24);
MPI2_ASSERT_OFFSET(MPI2_BOOT_DEVICE_SAS_WWID, SASAddress, 0);
MPI2_ASSERT_OFFSET(MPI2_BOOT_DEVICE_SAS_WWID, LUN, 8);

/* Names the boot device by place: whatever sits in this slot of this enclosure. SAS Device page 0
   gives only an enclosure handle, so filling this takes two pages: Slot and EnclosureHandle from
   the device, then EnclosureLogicalID from SAS Enclosure page 0 read with that handle. */
typedef struct _MPI2_BOOT_DEVICE_ENCLOSURE_SLOT
{
    U64 EnclosureLogicalID;         /* 0 */
    U32 Reserved1;                  /* 8 */
    U32 Reserved2;                  /* 12 */
    U16 SlotNumber;                 /* 16 */
    U16 Reserved3;                  /* 18 */
    U32 Reserved4;                  /* 20 */
} MPI2_BOOT_DEVICE_ENCLOSURE_SLOT, *PTR_MPI2_BOOT_DEVICE_ENCLOSURE_SLOT;

/* Padded with reserved fields to the 24 bytes of the SAS address form. The two must stay equal in
   size, or the union would grow and shift the fields that follow it in BIOS page 2. */
MPI2_ASSERT_SIZE(MPI2_BOOT_DEVICE_ENCLOSURE_SLOT, 24);
MPI2_ASSERT_OFFSET(MPI2_BOOT_DEVICE_ENCLOSURE_SLOT, EnclosureLogicalID, 0);
MPI2_ASSERT_OFFSET(MPI2_BOOT_DEVICE_ENCLOSURE_SLOT, SlotNumber, 16);

/* The union has no tag of its own. The tag is the form byte that stands 4 bytes ahead of it in the
   page, so a union copied without its form byte can no longer be interpreted. */
typedef union _MPI2_BIOSPAGE2_BOOT_DEVICE
{
    MPI2_BOOT_DEVICE_SAS_WWID       SasWwid;
    MPI2_BOOT_DEVICE_ENCLOSURE_SLOT EnclosureSlot;
} MPI2_BIOSPAGE2_BOOT_DEVICE, *PTR_MPI2_BIOSPAGE2_BOOT_DEVICE;

MPI2_ASSERT_SIZE(MPI2_BIOSPAGE2_BOOT_DEVICE, 24);

/* Three records of 28 bytes follow the reserved words: a form byte, 3 reserved bytes and a 24-byte
   device, at offsets 28, 56 and 84. 28 + 3 * 28 gives the 112 bytes of the page. Each form byte
   speaks for its own device and not for the others. */
typedef struct _MPI2_CONFIG_PAGE_BIOS_2
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    U32 Reserved1;                  /* 4 */
    U32 Reserved2;                  /* 8 */
    U32 Reserved3;                  /* 12 */
    U32 Reserved4;                  /* 16 */
    U32 Reserved5;                  /* 20 */
    U32 Reserved6;                  /* 24 */
    /* When the requested device changes, form and device have to change together. An old form left
       beside a new device makes the same 24 bytes read as the wrong union member. */
    U8  ReqBootDeviceForm;          /* 28 */
    U8  Reserved7;                  /* 29 */
    U16 Reserved8;                  /* 30 */
    MPI2_BIOSPAGE2_BOOT_DEVICE RequestedBootDevice;     /* 32 */
    U8  ReqAltBootDeviceForm;       /* 56 */
    U8  Reserved9;                  /* 57 */
    U16 Reserved10;                 /* 58 */
    /* Offset 60 is not a multiple of 8, although the union holds 64-bit fields. With natural
       alignment this member would move to 64, the current device to 96, and the page would grow
       from 112 to 120 bytes. */
    MPI2_BIOSPAGE2_BOOT_DEVICE RequestedAltBootDevice;  /* 60 */
    /* The same form codes as for the two requested devices, but a separate record: the current
       device may differ from what was requested, so it is not a substitute for reading the
       requested entries. */
    U8  CurrentBootDeviceForm;      /* 84 */
    U8  Reserved11;                 /* 85 */
    U16 Reserved12;                 /* 86 */
    MPI2_BIOSPAGE2_BOOT_DEVICE CurrentBootDevice;       /* 88 */
} MPI2_CONFIG_PAGE_BIOS_2, *PTR_MPI2_CONFIG_PAGE_BIOS_2;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_BIOS_2, 112);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved1, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved6, 24);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, ReqBootDeviceForm, 28);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved7, 29);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved8, 30);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, RequestedBootDevice, 32);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, ReqAltBootDeviceForm, 56);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved9, 57);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved10, 58);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, RequestedAltBootDevice, 60);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, CurrentBootDeviceForm, 84);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, Reserved11, 85);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, CurrentBootDevice, 88);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, RequestedBootDevice.SasWwid.SASAddress, 32);
/* 32 for the union plus 16 within EnclosureSlot gives 48; the alternate device has the same field
   at 60 + 16 = 76. These checks also cover the inner structures as placed in the page, which the
   checks on the structures alone do not. */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, RequestedBootDevice.EnclosureSlot.SlotNumber, 48);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_BIOS_2, RequestedAltBootDevice.EnclosureSlot.SlotNumber, 76);

/* ------------------------------------------------------------------------
 * Manufacturing pages (page type 0x09)
 * ------------------------------------------------------------------------ */

#define MPI2_MANPAGE0_CHIP_NAME_LENGTH              (16)

typedef struct _MPI2_CONFIG_PAGE_MAN_0
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    /* The names and the serial number are fixed-size byte arrays, and the layout promises no
       terminator. Bound a copy by the array's length and add the terminator in the destination:
       ChipName needs 17 bytes there. */
    U8  ChipName[MPI2_MANPAGE0_CHIP_NAME_LENGTH];       /* 4 */
    U8  ChipRevision[8];            /* 20 */
    U8  BoardName[16];              /* 28 */
    U8  BoardSerialNumber[16];      /* 44 */
} MPI2_CONFIG_PAGE_MAN_0, *PTR_MPI2_CONFIG_PAGE_MAN_0;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_MAN_0, 60);       /* own length */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_MAN_0, ChipName, 4);

/* Manufacturing page 4 Flags. The metadata-size field 0 reserves 512 MiB on
 * each member; any other value reserves IOC page 6 DefaultMetadataSize MiB
 * (this firmware writes METADATA_IOC_DEFAULT for that). */
#define MPI2_MANPAGE4_MIX_SSD_SAS_SATA              (0x00008000)
/* A two-bit field at bits 16-17, to be compared after masking. METADATA_512MB is 0, so a plain bit
   test for it can never succeed. With Flags 0x00018000 the masked value is 0x00010000, so
   DefaultMetadataSize applies, and the SSD mixing bit is set as well. */
#define MPI2_MANPAGE4_METADATA_SIZE_MASK            (0x00030000)
#define MPI2_MANPAGE4_METADATA_512MB                (0x00000000)
#define MPI2_MANPAGE4_METADATA_IOC_DEFAULT          (0x00010000)

typedef struct _MPI2_CONFIG_PAGE_MAN_4
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    U32 Reserved1;                  /* 4 */
    /* Holds both the mixing bit and the metadata-size field. Code that works out usable member
       capacity needs this word together with IOC page 6, as the size in MiB is found there for
       nonzero field values. */
    U32 Flags;                      /* 8 */
    U32 Reserved2[24];              /* 12 */
} MPI2_CONFIG_PAGE_MAN_4, *PTR_MPI2_CONFIG_PAGE_MAN_4;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_MAN_4, 108);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_MAN_4, Flags, 8);

/* Manufacturing page 10: the controller's OEM identity and feature flags. */
#define IOC_MFG10_OEM_ID_INVALID                    (0x00)
#define IOC_MFG10_OEM_ID_YOR                        (0x04)
/* 0xFF is an ordinary identifier here, unlike 0xFF in PCISlotNum, where it marks an unknown value.
   The value that means no valid identifier is 0x00. */
#define IOC_MFG10_OEM_ID_ZAM                        (0xFF)

/* The GF0 bits belong to GenericFlags0 at offset 12. OEMSpecificFlags0 at offset 24 is a different
   word for which no bits are defined here; testing these masks against it would compile and give
   unrelated answers. */
#define IOC_MFG10_GF0_R1E_DRIVE_COUNT               (0x00000002)
#define IOC_MFG10_GF0_R10_DISPLAY                   (0x00000004)
#define IOC_MFG10_GF0_ENABLE_PI                     (0x00000100)
#define IOC_MFG10_GF0_ENABLE_PI_MIXING              (0x00000200)
/* Mind the polarity: this bit and CONSISTENCY_CHECKING_DISABLED turn something off when set, while
   the PI bits turn something on. A zero word thus leaves PI off but does not disable 4K sectors.
   The 4K support bit in IOC page 6 speaks of the same feature in the opposite sense. */
#define IOC_MFG10_GF0_DISABLE_4K_SECTORS            (0x00002000)
#define IOC_MFG10_GF0_CONSISTENCY_CHECKING_DISABLED (0x00020000)

typedef struct _IOC_CONFIG_PAGE_MFG_PAGE_10
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    U8  OEMIdentifier;              /* 4 */
    U8  Reserved1;                  /* 5 */
    U16 Reserved2;                  /* 6 */
    U32 Reserved3;                  /* 8 */
    /* Both generic words and both OEM words have neighbours with nearly the same name. The named
       feature bits are all for this first one. */
    U32 GenericFlags0;              /* 12 */
    U32 GenericFlags1;              /* 16 */
    U32 Reserved4;                  /* 20 */
    U32 OEMSpecificFlags0;          /* 24 */
    U32 OEMSpecificFlags1;          /* 28 */
    U32 Reserved5[18];              /* 32 */
} IOC_CONFIG_PAGE_MFG_PAGE_10, *PTR_IOC_CONFIG_PAGE_MFG_PAGE_10;

MPI2_ASSERT_SIZE(IOC_CONFIG_PAGE_MFG_PAGE_10, 104);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, OEMIdentifier, 4);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, Reserved1, 5);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, Reserved2, 6);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, Reserved3, 8);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, GenericFlags0, 12);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, GenericFlags1, 16);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, Reserved4, 20);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, OEMSpecificFlags0, 24);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, OEMSpecificFlags1, 28);
MPI2_ASSERT_OFFSET(IOC_CONFIG_PAGE_MFG_PAGE_10, Reserved5, 32);

/* ------------------------------------------------------------------------
 * RAID Volume pages (page type 0x08)
 * ------------------------------------------------------------------------ */

/* VolumeState */
#define MPI2_RAID_VOL_STATE_MISSING                 (0x00)
/* States are codes and not bits, and they are not a scale of health either: DEGRADED (4) is above
   ONLINE (3). Compare for equality. A zeroed page reads as MISSING, so a buffer that was never
   filled does not look like a healthy volume. */
#define MPI2_RAID_VOL_STATE_FAILED                  (0x01)
#define MPI2_RAID_VOL_STATE_INITIALIZING            (0x02)
#define MPI2_RAID_VOL_STATE_ONLINE                  (0x03)
#define MPI2_RAID_VOL_STATE_DEGRADED                (0x04)
/* Do not reuse these for physical disks, whose state codes are numbered differently: 0x05 is
   OPTIMAL for a volume but DEGRADED for a disk, and a disk's OPTIMAL is 0x07. */
#define MPI2_RAID_VOL_STATE_OPTIMAL                 (0x05)

/* VolumeType (also the creation structure's VolumeType) */
#define MPI2_RAID_VOL_TYPE_RAID0                    (0x00)
/* RAID1E is 1 and RAID1 is 2, so the value is not the RAID level number. The codes 3 and 4 have no
   name here, and a table indexed by type needs a default for them. */
#define MPI2_RAID_VOL_TYPE_RAID1E                   (0x01)
#define MPI2_RAID_VOL_TYPE_RAID1                    (0x02)
#define MPI2_RAID_VOL_TYPE_RAID10                   (0x05)

/* VolumeStatusFlags */
#define MPI2_RAIDVOL0_STATUS_FLAG_ENABLED                   (0x00000001)
/* Several flags can be set at once, so test them one by one. Bits 0-7 describe the volume's
   condition, bits 16-21 an activity under way and bits 22-25 an activity that is waiting.
   0x00010001, for example, is an enabled volume with a resync in progress. */
#define MPI2_RAIDVOL0_STATUS_FLAG_QUIESCED                  (0x00000002)
#define MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE                  (0x00000004)
#define MPI2_RAIDVOL0_STATUS_FLAG_BAD_BLOCK_TABLE_FULL      (0x00000008)
#define MPI2_RAIDVOL0_STATUS_FLAG_RAID1E_ADJACENT_MIRROR    (0x00000010)
/* Background initialization has three separate bits: complete here, running at 0x00020000 and
   pending at 0x01000000. If the running bit is clear, that alone does not say that initialization
   is complete. */
#define MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE  (0x00000020)
#define MPI2_RAIDVOL0_STATUS_FLAG_OCE_ALLOWED               (0x00000040)
#define MPI2_RAIDVOL0_STATUS_FLAG_VOLUME_NOT_CONSISTENT     (0x00000080)
/* Start of the activity bits. Use them to tell which operation a volume is busy with; VolumeState
   does not say this, since it has no codes for resync, consistency check or the like. */
#define MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS        (0x00010000)
#define MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT           (0x00020000)
#define MPI2_RAIDVOL0_STATUS_FLAG_CAPACITY_EXPANSION        (0x00040000)
#define MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK         (0x00080000)
#define MPI2_RAIDVOL0_STATUS_FLAG_DATA_SCRUB                (0x00100000)
#define MPI2_RAIDVOL0_STATUS_FLAG_MAKE_DATA_CONSISTENT      (0x00200000)
/* The pending bits do not follow the order of the running bits: resync is the lowest running bit
   (0x00010000) but the highest pending bit (0x02000000). One set cannot be shifted to get the
   other. */
#define MPI2_RAIDVOL0_STATUS_FLAG_USER_CONSISTENT_PENDING   (0x00400000)
#define MPI2_RAIDVOL0_STATUS_FLAG_MDC_PENDING               (0x00800000)
#define MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_PENDING   (0x01000000)
#define MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_PENDING            (0x02000000)

/* VolumeSettings.Settings */
#define MPI2_RAIDVOL0_SETTING_MASK_WRITE_CACHING            (0x0003)
/* Write caching is a two-bit field with three named values, so mask with 0x0003 and compare. Zero
   means unchanged and not disabled: clearing the field does not switch caching off, for which
   DISABLE_WRITE_CACHING (1) is needed. */
#define MPI2_RAIDVOL0_SETTING_UNCHANGED                     (0x0000)
#define MPI2_RAIDVOL0_SETTING_DISABLE_WRITE_CACHING         (0x0001)
#define MPI2_RAIDVOL0_SETTING_ENABLE_WRITE_CACHING          (0x0002)
/* From here on the settings are independent bits outside the write-caching mask. When the caching
   field is replaced, only the bits of the mask should be cleared, or these settings are lost with
   it. */
#define MPI2_RAIDVOL0_SETTING_AUTO_CONFIG_HSWAP_DISABLE     (0x0004)
#define MPI2_RAIDVOL0_SETTING_USE_PRODUCT_ID_SUFFIX         (0x0008)

/* SupportedPhysDisks */
#define MPI2_RAIDVOL0_SUPPORT_SATA_PROTOCOL         (0x01)
/* The four bits have the same values as the protocol and media bits of PhysDiskAttributes, so a
   disk fits when (attributes & supported) equals its attributes within 0x0F. A nonzero result is
   not enough: a SATA hard disk (0x05) against SAS hard disks (0x06) gives 0x04, although the
   protocol is wrong. */
#define MPI2_RAIDVOL0_SUPPORT_SAS_PROTOCOL          (0x02)
#define MPI2_RAIDVOL0_SUPPORT_HARD_DISKS            (0x04)
#define MPI2_RAIDVOL0_SUPPORT_SOLID_STATE_DISKS     (0x08)

/* InactiveStatus: 0 for an active volume, else why it is inactive. */
#define MPI2_RAIDVOL0_INACTIVE_UNKNOWN_OR_ACTIVE            (0x00)
/* As its name says, 0 also covers an unknown reason. Whether a volume is inactive should therefore
   be taken from MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE, and this byte used to explain it. */
#define MPI2_RAIDVOL0_INACTIVE_STALE_METADATA               (0x01)
#define MPI2_RAIDVOL0_INACTIVE_FOREIGN_VOLUME               (0x02)
#define MPI2_RAIDVOL0_INACTIVE_INSUFFICIENT_RESOURCES       (0x03)
#define MPI2_RAIDVOL0_INACTIVE_CLONE_VOLUME                 (0x04)
#define MPI2_RAIDVOL0_INACTIVE_INSUFFICIENT_METADATA        (0x05)
#define MPI2_RAIDVOL0_INACTIVE_PREVIOUSLY_DELETED           (0x06)

/* PhysDisk[].PhysDiskMap */
#define MPI2_RAIDVOL0_PHYSDISK_PRIMARY              (0x01)
#define MPI2_RAIDVOL0_PHYSDISK_SECONDARY            (0x02)

/* Volume settings: the Settings bits, the hot-spare pool in the third byte
 * (bits 16-23 when read as one word). */
typedef struct _MPI2_RAIDVOL0_SETTINGS
{
    /* On a little-endian machine the whole structure reads as one word with Settings in the low
       half: pool 0 with write caching enabled is 0x00010002. Written field by field, the pool is
       plain 0x01 in HotSparePool. */
    U16 Settings;                   /* 0 */
    U8  HotSparePool;               /* 2 */
    U8  Reserved1;                  /* 3 */
} MPI2_RAIDVOL0_SETTINGS, *PTR_MPI2_RAIDVOL0_SETTINGS;

MPI2_ASSERT_SIZE(MPI2_RAIDVOL0_SETTINGS, 4);
MPI2_ASSERT_OFFSET(MPI2_RAIDVOL0_SETTINGS, Settings, 0);
MPI2_ASSERT_OFFSET(MPI2_RAIDVOL0_SETTINGS, HotSparePool, 2);

/* One member of a volume, in member order. */
#define MPI2_RAIDVOL0_PHYSDISK_STRIDE               (4)

typedef struct _MPI2_RAIDVOL0_PHYS_DISK
{
    U8 RAIDSetNum;                  /* 0 */
    U8 PhysDiskMap;                 /* 1 */
    /* The key to the member's own pages: put it into the PHYSDISKNUM address form, so number 2
       gives 0x10000002. It is not the member's position in the array and not a device handle. */
    U8 PhysDiskNum;                 /* 2 */
    U8 Reserved;                    /* 3 */
} MPI2_RAIDVOL0_PHYS_DISK, *PTR_MPI2_RAIDVOL0_PHYS_DISK;

MPI2_ASSERT_SIZE(MPI2_RAIDVOL0_PHYS_DISK, MPI2_RAIDVOL0_PHYSDISK_STRIDE);
MPI2_ASSERT_OFFSET(MPI2_RAIDVOL0_PHYS_DISK, RAIDSetNum, 0);
MPI2_ASSERT_OFFSET(MPI2_RAIDVOL0_PHYS_DISK, PhysDiskMap, 1);
MPI2_ASSERT_OFFSET(MPI2_RAIDVOL0_PHYS_DISK, PhysDiskNum, 2);

/* RAID Volume page 0: one volume's state and members; NumPhysDisks
 * elements of PhysDisk. */
typedef struct _MPI2_CONFIG_PAGE_RAID_VOL_0
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    /* The volume's handle, which also drives the get-next walk: put it into the next request to
       obtain the volume with the next higher handle. */
    U16 DevHandle;                  /* 4 */
    U8  VolumeState;                /* 6 */
    U8  VolumeType;                 /* 7 */
    U32 VolumeStatusFlags;          /* 8 */
    MPI2_RAIDVOL0_SETTINGS VolumeSettings;  /* 12 */
    /* An address and not a count, so the volume has MaxLBA + 1 blocks. MaxLBA 0x1FFFFF means
       2,097,152 blocks, which is 1 GiB with 512-byte blocks. This page has no block size;
       BlockSize is found in RAID Physical Disk page 0. */
    U64 MaxLBA;                     /* 16, the last block's address */
    /* Being in blocks, the same number stands for different byte sizes: 128 is 64 KiB with
       512-byte blocks and 512 KiB with 4096-byte blocks. */
    U32 StripeSize;                 /* 24, in blocks */
    U32 Reserved1;                  /* 28 */
    U8  SupportedPhysDisks;         /* 32 */
    U8  ResyncRate;                 /* 33 */
    U16 DataScrubDuration;          /* 34 */
    /* Bounds the PhysDisk array. Before looping, check that
       MPI2_RAIDVOL0_PAGE_LENGTH(NumPhysDisks) fits in the bytes actually read. A header length of
       14 words is 56 bytes, which has room for (56 - 40) / 4 = 4 members. */
    U8  NumPhysDisks;               /* 36 */
    U8  Reserved2;                  /* 37 */
    U8  Reserved3;                  /* 38 */
    U8  InactiveStatus;             /* 39 */
    /* Declared with one element but used with NumPhysDisks of them. A variable of this structure
       type has room for one member, so a page with more needs a buffer allocated from the length
       in the header. */
    MPI2_RAIDVOL0_PHYS_DISK PhysDisk[1];    /* 40 */
} MPI2_CONFIG_PAGE_RAID_VOL_0, *PTR_MPI2_CONFIG_PAGE_RAID_VOL_0;

/* Gives bytes, while the header counts words: 8 members give 40 + 32 = 72 bytes, or 18 words. For
   n = 0 the result is 40, less than sizeof the structure, so sizeof is not a valid minimum length
   for a page without members. */
#define MPI2_RAIDVOL0_PAGE_LENGTH(n) \
    (offsetof(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk) + (n) * MPI2_RAIDVOL0_PHYSDISK_STRIDE)

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_RAID_VOL_0, 44);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, DevHandle, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeState, 6);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeType, 7);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeStatusFlags, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeSettings.Settings, 12);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, VolumeSettings.HotSparePool, 14);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, MaxLBA, 16);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, StripeSize, 24);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, SupportedPhysDisks, 32);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, ResyncRate, 33);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, DataScrubDuration, 34);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, NumPhysDisks, 36);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, InactiveStatus, 39);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_0, PhysDisk, 40);
/* Breaks the build if the element size, the stride or the array's offset stop agreeing: 40 + 1 * 4
   must equal 44. The macro uses the stride constant and not sizeof, so without this check the two
   could drift apart. */
static_assert(MPI2_RAIDVOL0_PAGE_LENGTH(1) == sizeof(MPI2_CONFIG_PAGE_RAID_VOL_0),
              "RAID Volume page 0 length counts its elements");

/* RAID Volume page 1: the volume's identity. */
#define MPI2_RAIDVOL1_GUID_LENGTH                   (24)
/* A full name uses all 16 bytes and has no terminator, so a C string made from it needs 17 bytes.
   Shorter names end at the first zero byte. */
#define MPI2_RAIDVOL1_NAME_LENGTH                   (16)

typedef struct _MPI2_CONFIG_PAGE_RAID_VOL_1
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    /* Matches DevHandle in RAID Volume page 0. The state and the identity of a volume are in two
       pages, read by two requests, and comparing the handles shows that both answers are for the
       same volume. */
    U16 DevHandle;                  /* 4 */
    U16 Reserved1;                  /* 6 */
    /* Raw bytes and not text: zero bytes can occur inside, so compare all 24 with a memory compare
       and not with string functions. */
    U8  GUID[MPI2_RAIDVOL1_GUID_LENGTH];    /* 8 */
    U8  Name[MPI2_RAIDVOL1_NAME_LENGTH];    /* 32, zero-padded, unterminated when full */
    U64 WWID;                       /* 48 */
    U32 Reserved2;                  /* 56 */
    U32 Reserved3;                  /* 60 */
} MPI2_CONFIG_PAGE_RAID_VOL_1, *PTR_MPI2_CONFIG_PAGE_RAID_VOL_1;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_RAID_VOL_1, 64);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_1, GUID, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_1, Name, 32);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_VOL_1, WWID, 48);

/* ------------------------------------------------------------------------
 * RAID Physical Disk pages (page type 0x0A)
 * ------------------------------------------------------------------------ */

/* PhysDiskState */
#define MPI2_RAID_PD_STATE_NOT_CONFIGURED           (0x00)
/* Codes to compare for equality. HOT_SPARE is a state of its own, so a spare is reported neither
   as ONLINE nor as OPTIMAL, and code counting healthy members should not expect it to be. */
#define MPI2_RAID_PD_STATE_NOT_COMPATIBLE           (0x01)
#define MPI2_RAID_PD_STATE_OFFLINE                  (0x02)
#define MPI2_RAID_PD_STATE_ONLINE                   (0x03)
#define MPI2_RAID_PD_STATE_HOT_SPARE                (0x04)
#define MPI2_RAID_PD_STATE_DEGRADED                 (0x05)
#define MPI2_RAID_PD_STATE_REBUILDING               (0x06)
#define MPI2_RAID_PD_STATE_OPTIMAL                  (0x07)

/* OfflineReason */
#define MPI2_PHYSDISK0_ONLINE                       (0x00)
/* The byte explains a disk that is offline, and 0 stands for online. 0x02 has no name here and
   0xFF is the catch-all, so a text lookup needs a default branch and must not index a dense table. */
#define MPI2_PHYSDISK0_OFFLINE_MISSING              (0x01)
#define MPI2_PHYSDISK0_OFFLINE_FAILED               (0x03)
#define MPI2_PHYSDISK0_OFFLINE_INITIALIZING         (0x04)
#define MPI2_PHYSDISK0_OFFLINE_REQUESTED            (0x05)
#define MPI2_PHYSDISK0_OFFLINE_FAILED_REQUESTED     (0x06)
#define MPI2_PHYSDISK0_OFFLINE_OTHER                (0xFF)

/* IncompatibleReason */
#define MPI2_PHYSDISK0_COMPATIBLE                   (0x00)
/* Goes with the state NOT_COMPATIBLE. The reasons name the property that rules the disk out, such
   as protocol, block size or media type, and 0xFF stands for some other reason. */
#define MPI2_PHYSDISK0_INCOMPATIBLE_PROTOCOL        (0x01)
#define MPI2_PHYSDISK0_INCOMPATIBLE_BLOCKSIZE       (0x02)
#define MPI2_PHYSDISK0_INCOMPATIBLE_MAX_LBA         (0x03)
#define MPI2_PHYSDISK0_INCOMPATIBLE_SATA_EXTENDED_CMD (0x04)
#define MPI2_PHYSDISK0_INCOMPATIBLE_REMOVABLE_MEDIA (0x05)
#define MPI2_PHYSDISK0_INCOMPATIBLE_MEDIA_TYPE      (0x06)
#define MPI2_PHYSDISK0_INCOMPATIBLE_OTHER           (0xFF)

/* PhysDiskAttributes */
#define MPI2_PHYSDISK0_ATTRIB_PROTOCOL_MASK         (0x03)
/* Two fields share the byte, protocol in bits 0-1 and media in bits 2-3. Mask before comparing: a
   SATA solid state drive is 0x01 | 0x08 = 0x09, which equals neither constant as it stands. */
#define MPI2_PHYSDISK0_ATTRIB_SATA_PROTOCOL         (0x01)
#define MPI2_PHYSDISK0_ATTRIB_SAS_PROTOCOL          (0x02)
#define MPI2_PHYSDISK0_ATTRIB_MEDIA_MASK            (0x0C)
#define MPI2_PHYSDISK0_ATTRIB_HARD_DISK             (0x04)
#define MPI2_PHYSDISK0_ATTRIB_SOLID_STATE_DRIVE     (0x08)

/* PhysDiskStatusFlags */
#define MPI2_PHYSDISK0_STATUS_FLAG_OUT_OF_SYNC          (0x00000001)
/* These bits add to PhysDiskState and can be combined. Not every set bit is a fault:
   WRITE_CACHE_ENABLED describes a setting, while OUT_OF_SYNC concerns the data, so the word should
   not be treated as an error code. */
#define MPI2_PHYSDISK0_STATUS_FLAG_QUIESCED             (0x00000002)
#define MPI2_PHYSDISK0_STATUS_FLAG_INACTIVE_VOLUME      (0x00000004)
#define MPI2_PHYSDISK0_STATUS_FLAG_NOT_OPTIMAL_PREVIOUS (0x00000008)
#define MPI2_PHYSDISK0_STATUS_FLAG_WRITE_CACHE_ENABLED  (0x00000010)
#define MPI2_PHYSDISK0_STATUS_FLAG_OCE_TARGET           (0x00000020)
#define MPI2_PHYSDISK0_STATUS_FLAG_NOT_CERTIFIED        (0x00000040)

/* HotSparePool has the same offset and the same pool bits as in MPI2_RAIDVOL0_SETTINGS, but the
   first two bytes are reserved here. The volume's Settings bits have no meaning in a disk's
   settings. */
typedef struct _MPI2_RAIDPHYSDISK0_SETTINGS
{
    U16 Reserved1;                  /* 0 */
    U8  HotSparePool;               /* 2 */
    U8  Reserved2;                  /* 3 */
} MPI2_RAIDPHYSDISK0_SETTINGS, *PTR_MPI2_RAIDPHYSDISK0_SETTINGS;

MPI2_ASSERT_SIZE(MPI2_RAIDPHYSDISK0_SETTINGS, 4);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK0_SETTINGS, HotSparePool, 2);

/* The disk's identity as the firmware recorded it (INQUIRY text fields). */
typedef struct _MPI2_RAIDPHYSDISK0_INQUIRY_DATA
{
    /* The field widths are those of SCSI INQUIRY data, the offsets are not: standard INQUIRY data
       has vendor, product and revision at 8, 16 and 32, here they are at 0, 8 and 24. Copy field
       by field and bound each copy by the array size, as there is no place for terminators. */
    U8 VendorID[8];                 /* 0 */
    U8 ProductID[16];               /* 8 */
    U8 ProductRevLevel[4];          /* 24 */
    U8 SerialNum[32];               /* 28 */
} MPI2_RAIDPHYSDISK0_INQUIRY_DATA, *PTR_MPI2_RAIDPHYSDISK0_INQUIRY_DATA;

MPI2_ASSERT_SIZE(MPI2_RAIDPHYSDISK0_INQUIRY_DATA, 60);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK0_INQUIRY_DATA, VendorID, 0);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK0_INQUIRY_DATA, ProductID, 8);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK0_INQUIRY_DATA, ProductRevLevel, 24);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK0_INQUIRY_DATA, SerialNum, 28);

/* RAID Physical Disk page 0: a volume member or hot spare. */
typedef struct _MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    /* The handle and PhysDiskNum are two different keys of one disk. The handle fits the DEVHANDLE
       address form, the number fits the PHYSDISKNUM and get-next forms. */
    U16 DevHandle;                  /* 4 */
    U8  Reserved1;                  /* 6 */
    /* Feeds the walk over the disks: a walk begun with 0xFF that returns disk 0 continues with
       address 0x00000000. Keep this number and not a loop counter, because numbers may have gaps. */
    U8  PhysDiskNum;                /* 7 */
    MPI2_RAIDPHYSDISK0_SETTINGS PhysDiskSettings;       /* 8 */
    U32 Reserved2;                  /* 12 */
    MPI2_RAIDPHYSDISK0_INQUIRY_DATA InquiryData;        /* 16 */
    U32 Reserved3;                  /* 76 */
    /* Read the state first; OfflineReason and IncompatibleReason then add detail to it. The four
       bytes from here to PhysDiskAttributes are separate codes and are not to be read as one word. */
    U8  PhysDiskState;              /* 80 */
    U8  OfflineReason;              /* 81 */
    U8  IncompatibleReason;         /* 82 */
    U8  PhysDiskAttributes;         /* 83 */
    U32 PhysDiskStatusFlags;        /* 84 */
    /* The three limits are last block addresses like MaxLBA of a volume, so a size is the value +
       1 blocks. They describe the same disk from different sides and can differ, so capacity code
       has to choose one deliberately and not mix them. */
    U64 DeviceMaxLBA;               /* 88 */
    U64 HostMaxLBA;                 /* 96 */
    U64 CoercedMaxLBA;              /* 104 */
    /* Turns the block addresses above into bytes: (limit + 1) * BlockSize. The limits are 64-bit
       and the product has to be as well, because 32 bits overflow at 4 GiB. */
    U16 BlockSize;                  /* 112 */
    U16 Reserved4;                  /* 114 */
    U32 Reserved5;                  /* 116 */
} MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, *PTR_MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, 120);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, DevHandle, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, PhysDiskNum, 7);
/* A nested check: PhysDiskSettings at 8 plus the pool's offset 2 gives 10. The INQUIRY fields
   below follow the same pattern with base 16: vendor 16, product 24, revision 40, serial number
   44. */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, PhysDiskSettings.HotSparePool, 10);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData, 16);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData.VendorID, 16);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData.ProductID, 24);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData.ProductRevLevel, 40);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, InquiryData.SerialNum, 44);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, PhysDiskState, 80);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, OfflineReason, 81);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, IncompatibleReason, 82);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, PhysDiskAttributes, 83);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, PhysDiskStatusFlags, 84);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, DeviceMaxLBA, 88);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, HostMaxLBA, 96);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, CoercedMaxLBA, 104);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0, BlockSize, 112);

/* RAID Physical Disk page 1: the paths to one disk; NumPhysDiskPaths
 * elements of PhysicalDiskPath. A path is usable unless INVALID or BROKEN. */
#define MPI2_RAID_PHYSDISK1_FLAG_INVALID            (0x0001)
/* Both bits rule a path out, so a path is usable when Flags & 0x0003 is 0. Other bits in Flags
   have no name here and should not make a path unusable. */
#define MPI2_RAID_PHYSDISK1_FLAG_BROKEN             (0x0002)

#define MPI2_RAIDPHYSDISK1_PATH_STRIDE              (24)

typedef struct _MPI2_RAIDPHYSDISK1_PATH
{
    U16 DevHandle;                  /* 0 */
    U16 Reserved1;                  /* 2 */
    /* Offset 4 is not a multiple of 8, so this field relies on the packing. With natural alignment
       it would move to 8 and the element would grow from 24 to 32 bytes, and paths after the first
       would be read from wrong places. */
    U64 SASAddress;                 /* 4 */
    U32 Reserved2;                  /* 12 */
    U32 Reserved3;                  /* 16 */
    U16 Reserved4;                  /* 20 */
    U16 Flags;                      /* 22 */
} MPI2_RAIDPHYSDISK1_PATH, *PTR_MPI2_RAIDPHYSDISK1_PATH;

MPI2_ASSERT_SIZE(MPI2_RAIDPHYSDISK1_PATH, MPI2_RAIDPHYSDISK1_PATH_STRIDE);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK1_PATH, DevHandle, 0);
MPI2_ASSERT_OFFSET(MPI2_RAIDPHYSDISK1_PATH, Flags, 22);

typedef struct _MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1
{
    MPI2_CONFIG_PAGE_HEADER Header; /* 0 */
    /* Bounds PhysicalDiskPath in the same way as NumPhysDisks does for volume members. Two paths
       need 12 + 2 * 24 = 60 bytes, or 15 words; check the count against the bytes read before
       looking at the second path. */
    U8  NumPhysDiskPaths;           /* 4 */
    U8  PhysDiskNum;                /* 5 */
    U16 Reserved1;                  /* 6 */
    U32 Reserved2;                  /* 8 */
    MPI2_RAIDPHYSDISK1_PATH PhysicalDiskPath[1];    /* 12 */
} MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, *PTR_MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1;

/* The stride is 24 bytes, so with the 255-word limit of the short page header a page can hold at
   most (1020 - 12) / 24 = 42 paths. */
#define MPI2_RAIDPHYSDISK1_PAGE_LENGTH(n) \
    (offsetof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, PhysicalDiskPath) + \
     (n) * MPI2_RAIDPHYSDISK1_PATH_STRIDE)

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, 36);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, NumPhysDiskPaths, 4);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, PhysicalDiskPath, 12);
/* Checks a field inside the first array element: the array starts at 12 and Flags is 22 into an
   element, which gives 34. */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1, PhysicalDiskPath[0].Flags, 12 + 22);
static_assert(MPI2_RAIDPHYSDISK1_PAGE_LENGTH(1) == sizeof(MPI2_CONFIG_PAGE_RAID_PHYS_DISK_1),
              "RAID Physical Disk page 1 length counts its elements");

/* ------------------------------------------------------------------------
 * SAS IO Unit page 5 (extended type 0x10, number 5): PHY power settings
 * ------------------------------------------------------------------------ */

/* keldru only tells whether the page can be read from NVRAM. */
#define MPI2_SASIOUNIT5_PHY_STRIDE                  (16)

/* One PHY's power management settings. The element carries its own PhyNum, so the PHY is
   identified by that field and not by the element's place in the array. The timeouts have no unit
   stated here. */
typedef struct _MPI2_SAS_IO_UNIT5_PHY_PM_SETTINGS
{
    U8  PhyNum;                     /* 0 */
    U8  Flags;                      /* 1 */
    U16 Reserved1;                  /* 2 */
    U32 PartialTimeout;             /* 4 */
    U32 SlumberTimeout;             /* 8 */
    U32 Reserved2;                  /* 12 */
} MPI2_SAS_IO_UNIT5_PHY_PM_SETTINGS, *PTR_MPI2_SAS_IO_UNIT5_PHY_PM_SETTINGS;

MPI2_ASSERT_SIZE(MPI2_SAS_IO_UNIT5_PHY_PM_SETTINGS, MPI2_SASIOUNIT5_PHY_STRIDE);

typedef struct _MPI2_CONFIG_PAGE_SAS_IO_UNIT_5
{
    /* An extended page, so its length is in ExtPageLength and the settings start after 8 bytes of
       header and 8 of fixed fields. */
    MPI2_CONFIG_EXTENDED_PAGE_HEADER Header;    /* 0 */
    U8  NumPhys;                    /* 8 */
    U8  Reserved1;                  /* 9 */
    U16 Reserved2;                  /* 10 */
    U32 Reserved3;                  /* 12 */
    MPI2_SAS_IO_UNIT5_PHY_PM_SETTINGS SASPhyPowerManagementSettings[1];  /* 16 */
} MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, *PTR_MPI2_CONFIG_PAGE_SAS_IO_UNIT_5;

/* For 8 PHYs the length is 16 + 8 * 16 = 144 bytes, or 36 words. n is NumPhys from the page, or
   the number of PHYs expected when a buffer is sized in advance. */
#define MPI2_SASIOUNIT5_PAGE_LENGTH(n) \
    (offsetof(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, SASPhyPowerManagementSettings) + \
     (n) * MPI2_SASIOUNIT5_PHY_STRIDE)

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, 32);   /* own length */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, NumPhys, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5, SASPhyPowerManagementSettings, 16);
static_assert(MPI2_SASIOUNIT5_PAGE_LENGTH(1) == sizeof(MPI2_CONFIG_PAGE_SAS_IO_UNIT_5),
              "SAS IO Unit page 5 length counts its elements");

/* ------------------------------------------------------------------------
 * RAID Configuration page 0 (extended type 0x16): the active configuration
 * ------------------------------------------------------------------------ */

/*
 * One element per volume, per volume member and per hot spare. The element
 * type is ElementFlags & MASK_ELEMENT_TYPE. A volume element names the
 * volume in VolDevHandle; a member element names its volume there and the
 * disk in PhysDiskNum and PhysDiskDevHandle; a hot-spare element names the
 * disk and its pool. keldru reads only the volume elements.
 */
#define MPI2_RAIDCONFIG0_EFLAGS_MASK_ELEMENT_TYPE       (0x000F)
/* The type is a number in the low four bits, and a volume is 0, so it has to be found by masking
   and comparing, not by a bit test. ElementFlags 0x0010 is still a volume element, as 0x0010 &
   0x000F is 0; comparing the whole word with 0 would miss it. */
#define MPI2_RAIDCONFIG0_EFLAGS_VOLUME_ELEMENT          (0x0000)
#define MPI2_RAIDCONFIG0_EFLAGS_VOL_PHYS_DISK_ELEMENT   (0x0001)
#define MPI2_RAIDCONFIG0_EFLAGS_HOT_SPARE_ELEMENT       (0x0002)

#define MPI2_RAIDCONFIG0_ELEMENT_STRIDE             (8)

typedef struct _MPI2_RAIDCONFIG0_CONFIG_ELEMENT
{
    /* Decides which of the following fields apply, so look at it first. The element is the same 8
       bytes for all types; fields that do not belong to its type should not be relied on. */
    U16 ElementFlags;               /* 0 */
    /* For a volume element this handle leads to the volume's pages through the HANDLE form: 0x0142
       becomes address 0x10000142. A member element repeats its volume's handle, so collecting
       handles without the type check would list a volume several times. */
    U16 VolDevHandle;               /* 2 */
    U8  HotSparePool;               /* 4, own layout */
    U8  PhysDiskNum;                /* 5, own layout */
    U16 PhysDiskDevHandle;          /* 6, own layout */
} MPI2_RAIDCONFIG0_CONFIG_ELEMENT, *PTR_MPI2_RAIDCONFIG0_CONFIG_ELEMENT;

MPI2_ASSERT_SIZE(MPI2_RAIDCONFIG0_CONFIG_ELEMENT, MPI2_RAIDCONFIG0_ELEMENT_STRIDE);
MPI2_ASSERT_OFFSET(MPI2_RAIDCONFIG0_CONFIG_ELEMENT, ElementFlags, 0);
MPI2_ASSERT_OFFSET(MPI2_RAIDCONFIG0_CONFIG_ELEMENT, VolDevHandle, 2);
MPI2_ASSERT_OFFSET(MPI2_RAIDCONFIG0_CONFIG_ELEMENT, HotSparePool, 4);
MPI2_ASSERT_OFFSET(MPI2_RAIDCONFIG0_CONFIG_ELEMENT, PhysDiskNum, 5);
MPI2_ASSERT_OFFSET(MPI2_RAIDCONFIG0_CONFIG_ELEMENT, PhysDiskDevHandle, 6);

/* NumPhysDisks counts volume members only; hot spares are NumHotSpares. */
typedef struct _MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0
{
    MPI2_CONFIG_EXTENDED_PAGE_HEADER Header;    /* 0 */
    /* The three counts add up to the element count. Two volumes of two members each and one hot
       spare give 2 + 4 + 1 = 7 elements, and a page of 48 + 7 * 8 = 104 bytes. */
    U8  NumHotSpares;               /* 8 */
    U8  NumPhysDisks;               /* 9 */
    U8  NumVolumes;                 /* 10 */
    U8  Reserved1;                  /* 11 */
    U32 Reserved2[8];               /* 12 */
    /* The loop bound for ConfigElement. NumVolumes is not a substitute, since volume elements
       stand among elements of other types and the whole array has to be scanned to find them. */
    U8  NumElements;                /* 44 */
    U8  Reserved3;                  /* 45 */
    U16 Reserved4;                  /* 46 */
    MPI2_RAIDCONFIG0_CONFIG_ELEMENT ConfigElement[1];   /* 48 */
} MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, *PTR_MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0;

/* With the largest count the 8-bit NumElements can hold, 255, the page is 48 + 2040 = 2088 bytes,
   or 522 words. That is more than a short header can express, while the 16-bit ExtPageLength holds
   it. */
#define MPI2_RAIDCONFIG0_PAGE_LENGTH(n) \
    (offsetof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement) + \
     (n) * MPI2_RAIDCONFIG0_ELEMENT_STRIDE)

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, 56);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, NumHotSpares, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, NumPhysDisks, 9);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, NumVolumes, 10);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, NumElements, 44);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0, ConfigElement, 48);
static_assert(MPI2_RAIDCONFIG0_PAGE_LENGTH(1) == sizeof(MPI2_CONFIG_PAGE_RAID_CONFIGURATION_0),
              "RAID Configuration page 0 length counts its elements");

/* ------------------------------------------------------------------------
 * SAS Device page 0 (extended type 0x12)
 * ------------------------------------------------------------------------ */

/* DeviceInfo. A device is an end device keldru lists when it has one of the
 * SATA, STP, SSP, ATAPI or SEP bits; expanders and initiators have none. */
#define MPI2_SAS_DEVICE_INFO_MASK_DEVICE_TYPE       (0x00000007)
/* The low three bits are a number to be masked and compared, the constants from SSP_INITIATOR on
   are independent bits. EXPANDER (2) and END_DEVICE (1) therefore must not be tested as flags: a
   type of 3 would match both. */
#define MPI2_SAS_DEVICE_INFO_NO_DEVICE              (0x00000000)
#define MPI2_SAS_DEVICE_INFO_END_DEVICE             (0x00000001)
#define MPI2_SAS_DEVICE_INFO_EXPANDER               (0x00000002)
#define MPI2_SAS_DEVICE_INFO_SSP_INITIATOR          (0x00000040)
/* The bits that make a device listable combine to 0x80 | 0x200 | 0x400 | 0x2000 | 0x4000 = 0x6680.
   A SATA disk with 0x00000081 passes, an expander with 0x00000102 does not, because SMP_TARGET is
   left out of the set on purpose of that rule. */
#define MPI2_SAS_DEVICE_INFO_SATA_DEVICE            (0x00000080)
#define MPI2_SAS_DEVICE_INFO_SMP_TARGET             (0x00000100)
#define MPI2_SAS_DEVICE_INFO_STP_TARGET             (0x00000200)
#define MPI2_SAS_DEVICE_INFO_SSP_TARGET             (0x00000400)
#define MPI2_SAS_DEVICE_INFO_ATAPI_DEVICE           (0x00002000)
#define MPI2_SAS_DEVICE_INFO_SEP                    (0x00004000)

/* AccessStatus: a blocked device is passed over. */
#define MPI2_SAS_DEVICE0_ASTATUS_NO_ERRORS          (0x00)
/* A code and not a bit mask, so compare for equality. Codes other than these two may arrive
   without a name here; being different from NO_ERRORS does not make a device blocked. */
#define MPI2_SAS_DEVICE0_ASTATUS_DEVICE_BLOCKED     (0x07)

/* Flags */
#define MPI2_SAS_DEVICE0_FLAGS_PARTIAL_PM_CAPABLE   (0x0800)
/* The two capabilities are independent: a device may offer partial, slumber, both or neither. They
   say what the device can do; the condition a PHY is in at the moment is in PhyInfo of SAS PHY
   page 0. */
#define MPI2_SAS_DEVICE0_FLAGS_SLUMBER_PM_CAPABLE   (0x1000)

typedef struct _MPI2_CONFIG_PAGE_SAS_DEV_0
{
    MPI2_CONFIG_EXTENDED_PAGE_HEADER Header;    /* 0 */
    /* A slot number has a meaning only within its enclosure, so Slot and EnclosureHandle are used
       as a pair. The handle 0x0002 gives the enclosure page address 0x10000002. */
    U16 Slot;                       /* 8 */
    U16 EnclosureHandle;            /* 10 */
    /* At offset 12 this 64-bit field is not aligned to 8 and depends on the packing. Without it
       the field would move to 16 and everything after it would shift as well. */
    U64 SASAddress;                 /* 12 */
    /* The handle to carry into the next get-next request. A walk has to take it from every page
       returned, including pages of blocked devices and expanders that are then passed over, or it
       would ask for the same device again. */
    U16 DevHandle;                  /* 20, own layout */
    U16 Flags;                      /* 22, own layout */
    U8  PhyNum;                     /* 24, own layout */
    U8  PhysicalPort;               /* 25, own layout */
    U8  AccessStatus;               /* 26, own layout */
    U8  Reserved1;                  /* 27 */
    /* Combines the device type number with the protocol bits, which makes it the field that
       decides whether a device is listed. AccessStatus is a separate test. */
    U32 DeviceInfo;                 /* 28 */
    U32 Reserved2[6];               /* 32 */
} MPI2_CONFIG_PAGE_SAS_DEV_0, *PTR_MPI2_CONFIG_PAGE_SAS_DEV_0;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_SAS_DEV_0, 56);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, Slot, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, EnclosureHandle, 10);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, SASAddress, 12);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, DevHandle, 20);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, Flags, 22);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, PhyNum, 24);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, PhysicalPort, 25);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, AccessStatus, 26);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_DEV_0, DeviceInfo, 28);

/* ------------------------------------------------------------------------
 * SAS PHY page 0 (extended type 0x13)
 * ------------------------------------------------------------------------ */

/* PhyInfo: the PHY's power condition. */
#define MPI2_SAS_PHYINFO_PHY_POWER_CONDITION_MASK   (0x18000000)
/* A two-bit field at bits 27-28. Mask and compare: ACTIVE is 0 and cannot be found by a bit test,
   and UNKNOWN has both bits set, so testing the PARTIAL or SLUMBER bit alone would also accept
   UNKNOWN. */
#define MPI2_SAS_PHYINFO_PHY_POWER_ACTIVE           (0x00000000)
#define MPI2_SAS_PHYINFO_PHY_POWER_PARTIAL          (0x08000000)
#define MPI2_SAS_PHYINFO_PHY_POWER_SLUMBER          (0x10000000)
#define MPI2_SAS_PHYINFO_PHY_POWER_UNKNOWN          (0x18000000)

typedef struct _MPI2_CONFIG_PAGE_SAS_PHY_0
{
    MPI2_CONFIG_EXTENDED_PAGE_HEADER Header;    /* 0 */
    /* Links the PHY to the device attached to it: this is a device handle, the kind of value that
       the HANDLE form of the SAS Device pages takes, and not a PHY number. */
    U16 AttachedDevHandle;          /* 8 */
    U16 Reserved1;                  /* 10 */
    U32 Reserved2[3];               /* 12 */
    U32 PhyInfo;                    /* 24 */
    U32 Reserved3;                  /* 28 */
} MPI2_CONFIG_PAGE_SAS_PHY_0, *PTR_MPI2_CONFIG_PAGE_SAS_PHY_0;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_SAS_PHY_0, 32);   /* own length */
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_PHY_0, PhyInfo, 24);

/* ------------------------------------------------------------------------
 * SAS Enclosure page 0 (extended type 0x15)
 * ------------------------------------------------------------------------ */

typedef struct _MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0
{
    MPI2_CONFIG_EXTENDED_PAGE_HEADER Header;    /* 0 */
    U32 Reserved1;                  /* 8 */
    /* The 64-bit identifier that BIOS page 2 uses to name an enclosure, as opposed to the 16-bit
       handle used in page addresses. It sits at offset 12, so it too needs the packed layout. */
    U64 EnclosureLogicalID;         /* 12 */
    /* Both the key for reading this page directly and the value that continues a walk. It equals
       EnclosureHandle in SAS Device page 0 for the devices in this enclosure. */
    U16 EnclosureHandle;            /* 20, own layout */
    U16 NumSlots;                   /* 22, own layout */
    /* Slot numbers need not begin at 0. With StartSlot 1 and NumSlots 8 the slots are 1 to 8, the
       last being StartSlot + NumSlots - 1; with NumSlots 0 the range is empty and that formula
       must not be used. */
    U16 StartSlot;                  /* 24, own layout */
    U16 Reserved2;                  /* 26 */
    U32 Reserved3[3];               /* 28 */
} MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, *PTR_MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0;

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, 40);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, EnclosureLogicalID, 12);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, EnclosureHandle, 20);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, NumSlots, 22);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_SAS_ENCLOSURE_0, StartSlot, 24);

/* ------------------------------------------------------------------------
 * Log page 0 (extended type 0x14): the integrated-RAID event log
 * ------------------------------------------------------------------------ */

#define MPI2_LOG_0_LOG_DATA_LENGTH                  (28)
/* The 20 bytes of fixed fields and 28 bytes of data add up to this stride of 48. A change to the
   data length has to change it too. */
#define MPI2_LOG_0_ENTRY_STRIDE                     (48)

typedef struct _MPI2_LOG_0_ENTRY
{
    /* Not a calendar time. The count starts over with the controller's reset, so a later entry can
       have a smaller stamp than an earlier one, and stamps from before and after a reset cannot be
       subtracted. */
    U64 TimeStamp;                  /* 0, seconds since the controller's reset */
    U32 Reserved1;                  /* 8 */
    /* 16 bits wide, so the numbers repeat after 65,536 values. Code that looks for new entries
       should allow for the step from 65535 to 0 and not rely on a plain greater-than. */
    U16 LogSequence;                /* 12 */
    U16 LogEntryQualifier;          /* 14 */
    U8  VP_ID;                      /* 16 */
    U8  VF_ID;                      /* 17 */
    U16 Reserved2;                  /* 18 */
    /* Event data as raw bytes. It begins at offset 20 of an entry, so wider values inside are best
       copied out bytewise, and zero bytes in it do not mark an end. */
    U8  LogData[MPI2_LOG_0_LOG_DATA_LENGTH];    /* 20 */
} MPI2_LOG_0_ENTRY, *PTR_MPI2_LOG_0_ENTRY;

MPI2_ASSERT_SIZE(MPI2_LOG_0_ENTRY, MPI2_LOG_0_ENTRY_STRIDE);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, TimeStamp, 0);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, Reserved1, 8);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, LogSequence, 12);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, LogEntryQualifier, 14);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, VP_ID, 16);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, VF_ID, 17);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, Reserved2, 18);
MPI2_ASSERT_OFFSET(MPI2_LOG_0_ENTRY, LogData, 20);

/* NumLogEntries elements of LogEntry; writing the page back with
 * NumLogEntries 0 clears the log. */
typedef struct _MPI2_CONFIG_PAGE_LOG_0
{
    MPI2_CONFIG_EXTENDED_PAGE_HEADER Header;    /* 0 */
    U32 Reserved1;                  /* 8 */
    U32 Reserved2;                  /* 12 */
    /* The one variable-length page here with a 16-bit count. Check
       MPI2_LOG_0_PAGE_LENGTH(NumLogEntries) against the bytes read before looping, since the count
       is data from the page and not a property of the buffer. */
    U16 NumLogEntries;              /* 16 */
    U16 Reserved3;                  /* 18 */
    /* Starts at 20, which is not a multiple of 8, although an entry begins with a 64-bit field.
       With natural alignment the array would move to 24 and the structure would be 72 bytes and
       not 68. */
    MPI2_LOG_0_ENTRY LogEntry[1];   /* 20 */
} MPI2_CONFIG_PAGE_LOG_0, *PTR_MPI2_CONFIG_PAGE_LOG_0;

/* 100 entries give 20 + 4800 = 4820 bytes, or 1205 words. An empty log is 20 bytes, less than
   sizeof the structure, so a length check against sizeof would reject it. */
#define MPI2_LOG_0_PAGE_LENGTH(n) \
    (offsetof(MPI2_CONFIG_PAGE_LOG_0, LogEntry) + (n) * MPI2_LOG_0_ENTRY_STRIDE)

MPI2_ASSERT_SIZE(MPI2_CONFIG_PAGE_LOG_0, 68);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_LOG_0, Header, 0);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_LOG_0, Reserved1, 8);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_LOG_0, Reserved2, 12);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_LOG_0, NumLogEntries, 16);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_LOG_0, Reserved3, 18);
MPI2_ASSERT_OFFSET(MPI2_CONFIG_PAGE_LOG_0, LogEntry, 20);
/* With one entry the macro must give 20 + 48 = 68, the size of the structure. The check guards
   both the stride constant and the array's offset. */
static_assert(MPI2_LOG_0_PAGE_LENGTH(1) == sizeof(MPI2_CONFIG_PAGE_LOG_0),
              "Log page 0 length counts its entries");

#pragma pack(pop)

#endif /* MPI2_CNFG_H */
