/*
 * QevLib2 lists: adding, looking up, counting, removing and validating the
 * adapter, device, RAID volume and RAID physical-disk entries.
 *
 * Every list is singly linked and appended at the tail. A lookup compares
 * the full 32-bit handle, so a handle names one entry of one kind.
 */
#include "QevLib2Internal.h"

#include <string.h>

/* ------------------------------------------------------------------------
 * Operations every list kind shares. The four entry kinds are distinct
 * records, each linked through its own PtrNext field, so these take the
 * entry kind as a parameter rather than repeating one walk per kind.
 */

/* The entry of the list whose handle is Handle; null when none is. The
 * walk serves only lookups the handle index cannot answer. */
template <typename ENTRY>
static ENTRY *FindEntryByHandle(ENTRY *PtrListHead, QEVLIB2_HANDLE Handle)
{
    // The first match in list order wins, and an empty list falls straight through to null. An
    // entry that was appended but not yet given its header still holds handle 0 from its zero
    // fill, so it can be found here although the handle index has no slot for it.
    for (ENTRY *PtrEntry = PtrListHead; PtrEntry != NULL; PtrEntry = PtrEntry->PtrNext)
    {
        if (PtrEntry->Header.Handle == Handle)
        {
            return PtrEntry;
        }
    }
    return NULL;
}

/* The number of entries of a list, from its bookkeeping. */
template <typename ENTRY>
static U32 ListLength(const ENTRY *PtrListHead, const LIST_INDEX *PtrListIndex)
{
    // The head is tested first because the count is only meaningful while the list has entries.
    // CleanAdapterDeviceLists clears head links directly without touching the bookkeeping, and
    // AppendNewEntry restarts the count only when it next finds a null head.
    return PtrListHead != NULL ? PtrListIndex->EntryCount : 0;
}

/* Appends a zero-filled entry at the tail of the list whose head link is
 * PtrPtrListHead, through the list's tail. A failed allocation leaves the
 * list and *PtrPtrNewEntry as they were. */
template <typename ENTRY>
static ZAM_STATUS AppendNewEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 ENTRY **PtrPtrListHead,
                                 PTR_LIST_INDEX PtrListIndex,
                                 ENTRY **PtrPtrNewEntry)
{
    // The zero fill matters beyond tidiness: it makes PtrNext null, which terminates the list once
    // this entry becomes the tail, and it leaves the owner pointers null until an adding operation
    // sets them.
    ENTRY *PtrNew = (ENTRY *)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE, sizeof(ENTRY));
    if (PtrNew == NULL)
    {
        return ZAM_STATUS_NO_MEMORY;
    }

    // A null head decides that the list is empty; the tail is not consulted, as it may be left
    // over from earlier contents. Taking the other branch on an empty list would write through
    // that old tail.
    if (*PtrPtrListHead == NULL)
    {
        *PtrPtrListHead = PtrNew;
        // The count and cursor restart with the list, so values left from entries that were
        // dropped by clearing the head cannot carry over into the new list.
        PtrListIndex->EntryCount = 0;
        PtrListIndex->PtrCursor = NULL;
    }
    else
    {
        ((ENTRY *)PtrListIndex->PtrTail)->PtrNext = PtrNew;
    }
    // This runs for both branches, after the old tail has been linked to the new entry. Moving it
    // earlier would make the new entry link to itself.
    PtrListIndex->PtrTail = PtrNew;
    PtrListIndex->EntryCount++;

    *PtrPtrNewEntry = PtrNew;
    return ZAM_STATUS_SUCCESS;
}

/* Unlinks PtrEntry from the list whose head link is PtrPtrListHead; an
 * entry that list does not hold is ZAM_STATUS_FAILED. The entry leaves
 * the handle index too. Freeing is the caller's, as what an entry owns
 * differs by kind. */
template <typename ENTRY>
static ZAM_STATUS UnlinkEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              ENTRY **PtrPtrListHead,
                              PTR_LIST_INDEX PtrListIndex,
                              ENTRY *PtrEntry)
{
    ENTRY *PtrPrevious = NULL;
    // The walk goes over links rather than entries, so removing the head and removing a middle
    // entry are the same assignment. PtrPrevious trails one entry behind and is needed just for
    // the tail update.
    for (ENTRY **PtrPtrLink = PtrPtrListHead; *PtrPtrLink != NULL; PtrPtrLink = &(*PtrPtrLink)->PtrNext)
    {
        if (*PtrPtrLink == PtrEntry)
        {
            *PtrPtrLink = PtrEntry->PtrNext;
            // With entries A, B, C, removing C finds PtrPrevious at B, which becomes the tail.
            // Removing the sole entry of a list sets the tail to null along with the head.
            if (PtrListIndex->PtrTail == PtrEntry)
            {
                PtrListIndex->PtrTail = PtrPrevious;
            }
            PtrListIndex->EntryCount--;
            // The cursor is dropped on any removal, since it may point at the entry about to be
            // freed, or its position may have shifted: with the cursor at position 5, removing
            // position 2 moves that entry to position 4.
            PtrListIndex->PtrCursor = NULL;

            // The handle index is addressed by the handle without its type bits. The slot is
            // cleared only when it points at this very entry, so removing an entry that was never
            // indexed, or whose slot now holds another header, leaves the other registration in
            // place. Clearing it before the caller frees the entry keeps lookups from returning
            // freed memory.
            U32 Number = PtrEntry->Header.Handle & ~QEVLIB2_HANDLE_TYPE_MASK;
            if (Number < PtrLibraryExtension->HandleIndexLength &&
                PtrLibraryExtension->PtrHandleIndex[Number] == &PtrEntry->Header)
            {
                PtrLibraryExtension->PtrHandleIndex[Number] = NULL;
            }
            return ZAM_STATUS_SUCCESS;
        }
        PtrPrevious = *PtrPtrLink;
    }
    return ZAM_STATUS_FAILED;
}

