// The IR event log the RAID firmware keeps (Log page 0): an entry for each
// RAID event its own actions and its background work produce, stamped with
// the simulated clock and a growing sequence number, up to a fixed capacity
// with the oldest entry dropped.
//
// Events are found by comparing the adapter's RAID configuration with a
// snapshot taken before: a volume created or deleted, a volume's state, a
// member's state (a hot spare taken into a volume, a member leaving it),
// a hot spare created or deleted, and a background operation started,
// completed or stopped. The entry layout is in sim/README.md.
#ifndef QEVSIM_EVENT_LOG_H
#define QEVSIM_EVENT_LOG_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Model.h"

namespace qevsim {

// Entries the log holds at most.
constexpr size_t kLogCapacity = 64;

// LogEntryQualifier of each event.
enum LogEvent : uint16_t
{
    kLogVolumeCreated = 0x0001,
    kLogVolumeDeleted = 0x0002,
    kLogVolumeStateChanged = 0x0003,
    kLogMemberStateChanged = 0x0004,
    kLogHotSpareCreated = 0x0005,
    kLogHotSpareDeleted = 0x0006,
    kLogOperationStarted = 0x0007,
    kLogOperationCompleted = 0x0008,
    kLogOperationStopped = 0x0009,
};

// Adds one entry at the clock, dropping the oldest when the log is full.
void AppendLogEntry(Adapter *adapter, uint64_t clock, uint16_t qualifier, const std::array<uint8_t, 28> &data);

// What an operation that is no longer running did: in the firmware's
// background work it completed; after a RAID action it was stopped.
enum class OperationEnd : uint8_t { Completed, Stopped };

// A snapshot of one adapter's RAID configuration; Record() logs what
// changed since and takes the snapshot anew.
class RaidEventRecorder
{
public:
    explicit RaidEventRecorder(Adapter *adapter);

    void Record(uint64_t clock, OperationEnd ended);

private:
    struct VolumeView
    {
        uint16_t handle;
        uint8_t type;
        uint8_t state;
        Operation operation;
    };
    struct DiskView
    {
        uint8_t number;
        uint16_t devHandle;
        uint8_t state;
        uint16_t volume;          // 0xFFFF: no volume's member
        uint8_t pool;
    };

    void Take();
    const VolumeView *Volume(const std::vector<VolumeView> &views, uint16_t handle) const;
    const DiskView *Disk(const std::vector<DiskView> &views, uint8_t number) const;

    Adapter *adapter_;
    std::vector<VolumeView> volumes_;
    std::vector<DiskView> disks_;
};

}  // namespace qevsim

#endif
