// The one interposer of ioctl; see IoctlShim.h.
#include "IoctlShim.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>

namespace qevsim {

namespace {

std::atomic<IoctlHandler> gHandler{ nullptr };

using IoctlFn = int (*)(int, unsigned long, ...);

IoctlFn gNext = nullptr;   // the next "ioctl"

// A request to the handler, or through `name`, the system's own call.
int Dispatch(int fd, unsigned long request, void *argument, const char *name, IoctlFn *real)
{
    if (IoctlHandler handler = gHandler.load())
    {
        bool claimed = false;
        const int result = handler(fd, request, argument, &claimed);
        if (claimed)
        {
            return result;
        }
    }
    if (*real == nullptr)
    {
        *real = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, name));
    }
    return (*real)(fd, request, argument);
}

}  // namespace

IoctlHandler SetIoctlHandler(IoctlHandler handler)
{
    return gHandler.exchange(handler);
}

int NextIoctl(int fd, unsigned long request, void *argument)
{
    if (gNext == nullptr)
    {
        gNext = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, "ioctl"));
    }
    return gNext(fd, request, argument);
}

}  // namespace qevsim

extern "C" {

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    return qevsim::Dispatch(fd, request, argument, "ioctl", &qevsim::gNext);
}

#if defined(__i386__)
// A 32-bit program built with 64-bit time calls ioctl under this name.
int __ioctl_time64(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    static qevsim::IoctlFn real = nullptr;
    return qevsim::Dispatch(fd, request, argument, "__ioctl_time64", &real);
}
#endif

}  // extern "C"