/* The listed entry of one kind (a QEVLIB2_ENTRY_FLAGS_ value) whose
 * handle is Handle, through the handle index: its header when an entry of
 * that handle is listed and the handle is of that kind, else null.
 * *PtrAnswered is FALSE when the index cannot tell and the caller must
 * walk: when an entry could not be indexed, and for a number below the
 * first handle's, which only an entry not yet given its header carries. */
static PTR_ENTRY_HEADER IndexedEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     QEVLIB2_HANDLE Handle,
                                     U32 EntryKind,
                                     BOOLEAN *PtrAnswered)
{
    U32 Number = Handle & ~QEVLIB2_HANDLE_TYPE_MASK;
    *PtrAnswered = PtrLibraryExtension->HandleIndexComplete && Number >= QEVLIB2_FIRST_HANDLE_NUMBER;
    // A null return here means "unknown", whereas the null returns below mean "not listed".
    // Callers must therefore look at *PtrAnswered before they interpret the header.
    if (!*PtrAnswered)
    {
        return NULL;
    }
    // A number past the end of the table was never indexed, and a handle of another kind cannot
    // name an entry of this one. Both are final answers, so the caller does no walk. Checking the
    // kind also keeps callers from casting a header to the wrong entry type.
    if (Number >= PtrLibraryExtension->HandleIndexLength ||
        (Handle & QEVLIB2_HANDLE_TYPE_MASK) != (EntryKind & QEVLIB2_HANDLE_TYPE_MASK))
    {
        return NULL;
    }
    PTR_ENTRY_HEADER PtrHeader = PtrLibraryExtension->PtrHandleIndex[Number];
    // Slots are chosen by number alone, so the full handle is compared as well. If slot 70 holds a
    // volume, a device handle with number 70 passes the kind check above but fails this
    // comparison.
    return PtrHeader != NULL && PtrHeader->Handle == Handle ? PtrHeader : NULL;
}

// Registers an entry under its handle number so that IndexedEntry can find it without a walk. The
// header must already hold its handle. The table keeps the header's address, so the entry has to
// stay where it is until UnlinkEntry clears the slot. Registering a second header with the same
// number replaces the first.
void IndexEntryHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension, PTR_ENTRY_HEADER PtrEntryHeader)
{
    U32 Number = PtrEntryHeader->Handle & ~QEVLIB2_HANDLE_TYPE_MASK;
    if (Number >= PtrLibraryExtension->HandleIndexLength)
    {
        // The table starts at 64 slots and doubles until the number fits. Number 200 on an empty
        // table goes 64, 128, 256; number 64 on a table of 64 slots needs 128, because the highest
        // usable number is one below the length.
        U32 Length = PtrLibraryExtension->HandleIndexLength != 0 ? PtrLibraryExtension->HandleIndexLength : 64;
        // Stopping at 0x80000000 keeps the 32-bit doubling from wrapping to 0, after which the
        // loop would never end.
        while (Length <= Number && Length < 0x80000000u)
        {
            Length *= 2;
        }
        // If the length still does not exceed the number, the result is null and is handled just
        // like a failed allocation.
        PTR_ENTRY_HEADER *PtrGrown = Length > Number
            ? (PTR_ENTRY_HEADER *)Portable_QevLib2Alloc(PtrLibraryExtension, TRUE,
                                                        Length * (U32)sizeof(PTR_ENTRY_HEADER))
            : NULL;
        // The old table and its length stay in place when growth fails, so UnlinkEntry can still
        // clear the slots it holds.
        if (PtrGrown == NULL)
        {
            /* From here on lookups walk their lists. */
            PtrLibraryExtension->HandleIndexComplete = FALSE;
            return;
        }
        // The old table is null before the first growth. Afterwards its slots are copied before it
        // is freed, and the zero fill leaves the added slots null, which lookups read as "not
        // listed".
        if (PtrLibraryExtension->PtrHandleIndex != NULL)
        {
            memcpy(PtrGrown, PtrLibraryExtension->PtrHandleIndex,
                   PtrLibraryExtension->HandleIndexLength * sizeof(PTR_ENTRY_HEADER));
            Portable_QevLib2Free(PtrLibraryExtension, PtrLibraryExtension->PtrHandleIndex);
        }
        PtrLibraryExtension->PtrHandleIndex = PtrGrown;
        PtrLibraryExtension->HandleIndexLength = Length;
    }
    // By now the table covers the number, either because it already did or because it has just
    // grown.
    PtrLibraryExtension->PtrHandleIndex[Number] = PtrEntryHeader;
}

