/*
 * Carries one ioctl from its request code to its result: the caller's record is copied in, its
 * stated size checked, the answering object asked, and what it produced copied back. The two
 * fixed-size queries share RecordInPlace; an MPI command, whose record points at further buffers,
 * goes through MpiCommand, which reduces both layouts to one MpiCommandFields. The order of the
 * checks decides which errno a request with several mistakes gets. Trace text is appended step by
 * step, so a refused request still shows what was known before the refusal.
 */
#include "DriverModel.h"

#include "../Text.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace qevsim {

namespace {

// The largest request message the firmware takes (one request frame).
constexpr uint32_t kMaxMessageBytes = 128;

// The largest buffer the driver maps for one request.
constexpr uint32_t kMaxTransferBytes = 16u << 20;

std::string AdapterField(uint32_t number)
{
    return " adapter=" + std::to_string(number);
}

// Works for both layouts because their members share names; the offset and size come from the
// Record type, so later code need not ask which layout it was. recordAddress is only a placeholder
// here, as the record does not know where it lay; MpiCommand fills it in.
template <typename Record>
MpiCommandFields FieldsOf(const Record &r, bool wide)
{
    MpiCommandFields f;
    f.header = r.Header;
    f.timeout = r.Timeout;
    f.replyAddress = r.ReplyMessageAddress;
    f.replyDataAddress = r.ReplyDataAddress;
    f.requestDataAddress = r.RequestDataAddress;
    f.senseAddress = r.SenseAddress;
    f.replySize = r.ReplyMessageSize;
    f.replyDataSize = r.ReplyDataSize;
    f.requestDataSize = r.RequestDataSize;
    f.senseSize = r.SenseSize;
    f.sglOffsetWords = r.SglOffsetWords;
    f.messageOffset = offsetof(Record, MpiRequest);
    f.recordSize = sizeof(Record);
    f.wide = wide;
    f.recordAddress = 0;
    return f;
}

}  // namespace

// Compares whole strings, so another spelling of the same node, such as one with a doubled slash,
// does not match.
bool IsControlNodePath(const std::string &path)
{
    return path == DRIVER_NODE_QEV2CTL_WD || path == DRIVER_NODE_QEV2CTL || path == DRIVER_NODE_KUVRACTL ||
           path == DRIVER_NODE_QEV3CTL;
}

int DriverModel::Ioctl(const std::string &node, unsigned long request, uint64_t argument, UserMemory &memory,
                       std::string *trace)
{
    // The request code is 32 bits wide; anything above is not one of ours.
    if (request > 0xFFFFFFFFul)
    {
        if (trace)
        {
            *trace += " UNKNOWN request=" + Hex(request, 8);
        }
        return -ENOTTY;
    }
    // The cast loses nothing after the check above. Without that check, a known code with a bit
    // set above the low 32 would be taken for the code itself.
    switch (static_cast<uint32_t>(request))
    {
    case IOCTL_IOC_INFO:
        return IocInfo(node, argument, memory, trace);
    case IOCTL_BUS_TARGET_MAPPING:
        return Mapping(node, argument, memory, trace);
    case IOCTL_MPI_COMMAND32:
        return MpiCommand(node, false, argument, memory, trace);
    case IOCTL_MPI_COMMAND64:
        return MpiCommand(node, true, argument, memory, trace);
    default:
        if (trace)
        {
            *trace += " UNKNOWN request=" + Hex(static_cast<uint32_t>(request), 8);
        }
        return -ENOTTY;
    }
}

