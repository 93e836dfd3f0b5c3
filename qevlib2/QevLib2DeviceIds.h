/*
 * Identity of the Orvane controller family as the controller library knows
 * it: the maker's PCI vendor IDs, the device-ID table and the flash card's
 * model code.
 *
 * The device-ID table has one row per PCI device ID, holding every fact of
 * that part: its family (which the discovery filter admits), its friendly
 * name, and whether it starts a run of consecutive IDs that use the MPI 2.5
 * message forms. Such a run is the starting row and the rows after it whose
 * IDs follow one by one; only SAS3 parts form runs, and the compile-time
 * checks below hold the runs and the family column to each other.
 *
 * Every adapter the family filter admits computes usable volume sizes, so
 * no list of such parts is kept.
 */
#ifndef QEVLIB2_DEVICE_IDS_H
#define QEVLIB2_DEVICE_IDS_H

#include "mytypes.h"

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
    BOOLEAN StartsMpi25Run;
} QEVLIB2_DEVICE_ID_ENTRY;

#define QEVLIB2_NIMBRA_CHIP_DEVICE_ID  0x021F
#define QEVLIB2_NIMBRA_DEVICE_ID       0x0230

static constexpr QEVLIB2_DEVICE_ID_ENTRY gQevLib2DeviceIdTable[] =
{
    { 0x0A10, QevLib2FamilyOemRaidMode,    "QEV2108 RAID-mode",  FALSE },
    { 0x0A11, QevLib2FamilyOemRaidMode,    "QEV2208 RAID-mode",  FALSE },

    { 0x0210, QevLib2FamilySas2,           "QEV2004",            FALSE },
    { 0x0211, QevLib2FamilySas2,           "QEV2008",            FALSE },
    { 0x0212, QevLib2FamilySas2,           "QEV2104",            FALSE },
    { 0x0213, QevLib2FamilySas2,           "QEV2108 A1",         FALSE },
    { 0x0214, QevLib2FamilySas2,           "QEV2108 B0",         FALSE },
    { 0x0215, QevLib2FamilySas2,           "QEV2116 A1",         FALSE },
    { 0x0216, QevLib2FamilySas2,           "QEV2116 B0",         FALSE },
    { 0x0217, QevLib2FamilySas2,           "QEV2208 A0",         FALSE },
    { 0x0218, QevLib2FamilySas2,           "QEV2208 B0",         FALSE },
    { 0x0219, QevLib2FamilySas2,           "QEV2308 A0",         FALSE },
    { 0x021A, QevLib2FamilySas2,           "QEV2308 B0",         FALSE },
    { 0x021B, QevLib2FamilySas2,           "QEV2308 C0",         FALSE },
    { 0x021C, QevLib2FamilySas2,           "QEV2316",            FALSE },
    { 0x021D, QevLib2FamilySas2,           "QEV2324",            FALSE },
    { 0x021E, QevLib2FamilySas2,           "QEV2332",            FALSE },
    { QEVLIB2_NIMBRA_CHIP_DEVICE_ID, QevLib2FamilySas2NimbraChip, "QEV2308 N0", FALSE },

    { QEVLIB2_NIMBRA_DEVICE_ID, QevLib2FamilyNimbra, "Nimbra Flash Card", FALSE },

    { 0x0300, QevLib2FamilySas3,           "QEV3004",            TRUE  },
    { 0x0301, QevLib2FamilySas3,           "QEV3008",            FALSE },
    { 0x0302, QevLib2FamilySas3,           "QEV3016",            FALSE },
    { 0x0303, QevLib2FamilySas3,           "QEV3104",            FALSE },
    { 0x0304, QevLib2FamilySas3,           "QEV3108",            FALSE },
    { 0x0305, QevLib2FamilySas3,           "QEV3116",            FALSE },
    { 0x0306, QevLib2FamilySas3,           "QEV3124",            FALSE },
    { 0x0307, QevLib2FamilySas3,           "QEV3132",            FALSE },

    { 0x0320, QevLib2FamilySas3,           "QEV3204",            TRUE  },
    { 0x0321, QevLib2FamilySas3,           "QEV3208",            FALSE },
    { 0x0322, QevLib2FamilySas3,           "QEV3216",            FALSE },
    { 0x0323, QevLib2FamilySas3,           "QEV3224",            FALSE },
    { 0x0324, QevLib2FamilySas3,           "QEV3304",            FALSE },
    { 0x0325, QevLib2FamilySas3,           "QEV3308",            FALSE },
    { 0x0326, QevLib2FamilySas3,           "QEV3316",            FALSE },
    { 0x0327, QevLib2FamilySas3,           "QEV3324",            FALSE },
    { 0x0328, QevLib2FamilySas3,           "QEV3404",            FALSE },
    { 0x0329, QevLib2FamilySas3,           "QEV3408",            FALSE },
};