// Returns the device at a zero-based position in the adapter's list, or null when the list is
// shorter. The last entry found is kept as a cursor, so reading positions 0, 1, 2 and so on costs
// one step per call instead of a walk from the head each time. Because the cursor is stored in the
// adapter entry, this lookup modifies shared state.
PTR_DEVICE_ENTRY QevLib2NthDeviceEntry(PTR_ADAPTER_ENTRY PtrAdapterEntry, U32 Index)
{
    PTR_LIST_INDEX PtrListIndex = &PtrAdapterEntry->DeviceListIndex;
    PTR_DEVICE_ENTRY PtrWalk = PtrAdapterEntry->PtrDeviceList;
    U32 Position = 0;
    // The list is singly linked, so the cursor helps only for its own position or a later one.
    // With the cursor at 5, a request for 7 takes two steps, while a request for 3 starts again at
    // the head. Appending does not disturb the cursor, and UnlinkEntry drops it on removal.
    if (PtrListIndex->PtrCursor != NULL && PtrListIndex->CursorPosition <= Index)
    {
        PtrWalk = (PTR_DEVICE_ENTRY)PtrListIndex->PtrCursor;
        Position = PtrListIndex->CursorPosition;
    }
    for (; Position < Index && PtrWalk != NULL; Position++)
    {
        PtrWalk = PtrWalk->PtrNext;
    }
    // A request past the end keeps the earlier cursor, which still names a valid entry and
    // position.
    if (PtrWalk != NULL)
    {
        PtrListIndex->PtrCursor = PtrWalk;
        PtrListIndex->CursorPosition = Position;
    }
    return PtrWalk;
}

/* ------------------------------------------------------------------------
 * Lookups.
 */
ZAM_STATUS GetAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                           PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    // A null handle pointer and a handle of another kind return different codes, and both leave
    // the output untouched. Callers that must report a null pointer as an invalid handle test for
    // it before they call.
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    if ((*PtrAdapterHandle & QEVLIB2_HANDLE_TYPE_MASK) != QEVLIB2_HANDLE_TYPE_ADAPTER)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    *PtrPtrAdapterEntry = FindEntryByHandle(PtrLibraryExtension->PtrAdapterList, *PtrAdapterHandle);
    // Adapters are found by walking their list, not through the handle index. When none matches,
    // the output has been set to null.
    return *PtrPtrAdapterEntry != NULL ? ZAM_STATUS_SUCCESS : ZAM_STATUS_ADAPTER_NOT_FOUND;
}

/* The adapter a list operation names. Unlike GetAdapterEntry, a null
 * handle pointer is an invalid handle here. */
static ZAM_STATUS GetNamedAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                       PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }
    return GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, PtrPtrAdapterEntry);
}

