/*
 * How the reports name an adapter: the chip label of its type (LIST's
 * Adapter Type column, DISPLAY's "Controller type", through
 * GetAdapterTypeStr) and the maker's PCI vendor ID, which LIST's Vendor ID
 * column shows for every adapter.
 *
 * These are the command layer's own; the controller library's device-ID
 * table names the parts for its records and is not read here.
 */
#ifndef ADAPTER_LABELS_H
#define ADAPTER_LABELS_H

#include "mytypes.h"

/* The maker's PCI vendor ID: a constant, not read from the adapter. */
#define ORVANE_PCI_VENDOR_ID  0xF1E7

/* Longest label; the type column is laid out for it. */
#define ADAPTER_TYPE_LABEL_MAX_LENGTH 9

typedef struct _ADAPTER_TYPE_LABEL
{
    U16 PciDeviceId;
    const CHAR *Label;
} ADAPTER_TYPE_LABEL;

/* Sixteen of the SAS3 parts. The two newest (0x0328, 0x0329) have no label
 * yet and show as "UNKNOWN", like any device ID not listed. */
static constexpr ADAPTER_TYPE_LABEL gAdapterTypeLabels[] =
{
    { 0x0300, "QEV3004" }, { 0x0301, "QEV3008" }, { 0x0302, "QEV3016" },
    { 0x0303, "QEV3104" }, { 0x0304, "QEV3108" }, { 0x0305, "QEV3116" },
    { 0x0306, "QEV3124" }, { 0x0307, "QEV3132" },
    { 0x0320, "QEV3204" }, { 0x0321, "QEV3208" }, { 0x0322, "QEV3216" },
    { 0x0323, "QEV3224" }, { 0x0324, "QEV3304" }, { 0x0325, "QEV3308" },
    { 0x0326, "QEV3316" }, { 0x0327, "QEV3324" },
};

#define ADAPTER_TYPE_LABEL_ROWS ((U32)(sizeof(gAdapterTypeLabels) / sizeof(gAdapterTypeLabels[0])))

static constexpr BOOLEAN AdapterTypeLabelsFitTheColumn()
{
    for (U32 i = 0; i < ADAPTER_TYPE_LABEL_ROWS; i++)
    {
        U32 length = 0;
        while (gAdapterTypeLabels[i].Label[length] != '\0')
        {
            length++;
        }
        if (length > ADAPTER_TYPE_LABEL_MAX_LENGTH)
        {
            return FALSE;
        }
    }
    return TRUE;
}

static_assert(AdapterTypeLabelsFitTheColumn(), "adapter type labels are at most 9 characters");

/* The label of a PCI device ID, "UNKNOWN" for one not listed. */
static inline const CHAR *AdapterTypeLabel(U32 PciDeviceId)
{
    for (U32 i = 0; i < ADAPTER_TYPE_LABEL_ROWS; i++)
    {
        if (gAdapterTypeLabels[i].PciDeviceId == PciDeviceId)
        {
            return gAdapterTypeLabels[i].Label;
        }
    }
    return "UNKNOWN";
}

#endif /* ADAPTER_LABELS_H */
