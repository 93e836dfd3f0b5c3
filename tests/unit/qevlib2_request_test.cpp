/*
 * The library's request layer against a driver stand-in: the transport
 * (driver records, IOC status capture), configuration pages, RAID action
 * addressing, SCSI and SATA passthrough with the identity reads built on
 * them.
 *
 * The adapter's control node is a stand-in node (a temporary file) of the
 * shared library entries (tests/support), so the library's own open and
 * close run as they do on a host. A request on that file reaches, through
 * the tree's one ioctl shim, the driver model the simulator uses too
 * (sim/driver: the driver's records in both layouts and its refusals),
 * answered by the responder the test installs (it sees the decoded driver
 * record, the MPI message and the buffers, and gives the reply, data and
 * sense the driver copies within the sizes the record gives); every other
 * ioctl goes to the C library.
 */
#include "QevLib2Config.h"
#include "QevLib2Internal.h"
#include "QevLib2RaidAction.h"
#include "QevLib2Scsi.h"
#include "QevLib2Transport.h"
#include "DriverModel.h"
#include "IoctlShim.h"
#include "LibraryEntries.h"

#include "mpi2.h"
#include "mpi2_cnfg.h"
#include "mpi2_init.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

/* One request as the driver stand-in saw it. */
struct DriverRequest
{
    // Code, AdapterNumber and RecordSize are filled for all three request kinds. The fields from
    // Timeout down to DataOutCopy belong to MPI commands alone and keep their zero defaults in an
    // adapter-information or mapping request.
    U32 Code = 0;
    U32 AdapterNumber = 0;
    U32 RecordSize = 0;
    U32 Timeout = 0;
    U32 SglOffsetWords = 0;
    // A copy, so a test can inspect the message after the library has released its own record.
    std::vector<U8> Message;
    // Reply, DataIn, DataOut and Sense hold the addresses found in the driver record. The tests
    // compare them with the caller's buffers to see that the right address was passed on; they are
    // not meant to be read through, since the log can outlive the buffers.
    PU8 Reply = nullptr;
    U32 ReplySize = 0;
    PU8 DataIn = nullptr;
    U32 DataInSize = 0;
    PU8 DataOut = nullptr;
    U32 DataOutSize = 0;
    PU8 Sense = nullptr;
    U32 SenseSize = 0;
    // The outgoing bytes as the driver model gathered them at the time of the request. They stay
    // valid when the caller's buffer is reused or gone.
    std::vector<U8> DataOutCopy;
    // Both question and answer: it arrives as the library's record, the responder edits it in
    // place, and the edit goes back to the library only when the responder returns 0.
    DRIVER_BUS_TARGET_MAPPING Mapping{};
    std::vector<U8> TrailingBytes;  /* the record's bytes after the message */
    /* The answer: what the driver copies to the reply, data and sense
     * buffers (no more than each holds). */
    std::vector<U8> ReplyOut;
    // May be longer than the caller's buffer. ConfigFirmware, for example, offers 1024 bytes for a
    // 60-byte page and relies on the copy being cut to DataInSize.
    std::vector<U8> DataInOut;
    std::vector<U8> SenseOut;
};

/* Answers one request: fills the reply and data, returns the ioctl result. */
using Responder = std::function<int(DriverRequest &)>;

// StandInIoctl gets no context argument, so it reaches the node, the responder and the log through
// these globals. One test at a time owns them: SetUp clears the log and the responder before the
// library entries are made.
STAND_IN_NODE gNode;
// While this is empty a request on the node is still logged but fails with EIO, so a test must
// install a responder before it expects an answer.
Responder gResponder;
// An entry is added after the responder has run, so it also holds the answer. Tests keep
// references into this vector; a later request or a clear() invalidates them, so finish with a
// reference before sending again.
std::vector<DriverRequest> gRequests;

/* A responder's result as the driver's: 0, or a failure (EIO). */
int DriverResult(int Result)
{
    // Failures travel as negative errno values up to StandInIoctl, which turns them into errno and
    // -1. A responder's -1 thus reaches the library as ioctl() == -1 with errno EIO.
    return Result == 0 ? 0 : -EIO;
}

/* The driver's requests, as the stand-in answers them: each one recorded,
 * then handed to the test's responder. */
class ScriptedAnswers : public qevsim::DriverAnswers
{
public:
    // Only the header of the record is read and nothing is written into it, so a successful answer
    // leaves the information fields as the library sent them.
    int IocInfo(const std::string &, DRIVER_IOC_INFO *Record, std::string *) override
    {
        DriverRequest request = Header(IOCTL_IOC_INFO, Record->Header);
        const int result = gResponder ? gResponder(request) : -1;
        gRequests.push_back(request);
        return DriverResult(result);
    }

    // The whole record is handed to the responder, because which half of the mapping is unknown
    // can be told only from its values.
    int Mapping(const std::string &, DRIVER_BUS_TARGET_MAPPING *Record, std::string *) override
    {
        DriverRequest request = Header(IOCTL_BUS_TARGET_MAPPING, Record->Header);
        request.Mapping = *Record;
        const int result = gResponder ? gResponder(request) : -1;
        // The library's record changes only on success. A responder may therefore edit the mapping
        // and still return -1 to check that a failed query leaks nothing to the caller.
        if (result == 0)
            *Record = request.Mapping;
        gRequests.push_back(request);
        return DriverResult(result);
    }

    // Accepts any adapter number, so a wrong one is not refused here. It has to be caught by
    // comparing the logged AdapterNumber with kAdapterNumber.
    bool HasAdapter(const std::string &, uint32_t) override
    {
        return true;
    }

    // Unpacks the decoded command into a DriverRequest, lets the responder fill the answer
    // vectors, and passes those to the driver model, which does the copying into the caller's
    // buffers. The responder itself does not touch caller memory.
    int Mpi(const std::string &, const qevsim::MpiCommandFields &Fields, const qevsim::MpiRequest &Message,
            qevsim::MpiReply *Reply, size_t *, std::string *) override
    {
        // The record layout decides the code: a wide record is logged as the 64-bit command, any
        // other as the 32-bit one.
        DriverRequest request = Header(Fields.wide ? IOCTL_MPI_COMMAND64 : IOCTL_MPI_COMMAND32, Fields.header);
        request.Timeout = Fields.timeout;
        request.SglOffsetWords = Fields.sglOffsetWords;
        request.Message = Message.message;
        /* The record is this process's own: its bytes after the message,
         * up to its size. */
        const PU8 record = (PU8)(uintptr_t)Fields.recordAddress;
        // Both ends are shifted by the message size, so the number of bytes taken is recordSize -
        // messageOffset whatever the message length. The record must really extend recordSize plus
        // the message size from its address, or this reads past it.
        request.TrailingBytes.assign(record + Fields.messageOffset + Message.message.size(),
                                     record + Fields.recordSize + Message.message.size());
        request.Reply = (PU8)(uintptr_t)Fields.replyAddress;
        request.ReplySize = Fields.replySize;
        request.DataIn = (PU8)(uintptr_t)Fields.replyDataAddress;
        request.DataInSize = Fields.replyDataSize;
        request.DataOut = (PU8)(uintptr_t)Fields.requestDataAddress;
        request.DataOutSize = Fields.requestDataSize;
        request.Sense = (PU8)(uintptr_t)Fields.senseAddress;
        request.SenseSize = Fields.senseSize;
        request.DataOutCopy = Message.dataOut;
        const int result = gResponder ? gResponder(request) : -1;
        // Handed over even when the responder failed. The failing responder in the transport test
        // writes a reply on purpose, to show that the library captures nothing from it.
        Reply->reply = request.ReplyOut;
        Reply->dataIn = request.DataInOut;
        Reply->sense = request.SenseOut;
        gRequests.push_back(request);
        return DriverResult(result);
    }

private:
    // Fills what all request kinds share; the callers add their own fields to the returned value.
    static DriverRequest Header(U32 Code, const DRIVER_IOCTL_HEADER &Header)
    {
        DriverRequest request;
        request.Code = Code;
        request.AdapterNumber = Header.AdapterNumber;
        request.RecordSize = Header.RecordSize;
        return request;
    }
};

// Keep this order: gDriver is constructed from gAnswers, and globals of one file are constructed
// from top to bottom and destroyed in reverse, so gAnswers exists for as long as gDriver does.
ScriptedAnswers gAnswers;
qevsim::DriverModel gDriver(gAnswers);
qevsim::DirectMemory gMemory;

/* Writes a reply of the given bytes, no more than the record allows; its
 * length word says how long it is, as the firmware's does. */
void WriteReply(DriverRequest &Request, const void *PtrReply, size_t Length)
{
    std::vector<U8> reply((const U8 *)PtrReply, (const U8 *)PtrReply + Length);
    // Byte 2 is filled only when the test left it zero, so a test can state a length of its own. A
    // 64-byte reply gets 16, counted in 32-bit words. The size check keeps a reply of two bytes or
    // fewer from being indexed.
    if (reply.size() > 2 && reply[2] == 0)
        reply[2] = (U8)(reply.size() / 4);
    Request.ReplyOut = reply;
}

// Replaces any data set earlier for this request and does not append to it. The size is not
// checked here, as the driver model limits the copy.
void WriteDataIn(DriverRequest &Request, const std::vector<U8> &Data)
{
    Request.DataInOut = Data;
}