// Finds a device by handle on any adapter, and optionally the adapter that owns it;
// PtrPtrAdapterEntry may be null when the owner is not wanted. The handle index is asked first,
// and the lists are walked only when it cannot answer. On failure the requested outputs are null.
ZAM_STATUS GetDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                          PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                          PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    *PtrPtrDeviceEntry = NULL;
    if (PtrPtrAdapterEntry != NULL)
    {
        *PtrPtrAdapterEntry = NULL;
    }
    if (PtrDeviceHandle == NULL || PtrLibraryExtension->PtrAdapterList == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    BOOLEAN Answered = FALSE;
    PTR_ENTRY_HEADER PtrHeader =
        IndexedEntry(PtrLibraryExtension, *PtrDeviceHandle, QEVLIB2_ENTRY_FLAGS_DEVICE, &Answered);
    if (Answered)
    {
        // The index has answered, so a null header settles that no such device is listed and the
        // walk below is skipped.
        if (PtrHeader == NULL)
        {
            return ZAM_STATUS_INVALID_HANDLE;
        }
        // The cast from header to entry relies on the header being at the start of the entry.
        // IndexedEntry has already confirmed that the handle is of the device kind.
        PTR_DEVICE_ENTRY PtrDevice = (PTR_DEVICE_ENTRY)PtrHeader;
        *PtrPtrDeviceEntry = PtrDevice;
        if (PtrPtrAdapterEntry != NULL)
        {
            *PtrPtrAdapterEntry = PtrDevice->PtrOwnerAdapter;
        }
        return ZAM_STATUS_SUCCESS;
    }

    // In the walk, the owner is the adapter whose list holds the device. It matches the
    // PtrOwnerAdapter used on the indexed path, because the adding operation sets that pointer to
    // the same adapter.
    for (PTR_ADAPTER_ENTRY PtrAdapter = PtrLibraryExtension->PtrAdapterList;
         PtrAdapter != NULL; PtrAdapter = PtrAdapter->PtrNext)
    {
        PTR_DEVICE_ENTRY PtrDevice = FindEntryByHandle(PtrAdapter->PtrDeviceList, *PtrDeviceHandle);
        if (PtrDevice != NULL)
        {
            *PtrPtrDeviceEntry = PtrDevice;
            if (PtrPtrAdapterEntry != NULL)
            {
                *PtrPtrAdapterEntry = PtrAdapter;
            }
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

// Finds a device by the 16-bit InternalDevHandle from its driver information instead of its
// library handle. That value is not in the handle index, so the search is a walk, confined to the
// one adapter named by the caller. The first match wins.
ZAM_STATUS GetDeviceEntryByDevHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                     PTR_DEVICE_ENTRY *PtrPtrDeviceEntry,
                                     U16 DevHandle)
{
    *PtrPtrDeviceEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    for (PTR_DEVICE_ENTRY PtrDevice = PtrAdapter->PtrDeviceList;
         PtrDevice != NULL; PtrDevice = PtrDevice->PtrNext)
    {
        if (PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle == DevHandle)
        {
            *PtrPtrDeviceEntry = PtrDevice;
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

// Works like GetDeviceEntry, but for RAID volumes: index first, then a walk over each adapter's
// volume list. The owning adapter is optional and the outputs are null on failure.
ZAM_STATUS GetRaidVolumeEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                              PTR_RAID_VOLUME_ENTRY *PtrPtrRaidVolumeEntry,
                              PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    *PtrPtrRaidVolumeEntry = NULL;
    if (PtrPtrAdapterEntry != NULL)
    {
        *PtrPtrAdapterEntry = NULL;
    }
    if (PtrRaidVolumeHandle == NULL || PtrLibraryExtension->PtrAdapterList == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    BOOLEAN Answered = FALSE;
    PTR_ENTRY_HEADER PtrHeader =
        IndexedEntry(PtrLibraryExtension, *PtrRaidVolumeHandle, QEVLIB2_ENTRY_FLAGS_RAID_VOLUME, &Answered);
    if (Answered)
    {
        // As with devices, an answered lookup without a header is final.
        if (PtrHeader == NULL)
        {
            return ZAM_STATUS_INVALID_HANDLE;
        }
        // PtrOwnerAdapter was set when the volume was added, which spares this path from searching
        // the adapters for the owner.
        PTR_RAID_VOLUME_ENTRY PtrVolume = (PTR_RAID_VOLUME_ENTRY)PtrHeader;
        *PtrPtrRaidVolumeEntry = PtrVolume;
        if (PtrPtrAdapterEntry != NULL)
        {
            *PtrPtrAdapterEntry = PtrVolume->PtrOwnerAdapter;
        }
        return ZAM_STATUS_SUCCESS;
    }

    for (PTR_ADAPTER_ENTRY PtrAdapter = PtrLibraryExtension->PtrAdapterList;
         PtrAdapter != NULL; PtrAdapter = PtrAdapter->PtrNext)
    {
        PTR_RAID_VOLUME_ENTRY PtrVolume = FindEntryByHandle(PtrAdapter->PtrRaidVolumeList, *PtrRaidVolumeHandle);
        if (PtrVolume != NULL)
        {
            *PtrPtrRaidVolumeEntry = PtrVolume;
            if (PtrPtrAdapterEntry != NULL)
            {
                *PtrPtrAdapterEntry = PtrAdapter;
            }
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

/* Members of every volume are searched before the adapter's hot spares,
 * adapter by adapter. A hot spare reports no volume. */
ZAM_STATUS GetRaidPhysDiskEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle,
                                PTR_RAID_PHYS_DISK_ENTRY *PtrPtrRaidPhysDiskEntry,
                                PTR_RAID_VOLUME_ENTRY *PtrPtrRaidVolumeEntry,
                                PTR_ADAPTER_ENTRY *PtrPtrAdapterEntry)
{
    *PtrPtrRaidPhysDiskEntry = NULL;
    if (PtrPtrRaidVolumeEntry != NULL)
    {
        *PtrPtrRaidVolumeEntry = NULL;
    }
    if (PtrPtrAdapterEntry != NULL)
    {
        *PtrPtrAdapterEntry = NULL;
    }
    if (PtrRaidPhysDiskHandle == NULL || PtrLibraryExtension->PtrAdapterList == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    // Volume members and hot spares share one entry type and one handle kind, so a single index
    // lookup covers both, whichever list holds the disk.
    BOOLEAN Answered = FALSE;
    PTR_ENTRY_HEADER PtrHeader =
        IndexedEntry(PtrLibraryExtension, *PtrRaidPhysDiskHandle, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK, &Answered);
    if (Answered)
    {
        if (PtrHeader == NULL)
        {
            return ZAM_STATUS_INVALID_HANDLE;
        }
        PTR_RAID_PHYS_DISK_ENTRY PtrDisk = (PTR_RAID_PHYS_DISK_ENTRY)PtrHeader;
        *PtrPtrRaidPhysDiskEntry = PtrDisk;
        // For a hot spare PtrOwnerVolume is still null from the zero fill, so this path reports no
        // volume, just as the walk does.
        if (PtrPtrRaidVolumeEntry != NULL)
        {
            *PtrPtrRaidVolumeEntry = PtrDisk->PtrOwnerVolume;
        }
        if (PtrPtrAdapterEntry != NULL)
        {
            *PtrPtrAdapterEntry = PtrDisk->PtrOwnerAdapter;
        }
        return ZAM_STATUS_SUCCESS;
    }

    for (PTR_ADAPTER_ENTRY PtrAdapter = PtrLibraryExtension->PtrAdapterList;
         PtrAdapter != NULL; PtrAdapter = PtrAdapter->PtrNext)
    {
        for (PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapter->PtrRaidVolumeList;
             PtrVolume != NULL; PtrVolume = PtrVolume->PtrNext)
        {
            PTR_RAID_PHYS_DISK_ENTRY PtrDisk = FindEntryByHandle(PtrVolume->PtrPhysDiskList, *PtrRaidPhysDiskHandle);
            if (PtrDisk != NULL)
            {
                *PtrPtrRaidPhysDiskEntry = PtrDisk;
                if (PtrPtrRaidVolumeEntry != NULL)
                {
                    *PtrPtrRaidVolumeEntry = PtrVolume;
                }
                if (PtrPtrAdapterEntry != NULL)
                {
                    *PtrPtrAdapterEntry = PtrAdapter;
                }
                return ZAM_STATUS_SUCCESS;
            }
        }

        // The volume output is not written for a spare; it keeps the null it was given on entry.
        PTR_RAID_PHYS_DISK_ENTRY PtrSpare = FindEntryByHandle(PtrAdapter->PtrHotSpareList, *PtrRaidPhysDiskHandle);
        if (PtrSpare != NULL)
        {
            *PtrPtrRaidPhysDiskEntry = PtrSpare;
            if (PtrPtrAdapterEntry != NULL)
            {
                *PtrPtrAdapterEntry = PtrAdapter;
            }
            return ZAM_STATUS_SUCCESS;
        }
    }
    return ZAM_STATUS_INVALID_HANDLE;
}

/* ------------------------------------------------------------------------
 * Counts. A null handle pointer leaves the count as it was; a failed
 * lookup reports 0.
 */
ZAM_STATUS GetDeviceCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrDeviceCount)
{
    // The null test comes before the shared lookup for two reasons: GetAdapterEntry would report
    // ZAM_STATUS_ADAPTER_NOT_FOUND, and the count would then be overwritten with 0.
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    *PtrDeviceCount = Status == ZAM_STATUS_SUCCESS ? ListLength(PtrAdapter->PtrDeviceList, &PtrAdapter->DeviceListIndex) : 0;
    return Status;
}

// Follows GetDeviceCount in its handling of null and failed lookups. The number comes from the
// list's bookkeeping, so no entries are walked.
ZAM_STATUS GetRaidVolumeCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrRaidVolumeCount)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    *PtrRaidVolumeCount = Status == ZAM_STATUS_SUCCESS ? ListLength(PtrAdapter->PtrRaidVolumeList, &PtrAdapter->RaidVolumeListIndex) : 0;
    return Status;
}

// Counts only the adapter's hot-spare list; disks that are members of a volume are counted by
// GetRaidPhysDiskCount.
ZAM_STATUS GetHotSpareCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                            PTR_QEVLIB2_HANDLE PtrAdapterHandle, PU32 PtrHotSpareCount)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    *PtrHotSpareCount = Status == ZAM_STATUS_SUCCESS ? ListLength(PtrAdapter->PtrHotSpareList, &PtrAdapter->HotSpareListIndex) : 0;
    return Status;
}

// Counts the members of one volume, so it takes a volume handle rather than an adapter handle. The
// owning adapter is not needed and is passed as null.
ZAM_STATUS GetRaidPhysDiskCount(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle, PU32 PtrRaidPhysDiskCount)
{
    if (PtrRaidVolumeHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolume, NULL);
    *PtrRaidPhysDiskCount = Status == ZAM_STATUS_SUCCESS ? ListLength(PtrVolume->PtrPhysDiskList, &PtrVolume->PhysDiskListIndex) : 0;
    return Status;
}

/* ------------------------------------------------------------------------
 * Adding. Each operation appends a zero-filled entry at the tail of its
 * list; the caller then gives it its header. A failed allocation leaves
 * the list unchanged.
 */
ZAM_STATUS QevLib2DeviceListAddAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_ADAPTER_ENTRY *PtrPtrNewEntry)
{
    *PtrPtrNewEntry = NULL;
    // The output was set to null first and AppendNewEntry writes it only on success, so the caller
    // never sees an old pointer after a failure. AdapterCount is kept beside the list's own count
    // and must move with it, here and in QevLib2RemoveAdapterEntry.
    ZAM_STATUS Status = AppendNewEntry(PtrLibraryExtension, &PtrLibraryExtension->PtrAdapterList,
                                       &PtrLibraryExtension->AdapterListIndex, PtrPtrNewEntry);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        PtrLibraryExtension->AdapterCount++;
    }
    return Status;
}

// Adds a device to the named adapter. The new entry has handle 0 and is not in the handle index;
// once its header holds the real handle, IndexEntryHandle has to be called for indexed lookups to
// find it.
ZAM_STATUS QevLib2DeviceListAddDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_DEVICE_ENTRY *PtrPtrNewEntry,
                                           PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    *PtrPtrNewEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Status = AppendNewEntry(PtrLibraryExtension, &PtrAdapter->PtrDeviceList, &PtrAdapter->DeviceListIndex,
                            PtrPtrNewEntry);
    // The owner is recorded at once because the indexed path of GetDeviceEntry returns this
    // pointer, and removal then unlinks the device from that adapter's list.
    if (Status == ZAM_STATUS_SUCCESS)
    {
        (*PtrPtrNewEntry)->PtrOwnerAdapter = PtrAdapter;
    }
    return Status;
}

