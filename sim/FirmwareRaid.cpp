// RAID ACTION requests: the integrated-RAID firmware's actions on volumes,
// physical disks and hot spares, each validated against the model before it
// changes anything.
//
// A refused action changes nothing. Its reply carries the IOC status of the
// kind of fault (INVALID_FIELD: the request names nothing or is malformed;
// INVALID_STATE: what it names cannot take the action now;
// INSUFFICIENT_RESOURCES: a controller limit is reached) and log
// information naming the exact reason: kLogInfoRaidAction | action << 16 |
// the reason below.
#include <algorithm>
#include <cstring>
#include <set>

#include "Background.h"
#include "EventLog.h"
#include "FirmwareParts.h"
#include "MessageFields.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_ioc.h"
#include "mpi2_raid.h"

namespace qevsim {

namespace {

// The top byte is fixed, bits 16 to 23 take the action code and the low byte takes the reason, so
// the three parts never overlap when Refuse ORs them together.
constexpr uint32_t kLogInfoRaidAction = 0x0E000000;

// The reasons a RAID action is refused, the low byte of the log information.
enum Reason : uint8_t
{
    // No reason is zero, so the low byte of a refusal's log information is never empty, while a
    // successful action leaves the whole word at zero.
    kUnknownAction = 0x01,
    kNoSuchVolume = 0x02,
    kNoSuchPhysDisk = 0x03,
    kNoSuchDisk = 0x04,
    kShortData = 0x05,
    kBadDataWord = 0x06,
    kUnsupportedType = 0x07,
    kMemberCount = 0x08,
    kDiskNamedTwice = 0x09,
    kDiskOwned = 0x0A,
    kDiskUnusable = 0x0B,
    kBlockSize = 0x0C,
    kIncompatibleDisks = 0x0D,
    kTooLarge = 0x0E,
    kStripeSize = 0x0F,
    kVolumeLimit = 0x10,
    kPhysDiskLimit = 0x11,
    kHotSpareLimit = 0x12,
    kNoFreeIdentity = 0x13,
    kNoProtection = 0x14,
    kNotAMember = 0x15,
    kNotAHotSpare = 0x16,
    kVolumeNotActive = 0x17,
    kNotRedundant = 0x18,
    kWouldLoseData = 0x19,
    kNotOfflineByRequest = 0x1A,
    kOperationRunning = 0x1B,
    kNothingToStop = 0x1C,
    kVolumeNotInactive = 0x1D,
    kCheckingDisabled = 0x1E,
    kExpansionNotAllowed = 0x1F,
    kAlreadyInitialised = 0x20,
    kAlreadyOffline = 0x21,
    kNoHotSpares = 0x22,
    kVolumeNotOptimal = 0x23,
    kNothingToResume = 0x24,
    kHotSpareTooSmall = 0x25,
};

// FreeVolumeHandle searches upwards from here, so the first volume gets this handle unless a
// device or another volume already holds it.
constexpr uint16_t kFirstVolumeHandle = 0x0140;
// Used when the request leaves its stripe size at zero. With 512-byte blocks, 128 blocks are 64
// KiB.
constexpr uint32_t kDefaultStripe = 128;       // blocks
constexpr uint32_t kSmallestStripe = 16;       // blocks
constexpr uint32_t kLargestStripe = 2048;      // blocks

// Tells redundant volume types from the rest. Mirrored types lose half their raw space, can
// rebuild onto a hot spare, and accept consistency checks and background initialisation. RAID0 and
// unknown types give false.
bool IsMirrored(uint8_t type)
{
    return type == MPI2_RAID_VOL_TYPE_RAID1 || type == MPI2_RAID_VOL_TYPE_RAID1E || type == MPI2_RAID_VOL_TYPE_RAID10;
}

// Either mark alone makes a volume inactive, so code that activates a volume has to clear both.
bool IsInactive(const Volume &v)
{
    return v.inactiveStatus != 0 || (v.statusFlags & MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE);
}

// Gives the bytes set aside on each disk for metadata. When the page 4 mask has a bit set, the
// configured size counts in MiB; otherwise the reserve is 512 MiB. The cast comes before the shift
// because a size of 4096 MiB or more would not fit in 32 bits.
uint64_t MetadataReserve(const Adapter &a)
{
    return (a.manufacturing4Flags & MPI2_MANPAGE4_METADATA_SIZE_MASK) ? uint64_t(a.raid.defaultMetadataSize) << 20
                                                                       : 0x20000000ull;
}

// The bytes of a disk a volume may use, as the controller library counts
// them: capacity by the last LBA READ CAPACITY reports, less the metadata.
uint64_t UsableBytes(const Adapter &a, const Disk &d)
{
    // The last LBA is used as if it were the block count, which drops one block. A disk of
    // 2,097,152 blocks of 512 bytes counts as 1,073,741,312 bytes, and after a 512 MiB reserve
    // 536,870,400 are usable. A disk with no blocks counts as zero instead of wrapping.
    uint64_t capacity = (d.blocks ? d.blocks - 1 : 0) * d.blockSize;
    uint64_t reserve = MetadataReserve(a);
    // A disk no larger than the reserve offers nothing; the test keeps the unsigned subtraction
    // from wrapping to a huge size.
    return capacity > reserve ? capacity - reserve : 0;
}

// Disks with 4096-byte sectors need both the capability bit in IOC page 6 and no disabling bit in
// Manufacturing page 10. CheckCandidate uses the answer to admit or refuse them.
uint32_t LargestBlockSize(const Adapter &a)
{
    return (a.raid.capabilities & MPI2_IOCPAGE6_CAP_FLAGS_4K_SECTORS_SUPPORT) &&
                   !(a.genericFlags0 & IOC_MFG10_GF0_DISABLE_4K_SECTORS)
               ? 4096
               : 512;
}

bool PiMixingForbidden(const Adapter &a)
{
    // Masking both bits and comparing with ENABLE_PI alone is true only when protection is on and
    // mixing is off. With protection off, disks are not held to matching protection settings.
    return (a.genericFlags0 & (IOC_MFG10_GF0_ENABLE_PI | IOC_MFG10_GF0_ENABLE_PI_MIXING)) == IOC_MFG10_GF0_ENABLE_PI;
}

// The firmware's judgement whether two disks may serve in one volume.
bool Compatible(const Adapter &a, const Disk &x, const Disk &y)
{
    // The SSD mixing flag relaxes the protocol rule only, and only when both disks are solid
    // state. A SAS and a SATA hard disk stay incompatible whatever the flag says.
    bool bothSolidState = x.media == Media::Ssd && y.media == Media::Ssd;
    if (x.protocol != y.protocol && !(bothSolidState && (a.manufacturing4Flags & MPI2_MANPAGE4_MIX_SSD_SAS_SATA)))
    {
        return false;
    }
    // Media and sector size must match in every case. No adapter setting relaxes these two.
    if (x.media != y.media || x.blockSize != y.blockSize)
    {
        return false;
    }
    // Where mixing is forbidden, both the capability and the current protection setting must
    // agree, so a capable disk with protection on does not match a capable disk with it off.
    return !PiMixingForbidden(a) || (x.piCapable == y.piCapable && x.piEnabled == y.piEnabled);
}

// Attributes given explicitly in the model replace the derived ones entirely, even when the given
// value is zero.
uint32_t GenericAttributes(const Disk &d)
{
    if (d.compatibility.genericGiven)
    {
        return d.compatibility.genericAttributes;
    }
    // Sets one protocol bit and one media bit, plus the 4K bit for 4096-byte sectors. Any protocol
    // other than SAS is reported as SATA.
    return (d.protocol == Protocol::Sas ? MPI2_RAID_COMPAT_GENATTRIB_SAS_PROTOCOL
                                        : MPI2_RAID_COMPAT_GENATTRIB_SATA_PROTOCOL) |
           (d.media == Media::Ssd ? MPI2_RAID_COMPAT_GENATTRIB_SOLID_STATE_DRIVE
                                  : MPI2_RAID_COMPAT_GENATTRIB_HARD_DISK) |
           (d.blockSize == 4096 ? MPI2_RAID_COMPAT_GENATTRIB_4K_SECTOR : 0);
}

// Follows the same override rule as GenericAttributes. In the derived value, the enabled bit
// appears only together with the supported bit, so a disk marked enabled but not capable reports
// neither.
uint32_t OemAttributes(const Disk &d)
{
    if (d.compatibility.oemGiven)
    {
        return d.compatibility.oemAttributes;
    }
    return (d.piCapable ? MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED : 0) |
           (d.piCapable && d.piEnabled ? MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED : 0);
}

// What every action returns. The defaults mean success with nothing changed. The status selects
// the reply's IOC status, and changed decides whether HandleRaidAction records events and reports
// a changed model to its caller.
struct Outcome
{
    uint16_t status = MPI2_IOCSTATUS_SUCCESS;
    uint32_t logInfo = 0;
    MPI2_RAID_ACTION_REPLY_DATA data;
    bool changed = false;

