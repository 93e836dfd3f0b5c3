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

// Puts `handler` in place (nullptr: none); returns the one before.
IoctlHandler SetIoctlHandler(IoctlHandler handler);

}  // namespace qevsim

#endif