// Adds a RAID volume to the named adapter, with the same steps as for a device. Its member list
// starts out empty through the zero fill.
ZAM_STATUS QevLib2DeviceListAddRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                          PTR_RAID_VOLUME_ENTRY *PtrPtrNewEntry,
                                          PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    *PtrPtrNewEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Status = AppendNewEntry(PtrLibraryExtension, &PtrAdapter->PtrRaidVolumeList, &PtrAdapter->RaidVolumeListIndex,
                            PtrPtrNewEntry);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        (*PtrPtrNewEntry)->PtrOwnerAdapter = PtrAdapter;
    }
    return Status;
}

// Adds a hot spare, which is a physical-disk entry on the adapter's own list. PtrOwnerVolume is
// deliberately left null: that is how lookups and QevLib2DeviceListRemovePhysDisk tell a spare
// from a volume member.
ZAM_STATUS QevLib2DeviceListAddRaidHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_RAID_PHYS_DISK_ENTRY *PtrPtrNewEntry,
                                            PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    *PtrPtrNewEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Status = AppendNewEntry(PtrLibraryExtension, &PtrAdapter->PtrHotSpareList, &PtrAdapter->HotSpareListIndex,
                            PtrPtrNewEntry);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        (*PtrPtrNewEntry)->PtrOwnerAdapter = PtrAdapter;
    }
    return Status;
}