// A request whose record the driver reads whole, checks, hands to the
// answer in place and writes back: the trace gets the request's name, the
// adapter and the record's own `fields`.
template <typename Record, typename Fields, typename Answer>
int RecordInPlace(const char *name, uint64_t argument, UserMemory &memory, std::string *trace, Fields fields,
                  Answer answer)
{
    if (trace)
    {
        *trace += name;
    }
    Record record;
    if (!memory.Read(argument, &record, sizeof record))
    {
        return -EFAULT;
    }
    // Traced before the size check, so that a record refused for its size still shows its adapter.
    if (trace)
    {
        *trace += AdapterField(record.Header.AdapterNumber) + fields(record);
    }
    // The size must match exactly; a longer record is refused just as a shorter one is, before the
    // answer sees it.
    if (record.Header.RecordSize != sizeof record)
    {
        return -EINVAL;
    }
    const int answered = answer(&record);
    if (answered != 0)
    {
        // A negative answer goes out as the errno; a positive one, such as 1, becomes 0 and leaves
        // the caller's record as it was sent.
        return answered < 0 ? answered : 0;
    }
    if (!memory.Write(argument, &record, sizeof record))
    {
        return -EFAULT;
    }
    return 0;
}

int DriverModel::IocInfo(const std::string &node, uint64_t argument, UserMemory &memory, std::string *trace)
{
    return RecordInPlace<DRIVER_IOC_INFO>(
        " IOC_INFO", argument, memory, trace, [](const DRIVER_IOC_INFO &) { return std::string(); },
        [&](DRIVER_IOC_INFO *record) { return answers_.IocInfo(node, record, trace); });
}

int DriverModel::Mapping(const std::string &node, uint64_t argument, UserMemory &memory, std::string *trace)
{
    return RecordInPlace<DRIVER_BUS_TARGET_MAPPING>(
        " MAPPING", argument, memory, trace,
        [](const DRIVER_BUS_TARGET_MAPPING &map) {
            return " handle=" + Hex(map.DevHandle, 4) + " bus=" + Hex(map.Bus, 8) + " target=" + Hex(map.TargetId, 8);
        },
        [&](DRIVER_BUS_TARGET_MAPPING *record) { return answers_.Mapping(node, record, trace); });
}

