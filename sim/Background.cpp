/*
 * Runs background operations on the model's volumes against a simulated clock. Starting one
 * records the volume's block count and sets its status flag; moving the clock takes rate times
 * seconds off what remains, and an operation with nothing left completes and changes volume and
 * member states. A volume has one operation at a time, and its kind and running flag must change
 * together, which StartOperation and StopOperation see to. Wall time enters through
 * FollowWallClock, which hands whole simulated seconds to AdvanceClock.
 */
#include "Background.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "EventLog.h"
#include "mpi2_cnfg.h"

namespace qevsim {

namespace {

// Must hold the flag of each kind that OperationFlag knows: ReconcileOperations looks for a kind
// only when a bit of this mask is set.
constexpr uint32_t kRunningFlags = MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS |
                                   MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK |
                                   MPI2_RAIDVOL0_STATUS_FLAG_CAPACITY_EXPANSION |
                                   MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT;

// What the firmware does when an operation reaches the volume's end.
void Complete(Adapter *adapter, Volume *volume)
{
    // StopOperation overwrites the whole operation, so the kind has to be copied out before the
    // call.
    Operation kind = volume->operation.kind;
    StopOperation(volume);
    switch (kind)
    {
    case Operation::BackgroundInit:
        volume->statusFlags |= MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE;
        volume->statusFlags &= ~MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_PENDING;
        for (const VolumeMember &m : volume->members)
        {
            PhysDisk *pd = adapter->FindPhysDisk(m.physDiskNum);
            // Members in other states, such as rebuilding or failed, keep them: initialisation
            // does not repair a disk.
            if (pd && pd->state == MPI2_RAID_PD_STATE_ONLINE)
            {
                pd->state = MPI2_RAID_PD_STATE_OPTIMAL;
            }
        }
        // Set directly, because UpdateVolumeState leaves an initialising volume as it is. A
        // degraded volume stays degraded.
        if (volume->state == MPI2_RAID_VOL_STATE_INITIALIZING)
        {
            volume->state = MPI2_RAID_VOL_STATE_OPTIMAL;
        }
        break;
    case Operation::Resync:
        // The rebuilt members now hold the volume's data; a mirror copied
        // whole is consistent, whether or not it was initialised before.
        for (const VolumeMember &m : volume->members)
        {
            PhysDisk *pd = adapter->FindPhysDisk(m.physDiskNum);
            if (pd && pd->state == MPI2_RAID_PD_STATE_REBUILDING)
            {
                pd->state = MPI2_RAID_PD_STATE_OPTIMAL;
                pd->statusFlags &= ~MPI2_PHYSDISK0_STATUS_FLAG_OUT_OF_SYNC;
            }
        }
        volume->statusFlags |= MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_COMPLETE;
        volume->statusFlags &= ~(MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT_PENDING |
                                 MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_PENDING);
        // Has to follow the loop, since a rebuilding member does not count as holding data. In a
        // two-disk mirror with one disk rebuilt, the count of lacking members is 1 before the loop
        // (degraded) and 0 after it (optimal).
        UpdateVolumeState(*adapter, volume);
        break;
    case Operation::ConsistencyCheck:
        volume->statusFlags &= ~MPI2_RAIDVOL0_STATUS_FLAG_VOLUME_NOT_CONSISTENT;
        break;
    case Operation::CapacityExpansion:
    case Operation::None:
        break;
    }
}

// Tests by division before multiplying, so the product cannot wrap. With a = 2^33 and b = 2^31 the
// true product 2^64 would wrap to 0 and read as no progress; the largest value is returned
// instead. The a != 0 test guards the division.
uint64_t SaturatingProduct(uint64_t a, uint64_t b)
{
    if (a != 0 && b > ~uint64_t(0) / a)
    {
        return ~uint64_t(0);
    }
    return a * b;
}

}  // namespace

// Null counts as holding nothing, so a failed disk lookup can be passed straight in.
bool HoldsData(const PhysDisk *pd)
{
    return pd && (pd->state == MPI2_RAID_PD_STATE_OPTIMAL || pd->state == MPI2_RAID_PD_STATE_ONLINE);
}

uint32_t OperationFlag(Operation kind)
{
    switch (kind)
    {
    case Operation::BackgroundInit:
        return MPI2_RAIDVOL0_STATUS_FLAG_BACKGROUND_INIT;
    case Operation::Resync:
        return MPI2_RAIDVOL0_STATUS_FLAG_RESYNC_IN_PROGRESS;
    case Operation::ConsistencyCheck:
        return MPI2_RAIDVOL0_STATUS_FLAG_CONSISTENCY_CHECK;
    case Operation::CapacityExpansion:
        return MPI2_RAIDVOL0_STATUS_FLAG_CAPACITY_EXPANSION;
    case Operation::None:
        break;
    }
    // Zero for None makes setting or clearing the flag of an idle volume a no-op, which
    // StopOperation relies on.
    return 0;
}

uint64_t RateOf(const BackgroundRates &rates, Operation kind)
{
    switch (kind)
    {
    case Operation::BackgroundInit:
        return rates.backgroundInit;
    case Operation::Resync:
        return rates.resync;
    case Operation::ConsistencyCheck:
        return rates.consistencyCheck;
    case Operation::CapacityExpansion:
        return rates.capacityExpansion;
    case Operation::None:
        break;
    }
    return 0;
}

void StartOperation(Volume *volume, Operation kind, uint64_t clock)
{
    // Clears the flag of an operation being replaced; otherwise two kinds would show as running.
    StopOperation(volume);
    volume->operation.kind = kind;
    // maxLba is the address of the last block, so the count is one more: 999 gives 1000 blocks.
    volume->operation.total = volume->maxLba + 1;
    volume->operation.remaining = volume->operation.total;
    volume->operation.started = clock;
    volume->statusFlags |= OperationFlag(kind);
}

void StopOperation(Volume *volume)
{
    // The flag is found from the kind, so it is cleared before the operation is reset.
    volume->statusFlags &= ~OperationFlag(volume->operation.kind);
    volume->operation = BackgroundOperation();
}

MPI2_RAID_VOL_INDICATOR Indicator(const Volume &volume, uint64_t clock)
{
    MPI2_RAID_VOL_INDICATOR indicator;
    memset(&indicator, 0, sizeof indicator);
    const BackgroundOperation &op = volume.operation;
    if (op.kind == Operation::None)
    {
        return indicator;
    }
    // 64-bit counts go out as two 32-bit halves: 0x100000005 blocks give Low 5 and High 1.
    indicator.TotalBlocks.Low = static_cast<U32>(op.total);
    indicator.TotalBlocks.High = static_cast<U32>(op.total >> 32);
    indicator.BlocksRemaining.Low = static_cast<U32>(op.remaining);
    indicator.BlocksRemaining.High = static_cast<U32>(op.remaining >> 32);
    indicator.Flags = OperationFlag(op.kind);
    // A start later than the clock gives 0, where the unsigned subtraction would wrap to a huge
    // time.
    uint64_t elapsed = clock > op.started ? clock - op.started : 0;
    // Capped rather than cut to 32 bits, which would turn 2^32 seconds into 0.
    indicator.ElapsedSeconds = static_cast<U32>(std::min<uint64_t>(elapsed, 0xFFFFFFFFu));
    return indicator;
}

void UpdateVolumeState(const Adapter &adapter, Volume *volume)
{
    size_t lacking = 0;
    for (const VolumeMember &m : volume->members)
    {
        if (!HoldsData(adapter.FindPhysDisk(m.physDiskNum)))
        {
            lacking++;
        }
    }
    // Every type but RAID 0 is taken to survive the loss of one member, whatever its size: a
    // four-member volume is degraded lacking one and failed lacking two.
    bool redundant = volume->type != MPI2_RAID_VOL_TYPE_RAID0;
    if (lacking == 0)
    {
        if (volume->state != MPI2_RAID_VOL_STATE_INITIALIZING && volume->state != MPI2_RAID_VOL_STATE_ONLINE)
        {
            volume->state = MPI2_RAID_VOL_STATE_OPTIMAL;
        }
    }
    else if (redundant && lacking == 1 && volume->members.size() > 1)
    {
        volume->state = MPI2_RAID_VOL_STATE_DEGRADED;
    }
    else
    {
        volume->state = MPI2_RAID_VOL_STATE_FAILED;
    }
}

void AdvanceClock(Model *model, uint64_t seconds)
{
    // Moved before the operations are worked, so completions are recorded at the end of the step.
    // With 250 blocks left at 100 a second, a step of 10 seconds records the end at second 10, not
    // at second 3.
    model->clock += seconds;
    for (Adapter &adapter : model->adapters)
    {
        // The operations that end here complete, and the IR event log
        // records them with what their completion changed.
        RaidEventRecorder events(&adapter);
        for (Volume &volume : adapter.volumes)
        {
            BackgroundOperation &op = volume.operation;
            if (op.kind == Operation::None)
            {
                continue;
            }
            uint64_t done = SaturatingProduct(RateOf(adapter.rates, op.kind), seconds);
            // Taking at most what is left stops the unsigned count at 0 instead of wrapping past
            // it.
            op.remaining -= std::min(done, op.remaining);
            if (op.remaining == 0)
            {
                Complete(&adapter, &volume);
            }
        }
        events.Record(model->clock, OperationEnd::Completed);
    }
}

namespace {

double WallSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

void FollowWallClock(Model *model)
{
    if (model->clockRate <= 0)
    {
        return;
    }
    const double elapsed = WallSeconds() - model->clockWall;
    // The system time can be set back; the simulated clock then stands still until wall time
    // passes clockWall again.
    if (elapsed <= 0)
    {
        return;
    }
    const double seconds = std::floor(elapsed * model->clockRate);
    if (seconds < 1)
    {
        // clockWall is left alone here, so frequent short calls add up to a second instead of
        // losing their time.
        return;
    }
    // Limits the step to what the 64-bit clock can still take, and keeps the conversion from
    // double within range.
    const uint64_t room = ~uint64_t(0) - model->clock;
    const uint64_t whole = seconds >= double(room) ? room : uint64_t(seconds);
    AdvanceClock(model, whole);
    // Moves on only by the wall time used. At rate 10, 0.25 s elapsed makes 2.5, so 2 simulated
    // seconds pass, clockWall advances 0.2 s and 0.05 s is left for the next call.
    model->clockWall += double(whole) / model->clockRate;
}

void SetClockRate(Model *model, double factor)
{
    // Settles the time already passed at the old rate; otherwise it would be counted at the new
    // one.
    FollowWallClock(model);
    model->clockRate = factor > 0 ? factor : 0;
    model->clockWall = model->clockRate > 0 ? WallSeconds() : 0;
}

void ReconcileOperations(Adapter *adapter, uint64_t clock)
{
    // When the flags name several operations, the one that runs is the one
    // a status report names first.
    static const Operation kOrder[] = {Operation::Resync, Operation::ConsistencyCheck, Operation::CapacityExpansion,
                                       Operation::BackgroundInit};
    for (Volume &volume : adapter->volumes)
    {
        BackgroundOperation &op = volume.operation;
        // A stored operation wins over the flags, so its progress is not reset to the full range.
        if (op.kind == Operation::None && (volume.statusFlags & kRunningFlags))
        {
            for (Operation kind : kOrder)
            {
                if (volume.statusFlags & OperationFlag(kind))
                {
                    op.kind = kind;
                    op.total = volume.maxLba + 1;
                    op.remaining = op.total;
                    op.started = clock;
                    break;
                }
            }
        }
        if (op.kind != Operation::None)
        {
            volume.statusFlags |= OperationFlag(op.kind);
            // kStartedNow is the largest 64-bit value; left in place, it would keep the elapsed
            // time in Indicator at 0.
            if (op.started == kStartedNow)
            {
                op.started = clock;
            }
        }
    }
}

}  // namespace qevsim