// Adds a member disk to a volume. The caller names only the volume; the adapter is taken from the
// volume lookup.
ZAM_STATUS QevLib2DeviceListAddRaidPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                            PTR_RAID_PHYS_DISK_ENTRY *PtrPtrNewEntry,
                                            PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle)
{
    *PtrPtrNewEntry = NULL;
    if (PtrRaidVolumeHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolume, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Status = AppendNewEntry(PtrLibraryExtension, &PtrVolume->PtrPhysDiskList, &PtrVolume->PhysDiskListIndex,
                            PtrPtrNewEntry);
    // Both owners are set because an indexed lookup reports both, and the volume pointer is what
    // marks the disk as a member.
    if (Status == ZAM_STATUS_SUCCESS)
    {
        (*PtrPtrNewEntry)->PtrOwnerAdapter = PtrAdapter;
        (*PtrPtrNewEntry)->PtrOwnerVolume = PtrVolume;
    }
    return Status;
}

/* ------------------------------------------------------------------------
 * Removal. Each operation finds the entry through its lookup, unlinks it
 * from the list that should hold it and frees it. An entry that list does
 * not hold is left alone and reported as ZAM_STATUS_FAILED.
 */

ZAM_STATUS QevLib2RemoveAdapterEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                     QEVLIB2_HANDLE AdapterHandle)
{
    // The handle comes by value and its kind is not tested separately, since a handle of another
    // kind matches no adapter in the list. Whether the lookup or the unlinking fails, the result
    // is the same not-found status.
    PTR_ADAPTER_ENTRY PtrAdapter = FindEntryByHandle(PtrLibraryExtension->PtrAdapterList, AdapterHandle);
    if (PtrAdapter == NULL ||
        UnlinkEntry(PtrLibraryExtension, &PtrLibraryExtension->PtrAdapterList,
                    &PtrLibraryExtension->AdapterListIndex, PtrAdapter) != ZAM_STATUS_SUCCESS)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }

    /* Only the adapter entry goes: adapter discovery removes adapters
     * while their lists are still empty. */
    PtrLibraryExtension->AdapterCount--;
    // The free comes last, as UnlinkEntry reads the entry's link and handle.
    Portable_QevLib2Free(PtrLibraryExtension, PtrAdapter);
    return ZAM_STATUS_SUCCESS;
}