/* A default reply of the message's function with the given IOC status. */
void ReplyWithStatus(DriverRequest &Request, U16 IocStatus, U32 IocLogInfo = 0)
{
    // Longer than most reply buffers in these tests, which then receive only its beginning. The
    // status in bytes 14-15 and the log info in bytes 16-19 still fit the smallest one used with
    // it, 24 bytes.
    U8 reply[64] = {};
    // Echoes the function code from byte 3 of the request, as a default reply does. A message too
    // short to have one gets 0.
    reply[3] = Request.Message.size() > 3 ? Request.Message[3] : 0;
    memcpy(&reply[14], &IocStatus, 2);
    memcpy(&reply[16], &IocLogInfo, 4);
    WriteReply(Request, reply, sizeof(reply));
}

// Copies in host order, which matches the little-endian message on a little-endian host. memcpy
// avoids an unaligned access. at() checks only the first byte, so Offset + 1 must lie inside the
// message too.
U16 MessageU16(const DriverRequest &Request, size_t Offset)
{
    U16 value;
    memcpy(&value, &Request.Message.at(Offset), 2);
    return value;
}

// As MessageU16, with four bytes: Offset + 3 must lie inside the message. An offset beyond the end
// throws and fails the test instead of reading stray memory.
U32 MessageU32(const DriverRequest &Request, size_t Offset)
{
    U32 value;
    memcpy(&value, &Request.Message.at(Offset), 4);
    return value;
}

/* Requests on the stand-in node go to the stand-in; the shim sends every
 * other on to the system's own ioctl. */
int StandInIoctl(int Descriptor, unsigned long Request, void *Argument, bool *Claimed)
{
    *Claimed = IsStandInNode(&gNode, Descriptor);
    if (!*Claimed)
        return 0;
    // The argument travels as a 64-bit address together with gMemory, because the driver model
    // also serves callers whose memory is not this process's own; here the address can be used
    // directly.
    const int result = gDriver.Ioctl(gNode.Path, Request, (uint64_t)(uintptr_t)Argument, gMemory, nullptr);
    // The model reports a failure as a negative errno value, while ioctl() returns -1 and sets
    // errno. The library sees the second form, as it would from the system call.
    if (result < 0)
    {
        errno = -result;
        return -1;
    }
    return 0;
}

// Registered with the library in SetUp and expected back in the driver records. A value other than
// 0 keeps a forgotten adapter number from passing as the right one.
const U32 kAdapterNumber = 5;
// The tests compare these values with the handles and numbers found in the sent messages, so they
// must agree with what AddLibraryEntries gives the entries it creates.
const U16 kDeviceDevHandle = FIXTURE_DEVICE_DEV_HANDLE;
const U8 kDeviceLun = 0;
const U16 kVolumeDevHandle = FIXTURE_VOLUME_DEV_HANDLE;
const U16 kMemberDevHandle = FIXTURE_MEMBER_DEV_HANDLE;
const U8 kMemberPhysDiskNum = FIXTURE_MEMBER_PHYS_DISK_NUM;
const U16 kSpareDevHandle = FIXTURE_SPARE_DEV_HANDLE;
const U8 kSparePhysDiskNum = FIXTURE_SPARE_PHYS_DISK_NUM;

// Gives each test an initialised library with one adapter and four objects below it: a device, a
// volume, a member disk and a hot spare. The test installs a responder, calls the library, then
// checks the returned values and gRequests.
class RequestLayer : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come first, since gPtrLibraryExtension is read on the next line and everything
        // after that works on it.
        ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2Init());
        Ext = gPtrLibraryExtension;

        ASSERT_TRUE(MakeStandInNode(&gNode));
        NodePath = gNode.Path;
        gRequests.clear();
        gResponder = nullptr;
        // Installed once the node exists and before the entries are added, so a request on the
        // node cannot slip through to the system. The log is not cleared after AddLibraryEntries,
        // and the exact request counts in the tests depend on that call sending nothing.
        qevsim::SetIoctlHandler(&StandInIoctl);

        LIBRARY_ENTRIES entries;
        ASSERT_EQ(ZAM_STATUS_SUCCESS, AddLibraryEntries(Ext, kAdapterNumber, &gNode, &entries));
        Adapter = entries.Adapter;
        Device = entries.Device;
        Volume = entries.Volume;
        Member = entries.Member;
        HotSpare = entries.HotSpare;
    }

    // Undoes SetUp from the inside out: the entries go while the node and the handler still exist,
    // and the handler goes before the node does. The check is an EXPECT, so the rest of the
    // cleanup also runs when removing the entries fails.
    void TearDown() override
    {
        EXPECT_EQ(ZAM_STATUS_SUCCESS, RemoveLibraryEntries(Ext));
        gResponder = nullptr;
        qevsim::SetIoctlHandler(nullptr);
        RemoveStandInNode(&gNode);
    }

    /* A passthrough record as the library's own requests fill it. */
    QEVLIB2_IOCTL_REQUEST MakeRequest(PVOID PtrMessage, U32 MessageLength, PVOID PtrReply,
                                      U32 ReplyLength)
    {
        // Clearing the record means no data or sense buffers and a MaxIoTimeout of 0, which
        // selects the default timeout. Tests then set just the fields they are about. The record
        // holds plain pointers, so the message and reply must outlive the request.
        QEVLIB2_IOCTL_REQUEST request;
        memset(&request, 0, sizeof(request));
        request.Size = (U32)sizeof(request);
        request.Handle = Adapter;
        request.Command = QevLib2IoctlCommandMpiPassthrough;
        request.RequestMessageLength = MessageLength;
        request.PtrRequestMessage = PtrMessage;
        request.ReplyMessageLength = ReplyLength;
        request.PtrReplyMessage = PtrReply;
        return request;
    }

    PTR_LIBRARY_EXTENSION Ext = NULL;
    // The node's path, kept for the test that deletes the node to make the library's open fail.
    std::string NodePath;
    // Members and not constants because most library calls take the address of a handle.
    QEVLIB2_HANDLE Adapter = 0;
    QEVLIB2_HANDLE Device = 0;
    QEVLIB2_HANDLE Volume = 0;
    QEVLIB2_HANDLE Member = 0;
    QEVLIB2_HANDLE HotSpare = 0;
};

/* ------------------------------------------------------------------------
 * Transport
 */

TEST_F(RequestLayer, MpiCommandRecordCarriesMessageBuffersAndDefaults)
{
    U8 message[12] = {};
    message[3] = MPI2_FUNCTION_IOC_FACTS;
    // A non-zero byte after the function code, so that the later comparison notices a message
    // copied only in part.
    message[8] = 0xA5;
    U8 reply[68];
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0); return 0; };

    QEVLIB2_IOCTL_REQUEST request = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    ASSERT_EQ(ZAM_STATUS_SUCCESS, StartIoctlRequest(Ext, &request));

    ASSERT_EQ(1u, gRequests.size());
    const DriverRequest &sent = gRequests[0];
    EXPECT_EQ(IOCTL_MPI_COMMAND, sent.Code);
    EXPECT_EQ(kAdapterNumber, sent.AdapterNumber);
    EXPECT_EQ(sizeof(DRIVER_MPI_COMMAND), sent.RecordSize);
    // The default used when MaxIoTimeout is 0.
    EXPECT_EQ(10u, sent.Timeout);
    // The scatter-gather list starts where the message ends: 12 bytes / 4 = 3 words.
    EXPECT_EQ(3u, sent.SglOffsetWords);
    EXPECT_EQ(std::vector<U8>(message, message + sizeof(message)), sent.Message);
    // The record keeps four zero bytes after the message; their number does not depend on the
    // message length.
    EXPECT_EQ(std::vector<U8>(4, 0), sent.TrailingBytes);
    // The driver is given the caller's own reply buffer, not an intermediate one.
    EXPECT_EQ(reply, sent.Reply);
    EXPECT_EQ(sizeof(reply), sent.ReplySize);
    EXPECT_EQ(nullptr, sent.DataIn);
    EXPECT_EQ(0u, sent.DataInSize);
    EXPECT_EQ(nullptr, sent.DataOut);
    EXPECT_EQ(0u, sent.DataOutSize);
    EXPECT_EQ(nullptr, sent.Sense);
    EXPECT_EQ(0u, sent.SenseSize);
}

TEST_F(RequestLayer, MpiCommandRecordCarriesEachGivenBufferAndTimeout)
{
    // 20 bytes, so the expected scatter-gather offset is 5 words and differs from the 3 of the
    // previous test.
    U8 message[20] = {};
    U8 reply[24];
    U8 dataOut[16] = {1, 2, 3};
    U8 dataIn[40];
    U8 sense[18];
    // All buffers have different sizes and addresses, so two of them swapped in the record would
    // show up in the checks below.
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0); return 0; };

    QEVLIB2_IOCTL_REQUEST request = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    request.RequestDataBufferLength = sizeof(dataOut);
    request.PtrRequestDataBuffer = dataOut;
    request.ReplyDataBufferLength = sizeof(dataIn);
    request.PtrReplyDataBuffer = dataIn;
    request.RequestSenseBufferLength = sizeof(sense);
    request.PtrRequestSenseBuffer = sense;
    request.Parameters.MaxIoTimeout = 30;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, StartIoctlRequest(Ext, &request));

    const DriverRequest &sent = gRequests.at(0);
    EXPECT_EQ(30u, sent.Timeout);
    EXPECT_EQ(5u, sent.SglOffsetWords);
    EXPECT_EQ(dataOut, sent.DataOut);
    EXPECT_EQ(sizeof(dataOut), sent.DataOutSize);
    EXPECT_EQ(dataIn, sent.DataIn);
    EXPECT_EQ(sizeof(dataIn), sent.DataInSize);
    EXPECT_EQ(sense, sent.Sense);
    EXPECT_EQ(sizeof(sense), sent.SenseSize);
}

