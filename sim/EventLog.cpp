/*
 * Builds the RAID event log by difference: a recorder copies the adapter's volumes and physical
 * disks when it is constructed, and each Record call compares that copy with the adapter as it is
 * now, appends an entry per difference and keeps the new copy as the next baseline. The recorder
 * must therefore exist before the configuration is changed, and Record must run after. Volumes are
 * paired by handle and disks by number. Creation and deletion of volumes are logged first, then
 * members, spares, volume states and operations, so sequence numbers follow that order and not the
 * order in which the changes happened.
 */
#include "EventLog.h"

#include "mpi2_cnfg.h"

namespace qevsim {

namespace {

constexpr uint16_t kNoVolume = 0xFFFF;
constexpr uint16_t kNoDisk = 0xFFFF;
constexpr uint8_t kNoPhysDisk = 0xFF;

// LogData: the volume's device handle, the physical disk number, the
// disk's device handle, then the value before and the value after.
std::array<uint8_t, 28> EventData(uint16_t volume, uint8_t physDisk, uint16_t disk, uint8_t before, uint8_t after)
{
    // Value-initialised, so byte 3 and bytes 8 to 27 stay zero. Handles go in low byte first:
    // 0x0123 is stored as 0x23, 0x01.
    std::array<uint8_t, 28> d{};
    d[0] = static_cast<uint8_t>(volume);
    d[1] = static_cast<uint8_t>(volume >> 8);
    d[2] = physDisk;
    d[4] = static_cast<uint8_t>(disk);
    d[5] = static_cast<uint8_t>(disk >> 8);
    d[6] = before;
    d[7] = after;
    return d;
}

// The state alone is not enough: a disk that a volume already holds is treated as its member,
// whatever its state says.
bool IsHotSpare(uint8_t state, uint16_t volume)
{
    return state == MPI2_RAID_PD_STATE_HOT_SPARE && volume == kNoVolume;
}

}  // namespace

void AppendLogEntry(Adapter *adapter, uint64_t clock, uint16_t qualifier, const std::array<uint8_t, 28> &data)
{
    if (adapter->log.size() >= kLogCapacity)
    {
        // Leaves one free place below the capacity: 64 entries lose 1, and a log that somehow
        // holds 70 loses 7, so the push below always ends at 64.
        adapter->log.erase(adapter->log.begin(), adapter->log.begin() + (adapter->log.size() - kLogCapacity + 1));
    }
    LogEntry entry;
    entry.timeStamp = clock;
    // The counter lives in the adapter and is independent of the log's size, so dropping old
    // entries never makes a number repeat or go back.
    entry.sequence = adapter->nextLogSequence++;
    entry.qualifier = qualifier;
    entry.data = data;
    adapter->log.push_back(entry);
}

// Keeps the pointer without owning it, so the adapter must outlive the recorder and stay at the
// same address.
RaidEventRecorder::RaidEventRecorder(Adapter *adapter) : adapter_(adapter)
{
    Take();
}

// Copies values and keeps no pointers into the adapter, so the snapshot survives volumes and disks
// being added, removed or moved in its vectors.
void RaidEventRecorder::Take()
{
    volumes_.clear();
    disks_.clear();
    for (const qevsim::Volume &v : adapter_->volumes)
    {
        volumes_.push_back({v.handle, v.type, v.state, v.operation.kind});
    }
    for (const PhysDisk &pd : adapter_->physDisks)
    {
        // A disk without a volume gets the sentinel here, and the comparisons in Record rely on it
        // to tell members from other disks.
        const qevsim::Volume *v = adapter_->VolumeOfPhysDisk(pd.number);
        disks_.push_back({pd.number, pd.devHandle, pd.state, v ? v->handle : kNoVolume, pd.hotSparePool});
    }
}

// The result points into the given vector and is good only while that vector is unchanged; null
// means the handle is not in that snapshot.
const RaidEventRecorder::VolumeView *RaidEventRecorder::Volume(const std::vector<VolumeView> &views,
                                                               uint16_t handle) const
{
    for (const VolumeView &v : views)
    {
        if (v.handle == handle)
        {
            return &v;
        }
    }
    return nullptr;
}

const RaidEventRecorder::DiskView *RaidEventRecorder::Disk(const std::vector<DiskView> &views,
                                                           uint8_t number) const
{
    for (const DiskView &d : views)
    {
        if (d.number == number)
        {
            return &d;
        }
    }
    return nullptr;
}

void RaidEventRecorder::Record(uint64_t clock, OperationEnd ended)
{
    std::vector<VolumeView> before;
    std::vector<DiskView> disksBefore;
    // Swapping hands the old snapshot to the locals and leaves the members empty for Take to
    // refill, so both sides can be compared and the new one is already in place for the next call.
    before.swap(volumes_);
    disksBefore.swap(disks_);
    Take();
    const std::vector<VolumeView> &now = volumes_;
    const std::vector<DiskView> &disksNow = disks_;
    auto log = [&](uint16_t qualifier, const std::array<uint8_t, 28> &data) {
        AppendLogEntry(adapter_, clock, qualifier, data);
    };

    for (const VolumeView &v : before)
    {
        if (!Volume(now, v.handle))
        {
            log(kLogVolumeDeleted, EventData(v.handle, kNoPhysDisk, kNoDisk, v.state, 0));
        }
    }
    for (const VolumeView &v : now)
    {
        if (!Volume(before, v.handle))
        {
            // For a creation the two value bytes hold the volume's type and its initial state, as
            // there is no earlier state to give.
            log(kLogVolumeCreated, EventData(v.handle, kNoPhysDisk, kNoDisk, v.type, v.state));
            // A new volume may already have an operation running. It is reported here because the
            // operation loop at the end only covers volumes found in both snapshots.
            if (v.operation != Operation::None)
            {
                log(kLogOperationStarted,
                    EventData(v.handle, kNoPhysDisk, kNoDisk, static_cast<uint8_t>(v.operation), 0));
            }
        }
    }

    // Members of volumes that were there before and still are: a state
    // that changed, a member that left, a disk that joined.
    for (const DiskView &d : disksBefore)
    {
        if (d.volume == kNoVolume || !Volume(now, d.volume))
        {
            continue;
        }
        const DiskView *n = Disk(disksNow, d.number);
        // A disk that moved between two surviving volumes yields two entries: here it leaves the
        // old one as not configured, and the next loop logs it joining the new one.
        if (!n || n->volume != d.volume)
        {
            log(kLogMemberStateChanged,
                EventData(d.volume, d.number, d.devHandle, d.state, MPI2_RAID_PD_STATE_NOT_CONFIGURED));
        }
        else if (n->state != d.state)
        {
            log(kLogMemberStateChanged, EventData(d.volume, d.number, d.devHandle, d.state, n->state));
        }
    }
    for (const DiskView &n : disksNow)
    {
        if (n.volume == kNoVolume || !Volume(before, n.volume))
        {
            continue;
        }
        const DiskView *d = Disk(disksBefore, n.number);
        if (!d || d->volume != n.volume)
        {
            log(kLogMemberStateChanged, EventData(n.volume, n.number, n.devHandle,
                                                  d ? d->state : MPI2_RAID_PD_STATE_NOT_CONFIGURED, n.state));
        }
    }

    // Hot spares; one taken into a volume is a member's event above.
    for (const DiskView &d : disksBefore)
    {
        const DiskView *n = Disk(disksNow, d.number);
        // A spare counts as deleted if its disk is gone, or if it is neither a spare nor a member
        // now. The pool number takes the place of the value before.
        if (IsHotSpare(d.state, d.volume) && (!n || (!IsHotSpare(n->state, n->volume) && n->volume == kNoVolume)))
        {
            log(kLogHotSpareDeleted, EventData(kNoVolume, d.number, d.devHandle, d.pool, 0));
        }
    }
    for (const DiskView &n : disksNow)
    {
        const DiskView *d = Disk(disksBefore, n.number);
        if (IsHotSpare(n.state, n.volume) && (!d || !IsHotSpare(d->state, d->volume)))
        {
            log(kLogHotSpareCreated, EventData(kNoVolume, n.number, n.devHandle, n.pool, 0));
        }
    }

    for (const VolumeView &v : before)
    {
        const VolumeView *n = Volume(now, v.handle);
        if (n && n->state != v.state)
        {
            log(kLogVolumeStateChanged, EventData(v.handle, kNoPhysDisk, kNoDisk, v.state, n->state));
        }
    }
    for (const VolumeView &v : before)
    {
        const VolumeView *n = Volume(now, v.handle);
        if (!n || n->operation == v.operation)
        {
            continue;
        }
        if (v.operation != Operation::None)
        {
            // One end reason serves the whole call, so the caller has to record background work
            // and RAID actions separately. If one operation replaced another, the end is logged
            // before the start.
            log(ended == OperationEnd::Completed ? kLogOperationCompleted : kLogOperationStopped,
                EventData(v.handle, kNoPhysDisk, kNoDisk, static_cast<uint8_t>(v.operation), 0));
        }
        if (n->operation != Operation::None)
        {
            log(kLogOperationStarted,
                EventData(v.handle, kNoPhysDisk, kNoDisk, static_cast<uint8_t>(n->operation), 0));
        }
    }
}

}  // namespace qevsim
