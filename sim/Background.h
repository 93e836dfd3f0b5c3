// The firmware's background operations on volumes and the simulated clock
// that drives them.
//
// An operation (background initialisation, resynchronisation or rebuild,
// consistency check, online capacity expansion) covers the volume's blocks,
// MaxLBA + 1 of them, and works through them at its rate while the clock
// moves. The clock moves only when `qevsim advance` moves it, so every run
// of a program against a state sees the same progress. An operation that
// reaches its end changes the volume's and its members' states as the
// firmware does on completion.
#ifndef QEVSIM_BACKGROUND_H
#define QEVSIM_BACKGROUND_H

#include <cstdint>

#include "Model.h"
#include "mpi2_raid.h"

namespace qevsim {

// A stored operation without a start time starts at the clock the state is
// loaded with.
constexpr uint64_t kStartedNow = ~uint64_t(0);

// The RAID Volume page 0 status flag that says the operation runs.
uint32_t OperationFlag(Operation kind);

// Blocks per simulated second.
uint64_t RateOf(const BackgroundRates &rates, Operation kind);

// Starts the operation over the whole volume, in place of any that runs.
void StartOperation(Volume *volume, Operation kind, uint64_t clock);

// Ends the running operation without completing it.
void StopOperation(Volume *volume);

// The progress indicator of the volume: the running operation's range, the
// blocks left and the seconds since it started; all zero when none runs.
// Flags carries the running operation's status flag.
MPI2_RAID_VOL_INDICATOR Indicator(const Volume &volume, uint64_t clock);

// A member that holds the volume's data: online or optimal.
bool HoldsData(const PhysDisk *pd);

// The volume's state from its members' states: optimal when every member
// is online or optimal (a volume that is initialising or online stays so),
// degraded when a redundant volume lacks one member, failed otherwise.
void UpdateVolumeState(const Adapter &adapter, Volume *volume);

// Moves the clock: every running operation progresses by its rate, and
// those that reach their end complete.
void AdvanceClock(Model *model, uint64_t seconds);

// A state with a clock rate: the clock moved on by the whole simulated
// seconds the wall clock's time since it was last moved makes at that
// rate (the fraction left over stays for the next time).
void FollowWallClock(Model *model);

// Sets the rate at which the clock follows the wall clock from now on (0:
// only `qevsim advance` moves it), the clock first brought up to date.
void SetClockRate(Model *model, double factor);

// Makes loaded operations and status flags agree: a volume whose flags say
// an operation runs gets one over its whole range if none was stored, a
// stored operation sets its flag, and one without a start time starts now.
void ReconcileOperations(Adapter *adapter, uint64_t clock);

}  // namespace qevsim

#endif
