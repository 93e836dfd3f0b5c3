// The state file on disk: its lock, loading and atomic write-back.
//
// STATE.lock beside the state file is never replaced; a process that uses
// the state holds an exclusive lock on it from the first load until it
// exits, so concurrent runs of keldru serialize and none loses another's
// update. Write-back goes to a temporary file that is renamed over the
// state, so a reader never sees half a file.
#ifndef QEVSIM_STATE_FILE_H
#define QEVSIM_STATE_FILE_H

#include <string>

#include "Model.h"

namespace qevsim {

// Takes the exclusive lock, waiting for another holder. Returns the lock's
// descriptor (kept open for the lock to last), or -1 with an error text.
int LockState(const std::string &statePath, std::string *error);

// Which file a state was read from, and as it was then: a write-back
// renames a new file over the state, so a state written since has another
// identity.
struct StateStamp
{
    unsigned long long device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const StateStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
               nanoseconds == o.nanoseconds;
    }
};

// The stamp of the state file as it is now; false when it cannot be read.
bool StampState(const std::string &statePath, StateStamp *stamp);

// Reads and parses the state file, and stamps what it read when `stamp`
// is given. The error text is one line naming the file and the fault.
bool LoadState(const std::string &statePath, Model *model, std::string *error, StateStamp *stamp = nullptr);

// Writes the whole state to a temporary file beside it and renames it over
// the state file.
bool SaveState(const std::string &statePath, const Model &model, std::string *error);

// Writes the whole text to the file, past interruptions; false when the
// file takes less.
bool WriteAll(int fd, const std::string &text);

}  // namespace qevsim

#endif