// The first part of a row is the firmware's reply and the size of the caller's buffer; the last
// three fields are what the library should record from it.
struct CaptureCase
{
    const char *Name;
    U16 ReplyIocStatus;
    U32 ReplyLogInfo;
    U32 ReplyLength;
    U32 Flags;
    U16 IocStatus;
    U32 IocLogInfo;
};

TEST_F(RequestLayer, IocStatusIsCapturedByTheReplysFlags)
{
    // The top bit of the status says that log info is present. 0x8022 is therefore stored as
    // 0x0022 with flags 3 and the log info, while 0x0022 gives flags 1 and log info 0. Success
    // records nothing. In the last row a 16-byte buffer ends before the log info at bytes 16-19,
    // and even the status is not captured.
    const CaptureCase cases[] = {
        {"log info available", 0x8022, 0x31140000, 24, 3, 0x0022, 0x31140000},
        {"status alone", 0x0022, 0x31140000, 24, 1, 0x0022, 0},
        {"success", 0x0000, 0x31140000, 24, 0, 0, 0},
        {"reply shorter than 20 bytes", 0x8022, 0x31140000, 16, 0, 0, 0},
    };
    for (const CaptureCase &c : cases)
    {
        SCOPED_TRACE(c.Name);
        /* A failure recorded before must never survive the next request. */
        Ext->LastIocStatus = {16, 3, 0x0004, 0xFFFFFFFF};
        // The responder holds a reference to c, so it may be called only during this pass of the
        // loop.
        gResponder = [&c](DriverRequest &r) {
            U8 reply[24] = {};
            memcpy(&reply[14], &c.ReplyIocStatus, 2);
            memcpy(&reply[16], &c.ReplyLogInfo, 4);
            WriteReply(r, reply, sizeof(reply));
            return 0;
        };
        U8 message[28] = {};
        U8 reply[24];
        // The responder offers 24 bytes in all cases; c.ReplyLength alone decides how much of them
        // the caller can receive.
        QEVLIB2_IOCTL_REQUEST request = MakeRequest(message, sizeof(message), reply, c.ReplyLength);
        ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2MpiPassThrough(&request));

        EXPECT_EQ(16u, request.IocStatus.Size);
        EXPECT_EQ(c.Flags, request.IocStatus.Flags);
        EXPECT_EQ(c.IocStatus, request.IocStatus.IocStatus);
        EXPECT_EQ(c.IocLogInfo, request.IocStatus.IocLogInfo);

        QEVLIB2_IOC_STATUS last;
        // Filled with a pattern so that the zeros expected below must have been written by
        // QevLib2GetLastError and were not there already.
        memset(&last, 0xEE, sizeof(last));
        ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2GetLastError(&last));
        // With nothing captured the two records differ: the request's own status still carries
        // Size 16, while the last error is zero throughout, its Size included.
        if (c.Flags == 0)
        {
            EXPECT_EQ(0u, last.Size);
            EXPECT_EQ(0u, last.Flags);
            EXPECT_EQ(0u, last.IocStatus);
            EXPECT_EQ(0u, last.IocLogInfo);
        }
        else
        {
            EXPECT_EQ(16u, last.Size);
            EXPECT_EQ(c.Flags, last.Flags);
            EXPECT_EQ(c.IocStatus, last.IocStatus);
            EXPECT_EQ(c.IocLogInfo, last.IocLogInfo);
        }
    }
}

TEST_F(RequestLayer, AReplyTheDriverDidNotWriteIsAFailedRequest)
{
    /* A driver that completes without writing a reply, or writes only its
     * first 12 bytes, delivered no answer: the request failed, and no
     * earlier request's reply can be read again. */
    U8 message[28] = {};
    message[3] = MPI2_FUNCTION_CONFIG;
    // 12 bytes contain the function code and the length but stop before the IOC status at byte 14,
    // so such a reply cannot be judged.
    for (size_t written : { size_t(0), size_t(12) })
    {
        U8 reply[24];
        memset(reply, 0x5A, sizeof(reply));
        gResponder = [written](DriverRequest &r) {
            U8 full[24] = {};
            full[2] = 6;
            full[3] = MPI2_FUNCTION_CONFIG;
            // Sets ReplyOut directly because only the first part of the reply is to be delivered.
            // Its length byte still claims 6 words, or 24 bytes, so the library cannot rely on
            // that byte to see that the reply was cut.
            r.ReplyOut.assign(full, full + written);
            return 0;
        };
        QEVLIB2_IOCTL_REQUEST request = MakeRequest(message, sizeof(message), reply, sizeof(reply));
        EXPECT_EQ(ZAM_STATUS_IOCTL_ERROR, StartIoctlRequest(Ext, &request)) << written;
        EXPECT_EQ(0u, request.IocStatus.Flags) << written;
        // The whole buffer must read as zero: neither the 0x5A filling nor the 12 bytes that did
        // arrive may be left for the caller to take as an answer.
        EXPECT_EQ(std::vector<U8>(sizeof(reply), 0), std::vector<U8>(reply, reply + sizeof(reply))) << written;
    }

    /* A whole reply shorter than the buffer: the rest is cleared. */
    U8 reply[32];
    memset(reply, 0x5A, sizeof(reply));
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0); return 0; };
    QEVLIB2_IOCTL_REQUEST request = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    ASSERT_EQ(ZAM_STATUS_SUCCESS, StartIoctlRequest(Ext, &request));
}

TEST_F(RequestLayer, TransportFailuresAreReportedAndNothingIsCaptured)
{
    U8 message[28] = {};
    U8 reply[24];

    // Writes a complete reply with an error status and then fails the ioctl. The ioctl result has
    // to win, so no flags may be set from that reply.
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0x8022, 1); return -1; };
    QEVLIB2_IOCTL_REQUEST refused = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    EXPECT_EQ(ZAM_STATUS_IOCTL_ERROR, StartIoctlRequest(Ext, &refused));
    EXPECT_EQ(0u, refused.IocStatus.Flags);
    EXPECT_EQ(16u, refused.IocStatus.Size);

    gRequests.clear();
    QEVLIB2_IOCTL_REQUEST small = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    // A record smaller than the library's structure is refused before the driver is called, which
    // the empty log confirms.
    small.Size = (U32)sizeof(small) - 4;
    EXPECT_EQ(ZAM_STATUS_INSUFFICIENT_BUFFER, StartIoctlRequest(Ext, &small));
    EXPECT_TRUE(gRequests.empty());

    QEVLIB2_IOCTL_REQUEST unknown = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    // Two different refusals: a handle of the adapter type that matches no entry is "not found",
    // while a device's handle is of the wrong type and therefore invalid.
    unknown.Handle = QEVLIB2_HANDLE_TYPE_ADAPTER | 0x7777;
    EXPECT_EQ(ZAM_STATUS_ADAPTER_NOT_FOUND, StartIoctlRequest(Ext, &unknown));
    unknown.Handle = Device;
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, StartIoctlRequest(Ext, &unknown));
    EXPECT_TRUE(gRequests.empty());

    // The library opens the node by its path for the request, so deleting the file makes that open
    // fail. This step has to stay last, because nothing in the test creates the node again.
    unlink(NodePath.c_str());
    QEVLIB2_IOCTL_REQUEST missing = MakeRequest(message, sizeof(message), reply, sizeof(reply));
    EXPECT_EQ(ZAM_STATUS_DISCOVERY_FAILURE, StartIoctlRequest(Ext, &missing));
    U32 bus = 0, target = 3;
    U16 devHandle = 0xFFFF;
    EXPECT_EQ(ZAM_STATUS_DISCOVERY_FAILURE, GetBusTargetDevHandle(Ext, &Adapter, &bus, &target, &devHandle));
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(RequestLayer, MappingQueryLearnsTheUnknownHalf)
{
    // Answers in whichever direction is asked: a device handle of 0xFFFF means the handle is
    // wanted, any other value means bus and target are.
    gResponder = [](DriverRequest &r) {
        if (r.Mapping.DevHandle == 0xFFFF)
        {
            r.Mapping.DevHandle = 0x0021;
        }
        else
        {
            r.Mapping.Bus = 0;
            r.Mapping.TargetId = 4;
        }
        return 0;
    };

    U32 bus = 0, target = 9;
    U16 devHandle = 0xFFFF;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, GetBusTargetDevHandle(Ext, &Adapter, &bus, &target, &devHandle));
    EXPECT_EQ(0x0021, devHandle);
    ASSERT_EQ(1u, gRequests.size());
    EXPECT_EQ(IOCTL_BUS_TARGET_MAPPING, gRequests[0].Code);
    EXPECT_EQ(kAdapterNumber, gRequests[0].AdapterNumber);
    EXPECT_EQ(24u, gRequests[0].RecordSize);
    // The log entry is taken after the responder ran, but the responder left TargetId alone in
    // this direction, so 9 is the value the library sent.
    EXPECT_EQ(9u, gRequests[0].Mapping.TargetId);

    // All ones marks bus and target as unknown. The query now runs the other way and must leave
    // the given handle 0x0030 as it was.
    bus = 0xFFFFFFFF;
    target = 0xFFFFFFFF;
    devHandle = 0x0030;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, GetBusTargetDevHandle(Ext, &Adapter, &bus, &target, &devHandle));
    EXPECT_EQ(0u, bus);
    EXPECT_EQ(4u, target);
    EXPECT_EQ(0x0030, devHandle);

    // The responder changes the handle and then fails, so the caller's 0xFFFF must survive.
    gResponder = [](DriverRequest &r) { r.Mapping.DevHandle = 1; return -1; };
    bus = 1;
    target = 2;
    devHandle = 0xFFFF;
    EXPECT_EQ(ZAM_STATUS_IOCTL_ERROR, GetBusTargetDevHandle(Ext, &Adapter, &bus, &target, &devHandle));
    EXPECT_EQ(0xFFFF, devHandle);
}

