// libqevsim.so: puts the simulated controller in place of the adapter
// driver's control nodes for a program run under LD_PRELOAD.
//
// Opens of the four control-node paths are taken over when QEVSIM_STATE
// names a state file; a node the state defines is opened on /dev/null (a
// real descriptor, so it never collides with a file the program opens) and
// remembered, a node it does not define fails with ENOENT as a missing node
// does. ioctl on a remembered descriptor goes to the simulated driver,
// through the tree's one ioctl shim.
// Every other call passes through untouched.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

#include "IoctlShim.h"
#include "Model.h"
#include "Session.h"
#include "StateFile.h"
#include "Trace.h"

namespace {

using OpenFn = int (*)(const char *, int, ...);
using OpenAtFn = int (*)(int, const char *, int, ...);
using Open2Fn = int (*)(const char *, int);
using OpenAt2Fn = int (*)(int, const char *, int);
using CloseFn = int (*)(int);

template <typename F>
F Real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct State
{
    std::recursive_mutex mutex;
    bool started = false;
    std::unique_ptr<qevsim::Session> session;
    std::string error;
    std::map<int, std::string> nodes;  // simulated descriptor -> node path
    // Descriptors on /dev/null of nodes the program closed, kept open and
    // handed out by the next open of a node, so a program that opens a
    // node per request makes no system call for it. Each with whether it
    // is close-on-exec.
    std::map<int, bool> spare;
    std::map<int, bool> closeOnExec;   // simulated descriptor -> close-on-exec
    bool writeErrorShown = false;
    // The state as `qevsim exec` had it checked when the process started,
    // for the session to serve unless the state is written before.
    bool checked = false;
    qevsim::Model read;
    qevsim::StateStamp stamp;
};

State &Sim()
{
    static State *state = new State;  // never destroyed: calls may come during exit
    return *state;
}

const char *StatePath()
{
    const char *path = getenv("QEVSIM_STATE");
    return path && *path ? path : nullptr;
}

// The capture `qevsim replay` answers from in place of a state.
const char *ReplayPath()
{
    const char *path = getenv("QEVSIM_REPLAY");
    return path && *path ? path : nullptr;
}

bool Intercepted(const char *path)
{
    return path && (StatePath() || ReplayPath()) && qevsim::IsControlNodePath(path);
}

void Say(const std::string &line)
{
    std::string text = "qevsim: " + line + "\n";
    ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    (void)n;
}

// `qevsim exec` leaves the state's check to the program it becomes: when
// QEVSIM_CHECK_STATE is set, the state is read before the program's main
// runs, and a state that cannot be read or parsed ends the process with
// status 2 and one line, the refusal of `qevsim exec`. The state read
// serves the first open of a node, so a run parses it once. The variable
// is dropped at once: the program's own children check nothing.
__attribute__((constructor)) void CheckStateAtStart()
{
    const char *check = getenv("QEVSIM_CHECK_STATE");
    if (!check)
    {
        return;
    }
    unsetenv("QEVSIM_CHECK_STATE");
    if (!StatePath())
    {
        return;
    }
    State &s = Sim();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    std::string error;
    if (!qevsim::LoadState(StatePath(), &s.read, &error, &s.stamp))
    {
        Say(error);
        _exit(2);
    }
    s.checked = true;
}

// The simulated open of a control node, under the state's lock.
int OpenNode(State &s, const char *path, int flags);

// Lets the state's lock go once the process has no node open.
void ReleaseWhenNoneOpen(State &s)
{
    if (s.session && s.nodes.empty())
    {
        s.session->Release();
    }
}

int SimOpen(const char *path, int flags)
{
    State &s = Sim();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    const int fd = OpenNode(s, path, flags);
    ReleaseWhenNoneOpen(s);
    return fd;
}

int OpenNode(State &s, const char *path, int flags)
{
    if (s.started && s.session && s.nodes.empty())
    {
        // The first node open since the last was closed: the state again,
        // as other processes may have left it.
        std::string error;
        if (!s.session->Acquire(&error))
        {
            Say(error);
            errno = EIO;
            return -1;
        }
    }
    if (!s.started)
    {
        s.started = true;
        const char *trace = getenv("QEVSIM_TRACE");
        s.session = ReplayPath() ? qevsim::Session::Replay(ReplayPath(), trace ? trace : "", &s.error)
                                 : qevsim::Session::Start(StatePath(), trace ? trace : "", &s.error,
                                                          s.checked ? &s.read : nullptr,
                                                          s.checked ? &s.stamp : nullptr);
        s.read = qevsim::Model();
        if (!s.session)
        {
            Say(s.error);
        }
    }
    if (!s.session)
    {
        errno = EIO;
        return -1;
    }
    if (!s.session->HasNode(path))
    {
        s.session->TraceLine(std::string("open ") + path + " fail=ENOENT");
        errno = ENOENT;
        return -1;
    }
    std::string writeError;
    int faultError = s.session->OpenFault(path, &writeError);
    if (!writeError.empty() && !s.writeErrorShown)
    {
        s.writeErrorShown = true;
        Say(writeError);
    }
    if (faultError)
    {
        errno = faultError;
        return -1;
    }
    bool closeOnExec = (flags & O_CLOEXEC) != 0;
    int fd = -1;
    if (!s.spare.empty())
    {
        auto it = s.spare.begin();
        fd = it->first;
        if (it->second != closeOnExec && fcntl(fd, F_SETFD, closeOnExec ? FD_CLOEXEC : 0) != 0)
        {
            fd = -1;
        }
        s.spare.erase(it);
    }
    if (fd < 0)
    {
        static OpenFn realOpen = Real<OpenFn>("open");
        fd = realOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC));
        if (fd < 0)
        {
            return -1;
        }
    }
    s.nodes[fd] = path;
    s.closeOnExec[fd] = closeOnExec;
    s.session->TraceLine(std::string("open ") + path);
    return fd;
}

