// One process's use of the simulated controller: the state loaded under its
// lock, the driver that answers the process's ioctls, and the trace. The
// lock is held while the process has a node open, so a process that waits
// between its requests (keldru-report --wait) lets others take turns.
#ifndef QEVSIM_SESSION_H
#define QEVSIM_SESSION_H

#include <memory>
#include <string>

#include "Driver.h"
#include "DriverModel.h"
#include "Model.h"
#include "Replay.h"
#include "StateFile.h"
#include "Trace.h"
#include "ProcessMemory.h"

namespace qevsim {

class Session
{
public:
    // Takes the state's lock (waiting for another process to finish) and
    // loads it; the lock is held until Release. An empty trace path means
    // no trace. On failure *error is one line.
    //
    // `read`, when given, is the state as read before the lock was taken
    // and `stamp` the file it came from: it serves unless the state has
    // been written since, and the file is not parsed again.
    static std::unique_ptr<Session> Start(const std::string &statePath, const std::string &tracePath,
                                          std::string *error, Model *read = nullptr,
                                          const StateStamp *stamp = nullptr);
    // A session that answers from a capture (qevsim replay) instead of a
    // state: no state, no lock; on failure *error is one line.
    static std::unique_ptr<Session> Replay(const std::string &capturePath, const std::string &tracePath,
                                           std::string *error);

    ~Session();

    // Takes the lock again for the next node opened, and reads the state
    // again when another process wrote it since; false, with *error, when
    // it can be neither locked nor read.
    bool Acquire(std::string *error);
    // Lets the lock go: the process has no node open.
    void Release();

    bool HasNode(const std::string &path) const { return replay_ ? replay_->HasNode(path) : model_.HasNode(path); }

    // The errno the state's fault rules make this open of a node fail
    // with, or 0. A failing open is traced here. A rule's count that could
    // not be written back is reported in *writeError.
    int OpenFault(const std::string &path, std::string *writeError);
    void TraceLine(const std::string &line) { trace_.Line(line); }

    // One ioctl from this process. A request that changed the model is
    // written back before the call returns; a write-back failure is
    // reported in *writeError (the request itself was answered).
    int Ioctl(const std::string &node, unsigned long request, void *argument, int *error,
              std::string *writeError);

private:
    Session(std::string statePath, int lockFd) : statePath_(std::move(statePath)), lockFd_(lockFd) {}

    // Writes the state back and stamps the file written.
    void Save(std::string *writeError);

    std::string statePath_;
    int lockFd_;
    StateStamp stamp_;   // the file the model was read from or written to
    Model model_;
    Trace trace_;
    std::unique_ptr<Driver> driver_;
    ProcessMemory memory_;
    std::unique_ptr<ReplayAnswers> replay_;
    std::unique_ptr<DriverModel> replayDriver_;
};

}  // namespace qevsim

#endif
