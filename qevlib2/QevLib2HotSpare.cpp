/*
 * QevLib2 global hot spares: whether a disk suits an existing volume as
 * its hot spare, making a disk a hot spare of pool 0x01, and turning a hot
 * spare back into an ordinary disk.
 */
#include "QevLib2RaidOps.h"
#include "QevLib2Config.h"
#include "QevLib2Create.h"
#include "QevLib2Discovery.h"
#include "QevLib2RaidAction.h"
#include "QevLib2RaidCheck.h"

#include "mpi2_cnfg.h"
#include "mpi2_raid.h"

#include <string.h>

/* Set by hot-spare creation once it finds a volume that is not RAID0 on
 * an adapter; never cleared. While it is set, a RAID0 volume no longer
 * disqualifies a hot spare by itself. */
static BOOLEAN _gNonRAID0VolumePresent = FALSE;

/* MpiVolumeType of a RAID0 volume. */
#define QEVLIB2_MPI_VOLUME_TYPE_RAID0  0

/* ------------------------------------------------------------------------
 * Checks of a candidate against one volume.
 */
ZAM_STATUS CheckHotSpareForRaidCompatibility(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                             PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                             PTR_QEVLIB2_HANDLE PtrCandidateHandle,
                                             PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                             PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus)
{
    // A missing handle gives ZAM_STATUS_FAILED, not a refusal: CollectRefusal takes it as the end
    // of the evaluation, and nothing is added to the record.
    if (PtrAdapterHandle == NULL || PtrCandidateHandle == NULL || PtrVolumeHandle == NULL)
    {
        return ZAM_STATUS_FAILED;
    }

    // One request serves two queries. With ReportSourceInfo FALSE the reply describes the
    // candidate; only if that is a rejection is the flag flipped and the same pair asked again for
    // the volume's side. Both handles therefore have to stay unchanged in the request between the
    // calls.
    QEVLIB2_RAID_COMPATIBILITY_REQUEST Request;
    memset(&Request, 0, sizeof(Request));
    Request.PtrSourceDeviceHandle = PtrVolumeHandle;
    Request.PtrCandidateDeviceHandle = PtrCandidateHandle;
    Request.ReportSourceInfo = FALSE;
    QEVLIB2_RAID_COMPATIBILITY_REPLY CandidateReply;
    memset(&CandidateReply, 0, sizeof(CandidateReply));
    ZAM_STATUS Status = CheckRaidCompatibility(PtrLibraryExtension, PtrAdapterHandle, &Request, &CandidateReply);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        /* Firmware that does not take the query judges nothing here. */
        return Status == ZAM_STATUS_RAID_ACTION_FAILED ? ZAM_STATUS_SUCCESS : ZAM_STATUS_FAILED;
    }
    // Only an explicit "not compatible" counts against the candidate. Every other state passes,
    // and the second query is then spared.
    if (CandidateReply.State != MPI2_RAID_COMPAT_STATE_NOT_COMPATIBLE)
    {
        return ZAM_STATUS_SUCCESS;
    }

    // The reasons are worked out from both replies together, so a failure of this second query is
    // returned as it is: the rejection cannot be explained without the volume's half.
    Request.ReportSourceInfo = TRUE;
    QEVLIB2_RAID_COMPATIBILITY_REPLY VolumeReply;
    memset(&VolumeReply, 0, sizeof(VolumeReply));
    Status = CheckRaidCompatibility(PtrLibraryExtension, PtrAdapterHandle, &Request, &VolumeReply);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    return AddRaidIncompatStatus(PtrLibraryExtension, PtrAdapterHandle, &VolumeReply, &CandidateReply,
                                 PtrRaidCommandStatus, 0);
}

/* TRUE for DeviceInfo of a SATA disk. */
static BOOLEAN IsSataDeviceInfo(U32 DeviceInfo)
{
    // A target reached through STP is a SATA disk behind an expander, so either bit makes the disk
    // SATA.
    return (DeviceInfo & (MPI2_SAS_DEVICE_INFO_SATA_DEVICE | MPI2_SAS_DEVICE_INFO_STP_TARGET)) != 0 ? TRUE : FALSE;
}