TEST_F(RequestLayer, MappingQueryRefusesInconsistentInputs)
{
    // A query is accepted only when exactly one side is unknown, and bus and target count as one
    // side: both given or both all ones. Each row breaks this rule in its own way.
    struct { U32 Bus; U32 Target; U16 DevHandle; } cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF},   /* nothing known */
        {1, 2, 0x0010},                     /* everything known */
        {0xFFFFFFFF, 2, 0x0010},            /* half a bus/target pair */
        {1, 0xFFFFFFFF, 0xFFFF},
    };
    // This responder would accept any request, so the refusals below can come only from the
    // library's own checks.
    gResponder = [](DriverRequest &) { return 0; };
    for (auto &c : cases)
    {
        U32 bus = c.Bus, target = c.Target;
        U16 devHandle = c.DevHandle;
        EXPECT_EQ(ZAM_STATUS_ILLEGAL_REQUEST, GetBusTargetDevHandle(Ext, &Adapter, &bus, &target, &devHandle));
    }
    EXPECT_TRUE(gRequests.empty());
}

/* ------------------------------------------------------------------------
 * Configuration pages
 */

/* A firmware stand-in for CONFIG requests: one page of the given header
 * length (words) or extended length, its bytes counting up from 1. */
Responder ConfigFirmware(U8 PageLengthWords, U16 ExtPageLengthWords, U16 FailStatus = 0)
{
    // Captures by value, because the responder is called long after the arguments of
    // ConfigFirmware are gone.
    return [=](DriverRequest &r) {
        MPI2_CONFIG_REPLY reply;
        memset(&reply, 0, sizeof(reply));
        reply.Action = r.Message[0];
        reply.Function = MPI2_FUNCTION_CONFIG;
        reply.IOCStatus = FailStatus;
        // The page header sits in bytes 20-23 of the request. Copying it back echoes the page
        // number and type; only the length is then replaced, which is what the library's first
        // step asks for.
        memcpy(&reply.Header, &r.Message[20], 4);
        reply.Header.PageLength = PageLengthWords;
        reply.ExtPageLength = ExtPageLengthWords;
        WriteReply(r, &reply, sizeof(reply));
        // The same data is offered in the header step too, where the request has no data buffer to
        // receive it. The values wrap after 255, so byte 255 is 0.
        std::vector<U8> page(1024);
        for (size_t i = 0; i < page.size(); i++)
            page[i] = (U8)(i + 1);
        WriteDataIn(r, page);
        return 0;
    };
}

TEST_F(RequestLayer, ReadCopiesWhatTheCallerHoldsAndReportsThePageSize)
{
    // 15 words of 4 bytes make 60. The caller claims 40 bytes of a 48-byte buffer, so the last 8
    // serve as a guard: buffer[39] must be the page's 40th byte and buffer[40] still 0xEE, while
    // length comes back as the full 60.
    gResponder = ConfigFirmware(15, 0);   /* IOC page 6: 60 bytes */
    U8 buffer[48];
    memset(buffer, 0xEE, sizeof(buffer));
    U32 length = 40;
    ASSERT_EQ(ZAM_STATUS_SUCCESS,
              QevLib2ConfigGetIocPage6(&Adapter, buffer, &length, QevLib2ConfigActionCurrent));
    EXPECT_EQ(60u, length);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(40, buffer[39]);
    EXPECT_EQ(0xEE, buffer[40]);

    // A read takes two requests: the first asks for the header to learn the page length, the
    // second transfers the page.
    ASSERT_EQ(2u, gRequests.size());
    const DriverRequest &header = gRequests[0];
    EXPECT_EQ(MPI2_CONFIG_REQUEST_MSG_LENGTH, header.Message.size());
    EXPECT_EQ(MPI2_CONFIG_ACTION_PAGE_HEADER, header.Message[0]);
    EXPECT_EQ(MPI2_FUNCTION_CONFIG, header.Message[3]);
    EXPECT_EQ(0u, MessageU16(header, 4));
    EXPECT_EQ((std::vector<U8>{0, 0, 6, MPI2_CONFIG_PAGETYPE_IOC}),
              std::vector<U8>(header.Message.begin() + 20, header.Message.begin() + 24));
    EXPECT_EQ(28u, header.Timeout);
    EXPECT_EQ(24u, header.ReplySize);
    EXPECT_EQ(nullptr, header.DataIn);

    const DriverRequest &page = gRequests[1];
    EXPECT_EQ(MPI2_CONFIG_ACTION_PAGE_READ_CURRENT, page.Message[0]);
    // The length from the first reply is placed in the header of the second request. The transfer
    // is for all 60 bytes although the caller takes only 40.
    EXPECT_EQ(15, page.Message[21]);
    EXPECT_EQ(60u, page.DataInSize);
    EXPECT_EQ(nullptr, page.DataOut);
}

TEST_F(RequestLayer, SizeProbeAndHeaderAction)
{
    gResponder = ConfigFirmware(15, 0);
    // A null buffer with length 0 asks for the size. The status says the buffer is too small, yet
    // length is set, so a caller can allocate and call again.
    U32 length = 0;
    EXPECT_EQ(ZAM_STATUS_INSUFFICIENT_BUFFER,
              QevLib2ConfigGetPage(&Adapter, 0, MPI2_CONFIG_PAGETYPE_IOC, 6, 0,
                                   QevLib2ConfigActionCurrent, NULL, &length));
    EXPECT_EQ(60u, length);
    length = 0;
    // The header action wants no page data, so the same call succeeds and reports the same size.
    EXPECT_EQ(ZAM_STATUS_SUCCESS,
              QevLib2ConfigGetPage(&Adapter, 0, MPI2_CONFIG_PAGETYPE_IOC, 6, 0,
                                   QevLib2ConfigActionHeader, NULL, &length));
    EXPECT_EQ(60u, length);
    EXPECT_EQ(2u, gRequests.size());   /* one header step each */

    /* An extended page's size comes from its extended length. */
    gResponder = ConfigFirmware(0, 17);
    length = 0;
    EXPECT_EQ(ZAM_STATUS_INSUFFICIENT_BUFFER,
              QevLib2ConfigGetSasDevicePage0(&Adapter, NULL, &length, QevLib2ConfigActionCurrent,
                                             0, 0xFFFF));
    EXPECT_EQ(68u, length);
}

TEST_F(RequestLayer, ConfigStatusesMapToLibraryStatuses)
{
    // The top bit only announces log info and is masked before the mapping, so 0x8022 gives the
    // same result as 0x0022. A status outside the configuration group can also mean an invalid
    // page, as 0x0001 does, or a plain failure, as 0x0004 does.
    struct { U16 IocStatus; ZAM_STATUS Expected; } cases[] = {
        {0x0020, ZAM_STATUS_CONFIG_INVALID_ACTION},
        {0x0021, ZAM_STATUS_CONFIG_INVALID_TYPE},
        {0x0022, ZAM_STATUS_CONFIG_INVALID_PAGE},
        {0x8022, ZAM_STATUS_CONFIG_INVALID_PAGE},
        {0x0001, ZAM_STATUS_CONFIG_INVALID_PAGE},
        {0x0004, ZAM_STATUS_FAILED},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.IocStatus);
        gResponder = ConfigFirmware(15, 0, c.IocStatus);
        // Exactly the 60 bytes of the 15-word page, so a failure cannot be due to the buffer size.
        U8 buffer[60];
        U32 length = sizeof(buffer);
        EXPECT_EQ(c.Expected, QevLib2ConfigGetIocPage6(&Adapter, buffer, &length,
                                                       QevLib2ConfigActionCurrent));
        EXPECT_EQ(sizeof(buffer), length);
        EXPECT_EQ(c.IocStatus & 0x7FFF, Ext->LastIocStatus.IocStatus);
    }
}

