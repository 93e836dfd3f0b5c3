// The caller's memory as the driver reaches it: copies that fail with
// EFAULT on an address the caller cannot read or write, as a driver's
// copies from and to user space do.
#ifndef QEVSIM_USER_MEMORY_H
#define QEVSIM_USER_MEMORY_H

#include <cstddef>
#include <cstdint>

namespace qevsim {

class UserMemory
{
public:
    virtual ~UserMemory() = default;
    virtual bool Read(uint64_t address, void *to, size_t length) = 0;
    virtual bool Write(uint64_t address, const void *from, size_t length) = 0;
};

// The memory of the calling process itself (the preload library's case).
class ProcessMemory : public UserMemory
{
public:
    bool Read(uint64_t address, void *to, size_t length) override;
    bool Write(uint64_t address, const void *from, size_t length) override;
};

}  // namespace qevsim

#endif