static BOOLEAN IsSasDeviceInfo(U32 DeviceInfo)
{
    return (DeviceInfo & MPI2_SAS_DEVICE_INFO_SSP_TARGET) != 0 ? TRUE : FALSE;
}

// Compares the protocol of two SAS Device pages, one for a volume member and one for the
// candidate, both read through the volume's adapter. The candidate may be a plain device or a RAID
// physical disk; each kind keeps its device handle in a different record. A mismatch is returned
// as the status of the added record entry, which IsHotSpareAppropriate collects instead of
// stopping.
ZAM_STATUS CheckVolumeAndDiskTypeMatch(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                       PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                       PTR_QEVLIB2_HANDLE PtrCandidateHandle,
                                       PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus)
{
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrVolumeHandle, &PtrVolumeEntry, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;

    /* The volume's protocol is that of its first member whose page can be
     * read. */
    MPI2_CONFIG_PAGE_SAS_DEV_0 Page;
    // Stands as the result when the member list is empty and the loop never runs; without it the
    // success of the volume lookup would let an unread page be used.
    Status = ZAM_STATUS_FAILED;
    for (PTR_RAID_PHYS_DISK_ENTRY PtrMember = PtrVolumeEntry->PtrPhysDiskList; PtrMember != NULL;
         PtrMember = PtrMember->PtrNext)
    {
        Status = ReadSasDevicePage0(&AdapterHandle, QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE,
                                    PtrMember->PhysDiskInfo.RaidPhysDiskConfig.DevHandle, &Page);
        // A member whose page cannot be read is passed over. If all of them fail, the status of
        // the last read is returned.
        if (Status == ZAM_STATUS_SUCCESS)
        {
            break;
        }
    }
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Taken now because the same page buffer is overwritten by the candidate's read further down.
    const BOOLEAN VolumeIsSas = IsSasDeviceInfo(Page.DeviceInfo);

    U16 CandidateDevHandle = 0;
    switch (*PtrCandidateHandle & QEVLIB2_HANDLE_TYPE_MASK)
    {
    case QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK:
    {
        PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
        Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrCandidateHandle, &PtrDisk, NULL, NULL);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        CandidateDevHandle = PtrDisk->PhysDiskInfo.RaidPhysDiskConfig.DevHandle;
        break;
    }
    case QEVLIB2_HANDLE_TYPE_DEVICE:
    {
        PTR_DEVICE_ENTRY PtrDevice = NULL;
        Status = GetDeviceEntry(PtrLibraryExtension, PtrCandidateHandle, &PtrDevice, NULL);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        CandidateDevHandle = PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
        break;
    }
    // A handle of any other kind, such as a volume's, names no single disk whose page could be
    // read.
    default:
        return ZAM_STATUS_FAILED;
    }
    Status = ReadSasDevicePage0(&AdapterHandle, QEVLIB2_SAS_DEVICE_PAGE0_FORM_HANDLE, CandidateDevHandle, &Page);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // A volume whose member is not SSP is treated as SATA. A candidate that shows neither SATA,
    // STP nor SSP bits matches neither half of the test and passes.
    if ((VolumeIsSas && IsSataDeviceInfo(Page.DeviceInfo)) || (!VolumeIsSas && IsSasDeviceInfo(Page.DeviceInfo)))
    {
        /* Without a record this is still a refusal. */
        return AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSSasSataMismatch, 0);
    }
    return ZAM_STATUS_SUCCESS;
}

