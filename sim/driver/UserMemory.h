// The caller's memory as the driver reaches it: copies that fail with
// EFAULT on an address the caller cannot read or write, as a driver's
// copies from and to user space do.
#ifndef QEVSIM_USER_MEMORY_H
#define QEVSIM_USER_MEMORY_H

#include <cstddef>
#include <cstdint>

namespace qevsim {

// One buffer of a batch: the caller's address, ours, and the length.
struct UserSpan
{
    uint64_t address;
    void *buffer;
    size_t length;
};

class UserMemory
{
public:
    virtual ~UserMemory() = default;
    virtual bool Read(uint64_t address, void *to, size_t length) = 0;
    virtual bool Write(uint64_t address, const void *from, size_t length) = 0;

    // A copy of a span that may run past what the caller gave (the record
    // and the longest message that can follow it, say): false, harmlessly,
    // where it does not all lie in the caller's memory, or where the
    // memory cannot tell.
    virtual bool ReadIfThere(uint64_t address, void *to, size_t length) { return Read(address, to, length); }

    // Several copies in order, stopping at the first that fails, as that
    // many single copies do; an implementation may make them at once.
    virtual bool ReadAll(const UserSpan *spans, size_t count);
    virtual bool WriteAll(const UserSpan *spans, size_t count);
};

// The memory of the calling process itself, copied as it is, for a
// stand-in of the driver inside the program under test (the fuzz targets,
// the library's unit tests): a null address fails, any other is taken to
// be the caller's.
class DirectMemory : public UserMemory
{
public:
    bool Read(uint64_t address, void *to, size_t length) override;
    bool Write(uint64_t address, const void *from, size_t length) override;
    // It cannot tell how far the caller's buffer goes.
    bool ReadIfThere(uint64_t, void *, size_t) override { return false; }
};

}  // namespace qevsim

#endif