    // Clears the reply data as raw bytes, so whatever an action does not fill in reaches the host
    // as zero.
    Outcome() { memset(&data, 0, sizeof data); }
};

// Carries out one request. It keeps references to the model, adapter, request and data, so all of
// them must outlive it. Actions work through pointers into the adapter's vectors, and adding to or
// erasing from a vector can invalidate the pointers into it.
class RaidActions
{
public:
    RaidActions(Model &model, Adapter &adapter, const MPI2_RAID_ACTION_REQUEST &request,
                const std::vector<uint8_t> &dataOut, RaidEventRecorder *events)
        : model_(model), a_(adapter), r_(request), data_(dataOut), events_(events)
    {
    }

    // Picks the method for the action code. PHYSDISK_OFFLINE and FAIL_PHYSDISK share one method
    // and differ only in the offline reason they pass, which decides both the checks made and
    // whether the member can come back.
    Outcome Run()
    {
        switch (r_.Action)
        {
        case MPI2_RAID_ACTION_INDICATOR_STRUCT:
            return IndicatorStruct();
        case MPI2_RAID_ACTION_CREATE_VOLUME:
            return CreateVolume();
        case MPI2_RAID_ACTION_DELETE_VOLUME:
            return DeleteVolume();
        case MPI2_RAID_ACTION_PHYSDISK_OFFLINE:
            return TakeOffline(MPI2_PHYSDISK0_OFFLINE_REQUESTED);
        case MPI2_RAID_ACTION_FAIL_PHYSDISK:
            return TakeOffline(MPI2_PHYSDISK0_OFFLINE_FAILED);
        case MPI2_RAID_ACTION_PHYSDISK_ONLINE:
            return BringOnline();
        case MPI2_RAID_ACTION_ACTIVATE_VOLUME:
            return ActivateVolume();
        case MPI2_RAID_ACTION_CREATE_HOT_SPARE:
            return CreateHotSpare();
        case MPI2_RAID_ACTION_DELETE_HOT_SPARE:
            return DeleteHotSpare();
        case MPI2_RAID_ACTION_START_RAID_FUNCTION:
            return StartRaidFunction();
        case MPI2_RAID_ACTION_STOP_RAID_FUNCTION:
            return StopRaidFunction();
        case MPI2_RAID_ACTION_COMPATIBILITY_CHECK:
            return CompatibilityCheck();
        default:
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kUnknownAction);
        }
    }

private:
    // Builds the refusal without touching the model, and changed stays false. An action code of
    // 0x0A refused with kNoSuchVolume gives log information 0x0E0A0002. The cast widens the code
    // before it is shifted.
    Outcome Refuse(uint16_t status, Reason reason) const
    {
        Outcome o;
        o.status = status;
        o.logInfo = kLogInfoRaidAction | uint32_t(r_.Action) << 16 | reason;
        return o;
    }

    // Success with zeroed reply data. Actions that hand back a new handle or number fill it in
    // afterwards.
    static Outcome Changed()
    {
        Outcome o;
        o.changed = true;
        return o;
    }

    // The action data word taken as one 32-bit value. CREATE_HOT_SPARE and START_RAID_FUNCTION
    // read the same word through structured views instead.
    uint32_t Word() const { return r_.ActionDataWord.Word; }

    // ---- identities -----------------------------------------------------

    bool HandleUsed(unsigned h) const
    {
        // Disks, volumes and enclosure processors share one handle space, so a new volume's handle
        // must be unused by all three. An enclosure's processor handle counts only where the
        // enclosure has a processor.
        if (a_.FindDisk(static_cast<uint16_t>(h)) || a_.FindVolume(static_cast<uint16_t>(h)))
        {
            return true;
        }
        return std::any_of(a_.enclosures.begin(), a_.enclosures.end(),
                           [&](const Enclosure &e) { return e.processor && e.processorHandle == h; });
    }

    // Takes the lowest free handle, so the handle of a deleted volume can be given out again. The
    // search stops before 0xFFFF, which is never assigned.
    bool FreeVolumeHandle(uint16_t *handle) const
    {
        for (unsigned h = kFirstVolumeHandle; h < 0xFFFF; h++)
        {
            if (!HandleUsed(h))
            {
                *handle = static_cast<uint16_t>(h);
                return true;
            }
        }
        return false;
    }

