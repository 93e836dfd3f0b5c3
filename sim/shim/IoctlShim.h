// The one interposer of ioctl in the tree. A program (or the preload
// library) that stands in for the adapter driver gives it a handler; the
// handler takes the requests on the descriptors it claims, every other
// request goes to the system's own ioctl. Nothing else of the simulator
// comes with it: the fuzz targets' driver and the library's unit tests
// link it alone.
#ifndef QEVSIM_IOCTL_SHIM_H
#define QEVSIM_IOCTL_SHIM_H

namespace qevsim {

// Answers a request on `fd` and sets *claimed, or leaves *claimed false
// for a descriptor it does not stand in for. A request answered with
// failure returns -1 with errno set.
using IoctlHandler = int (*)(int fd, unsigned long request, void *argument, bool *claimed);

// The shim's own functions are each library's own: two preloaded libraries
// that hold a shim (a recording one in front of the simulator's) keep
// their handlers apart.
#define QEVSIM_SHIM_OWN __attribute__((visibility("hidden")))

// Puts `handler` in place (nullptr: none); returns the one before.
QEVSIM_SHIM_OWN IoctlHandler SetIoctlHandler(IoctlHandler handler);

// The request as the handler passes it on: to the system's own ioctl, or
// the next interposer's (a handler that records requests and lets them
// through calls it).
QEVSIM_SHIM_OWN int NextIoctl(int fd, unsigned long request, void *argument);

}  // namespace qevsim

#endif
