#include "UserMemory.h"

#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace qevsim {

namespace {

// The process's own memory through process_vm_readv/writev, which report a
// bad address as EFAULT instead of crashing. Where those calls are not
// allowed, plain copies are the fallback.
enum class Access { Unknown, Checked, Plain };
Access gAccess = Access::Unknown;

bool Copy(bool toUser, uint64_t address, void *buffer, size_t length)
{
    if (length == 0)
    {
        return true;
    }
    if (address == 0 || address > UINTPTR_MAX || length > UINTPTR_MAX - address)
    {
        return false;
    }
    void *user = reinterpret_cast<void *>(static_cast<uintptr_t>(address));
    if (gAccess != Access::Plain)
    {
        struct iovec local = {buffer, length};
        struct iovec remote = {user, length};
        ssize_t n = toUser ? process_vm_writev(getpid(), &local, 1, &remote, 1, 0)
                           : process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (n == static_cast<ssize_t>(length))
        {
            gAccess = Access::Checked;
            return true;
        }
        if (n >= 0 || errno == EFAULT)
        {
            return false;
        }
        if (gAccess == Access::Checked)
        {
            return false;
        }
        gAccess = Access::Plain;
    }
    if (toUser)
    {
        memcpy(user, buffer, length);
    }
    else
    {
        memcpy(buffer, user, length);
    }
    return true;
}

}  // namespace

bool ProcessMemory::Read(uint64_t address, void *to, size_t length)
{
    return Copy(false, address, to, length);
}

bool ProcessMemory::Write(uint64_t address, const void *from, size_t length)
{
    return Copy(true, address, const_cast<void *>(from), length);
}

}  // namespace qevsim
