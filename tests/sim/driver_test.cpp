// The simulated driver reached directly with crafted records of both
// layouts: what it refuses, what it fills in, and how much it copies back.
#include "SimSupport.h"

#include <chrono>
#include <sys/mman.h>
#include <unistd.h>

using namespace simtest;

namespace {

// Covers the cases the tests need from one driver: adapter numbers 0 and 2 with a gap at 1, an
// enabled volume, an inactive volume, and three disks that all belong to a volume and so have no
// address of their own. Records are built by the small helpers below and sent with rig.Ioctl,
// which yields -1 and an error number on refusal; MPI requests go through rig.Mpi, which can use
// the 32-bit or the 64-bit record. A driver refusal is distinct from a firmware error, which
// arrives inside a successful call's reply.
const char kTwoAdapters[] = R"({
  "adapters": [
    { "number": 0, "pci": { "deviceId": "0x0301", "bus": 4, "device": 2, "function": 1 },
      "driver": { "version": "qev3 test", "hostScsiId": 9 },
      "enclosures": [ { "handle": 1, "slots": 4 } ],
      "disks": [ { "slot": 0 }, { "slot": 1 }, { "slot": 2 } ],
      "volumes": [ { "handle": 320, "type": "RAID1", "members": [ "1:0", "1:1" ] },
                   { "handle": 321, "type": "RAID0", "inactiveStatus": 2, "members": [ "1:2" ] } ] },
    { "number": 2 }
  ]
})";

// Fills in just the header, as the rest is the driver's to answer. The size can be set apart from
// the real record size to make the header contradict the request code.
std::vector<uint8_t> IocInfoRecord(uint32_t adapter, uint32_t size = sizeof(DRIVER_IOC_INFO))
{
    auto r = Zeroed<DRIVER_IOC_INFO>();
    r.Header.AdapterNumber = adapter;
    r.Header.RecordSize = size;
    return Bytes(r);
}

// One record serves both lookups, and the all-ones fields tell which is meant. Bus and target
// 0xFFFFFFFF with a handle ask for the address; handle 0xFFFF with a bus and target ask for the
// handle.
std::vector<uint8_t> MappingRecord(uint32_t adapter, uint32_t bus, uint32_t target, uint16_t handle)
{
    auto r = Zeroed<DRIVER_BUS_TARGET_MAPPING>();
    r.Header.AdapterNumber = adapter;
    r.Header.RecordSize = sizeof r;
    r.Bus = bus;
    r.TargetId = target;
    r.DevHandle = handle;
    return Bytes(r);
}

// The function code is the only field this request needs; everything else stays zero.
std::vector<uint8_t> IocFactsMessage()
{
    auto m = Zeroed<MPI2_IOC_FACTS_REQUEST>();
    m.Function = MPI2_FUNCTION_IOC_FACTS;
    return Bytes(m);
}