    // The lowest physical disk numbers not in use; 0xFF is never one.
    bool FreeNumbers(size_t count, std::vector<uint8_t> *numbers) const
    {
        // Appends to the caller's list and compares its total size with count, so the list must
        // start empty. With 0 and 2 in use, a request for two numbers yields 1 and 3.
        for (unsigned n = 0; n < 0xFF && numbers->size() < count; n++)
        {
            if (!a_.FindPhysDisk(static_cast<uint8_t>(n)))
            {
                numbers->push_back(static_cast<uint8_t>(n));
            }
        }
        // On failure the list holds whatever was found. Callers refuse the action and drop it.
        return numbers->size() == count;
    }

    // Finds the lowest target address that no disk, enclosure processor or volume uses. Member
    // disks stay in the adapter's disk list, so their targets remain reserved while a volume hides
    // them.
    bool FreeTarget(uint32_t *target) const
    {
        std::set<uint32_t> used;
        for (const Disk &d : a_.disks)
        {
            used.insert(d.target);
        }
        for (const Enclosure &e : a_.enclosures)
        {
            if (e.processor)
            {
                used.insert(e.processorTarget);
            }
        }
        for (const Volume &v : a_.volumes)
        {
            used.insert(v.target);
        }
        for (uint32_t t = 0; t < kTargetAddresses; t++)
        {
            if (!used.count(t))
            {
                *target = t;
                return true;
            }
        }
        return false;
    }

    // Counts hot spares that belong to no volume. A hot spare that has been taken is a rebuilding
    // member and no longer counts towards the limit.
    size_t HotSpareCount() const
    {
        return static_cast<size_t>(std::count_if(a_.physDisks.begin(), a_.physDisks.end(), [&](const PhysDisk &pd) {
            return pd.state == MPI2_RAID_PD_STATE_HOT_SPARE && !a_.VolumeOfPhysDisk(pd.number);
        }));
    }

    // Only active volumes count towards the controller's limit, which is why both creating and
    // activating a volume check it.
    size_t ActiveVolumeCount() const
    {
        return static_cast<size_t>(
            std::count_if(a_.volumes.begin(), a_.volumes.end(), [](const Volume &v) { return !IsInactive(v); }));
    }

    // Looks the volume up again by handle to get a pointer that may be written through. Returns
    // null when the physical disk belongs to no volume, as with a hot spare.
    Volume *MutableVolumeOf(uint8_t number)
    {
        const Volume *v = a_.VolumeOfPhysDisk(number);
        return v ? a_.FindVolume(v->handle) : nullptr;
    }

    // ---- disks ----------------------------------------------------------