TEST_F(RequestLayer, RefusedReadsSendNothing)
{
    // The firmware would serve these requests, so each refusal must be decided before anything is
    // sent: an extended page through the plain page call, an address form that is not accepted, a
    // volume handle with no entry, and a volume's handle where a physical disk is needed.
    gResponder = ConfigFirmware(15, 4);
    U8 buffer[64];
    U32 length = sizeof(buffer);
    EXPECT_EQ(ZAM_STATUS_ILLEGAL_REQUEST,
              QevLib2ConfigGetPage(&Adapter, 0, MPI2_CONFIG_PAGETYPE_EXTENDED, 0, 0,
                                   QevLib2ConfigActionCurrent, buffer, &length));
    EXPECT_EQ(ZAM_STATUS_CONFIG_INVALID_ADDRESS_FORM,
              QevLib2ConfigGetSasDevicePage0(&Adapter, buffer, &length, QevLib2ConfigActionCurrent,
                                             1, 0x0011));
    QEVLIB2_HANDLE removedVolume = QEVLIB2_HANDLE_TYPE_RAID_VOLUME | 0x00ABCDEF;
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE,
              QevLib2ConfigGetRaidVolumePage0(&Adapter, buffer, &length, QevLib2ConfigActionCurrent,
                                              TRUE, &removedVolume, NULL));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE,
              QevLib2ConfigGetRaidPhysDiskPage0(&Adapter, buffer, &length, QevLib2ConfigActionCurrent,
                                                TRUE, &Volume, FALSE, 0));
    EXPECT_TRUE(gRequests.empty());

    /* An unknown action is refused after the header step. */
    EXPECT_EQ(ZAM_STATUS_ILLEGAL_REQUEST,
              QevLib2ConfigGetPage(&Adapter, 0, MPI2_CONFIG_PAGETYPE_IOC, 6, 0,
                                   (QEVLIB2_CONFIG_ACTION)7, buffer, &length));
    // Unlike the refusals above this one costs a request, because the action is looked at only
    // after the header has been fetched.
    EXPECT_EQ(1u, gRequests.size());
}

TEST_F(RequestLayer, GettersSendTheirPageIdentityAndAddress)
{
    // Read makes the call under test with a given buffer and length; the remaining fields are the
    // page identity and address expected in the message.
    struct Case
    {
        const char *Name;
        std::function<ZAM_STATUS(PU8, PU32)> Read;
        U8 PageType;
        U8 PageNumber;
        U8 ExtPageType;
        U32 PageAddress;
    };
    // The address joins a form in the top four bits with a handle or number: form 2 with handle
    // 0x0011 gives 0x20000011, and a "next" request has form 0 with 0xFFFF to start from the
    // beginning. Extended pages all carry page type 0x0F and are told apart by the extended type.
    const Case cases[] = {
        {"IO unit 1", [&](PU8 b, PU32 l) { return QevLib2ConfigGetIoUnitPage1(&Adapter, b, l, QevLib2ConfigActionCurrent); }, 0x00, 1, 0, 0},
        {"IO unit 7", [&](PU8 b, PU32 l) { return QevLib2ConfigGetIoUnitPage7(&Adapter, b, l, QevLib2ConfigActionCurrent); }, 0x00, 7, 0, 0},
        {"IOC 6", [&](PU8 b, PU32 l) { return QevLib2ConfigGetIocPage6(&Adapter, b, l, QevLib2ConfigActionCurrent); }, 0x01, 6, 0, 0},
        {"manufacturing 0", [&](PU8 b, PU32 l) { return QevLib2ConfigGetManufacturingPage0(&Adapter, b, l, QevLib2ConfigActionNVRAM); }, 0x09, 0, 0, 0},
        {"manufacturing 4", [&](PU8 b, PU32 l) { return QevLib2ConfigGetManufacturingPage4(&Adapter, b, l, QevLib2ConfigActionCurrent); }, 0x09, 4, 0, 0},
        {"volume 0 next", [&](PU8 b, PU32 l) { U16 h = 0xFFFF; return QevLib2ConfigGetRaidVolumePage0(&Adapter, b, l, QevLib2ConfigActionCurrent, FALSE, NULL, &h); }, 0x08, 0, 0, 0x0000FFFF},
        {"volume 1 by library handle", [&](PU8 b, PU32 l) { return QevLib2ConfigGetRaidVolumePage1(&Adapter, b, l, QevLib2ConfigActionCurrent, TRUE, &Volume, NULL); }, 0x08, 1, 0, 0x10000000u | kVolumeDevHandle},
        {"volume 0 by device handle", [&](PU8 b, PU32 l) { U16 h = 0x0150; return QevLib2ConfigGetRaidVolumePage0(&Adapter, b, l, QevLib2ConfigActionCurrent, TRUE, NULL, &h); }, 0x08, 0, 0, 0x10000150},
        {"disk 0 by library handle", [&](PU8 b, PU32 l) { return QevLib2ConfigGetRaidPhysDiskPage0(&Adapter, b, l, QevLib2ConfigActionCurrent, TRUE, &HotSpare, FALSE, 0); }, 0x0A, 0, 0, 0x20000000u | kSpareDevHandle},
        {"disk 1 by number", [&](PU8 b, PU32 l) { return QevLib2ConfigGetRaidPhysDiskPage1(&Adapter, b, l, QevLib2ConfigActionCurrent, FALSE, NULL, FALSE, 3); }, 0x0A, 1, 0, 0x10000003},
        {"disk 0 next", [&](PU8 b, PU32 l) { return QevLib2ConfigGetRaidPhysDiskPage0(&Adapter, b, l, QevLib2ConfigActionCurrent, FALSE, NULL, TRUE, 0xFF); }, 0x0A, 0, 0, 0x000000FF},
        {"RAID configuration 0", [&](PU8 b, PU32 l) { return QevLib2ConfigGetRaidConfigPage0(&Adapter, b, l, QevLib2ConfigActionCurrent, 0x20000000); }, 0x0F, 0, 0x16, 0x20000000},
        {"SAS device 0 next", [&](PU8 b, PU32 l) { return QevLib2ConfigGetSasDevicePage0(&Adapter, b, l, QevLib2ConfigActionCurrent, 0, 0xFFFF); }, 0x0F, 0, 0x12, 0x0000FFFF},
        {"SAS device 0 by handle", [&](PU8 b, PU32 l) { return QevLib2ConfigGetSasDevicePage0(&Adapter, b, l, QevLib2ConfigActionCurrent, 2, 0x0011); }, 0x0F, 0, 0x12, 0x20000011},
        {"enclosure 0 next", [&](PU8 b, PU32 l) { return QevLib2ConfigGetSasEnclosurePage0(&Adapter, b, l, QevLib2ConfigActionCurrent, TRUE, 0xFFFF); }, 0x0F, 0, 0x15, 0x0000FFFF},
        {"enclosure 0 by handle", [&](PU8 b, PU32 l) { return QevLib2ConfigGetSasEnclosurePage0(&Adapter, b, l, QevLib2ConfigActionCurrent, FALSE, 0x0002); }, 0x0F, 0, 0x15, 0x10000002},
        {"PHY 0 by index", [&](PU8 b, PU32 l) { return QevLib2ConfigGetSasPhyPage0(&Adapter, b, l, QevLib2ConfigActionCurrent, TRUE, 0x0105, 2); }, 0x0F, 0, 0x13, 0x10000105},
        {"PHY 0 by number", [&](PU8 b, PU32 l) { return QevLib2ConfigGetSasPhyPage0(&Adapter, b, l, QevLib2ConfigActionCurrent, FALSE, 0x0105, 2); }, 0x0F, 0, 0x13, 0x00000002},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        gRequests.clear();
        // Both lengths are 4 words, so ordinary and extended pages alike come to 16 bytes and fit
        // the one buffer.
        gResponder = ConfigFirmware(4, 4);
        U8 buffer[16];
        U32 length = sizeof(buffer);
        ASSERT_EQ(ZAM_STATUS_SUCCESS, c.Read(buffer, &length));
        ASSERT_EQ(2u, gRequests.size());
        // The header step has to name the same page and address as the read step, or the length
        // learned would belong to another page.
        for (const DriverRequest &step : gRequests)
        {
            EXPECT_EQ(c.PageType, step.Message[23]);
            EXPECT_EQ(c.PageNumber, step.Message[22]);
            EXPECT_EQ(c.ExtPageType, step.Message[6]);
            EXPECT_EQ(c.PageAddress, MessageU32(step, 24));
        }
    }
}

TEST_F(RequestLayer, WriteSendsTheCallersPageAsDataOut)
{
    gResponder = ConfigFirmware(4, 0);
    // The page includes its own 4-byte header, and the second byte gives its length: 4 words, or
    // the 16 bytes of the array.
    U8 page[16] = {0, 4, 2, MPI2_CONFIG_PAGETYPE_BIOS, 0x11, 0x22};
    U32 length = sizeof(page);
    ASSERT_EQ(ZAM_STATUS_SUCCESS,
              QevLib2ConfigSetPage(&Adapter, 0, MPI2_CONFIG_PAGETYPE_BIOS, 2, 0,
                                   QevLib2ConfigActionNVRAM, page, &length));
    EXPECT_EQ(sizeof(page), length);
    ASSERT_EQ(2u, gRequests.size());
    // A write also begins with a header step, so the write itself is the second request.
    EXPECT_EQ(MPI2_CONFIG_ACTION_PAGE_WRITE_NVRAM, gRequests[1].Message[0]);
    EXPECT_EQ(std::vector<U8>(page, page + sizeof(page)), gRequests[1].DataOutCopy);
    EXPECT_EQ(nullptr, gRequests[1].DataIn);

    gRequests.clear();
    EXPECT_EQ(ZAM_STATUS_ILLEGAL_REQUEST,
              QevLib2ConfigSetPage(&Adapter, 0, MPI2_CONFIG_PAGETYPE_BIOS, 2, 0,
                                   QevLib2ConfigActionHeader, page, &length));
    // Writing has no use for the header action. It is refused after the header step, which is the
    // one request counted here.
    EXPECT_EQ(1u, gRequests.size());
}