TEST(SimDriver, RefusesWhatADriverRefuses)
{
    Rig rig(kTwoAdapters);
    // Node, request code and record vary independently, because each of them can be the reason for
    // a refusal.
    struct Case
    {
        const char *what;
        std::string node;
        unsigned long code;
        std::vector<uint8_t> record;
        int error;
    };
    // Large enough for the 64-bit record and 32 bytes more, so the size written in the header is
    // what gets refused, not a short buffer.
    std::vector<uint8_t> wrongMpiSize(sizeof(DRIVER_MPI_COMMAND64) + 32, 0);
    DRIVER_IOCTL_HEADER h = {0, 0, sizeof(DRIVER_MPI_COMMAND32)};  // 32-bit size under the 64-bit code
    memcpy(wrongMpiSize.data(), &h, sizeof h);
    // The error number tells the caller what was wrong: ENOTTY for an unknown code, EINVAL for a
    // record that contradicts itself, ENODEV for an adapter this node doesn't serve, and ENXIO for
    // a device or address that isn't there. The size is part of a request code, so number 17 with
    // size 96 counts as unknown. Adapter 0 exists, yet it is ENODEV on the other node.
    const Case cases[] = {
        {"unknown request code", DRIVER_NODE_QEV3CTL, 0xC05C4C12u, IocInfoRecord(0), ENOTTY},
        {"known number, other size", DRIVER_NODE_QEV3CTL, DRIVER_IOWR(17, 96), IocInfoRecord(0), ENOTTY},
        {"record size not the code's", DRIVER_NODE_QEV3CTL, IOCTL_IOC_INFO, IocInfoRecord(0, 88), EINVAL},
        {"MPI record size of the other layout", DRIVER_NODE_QEV3CTL, IOCTL_MPI_COMMAND64, wrongMpiSize, EINVAL},
        {"no adapter 1 on the node", DRIVER_NODE_QEV3CTL, IOCTL_IOC_INFO, IocInfoRecord(1), ENODEV},
        {"adapter on another node", DRIVER_NODE_QEV2CTL_WD, IOCTL_IOC_INFO, IocInfoRecord(0), ENODEV},
        {"mapping with both directions", DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING,
         MappingRecord(0, 0, 0, 0x000A), EINVAL},
        {"mapping of an unknown handle", DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING,
         MappingRecord(0, 0xFFFFFFFF, 0xFFFFFFFF, 0x0777), ENXIO},
        {"mapping of a free target", DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING,
         MappingRecord(0, 0, 200, 0xFFFF), ENXIO},
    };
    for (const Case &c : cases)
    {
        // The call writes into the record it is given, so it gets a copy and the table stays
        // constant.
        std::vector<uint8_t> record = c.record;
        int error = 0;
        EXPECT_EQ(rig.Ioctl(c.node, c.code, &record, &error), -1) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(SimDriver, RefusesMpiBuffersItCannotReach)
{
    Rig rig(kTwoAdapters);
    // Runs every refusal with both record layouts, as pointers and offsets differ between them.
    for (bool wide : {false, true})
    {
        MpiCall nullReply;
        nullReply.wide = wide;
        nullReply.message = IocFactsMessage();
        nullReply.nullReply = true;
        Exchange x = rig.Mpi(nullReply);
        EXPECT_EQ(x.result, -1);
        EXPECT_EQ(x.error, EFAULT);

        // Each call from here on is a copy of an earlier one with the earlier fault undone and a
        // new one added, so a single cause remains. Forgetting to undo one would let the old error
        // hide the new one.
        MpiCall nullIn = nullReply;
        nullIn.nullReply = false;
        nullIn.inSize = 16;
        nullIn.nullIn = true;
        x = rig.Mpi(nullIn);
        EXPECT_EQ(x.result, -1);
        EXPECT_EQ(x.error, EFAULT);

        // An empty message is an invalid request, EINVAL, whereas the null buffers above are
        // addresses that can't be reached, EFAULT. The 16-byte data buffer is still requested, but
        // is valid now.
        MpiCall noMessage = nullIn;
        noMessage.nullIn = false;
        noMessage.message.clear();
        x = rig.Mpi(noMessage);
        EXPECT_EQ(x.result, -1);
        EXPECT_EQ(x.error, EINVAL);

        MpiCall huge = noMessage;
        huge.message = IocFactsMessage();
        // 16777217 bytes, one more than 16 MiB.
        huge.inSize = (16u << 20) + 1;
        x = rig.Mpi(huge);
        EXPECT_EQ(x.result, -1);
        EXPECT_EQ(x.error, EINVAL) << "more than the driver maps for one request";

        MpiCall missing = noMessage;
        // A valid message again, and the size is back to 16 because the copy was taken from
        // noMessage rather than from huge. The missing adapter number is the one fault left.
        missing.message = IocFactsMessage();
        missing.adapter = 1;
        x = rig.Mpi(missing);
        EXPECT_EQ(x.error, ENODEV);
    }
}

TEST(SimDriver, AdapterInformationComesFromTheModel)
{
    Rig rig(kTwoAdapters);
    std::vector<uint8_t> record = IocInfoRecord(0);
    int error = 0;
    ASSERT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_IOC_INFO, &record, &error), 0);
    auto info = qevsim::RecordOf<DRIVER_IOC_INFO>(record);
    EXPECT_EQ(info.Header.AdapterNumber, 0u);
    EXPECT_EQ(info.Header.RecordSize, sizeof(DRIVER_IOC_INFO));
    EXPECT_EQ(info.PciDeviceId, 0x0301u);
    // The location packs bus, device and function into one value, so the expected value is built
    // with the same macro in that order.
    EXPECT_EQ(info.PciLocation, DRIVER_PCI_LOCATION(4, 2, 1));
    EXPECT_EQ(info.HostScsiId, 9);
    EXPECT_STREQ(info.DriverVersion, "qev3 test");
    // Every disk belongs to a volume: the enclosure processor and the
    // enabled volume are what the operating system sees.
    EXPECT_EQ(info.NumDevicesAttached, 2u);
}

