/*
 * BIOS page 2's requested boot devices: the read, modify and NVRAM write
 * the boot commands share; see BootDevice.h.
 */
#include "BootDevice.h"

#include "Report.h"
#include "keldru.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

/* The page as the firmware reported it: at least the 112 bytes of
 * MPI2_CONFIG_PAGE_BIOS_2, and whatever follows them. */
typedef struct _BIOS_PAGE2_BUFFER
{
    // Allocated by ReadWholeBiosPage2 and released by SelectBootDevice; null after a failed read.
    U8 *Bytes;
    // The length the firmware reported, which is also the length written back.
    U32 Length;
} BIOS_PAGE2_BUFFER;

static MPI2_CONFIG_PAGE_BIOS_2 *PageOf(const BIOS_PAGE2_BUFFER *PtrBuffer)
{
    return (MPI2_CONFIG_PAGE_BIOS_2 *)PtrBuffer->Bytes;
}

// Returns a pointer so that the same selection serves for reading the form and for changing it in
// place.
static U8 *FormOf(MPI2_CONFIG_PAGE_BIOS_2 *PtrPage, BOOT_DEVICE_SIDE Side)
{
    return Side == BootDevicePrimary ? &PtrPage->ReqBootDeviceForm : &PtrPage->ReqAltBootDeviceForm;
}

static MPI2_BIOSPAGE2_BOOT_DEVICE *DeviceOf(MPI2_CONFIG_PAGE_BIOS_2 *PtrPage, BOOT_DEVICE_SIDE Side)
{
    return Side == BootDevicePrimary ? &PtrPage->RequestedBootDevice : &PtrPage->RequestedAltBootDevice;
}

// A choice whose form is not SAS WWID is treated as enclosure and slot, here and in EmptySide and
// SetSide, so callers must supply one of those two forms.
static BOOLEAN NamesChoice(U8 Form, const MPI2_BIOSPAGE2_BOOT_DEVICE *PtrDevice, const BOOT_DEVICE_CHOICE *PtrChoice)
{
    if (PtrChoice->Form == MPI2_BIOSPAGE2_FORM_SAS_WWID)
    {
        return BootDeviceIsVolume(Form, PtrDevice, PtrChoice->Identity);
    }
    return (BootDeviceIsInEnclosure(Form, PtrDevice, PtrChoice->Identity) &&
            PtrDevice->EnclosureSlot.SlotNumber == PtrChoice->SlotNumber) ? TRUE : FALSE;
}

/* Empties a side that names the chosen device, in the chosen device's
 * form; the rest of the entry stays as read. */
static void EmptySide(MPI2_CONFIG_PAGE_BIOS_2 *PtrPage, BOOT_DEVICE_SIDE Side, const BOOT_DEVICE_CHOICE *PtrChoice)
{
    MPI2_BIOSPAGE2_BOOT_DEVICE *device = DeviceOf(PtrPage, Side);
    *FormOf(PtrPage, Side) = MPI2_BIOSPAGE2_FORM_NO_DEVICE_SPECIFIED;
    if (PtrChoice->Form == MPI2_BIOSPAGE2_FORM_SAS_WWID)
    {
        device->SasWwid.SASAddress = ZAM_U64ToU64(0);
    }
    else
    {
        // NamesChoice has already shown that the entry uses the choice's form, so these are the
        // fields that held the identity.
        device->EnclosureSlot.EnclosureLogicalID = ZAM_U64ToU64(0);
        device->EnclosureSlot.SlotNumber = 0;
    }
}

/* Names the chosen device on a side; the LUN bytes and the reserved words
 * stay as read. */
static void SetSide(MPI2_CONFIG_PAGE_BIOS_2 *PtrPage, BOOT_DEVICE_SIDE Side, const BOOT_DEVICE_CHOICE *PtrChoice)
{
    MPI2_BIOSPAGE2_BOOT_DEVICE *device = DeviceOf(PtrPage, Side);
    *FormOf(PtrPage, Side) = PtrChoice->Form;
    if (PtrChoice->Form == MPI2_BIOSPAGE2_FORM_SAS_WWID)
    {
        device->SasWwid.SASAddress = ZAM_U64ToU64(PtrChoice->Identity);
    }
    else
    {
        device->EnclosureSlot.EnclosureLogicalID = ZAM_U64ToU64(PtrChoice->Identity);
        device->EnclosureSlot.SlotNumber = PtrChoice->SlotNumber;
    }
}

static void DebugPrintPageFailure(const CHAR *step, ZAM_STATUS status)
{
    PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: BIOS page 2 %s failed, QEVLIB Status = %#010x\n", PROGRAM_NAME_ERR,
                  step, (U32)status);
    DebugPrintLastIocStatus(PAL_DEBUG_LEVEL_DETAIL);
}

/* Reads the page (current or NVRAM values) into a new zero-filled buffer
 * of the length the firmware reports. The first read takes 112 bytes; a
 * longer page is read again into a buffer of its own length, so nothing
 * after the 112 bytes is lost when the page is written back. */
