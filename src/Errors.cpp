/*
 * Errors module: the text of each refusal entry the library records when
 * it refuses to create a volume or to add a hot spare.
 */
#include "Errors.h"

#include "QevLib2.h"
#include "pal.h"
#include "palutil.h"

/* The one buffer of composed descriptions (see Errors.h). */
static CHAR gErrorDescription[ERROR_DESCRIPTION_LEN];
// gErrorDescription is shared by the functions below that compose text, so a pointer they return
// holds its text only until the next composing call; a caller that needs two descriptions must
// copy the first. PalPrintToBuffer receives the array with no separate length, and raising
// ERROR_DESCRIPTION_LEN above PAL_PRINT_BUFFER_SIZE stops the build here.
static_assert(ERROR_DESCRIPTION_LEN <= PAL_PRINT_BUFFER_SIZE, "descriptions are formatted whole");

// The fixed sentences carry no sub-status value, so getErrorDescription returns them by pointer
// without touching the shared buffer. They stay valid for the life of the program.
static const CHAR MSG_RCS_NONE[] = "No Errors returned";
// Used twice: for the status of its own and as the single-reason sentence in IncompatibilityTexts,
// as is the SSD and Non-SSD sentence after it. Rewording either one changes both results.
static const CHAR MSG_RCS_SAS_SATA_MISMATCH[] =
    "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives";
static const CHAR MSG_RCS_SSD_HDD_MISMATCH[] =
    "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives";
static const CHAR MSG_RCS_EXCEEDS_MAX_DISK_COUNT[] =
    "The number of drives specified exceeds the maximum allowed for the requested volume type";
static const CHAR MSG_RCS_WILL_EXCEED_MAX_DISK_COUNT[] =
    "The number of drives specified exceeds the maximum allowed for all volumes combined in the adapter.";
static const CHAR MSG_RCS_NOT_ENOUGH_DISKS[] =
    "The number of drives specified does not meet the minimum required to create a RAID volume of requested type";
static const CHAR MSG_RCS_NO_64BIT_ADDRESSING[] =
    "The current firmware does not support 64 Bit addressing, so volume size greater than 2TB cannot be created";
static const CHAR MSG_RCS_NO_RAID[] =
    "The current controller has initiator-only firmware and does not support RAID. Please flash RAID0, RAID1, "
    "RAID1E or RAID10 enabled firmware to create a RAID volume";
static const CHAR MSG_RCS_VOLUME_TYPE_NOT_AVAILABLE[] =
    "Requested volume type cannot be supported by current controller firmware";
static const CHAR MSG_RCS_HS_NOT_ON_SAME_ADAPTER[] =
    "The drive specified as HotSpare is not on the same controller where the RAID volume resides";
static const CHAR MSG_RCS_HS_NO_VOLUME[] =
    "There are no existing volumes on the controller to allow adding a HotSpare.";
static const CHAR MSG_RCS_HS_NO_MIRRORING_VOLUME[] =
    "There are no RAID1/RAID1E volumes on the controller to allow adding a HotSpare.";
static const CHAR MSG_RCS_EVEN_DRIVES_SRAID10[] =
    "The controller firmware supports only even number of drives for a RAID10 volume.";
static const CHAR MSG_RCS_ODD_DRIVES_RAID1E[] =
    "The controller firmware supports only odd number of drives for a RAID1E volume.";
static const CHAR MSG_RCS_EVEN_DRIVES_RAID1E[] =
    "The controller firmware supports only even number of drives for a RAID1E volume.";
static const CHAR MSG_RCS_NO_SRAID10[] = "RAID10 Volume type is not supported by current controller firmware.";
static const CHAR MSG_RCS_NO_PI[] =
    "Creation of PI enabled volume is not supported by current controller firmware.";
static const CHAR MSG_RCS_EXCEEDS_MAX_CONFIGURABLE[] =
    "The number of drives specified exceeds the maximum configurable drives on the controller.";
// Serves two cases: a status value that getErrorDescription has no case for, and an
// incompatibility sub-status in which ParseErrorCode finds no listed bit.
static const CHAR MSG_RCS_UNKNOWN[] = "Unknown Error";

static const CHAR MSG_RCS_MIGRATE_MUST_SYNCHRONIZE[] =
    "Cannot migrate data. The volume must be allowed to synchronize to enable migrating data.";