/* ------------------------------------------------------------------------
 * RAID action request
 */

TEST_F(RequestLayer, RaidActionsAreAddressedByTheirTable)
{
    // Object is the handle the caller passes, the last two fields what the message should address.
    // A volume action fills the device handle in bytes 4-5, a disk action the disk number in byte
    // 6, and an adapter action neither; the unused field must be 0.
    struct Case { U8 Action; QEVLIB2_HANDLE *Object; U16 VolDevHandle; U8 PhysDiskNum; };
    const Case cases[] = {
        {0x01, &Volume, kVolumeDevHandle, 0},
        {0x02, &Adapter, 0, 0},
        {0x03, &Volume, kVolumeDevHandle, 0},
        {0x0A, &Member, 0, kMemberPhysDiskNum},
        {0x0B, &Member, 0, kMemberPhysDiskNum},
        {0x0F, &Member, 0, kMemberPhysDiskNum},
        {0x11, &Volume, kVolumeDevHandle, 0},
        {0x1D, &Adapter, 0, 0},
        {0x1E, &HotSpare, 0, kSparePhysDiskNum},
        {0x21, &Volume, kVolumeDevHandle, 0},
        {0x22, &Volume, kVolumeDevHandle, 0},
        {0x23, &Adapter, 0, 0},
        {0x81, &Adapter, 0, 0},
    };
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0); return 0; };
    for (const Case &c : cases)
    {
        SCOPED_TRACE((int)c.Action);
        gRequests.clear();
        // The action data word has its highest and lowest bits set, so a shortened or shifted copy
        // would be noticed in bytes 16-19. The null arguments leave out the returned action data
        // and the data buffer.
        ASSERT_EQ(ZAM_STATUS_SUCCESS,
                  SendRaidActionRequest(Ext, c.Object, c.Action, 0x80000001u, NULL, NULL, NULL));
        ASSERT_EQ(1u, gRequests.size());
        const DriverRequest &sent = gRequests[0];
        // The call names a volume or a disk in most rows, so the adapter number shows that the
        // library found the owning adapter from that handle.
        EXPECT_EQ(kAdapterNumber, sent.AdapterNumber);
        ASSERT_EQ(20u, sent.Message.size());
        EXPECT_EQ(c.Action, sent.Message[0]);
        EXPECT_EQ(MPI2_FUNCTION_RAID_ACTION, sent.Message[3]);
        EXPECT_EQ(c.VolDevHandle, MessageU16(sent, 4));
        EXPECT_EQ(c.PhysDiskNum, sent.Message[6]);
        EXPECT_EQ(0x80000001u, MessageU32(sent, 16));
        EXPECT_EQ(120u, sent.Timeout);
        EXPECT_EQ(64u, sent.ReplySize);
        EXPECT_EQ(nullptr, sent.DataOut);
        EXPECT_EQ(nullptr, sent.DataIn);
    }
}

TEST_F(RequestLayer, RaidActionRefusalsSendNothing)
{
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0); return 0; };
    // The null object shows the order of the checks: the action is looked up first, so an unknown
    // one is reported before the handle is used.
    EXPECT_EQ(ZAM_STATUS_UNKNOWN_RAID_ACTION,
              SendRaidActionRequest(Ext, NULL, 0x05, 0, NULL, NULL, NULL));
    // Each of these actions exists but is given an object of the wrong kind: a volume for a disk
    // action, a disk for a volume action, and a volume for making a hot spare.
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE,
              SendRaidActionRequest(Ext, &Volume, MPI2_RAID_ACTION_PHYSDISK_OFFLINE, 0, NULL, NULL, NULL));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE,
              SendRaidActionRequest(Ext, &Member, MPI2_RAID_ACTION_DELETE_VOLUME, 0, NULL, NULL, NULL));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE,
              SendRaidActionRequest(Ext, &Volume, MPI2_RAID_ACTION_CREATE_HOT_SPARE, 0, NULL, NULL, NULL));
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(RequestLayer, RaidActionReplyIsJudgedOnEveryStatusBit)
{
    U8 actionData[QEVLIB2_RAID_ACTION_DATA_LENGTH];
    U8 data[16] = {0xAB};
    U32 dataLength = sizeof(data);

    // 0x8000 has only the log info bit set; with that bit masked off the status would be success.
    // RAID actions compare the whole word with 0, so this reply counts as failed.
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0x8000, 0x1234); return 0; };
    memset(actionData, 0xEE, sizeof(actionData));
    EXPECT_EQ(ZAM_STATUS_RAID_ACTION_FAILED,
              SendRaidActionRequest(Ext, &Adapter, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0,
                                    actionData, data, &dataLength));
    // On failure the caller's action data must keep its 0xEE filling.
    EXPECT_EQ(std::vector<U8>(sizeof(actionData), 0xEE),
              std::vector<U8>(actionData, actionData + sizeof(actionData)));
    EXPECT_EQ(std::vector<U8>(data, data + sizeof(data)), gRequests.at(0).DataOutCopy);
    // The failure is still recorded, so a caller can fetch the log info afterwards.
    EXPECT_EQ(0x1234u, Ext->LastIocStatus.IocLogInfo);
    EXPECT_EQ(ZAM_STATUS_RAID_ACTION_FAILED,
              SendRaidActionRequest(Ext, &Adapter, MPI2_RAID_ACTION_COMPATIBILITY_CHECK, 0,
                                    NULL, NULL, NULL));

    // A successful reply of 44 bytes: 20 bytes of common fields and then 24 bytes of action data
    // numbered from 0x40. The last one is 0x40 + 23 = 0x57, which the checks below look for in the
    // caller's copy.
    gResponder = [](DriverRequest &r) {
        U8 reply[44] = {};
        reply[3] = MPI2_FUNCTION_RAID_ACTION;
        for (int i = 0; i < 24; i++)
            reply[20 + i] = (U8)(0x40 + i);
        WriteReply(r, reply, sizeof(reply));
        return 0;
    };
    ASSERT_EQ(ZAM_STATUS_SUCCESS,
              SendRaidActionRequest(Ext, &Volume, MPI2_RAID_ACTION_INDICATOR_STRUCT, 0,
                                    actionData, NULL, NULL));
    EXPECT_EQ(0x40, actionData[0]);
    EXPECT_EQ(0x57, actionData[23]);
}

/* ------------------------------------------------------------------------
 * SCSI passthrough
 */

/* A device stand-in: answers SCSI commands with the given statuses in
 * turn (the last repeating), with optional sense and data. */
struct ScsiAnswer
{
    // An empty Sense means the driver writes nothing to the sense buffer, so what an earlier
    // attempt left there remains. Eight zero bytes, by contrast, overwrite it.
    U16 IocStatus;
    U8 ScsiStatus;
    std::vector<U8> Sense;
    std::vector<U8> Data;
};

Responder ScsiDevice(std::vector<ScsiAnswer> Answers)
{
    // The counter is shared because a std::function may be copied, and all copies must go on from
    // the same position. It also lets the lambda count without being mutable.
    auto next = std::make_shared<size_t>(0);
    return [Answers, next](DriverRequest &r) {
        // After the last answer the index stays there, so one answer serves any number of
        // attempts. Answers must not be empty, or size() - 1 would wrap around.
        const ScsiAnswer &a = Answers[*next < Answers.size() ? *next : Answers.size() - 1];
        ++*next;
        U8 reply[52] = {};
        reply[3] = r.Message[3];
        reply[12] = a.ScsiStatus;
        memcpy(&reply[14], &a.IocStatus, 2);
        WriteReply(r, reply, sizeof(reply));
        r.SenseOut = a.Sense;
        WriteDataIn(r, a.Data);
        return 0;
    };
}

// An INQUIRY read of Length bytes; clearing the record leaves DataOut false and the timeout at its
// default. The length byte of the command holds at most 255, so a larger Length would no longer
// agree with DataBufferLength.
QEVLIB2_SCSI_PASSTHRU InquiryRecord(PU8 PtrData, U32 Length)
{
    QEVLIB2_SCSI_PASSTHRU scsi;
    memset(&scsi, 0, sizeof(scsi));
    scsi.Size = (U32)sizeof(scsi);
    scsi.CdbLength = 6;
    scsi.Cdb[0] = 0x12;
    scsi.Cdb[4] = (U8)Length;
    scsi.DataBufferLength = Length;
    scsi.PtrDataBuffer = PtrData;
    return scsi;
}

