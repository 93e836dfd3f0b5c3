// The passthrough records ACTIVATE and LOCATE build for the requests they
// send themselves. The driver's timeout and the SGL offset never show in
// the simulator's trace, so each record is held here field by field: the
// request message, the reply buffer, the timeout and the SGL offset, and
// nothing else set, whatever the buffers held before.
#include "Activate.h"
#include "Locate.h"
#include "QevLib2.h"
#include "ctlrinfo.h"
#include "mpi2.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr QEVLIB2_HANDLE kAdapter = 0x01000007u;

struct Expected
{
    const char *name;
    U32 requestLength;
    U32 replyLength;
    U32 timeout;
    U32 sglOffset;
    std::vector<uint8_t> request;   // the request message's bytes
};

struct Built
{
    QEVLIB2_IOCTL_REQUEST ioctl;
    std::vector<uint8_t> request;
    const void *requestAddress;
    const void *replyAddress;
    std::vector<uint8_t> reply;
};

// Every buffer starts full of 0xA5, so a field the builder leaves alone
// shows.
template <typename Request, typename Reply, typename Fill>
Built Build(Fill fill)
{
    static CONTROLLER_INFO info;
    memset(&info, 0, sizeof info);
    info.QevLibAdapterInfo.Handle = kAdapter;
    static Request request;
    static Reply reply;
    Built built;
    memset(&built.ioctl, 0xA5, sizeof built.ioctl);
    memset(&request, 0xA5, sizeof request);
    memset(&reply, 0xA5, sizeof reply);
    fill(&info, &request, &reply, &built.ioctl);
    const uint8_t *r = reinterpret_cast<const uint8_t *>(&request);
    built.request.assign(r, r + sizeof request);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&reply);
    built.reply.assign(p, p + sizeof reply);
    built.requestAddress = &request;
    built.replyAddress = &reply;
    return built;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> prefix, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    size_t i = 0;
    for (int b : prefix)
    {
        bytes[i++] = static_cast<uint8_t>(b);
    }
    return bytes;
}

struct Case
{
    Expected expected;
    std::function<Built()> build;
};

std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << c.expected.name;
}

const Case kCases[] = {
    {{"ACTIVATE_VOLUME of volume 0x0143", 20, 44, 60, 20,
      // Action ACTIVATE_VOLUME, Function RAID_ACTION, VolDevHandle 0x0143;
      // the action data word and the SGE zero.
      Bytes({MPI2_RAID_ACTION_ACTIVATE_VOLUME, 0x00, 0x00, MPI2_FUNCTION_RAID_ACTION, 0x43, 0x01}, 32)},
     [] {
         return Build<MPI2_RAID_ACTION_REQUEST, MPI2_RAID_ACTION_REPLY>(
             [](CONTROLLER_INFO *info, MPI2_RAID_ACTION_REQUEST *request, MPI2_RAID_ACTION_REPLY *reply,
                QEVLIB2_IOCTL_REQUEST *ioctl) { PrepareActivateVolume(info, 0x0143, request, reply, ioctl); });
     }},
    {{"SEP write of enclosure 2, slot 5", 32, sizeof(MPI2_SEP_REPLY), 0, 0,
      // DevHandle 0, ChainOffset 0, Function SEP; Action WRITE_STATUS,
      // Flags enclosure/slot; SlotStatus 0x00020000; Slot 5; EnclosureHandle 2.
      [] {
          std::vector<uint8_t> b = Bytes({0x00, 0x00, 0x00, MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR,
                                          MPI2_SEP_REQ_ACTION_WRITE_STATUS, MPI2_SEP_REQ_FLAGS_ENCLOSURE_SLOT_ADDRESS},
                                         sizeof(MPI2_SEP_REQUEST));
          const U32 slotStatus = 0x00020000u;
          memcpy(&b[offsetof(MPI2_SEP_REQUEST, SlotStatus)], &slotStatus, 4);
          const U16 slot = 5, enclosure = 2;
          memcpy(&b[offsetof(MPI2_SEP_REQUEST, Slot)], &slot, 2);
          memcpy(&b[offsetof(MPI2_SEP_REQUEST, EnclosureHandle)], &enclosure, 2);
          return b;
      }()},
     [] {
         return Build<MPI2_SEP_REQUEST, MPI2_SEP_REPLY>(
             [](CONTROLLER_INFO *info, MPI2_SEP_REQUEST *request, MPI2_SEP_REPLY *reply, QEVLIB2_IOCTL_REQUEST *ioctl) {
                 PrepareSepRequest(info, MPI2_SEP_REQ_ACTION_WRITE_STATUS, 2, 5, 0x00020000u, request, reply, ioctl);
             });
     }},
};

class CommandRequest : public ::testing::TestWithParam<Case>
{
};

TEST_P(CommandRequest, RecordHoldsTheMessageReplyTimeoutAndSglOffsetAlone)
{
    const Expected &e = GetParam().expected;
    const Built b = GetParam().build();
    const QEVLIB2_IOCTL_REQUEST &r = b.ioctl;

    EXPECT_EQ(r.Size, sizeof(QEVLIB2_IOCTL_REQUEST));
    EXPECT_EQ(r.Handle, kAdapter);
    EXPECT_EQ(r.Command, QevLib2IoctlCommandMpiPassthrough);
    EXPECT_EQ(r.IocStatus.Size, 0u);
    EXPECT_EQ(r.IocStatus.Flags, 0u);
    EXPECT_EQ(r.IocStatus.IocStatus, 0u);
    EXPECT_EQ(r.IocStatus.IocLogInfo, 0u);
    EXPECT_EQ(r.RequestMessageLength, e.requestLength);
    EXPECT_EQ(r.PtrRequestMessage, b.requestAddress);
    EXPECT_EQ(r.RequestDataBufferLength, 0u);
    EXPECT_EQ(r.PtrRequestDataBuffer, nullptr);
    EXPECT_EQ(r.ReplyMessageLength, e.replyLength);
    EXPECT_EQ(r.PtrReplyMessage, b.replyAddress);
    EXPECT_EQ(r.ReplyDataBufferLength, 0u);
    EXPECT_EQ(r.PtrReplyDataBuffer, nullptr);
    EXPECT_EQ(r.RequestSenseBufferLength, 0u);
    EXPECT_EQ(r.PtrRequestSenseBuffer, nullptr);
    EXPECT_EQ(r.Parameters.MaxIoTimeout, e.timeout);
    EXPECT_EQ(r.SglOffset, e.sglOffset);

    EXPECT_EQ(b.request, e.request);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRequest, ::testing::ValuesIn(kCases));

// LOCATE reads the reply after the request: the builder clears it.
TEST(CommandRequestReply, SepReplyIsCleared)
{
    const Built b = kCases[1].build();
    EXPECT_EQ(b.reply, std::vector<uint8_t>(sizeof(MPI2_SEP_REPLY), 0));
}

}  // namespace