    // Why a disk cannot join a volume or become a hot spare, or 0.
    Outcome CheckCandidate(const Disk *disk) const
    {
        // This comes first because the later checks read through the pointer. Callers can
        // therefore pass the result of FindDisk unchecked.
        if (!disk)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchDisk);
        }
        // Any existing physical disk entry rules the disk out, whether it is a member, a hot spare
        // or part of an inactive volume.
        if (a_.PhysDiskOfDevice(disk->handle))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kDiskOwned);
        }
        // Peripheral type 0 is a SCSI direct-access block device; anything else, and removable or
        // blocked devices, cannot hold volume data.
        if (disk->peripheralType != 0 || disk->removable ||
            disk->accessStatus == MPI2_SAS_DEVICE0_ASTATUS_DEVICE_BLOCKED)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kDiskUnusable);
        }
        // 512-byte sectors always pass and 4096 passes only where the adapter supports it. Any
        // other size, such as 520, is refused.
        if (disk->blockSize != 512 && (disk->blockSize != 4096 || LargestBlockSize(a_) != 4096))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBlockSize);
        }
        // The default status is success, which is zero, so callers test the status field as a
        // truth value.
        return Outcome();
    }

    // The space a volume takes on each of its members, as the controller
    // library counts it when it judges a hot spare.
    uint64_t SpacePerMember(const Volume &v) const
    {
        // An empty volume needs no space; returning here also avoids dividing by zero below.
        if (v.members.empty())
        {
            return 0;
        }
        const PhysDisk *pd0 = a_.FindPhysDisk(v.members[0].physDiskNum);
        const Disk *d0 = pd0 ? a_.FindDisk(pd0->devHandle) : nullptr;
        // The sector size comes from the first member. Should that disk be absent, 512 is assumed.
        uint64_t blockSize = d0 ? d0->blockSize : 512;
        // A mirror stores everything twice, so its share is doubled. A RAID1E of three members
        // with maxLba 3,000,000 and 512-byte blocks needs 3,000,000 * 512 / 3 * 2 = 1,024,000,000
        // bytes on each.
        uint64_t space = v.maxLba * blockSize / v.members.size();
        return IsMirrored(v.type) ? space * 2 : space;
    }

    // Whether the disk may take the place of a member of the volume: in
    // one of the volume's hot-spare pools, compatible with every member
    // that holds data, and large enough.
    bool Suits(const PhysDisk &spare, const Volume &v) const
    {
        const Disk *disk = a_.FindDisk(spare.devHandle);
        // Pools are bit masks and one shared bit is enough. A hot spare in pools 0x03 serves a
        // volume in 0x02, while one in 0x01 does not.
        if (!disk || !(spare.hotSparePool & v.hotSparePool))
        {
            return false;
        }
        for (const VolumeMember &m : v.members)
        {
            const PhysDisk *pd = a_.FindPhysDisk(m.physDiskNum);
            const Disk *member = pd ? a_.FindDisk(pd->devHandle) : nullptr;
            // Members that hold no data are left out of the comparison, so a disk that has dropped
            // out does not restrict what may replace it.
            if (HoldsData(pd) && member && !Compatible(a_, *member, *disk))
            {
                return false;
            }
        }
        return UsableBytes(a_, *disk) >= SpacePerMember(v);
    }

    // A degraded redundant volume rebuilds onto a suitable hot spare: the
    // hot spare takes the offline member's place, and the member it
    // replaces leaves the configuration (the host sees it again).
    void TakeHotSpares()
    {
        // Volumes are served in stored order, so when two wait for the same hot spare the earlier
        // one gets it. The stored volume state is trusted here, so it must have been updated
        // before this runs. A failed volume is passed over: only a degraded one has data to
        // rebuild from.
        for (Volume &v : a_.volumes)
        {
            if (!IsMirrored(v.type) || IsInactive(v) || v.state != MPI2_RAID_VOL_STATE_DEGRADED)
            {
                continue;
            }
            for (VolumeMember &m : v.members)
            {
                PhysDisk *member = a_.FindPhysDisk(m.physDiskNum);
                // A member whose number has no physical disk entry is treated like an offline one
                // and may be replaced.
                if (member && member->state != MPI2_RAID_PD_STATE_OFFLINE)
                {
                    continue;
                }
                // Among suitable hot spares the lowest number wins, whatever the order of the
                // list, which keeps the choice repeatable.
                const PhysDisk *spare = nullptr;
                for (const PhysDisk &pd : a_.physDisks)
                {
                    if (pd.state == MPI2_RAID_PD_STATE_HOT_SPARE && !a_.VolumeOfPhysDisk(pd.number) &&
                        Suits(pd, v) && (!spare || pd.number < spare->number))
                    {
                        spare = &pd;
                    }
                }
                if (!spare)
                {
                    continue;
                }
                // Both numbers are copied now because the erase below shifts the list, after which
                // spare, taken and member may point at other entries or past the end.
                uint8_t replaced = m.physDiskNum;
                uint8_t number = spare->number;
                PhysDisk *taken = a_.FindPhysDisk(number);
                taken->state = MPI2_RAID_PD_STATE_REBUILDING;
                taken->offlineReason = 0;
                // Leaving the pools and the hot spare state together turns the disk into an
                // ordinary member, so the search for the next offline member cannot pick it again.
                taken->hotSparePool = 0;
                taken->statusFlags = MPI2_PHYSDISK0_STATUS_FLAG_OUT_OF_SYNC;
                // Only the number changes. The slot keeps its map and RAID set number, so the new
                // disk takes the exact position of the one it replaces.
                m.physDiskNum = number;
                // With its entry gone, the replaced disk counts as unowned and its number is free
                // for reuse.
                a_.physDisks.erase(std::remove_if(a_.physDisks.begin(), a_.physDisks.end(),
                                                  [&](const PhysDisk &pd) { return pd.number == replaced; }),
                                   a_.physDisks.end());
                StartOperation(&v, Operation::Resync, model_.clock);
            }
            // Runs once all slots have been tried, so the state reflects every replacement made in
            // this volume.
            UpdateVolumeState(a_, &v);
        }
    }

    // After a member's state changed: an operation that no longer has work
    // ends, a volume that is no longer optimal stops checking, and the
    // volume's state follows its members.
    void MembersChanged(Volume *v)
    {
        bool rebuilding = std::any_of(v->members.begin(), v->members.end(), [&](const VolumeMember &m) {
            const PhysDisk *pd = a_.FindPhysDisk(m.physDiskNum);
            return pd && pd->state == MPI2_RAID_PD_STATE_REBUILDING;
        });
        // The state must be brought up to date first, because the test below decides by it.
        UpdateVolumeState(a_, v);
        Operation kind = v->operation.kind;
        // A resync ends once no member is rebuilding, for instance when the rebuilding member
        // itself goes offline. Other operations end when the volume is neither optimal nor
        // initialising: a consistency check stops as soon as a mirror becomes degraded.
        if ((kind == Operation::Resync && !rebuilding) ||
            (kind != Operation::Resync && kind != Operation::None && v->state != MPI2_RAID_VOL_STATE_OPTIMAL &&
             v->state != MPI2_RAID_VOL_STATE_INITIALIZING))
        {
            StopOperation(v);
        }
    }

    // ---- actions --------------------------------------------------------

    Outcome IndicatorStruct()
    {
        // Reads only. The progress is worked out for the model's current clock, and the outcome is
        // not marked as changed, so no event is recorded.
        const Volume *v = a_.FindVolume(r_.VolDevHandle);
        if (!v)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchVolume);
        }
        Outcome o;
        o.data.RaidVolumeIndicator = Indicator(*v, model_.clock);
        return o;
    }

    Outcome CreateVolume()
    {
        // The length of the request data before its member array. Creation checks everything first
        // and modifies the adapter only once all checks have passed, so a refusal needs no
        // undoing.
        constexpr size_t kFixed = offsetof(MPI2_RAID_VOLUME_CREATION_STRUCT, PhysDisk);
        // The member count lies in the fixed part, so that part must be present before the count
        // can be used to check the full length.
        if (data_.size() < kFixed)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kShortData);
        }
        auto c = RecordOf<MPI2_RAID_VOLUME_CREATION_STRUCT>(data_);
        size_t n = c.NumPhysDisks;
        if (n == 0 || data_.size() < MPI2_RAID_VOLUME_CREATION_LENGTH(n))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kShortData);
        }
        if (Word() != 0 && Word() != MPI2_RAID_ACTION_ADATA_CREATE_PI)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        const RaidLimits &l = a_.raid;
        uint32_t capability = 0;
        unsigned minDrives = 0, maxDrives = 0;
        switch (c.VolumeType)
        {
        case MPI2_RAID_VOL_TYPE_RAID0:
            capability = MPI2_IOCPAGE6_CAP_FLAGS_RAID0_SUPPORT;
            minDrives = l.minDrivesRaid0;
            maxDrives = l.maxDrivesRaid0;
            break;
        case MPI2_RAID_VOL_TYPE_RAID1:
            capability = MPI2_IOCPAGE6_CAP_FLAGS_RAID1_SUPPORT;
            minDrives = l.minDrivesRaid1;
            maxDrives = l.maxDrivesRaid1;
            break;
        case MPI2_RAID_VOL_TYPE_RAID1E:
            capability = MPI2_IOCPAGE6_CAP_FLAGS_RAID1E_SUPPORT;
            minDrives = l.minDrivesRaid1E;
            maxDrives = l.maxDrivesRaid1E;
            break;
        case MPI2_RAID_VOL_TYPE_RAID10:
            capability = MPI2_IOCPAGE6_CAP_FLAGS_RAID10_SUPPORT;
            minDrives = l.minDrivesRaid10;
            maxDrives = l.maxDrivesRaid10;
            break;
        // An unknown type leaves capability at zero. The test below then finds no common bit and
        // refuses it as unsupported, with no separate check needed.
        default:
            break;
        }
        if (!(l.capabilities & capability))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kUnsupportedType);
        }
        // A RAID10 stripes mirrored pairs; a RAID1E needs pairs too where
        // Manufacturing page 10 says so.
        bool pairsOnly =
            c.VolumeType == MPI2_RAID_VOL_TYPE_RAID10 ||
            (c.VolumeType == MPI2_RAID_VOL_TYPE_RAID1E && (a_.genericFlags0 & IOC_MFG10_GF0_R1E_DRIVE_COUNT));
        // Three disks are refused for a RAID10 because they do not pair up, but can make a RAID1E
        // unless the page 10 flag asks for pairs.
        if (n < minDrives || n > maxDrives || (pairsOnly && n % 2))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kMemberCount);
        }

        std::vector<const Disk *> disks;
        std::vector<MPI2_RAID_VOLUME_PHYSDISK> elements;
        for (size_t i = 0; i < n; i++)
        {
            auto e = PeekAt<MPI2_RAID_VOLUME_PHYSDISK>(data_, kFixed + i * MPI2_RAID_VOLUME_CREATION_PHYSDISK_STRIDE);
            const Disk *disk = a_.FindDisk(e.PhysDiskDevHandle);
            Outcome refusal = CheckCandidate(disk);
            if (refusal.status)
            {
                return refusal;
            }
            // CheckCandidate cannot catch this, since the disks named so far get their physical
            // disk entries only at the end.
            if (std::find(disks.begin(), disks.end(), disk) != disks.end())
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kDiskNamedTwice);
            }
            disks.push_back(disk);
            elements.push_back(e);
        }
        // Comparing with the first disk is enough: each rule asks for equal properties, or for
        // solid state throughout, so disks that match the first also match one another.
        for (const Disk *disk : disks)
        {
            if (!Compatible(a_, *disks[0], *disk))
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kIncompatibleDisks);
            }
        }
        bool pi = Word() == MPI2_RAID_ACTION_ADATA_CREATE_PI;
        // Protection needs the adapter's setting and every disk's capability. One disk without it
        // refuses the whole volume.
        if (pi && (!(a_.genericFlags0 & IOC_MFG10_GF0_ENABLE_PI) ||
                   std::any_of(disks.begin(), disks.end(), [](const Disk *d) { return !d->piCapable; })))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNoProtection);
        }
        if (ActiveVolumeCount() >= l.maxVolumes)
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kVolumeLimit);
        }
        // This limit covers all physical disk entries, including hot spares and the members of
        // inactive volumes, unlike the volume limit above.
        if (a_.physDisks.size() + n > l.maxPhysDisks)
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kPhysDiskLimit);
        }

        // The largest volume the disks allow; a requested size may reach
        // it before coercion, as the controller library's own limit does.
        uint64_t smallest = ~uint64_t(0);
        // Every member contributes only as much as the smallest disk offers, so larger disks leave
        // space unused.
        for (const Disk *disk : disks)
        {
            smallest = std::min(smallest, UsableBytes(a_, *disk));
        }
        // Two disks with 1,000,000,000 usable bytes each give a RAID1 limit of 2,000,000,000 >> 1,
        // or 1,953,125 blocks of 512 bytes. A last LBA of 1,953,124 passes and 1,953,125 is
        // refused, because the LBA counts from zero.
        uint64_t limit = smallest * n;
        if (IsMirrored(c.VolumeType))
        {
            limit >>= 1;
        }
        uint64_t blockSize = disks[0]->blockSize;
        uint64_t maxLba = uint64_t(c.VolumeMaxLBA.High) << 32 | c.VolumeMaxLBA.Low;
        // Zero asks for the largest volume and does not go through the size check below.
        if (maxLba == 0)
        {
            maxLba = LargestMaxLba(a_, c.VolumeType, disks);
        }
        else if (maxLba >= limit / blockSize)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kTooLarge);
        }
        uint32_t stripe = c.StripeSize ? c.StripeSize : kDefaultStripe;
        // The last test admits powers of two only: 128 & 127 is 0, but 96 & 95 is 64, so 96 is
        // refused although it lies in range.
        if (stripe < kSmallestStripe || stripe > kLargestStripe || (stripe & (stripe - 1)))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kStripeSize);
        }

        // All identities are found before anything is stored. The searches reserve nothing, so
        // running out of any one of them leaves the adapter as it was.
        uint16_t handle = 0;
        std::vector<uint8_t> numbers;
        uint32_t target = 0;
        if (!FreeVolumeHandle(&handle) || !FreeNumbers(n, &numbers) || !FreeTarget(&target))
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kNoFreeIdentity);
        }

        // The volume is assembled in a local and stored at the very end. Whatever belongs to it,
        // its members and a started operation included, must be set before it is copied into the
        // list.
        Volume v;
        v.handle = handle;
        v.type = c.VolumeType;
        v.state = MPI2_RAID_VOL_STATE_OPTIMAL;
        v.statusFlags = MPI2_RAIDVOL0_STATUS_FLAG_ENABLED;
        // With default settings the request's own settings, pool and rates are ignored, and the
        // rates keep the values a new Volume starts with.
        if (c.VolumeCreationFlags & MPI2_RAID_VOL_CREATION_DEFAULT_SETTINGS)
        {
            v.settings = 0;
            v.hotSparePool = MPI2_RAID_HOT_SPARE_POOL_0;
        }
        else
        {
            v.settings = c.VolumeSettings.Settings;
            v.hotSparePool = c.VolumeSettings.HotSparePool;
            v.resyncRate = c.ResyncRate;
            v.dataScrubDuration = c.DataScrubDuration;
        }
        v.maxLba = maxLba;
        v.stripeSize = stripe;
        const char *name = reinterpret_cast<const char *>(c.Name);
        // The name field has a fixed size and may fill it without a terminator, so the length is
        // bounded by the field.
        v.name.assign(name, strnlen(name, sizeof c.Name));
        v.wwid = VolumeWwid(a_.number, handle);
        v.target = target;
        v.piEnabled = pi;
        v.activeConfig = true;
        // Entry i ties together the number, the disk and the map from the same position of the
        // request, so the three lists must stay in step.
        for (size_t i = 0; i < n; i++)
        {
            PhysDisk pd;
            pd.number = numbers[i];
            pd.devHandle = disks[i]->handle;
            pd.state = MPI2_RAID_PD_STATE_OPTIMAL;
            a_.physDisks.push_back(pd);
            VolumeMember m;
            m.physDiskNum = numbers[i];
            m.map = elements[i].PhysDiskMap;
            m.raidSetNum = elements[i].RAIDSetNum;
            v.members.push_back(m);
        }
        if (!IsMirrored(v.type))
        {
            // Striping without redundancy has nothing to initialise.
            v.statusFlags |= MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE;
        }
        else if (c.VolumeCreationFlags & MPI2_RAID_VOL_CREATION_BACKGROUND_INIT)
        {
            // Without this flag a mirror is left neither initialising nor marked complete, so
            // START_BACKGROUND_INIT can still begin the work later.
            StartOperation(&v, Operation::BackgroundInit, model_.clock);
        }
        a_.volumes.push_back(v);
        Outcome o = Changed();
        // The reply's own handle field merely echoes the request, so the host learns the new
        // volume's handle from the action data.
        o.data.VolDevHandle = handle;
        return o;
    }

    // Works on active and inactive volumes alike. An operation still running does not prevent it
    // and disappears with the volume.
    Outcome DeleteVolume()
    {
        Volume *v = a_.FindVolume(r_.VolDevHandle);
        if (!v)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchVolume);
        }
        // Both words are accepted and have the same effect on the model; any other value is
        // refused.
        if (Word() != MPI2_RAID_ACTION_ADATA_KEEP_LBA0 && Word() != MPI2_RAID_ACTION_ADATA_ZERO_LBA0)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        // The members go back to the host as plain disks; clearing their
        // LBA 0 leaves nothing the model keeps.
        std::set<uint8_t> members;
        // Member numbers are gathered into a set so that one pass over the physical disks removes
        // them all.
        for (const VolumeMember &m : v->members)
        {
            members.insert(m.physDiskNum);
        }
        a_.physDisks.erase(std::remove_if(a_.physDisks.begin(), a_.physDisks.end(),
                                          [&](const PhysDisk &pd) { return members.count(pd.number) != 0; }),
                           a_.physDisks.end());
        // The handle is copied because v points into the list being erased. Comparing through v
        // would read an entry that remove_if may already have overwritten.
        uint16_t handle = v->handle;
        a_.volumes.erase(std::remove_if(a_.volumes.begin(), a_.volumes.end(),
                                        [&](const Volume &x) { return x.handle == handle; }),
                         a_.volumes.end());
        return Changed();
    }

    // Finds the member a disk-addressed action names.
    Outcome FindMember(PhysDisk **member, Volume **volume)
    {
        *member = a_.FindPhysDisk(r_.PhysDiskNum);
        // The checks run from the request to the volume: the number must exist, the data word must
        // be zero, the disk must be a member and the volume active. Both pointers are usable only
        // when the status is success, and only until the lists they point into change.
        if (!*member)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchPhysDisk);
        }
        if (Word() != 0)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        *volume = MutableVolumeOf(r_.PhysDiskNum);
        // A hot spare is refused here: it has a physical disk entry but no volume.
        if (!*volume)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNotAMember);
        }
        if (IsInactive(**volume))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kVolumeNotActive);
        }
        return Outcome();
    }

    // PHYSDISK_OFFLINE (the member is offline as requested) and
    // FAIL_PHYSDISK (the member is failed). Taking a member offline is
    // refused where it would cost the volume its data; failing one is not.
    Outcome TakeOffline(uint8_t reason)
    {
        PhysDisk *pd = nullptr;
        Volume *v = nullptr;
        Outcome found = FindMember(&pd, &v);
        if (found.status)
        {
            return found;
        }
        // This holds for both actions, so a member already offline by request cannot be turned
        // into a failed one.
        if (pd->state == MPI2_RAID_PD_STATE_OFFLINE)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kAlreadyOffline);
        }
        if (reason == MPI2_PHYSDISK0_OFFLINE_REQUESTED)
        {
            // A RAID0 member cannot go offline by request, but FAIL_PHYSDISK skips this block and
            // can cost the volume its data.
            if (!IsMirrored(v->type))
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNotRedundant);
            }
            for (const VolumeMember &m : v->members)
            {
                // Every other member must hold data, wherever it sits. In a RAID10 a gap in one
                // pair therefore also blocks a request for a disk in another pair.
                if (m.physDiskNum != pd->number && !HoldsData(a_.FindPhysDisk(m.physDiskNum)))
                {
                    return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kWouldLoseData);
                }
            }
        }
        pd->state = MPI2_RAID_PD_STATE_OFFLINE;
        // The reason is kept because BringOnline accepts only members taken offline by request.
        pd->offlineReason = reason;
        // The member may have been rebuilding until now, in which case the flag was still set.
        pd->statusFlags &= ~MPI2_PHYSDISK0_STATUS_FLAG_OUT_OF_SYNC;
        // This has to run before TakeHotSpares, which looks for the degraded state that is worked
        // out here.
        MembersChanged(v);
        // The member's own events come before a hot spare's taking its place.
        events_->Record(model_.clock, OperationEnd::Stopped);
        // A replacement erases the offline member's entry, so pd must not be used after this call.
        TakeHotSpares();
        return Changed();
    }

    Outcome BringOnline()
    {
        PhysDisk *pd = nullptr;
        Volume *v = nullptr;
        Outcome found = FindMember(&pd, &v);
        if (found.status)
        {
            return found;
        }
        // A failed member cannot return this way; only a hot spare can fill its place.
        if (pd->state != MPI2_RAID_PD_STATE_OFFLINE || pd->offlineReason != MPI2_PHYSDISK0_OFFLINE_REQUESTED)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNotOfflineByRequest);
        }
        pd->offlineReason = 0;
        bool othersHoldData = std::any_of(v->members.begin(), v->members.end(), [&](const VolumeMember &m) {
            return m.physDiskNum != pd->number && HoldsData(a_.FindPhysDisk(m.physDiskNum));
        });
        if (IsMirrored(v->type) && othersHoldData)
        {
            // The member's data is stale: it is rebuilt from the others,
            // the whole volume over. With no other member to copy from,
            // its own data is the volume's and it returns as it is.
            pd->state = MPI2_RAID_PD_STATE_REBUILDING;
            pd->statusFlags |= MPI2_PHYSDISK0_STATUS_FLAG_OUT_OF_SYNC;
            // The member already counts as rebuilding, so a resync running for another member is
            // not ended here, and the volume's state is current before the new resync starts.
            MembersChanged(v);
            StartOperation(v, Operation::Resync, model_.clock);
        }
        else
        {
            // With no rebuild to make, the member counts as good at once and the volume's state is
            // worked out again from its members.
            pd->state = MPI2_RAID_PD_STATE_OPTIMAL;
            MembersChanged(v);
        }
        return Changed();
    }

    Outcome ActivateVolume()
    {
        Volume *v = a_.FindVolume(r_.VolDevHandle);
        if (!v)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchVolume);
        }
        if (!IsInactive(*v))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kVolumeNotInactive);
        }
        // The volume is still inactive and so not in the count. With a limit of two and one active
        // volume the count is 1, and activation goes ahead.
        if (ActiveVolumeCount() >= a_.raid.maxVolumes)
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kVolumeLimit);
        }
        // Both inactive marks are cleared, here and in the flags below, since IsInactive would
        // still report the volume with either one left.
        v->inactiveStatus = MPI2_RAIDVOL0_INACTIVE_UNKNOWN_OR_ACTIVE;
        v->activeConfig = true;
        v->statusFlags &= ~MPI2_RAIDVOL0_STATUS_FLAG_INACTIVE;
        v->statusFlags |= MPI2_RAIDVOL0_STATUS_FLAG_ENABLED;
        // The members carry an inactive mark of their own, which must go along with the volume's.
        // Their states stay as they are, so a member that was offline remains offline.
        for (const VolumeMember &m : v->members)
        {
            if (PhysDisk *pd = a_.FindPhysDisk(m.physDiskNum))
            {
                pd->statusFlags &= ~MPI2_PHYSDISK0_STATUS_FLAG_INACTIVE_VOLUME;
            }
        }
        return Changed();
    }

    Outcome CreateHotSpare()
    {
        MPI2_RAID_ACTION_HOT_SPARE word = r_.ActionDataWord.HotSpare;
        // A hot spare in no pool could never share a bit with a volume's pools, so it would never
        // be used.
        if (word.HotSparePool == 0 || word.Reserved1 != 0)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        if (!(a_.raid.capabilities & MPI2_IOCPAGE6_CAP_FLAGS_GLOBAL_HOT_SPARE))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoHotSpares);
        }
        const Disk *disk = a_.FindDisk(word.DevHandle);
        Outcome refusal = CheckCandidate(disk);
        if (refusal.status)
        {
            return refusal;
        }
        if (HotSpareCount() >= a_.raid.maxGlobalHotSpares)
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kHotSpareLimit);
        }
        // A global hot spare must be able to take the place of a member of
        // any mirror.
        for (const Volume &v : a_.volumes)
        {
            // The size must suffice for every mirror, inactive ones and those in other pools
            // included. Compatibility is not judged here but when a replacement is looked for.
            if (IsMirrored(v.type) && UsableBytes(a_, *disk) < SpacePerMember(v))
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kHotSpareTooSmall);
            }
        }
        std::vector<uint8_t> numbers;
        if (a_.physDisks.size() + 1 > a_.raid.maxPhysDisks)
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kPhysDiskLimit);
        }
        if (!FreeNumbers(1, &numbers))
        {
            return Refuse(MPI2_IOCSTATUS_INSUFFICIENT_RESOURCES, kNoFreeIdentity);
        }
        PhysDisk pd;
        pd.number = numbers[0];
        pd.devHandle = disk->handle;
        pd.state = MPI2_RAID_PD_STATE_HOT_SPARE;
        pd.hotSparePool = word.HotSparePool;
        a_.physDisks.push_back(pd);
        // A volume that waits for a replacement takes it at once, after
        // the hot spare's own event.
        events_->Record(model_.clock, OperationEnd::Stopped);
        // The new hot spare may become a rebuilding member within this same request.
        TakeHotSpares();
        Outcome o = Changed();
        // The number stays valid even if the disk was taken at once, because a hot spare keeps its
        // number when it joins a volume.
        o.data.PhysDiskNum = numbers[0];
        return o;
    }

    Outcome DeleteHotSpare()
    {
        const PhysDisk *pd = a_.FindPhysDisk(r_.PhysDiskNum);
        if (!pd)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchPhysDisk);
        }
        if (Word() != 0)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        // Members are refused here, so this action can never remove a disk from a volume.
        if (a_.VolumeOfPhysDisk(pd->number) || pd->state != MPI2_RAID_PD_STATE_HOT_SPARE)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNotAHotSpare);
        }
        // Copied because pd points into the list that the erase rearranges.
        uint8_t number = pd->number;
        a_.physDisks.erase(std::remove_if(a_.physDisks.begin(), a_.physDisks.end(),
                                          [&](const PhysDisk &x) { return x.number == number; }),
                           a_.physDisks.end());
        return Changed();
    }

    Outcome StartRaidFunction()
    {
        Volume *v = a_.FindVolume(r_.VolDevHandle);
        if (!v)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchVolume);
        }
        MPI2_RAID_ACTION_START_RAID_FUNCTION_DATA word = r_.ActionDataWord.StartRaidFunction;
        // The function and flag codes are consecutive from zero, so one upper bound for each
        // rejects all unknown values.
        if (word.RAIDFunction > MPI2_RAID_ACTION_START_CONSISTENCY_CHECK ||
            word.Flags > MPI2_RAID_ACTION_START_RESUME || word.Reserved1 != 0)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        if (IsInactive(*v) || !(v->statusFlags & MPI2_RAIDVOL0_STATUS_FLAG_ENABLED))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kVolumeNotActive);
        }
        // A volume runs one operation at a time, and a new request never replaces the one in
        // progress.
        if (v->operation.kind != Operation::None)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kOperationRunning);
        }
        // This firmware never pauses an operation, so there is nothing to
        // resume.
        if (word.Flags == MPI2_RAID_ACTION_START_RESUME)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNothingToResume);
        }
        Operation kind = Operation::None;
        switch (word.RAIDFunction)
        {
        case MPI2_RAID_ACTION_START_CONSISTENCY_CHECK:
            if (a_.genericFlags0 & IOC_MFG10_GF0_CONSISTENCY_CHECKING_DISABLED)
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kCheckingDisabled);
            }
            if (!IsMirrored(v->type))
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNotRedundant);
            }
            // A check compares copies, so all of them must be present and up to date; a degraded
            // volume has to be rebuilt first.
            if (v->state != MPI2_RAID_VOL_STATE_OPTIMAL)
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kVolumeNotOptimal);
            }
            kind = Operation::ConsistencyCheck;
            break;
        case MPI2_RAID_ACTION_START_BACKGROUND_INIT:
            if (!IsMirrored(v->type))
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNotRedundant);
            }
            if (v->statusFlags & MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE)
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kAlreadyInitialised);
            }
            if (v->state != MPI2_RAID_VOL_STATE_OPTIMAL && v->state != MPI2_RAID_VOL_STATE_INITIALIZING)
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kVolumeNotOptimal);
            }
            // Cleared only after the last refusal, so a refused request leaves the pending mark in
            // place.
            v->statusFlags &= ~MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_PENDING;
            kind = Operation::BackgroundInit;
            break;
        // The range check above leaves capacity expansion as the only function that reaches this
        // case. It depends on the volume's own permission flag and not on its type or state.
        default:
            if (!(v->statusFlags & MPI2_RAIDVOL0_STATUS_FLAG_OCE_ALLOWED))
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kExpansionNotAllowed);
            }
            kind = Operation::CapacityExpansion;
            break;
        }
        StartOperation(v, kind, model_.clock);
        return Changed();
    }

    Outcome StopRaidFunction()
    {
        Volume *v = a_.FindVolume(r_.VolDevHandle);
        if (!v)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchVolume);
        }
        // A rebuild restores redundancy and cannot be stopped by request.
        if (v->operation.kind == Operation::None || v->operation.kind == Operation::Resync)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_STATE, kNothingToStop);
        }
        StopOperation(v);
        return Changed();
    }

    Outcome CompatibilityCheck()
    {
        // The check only reads the model. It either describes the source, or describes a candidate
        // disk and judges it against the source.
        if (data_.size() < sizeof(MPI2_RAID_COMPATIBILITY_INPUT_STRUCT))
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kShortData);
        }
        auto in = RecordOf<MPI2_RAID_COMPATIBILITY_INPUT_STRUCT>(data_);
        constexpr U32 kKnownFlags = MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG | MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG;
        if (in.Flags & ~kKnownFlags)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kBadDataWord);
        }
        // The disks whose attributes stand for the source: the disk itself,
        // or a volume's members.
        std::vector<const Disk *> source;
        const Volume *volume = nullptr;
        if (in.Flags & MPI2_RAID_COMPAT_SOURCE_IS_VOLUME_FLAG)
        {
            volume = a_.FindVolume(in.SourceDevHandle);
            if (!volume)
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchVolume);
            }
            for (const VolumeMember &m : volume->members)
            {
                const PhysDisk *pd = a_.FindPhysDisk(m.physDiskNum);
                // Members whose disk cannot be found are skipped, so the source list of a volume
                // may be shorter than its member list, or empty.
                if (const Disk *d = pd ? a_.FindDisk(pd->devHandle) : nullptr)
                {
                    source.push_back(d);
                }
            }
        }
        else
        {
            const Disk *d = a_.FindDisk(in.SourceDevHandle);
            if (!d)
            {
                return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchDisk);
            }
            source.push_back(d);
        }

        Outcome o;
        MPI2_RAID_COMPATIBILITY_RESULT_STRUCT &result = o.data.RaidCompatibilityResult;
        if (in.Flags & MPI2_RAID_COMPAT_REPORT_SOURCE_INFO_FLAG)
        {
            // Starts false for an empty source, so a volume with no disks found does not claim
            // protection support.
            bool allProtected = !source.empty();
            for (const Disk *d : source)
            {
                // The bits of all members are combined, so a volume that mixes SAS and SATA
                // solid-state disks reports both protocols. The 4K bit is held back and taken from
                // the first disk alone.
                result.GenericAttributes |= GenericAttributes(*d) & ~MPI2_RAID_COMPAT_GENATTRIB_4K_SECTOR;
                allProtected = allProtected && d->piCapable;
            }
            if (!source.empty())
            {
                result.GenericAttributes |= GenericAttributes(*source[0]) & MPI2_RAID_COMPAT_GENATTRIB_4K_SECTOR;
            }
            if (volume)
            {
                // For a volume, the supported bit needs every member to be capable, while the
                // enabled bit comes from the volume's own setting and not from its disks.
                result.OEMSpecificAttributes = (allProtected ? MPI2_RAID_COMPAT_OEMATTRIB_PI_SUPPORTED : 0) |
                                               (volume->piEnabled ? MPI2_RAID_COMPAT_OEMATTRIB_PI_ENABLED : 0);
            }
            else
            {
                // The source is a single disk here and was found above, so the first entry exists.
                result.OEMSpecificAttributes = OemAttributes(*source[0]);
            }
            return o;
        }
        // With a candidate the reply describes the candidate; State says
        // whether it may serve with the source.
        const Disk *candidate = a_.FindDisk(in.CandidateDevHandle);
        if (!candidate)
        {
            return Refuse(MPI2_IOCSTATUS_INVALID_FIELD, kNoSuchDisk);
        }
        // Every source disk must accept the candidate. With no source disks the test is true and
        // the candidate counts as compatible.
        bool compatible = std::all_of(source.begin(), source.end(),
                                      [&](const Disk *d) { return Compatible(a_, *d, *candidate); });
        result.State = compatible ? MPI2_RAID_COMPAT_STATE_COMPATIBLE : MPI2_RAID_COMPAT_STATE_NOT_COMPATIBLE;
        // A state given in the model replaces the answer reported here. CreateVolume goes by
        // Compatible and does not consult it.
        if (candidate->compatibility.stateGiven)
        {
            result.State = candidate->compatibility.state;
        }
        result.GenericAttributes = GenericAttributes(*candidate);
        result.OEMSpecificAttributes = OemAttributes(*candidate);
        return o;
    }

    Model &model_;
    Adapter &a_;
    const MPI2_RAID_ACTION_REQUEST &r_;
    const std::vector<uint8_t> &data_;
    // Belongs to HandleRaidAction. Actions use it directly only where events must be recorded
    // before a further step changes the adapter again.
    RaidEventRecorder *events_;
};

}  // namespace

