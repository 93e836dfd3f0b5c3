// What the simulator's tests share: a model made from a few lines of JSON,
// the driver reached with crafted records in a fake user memory, and MPI
// requests built from the shared declarations.
#ifndef QEVSIM_TESTS_SIM_SUPPORT_H
#define QEVSIM_TESTS_SIM_SUPPORT_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CommandRecord.h"
#include "Driver.h"
#include "MessageFields.h"
#include "Model.h"
#include "ProcessMemory.h"
#include "StateJson.h"
#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_ioc.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"
#include "qev_ioctl.h"

namespace simtest {

// User memory made of buffers placed at chosen addresses, each address
// fitting in 32 bits so records of both layouts can name them.
class FakeMemory : public qevsim::UserMemory
{
public:
    // Places a buffer and returns its address.
    uint64_t Place(std::vector<uint8_t> *buffer)
    {
        uint64_t address = next_;
        next_ += 0x100000;
        buffers_[address] = buffer;
        return address;
    }

    // Forgets every buffer: they belong to one exchange only.
    void Clear() { buffers_.clear(); }

    bool Read(uint64_t address, void *to, size_t length) override
    {
        uint8_t *p = Find(address, length);
        if (!p)
        {
            return length == 0;
        }
        memcpy(to, p, length);
        return true;
    }

    bool Write(uint64_t address, const void *from, size_t length) override
    {
        uint8_t *p = Find(address, length);
        if (!p)
        {
            return length == 0;
        }
        memcpy(p, from, length);
        return true;
    }

private:
    uint8_t *Find(uint64_t address, size_t length)
    {
        for (auto &b : buffers_)
        {
            if (address >= b.first && address + length <= b.first + b.second->size() && length)
            {
                return b.second->data() + (address - b.first);
            }
        }
        return nullptr;
    }

    uint64_t next_ = 0x10000000;
    std::map<uint64_t, std::vector<uint8_t> *> buffers_;
};

inline qevsim::Model ModelOf(const std::string &json)
{
    qevsim::Model model;
    std::string error;
    EXPECT_TRUE(qevsim::ModelFromText(json, &model, &error)) << error;
    return model;
}

template <typename T>
std::vector<uint8_t> Bytes(const T &record)
{
    std::vector<uint8_t> b;
    qevsim::Append(&b, record);
    return b;
}

using qevsim::Zeroed;

// One MPI exchange's buffers and outcome.
struct Exchange
{
    int result = 0;
    int error = 0;
    std::vector<uint8_t> reply;
    std::vector<uint8_t> in;
    std::vector<uint8_t> sense;

    uint16_t IocStatus() const { return QEVSIM_PEEK(reply, MPI2_DEFAULT_REPLY, IOCStatus); }
};

struct MpiCall
{
    std::vector<uint8_t> message;
    std::vector<uint8_t> out;
    uint32_t replySize = 64;
    uint32_t inSize = 0;
    uint32_t senseSize = 0;
    bool wide = true;
    uint32_t adapter = 0;
    std::string node = DRIVER_NODE_QEV3CTL;
    bool nullReply = false;   // a length without a buffer
    bool nullIn = false;
};

// Drives a model's driver with records crafted in either layout.
class Rig
{
public:
    explicit Rig(const std::string &json) : model(ModelOf(json)), driver(model, nullptr) {}

    int Ioctl(const std::string &node, unsigned long request, std::vector<uint8_t> *record, int *error)
    {
        uint64_t address = memory.Place(record);
        int result = driver.Ioctl(node, request, address, memory, error);
        memory.Clear();
        return result;
    }

    Exchange Mpi(const MpiCall &call)
    {
        Exchange x;
        x.reply.assign(call.replySize, 0xEE);
        x.in.assign(call.inSize, 0xEE);
        x.sense.assign(call.senseSize, 0xEE);
        std::vector<uint8_t> out = call.out;
        qevsim::CommandBuffers buffers;
        buffers.reply = call.replySize && !call.nullReply ? memory.Place(&x.reply) : 0;
        buffers.replyData = call.inSize && !call.nullIn ? memory.Place(&x.in) : 0;
        buffers.requestData = out.empty() ? 0 : memory.Place(&out);
        buffers.sense = call.senseSize ? memory.Place(&x.sense) : 0;
        buffers.replySize = call.replySize;
        buffers.replyDataSize = call.inSize;
        buffers.requestDataSize = static_cast<U32>(out.size());
        buffers.senseSize = call.senseSize;
        std::vector<uint8_t> record =
            call.wide ? qevsim::CommandRecord<DRIVER_MPI_COMMAND64>(call.adapter, buffers, call.message)
                      : qevsim::CommandRecord<DRIVER_MPI_COMMAND32>(call.adapter, buffers, call.message);
        unsigned long code = call.wide ? IOCTL_MPI_COMMAND64 : IOCTL_MPI_COMMAND32;
        x.result = Ioctl(call.node, code, &record, &x.error);
        return x;
    }