// Shows that a known handle gets a successful answer even when the system has no address for it: a
// hidden member and an inactive volume return all ones. That differs from an unknown handle, which
// fails with ENXIO.
TEST(SimDriver, MappingAnswersEveryKnownHandle)
{
    Rig rig(kTwoAdapters);
    const qevsim::Adapter &a = rig.model.adapters[0];
    const qevsim::Disk &member = a.disks[0];
    const qevsim::Enclosure &enc = a.enclosures[0];
    struct Case
    {
        const char *what;
        uint16_t handle;
        uint32_t bus, target;
    };
    const Case cases[] = {
        {"enclosure processor", enc.processorHandle, 0, enc.processorTarget},
        {"enabled volume", 320, 0, a.FindVolume(320)->target},
        {"hidden member", member.handle, 0xFFFFFFFF, 0xFFFFFFFF},
        {"inactive volume", 321, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases)
    {
        std::vector<uint8_t> record = MappingRecord(0, 0xFFFFFFFF, 0xFFFFFFFF, c.handle);
        int error = 0;
        ASSERT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &record, &error), 0) << c.what;
        auto map = qevsim::RecordOf<DRIVER_BUS_TARGET_MAPPING>(record);
        EXPECT_EQ(map.Bus, c.bus) << c.what;
        EXPECT_EQ(map.TargetId, c.target) << c.what;
        // The handle that was asked for has to come back unchanged next to the address.
        EXPECT_EQ(map.DevHandle, c.handle) << c.what;
    }
    // And back: the volume's address names the volume.
    std::vector<uint8_t> record = MappingRecord(0, 0, a.FindVolume(320)->target, 0xFFFF);
    int error = 0;
    ASSERT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &record, &error), 0);
    EXPECT_EQ(qevsim::RecordOf<DRIVER_BUS_TARGET_MAPPING>(record).DevHandle, 320);
}

TEST(SimDriver, IocFactsInBothLayouts)
{
    // The topology states just the firmware values checked below; the adapter is otherwise left to
    // its defaults.
    Rig rig(R"({"adapters": [{"firmware": {"version": "17.2.3.4", "maxTargets": 128, "requestCredit": 600,
                                           "iocNumber": 3, "productId": "0x2105"}}]})");
    for (bool wide : {false, true})
    {
        MpiCall call;
        call.wide = wide;
        call.message = IocFactsMessage();
        call.replySize = sizeof(MPI2_IOC_FACTS_REPLY);
        Exchange x = rig.Mpi(call);
        ASSERT_EQ(x.result, 0);
        auto facts = qevsim::RecordOf<MPI2_IOC_FACTS_REPLY>(x.reply);
        EXPECT_EQ(facts.Function, MPI2_FUNCTION_IOC_FACTS);
        // The length in a reply header counts 32-bit words, not bytes.
        EXPECT_EQ(facts.MsgLength, sizeof(MPI2_IOC_FACTS_REPLY) / 4);
        EXPECT_EQ(facts.IOCStatus, MPI2_IOCSTATUS_SUCCESS);
        EXPECT_EQ(facts.MsgVersion, MPI2_VERSION_02_05);
        EXPECT_EQ(facts.IOCCapabilities & MPI2_IOCFACTS_CAPABILITY_INTEGRATED_RAID,
                  static_cast<U32>(MPI2_IOCFACTS_CAPABILITY_INTEGRATED_RAID));
        EXPECT_EQ(facts.FWVersion.Struct.Major, 17);
        EXPECT_EQ(facts.FWVersion.Struct.Minor, 2);
        EXPECT_EQ(facts.FWVersion.Struct.Unit, 3);
        EXPECT_EQ(facts.FWVersion.Struct.Dev, 4);
        EXPECT_EQ(facts.MaxTargets, 128);
        EXPECT_EQ(facts.RequestCredit, 600);
        EXPECT_EQ(facts.IOCNumber, 3);
        // The product ID holds several bit fields, so the type is masked out before comparing. In
        // the stated 0x2105 it is the SAS type.
        EXPECT_EQ(facts.ProductID & MPI2_FW_HEADER_PID_TYPE_MASK, MPI2_FW_HEADER_PID_TYPE_SAS);
    }
}

