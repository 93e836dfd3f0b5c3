/*
 * Builds the batch copies out of single ones and implements those for the process's own memory;
 * DirectMemory inherits the batch loops, which call back into its Read and Write.
 */
#include "UserMemory.h"

#include <cstring>

namespace qevsim {

bool UserMemory::ReadAll(const UserSpan *spans, size_t count)
{
    for (size_t i = 0; i < count; i++)
    {
        // Spans before the failing one stay copied, and a count of 0 succeeds.
        if (!Read(spans[i].address, spans[i].buffer, spans[i].length))
        {
            return false;
        }
    }
    return true;
}

bool UserMemory::WriteAll(const UserSpan *spans, size_t count)
{
    for (size_t i = 0; i < count; i++)
    {
        if (!Write(spans[i].address, spans[i].buffer, spans[i].length))
        {
            return false;
        }
    }
    return true;
}

bool DirectMemory::Read(uint64_t address, void *to, size_t length)
{
    // Tested before the address, so an unused buffer, null with length 0, passes.
    if (length == 0)
    {
        return true;
    }
    if (address == 0)
    {
        return false;
    }
    memcpy(to, reinterpret_cast<const void *>(static_cast<uintptr_t>(address)), length);
    return true;
}

bool DirectMemory::Write(uint64_t address, const void *from, size_t length)
{
    if (length == 0)
    {
        return true;
    }
    if (address == 0)
    {
        return false;
    }
    memcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(address)), from, length);
    return true;
}

}  // namespace qevsim
