/*
 * Ties one process's use of the state file together. Start takes the lock, fills the model and
 * opens the trace, and builds the driver last because it works on both. OpenFault and Ioctl pass
 * requests to that driver and save the model when a change is reported, before the result goes
 * back to the caller.
 */
#include "Session.h"

#include <unistd.h>

#include "StateFile.h"

namespace qevsim {

std::unique_ptr<Session> Session::Start(const std::string &statePath, const std::string &tracePath,
                                        std::string *error, Model *read, const StateStamp *stamp)
{
    int lockFd = LockState(statePath, error);
    if (lockFd < 0)
    {
        return nullptr;
    }
    // The session owns the lock from here, so a failing return below releases it through the
    // destructor.
    std::unique_ptr<Session> session(new Session(statePath, lockFd));
    StateStamp now;
    // Compared under the lock: a state replaced between the early read and the lock has another
    // stamp and is parsed afresh.
    if (read && stamp && StampState(statePath, &now) && now == *stamp)
    {
        session->model_ = std::move(*read);
    }
    else if (!LoadState(statePath, &session->model_, error))
    {
        return nullptr;
    }
    if (!tracePath.empty() && !session->trace_.Open(tracePath, error))
    {
        return nullptr;
    }
    session->driver_.reset(new Driver(session->model_, &session->trace_));
    return session;
}

Session::~Session()
{
    close(lockFd_);
}

int Session::OpenFault(const std::string &path, std::string *writeError)
{
    bool changed = false;
    std::string note;
    int error = driver_->Faults().OpenError(path, &changed, &note);
    if (changed)
    {
        SaveState(statePath_, model_, writeError);
    }
    if (error)
    {
        trace_.Line("open " + path + " fail=" + ErrnoName(error) + note);
    }
    return error;
}

int Session::Ioctl(const std::string &node, unsigned long request, void *argument, int *error,
                   std::string *writeError)
{
    int result = driver_->Ioctl(node, request, reinterpret_cast<uintptr_t>(argument), memory_, error);
    if (driver_->Changed())
    {
        SaveState(statePath_, model_, writeError);
    }
    return result;
}

}  // namespace qevsim