TEST(SimDriver, CopiesNoMoreThanTheHostMadeRoomFor)
{
    Rig rig(kTwoAdapters);
    // IOC FACTS into 16 bytes: the rest of the buffer stays as it was.
    MpiCall facts;
    facts.message = IocFactsMessage();
    facts.replySize = 16;
    Exchange x = rig.Mpi(facts);
    ASSERT_EQ(x.result, 0);
    // Byte 3 of a reply is the function code. It lies within the 16 bytes, so the start of the
    // reply did arrive.
    EXPECT_EQ(x.reply[3], MPI2_FUNCTION_IOC_FACTS);
    EXPECT_EQ(x.reply.size(), 16u);

    // A page into a buffer shorter than the page, and longer than it.
    PageRead full = ReadPage(rig, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0);
    ASSERT_EQ(full.status, 0);
    ASSERT_EQ(full.page.size(), sizeof(MPI2_CONFIG_PAGE_IOC_6));
    // The last argument is the size of the host's buffer. A short buffer gets the first 24 bytes
    // of the page, identical to the full read, and not an error.
    PageRead shorter = ReadPage(rig, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0, MPI2_CONFIG_ACTION_PAGE_READ_CURRENT, 24);
    ASSERT_EQ(shorter.page.size(), 24u);
    EXPECT_TRUE(std::equal(shorter.page.begin(), shorter.page.end(), full.page.begin()));
    PageRead longer = ReadPage(rig, MPI2_CONFIG_PAGETYPE_IOC, 6, 0, 0, MPI2_CONFIG_ACTION_PAGE_READ_CURRENT, 100);
    ASSERT_EQ(longer.page.size(), 100u);
    EXPECT_TRUE(std::equal(full.page.begin(), full.page.end(), longer.page.begin()));
    // The index is the first byte after the page. 0xEE is what the buffer was filled with before
    // the call, so finding it shows that the copy ended with the page.
    EXPECT_EQ(longer.page[sizeof(MPI2_CONFIG_PAGE_IOC_6)], 0xEE) << "bytes past the page stay untouched";

    // Sense is written whole, zeros when there is none.
    MpiCall withSense = facts;
    withSense.replySize = sizeof(MPI2_IOC_FACTS_REPLY);
    withSense.senseSize = 32;
    x = rig.Mpi(withSense);
    ASSERT_EQ(x.result, 0);
    EXPECT_EQ(x.sense, std::vector<uint8_t>(32, 0));
}

TEST(SimDriver, UnknownFunctionIsAnsweredNotRefused)
{
    Rig rig(kTwoAdapters);
    MpiCall call;
    call.message.assign(12, 0);
    // The function code sits at byte 3 of a request, as it does in the reply. The driver passes on
    // a function it doesn't know, so the ioctl succeeds and the error is found in the reply's IOC
    // status.
    call.message[3] = 0x7A;
    Exchange x = rig.Mpi(call);
    ASSERT_EQ(x.result, 0);
    EXPECT_EQ(x.IocStatus(), MPI2_IOCSTATUS_INVALID_FUNCTION);
    EXPECT_EQ(x.reply[3], 0x7A);
}