    qevsim::Model model;
    qevsim::Driver driver;
    FakeMemory memory;
};

inline std::vector<uint8_t> ConfigMessage(U8 action, U8 type, U8 number, U8 extType, U32 address,
                                          const std::vector<uint8_t> &headerReply = {})
{
    auto m = Zeroed<MPI2_CONFIG_REQUEST>();
    m.Action = action;
    m.Function = MPI2_FUNCTION_CONFIG;
    m.ExtPageType = extType;
    m.Header.PageNumber = number;
    m.Header.PageType = type;
    m.PageAddress = address;
    if (headerReply.size() >= sizeof(MPI2_CONFIG_REPLY))
    {
        auto h = qevsim::RecordOf<MPI2_CONFIG_REPLY>(headerReply);
        m.Header = h.Header;
        m.ExtPageLength = h.ExtPageLength;
    }
    std::vector<uint8_t> b = Bytes(m);
    b.resize(MPI2_CONFIG_REQUEST_MSG_LENGTH);
    return b;
}

// A SCSI IO request reading up to `length` bytes, with room for 252 bytes
// of sense data.
inline std::vector<uint8_t> ScsiMessage(U8 function, uint16_t handle, const std::vector<uint8_t> &cdb,
                                        uint32_t length)
{
    auto m = Zeroed<MPI2_SCSI_IO_REQUEST>();
    m.DevHandle = handle;
    m.Function = function;
    m.SenseBufferLength = 252;
    m.SGLOffset0 = MPI2_SCSI_IO_SGL_OFFSET_WORDS;
    m.DataLength = length;
    m.IoFlags = static_cast<U16>(cdb.size());
    m.Control = MPI2_SCSIIO_CONTROL_READ;
    memcpy(m.CDB, cdb.data(), cdb.size());
    std::vector<uint8_t> b = Bytes(m);
    b.resize(MPI2_SCSI_IO_REQUEST_MSG_LENGTH);
    return b;
}

inline std::vector<uint8_t> RaidActionMessage(U8 action, U16 volume, U8 physDisk, U32 word)
{
    auto m = Zeroed<MPI2_RAID_ACTION_REQUEST>();
    m.Action = action;
    m.Function = MPI2_FUNCTION_RAID_ACTION;
    m.VolDevHandle = volume;
    m.PhysDiskNum = physDisk;
    m.ActionDataWord.Word = word;
    std::vector<uint8_t> b = Bytes(m);
    b.resize(MPI2_RAID_ACTION_REQUEST_MSG_LENGTH);
    return b;
}

// An enclosure processor request for a slot named by enclosure and slot.
inline std::vector<uint8_t> SepMessage(U8 action, uint16_t enclosure, uint16_t slot, uint32_t slotStatus = 0)
{
    auto m = Zeroed<MPI2_SEP_REQUEST>();
    m.Function = MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR;
    m.Action = action;
    m.Flags = MPI2_SEP_REQ_FLAGS_ENCLOSURE_SLOT_ADDRESS;
    m.EnclosureHandle = enclosure;
    m.Slot = slot;
    m.SlotStatus = slotStatus;
    return Bytes(m);
}

// The page length a header reply announces, in bytes.
inline size_t PageLength(const std::vector<uint8_t> &headerReply)
{
    auto h = qevsim::RecordOf<MPI2_CONFIG_REPLY>(headerReply);
    return h.Header.PageType == MPI2_CONFIG_PAGETYPE_EXTENDED ? 4u * h.ExtPageLength : 4u * h.Header.PageLength;
}

// A read as the library does it: the header step, then the page step with
// a buffer of the announced length (or `inSize` when given).
struct PageRead
{
    uint16_t headerStatus = 0;
    uint16_t status = 0;
    std::vector<uint8_t> page;
};

inline PageRead ReadPage(Rig &rig, U8 type, U8 number, U8 extType, U32 address,
                         U8 action = MPI2_CONFIG_ACTION_PAGE_READ_CURRENT, uint32_t inSize = 0)
{
    PageRead r;
    MpiCall header;
    header.message = ConfigMessage(MPI2_CONFIG_ACTION_PAGE_HEADER, type, number, extType, address);
    header.replySize = sizeof(MPI2_CONFIG_REPLY);
    Exchange h = rig.Mpi(header);
    EXPECT_EQ(h.result, 0);
    r.headerStatus = h.IocStatus();
    r.status = r.headerStatus;
    if (r.headerStatus != 0)
    {
        return r;
    }
    MpiCall page;
    page.message = ConfigMessage(action, type, number, extType, address, h.reply);
    page.replySize = sizeof(MPI2_CONFIG_REPLY);
    page.inSize = inSize ? inSize : static_cast<uint32_t>(PageLength(h.reply));
    Exchange p = rig.Mpi(page);
    EXPECT_EQ(p.result, 0);
    r.status = p.IocStatus();
    r.page = p.in;
    return r;
}

}  // namespace simtest

#endif