// Works out how many bytes of each member the volume occupies, which is the least a replacement
// disk must offer. The volume's bytes are divided among its members and doubled for mirrors.
// *PtrSpaceUsed is written only on success.
ZAM_STATUS GetSpaceUsedPerPhysDisk(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                   PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                   PTR_ZAM_UINT64 PtrSpaceUsed)
{
    QEVLIB2_RAID_VOLUME_INFO VolumeInfo;
    ZAM_STATUS Status = ReadRaidVolumeInfoByHandle(PtrLibraryExtension, PtrVolumeHandle, &VolumeInfo);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    const QEVLIB2_RAID_VOLUME_CONFIG &Config = VolumeInfo.RaidConfig;
    /* A volume without members has no share to divide. */
    if (Config.NumPhysDisks == 0)
    {
        return ZAM_STATUS_FAILED;
    }

    QEVLIB2_HANDLE FirstMember = Config.PhysDisk[0].PhysDiskHandle;
    PTR_RAID_PHYS_DISK_ENTRY PtrMember = NULL;
    Status = GetRaidPhysDiskEntry(PtrLibraryExtension, &FirstMember, &PtrMember, NULL, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // MaxLBA counts blocks, so the block size turns it into bytes. The first member's size stands
    // for all of them.
    const ZAM_UINT64 BlockSize = PtrMember->PhysDiskInfo.RaidPhysDiskConfig.BlockSize;

    /* MaxLBA is the last block's address: the share is one block short. */
    ZAM_UINT64 SpaceUsed = (Config.MaxLBA * BlockSize) / Config.NumPhysDisks;
    /* Every mirror keeps two copies of each block: a native RAID10 as much
     * as RAID1 and RAID1E. */
    if (Config.VolumeType == QevLib2RaidVolumeTypeRaid1E || Config.VolumeType == QevLib2RaidVolumeTypeRaid1 ||
        Config.VolumeType == QevLib2RaidVolumeTypeRaid10)
    {
        // With 512-byte blocks, MaxLBA 999 and two members, 999 * 512 = 511488 is halved to 255744
        // and doubled back to 511488: each disk of a two-way mirror holds the whole volume. With
        // three members and MaxLBA 2999, 1535488 / 3 is cut to 511829, then doubled to 1023658;
        // the cut comes before the doubling.
        SpaceUsed *= 2;
    }
    *PtrSpaceUsed = SpaceUsed;
    return ZAM_STATUS_SUCCESS;
}

/* A collecting rule's verdict: a recorded refusal (or one that had no
 * record to go to) refuses the candidate and lets the later rules run;
 * success passes; anything else ends the evaluation. */
static BOOLEAN CollectRefusal(ZAM_STATUS Status, BOOLEAN *PtrRefused)
{
    if (Status == ZAM_STATUS_RAID_CREATE_FAILED)
    {
        *PtrRefused = TRUE;
        return TRUE;
    }
    // Success does not reset *PtrRefused, so one refusal followed by any number of passes still
    // decides the verdict.
    return Status == ZAM_STATUS_SUCCESS ? TRUE : FALSE;
}

// Runs the rules in order against one candidate and one volume. The early rules stop at once,
// since the later ones make no sense without a common adapter or a free hot-spare slot. From the
// validity rules on, refusals are collected in Refused so that the caller's record gets every
// reason in one call. *PtrAppropriate becomes TRUE only together with ZAM_STATUS_SUCCESS. The
// rules tied to IsDevice are skipped for a RAID physical disk.
ZAM_STATUS IsHotSpareAppropriate(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                                 PTR_QEVLIB2_HANDLE PtrCandidateHandle,
                                 PTR_QEVLIB2_HANDLE PtrVolumeHandle,
                                 PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus,
                                 BOOLEAN *PtrAppropriate)
{
    *PtrAppropriate = FALSE;

    /* 1. The candidate, the volume and their adapters. */
    PTR_ADAPTER_ENTRY PtrCandidateOwner = NULL;
    PTR_RAID_VOLUME_ENTRY PtrVolumeEntry = NULL;
    PTR_ADAPTER_ENTRY PtrVolumeAdapter = NULL;
    const U32 CandidateKind = *PtrCandidateHandle & QEVLIB2_HANDLE_TYPE_MASK;
    const BOOLEAN IsDevice = CandidateKind == QEVLIB2_HANDLE_TYPE_DEVICE ? TRUE : FALSE;
    ZAM_STATUS Status;
    if (CandidateKind == QEVLIB2_HANDLE_TYPE_DEVICE || CandidateKind == QEVLIB2_HANDLE_TYPE_RAID_PHYS_DISK)
    {
        if (IsDevice)
        {
            PTR_DEVICE_ENTRY PtrDevice = NULL;
            // The result is not looked at here: a failed lookup shows as an owner that is still
            // null, which is handed on as a null handle to the adapter lookup below. A bad volume
            // handle is therefore reported ahead of a bad candidate handle.
            GetDeviceEntry(PtrLibraryExtension, PtrCandidateHandle, &PtrDevice, &PtrCandidateOwner);
        }
        else
        {
            PTR_RAID_PHYS_DISK_ENTRY PtrDisk = NULL;
            GetRaidPhysDiskEntry(PtrLibraryExtension, PtrCandidateHandle, &PtrDisk, NULL, &PtrCandidateOwner);
        }
        Status = GetRaidVolumeEntry(PtrLibraryExtension, PtrVolumeHandle, &PtrVolumeEntry, &PtrVolumeAdapter);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }
    /* A candidate not found, or of another kind, has no adapter. */
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    Status = GetAdapterEntry(PtrLibraryExtension, PtrCandidateOwner != NULL ? &PtrCandidateOwner->Header.Handle : NULL,
                             &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    if (PtrVolumeAdapter == NULL)
    {
        /* Only a candidate of another kind leaves it unset, and that one
         * has no adapter. */
        return ZAM_STATUS_INVALID_HANDLE;
    }
    QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;

    /* 2. Both on one adapter. */
    if (PtrVolumeAdapter != PtrAdapterEntry)
    {
        // The status of adding the entry is dropped on purpose of the flow here: whether or not
        // the record took it, the evaluation ends with ZAM_STATUS_FAILED, unlike the collected
        // refusals below.
        AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSHSNotOnSameAdapter, PtrVolumeAdapter->Header.Handle);
        return ZAM_STATUS_FAILED;
    }

    /* 3. A stripe keeps no hot spare, unless a mirror was seen before. */
    if (PtrVolumeEntry->MpiVolumeType == QEVLIB2_MPI_VOLUME_TYPE_RAID0 && !_gNonRAID0VolumePresent)
    {
        AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSHSNoMirroringVolumePresent, 0);
        return ZAM_STATUS_FAILED;
    }

    /* 4. The hot spares of pool 0x01 the adapter has. */
    U32 HotSpares = 0;
    // The count is used twice, against the hot-spare limit and, added to the configured disks,
    // against the limit of physical disks.
    Status = GetExistingHotSpareCount(PtrLibraryExtension, &AdapterHandle, FALSE, &HotSpares);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* 5. A disk about to become a hot spare: the hot-spare limit. */
    MPI2_CONFIG_PAGE_IOC_6 Ioc6;
    // Cleared because the page is read only for a device; for a RAID physical disk it stays zero
    // and its fields must not be used as limits.
    memset(&Ioc6, 0, sizeof(Ioc6));
    if (IsDevice)
    {
        U32 Ioc6Length = sizeof(Ioc6);
        Status = QevLib2ConfigGetIocPage6(&AdapterHandle, (PU8)&Ioc6, &Ioc6Length, QevLib2ConfigActionCurrent);
        // When the page cannot be read, a limit of one is assumed. With one hot spare present the
        // candidate is then refused for the limit; with none, the test passes and the read's own
        // failure is returned just after it.
        const U32 Limit = Status == ZAM_STATUS_SUCCESS ? Ioc6.MaxGlobalHotSpares : 1;
        if (HotSpares >= Limit)
        {
            AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSHSMaxGlobalHotSparesLimit, Limit);
            return ZAM_STATUS_FAILED;
        }
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
    }

    /* 6. The configured disks: a note for the caller, not a refusal. */
    RAID_CONFIG_COUNTS Configured;
    Status = ReadRaidConfigCounts(PtrLibraryExtension, &AdapterHandle, &Configured);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // IsDevice has to be tested along with the sum: for a RAID physical disk MaxPhysDisks is still
    // zero and the comparison would always hold. As an example, 2 hot spares and 12 configured
    // disks reach a maximum of 14 and leave the note.
    if (IsDevice && HotSpares + Configured.NumPhysDisks >= Ioc6.MaxPhysDisks)
    {
        Status = AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSExceedsMaxConfigurableDiskCount, 0);
        // Only a record without room ends the evaluation. Any other status of the added note is
        // ignored and Refused is left alone, which is what keeps this a note.
        if (Status == ZAM_STATUS_INSUFFICIENT_BUFFER || Status == ZAM_STATUS_BUFFER_FULL)
        {
            return Status;
        }
    }

    BOOLEAN Refused = FALSE;

    /* 7. A disk about to become a hot spare: the per-disk validity rules. */
    if (IsDevice)
    {
        // A RAID physical disk does not come this way, as these rules judge a disk that is not yet
        // part of the RAID configuration.
        Status = CheckIfRaidDevValid(PtrLibraryExtension, &AdapterHandle, PtrCandidateHandle, PtrRaidCommandStatus);
        if (!CollectRefusal(Status, &Refused))
        {
            return Status;
        }
    }

    /* 8. The firmware's judgement of the pair. */
    Status = CheckHotSpareForRaidCompatibility(PtrLibraryExtension, &AdapterHandle, PtrCandidateHandle,
                                               PtrVolumeHandle, PtrRaidCommandStatus);
    if (!CollectRefusal(Status, &Refused))
    {
        return Status;
    }

    /* 9. A volume without members. */
    U32 Members = 0;
    Status = GetRaidPhysDiskCount(PtrLibraryExtension, PtrVolumeHandle, &Members);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Stops without a record entry. The rules after this one need a member: one to tell the
    // volume's protocol, and a count to divide the space by.
    if (Members == 0)
    {
        return ZAM_STATUS_FAILED;
    }

    /* 10. SAS and SATA. */
    Status = CheckVolumeAndDiskTypeMatch(PtrLibraryExtension, PtrVolumeHandle, PtrCandidateHandle,
                                         PtrRaidCommandStatus);
    if (!CollectRefusal(Status, &Refused))
    {
        return Status;
    }

    /* 11-13. The candidate must hold the volume's share of each member. */
    ZAM_UINT64 UsableSize = 0;
    // The usable size is asked for with the same adapter and candidate, and a failure here ends
    // the evaluation even if refusals were already collected.
    Status = CalculateMaximumDiskSize(PtrLibraryExtension, &AdapterHandle, PtrCandidateHandle, NULL, &UsableSize);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    ZAM_UINT64 SpaceUsed = 0;
    Status = GetSpaceUsedPerPhysDisk(PtrLibraryExtension, PtrVolumeHandle, &SpaceUsed);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // An exact fit passes. With a share of 511488 bytes a disk offering 511488 is accepted and one
    // offering 511487 is refused.
    if (UsableSize < SpaceUsed)
    {
        Status = AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSHSTooSmall, (U32)SpaceUsed);
        if (!CollectRefusal(Status, &Refused))
        {
            return Status;
        }
    }

    /* 14. The verdict. */
    if (Refused)
    {
        // This status tells the caller that the candidate was judged and turned down, as opposed
        // to a check that could not be carried out.
        return ZAM_STATUS_RAID_CREATE_FAILED;
    }
    *PtrAppropriate = TRUE;
    return ZAM_STATUS_SUCCESS;
}