TEST(SimDriver, BiosImageIsAnExpansionRomWithTheVersion)
{
    Rig rig(R"({"adapters": [{"firmware": {"biosVersion": "8.37.2.1", "biosImageSize": 98304}}]})");
    // Asks with an image size of zero and no data buffer, just to learn the total from the reply.
    // It is then the template for the chunk requests.
    MpiCall size;
    auto m = Zeroed<MPI2_FW_UPLOAD_REQUEST>();
    m.ImageType = MPI2_FW_UPLOAD_ITYPE_BIOS_FLASH;
    m.Function = MPI2_FUNCTION_FW_UPLOAD;
    size.message = Bytes(m);
    size.message.resize(MPI2_FW_UPLOAD_REQUEST_MSG_LENGTH);
    size.replySize = sizeof(MPI2_FW_UPLOAD_REPLY);
    Exchange x = rig.Mpi(size);
    ASSERT_EQ(x.result, 0);
    uint32_t total = QEVSIM_PEEK(x.reply, MPI2_FW_UPLOAD_REPLY, ActualImageSize);
    ASSERT_EQ(total, 98304u);

    // In chunks of 64 KiB, as the library reads it.
    std::vector<uint8_t> image;
    // 98304 bytes take two rounds: 65536 at offset 0 and the remaining 32768 at offset 65536.
    // Without the minimum, the second round would ask for bytes past the end of the image.
    for (uint32_t offset = 0; offset < total; offset += 0x10000)
    {
        MpiCall chunk = size;
        // The same message structure is reused, so image type and function carry over and only
        // offset and size change.
        m.ImageOffset = offset;
        m.ImageSize = std::min<uint32_t>(0x10000, total - offset);
        chunk.message = Bytes(m);
        chunk.message.resize(MPI2_FW_UPLOAD_REQUEST_MSG_LENGTH);
        // The data buffer must match the size in the message. The whole buffer is appended to the
        // image, so a larger one would add bytes that aren't part of it.
        chunk.inSize = m.ImageSize;
        Exchange c = rig.Mpi(chunk);
        ASSERT_EQ(c.result, 0);
        image.insert(image.end(), c.in.begin(), c.in.end());
    }
    ASSERT_EQ(image.size(), total);
    auto rom = qevsim::RecordOf<MPI2_BIOS_IMAGE_ROM_HEADER>(image);
    EXPECT_EQ(rom.Signature, MPI2_BIOS_IMAGE_SIGNATURE);
    // The ROM header gives the offset of the PCI data structure. Copying from there on lets the
    // fields and the bytes after the structure be read from position 0.
    std::vector<uint8_t> at(image.begin() + rom.PciDataOffset, image.end());
    auto pci = qevsim::RecordOf<MPI2_BIOS_IMAGE_PCI_DATA>(at);
    EXPECT_EQ(memcmp(pci.Signature, "PCIR", 4), 0);
    EXPECT_EQ(pci.CodeType, MPI2_BIOS_IMAGE_CODE_TYPE_VERSIONED);
    // The structure's length depends on its revision, and the last two version numbers follow
    // directly after it. A wrong length would read them from the wrong place.
    size_t length = pci.StructureRevision <= MPI2_BIOS_IMAGE_PCI_DATA_REVISION_SHORT
                        ? MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_SHORT
                        : MPI2_BIOS_IMAGE_PCI_DATA_LENGTH_LONG;
    uint32_t version = (uint32_t(pci.CodeRevision) << 16) | (uint32_t(at[length]) << 8) | at[length + 1];
    EXPECT_EQ(version, 0x08250201u);
    uint8_t sum = 0;
    for (uint8_t b : image)
    {
        // The sum is cut to eight bits at each step, so it is taken modulo 256, which is how an
        // expansion ROM's checksum is defined.
        sum = static_cast<uint8_t>(sum + b);
    }
    EXPECT_EQ(sum, 0) << "the ROM's bytes sum to zero";
}

