// The MPI command record a program hands the driver, in either layout: the
// fixed part naming the program's buffers, then the request message. The
// test client and the tests' in-process rig both send it. Header only: the
// client uses it without the simulator's library.
#ifndef QEVSIM_COMMAND_RECORD_H
#define QEVSIM_COMMAND_RECORD_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qev_ioctl.h"

namespace qevsim {

// The buffers' addresses in the program (0 for none) and their lengths.
struct CommandBuffers
{
    uint64_t reply = 0;
    uint64_t replyData = 0;
    uint64_t requestData = 0;
    uint64_t sense = 0;
    uint32_t replySize = 0;
    uint32_t replyDataSize = 0;
    uint32_t requestDataSize = 0;
    uint32_t senseSize = 0;
};

// Command is DRIVER_MPI_COMMAND32 or DRIVER_MPI_COMMAND64; the addresses
// are cut to the width of its address fields.
template <typename Command>
std::vector<uint8_t> CommandRecord(uint32_t adapter, const CommandBuffers &b, const std::vector<uint8_t> &message)
{
    Command r;
    memset(&r, 0, sizeof r);
    using Address = decltype(r.ReplyMessageAddress);
    r.Header.AdapterNumber = adapter;
    r.Header.RecordSize = sizeof r;
    r.Timeout = 10;
    r.ReplyMessageAddress = static_cast<Address>(b.reply);
    r.ReplyDataAddress = static_cast<Address>(b.replyData);
    r.RequestDataAddress = static_cast<Address>(b.requestData);
    r.SenseAddress = static_cast<Address>(b.sense);
    r.ReplyMessageSize = b.replySize;
    r.ReplyDataSize = b.replyDataSize;
    r.RequestDataSize = b.requestDataSize;
    r.SenseSize = b.senseSize;
    r.SglOffsetWords = static_cast<U32>(message.size() / 4);
    size_t offset = offsetof(Command, MpiRequest);
    std::vector<uint8_t> record(message.size() + sizeof r, 0);
    memcpy(record.data(), &r, offset);
    if (!message.empty())
    {
        memcpy(record.data() + offset, message.data(), message.size());
    }
    return record;
}

}  // namespace qevsim

#endif
