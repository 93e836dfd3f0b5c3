/*
 * Identity of the Orvane controller family: the maker's PCI vendor IDs,
 * the device-ID table (family and friendly name of every part), the chip
 * labels LIST prints, the parts whose usable volume size the library
 * computes, and the flash card's model code.
 *
 * This header is the one place these values live. The controller library,
 * the command layer and the simulated controller all read them from here.
 */
#ifndef QEVLIB2_DEVICE_IDS_H
#define QEVLIB2_DEVICE_IDS_H

#include "mpi2_type.h"

/* PCI vendor IDs: the maker's, and the OEM partner's (recorded instead when
 * the OEM RAID-mode family is asked for). */
#define QEVLIB2_PCI_VENDOR_ID_ORVANE   0xF1E7
#define QEVLIB2_PCI_VENDOR_ID_OEM      0xF1E8

/* Four-character model code that Manufacturing page 0's chip name of a
 * genuine flash card begins with. */
#define QEVLIB2_NIMBRA_MODEL_CODE      "NMBR"
#define QEVLIB2_NIMBRA_MODEL_CODE_LEN  4

typedef enum _QEVLIB2_DEVICE_FAMILY
{
    QevLib2FamilyNone = 0,
    QevLib2FamilyOemRaidMode,       /* the OEM partner's RAID-mode line */
    QevLib2FamilySas2,              /* SAS2 parts */
    QevLib2FamilySas2NimbraChip,    /* the SAS2 part that is also the flash card's chip */
    QevLib2FamilyNimbra,            /* the PCIe flash card */
    QevLib2FamilySas3               /* SAS3 parts (MPI 2.5) */
} QEVLIB2_DEVICE_FAMILY;

typedef struct _QEVLIB2_DEVICE_ID_ENTRY
{
    U16 PciDeviceId;
    QEVLIB2_DEVICE_FAMILY Family;
    const char *FriendlyName;
} QEVLIB2_DEVICE_ID_ENTRY;

/* SAS3 parts come in two runs of consecutive device IDs. */
#define QEVLIB2_SAS3_RUN1_FIRST  0x0300
#define QEVLIB2_SAS3_RUN1_LAST   0x0307
#define QEVLIB2_SAS3_RUN2_FIRST  0x0320
#define QEVLIB2_SAS3_RUN2_LAST   0x0329

#define QEVLIB2_NIMBRA_CHIP_DEVICE_ID  0x021F
#define QEVLIB2_NIMBRA_DEVICE_ID       0x0230

#define QEVLIB2_DEVICE_ID_TABLE_ROWS 37

static constexpr QEVLIB2_DEVICE_ID_ENTRY gQevLib2DeviceIdTable[QEVLIB2_DEVICE_ID_TABLE_ROWS] =
{
    { 0x0A10, QevLib2FamilyOemRaidMode,    "QEV2108 RAID-mode" },
    { 0x0A11, QevLib2FamilyOemRaidMode,    "QEV2208 RAID-mode" },

    { 0x0210, QevLib2FamilySas2,           "QEV2004" },
    { 0x0211, QevLib2FamilySas2,           "QEV2008" },
    { 0x0212, QevLib2FamilySas2,           "QEV2104" },
    { 0x0213, QevLib2FamilySas2,           "QEV2108 A1" },
    { 0x0214, QevLib2FamilySas2,           "QEV2108 B0" },
    { 0x0215, QevLib2FamilySas2,           "QEV2116 A1" },
    { 0x0216, QevLib2FamilySas2,           "QEV2116 B0" },
    { 0x0217, QevLib2FamilySas2,           "QEV2208 A0" },
    { 0x0218, QevLib2FamilySas2,           "QEV2208 B0" },
    { 0x0219, QevLib2FamilySas2,           "QEV2308 A0" },
    { 0x021A, QevLib2FamilySas2,           "QEV2308 B0" },
    { 0x021B, QevLib2FamilySas2,           "QEV2308 C0" },
    { 0x021C, QevLib2FamilySas2,           "QEV2316" },
    { 0x021D, QevLib2FamilySas2,           "QEV2324" },
    { 0x021E, QevLib2FamilySas2,           "QEV2332" },
    { QEVLIB2_NIMBRA_CHIP_DEVICE_ID, QevLib2FamilySas2NimbraChip, "QEV2308 N0" },

    { QEVLIB2_NIMBRA_DEVICE_ID, QevLib2FamilyNimbra, "Nimbra Flash Card" },

    { 0x0300, QevLib2FamilySas3,           "QEV3004" },
    { 0x0301, QevLib2FamilySas3,           "QEV3008" },
    { 0x0302, QevLib2FamilySas3,           "QEV3016" },
    { 0x0303, QevLib2FamilySas3,           "QEV3104" },
    { 0x0304, QevLib2FamilySas3,           "QEV3108" },
    { 0x0305, QevLib2FamilySas3,           "QEV3116" },
    { 0x0306, QevLib2FamilySas3,           "QEV3124" },
    { 0x0307, QevLib2FamilySas3,           "QEV3132" },

    { 0x0320, QevLib2FamilySas3,           "QEV3204" },
    { 0x0321, QevLib2FamilySas3,           "QEV3208" },
    { 0x0322, QevLib2FamilySas3,           "QEV3216" },
    { 0x0323, QevLib2FamilySas3,           "QEV3224" },
    { 0x0324, QevLib2FamilySas3,           "QEV3304" },
    { 0x0325, QevLib2FamilySas3,           "QEV3308" },
    { 0x0326, QevLib2FamilySas3,           "QEV3316" },
    { 0x0327, QevLib2FamilySas3,           "QEV3324" },
    { 0x0328, QevLib2FamilySas3,           "QEV3404" },
    { 0x0329, QevLib2FamilySas3,           "QEV3408" },
};