static const CHAR MSG_RCS_MIGRATE_MUST_USE_RAID1[] =
    "Cannot migrate data. Migration can be done only for RAID 1 (IM) volume type";
// Returned for a migration sub-status that matches neither listed code, so the caller still gets a
// valid pointer there, not null.
static const CHAR MSG_RCS_EMPTY[] = "";

/* Sub-status 1 of code 11, beside the library's
 * QEVLIB2_RCS_SUB_MIP_CODE_MUST_USE_RAID1 (2); no check records it. */
#define MIP_CODE_MUST_SYNCHRONIZE 1u

/* The single-reason sentences of code 26. */
static const CHAR MSG_INCOMPAT_4K_SECTOR[] =
    "Drives specified cannot be used as RAID members as they are a mix of different sector sizes";
static const CHAR MSG_INCOMPAT_PI[] =
    "Drives specified cannot be used as RAID member as they are mixture of PI and non PI drives";
static const CHAR MSG_INCOMPAT_PI_ENABLED[] =
    "Drives specified cannot be used as RAID member as they are a mix of PI enabled and PI disabled drives";

/* One row per incompatibility bit, in ascending order: the sentence when
 * it is the only reason, and its part of the composed list. */
typedef struct _INCOMPATIBILITY_TEXT
{
    // ParseErrorCode tests this both for equality with the whole sub-status and with a bitwise
    // AND, so a row must hold exactly one bit and no two rows may share it.
    U32 Bit;
    const CHAR *Sentence;
    // Must end in a comma and a space: ParseErrorCode overwrites the second-last character of the
    // finished list, whichever row came last.
    const CHAR *Part;
} INCOMPATIBILITY_TEXT;

// Row order is the order in which the reasons appear in a composed list. The 68-character prefix
// and all five parts come to 204 characters, 205 with the terminator, and they are joined without
// a length argument, so a new or longer part must keep that total within ERROR_DESCRIPTION_LEN.
static const INCOMPATIBILITY_TEXT IncompatibilityTexts[] =
{
    { QEVLIB2_RCS_SUB_IDF_SAS_SATA_INCOMPATIBILITY,   MSG_RCS_SAS_SATA_MISMATCH, "SAS and SATA type drives, " },
    { QEVLIB2_RCS_SUB_IDF_HDD_SSD_INCOMPATIBILITY,    MSG_RCS_SSD_HDD_MISMATCH,  "SSD and Non-SSD type drives, " },
    { QEVLIB2_RCS_SUB_IDF_4K_SECTOR_INCOMPATIBILITY,  MSG_INCOMPAT_4K_SECTOR,    "different sector sizes, " },
    { QEVLIB2_RCS_SUB_IDF_PI_INCOMPATIBILITY,         MSG_INCOMPAT_PI,           "PI and non PI drives, " },
    { QEVLIB2_RCS_SUB_IDF_PI_ENABLED_INCOMPATIBILITY, MSG_INCOMPAT_PI_ENABLED,   "PI enabled and PI disabled drives, " },
};
// Taken from the array itself, so both loops in ParseErrorCode follow when a row is added.
#define INCOMPATIBILITY_TEXT_COUNT (sizeof(IncompatibilityTexts) / sizeof(IncompatibilityTexts[0]))

// Ends in a space so that the first part can be appended directly. It matches the opening of the
// SAS/SATA and SSD sentences, which keeps composed and single-reason texts alike.
static const CHAR MSG_INCOMPAT_PREFIX[] =
    "Drives specified cannot be used as RAID member as they are a mix of ";