static U32 ReadWholeBiosPage2(CONTROLLER_INFO *PtrControllerInfo, QEVLIB2_CONFIG_ACTION Action,
                              BIOS_PAGE2_BUFFER *PtrBuffer)
{
    // Cleared before anything can fail, so each failure return leaves the caller a null pointer
    // and not an uninitialised one.
    PtrBuffer->Bytes = 0;
    PtrBuffer->Length = 0;

    U32 length = BIOS_PAGE2_LENGTH;
    // Two attempts cover a longer page. If the first asks for 112 bytes and 128 are reported, the
    // second allocates and asks for 128, and succeeds if 128 is reported again. A different length
    // the second time ends in failure.
    for (U32 attempt = 0; attempt < 2; attempt++)
    {
        U8 *bytes = (U8 *)PalZeroAlloc(length);
        if (bytes == 0)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: Insufficient memory.\n", PROGRAM_NAME_ERR);
            return FAILURE;
        }
        // Goes in as the buffer size and comes back as the page's length; a separate variable
        // keeps the requested size for the comparison below.
        U32 reported = length;
        ZAM_STATUS status = PalMpiConfigGetPage(&PtrControllerInfo->QevLibAdapterInfo.Handle, BIOS_PAGE2_ADDRESS,
                                                BIOS_PAGE2_TYPE, BIOS_PAGE2_NUMBER, 0, Action, bytes, &reported);
        if (status != ZAM_STATUS_SUCCESS)
        {
            DebugPrintPageFailure("read", status);
            PalMemFree(bytes);
            return FAILURE;
        }
        // A shorter page would leave fields of the structure unfilled, and SelectBootDevice edits
        // those fields and writes them back.
        if (reported < BIOS_PAGE2_LENGTH)
        {
            PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: BIOS page 2 of %u bytes is shorter than %u\n",
                          PROGRAM_NAME_ERR, reported, BIOS_PAGE2_LENGTH);
            PalMemFree(bytes);
            return FAILURE;
        }
        if (reported == length)
        {
            PtrBuffer->Bytes = bytes;
            PtrBuffer->Length = length;
            return SUCCESS;
        }
        PalMemFree(bytes);
        length = reported;
    }
    PalDebugPrint(PAL_DEBUG_LEVEL_DETAIL, "%s: BIOS page 2 changed its length between reads\n", PROGRAM_NAME_ERR);
    return FAILURE;
}

/* Stores the whole page in NVRAM. */
static U32 WriteBiosPage2(CONTROLLER_INFO *PtrControllerInfo, const BIOS_PAGE2_BUFFER *PtrBuffer)
{
    // A local copy, because the call takes the length by address and the buffer is const here.
    U32 length = PtrBuffer->Length;
    ZAM_STATUS status = PalMpiConfigSetPage(&PtrControllerInfo->QevLibAdapterInfo.Handle, BIOS_PAGE2_ADDRESS,
                                            BIOS_PAGE2_TYPE, BIOS_PAGE2_NUMBER, 0, QevLib2ConfigActionNVRAM,
                                            PtrBuffer->Bytes, &length);
    if (status != ZAM_STATUS_SUCCESS)
    {
        DebugPrintPageFailure("write", status);
        return FAILURE;
    }
    return SUCCESS;
}

// Makes the choice the requested device on one side and keeps it from being named on both. If the
// other side already names it, that side is emptied and stored first, which means two NVRAM
// writes; when the second fails, the first remains in effect.
U32 SelectBootDevice(CONTROLLER_INFO *PtrControllerInfo, BOOT_DEVICE_SIDE Side, const BOOT_DEVICE_CHOICE *PtrChoice)
{
    BIOS_PAGE2_BUFFER buffer;
    if (ReadWholeBiosPage2(PtrControllerInfo, QevLib2ConfigActionCurrent, &buffer) != SUCCESS)
    {
        return FAILURE;
    }

    BOOT_DEVICE_SIDE otherSide = (Side == BootDevicePrimary) ? BootDeviceAlternate : BootDevicePrimary;
    MPI2_CONFIG_PAGE_BIOS_2 *page = PageOf(&buffer);
    U32 result = SUCCESS;
    // Only an entry naming this same device is cleared; a different device on the other side is
    // left as it is.
    if (NamesChoice(*FormOf(page, otherSide), DeviceOf(page, otherSide), PtrChoice))
    {
        EmptySide(page, otherSide, PtrChoice);
        result = WriteBiosPage2(PtrControllerInfo, &buffer);
        PalMemFree(buffer.Bytes);
        // The read below is skipped if the write failed, so clearing the pointer here keeps the
        // final free from receiving the released buffer again.
        buffer.Bytes = 0;
        if (result == SUCCESS)
        {
            // Reads the NVRAM values, since that is where the emptied side was just stored;
            // SetSide then builds on that page and the second write does not bring the old entry
            // back.
            result = ReadWholeBiosPage2(PtrControllerInfo, QevLib2ConfigActionNVRAM, &buffer);
        }
    }

    // Reached either with the first page untouched or with the page read again, so SetSide changes
    // one side of a complete page in both cases.
    if (result == SUCCESS)
    {
        SetSide(PageOf(&buffer), Side, PtrChoice);
        result = WriteBiosPage2(PtrControllerInfo, &buffer);
    }
    PalMemFree(buffer.Bytes);
    return result;
}