/* LIST's chip labels (at most 9 characters): sixteen of the SAS3 parts.
 * The two newest parts (0x0328, 0x0329) have no label yet. */
typedef struct _QEVLIB2_ADAPTER_LABEL
{
    U16 PciDeviceId;
    const char *Label;
} QEVLIB2_ADAPTER_LABEL;

#define QEVLIB2_ADAPTER_LABEL_ROWS 16

static constexpr QEVLIB2_ADAPTER_LABEL gQevLib2AdapterLabels[QEVLIB2_ADAPTER_LABEL_ROWS] =
{
    { 0x0300, "QEV3004" }, { 0x0301, "QEV3008" }, { 0x0302, "QEV3016" },
    { 0x0303, "QEV3104" }, { 0x0304, "QEV3108" }, { 0x0305, "QEV3116" },
    { 0x0306, "QEV3124" }, { 0x0307, "QEV3132" },
    { 0x0320, "QEV3204" }, { 0x0321, "QEV3208" }, { 0x0322, "QEV3216" },
    { 0x0323, "QEV3224" }, { 0x0324, "QEV3304" }, { 0x0325, "QEV3308" },
    { 0x0326, "QEV3316" }, { 0x0327, "QEV3324" },
};

/* Parts whose usable volume size the library computes when a volume is
 * created: every SAS3 part and the six oldest SAS2 parts. */
#define QEVLIB2_VOLUME_SIZE_ID_ROWS 24

static constexpr U16 gQevLib2VolumeSizeIds[QEVLIB2_VOLUME_SIZE_ID_ROWS] =
{
    0x0210, 0x0211, 0x0212, 0x0213, 0x0214, 0x0215,
    0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0306, 0x0307,
    0x0320, 0x0321, 0x0322, 0x0323, 0x0324, 0x0325, 0x0326, 0x0327,
    0x0328, 0x0329,
};

/* Lookups. A device ID that is not in the table has no family. */
static inline const QEVLIB2_DEVICE_ID_ENTRY *QevLib2FindDeviceId(U32 pciDeviceId)
{
    for (U32 i = 0; i < QEVLIB2_DEVICE_ID_TABLE_ROWS; i++)
    {
        if (gQevLib2DeviceIdTable[i].PciDeviceId == pciDeviceId)
        {
            return &gQevLib2DeviceIdTable[i];
        }
    }
    return 0;
}

static inline QEVLIB2_DEVICE_FAMILY QevLib2DeviceFamily(U32 pciDeviceId)
{
    const QEVLIB2_DEVICE_ID_ENTRY *entry = QevLib2FindDeviceId(pciDeviceId);
    return entry ? entry->Family : QevLib2FamilyNone;
}

static inline int QevLib2IsSas3DeviceId(U32 pciDeviceId)
{
    return (pciDeviceId >= QEVLIB2_SAS3_RUN1_FIRST && pciDeviceId <= QEVLIB2_SAS3_RUN1_LAST) ||
           (pciDeviceId >= QEVLIB2_SAS3_RUN2_FIRST && pciDeviceId <= QEVLIB2_SAS3_RUN2_LAST);
}

#endif /* QEVLIB2_DEVICE_IDS_H */