// Removes a device by handle alone. The lookup also supplies the owning adapter, whose list the
// device must be unlinked from.
ZAM_STATUS QevLib2DeviceListRemoveDeviceEntry(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                              PTR_QEVLIB2_HANDLE PtrDeviceHandle)
{
    PTR_DEVICE_ENTRY PtrDevice = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetDeviceEntry(PtrLibraryExtension, PtrDeviceHandle, &PtrDevice, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    Status = UnlinkEntry(PtrLibraryExtension, &PtrAdapter->PtrDeviceList, &PtrAdapter->DeviceListIndex, PtrDevice);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        // The partition information belongs to the device entry and is freed first, because its
        // pointer is read from that entry. Nothing is freed when the unlinking fails, as the entry
        // may still be in use elsewhere.
        Portable_QevLib2Free(PtrLibraryExtension, PtrDevice->PtrPartitionInfo);
        Portable_QevLib2Free(PtrLibraryExtension, PtrDevice);
    }
    return Status;
}

// Removes a member disk from its volume. A hot spare is found by the lookup as well but is
// refused; QevLib2DeviceListRemoveHotSpare handles those.
ZAM_STATUS QevLib2DeviceListRemovePhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_QEVLIB2_HANDLE PtrRaidPhysDiskHandle)
{
    PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    ZAM_STATUS Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrRaidPhysDiskHandle,
                                             &PtrDisk, &PtrVolume, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* A hot spare belongs to no volume's member list. */
    if (PtrVolume == NULL)
    {
        return ZAM_STATUS_FAILED;
    }

    Status = UnlinkEntry(PtrLibraryExtension, &PtrVolume->PtrPhysDiskList, &PtrVolume->PhysDiskListIndex, PtrDisk);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrDisk);
    }
    return Status;
}

// Removes a volume together with its member disks. If a member cannot be removed, the operation
// stops with that status and the volume stays listed with the members it still has.
ZAM_STATUS QevLib2DeviceListRemoveRaidVolume(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle)
{
    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle,
                                           &PtrVolume, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* Members first: a volume leaves no member entry behind. */
    while (PtrVolume->PtrPhysDiskList != NULL)
    {
        // The handle is copied to a local variable because the removal frees the entry it came
        // from. The loop reads the list head afresh each time, so it holds no pointer to a freed
        // member.
        QEVLIB2_HANDLE MemberHandle = PtrVolume->PtrPhysDiskList->Header.Handle;
        Status = QevLib2DeviceListRemovePhysDisk(PtrLibraryExtension, &MemberHandle);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    // The volume is unlinked only once its member list is empty; freeing it earlier would leave
    // members with a PtrOwnerVolume that points at freed memory.
    Status = UnlinkEntry(PtrLibraryExtension, &PtrAdapter->PtrRaidVolumeList, &PtrAdapter->RaidVolumeListIndex,
                         PtrVolume);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrVolume);
    }
    return Status;
}

// Removes a hot spare from a named adapter. Both handles are needed: the disk is looked up across
// all adapters, and the adapter handle then decides which list it may be removed from.
ZAM_STATUS QevLib2DeviceListRemoveHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                           PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                           PTR_QEVLIB2_HANDLE PtrHotSpareHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetNamedAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
    // This lookup also accepts volume members, so success here does not yet prove that the disk is
    // a spare. The unlinking below settles that.
    Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrHotSpareHandle, &PtrDisk, NULL, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* Only this adapter's hot-spare list is searched: a volume member or
     * another adapter's hot spare is not in it. */
    Status = UnlinkEntry(PtrLibraryExtension, &PtrAdapter->PtrHotSpareList, &PtrAdapter->HotSpareListIndex, PtrDisk);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        Portable_QevLib2Free(PtrLibraryExtension, PtrDisk);
    }
    return Status;
}