TEST_F(RequestLayer, DeviceFormCarriesTheScsiIoMessage)
{
    gResponder = ScsiDevice({{0, 0, {}, {0x00, 0x00, 0x06}}});
    U8 data[36];
    QEVLIB2_SCSI_PASSTHRU scsi = InquiryRecord(data, sizeof(data));
    ASSERT_EQ(ZAM_STATUS_SUCCESS, SendScsiPassthru(Ext, &Device, &scsi));
    ASSERT_EQ(1u, gRequests.size());
    const DriverRequest &sent = gRequests[0];
    ASSERT_EQ(96u, sent.Message.size());
    EXPECT_EQ(kDeviceDevHandle, MessageU16(sent, 0));
    EXPECT_EQ(MPI2_FUNCTION_SCSI_IO_REQUEST, sent.Message[3]);
    // The message has room for only the low 32 bits of the sense buffer's address. The full
    // address goes in the driver record and is checked below.
    EXPECT_EQ((U32)(uintptr_t)scsi.SenseInfoBuffer, MessageU32(sent, 12));
    EXPECT_EQ(252, sent.Message[18]);
    // The scatter-gather offset in words: 24 * 4 = 96, the end of the message.
    EXPECT_EQ(24, sent.Message[20]);
    EXPECT_EQ(sizeof(data), MessageU32(sent, 28));
    EXPECT_EQ(6u, MessageU16(sent, 36));
    // The second byte of the LUN field that starts at byte 52, where a small LUN number is placed.
    EXPECT_EQ(kDeviceLun, sent.Message[53]);
    EXPECT_EQ(MPI2_SCSIIO_CONTROL_READ, MessageU32(sent, 60));
    // The command block starts at byte 64, so byte 68 is its fifth byte, the INQUIRY length.
    EXPECT_EQ(0x12, sent.Message[64]);
    EXPECT_EQ(sizeof(data), sent.Message[68]);
    EXPECT_EQ(10u, sent.Timeout);
    EXPECT_EQ(52u, sent.ReplySize);
    EXPECT_EQ(data, sent.DataIn);
    EXPECT_EQ(scsi.SenseInfoBuffer, sent.Sense);
    EXPECT_EQ(252u, sent.SenseSize);
    EXPECT_EQ(0x06, data[2]);

    /* No data: no buffer and no transfer direction. */
    gRequests.clear();
    QEVLIB2_SCSI_PASSTHRU testUnitReady = InquiryRecord(NULL, 0);
    // TEST UNIT READY, a command that transfers no data.
    testUnitReady.Cdb[0] = 0x00;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, SendScsiPassthru(Ext, &Device, &testUnitReady));
    EXPECT_EQ(0u, MessageU32(gRequests.at(0), 60));
    EXPECT_EQ(nullptr, gRequests[0].DataIn);
}

TEST_F(RequestLayer, PhysicalDiskFormUsesTheRaidPassthrough)
{
    gResponder = ScsiDevice({{0, 0, {}, {}}});
    U8 data[8];
    QEVLIB2_SCSI_PASSTHRU scsi = InquiryRecord(data, sizeof(data));
    scsi.Parameters.MaxIoTimeout = 45;
    // The answer brings no sense, so a zero in this buffer afterwards proves that the library
    // cleared it before sending.
    memset(scsi.SenseInfoBuffer, 0x70, sizeof(scsi.SenseInfoBuffer));
    ASSERT_EQ(ZAM_STATUS_SUCCESS, SendScsiPassthru(Ext, &Member, &scsi));
    const DriverRequest &sent = gRequests.at(0);
    EXPECT_EQ(kMemberDevHandle, MessageU16(sent, 0));
    EXPECT_EQ(MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, sent.Message[3]);
    // A member disk is addressed by its device handle alone, with LUN 0.
    EXPECT_EQ(0, sent.Message[53]);
    EXPECT_EQ(MPI2_SCSIIO_CONTROL_READ, MessageU32(sent, 60));
    EXPECT_EQ(45u, sent.Timeout);
    EXPECT_EQ(0, scsi.SenseInfoBuffer[0]);

    /* A transfer direction is given even without data. */
    gRequests.clear();
    QEVLIB2_SCSI_PASSTHRU noData = InquiryRecord(NULL, 0);
    // Chosen so that the expected direction is write; a read here could be mistaken for a fixed
    // default.
    noData.DataOut = TRUE;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, SendScsiPassthru(Ext, &HotSpare, &noData));
    EXPECT_EQ(kSpareDevHandle, MessageU16(gRequests.at(0), 0));
    EXPECT_EQ(MPI2_SCSIIO_CONTROL_WRITE, MessageU32(gRequests[0], 60));
}

TEST_F(RequestLayer, ScsiAttemptsFollowStatusAndSense)
{
    // The sense key is in byte 2 of the fixed format (0x70) and in byte 1 of the descriptor format
    // (0x72). Both kinds of unit attention have key 0x06, and the library has to look in the right
    // place for each.
    const std::vector<U8> fixedUnitAttention = {0x70, 0, 0x06, 0, 0, 0, 0, 10};
    const std::vector<U8> descriptorUnitAttention = {0x72, 0x06, 0x29, 0x00};
    const std::vector<U8> fixedIllegal = {0x70, 0, 0x05};
    struct Case
    {
        const char *Name;
        QEVLIB2_HANDLE *Object;
        std::vector<ScsiAnswer> Answers;
        size_t Attempts;
        ZAM_STATUS Status;
        U8 ScsiStatus;
    };
    // An attempt is repeated, up to three in all, while the SCSI status is not good or the sense
    // buffer shows a unit attention. A check condition that persists still returns success with
    // ScsiStatus 0x02, so callers must look at that field. Underrun and overrun end the loop at
    // once, whatever the SCSI status; another IOC status is a failure.
    const Case cases[] = {
        {"good", &Device, {{0, 0x00, {}, {}}}, 1, ZAM_STATUS_SUCCESS, 0x00},
        {"check condition", &Device, {{0, 0x02, fixedIllegal, {}}}, 3, ZAM_STATUS_SUCCESS, 0x02},
        {"check condition on a member", &Member, {{0, 0x02, fixedIllegal, {}}}, 3, ZAM_STATUS_SUCCESS, 0x02},
        // A later attempt that returns no sense leaves the earlier unit
        // attention in the buffer, and it still counts.
        {"descriptor unit attention with status good", &Device, {{0, 0x00, descriptorUnitAttention, {}}, {0, 0x00, {}, {}}}, 3, ZAM_STATUS_SUCCESS, 0x00},
        {"unit attention then good", &Device, {{0, 0x02, fixedUnitAttention, {}}, {0, 0x00, {}, {}}}, 3, ZAM_STATUS_SUCCESS, 0x00},
        {"unit attention then good with clean sense", &Device, {{0, 0x02, fixedUnitAttention, {}}, {0, 0x00, std::vector<U8>(8, 0), {}}}, 2, ZAM_STATUS_SUCCESS, 0x00},
        {"data underrun", &Device, {{0x0045, 0x00, {}, {}}}, 1, ZAM_STATUS_SUCCESS, 0x00},
        {"data overrun", &Device, {{0x0044, 0x08, {}, {}}}, 1, ZAM_STATUS_SUCCESS, 0x08},
        {"device not there", &Device, {{0x0043, 0x02, {}, {}}}, 1, ZAM_STATUS_FAILED, 0xEE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        gRequests.clear();
        gResponder = ScsiDevice(c.Answers);
        U8 data[36];
        QEVLIB2_SCSI_PASSTHRU scsi = InquiryRecord(data, sizeof(data));
        // A marker: the failed row expects it unchanged, which shows that ScsiStatus is not
        // written when the IOC status is an error.
        scsi.ScsiStatus = 0xEE;
        EXPECT_EQ(c.Status, SendScsiPassthru(Ext, c.Object, &scsi));
        EXPECT_EQ(c.Attempts, gRequests.size());
        EXPECT_EQ(c.ScsiStatus, scsi.ScsiStatus);
    }
}

TEST_F(RequestLayer, ScsiToAnObjectOfNeitherKindIsRefused)
{
    gResponder = ScsiDevice({{0, 0, {}, {}}});
    U8 data[8];
    QEVLIB2_SCSI_PASSTHRU scsi = InquiryRecord(data, sizeof(data));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, SendScsiPassthru(Ext, &Volume, &scsi));
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, SendScsiPassthru(Ext, &Adapter, &scsi));
    // Has the device type but belongs to no entry, so the type bits alone are not enough to be
    // accepted.
    QEVLIB2_HANDLE unknownDevice = QEVLIB2_HANDLE_TYPE_DEVICE | 0x00ABCDEF;
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, SendScsiPassthru(Ext, &unknownDevice, &scsi));
    EXPECT_TRUE(gRequests.empty());
}

// The length is given apart from the text and stored high byte first, as SCSI does: 200 becomes
// 0x00, 0xC8.
std::vector<U8> Vpd80Page(const std::string &Serial, U16 PageLength)
{
    std::vector<U8> page = {0x00, 0x80, (U8)(PageLength >> 8), (U8)PageLength};
    for (char c : Serial)
        page.push_back((U8)c);
    return page;
}