/* The explanations of code 1, by refusal code (bits 24-31). */
static const CHAR *InvalidDiskExplanation(U32 refusalCode)
{
    // The value arrives masked but not shifted down, so the case constants must hold the code in
    // its place in the upper bits, not as a small number.
    switch (refusalCode)
    {
    case QEVLIB2_RCS_SUB_IDF_CODE_NON_DISK_DEVICE:           return "The device is not a disk drive.";
    case QEVLIB2_RCS_SUB_IDF_CODE_NON_512_BLOCK_SIZE:        return "The drive does not have 512 bytes block size.";
    case QEVLIB2_RCS_SUB_IDF_CODE_NOT_LUN0:                  return "The drive must be at LUN 0.";
    case QEVLIB2_RCS_SUB_IDF_CODE_REMOVABLE_MEDIA:           return "The device is a removable media.";
    case QEVLIB2_RCS_SUB_IDF_CODE_UNKNOWN_DEVICE_TYPE:       return "The device is of Unknown device type.";
    case QEVLIB2_RCS_SUB_IDF_CODE_DISK_HAS_PARTITIONS:       return "The drive has one or more valid partitions.";
    case QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_MATCH_ADAPTER:    return "The drive is not attached to the current adapter.";
    case QEVLIB2_RCS_SUB_IDF_CODE_DISK_NOT_FOUND:            return "The drive could not be found.";
    case QEVLIB2_RCS_SUB_IDF_CODE_INVALID_BLOCK_SIZE:        return "The drive block size is invalid.";
    case QEVLIB2_RCS_SUB_IDF_CODE_4K_BLOCK_SIZE_NOT_SUPPORTED: return "The drive does not have 4K bytes block size.";
    case QEVLIB2_RCS_SUB_IDF_CODE_INVALID_DISK_TYPE:         return "The drive type is invalid.";
    // A code without a case still yields a string, never null, because the result is passed
    // straight to a %s in getInvalidDiskFoundError.
    default:                                                 return "";
    }
}

// Unpacks three fields from one sub-status: bus, target and refusal code. Bus 1, target 5 and the
// not-found code give "Invalid drive specified at Bus:1 Target:5. The drive could not be found."
const CHAR *getInvalidDiskFoundError(U32 SubStatus)
{
    // The bus is shifted down after masking, while the target needs no shift because its field
    // starts at bit 0.
    U32 bus = (SubStatus & QEVLIB2_RCS_SUB_IDF_BUS_MASK) >> QEVLIB2_RCS_SUB_IDF_BUS_SHIFT;
    U32 target = SubStatus & QEVLIB2_RCS_SUB_IDF_TARGET_MASK;
    PalPrintToBuffer(gErrorDescription, "Invalid drive specified at Bus:%u Target:%u. %s", bus, target,
                     InvalidDiskExplanation(SubStatus & QEVLIB2_RCS_SUB_IDF_CODE_MASK));
    return gErrorDescription;
}

/* Enclosure in the upper and slot in the lower half of the sub-status. */
static U32 EnclosureOf(U32 SubStatus)
{
    // With enclosure 2 and slot 5 the sub-status is 0x00020005: this yields 2, and SlotOf yields 5
    // from the same value.
    return (SubStatus & QEVLIB2_RCS_SUB_MPD_ENCLHANDLE_MASK) >> QEVLIB2_RCS_SUB_MPD_ENCLHANDLE_SHIFT;
}

static U32 SlotOf(U32 SubStatus)
{
    return SubStatus & QEVLIB2_RCS_SUB_MPD_SLOT_MASK;
}

// The sub-status identifies one drive by enclosure and slot, split by EnclosureOf and SlotOf. For
// 0x00020005 the text shows "<2:5>".
const CHAR *getMultiPortedDriveUnsupportedError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription,
                     "Cannot create volume using Muliported Drives. The targets at Encl:Slot <%u:%u> are dual "
                     "ports of same drive.",
                     EnclosureOf(SubStatus), SlotOf(SubStatus));
    return gErrorDescription;
}

// Here the whole sub-status is a plain number, the volume limit, with no fields to unpack: 2 gives
// "Maximum number of Volumes (2) reached."
const CHAR *getQevLibRCSExceedsMaxVolumeCountError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription, "Maximum number of Volumes (%u) reached.", SubStatus);
    return gErrorDescription;
}

// The sub-status is printed unscaled as the minimum size, so whoever records this refusal must
// supply it in bytes, the unit named in the text.
const CHAR *getMigrationSecondaryTooSmallError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription,
                     "The size of secondary drive is smaller than the primary. The minimum required size is %u "
                     "Bytes.",
                     SubStatus);
    return gErrorDescription;
}

const CHAR *getMigrationPrimaryPartitionTooBigError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription,
                     "The size of primary partition in the primary drive is %u Bytes and is less than requested "
                     "volume size.",
                     SubStatus);
    return gErrorDescription;
}