/* ------------------------------------------------------------------------
 * Creation and deletion.
 */
ZAM_STATUS CreateRaidHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                              PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                              U8 HotSparePool,
                              PU8 PtrPhysDiskNum)
{
    // Preset before anything can fail, so that a caller who passed a pointer finds 0xFF, not an
    // old number, after every failure.
    if (PtrPhysDiskNum != NULL)
    {
        *PtrPhysDiskNum = 0xFF;
    }
    PTR_DEVICE_ENTRY PtrDevice = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    ZAM_STATUS Status = GetDeviceEntry(PtrLibraryExtension, PtrDeviceHandle, &PtrDevice, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // The fields and Word are views of the same storage. The firmware receives the whole word, so
    // it is cleared first and then only the pool and the device handle are set.
    MPI2_RAID_ACTION_DATA Word;
    memset(&Word, 0, sizeof(Word));
    Word.HotSpare.HotSparePool = HotSparePool;
    Word.HotSpare.DevHandle = PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;

    MPI2_RAID_ACTION_REPLY_DATA Reply;
    memset(&Reply, 0, sizeof(Reply));
    // The action goes to the adapter, and the disk is named by the device handle inside the data
    // word. The disk number comes back in the reply and is valid only when the action succeeded.
    Status = SendRaidActionRequest(PtrLibraryExtension, &PtrAdapterEntry->Header.Handle,
                                   MPI2_RAID_ACTION_CREATE_HOT_SPARE, Word.Word, &Reply, NULL, NULL);
    if (Status == ZAM_STATUS_SUCCESS && PtrPhysDiskNum != NULL)
    {
        *PtrPhysDiskNum = Reply.PhysDiskNum;
    }
    return Status;
}

/* RAID Physical Disk page 0 of the disk whose device handle is DevHandle,
 * by a walk over the disks' numbers. A disk number that does not ascend
 * counts as a failed read. */
static ZAM_STATUS FindPhysDiskPageOfDevice(PTR_QEVLIB2_HANDLE PtrAdapterHandle,
                                           U16 DevHandle,
                                           MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 *PtrPage)
{
    // The start value asks for the first disk. Each later step asks for the disk after the one
    // last returned.
    U8 PhysDiskNum = QEVLIB2_WALK_FIRST_PHYSDISKNUM;
    for (U32 Step = 0; Step < QEVLIB2_WALK_MAX_NUMBER_STEPS; Step++)
    {
        // Running out of disks without a match ends here too, with the status of the read that
        // found no further disk. *PtrPage holds the wanted page only on success.
        ZAM_STATUS Status = ReadPhysDiskPage0(PtrAdapterHandle, TRUE, PhysDiskNum, PtrPage);
        if (Status != ZAM_STATUS_SUCCESS)
        {
            return Status;
        }
        // The first answer is exempt because it is asked from 0xFF, which no disk number exceeds.
        // Later, after disk 3, an answer of 3 or 2 ends the walk, while 4 or 7 goes on.
        if (Step != 0 && PtrPage->PhysDiskNum <= PhysDiskNum)
        {
            return ZAM_STATUS_FAILED;
        }
        if (PtrPage->DevHandle == DevHandle)
        {
            return ZAM_STATUS_SUCCESS;
        }
        PhysDiskNum = PtrPage->PhysDiskNum;
    }
    return ZAM_STATUS_FAILED;
}

// Checks the disk against the adapter's mirrors and, when CommitAction is set, makes it a hot
// spare. The order of the commit matters: the controller acts first, then a list entry is added,
// given a handle, and filled from the device and from the firmware's page. PtrRaidCommandStatus
// may hold reasons from mirrors that refused even when the call succeeds.
ZAM_STATUS CreateHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                          PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus,
                          BOOLEAN CommitAction)
{
    PTR_DEVICE_ENTRY PtrDevice = NULL;
    PTR_ADAPTER_ENTRY PtrOwner = NULL;
    ZAM_STATUS Status = GetDeviceEntry(PtrLibraryExtension, PtrDeviceHandle, &PtrDevice, &PtrOwner);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    QEVLIB2_HANDLE AdapterHandle = PtrOwner->Header.Handle;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    Status = GetAdapterEntry(PtrLibraryExtension, &AdapterHandle, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    // Without any volume there is nothing to protect; the status of adding this reason is the
    // result.
    if (PtrAdapterEntry->PtrRaidVolumeList == NULL)
    {
        return AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSHSNoVolumePresent, 0);
    }

    BOOLEAN MirrorPresent = FALSE;
    for (PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapterEntry->PtrRaidVolumeList; PtrVolume != NULL;
         PtrVolume = PtrVolume->PtrNext)
    {
        if (PtrVolume->MpiVolumeType != QEVLIB2_MPI_VOLUME_TYPE_RAID0)
        {
            MirrorPresent = TRUE;
        }
    }
    if (MirrorPresent)
    {
        // The flag is shared by all adapters and outlives this call. It also switches off the
        // RAID0 refusal in IsHotSpareAppropriate from now on.
        _gNonRAID0VolumePresent = TRUE;
    }
    Status = ZAM_STATUS_SUCCESS;
    if (!MirrorPresent && !_gNonRAID0VolumePresent)
    {
        AddRaidCommandStatus(PtrRaidCommandStatus, QevLib2RCSHSNoMirroringVolumePresent, 0);
        // With only RAID0 volumes the loop below skips every one of them, so this failure survives
        // to the test after it.
        Status = ZAM_STATUS_FAILED;
    }

    /* Every mirror in turn, until one can use the disk; the reasons of
     * each refusal stay in the record. */
    for (PTR_RAID_VOLUME_ENTRY PtrVolume = PtrAdapterEntry->PtrRaidVolumeList; PtrVolume != NULL;
         PtrVolume = PtrVolume->PtrNext)
    {
        if (PtrVolume->MpiVolumeType == QEVLIB2_MPI_VOLUME_TYPE_RAID0)
        {
            continue;
        }
        QEVLIB2_HANDLE VolumeHandle = PtrVolume->Header.Handle;
        BOOLEAN Appropriate = FALSE;
        // Status is overwritten by each mirror. If the first refuses the disk as too small and the
        // second accepts it, the result is success; if all refuse, the last mirror's status is
        // returned.
        Status = IsHotSpareAppropriate(PtrLibraryExtension, PtrDeviceHandle, &VolumeHandle, PtrRaidCommandStatus,
                                       &Appropriate);
        if (Appropriate)
        {
            break;
        }
    }
    // A call that only checks ends here, before the controller or the device lists are changed.
    if (Status != ZAM_STATUS_SUCCESS || !CommitAction)
    {
        return Status;
    }

    Status = GetDeviceEntry(PtrLibraryExtension, PtrDeviceHandle, &PtrDevice, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Has to come before the RAID action, which takes the disk away from the operating system's
    // reach.
    Status = RemoveDeviceFromOS(PtrLibraryExtension, PtrDevice);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The disk number from the reply is not asked for; it is taken later from the disk's own page,
    // together with its pool.
    Status = CreateRaidHotSpare(PtrLibraryExtension, PtrDeviceHandle, QEVLIB2_HOT_SPARE_POOL_0, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }

    /* From here on the disk is a hot spare on the controller, whatever the
     * bookkeeping meets. */
    PTR_RAID_PHYS_DISK_ENTRY PtrSpare = NULL;
    Status = QevLib2DeviceListAddRaidHotSpare(PtrLibraryExtension, &PtrSpare, &AdapterHandle);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // Gives the new entry its handle and puts it in the handle index, so that later calls can find
    // the hot spare. Bus and target are carried over from the device, because the disk keeps its
    // place.
    Status = QevLib2CreateEntryHeaderWithLun1(PtrLibraryExtension, &PtrSpare->Header, QEVLIB2_ENTRY_FLAGS_RAID_PHYS_DISK,
                                              PtrAdapterEntry->Header.AdapterNumber, PtrDevice->DeviceBus,
                                              PtrDevice->DeviceTarget, 0);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    const U16 DevHandle = PtrDevice->DeviceInfo.DriverDeviceInfo.InternalDevHandle;
    QEVLIB2_RAID_PHYSDISK_CONFIG &Config = PtrSpare->PhysDiskInfo.RaidPhysDiskConfig;
    Config.DevHandle = DevHandle;

    MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0 Page;
    // The new disk's number is not known at this point, but its device handle is, so the page is
    // found by comparing handles over all RAID physical disks.
    Status = FindPhysDiskPageOfDevice(&AdapterHandle, DevHandle, &Page);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    Config.PhysDiskNum = Page.PhysDiskNum;
    // The pool is what the firmware reports for the disk, not the value that was requested.
    Config.HotSparePool = Page.PhysDiskSettings.HotSparePool;
    Config.HotSpareActive = FALSE;
    Config.LocateEnabled = FALSE;
    Config.PreviousLedState = 0;
    Config.PhysDiskBus = PtrDevice->DeviceBus;
    Config.PhysDiskTargetId = PtrDevice->DeviceTarget;
    Config.PhysDiskMap = 0;
    Config.RAIDSetNum = 0;
    return ZAM_STATUS_SUCCESS;
}

// Deletes on the controller first and drops the list entry only after that succeeded, so a refused
// action leaves the entry and its handle usable.
ZAM_STATUS DeleteHotSpare(PTR_LIBRARY_EXTENSION PtrLibraryExtension,
                          PTR_QEVLIB2_HANDLE PtrHotSpareHandle)
{
    // The hot spare's own handle selects the disk, so the data word stays zero and no reply is
    // needed.
    ZAM_STATUS Status = SendRaidActionRequest(PtrLibraryExtension, PtrHotSpareHandle,
                                              MPI2_RAID_ACTION_DELETE_HOT_SPARE, 0, NULL, NULL, NULL);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    PTR_RAID_PHYS_DISK_ENTRY PtrSpare = NULL;
    PTR_ADAPTER_ENTRY PtrAdapterEntry = NULL;
    Status = GetRaidPhysDiskEntry(PtrLibraryExtension, PtrHotSpareHandle, &PtrSpare, NULL, &PtrAdapterEntry);
    if (Status != ZAM_STATUS_SUCCESS)
    {
        return Status;
    }
    // The removal works on local copies of both handles, so it does not depend on the entry being
    // removed, even if the caller's pointer leads into it.
    QEVLIB2_HANDLE AdapterHandle = PtrAdapterEntry->Header.Handle;
    QEVLIB2_HANDLE HotSpareHandle = *PtrHotSpareHandle;
    return QevLib2DeviceListRemoveHotSpare(PtrLibraryExtension, &AdapterHandle, &HotSpareHandle);
}

/* ------------------------------------------------------------------------
 * Entry points.
 */
ZAM_STATUS QevLib2CreateHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle,
                                 PTR_QEVLIB2_RAID_COMMAND_STATUS PtrRaidCommandStatus,
                                 BOOLEAN CommitAction)
{
    // Before initialisation there is no state record and hence no known adapter, the same answer
    // as QevLib2GetDeviceCount gives.
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return CreateHotSpare(gPtrLibraryExtension, PtrDeviceHandle, PtrRaidCommandStatus, CommitAction);
}

// Despite the parameter's name, the handle has to be that of the hot spare's RAID physical-disk
// entry: DeleteHotSpare looks it up as one, and a plain device's handle does not name such an
// entry.
ZAM_STATUS QevLib2DeleteHotSpare(PTR_QEVLIB2_HANDLE PtrDeviceHandle)
{
    if (gPtrLibraryExtension == NULL)
    {
        return ZAM_STATUS_ADAPTER_NOT_FOUND;
    }
    return DeleteHotSpare(gPtrLibraryExtension, PtrDeviceHandle);
}