TEST_F(RequestLayer, UnitSerialNumberIsBoundedAndTrimmed)
{
    struct Case { const char *Name; std::vector<U8> Page; std::string Expected; bool Found; };
    const std::string longSerial(200, 'S');
    // Blanks are removed at both ends and at most 128 characters are kept. A serial of blanks only
    // is still found: the caller gets an allocated empty string, not a null pointer, and has to
    // free it.
    const Case cases[] = {
        {"blanks around", Vpd80Page("  AB12CD  ", 10), "AB12CD", true},
        {"page longer than the limit", Vpd80Page(longSerial, 200), std::string(128, 'S'), true},
        {"only blanks", Vpd80Page("    ", 4), "", true},
        {"another page code", {0x00, 0x83, 0x00, 0x04, 'A', 'B', 'C', 'D'}, "", false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        gRequests.clear();
        gResponder = ScsiDevice({{0, 0, {}, c.Page}});
        QEVLIB2_SCSI_PASSTHRU scratch;
        memset(&scratch, 0x5A, sizeof(scratch));
        // Neither the pointer nor the 99 is a valid result, so the null and 0 expected for the
        // wrong page show that both outputs are written even when no serial is found.
        PCHAR serial = (PCHAR)1;
        U32 length = 99;
        GetVpd80SerialNumber(Ext, &Device, &scratch, &serial, &length);
        ASSERT_EQ(1u, gRequests.size());
        // The command block from byte 64: INQUIRY with the vital product data bit, page 0x80 and
        // room for 255 bytes. The scratch record was filled with 0x5A, so the function must have
        // set it up itself.
        EXPECT_EQ((std::vector<U8>{0x12, 0x01, 0x80, 0x00, 0xFF, 0x00}),
                  std::vector<U8>(gRequests[0].Message.begin() + 64, gRequests[0].Message.begin() + 70));
        EXPECT_EQ(255u, gRequests[0].DataInSize);
        if (c.Found)
        {
            ASSERT_NE(nullptr, serial);
            EXPECT_EQ(c.Expected, std::string(serial));
            EXPECT_EQ(c.Expected.size(), length);
            // The string comes from the library's allocator and belongs to the caller, who must
            // return it through the matching free function.
            Portable_QevLib2Free(Ext, serial);
        }
        else
        {
            EXPECT_EQ(nullptr, serial);
            EXPECT_EQ(0u, length);
        }
    }
}

TEST_F(RequestLayer, DeviceIdentifierComesFromVpdPage83)
{
    // A 4-byte page header, then one descriptor: code set 1, type 3, and a length of 8 followed by
    // that many bytes. The page length 0x0C counts the descriptor's 4-byte header plus its 8
    // bytes.
    std::vector<U8> page = {0x00, 0x83, 0x00, 0x0C, 0x01, 0x03, 0x00, 0x08,
                            0x50, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    gResponder = ScsiDevice({{0, 0, {}, page}});
    QEVLIB2_SCSI_PASSTHRU scratch;
    PU8 guid = NULL;
    U32 length = 0;
    U8 codeSet = 0;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, GetGuidForConnectedDrives(Ext, &Member, &scratch, &guid, &length, &codeSet));
    EXPECT_EQ(MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, gRequests.at(0).Message[3]);
    // The third byte of the command block (64 + 2), which selects the page.
    EXPECT_EQ(0x83, gRequests[0].Message[66]);
    ASSERT_EQ(8u, length);
    EXPECT_EQ(1, codeSet);
    // Only the identifier itself is returned, starting after both headers at byte 8. The caller
    // owns the copy and frees it.
    EXPECT_EQ(std::vector<U8>(page.begin() + 8, page.end()), std::vector<U8>(guid, guid + length));
    Portable_QevLib2Free(Ext, guid);
}

/* ------------------------------------------------------------------------
 * SATA passthrough
 */

QEVLIB2_SATA_PASSTHRU IdentifyRecord(QEVLIB2_HANDLE Handle, PU8 PtrData)
{
    // An ATA IDENTIFY DEVICE read: one 512-byte sector by PIO. Handle is the target, whereas the
    // adapter is passed to the call on its own.
    QEVLIB2_SATA_PASSTHRU sata;
    memset(&sata, 0, sizeof(sata));
    sata.Size = (U32)sizeof(sata);
    sata.Handle = Handle;
    sata.PIO = TRUE;
    sata.DataDirectionKnown = TRUE;
    sata.ReadDirection = TRUE;
    sata.ReplyDataLength = 512;
    sata.ReplyDataBuffer = PtrData;
    sata.Timeout = 100;
    sata.CommandFIS[0] = 0x27;
    sata.CommandFIS[1] = 0x80;
    sata.CommandFIS[2] = 0xEC;
    sata.CommandFIS[7] = 0x10;
    sata.CommandFIS[25] = 0x99;     /* beyond the 20 bytes sent */
    return sata;
}

TEST_F(RequestLayer, SataPassthroughSendsTheFisAndReturnsTheReply)
{
    gResponder = [](DriverRequest &r) {
        MPI2_SATA_PASSTHROUGH_REPLY reply;
        memset(&reply, 0, sizeof(reply));
        reply.Function = MPI2_FUNCTION_SATA_PASSTHROUGH;
        reply.SASStatus = 0x00;
        // An error status with the log info bit. The call still returns success because a reply
        // did arrive, so the caller must read IocStatus, where it appears as 0x0047 with flags 3.
        reply.IOCStatus = 0x8047;
        reply.IOCLogInfo = 0x0BAD;
        reply.StatusFIS[0] = 0x34;
        // The first and last of the 20 status bytes, to show that the whole block is copied back.
        reply.StatusFIS[19] = 0x77;
        reply.StatusControlRegisters = 0x00000123;
        reply.TransferCount = 512;
        WriteReply(r, &reply, sizeof(reply));
        WriteDataIn(r, std::vector<U8>(512, 0x41));
        return 0;
    };
    U8 data[512];
    QEVLIB2_SATA_PASSTHRU sata = IdentifyRecord(Device, data);
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2SendSataPassthrough(&Adapter, &sata));

    const DriverRequest &sent = gRequests.at(0);
    // 28 bytes of fixed fields and the 20-byte command FIS.
    ASSERT_EQ(48u, sent.Message.size());
    EXPECT_EQ(kDeviceDevHandle, MessageU16(sent, 0));
    EXPECT_EQ(MPI2_FUNCTION_SATA_PASSTHROUGH, sent.Message[3]);
    EXPECT_EQ(MPI2_SATA_PT_REQ_PT_FLAGS_PIO | MPI2_SATA_PT_REQ_PT_FLAGS_READ, MessageU16(sent, 4));
    EXPECT_EQ(512u, MessageU32(sent, 24));
    EXPECT_EQ(std::vector<U8>(sata.CommandFIS, sata.CommandFIS + 20),
              std::vector<U8>(sent.Message.begin() + 28, sent.Message.end()));
    EXPECT_EQ(100u, sent.Timeout);
    EXPECT_EQ(48u, sent.ReplySize);
    EXPECT_EQ(nullptr, sent.DataOut);
    EXPECT_EQ(512u, sent.DataInSize);

    // Taken from the reply's TransferCount, so it tells how much was really moved and not what was
    // asked for.
    EXPECT_EQ(512u, sata.DataLength);
    EXPECT_EQ(0x34, sata.StatusFIS[0]);
    EXPECT_EQ(0x77, sata.StatusFIS[19]);
    EXPECT_EQ(0x123u, sata.StatusControlReg);
    EXPECT_EQ(3u, sata.IocStatus.Flags);
    EXPECT_EQ(0x0047, sata.IocStatus.IocStatus);
    EXPECT_EQ(0x41, data[511]);
}

TEST_F(RequestLayer, SataPassthroughFlagsAndAddressing)
{
    gResponder = [](DriverRequest &r) { ReplyWithStatus(r, 0); return 0; };
    U8 data[512];

    QEVLIB2_SATA_PASSTHRU unknownDirection = IdentifyRecord(Member, data);
    // IdentifyRecord has set ReadDirection, which must now be ignored: the expected flags hold
    // 0x0004 for an unspecified direction and no read bit. Together with diagnostic 0x0100, DMA
    // 0x0020 and PIO 0x0010 that makes 0x0134.
    unknownDirection.DataDirectionKnown = FALSE;
    unknownDirection.ExeDiag = TRUE;
    unknownDirection.DMA = TRUE;
    ASSERT_EQ(ZAM_STATUS_SUCCESS, QevLib2SendSataPassthrough(&Adapter, &unknownDirection));
    EXPECT_EQ(kMemberDevHandle, MessageU16(gRequests.at(0), 0));
    EXPECT_EQ(0x0100 | 0x0020 | 0x0010 | 0x0004, MessageU16(gRequests[0], 4));

    QEVLIB2_SATA_PASSTHRU wrongSize = IdentifyRecord(Device, data);
    // The size serves as the structure's version, so any other size is refused outright.
    wrongSize.Size = 336;
    EXPECT_EQ(ZAM_STATUS_INVALID_STRUCT_VERSION, QevLib2SendSataPassthrough(&Adapter, &wrongSize));
    QEVLIB2_SATA_PASSTHRU volume = IdentifyRecord(Volume, data);
    EXPECT_EQ(ZAM_STATUS_INVALID_HANDLE, QevLib2SendSataPassthrough(&Adapter, &volume));
    // Still the one request from the first part, so neither refusal reached the driver.
    EXPECT_EQ(1u, gRequests.size());
}

} // namespace