// Empties an adapter's device, volume and hot-spare lists, in that order, and keeps the adapter
// entry itself. A status other than success after one list ends the operation before the next list
// is started. An adapter whose lists are already empty gives success. A null handle pointer gives
// ZAM_STATUS_ADAPTER_NOT_FOUND, as GetAdapterEntry is called directly.
ZAM_STATUS CleanAdapterDeviceLists(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrAdapterHandle)
{
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetAdapterEntry(PtrLibraryExtension, PtrAdapterHandle, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_DEVICE_ENTRY PtrDevice = PtrAdapter->PtrDeviceList;
    while (PtrDevice != NULL)
    {
        // The next link is read before the removal, which frees the entry that holds it. The
        // handle is copied for the same reason, since the removal takes a pointer to it.
        PTR_DEVICE_ENTRY PtrNextDevice = PtrDevice->PtrNext;
        QEVLIB2_HANDLE DeviceHandle = PtrDevice->Header.Handle;
        Status = QevLib2DeviceListRemoveDeviceEntry(PtrLibraryExtension, &DeviceHandle);
        PtrDevice = PtrNextDevice;
    }
    // With the head null, ListLength reports 0 and the next append restarts the list's
    // bookkeeping.
    PtrAdapter->PtrDeviceList = NULL;
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // Each volume takes its own member disks with it, so just the hot spares are left to remove
    // afterwards.
    PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapter->PtrRaidVolumeList;
    while (PtrVolume != NULL)
    {
        PTR_RAID_VOLUME_ENTRY PtrNextVolume = PtrVolume->PtrNext;
        QEVLIB2_HANDLE VolumeHandle = PtrVolume->Header.Handle;
        Status = QevLib2DeviceListRemoveRaidVolume(PtrLibraryExtension, &VolumeHandle);
        PtrVolume = PtrNextVolume;
    }
    PtrAdapter->PtrRaidVolumeList = NULL;
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrSpare = PtrAdapter->PtrHotSpareList;
    while (PtrSpare != NULL)
    {
        PTR_RAID_PHYS_DISK_ENTRY PtrNextSpare = PtrSpare->PtrNext;
        // Spares are removed through the adapter's handle, which stays valid because the adapter
        // entry is not freed here.
        QEVLIB2_HANDLE SpareHandle = PtrSpare->Header.Handle;
        Status = QevLib2DeviceListRemoveHotSpare(PtrLibraryExtension, PtrAdapterHandle, &SpareHandle);
        PtrSpare = PtrNextSpare;
    }
    PtrAdapter->PtrHotSpareList = NULL;
    return Status;
}

/* ------------------------------------------------------------------------
 * Handle validation for RAID requests.
 */
ZAM_STATUS ValidateDeviceHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrObjectHandle,
                                PU16 PtrDevHandle)
{
    // The adapter handle is not looked up; it is only compared with the handle of the object's
    // owner. *PtrDevHandle is written on success and otherwise keeps its value.
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_DEVICE_ENTRY PtrDevice = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    // The object may be a device or a RAID physical disk, so the device lookup comes first and its
    // failure merely leads on to the second lookup. A null object handle fails both and ends as
    // ZAM_STATUS_INVALID_HANDLE.
    ZAM_STATUS Status = GetDeviceEntry(PtrLibraryExtension, PtrObjectHandle, &PtrDevice, &PtrAdapter);
    if (Status == ZAM_STATUS_SUCCESS)
    {
        // An object that exists but belongs to another adapter gives ZAM_STATUS_FAILED, which lets
        // callers tell it from a handle that names nothing.
        if (PtrAdapter->Header.Handle != *PtrAdapterHandle)
        {
            return ZAM_STATUS_FAILED;
        }
        // Only the two disk device types are accepted. A device of another type is refused at once
        // and is not tried as a RAID physical disk, since its handle has already been resolved.
        if (PtrDevice->DeviceType != QevLib2DeviceTypeDisk &&
            PtrDevice->DeviceType != Qevlib2DeviceTypeSMRDisk)
        {
            return ZAM_STATUS_FAILED;
        }
        *PtrDevHandle = PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
        return ZAM_STATUS_SUCCESS;
    }

    PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
    // This accepts volume members and hot spares alike, so the volume output is not requested. The
    // lookup sets PtrAdapter anew for the ownership check that follows.
    Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrObjectHandle, &PtrDisk, NULL, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrAdapter->Header.Handle != *PtrAdapterHandle)
    {
        return ZAM_STATUS_FAILED;
    }
    *PtrDevHandle = PtrDisk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle;
    return ZAM_STATUS_SUCCESS;
}

// Checks that a RAID volume exists and belongs to the given adapter, then returns its 16-bit
// device handle. A handle that names no volume gives the lookup's status, a volume of another
// adapter gives ZAM_STATUS_FAILED, and *PtrVolDevHandle is written only on success.
ZAM_STATUS ValidateVolumeHandle(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                PTR_QEVLIB2_HANDLE PtrRaidVolumeHandle,
                                PU16 PtrVolDevHandle)
{
    if (PtrAdapterHandle == NULL)
    {
        return ZAM_STATUS_INVALID_HANDLE;
    }

    PTR_RAID_VOLUME_ENTRY PtrVolume = NULL;
    PTR_ADAPTER_ENTRY PtrAdapter = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrRaidVolumeHandle, &PtrVolume, &PtrAdapter);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The volume lookup searches every adapter, so ownership has to be checked separately here.
    if (PtrAdapter->Header.Handle != *PtrAdapterHandle)
    {
        return ZAM_STATUS_FAILED;
    }
    *PtrVolDevHandle = PtrVolume->VolDevHandle;
    return ZAM_STATUS_SUCCESS;
}