TEST(SimDriver, ServiceTimeDelaysTheAnswer)
{
    Rig rig(R"({"serviceTime": {"IOC_INFO": 0.05, "default": 0}, "adapters": [{}]})");
    // Measures one ioctl with a clock that can't jump backwards. The result is ignored, because a
    // refused request takes its service time as well; the record is taken by value so that the
    // call can write to it.
    auto timed = [&](unsigned long code, std::vector<uint8_t> record) {
        int error = 0;
        auto start = std::chrono::steady_clock::now();
        rig.Ioctl(DRIVER_NODE_QEV3CTL, code, &record, &error);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    EXPECT_GE(timed(IOCTL_IOC_INFO, IocInfoRecord(0)), 0.05);
    // This request isn't named in the topology, so it gets the default of 0 and must finish sooner
    // than the delayed one.
    EXPECT_LT(timed(IOCTL_BUS_TARGET_MAPPING, MappingRecord(0, 0xFFFFFFFF, 0xFFFFFFFF, 9)), 0.05);
}

}  // namespace

// The preload library's copies: in place, yet failing (EFAULT) on what
// the process cannot read or write instead of crashing it.
TEST(SimDriver, ProcessMemoryRefusesWhatTheProcessCannotReach)
{
    long pageSize = sysconf(_SC_PAGESIZE);
    size_t page = static_cast<size_t>(pageSize);
    // Three adjacent pages are set up to be writable, inaccessible and read-only, in that order.
    // They are adjacent so that one copy can start in a readable page and run into one that isn't.
    uint8_t *pages = static_cast<uint8_t *>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    // The fill has to come before the protection changes, since writing to the second or third
    // page afterwards would crash the test.
    memset(pages, 0x5A, 3 * page);
    ASSERT_EQ(0, mprotect(pages + page, page, PROT_NONE));
    ASSERT_EQ(0, mprotect(pages + 2 * page, page, PROT_READ));
    // ProcessMemory takes addresses as 64-bit numbers, so pointers are converted by way of
    // uintptr_t.
    auto at = [&](size_t offset) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pages + offset)); };

    qevsim::ProcessMemory memory;
    uint8_t buffer[64];
    memset(buffer, 0, sizeof buffer);
    // Ends exactly at the page boundary, so nothing of the inaccessible page is touched. The next
    // read starts 32 bytes later and needs 32 bytes from each page.
    EXPECT_TRUE(memory.Read(at(page - 64), buffer, 64));
    EXPECT_EQ(buffer[63], 0x5A);
    EXPECT_FALSE(memory.Read(at(page - 32), buffer, 64)) << "runs into an unreadable page";
    EXPECT_FALSE(memory.Read(0, buffer, 1));
    // A zero length succeeds even at address 0, where reading a single byte fails, so an absent
    // buffer of size 0 needs no special handling by the caller.
    EXPECT_TRUE(memory.Read(0, buffer, 0)) << "nothing to copy";

    uint8_t ones[16];
    memset(ones, 1, sizeof ones);
    EXPECT_TRUE(memory.Write(at(0), ones, sizeof ones));
    EXPECT_EQ(pages[15], 1);
    EXPECT_FALSE(memory.Write(at(2 * page), ones, sizeof ones)) << "a read-only page";
    EXPECT_EQ(pages[2 * page], 0x5A);
    EXPECT_TRUE(memory.Read(at(2 * page), buffer, 16)) << "which can still be read";

    // A batch stops at its first failing copy; the ones before it are made.
    uint8_t first[8], second[8];
    memset(first, 0, sizeof first);
    // The first span is readable and the second lies in the inaccessible page. Offset 16 is just
    // past the bytes overwritten above, so 0x5A is still expected there.
    const qevsim::UserSpan spans[] = {{at(16), first, sizeof first}, {at(page), second, sizeof second}};
    EXPECT_FALSE(memory.ReadAll(spans, 2));
    EXPECT_EQ(first[0], 0x5A);
    // The failing write is in the middle: offset 32 must have changed and offset 48 must not. A
    // batch is therefore not undone on failure, and a caller has to expect a partial result.
    const qevsim::UserSpan writes[] = {{at(32), ones, 4}, {at(2 * page), ones, 4}, {at(48), ones, 4}};
    EXPECT_FALSE(memory.WriteAll(writes, 3));
    EXPECT_EQ(pages[32], 1);
    EXPECT_EQ(pages[48], 0x5A) << "nothing after the failing copy";

    munmap(pages, 3 * page);
}

