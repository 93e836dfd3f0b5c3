/*
 * QevLib2 frame: the state record, handles, memory, the small helpers and
 * the entry points whose work the frame does itself.
 *
 * The library calls the standard library directly, never the platform
 * layer, and prints nothing.
 */
#include "QevLib2Internal.h"

#include <stdlib.h>
#include <string.h>

PTR_LIBRARY_EXTENSION gPtrLibraryExtension = NULL;

/* ------------------------------------------------------------------------
 * Memory. The state record argument is not used; it keeps the signature
 * of every internal operation.
 *
 * A zeroed block is cleared here, whole. Left to the C library (the
 * compiler turns malloc and memset into calloc), the clearing depends on
 * the heap's history: calloc skips memory fresh from the system but clears
 * a reused block, so a BIOS image buffer of 96 KiB cost anything from
 * 5,000 to 100,000 instructions according to what had been freed before
 * it, and a run's cost was not a function of what it did. Calling memset
 * through a volatile pointer keeps the two calls apart.
 */
static void *(*volatile sZeroFill)(void *, int, size_t) = memset;

PVOID Portable_QevLib2Alloc(PTR_LIBRARY_EXTENSION PtrLibraryExtension, U32 ZeroFlag, U32 ByteCount)
{
    (void)PtrLibraryExtension;

    PVOID PtrBlock = malloc(ByteCount);
    if (PtrBlock != NULL && ZeroFlag != 0)
    {
        sZeroFill(PtrBlock, 0, ByteCount);
    }
    return PtrBlock;
}

void Portable_QevLib2Free(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PVOID PtrBlock)
{
    (void)PtrLibraryExtension;

    if (PtrBlock != NULL)
    {
        free(PtrBlock);
    }
}

/* ------------------------------------------------------------------------
 * State record. A record left from an earlier initialisation is released
 * without walking its lists: initialisation runs once per process.
 */
ZAM_STATUS InitializeLibrary(PTR_LIBRARY_EXTENSION *PtrPtrLibraryExtension)
{
    if (*PtrPtrLibraryExtension != NULL)
    {
        free((*PtrPtrLibraryExtension)->PtrHandleIndex);
        free(*PtrPtrLibraryExtension);
        *PtrPtrLibraryExtension = NULL;
    }

    PTR_LIBRARY_EXTENSION PtrLibraryExtension =
        (PTR_LIBRARY_EXTENSION)calloc(1, sizeof(LIBRARY_EXTENSION));
    if (PtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }

    PtrLibraryExtension->NextHandleNumber = QEVLIB2_FIRST_HANDLE_NUMBER;
    PtrLibraryExtension->HandleIndexComplete = TRUE;
    *PtrPtrLibraryExtension = PtrLibraryExtension;
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS QevLib2Init(void)
{
    return InitializeLibrary(&gPtrLibraryExtension);
}

/* ------------------------------------------------------------------------
 * Handles.
 */
ZAM_STATUS QevLib2CreateEntryHeaderWithLun1(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_ENTRY_HEADER PtrEntryHeader,
                                            U32 KindFlags,
                                            U32 AdapterNumber,
                                            U32 Bus,
                                            U32 Target,
                                            U8 Lun)
{
    QEVLIB2_HANDLE Handle = (KindFlags & QEVLIB2_HANDLE_TYPE_MASK) + PtrLibraryExtension->NextHandleNumber;
    PtrLibraryExtension->NextHandleNumber++;

    PtrEntryHeader->Handle = Handle;
    PtrEntryHeader->HandleCopy = Handle;
    PtrEntryHeader->EntryFlags = (KindFlags | QEVLIB2_ENTRY_FLAGS_VALID) & ~QEVLIB2_ENTRY_FLAGS_CLEARED_BIT;
    PtrEntryHeader->AdapterNumber = AdapterNumber;
    PtrEntryHeader->Bus = Bus;
    PtrEntryHeader->Target = Target;
    PtrEntryHeader->Lun = Lun;
    IndexEntryHandle(PtrLibraryExtension, PtrEntryHeader);
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * Entry points.
 */
ZAM_STATUS QevLib2GetLastError(PTR_QEVLIB2_IOC_STATUS PtrIocStatus)
{
    if (PtrIocStatus == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }
    if (gPtrLibraryExtension != NULL)
    {
        *PtrIocStatus = gPtrLibraryExtension->LastIocStatus;
    }
    return ZAM_STATUS_SUCCESS;
}

ZAM_STATUS QevLib2GetDeviceCount(PTR_QEVLIB2_HANDLE PtrHandle, PU32 PtrDeviceCount)
{
    PTR_LIBRARY_EXTENSION PtrLibraryExtension = gPtrLibraryExtension;
    if (PtrLibraryExtension == NULL)
    {
        /* No state record: no adapter can be known yet. */
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if (PtrDeviceCount == NULL)
    {
        return ZAM_STATUS_ILLEGAL_REQUEST;
    }

    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return GetDeviceCount(PtrLibraryExtension, PtrHandle, PtrDeviceCount);
}

/* ------------------------------------------------------------------------
 * Small helpers.
 */
ZAM_UINT64 U64ToZAM_UINT64(U64 Value)
{
    return ((ZAM_UINT64)Value.High << 32) | (ZAM_UINT64)Value.Low;
}

U64 ZAM_U64ToU64(ZAM_UINT64 Value)
{
    U64 Result;
    Result.Low = (U32)(Value & 0xFFFFFFFFu);
    Result.High = (U32)(Value >> 32);
    return Result;
}

U32 SWAB4(U32 Value)
{
    return ((Value & 0x000000FFu) << 24) |
           ((Value & 0x0000FF00u) << 8) |
           ((Value & 0x00FF0000u) >> 8) |
           ((Value & 0xFF000000u) >> 24);
}

U32 StringLength(const CHAR *PtrString)
{
    if (PtrString == NULL)
    {
        return 0;
    }
    return (U32)strlen(PtrString);
}
