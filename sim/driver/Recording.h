// What a capture of a run records of a request, written once for the
// recording library (capture/) and the simulator's replay: bytes as
// hexadecimal, and a message with the caller's addresses taken out.
#ifndef QEVSIM_RECORDING_H
#define QEVSIM_RECORDING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mpi2.h"
#include "mpi2_init.h"

namespace qevsim {

inline std::string RecordedHex(const uint8_t *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(2 * n, '0');
    for (size_t i = 0; i < n; i++)
    {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

inline std::string RecordedHex(const std::vector<uint8_t> &bytes)
{
    return RecordedHex(bytes.data(), bytes.size());
}

// The message as recorded: a SCSI IO request's sense buffer address is the
// caller's memory, which the driver replaces by its own (the sense reaches
// the caller through the driver record); recorded as 0, so that runs of
// another layout or another address space record alike.
inline std::vector<uint8_t> RecordedMessage(std::vector<uint8_t> message)
{
    constexpr size_t kAt = offsetof(MPI2_SCSI_IO_REQUEST, SenseBufferLowAddress);
    constexpr size_t kFunction = offsetof(MPI2_SCSI_IO_REQUEST, Function);
    if (message.size() >= kAt + 4 && (message[kFunction] == MPI2_FUNCTION_SCSI_IO_REQUEST ||
                                      message[kFunction] == MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH))
    {
        memset(&message[kAt], 0, 4);
    }
    return message;
}

}  // namespace qevsim

#endif