namespace {

// A topology states the driver's answers a real system gave: a mapping per
// device (an address, the unknown marker or none at all) and the count of
// attached devices.
TEST(SimDriver, StatedMappingAndAttachedCount)
{
    // The attached count is stated as 9, more than the devices listed, so it can't have been
    // derived from them. The third disk states no mapping and shows that deriving still works
    // beside stated answers.
    Rig rig(R"({"adapters": [{"driver": {"devicesAttached": 9},
                              "enclosures": [{"slots": 4, "processorMapping": "unknown"}],
                              "disks": [{"mapping": {"bus": 2, "target": 7}}, {"mapping": "none"}, {},
                                        {"mapping": "unknown"}],
                              "expanders": [{"handle": "0x0030"}]}]})");
    const qevsim::Adapter &a = rig.model.adapters[0];
    std::vector<uint8_t> info = IocInfoRecord(0);
    int error = 0;
    ASSERT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_IOC_INFO, &info, &error), 0);
    EXPECT_EQ(qevsim::RecordOf<DRIVER_IOC_INFO>(info).NumDevicesAttached, 9u);

    struct Case
    {
        const char *what;
        uint16_t handle;
        int error;
        uint32_t bus, target;
    };
    // "none" and "unknown" are different answers: the first makes the driver refuse with ENXIO,
    // the second is a success that carries all ones. The disk without a statement gets bus 0 and
    // its target from the model.
    const Case cases[] = {
        {"stated address", a.FindDiskAt(1, 0)->handle, 0, 2, 7},
        {"no answer", a.FindDiskAt(1, 1)->handle, ENXIO, 0, 0},
        {"derived", a.FindDiskAt(1, 2)->handle, 0, 0, a.FindDiskAt(1, 2)->target},
        {"stated unknown", a.FindDiskAt(1, 3)->handle, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"stated unknown processor", a.enclosures[0].processorHandle, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {"an expander has no address", 0x0030, 0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case &c : cases)
    {
        std::vector<uint8_t> record = MappingRecord(0, 0xFFFFFFFF, 0xFFFFFFFF, c.handle);
        error = 0;
        int result = rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &record, &error);
        // The error number counts only when the call failed, so a success is compared as 0. The
        // address is then checked only for successful calls, which leaves the zeros in the refused
        // case unused.
        EXPECT_EQ(result == 0 ? 0 : error, c.error) << c.what;
        if (result == 0)
        {
            auto map = qevsim::RecordOf<DRIVER_BUS_TARGET_MAPPING>(record);
            EXPECT_EQ(map.Bus, c.bus) << c.what;
            EXPECT_EQ(map.TargetId, c.target) << c.what;
        }
    }
    // And back: the stated address names its disk; the derived one of a
    // disk with a stated answer names nothing.
    std::vector<uint8_t> back = MappingRecord(0, 2, 7, 0xFFFF);
    ASSERT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &back, &error), 0);
    EXPECT_EQ(qevsim::RecordOf<DRIVER_BUS_TARGET_MAPPING>(back).DevHandle, a.FindDiskAt(1, 0)->handle);
    // The model still holds a derived target for the first disk, but its stated address replaces
    // it in both directions. If the old one still resolved, two addresses would name one disk.
    std::vector<uint8_t> old = MappingRecord(0, 0, a.FindDiskAt(1, 0)->target, 0xFFFF);
    EXPECT_EQ(rig.Ioctl(DRIVER_NODE_QEV3CTL, IOCTL_BUS_TARGET_MAPPING, &old, &error), -1);
    EXPECT_EQ(error, ENXIO);
}

}  // namespace