// Picks between constant sentences and leaves gErrorDescription alone, so unlike the other
// migration texts this one does not replace an earlier composed description.
const CHAR *getMigrationInvalidParameterError(U32 SubStatus)
{
    switch (SubStatus)
    {
    case MIP_CODE_MUST_SYNCHRONIZE:                 return MSG_RCS_MIGRATE_MUST_SYNCHRONIZE;
    case QEVLIB2_RCS_SUB_MIP_CODE_MUST_USE_RAID1:   return MSG_RCS_MIGRATE_MUST_USE_RAID1;
    default:                                        return MSG_RCS_EMPTY;
    }
}

// Only the bits under the mask belong to the size; the others are dropped before printing. The
// figure is shown as megabytes without conversion, so it must be recorded in that unit.
const CHAR *getMaxCapacityOutOfRangeError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription,
                     "One or more drives do not have the capacity to hold the size of volume requested. The "
                     "maximum volume size that can be created is %llu MB.",
                     (unsigned long long)(SubStatus & QEVLIB2_RCS_SUB_MCOOR_CALC_MAXLBA_MASK));
    // The cast above is needed because %llu reads an unsigned long long from the variable
    // arguments, while the masked value may be narrower.
    return gErrorDescription;
}

// Prints the sub-status as a byte count; it is widened only to match %llu, and its value does not
// change.
const CHAR *getQevLibRCSHSTooSmallError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription,
                     "Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. "
                     "The minimum required HotSpare drive size is %llu Bytes.",
                     (unsigned long long)SubStatus);
    return gErrorDescription;
}

// The sub-status is the limit that was reached, not the number of spares requested.
const CHAR *getQevLibRCSHSMaxGlobalHotSparesLimitError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription, "Limit on Maximum Global HotSpares (%u) reached.", SubStatus);
    return gErrorDescription;
}

// Uses the same enclosure and slot packing as getMultiPortedDriveUnsupportedError, so a change to
// that layout affects both texts through EnclosureOf and SlotOf.
const CHAR *getMultiPathDriveFoundError(U32 SubStatus)
{
    PalPrintToBuffer(gErrorDescription,
                     "Cannot use a drive with the same or alternate path in volume creation. Drive specified at "
                     "Encl:Slot <%u:%u> is either same or alternate path to another drive specified as part of "
                     "volume creation.",
                     EnclosureOf(SubStatus), SlotOf(SubStatus));
    return gErrorDescription;
}

// Turns a set of incompatibility bits into text in two passes: an exact match returns a constant
// sentence, and anything else is composed in gErrorDescription. The SAS/SATA and PI bits together
// give "... a mix of SAS and SATA type drives, PI and non PI drives."
const CHAR *ParseErrorCode(U32 SubStatus)
{
    /* One reason alone has a sentence of its own. */
    for (U32 i = 0; i < INCOMPATIBILITY_TEXT_COUNT; i++)
    {
        // Equality, not a bit test: a listed bit accompanied by any other bit, even an unlisted
        // one, must go on to the composed list.
        if (SubStatus == IncompatibilityTexts[i].Bit)
        {
            return IncompatibilityTexts[i].Sentence;
        }
    }

    /* Several: the list of their parts, the last one's comma turned into
     * a full stop. Bits above the five are ignored. */
    BOOLEAN any = FALSE;
    // Copying the prefix restarts the buffer, which may still hold an earlier description; the
    // appends below depend on that.
    PalStrcpy(gErrorDescription, MSG_INCOMPAT_PREFIX);
    for (U32 i = 0; i < INCOMPATIBILITY_TEXT_COUNT; i++)
    {
        if (SubStatus & IncompatibilityTexts[i].Bit)
        {
            PalStrcat(gErrorDescription, IncompatibilityTexts[i].Part);
            any = TRUE;
        }
    }
    // Reached with no part added when the sub-status is zero or has only unlisted bits. Returning
    // here also keeps the punctuation step from overwriting the end of the bare prefix.
    if (!any)
    {
        return MSG_RCS_UNKNOWN;
    }
    /* Every part ends in ", ". */
    gErrorDescription[PalStrlen(gErrorDescription) - 2] = '.';
    // The full stop replaces the last comma, and the space that followed it remains at the end of
    // the text.
    return gErrorDescription;
}

