#include "ProcessMemory.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace qevsim {

namespace {

// The process's own memory, copied in place. A copy that touches memory
// the process cannot read or write ends in SIGSEGV (or SIGBUS), which the
// handler below turns into a failed copy (EFAULT), as a driver's copy from
// or to user space fails; a fault outside a copy goes to the handler that
// was there before, or takes the default action. No system call is made
// per copy.
struct sigaction gPreviousSegv;
struct sigaction gPreviousBus;
thread_local sigjmp_buf *tCopyFault = nullptr;

void OnFault(int signal, siginfo_t *info, void *context)
{
    if (tCopyFault)
    {
        siglongjmp(*tCopyFault, 1);
    }
    struct sigaction &previous = signal == SIGSEGV ? gPreviousSegv : gPreviousBus;
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction)
    {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
    {
        previous.sa_handler(signal);
        return;
    }
    // Back to the default: the faulting instruction runs again and faults.
    sigaction(signal, &previous, nullptr);
}

void CatchFaults()
{
    static bool installed = false;
    if (installed)
    {
        return;
    }
    installed = true;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &gPreviousSegv);
    sigaction(SIGBUS, &action, &gPreviousBus);
}

// A byte copy the compiler does not turn into a library call, so no
// sanitizer interceptor looks at the caller's buffers (the driver copies
// whatever the caller's lengths say, as a real one does).
__attribute__((noinline, no_sanitize("address", "undefined"))) void CopyBytes(void *to, const void *from,
                                                                                size_t length)
{
    volatile unsigned char *t = static_cast<volatile unsigned char *>(to);
    const volatile unsigned char *f = static_cast<const volatile unsigned char *>(from);
    size_t i = 0;
    // Whole words where both sides are aligned alike, bytes around them.
    if ((reinterpret_cast<uintptr_t>(to) & 7) == (reinterpret_cast<uintptr_t>(from) & 7))
    {
        for (; i < length && (reinterpret_cast<uintptr_t>(t + i) & 7) != 0; i++)
        {
            t[i] = f[i];
        }
        for (; i + 8 <= length; i += 8)
        {
            *reinterpret_cast<volatile uint64_t *>(t + i) = *reinterpret_cast<const volatile uint64_t *>(f + i);
        }
    }
    for (; i < length; i++)
    {
        t[i] = f[i];
    }
}

bool Reachable(const UserSpan &span)
{
    return span.length == 0 ||
           (span.address != 0 && span.address <= UINTPTR_MAX && span.length <= UINTPTR_MAX - span.address);
}

void *UserPointer(const UserSpan &span)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(span.address));
}

// The copies of spans[0..count) in order, stopping at the first that fails.
__attribute__((noinline)) bool Copy(bool toUser, const UserSpan *spans, size_t count)
{
    CatchFaults();
    sigjmp_buf fault;
    sigjmp_buf *volatile outer = tCopyFault;
    if (sigsetjmp(fault, 0) != 0)
    {
        tCopyFault = outer;
        return false;
    }
    tCopyFault = &fault;
    bool ok = true;
    for (size_t i = 0; i < count && ok; i++)
    {
        if (!Reachable(spans[i]))
        {
            ok = false;
        }
        else if (spans[i].length != 0)
        {
            if (toUser)
            {
                CopyBytes(UserPointer(spans[i]), spans[i].buffer, spans[i].length);
            }
            else
            {
                CopyBytes(spans[i].buffer, UserPointer(spans[i]), spans[i].length);
            }
        }
    }
    tCopyFault = outer;
    return ok;
}

}  // namespace

bool ProcessMemory::Read(uint64_t address, void *to, size_t length)
{
    UserSpan span = {address, to, length};
    return Copy(false, &span, 1);
}

bool ProcessMemory::Write(uint64_t address, const void *from, size_t length)
{
    UserSpan span = {address, const_cast<void *>(from), length};
    return Copy(true, &span, 1);
}

bool ProcessMemory::ReadAll(const UserSpan *spans, size_t count)
{
    return Copy(false, spans, count);
}

bool ProcessMemory::WriteAll(const UserSpan *spans, size_t count)
{
    return Copy(true, spans, count);
}

}  // namespace qevsim