#define QEVLIB2_DEVICE_ID_TABLE_ROWS \
    ((U32)(sizeof(gQevLib2DeviceIdTable) / sizeof(gQevLib2DeviceIdTable[0])))

/* Whether the row lies in an MPI 2.5 run: walking back over rows whose IDs
 * follow one by one reaches a row that starts a run. */
static constexpr BOOLEAN QevLib2RowInMpi25Run(U32 Row)
{
    for (;;)
    {
        if (gQevLib2DeviceIdTable[Row].StartsMpi25Run)
        {
            return TRUE;
        }
        if (Row == 0 ||
            gQevLib2DeviceIdTable[Row].PciDeviceId != gQevLib2DeviceIdTable[Row - 1].PciDeviceId + 1)
        {
            return FALSE;
        }
        Row--;
    }
}

/* Lookups. A device ID that is not in the table has no family. */
static constexpr const QEVLIB2_DEVICE_ID_ENTRY *QevLib2FindDeviceId(U32 pciDeviceId)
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

static constexpr QEVLIB2_DEVICE_FAMILY QevLib2DeviceFamily(U32 pciDeviceId)
{
    const QEVLIB2_DEVICE_ID_ENTRY *entry = QevLib2FindDeviceId(pciDeviceId);
    return entry ? entry->Family : QevLib2FamilyNone;
}

/* Whether an adapter of this device ID uses the MPI 2.5 message forms: its
 * ID lies in one of the table's runs. */
static constexpr BOOLEAN QevLib2UsesMpi25(U32 pciDeviceId)
{
    const QEVLIB2_DEVICE_ID_ENTRY *entry = QevLib2FindDeviceId(pciDeviceId);
    return entry ? QevLib2RowInMpi25Run((U32)(entry - gQevLib2DeviceIdTable)) : FALSE;
}

/* Compile-time checks of the table: every device ID once; the runs hold
 * exactly the SAS3 parts; the flash card's two IDs have their families. */
static constexpr BOOLEAN QevLib2DeviceIdsAreUnique()
{
    for (U32 i = 0; i < QEVLIB2_DEVICE_ID_TABLE_ROWS; i++)
    {
        for (U32 j = i + 1; j < QEVLIB2_DEVICE_ID_TABLE_ROWS; j++)
        {
            if (gQevLib2DeviceIdTable[i].PciDeviceId == gQevLib2DeviceIdTable[j].PciDeviceId)
            {
                return FALSE;
            }
        }
    }
    return TRUE;
}

static constexpr BOOLEAN QevLib2Mpi25RunsMatchFamilies()
{
    for (U32 i = 0; i < QEVLIB2_DEVICE_ID_TABLE_ROWS; i++)
    {
        const BOOLEAN IsSas3 = gQevLib2DeviceIdTable[i].Family == QevLib2FamilySas3 ? TRUE : FALSE;
        if (QevLib2RowInMpi25Run(i) != IsSas3)
        {
            return FALSE;
        }
    }
    return TRUE;
}

static_assert(QevLib2DeviceIdsAreUnique(), "each device ID has one row");
static_assert(QevLib2Mpi25RunsMatchFamilies(), "the MPI 2.5 runs are the SAS3 parts");
static_assert(QevLib2DeviceFamily(QEVLIB2_NIMBRA_CHIP_DEVICE_ID) == QevLib2FamilySas2NimbraChip,
              "the flash card's chip is in the table");
static_assert(QevLib2DeviceFamily(QEVLIB2_NIMBRA_DEVICE_ID) == QevLib2FamilyNimbra,
              "the flash card is in the table");

#endif /* QEVLIB2_DEVICE_IDS_H */