// Maps a status and its sub-status to text and has a result for every pair, so callers need no
// null check. Depending on the case, the pointer leads to a constant or to the shared buffer;
// treat it as the shorter-lived of the two.
const CHAR *getErrorDescription(U32 StatusValue, U32 SubStatus)
{
    // SubStatus has no common format: each case that uses it hands it to the function that knows
    // its layout, and the cases returning a constant ignore it. A new status therefore needs its
    // own case here, and a function as well if its sub-status carries data.
    switch (StatusValue)
    {
    case QevLib2RCSNone:                                 return MSG_RCS_NONE;
    case QevLib2RCSInvalidDiskFound:                     return getInvalidDiskFoundError(SubStatus);
    case QevLib2RCSSasSataMismatch:                      return MSG_RCS_SAS_SATA_MISMATCH;
    case QevLib2RCSSolidStateHDDMismatch:                return MSG_RCS_SSD_HDD_MISMATCH;
    case QevLib2RCSMultiPortedDriveUnsupported:          return getMultiPortedDriveUnsupportedError(SubStatus);
    case QevLib2RCSExceedsMaxVolumeCount:                return getQevLibRCSExceedsMaxVolumeCountError(SubStatus);
    case QevLib2RCSExceedsMaxDiskCount:                  return MSG_RCS_EXCEEDS_MAX_DISK_COUNT;
    case QevLib2RCSWillExceedMaxDiskCount:               return MSG_RCS_WILL_EXCEED_MAX_DISK_COUNT;
    case QevLib2RCSNotEnoughDisks:                       return MSG_RCS_NOT_ENOUGH_DISKS;
    case QevLib2RCSMigrationSecondaryTooSmall:           return getMigrationSecondaryTooSmallError(SubStatus);
    case QevLib2RCSMigrationPrimaryPartitionTooBig:      return getMigrationPrimaryPartitionTooBigError(SubStatus);
    case QevLib2RCSMigrationInvalidParameter:            return getMigrationInvalidParameterError(SubStatus);
    case QevLib2RCSMaxCapacityOutOfRange:                return getMaxCapacityOutOfRangeError(SubStatus);
    case QevLib2RCSAdapterDoesNotSupport64BitAddressing: return MSG_RCS_NO_64BIT_ADDRESSING;
    case QevLib2RCSAdapterDoesNotSupportRaid:            return MSG_RCS_NO_RAID;
    case QevLib2RCSRequestedVolumeTypeNotAvailable:      return MSG_RCS_VOLUME_TYPE_NOT_AVAILABLE;
    case QevLib2RCSHSNotOnSameAdapter:                   return MSG_RCS_HS_NOT_ON_SAME_ADAPTER;
    case QevLib2RCSHSTooSmall:                           return getQevLibRCSHSTooSmallError(SubStatus);
    case QevLib2RCSHSNoVolumePresent:                    return MSG_RCS_HS_NO_VOLUME;
    case QevLib2RCSHSNoMirroringVolumePresent:           return MSG_RCS_HS_NO_MIRRORING_VOLUME;
    case QevLib2RCSHSMaxGlobalHotSparesLimit:            return getQevLibRCSHSMaxGlobalHotSparesLimitError(SubStatus);
    case QevLib2RCSEvenDrivesRequiredForSRaid10:         return MSG_RCS_EVEN_DRIVES_SRAID10;
    case QevLib2RCSOddDrivesRequiredForRaid1E:           return MSG_RCS_ODD_DRIVES_RAID1E;
    case QevLib2RCSEvenDrivesRequiredForRaid1E:          return MSG_RCS_EVEN_DRIVES_RAID1E;
    case QevLib2RCSAdapterDoesNotSupportSRaid10:         return MSG_RCS_NO_SRAID10;
    case QevLib2RCSMultiplePathsToSameDriveFound:        return getMultiPathDriveFoundError(SubStatus);
    case QevLib2RCSIncompatibleDriveFound:               return ParseErrorCode(SubStatus);
    case QevLib2RCSAdapterDoesNotSupportPI:              return MSG_RCS_NO_PI;
    case QevLib2RCSExceedsMaxConfigurableDiskCount:      return MSG_RCS_EXCEEDS_MAX_CONFIGURABLE;
    // A status added to the library without a case above ends here, and its sub-status is lost
    // from the text.
    default:                                             return MSG_RCS_UNKNOWN;
    }
}