int DriverModel::MpiCommand(const std::string &node, bool wide, uint64_t argument, UserMemory &memory,
                            std::string *trace)
{
    if (trace)
    {
        *trace += wide ? " MPI64" : " MPI32";
    }
    // The record and the largest message that can follow it come in one
    // copy where the caller's memory holds them both; otherwise the record
    // alone, and the message once its length is known, as before.
    constexpr size_t kMessageOffset32 = offsetof(DRIVER_MPI_COMMAND32, MpiRequest);
    constexpr size_t kMessageOffset64 = offsetof(DRIVER_MPI_COMMAND64, MpiRequest);
    // The record is later copied out of head by its full size, which can reach past the offset of
    // MpiRequest. These asserts keep that copy within the bytes the first read fills.
    static_assert(sizeof(DRIVER_MPI_COMMAND32) <= kMessageOffset32 + kMaxMessageBytes, "record in the first copy");
    static_assert(sizeof(DRIVER_MPI_COMMAND64) <= kMessageOffset64 + kMaxMessageBytes, "record in the first copy");
    uint8_t head[kMessageOffset64 + kMaxMessageBytes];
    size_t headLength = (wide ? kMessageOffset64 : kMessageOffset32) + kMaxMessageBytes;
    // False is not an error here: a record with a short message may lie near the end of the
    // caller's memory, where the longest message would not fit. The separate reads below then
    // decide whether the request fails.
    bool headRead = memory.ReadIfThere(argument, head, headLength);
    MpiCommandFields f;
    if (wide)
    {
        DRIVER_MPI_COMMAND64 record;
        if (headRead)
        {
            memcpy(&record, head, sizeof record);
        }
        else if (!memory.Read(argument, &record, sizeof record))
        {
            return -EFAULT;
        }
        f = FieldsOf(record, true);
    }
    else
    {
        DRIVER_MPI_COMMAND32 record;
        if (headRead)
        {
            memcpy(&record, head, sizeof record);
        }
        else if (!memory.Read(argument, &record, sizeof record))
        {
            return -EFAULT;
        }
        f = FieldsOf(record, false);
    }
    // The answer gets the caller's own address of the record, not that of the local copy.
    f.recordAddress = argument;
    if (trace)
    {
        *trace += AdapterField(f.header.AdapterNumber);
    }
    if (f.header.RecordSize != f.recordSize)
    {
        return -EINVAL;
    }
    if (!answers_.HasAdapter(node, f.header.AdapterNumber))
    {
        return -ENODEV;
    }
    // The field counts 4-byte words, so 32 words make the full 128 bytes. The check below tests
    // the words and not this product, which can wrap: 0x40000001 words would give 4 bytes.
    uint32_t messageLength = f.sglOffsetWords * 4;
    if (f.sglOffsetWords == 0 || f.sglOffsetWords > kMaxMessageBytes / 4)
    {
        return -EINVAL;
    }
    // Checked before the resize below, so a caller's length cannot make the driver allocate more
    // than 16 MiB for the outgoing data. Exactly 16 MiB still passes.
    if (f.replySize > kMaxTransferBytes || f.replyDataSize > kMaxTransferBytes ||
        f.requestDataSize > kMaxTransferBytes || f.senseSize > kMaxTransferBytes)
    {
        return -EINVAL;
    }
    // A buffer length without a buffer is the caller's fault.
    if ((f.replySize && !f.replyAddress) || (f.replyDataSize && !f.replyDataAddress) ||
        (f.requestDataSize && !f.requestDataAddress) || (f.senseSize && !f.senseAddress))
    {
        return -EFAULT;
    }
    MpiRequest request;
    request.message.resize(messageLength);
    request.dataOut.resize(f.requestDataSize);
    if (headRead)
    {
        // Stays inside head: the first copy took 128 bytes from the message offset on, and
        // messageLength is at most that.
        memcpy(request.message.data(), head + f.messageOffset, messageLength);
    }
    // When the message came with the first copy, its span has length 0 and only the data is
    // fetched; both cases then share one call.
    const UserSpan in[] = {{argument + f.messageOffset, request.message.data(), headRead ? 0 : messageLength},
                           {f.requestDataAddress, request.dataOut.data(), f.requestDataSize}};
    if (!memory.ReadAll(in, 2))
    {
        return -EFAULT;
    }
    // The answer learns here how much room the caller has for each buffer; the limits are enforced
    // again after it returns.
    request.dataInLength = f.replyDataSize;
    request.senseLength = f.senseSize;
    request.replyLength = f.replySize;
    request.timeout = f.timeout;

    MpiReply reply;
    // Starts at the largest size_t, so it cuts nothing unless the answer lowers it.
    size_t limit = static_cast<size_t>(-1);
    const int answered = answers_.Mpi(node, f, request, &reply, &limit, trace);
    // Any nonzero answer ends the command before the copies, so the caller's buffers stay
    // untouched even when the ioctl succeeds.
    if (answered != 0)
    {
        return answered < 0 ? answered : 0;
    }
    // The smallest of what was produced, what the caller has room for and the limit: 80 bytes
    // produced, 44 of room and a limit of 32 deliver 32. The limit applies to each buffer by
    // itself, not to their sum.
    size_t replyBytes = std::min<size_t>(std::min<size_t>(reply.reply.size(), f.replySize), limit);
    size_t dataBytes = std::min<size_t>(std::min<size_t>(reply.dataIn.size(), f.replyDataSize), limit);
    size_t senseBytes = std::min<size_t>(std::min<size_t>(reply.sense.size(), f.senseSize), limit);
    if (trace)
    {
        *trace += " reply=" + std::to_string(replyBytes) + " out=" + std::to_string(request.dataOut.size()) +
                  " in=" + std::to_string(dataBytes) + " sense=" + std::to_string(senseBytes);
    }
    const UserSpan out[] = {{f.replyAddress, reply.reply.data(), replyBytes},
                            {f.replyDataAddress, reply.dataIn.data(), dataBytes},
                            {f.senseAddress, reply.sense.data(), senseBytes}};
    // Reply, data and sense are written in this order; where the batch is made of single copies, a
    // failure at the data leaves the reply already delivered.
    if (!memory.WriteAll(out, 3))
    {
        return -EFAULT;
    }
    return 0;
}

}  // namespace qevsim
