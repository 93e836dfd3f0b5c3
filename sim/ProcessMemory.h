// The memory of the calling process as the preload library's driver
// reaches it.
#ifndef QEVSIM_PROCESS_MEMORY_H
#define QEVSIM_PROCESS_MEMORY_H

#include "UserMemory.h"

namespace qevsim {

// The memory of the calling process itself (the preload library's case),
// copied in place with faults caught: no system call per copy.
class ProcessMemory : public UserMemory
{
public:
    bool Read(uint64_t address, void *to, size_t length) override;
    bool Write(uint64_t address, const void *from, size_t length) override;
    bool ReadAll(const UserSpan *spans, size_t count) override;
    bool WriteAll(const UserSpan *spans, size_t count) override;
};

}  // namespace qevsim

#endif