// Runs the request through RaidActions and builds the reply. The request's addressing fields are
// echoed in every reply, including refusals. The return value is true only when an action changed
// the model.
bool HandleRaidAction(Model &model, Adapter &adapter, const MpiRequest &request, MpiReply *reply)
{
    auto req = RecordOf<MPI2_RAID_ACTION_REQUEST>(request.message);
    auto out = Zeroed<MPI2_RAID_ACTION_REPLY>();
    out.Action = req.Action;
    out.VolDevHandle = req.VolDevHandle;
    out.PhysDiskNum = req.PhysDiskNum;
    out.VP_ID = req.VP_ID;
    out.VF_ID = req.VF_ID;
    Outcome o;
    if (!(adapter.iocCapabilities & MPI2_IOCFACTS_CAPABILITY_INTEGRATED_RAID))
    {
        // Firmware without integrated RAID does not know the function.
        o.status = MPI2_IOCSTATUS_INVALID_FUNCTION;
    }
    else
    {
        // What the action changed goes into the IR event log; an operation
        // an action ends is stopped, not completed.
        RaidEventRecorder events(&adapter);
        o = RaidActions(model, adapter, req, request.dataOut, &events).Run();
        if (o.changed)
        {
            // Some actions have already recorded part of their changes by now; this call covers
            // what happened since. A refused or read-only action records nothing.
            events.Record(model.clock, OperationEnd::Stopped);
        }
    }
    // On a refusal the action data stays zero, and the host learns the cause from the status and
    // log information alone.
    if (o.status == MPI2_IOCSTATUS_SUCCESS)
    {
        out.ActionData = o.data;
    }
    reply->reply.assign(sizeof out, 0);
    memcpy(reply->reply.data(), &out, sizeof out);
    // The header is written last, because the copy above would overwrite it with the zeros still
    // in out.
    SetReplyHeader(request, reply, sizeof out, o.status, o.logInfo);
    return o.changed;
}

}  // namespace qevsim
