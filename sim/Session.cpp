/*
 * Runs one process's access to the simulated controller, either on a state file or on a recorded
 * capture; whether replay_ is set decides which. In state mode Start locks before it loads,
 * OpenFault and Ioctl go to driver_ and save the model when it changed, and Release and Acquire
 * give up and retake the lock between uses. stamp_ tells Acquire whether model_ still matches the
 * file. In replay mode lockFd_ stays -1 and nothing is saved.
 */
#include "Session.h"

#include <unistd.h>

#include "Background.h"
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
    std::unique_ptr<Session> session(new Session(statePath, lockFd));
    StateStamp now;
    // The stamp is compared under the lock, since a writer could overtake an earlier comparison.
    // On a match *read is moved from, so the caller must not rely on its content afterwards.
    if (read && stamp && StampState(statePath, &now) && now == *stamp)
    {
        session->model_ = std::move(*read);
        session->stamp_ = now;
        FollowWallClock(&session->model_);
    }
    else if (!LoadState(statePath, &session->model_, error, &session->stamp_))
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

std::unique_ptr<Session> Session::Replay(const std::string &capturePath, const std::string &tracePath,
                                         std::string *error)
{
    std::unique_ptr<Session> session(new Session(capturePath, -1));
    session->replay_ = ReplayAnswers::Load(capturePath, error);
    if (!session->replay_)
    {
        return nullptr;
    }
    session->replayDriver_.reset(new DriverModel(*session->replay_));
    if (!tracePath.empty() && !session->trace_.Open(tracePath, error))
    {
        return nullptr;
    }
    return session;
}

Session::~Session()
{
    Release();
}

bool Session::Acquire(std::string *error)
{
    // LockState opens a new descriptor, and flock on it would wait for the one this session
    // already holds, so a held lock must end the call here.
    if (lockFd_ >= 0 || replay_)
    {
        return true;
    }
    lockFd_ = LockState(statePath_, error);
    if (lockFd_ < 0)
    {
        return false;
    }
    StateStamp now;
    if (StampState(statePath_, &now) && now == stamp_)
    {
        FollowWallClock(&model_);
        return true;
    }
    Model read;
    if (!LoadState(statePath_, &read, error, &stamp_))
    {
        Release();
        return false;
    }
    // The driver serves the state as written since.
    driver_.reset();
    model_ = std::move(read);
    driver_.reset(new Driver(model_, &trace_));
    return true;
}

void Session::Release()
{
    if (lockFd_ >= 0)
    {
        // Closing the descriptor drops its flock; the -1 makes a second Release do nothing.
        close(lockFd_);
        lockFd_ = -1;
    }
}

void Session::Save(std::string *writeError)
{
    if (SaveState(statePath_, model_, writeError))
    {
        // The rename gave the file a new identity. With the old stamp the next Acquire would take
        // this write for another process's and parse the file again.
        StampState(statePath_, &stamp_);
    }
}

int Session::OpenFault(const std::string &path, std::string *writeError)
{
    if (replay_)
    {
        const int error = replay_->OpenError(path);
        if (error)
        {
            trace_.Line("open " + path + " fail=" + ErrnoName(error));
        }
        return error;
    }
    bool changed = false;
    std::string note;
    int error = driver_->Faults().OpenError(path, &changed, &note);
    if (changed)
    {
        Save(writeError);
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
    if (replay_)
    {
        std::string line = "ioctl " + node;
        const int result = replayDriver_->Ioctl(node, request, reinterpret_cast<uintptr_t>(argument), memory_, &line);
        trace_.Line(line + (result < 0 ? " fail=" + ErrnoName(-result) : " ok"));
        // The replay driver returns a negative errno; callers get the ioctl convention, so -EIO
        // becomes -1 with *error set to EIO.
        if (result < 0)
        {
            *error = -result;
            return -1;
        }
        return 0;
    }
    int result = driver_->Ioctl(node, request, reinterpret_cast<uintptr_t>(argument), memory_, error);
    if (driver_->Changed())
    {
        Save(writeError);
    }
    return result;
}

}  // namespace qevsim