// A descriptor the system handed out for a real file is no longer a node
// (the program may have closed a node's descriptor behind our back).
int Forget(int fd)
{
    if (fd >= 0)
    {
        State &s = Sim();
        std::lock_guard<std::recursive_mutex> guard(s.mutex);
        const bool wasNode = s.nodes.erase(fd) != 0;
        s.closeOnExec.erase(fd);
        s.spare.erase(fd);
        if (wasNode)
        {
            ReleaseWhenNoneOpen(s);
        }
    }
    return fd;
}

int SimIoctl(int fd, unsigned long request, void *argument, bool *handled)
{
    State &s = Sim();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    auto it = s.nodes.find(fd);
    if (it == s.nodes.end() || !s.session)
    {
        *handled = false;
        return 0;
    }
    *handled = true;
    int error = 0;
    std::string writeError;
    int result = s.session->Ioctl(it->second, request, argument, &error, &writeError);
    if (!writeError.empty() && !s.writeErrorShown)
    {
        s.writeErrorShown = true;
        Say(writeError);
    }
    if (result != 0)
    {
        errno = error;
    }
    return result;
}

int ModeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

// Every form of open: a control node taken over opens on the simulated
// driver, anything else through `real`, the system's own call, whose
// descriptor is then no node.
template <typename RealOpen>
int Open(const char *path, int flags, RealOpen real)
{
    if (Intercepted(path))
    {
        return SimOpen(path, flags);
    }
    return Forget(real());
}

// A simulated node's request goes to the simulated driver; the shim sends
// every other on to the system's own ioctl.
[[maybe_unused]] const bool gHandlerSet = (qevsim::SetIoctlHandler(&SimIoctl), true);

}  // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int mode = ModeOf(flags, args);
    va_end(args);
    return Open(path, flags, [&] {
        static OpenFn real = Real<OpenFn>("open");
        return real(path, flags, mode);
    });
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int mode = ModeOf(flags, args);
    va_end(args);
    return Open(path, flags, [&] {
        static OpenFn real = Real<OpenFn>("open64");
        return real(path, flags, mode);
    });
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int mode = ModeOf(flags, args);
    va_end(args);
    return Open(path, flags, [&] {
        static OpenAtFn real = Real<OpenAtFn>("openat");
        return real(dirfd, path, flags, mode);
    });
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int mode = ModeOf(flags, args);
    va_end(args);
    return Open(path, flags, [&] {
        static OpenAtFn real = Real<OpenAtFn>("openat64");
        return real(dirfd, path, flags, mode);
    });
}

// The fortified forms a program built with _FORTIFY_SOURCE calls.
int __open_2(const char *path, int flags)
{
    return Open(path, flags, [&] {
        static Open2Fn real = Real<Open2Fn>("__open_2");
        return real(path, flags);
    });
}

int __open64_2(const char *path, int flags)
{
    return Open(path, flags, [&] {
        static Open2Fn real = Real<Open2Fn>("__open64_2");
        return real(path, flags);
    });
}

int __openat_2(int dirfd, const char *path, int flags)
{
    return Open(path, flags, [&] {
        static OpenAt2Fn real = Real<OpenAt2Fn>("__openat_2");
        return real(dirfd, path, flags);
    });
}

int __openat64_2(int dirfd, const char *path, int flags)
{
    return Open(path, flags, [&] {
        static OpenAt2Fn real = Real<OpenAt2Fn>("__openat64_2");
        return real(dirfd, path, flags);
    });
}

int close(int fd)
{
    {
        State &s = Sim();
        std::lock_guard<std::recursive_mutex> guard(s.mutex);
        auto it = s.nodes.find(fd);
        if (it != s.nodes.end())
        {
            if (s.session)
            {
                s.session->TraceLine("close " + it->second);
            }
            s.nodes.erase(it);
            // The descriptor stays open for the next node: the program
            // sees it closed.
            s.spare[fd] = s.closeOnExec[fd];
            s.closeOnExec.erase(fd);
            ReleaseWhenNoneOpen(s);
            return 0;
        }
        else if (s.spare.count(fd))
        {
            // Closed already, as far as the program knows.
            errno = EBADF;
            return -1;
        }
    }
    static CloseFn real = Real<CloseFn>("close");
    return real(fd);
}

// A descriptor made the copy of another is no node (nor a kept one) any more.
int dup2(int oldfd, int newfd)
{
    using Dup2Fn = int (*)(int, int);
    static Dup2Fn real = Real<Dup2Fn>("dup2");
    int result = real(oldfd, newfd);
    return result == oldfd ? result : Forget(result);
}

int dup3(int oldfd, int newfd, int flags)
{
    using Dup3Fn = int (*)(int, int, int);
    static Dup3Fn real = Real<Dup3Fn>("dup3");
    return Forget(real(oldfd, newfd, flags));
}

}  // extern "C"
