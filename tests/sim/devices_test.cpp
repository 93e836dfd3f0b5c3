// Requests that reach devices: SCSI IO to what the host sees, RAID
// passthrough to members and hot spares, SATA passthrough and the
// enclosure processor.
#include "SimSupport.h"

#include "mpi2_init.h"
#include "mpi2_raid.h"
#include "mpi2_sas.h"

using namespace simtest;

namespace {

// Each test builds its own Rig from a JSON topology, sends MPI messages to handles looked up in
// rig.model and compares the returned bytes with the standards' layouts and with the model. Most
// SCSI traffic goes through Command, whose result keeps the IOC status, the SCSI status and the
// data apart, because a request can succeed at one level and fail at another. Here slot 0 is a
// plain exposed disk, slot 1 exceeds 32-bit addressing, slot 2 takes ATA commands, slots 3 and 4
// are hidden behind volume 320, and volume 321 is inactive. Enclosure 2 exists without a
// processor, which must fail differently from an unknown enclosure.
const char kTopology[] = R"({
  "adapters": [ {
    "enclosures": [ { "handle": 1, "slots": 8 }, { "handle": 2, "slots": 2, "processor": false } ],
    "disks": [
      { "slot": 0, "serial": "SER-0", "vendor": "YORDISK", "fru": "FRU12345" },
      { "slot": 1, "blocks": 7814037168 },
      { "slot": 2, "protocol": "SATA", "media": "SSD", "ataModel": "TWS480 SATA SSD                     YOR " },
      { "slot": 3 }, { "slot": 4 }, { "slot": 5 },
      { "enclosure": 2, "slot": 0 } ],
    "volumes": [ { "handle": 320, "type": "RAID1", "members": [ "1:3", "1:4" ] },
                 { "handle": 321, "type": "RAID0", "inactiveStatus": 1, "members": [ "1:5" ] } ]
  } ]
})";

// One finished SCSI request. The two values copied out of the reply frame save callers from
// decoding it again, while the raw exchange stays available for data and sense.
struct Scsi
{
    // Holds the driver result, reply frame, data-in buffer and sense buffer. The data buffer is as
    // long as the request asked for, so bytes past transfer are not the device's answer.
    Exchange x;
    uint8_t scsiStatus = 0;
    // Bytes the device returned, which may be fewer than the requested length. Tests that compare
    // a whole answer cut the data buffer to this count first.
    uint32_t transfer = 0;
};

// Sends one CDB to a handle, either as plain SCSI IO or as RAID passthrough depending on function,
// and unpacks the reply. It checks that the driver accepted the call and that the reply echoes the
// function, but leaves the IOC status and SCSI status to the caller, since many tests expect those
// to report a refusal. The checks are EXPECT rather than ASSERT because ASSERT can't be used in a
// function that returns a value.
Scsi Command(Rig &rig, U8 function, uint16_t handle, std::vector<uint8_t> cdb, uint32_t length)
{
    MpiCall call;
    call.message = ScsiMessage(function, handle, cdb, length);
    call.replySize = sizeof(MPI2_SCSI_IO_REPLY);
    // The data buffer gets the same size as the length in the message. An allocation length inside
    // the CDB is separate and must be kept in step by the caller, as kInquiry with 255 does.
    call.inSize = length;
    // The sense tests compare the full buffer, so their expected vectors of 252 bytes depend on
    // this size.
    call.senseSize = 252;
    Scsi s;
    s.x = rig.Mpi(call);
    EXPECT_EQ(s.x.result, 0);
    auto reply = qevsim::RecordOf<MPI2_SCSI_IO_REPLY>(s.x.reply);
    EXPECT_EQ(reply.Function, function);
    s.scsiStatus = reply.SCSIStatus;
    s.transfer = reply.TransferCount;
    return s;
}

// Standard INQUIRY. Bytes 3 and 4 hold the big-endian allocation length, 0x00FF, which is the 255
// passed as the length next to it.
const std::vector<uint8_t> kInquiry = {0x12, 0x00, 0x00, 0x00, 0xFF, 0x00};
// INQUIRY with the EVPD bit set in byte 1, so byte 2 selects a vital product data page instead of
// the standard data. The allocation length is again 255.
std::vector<uint8_t> Vpd(uint8_t page) { return {0x12, 0x01, page, 0x00, 0xFF, 0x00}; }
// READ CAPACITY(10). It has no allocation length; the answer is 8 bytes, a 32-bit last block
// address followed by a 32-bit block size.
const std::vector<uint8_t> kCapacity10 = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// READ CAPACITY(16) is service action 0x10 of opcode 0x9E. Bytes 10 to 13 hold the allocation
// length, 0x20, matching the 32 bytes the callers request. Its last block address is 64 bits wide.
const std::vector<uint8_t> kCapacity16 = {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0};

// Reads a big-endian number by shifting in one byte at a time, as SCSI data is laid out: bytes 00
// 00 02 00 give 512. The range must lie inside the vector, and a width above 8 would push the
// leading bytes out of the result.
uint64_t Big(const std::vector<uint8_t> &b, size_t at, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; i++)
    {
        v = (v << 8) | b[at + i];
    }
    return v;
}

// Takes exactly n bytes, without trimming padding or stopping at a zero byte. Expected strings
// therefore have to include their trailing spaces, and a text with an embedded zero can be
// compared too.
std::string Text(const std::vector<uint8_t> &b, size_t at, size_t n)
{
    return std::string(reinterpret_cast<const char *>(b.data() + at), n);
}

TEST(SimDevices, ExposedDiskAnswersTheDiscoveryCommands)
{
    Rig rig(kTopology);
    const qevsim::Disk &d = *rig.model.adapters[0].FindDiskAt(1, 0);
    Scsi inq = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, kInquiry, 255);
    // The device answers with fewer than 255 bytes, which the IOC reports as an underrun although
    // the command itself succeeded. The SCSI status on the next check is what shows success.
    EXPECT_EQ(inq.x.IocStatus(), MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN) << "less than asked for";
    EXPECT_EQ(inq.scsiStatus, MPI2_SCSI_STATUS_GOOD);
    // The last text read below ends at byte 121, so a shorter answer must stop the test before
    // leftover buffer bytes are compared as if they were data.
    ASSERT_GE(inq.transfer, 126u);
    // The low five bits of byte 0 are the peripheral device type; 0 is a direct access disk.
    EXPECT_EQ(inq.x.in[0] & 0x1F, 0);
    EXPECT_EQ(Text(inq.x.in, 8, 8), "YORDISK ");
    // The product field is 16 bytes wide and padded with spaces. The padding is computed from the
    // model's text, which must not be longer than the field, or the unsigned subtraction would
    // wrap.
    EXPECT_EQ(Text(inq.x.in, 16, 16), d.product + std::string(16 - d.product.size(), ' '));
    EXPECT_EQ(Text(inq.x.in, 36, 5), "SER-0");
    EXPECT_EQ(Text(inq.x.in, 74, 8), "FRU12345");
    EXPECT_EQ(Text(inq.x.in, 114, 8), "FRU12345");

    Scsi pages = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, Vpd(0x00), 255);
    ASSERT_EQ(pages.x.in[1], 0x00);
    // Byte 3 is the number of page codes and the codes start at byte 4. With four pages the list
    // is bytes 4 to 7, and the comparison also fixes their order.
    std::vector<uint8_t> list(pages.x.in.begin() + 4, pages.x.in.begin() + 4 + pages.x.in[3]);
    EXPECT_EQ(list, (std::vector<uint8_t>{0x00, 0x80, 0x83, 0xB1}));

    Scsi serial = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, Vpd(0x80), 255);
    EXPECT_EQ(serial.x.in[1], 0x80);
    // The page's own length field in bytes 2 and 3 sets how much text is read, so a padded serial
    // number would fail here even if it began with the right characters.
    EXPECT_EQ(Text(serial.x.in, 4, Big(serial.x.in, 2, 2)), "SER-0");

    // A four-byte page header comes first, so the first designator's header is bytes 4 to 7 and
    // its value starts at byte 8. Byte 4 carries the code set, byte 5 the association in bits 4
    // and 5 and the type in the low nibble, and byte 7 the value's length.
    Scsi id = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, Vpd(0x83), 255);
    EXPECT_EQ(id.x.in[4] & 0x0F, 1) << "binary code set";
    EXPECT_EQ(id.x.in[5] & 0x30, 0) << "logical unit";
    EXPECT_EQ(id.x.in[5] & 0x0F, 3) << "NAA";
    EXPECT_EQ(id.x.in[7], 8);
    EXPECT_EQ(Big(id.x.in, 8, 8), d.deviceId);

    Scsi b1 = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, Vpd(0xB1), 255);
    // Bytes 4 and 5 are the rotation rate in revolutions per minute. The topology gives this disk
    // no medium, so this also pins the default as a spinning disk.
    EXPECT_EQ(Big(b1.x.in, 4, 2), 7200u);

    Scsi cap = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, kCapacity10, 8);
    // The 8 bytes requested are exactly the size of the answer, so there is no underrun here,
    // unlike with the INQUIRY commands above.
    EXPECT_EQ(cap.x.IocStatus(), 0);
    // The command returns the address of the last block, not the number of blocks, hence the
    // subtraction.
    EXPECT_EQ(Big(cap.x.in, 0, 4), d.blocks - 1);
    EXPECT_EQ(Big(cap.x.in, 4, 4), 512u);
}

TEST(SimDevices, LargeDisksNeedReadCapacity16)
{
    Rig rig(kTopology);
    const qevsim::Disk &d = *rig.model.adapters[0].FindDiskAt(1, 1);
    Scsi cap10 = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, kCapacity10, 8);
    // The last address, 7814037167, exceeds the 4294967295 that 32 bits can hold. All ones tells
    // the host to ask again with the 16-byte command; a truncated address would look like a
    // smaller but valid disk.
    EXPECT_EQ(Big(cap10.x.in, 0, 4), 0xFFFFFFFFu);
    Scsi cap16 = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, kCapacity16, 32);
    EXPECT_EQ(Big(cap16.x.in, 0, 8), 7814037167u);
    EXPECT_EQ(Big(cap16.x.in, 8, 4), 512u);
}

TEST(SimDevices, UnsupportedCommandsAreIllegalRequests)
{
    Rig rig(kTopology);
    const qevsim::Adapter &a = rig.model.adapters[0];
    const uint16_t disk = a.FindDiskAt(1, 0)->handle;
    const uint16_t processor = a.enclosures[0].processorHandle;
    // The handle is part of each case because support depends on the device: the same capacity and
    // 0xB1 commands are answered by the exposed disk and refused by the enclosure processor.
    struct Case
    {
        const char *what;
        uint16_t handle;
        std::vector<uint8_t> cdb;
    };
    const Case cases[] = {
        {"a write", disk, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"a VPD page the disk lacks", disk, Vpd(0xB2)},
        {"capacity of an enclosure processor", processor, kCapacity10},
        {"characteristics of an enclosure processor", processor, Vpd(0xB1)},
    };
    for (const Case &c : cases)
    {
        Scsi s = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, c.handle, c.cdb, 32);
        // The request reached the device and came back, so the IOC reports success even though 32
        // bytes were asked for. The refusal is visible only through the check condition and its
        // sense data.
        EXPECT_EQ(s.x.IocStatus(), 0) << c.what;
        EXPECT_EQ(s.scsiStatus, MPI2_SCSI_STATUS_CHECK_CONDITION) << c.what;
        // Fixed-format sense keeps its response code in byte 0 and the sense key in the low nibble
        // of byte 2, so both need masking before they are compared.
        EXPECT_EQ(s.x.sense[0] & MPI2_SCSI_SENSE_RESPONSE_CODE_MASK, MPI2_SCSI_SENSE_FIXED_CURRENT) << c.what;
        EXPECT_EQ(s.x.sense[2] & MPI2_SCSI_SENSE_KEY_MASK, MPI2_SCSI_SENSE_KEY_ILLEGAL_REQUEST) << c.what;
        // The sense data proper takes 18 bytes, which leaves 252 - 18 = 234 bytes that must be
        // zero.
        EXPECT_EQ(std::vector<uint8_t>(s.x.sense.begin() + 18, s.x.sense.end()), std::vector<uint8_t>(252 - 18, 0))
            << "the rest of the sense buffer is cleared";
    }
    Scsi good = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, disk, kInquiry, 255);
    EXPECT_EQ(good.x.sense, std::vector<uint8_t>(252, 0)) << "no stale sense after a good command";
}

TEST(SimDevices, WhoAnswersWhichPath)
{
    Rig rig(kTopology);
    const qevsim::Adapter &a = rig.model.adapters[0];
    const uint16_t exposed = a.FindDiskAt(1, 0)->handle;
    const uint16_t member = a.FindDiskAt(1, 3)->handle;
    // Pairs a request function with a handle, since whether a device answers depends on both.
    struct Case
    {
        const char *what;
        U8 function;
        uint16_t handle;
        uint16_t status;
    };
    // INQUIRY for 255 bytes gets a shorter answer, so an underrun stands for "the device answered"
    // and device-not-there for "nobody did". Plain SCSI IO and passthrough are mirror images here:
    // a volume member is reachable only by passthrough, an exposed disk only by SCSI IO.
    const Case cases[] = {
        {"exposed disk by SCSI IO", MPI2_FUNCTION_SCSI_IO_REQUEST, exposed, MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
        {"member by SCSI IO", MPI2_FUNCTION_SCSI_IO_REQUEST, member, MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE},
        {"member by passthrough", MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, member, MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
        {"exposed disk by passthrough", MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, exposed,
         MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE},
        {"enabled volume", MPI2_FUNCTION_SCSI_IO_REQUEST, 320, MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
        {"inactive volume", MPI2_FUNCTION_SCSI_IO_REQUEST, 321, MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE},
        {"enclosure processor", MPI2_FUNCTION_SCSI_IO_REQUEST, a.enclosures[0].processorHandle,
         MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
        {"no device", MPI2_FUNCTION_SCSI_IO_REQUEST, 0x0777, MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE},
    };
    for (const Case &c : cases)
    {
        Scsi s = Command(rig, c.function, c.handle, kInquiry, 255);
        EXPECT_EQ(s.x.IocStatus(), c.status) << c.what;
    }
    Scsi processor = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, a.enclosures[0].processorHandle, kInquiry, 255);
    EXPECT_EQ(processor.x.in[0] & 0x1F, 0x0D) << "enclosure services device";
    Scsi volume = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, 320, kCapacity16, 32);
    // A volume's model stores the last block address itself, so nothing is subtracted as it is for
    // a disk's block count.
    EXPECT_EQ(Big(volume.x.in, 0, 8), a.FindVolume(320)->maxLba);
}

TEST(SimDevices, SataIdentifyCarriesTheModelNumber)
{
    Rig rig(kTopology);
    const qevsim::Adapter &a = rig.model.adapters[0];
    // Builds an ATA command as a host-to-device register FIS: byte 0 is the FIS type, byte 1
    // carries the flag that marks a command rather than a control update, and byte 2 is the ATA
    // command. The captured rig is shared, so successive calls talk to the same simulated adapter.
    auto identify = [&](uint16_t handle, uint8_t command) {
        auto m = Zeroed<MPI2_SATA_PASSTHROUGH_REQUEST>();
        m.DevHandle = handle;
        m.Function = MPI2_FUNCTION_SATA_PASSTHROUGH;
        m.PassthroughFlags = MPI2_SATA_PT_REQ_PT_FLAGS_PIO | MPI2_SATA_PT_REQ_PT_FLAGS_READ;
        // Half of the 512-byte IDENTIFY data is enough, as the model number ends at byte 93. The
        // data buffer below has to be given the same size.
        m.DataLength = 256;
        m.CommandFIS[0] = MPI2_SATA_FIS_TYPE_REGISTER_H2D;
        m.CommandFIS[1] = MPI2_SATA_FIS_FLAG_COMMAND;
        m.CommandFIS[2] = command;
        m.CommandFIS[7] = 0x10;
        MpiCall call;
        call.message = Bytes(m);
        // The message is brought to the length the request has on the wire, which need not equal
        // the size of the C structure.
        call.message.resize(MPI2_SATA_PASSTHROUGH_REQUEST_MSG_LENGTH);
        call.replySize = sizeof(MPI2_SATA_PASSTHROUGH_REPLY);
        call.inSize = 256;
        return rig.Mpi(call);
    };
    Exchange x = identify(a.FindDiskAt(1, 2)->handle, MPI2_ATA_COMMAND_IDENTIFY_DEVICE);
    ASSERT_EQ(x.result, 0);
    EXPECT_EQ(x.IocStatus(), 0);
    // ATA strings store the two characters of each 16-bit word swapped. The 40-character model
    // number fills words 27 to 46, bytes 54 to 93, so its last four characters are read in the
    // order 91, 90, 93, 92. The topology puts the vendor's letters there, at the very end of the
    // model text.
    std::string tail = {static_cast<char>(x.in[91]), static_cast<char>(x.in[90]), static_cast<char>(x.in[93]),
                        static_cast<char>(x.in[92])};
    EXPECT_EQ(tail, "YOR ");
    // The same swap at the start of the field: byte 55 holds T, 54 W, 57 S and 56 the digit 4.
    std::string head = {static_cast<char>(x.in[55]), static_cast<char>(x.in[54]), static_cast<char>(x.in[57]),
                        static_cast<char>(x.in[56])};
    EXPECT_EQ(head, "TWS4");
    auto reply = qevsim::RecordOf<MPI2_SATA_PASSTHROUGH_REPLY>(x.reply);
    EXPECT_EQ(reply.TransferCount, 256u);
    // Byte 2 of the returned FIS is the ATA status register, whose bit 0 is the error flag.
    EXPECT_EQ(reply.StatusFIS[2] & 0x01, 0) << "no error";

    // The refusal for a SAS disk comes from the IOC, before any ATA status could exist. The SATA
    // disk below refuses an unsupported command itself, through its status FIS.
    EXPECT_EQ(identify(a.FindDiskAt(1, 0)->handle, MPI2_ATA_COMMAND_IDENTIFY_DEVICE).IocStatus(),
              MPI2_IOCSTATUS_INVALID_FIELD)
        << "a SAS disk takes no ATA command";
    auto aborted = qevsim::RecordOf<MPI2_SATA_PASSTHROUGH_REPLY>(identify(a.FindDiskAt(1, 2)->handle, 0xB0).reply);
    EXPECT_EQ(aborted.StatusFIS[2] & 0x01, 1);
    // Byte 3 is the ATA error register, and bit 2 means the command was aborted.
    EXPECT_EQ(aborted.StatusFIS[3], 0x04);
}

TEST(SimDevices, EnclosureProcessorKeepsTheIdentifyRequest)
{
    Rig rig(kTopology);
    // Addresses a slot by enclosure handle and slot number rather than by a device handle, so it
    // works for an empty slot as well. The status argument matters for writes; the reads pass 0.
    auto sep = [&](U8 action, uint16_t enclosure, uint16_t slot, uint32_t status) {
        MpiCall call;
        call.message = SepMessage(action, enclosure, slot, status);
        call.replySize = sizeof(MPI2_SEP_REPLY);
        return rig.Mpi(call);
    };
    Exchange read = sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 1, 4, 0);
    ASSERT_EQ(read.IocStatus(), 0);
    uint32_t status = QEVSIM_PEEK(read.reply, MPI2_SEP_REPLY, SlotStatus);
    EXPECT_EQ(status & MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST, 0u);

    // Turns the indicator on by adding its bit to the status just read, so the write passes back
    // whatever else the read reported.
    Exchange on = sep(MPI2_SEP_REQ_ACTION_WRITE_STATUS, 1, 4, status | MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST);
    EXPECT_EQ(on.IocStatus(), 0);
    // The write altered the model, and the driver has to report that.
    EXPECT_TRUE(rig.driver.Changed());
    EXPECT_EQ(rig.model.adapters[0].enclosures[0].slotStatus.at(4),
              static_cast<uint32_t>(MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST));
    // While the indicator is on a read reports the identify state, so
    // writing the read status back leaves the indicator on; only a write
    // without the bit switches it off.
    Exchange again = sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 1, 4, 0);
    uint32_t after = QEVSIM_PEEK(again.reply, MPI2_SEP_REPLY, SlotStatus);
    EXPECT_EQ(after, static_cast<uint32_t>(MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST));
    EXPECT_EQ(QEVSIM_PEEK(sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 1, 5, 0).reply, MPI2_SEP_REPLY, SlotStatus), 0u)
        << "only the slot that was lit reports it";
    EXPECT_EQ(sep(MPI2_SEP_REQ_ACTION_WRITE_STATUS, 1, 4, after).IocStatus(), 0);
    EXPECT_EQ(rig.model.adapters[0].enclosures[0].slotStatus.at(4),
              static_cast<uint32_t>(MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST));
    EXPECT_EQ(sep(MPI2_SEP_REQ_ACTION_WRITE_STATUS, 1, 4, after & ~MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST).IocStatus(),
              0);
    // Switching the indicator off removes the slot's entry instead of storing a zero, so the map
    // holds lit slots and a missing key reads back as 0.
    EXPECT_EQ(rig.model.adapters[0].enclosures[0].slotStatus.count(4), 0u);
    Exchange off = sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 1, 4, 0);
    EXPECT_EQ(QEVSIM_PEEK(off.reply, MPI2_SEP_REPLY, SlotStatus), 0u);

    // Slots count from 0, so an enclosure with 8 slots ends at slot 7. A slot or enclosure that
    // doesn't exist makes the request itself invalid, while an existing enclosure with no
    // processor gives device-not-there.
    EXPECT_EQ(sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 1, 8, 0).IocStatus(), MPI2_IOCSTATUS_INVALID_FIELD) << "no slot 8";
    EXPECT_EQ(sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 9, 0, 0).IocStatus(), MPI2_IOCSTATUS_INVALID_FIELD);
    EXPECT_EQ(sep(MPI2_SEP_REQ_ACTION_READ_STATUS, 2, 0, 0).IocStatus(), MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE)
        << "an enclosure without a processor";
}

}  // namespace

namespace {

// Hands requests straight to a Firmware built on the rig's model, then checks the text DescribeMpi
// makes from each request and its reply. The driver and its record layouts are bypassed, which is
// why the messages are filled in by hand here.
TEST(SimDevices, TraceNamesEachRequestsKeyFields)
{
    Rig rig(kTopology);
    qevsim::Firmware firmware(rig.model);
    qevsim::Adapter &a = rig.model.adapters[0];

    auto scsi = Zeroed<MPI2_SCSI_IO_REQUEST>();
    scsi.DevHandle = a.FindDiskAt(1, 0)->handle;
    scsi.Function = MPI2_FUNCTION_SCSI_IO_REQUEST;
    scsi.DataLength = 255;
    // The low bits of IoFlags give the CDB length. The CDB field is larger than six bytes, and
    // this length is what limits the trace to 12018300ff00.
    scsi.IoFlags = 6;
    memcpy(scsi.CDB, Vpd(0x83).data(), 6);
    auto sep = Zeroed<MPI2_SEP_REQUEST>();
    sep.Function = MPI2_FUNCTION_SCSI_ENCLOSURE_PROCESSOR;
    sep.Action = MPI2_SEP_REQ_ACTION_WRITE_STATUS;
    sep.Flags = MPI2_SEP_REQ_FLAGS_ENCLOSURE_SLOT_ADDRESS;
    sep.SlotStatus = MPI2_SEP_REQ_SLOTSTATUS_IDENTIFY_REQUEST;
    sep.Slot = 3;
    sep.EnclosureHandle = 1;
    auto sata = Zeroed<MPI2_SATA_PASSTHROUGH_REQUEST>();
    sata.DevHandle = a.FindDiskAt(1, 2)->handle;
    sata.Function = MPI2_FUNCTION_SATA_PASSTHROUGH;
    sata.CommandFIS[2] = MPI2_ATA_COMMAND_IDENTIFY_DEVICE;
    auto raid = Zeroed<MPI2_RAID_ACTION_REQUEST>();
    raid.Function = MPI2_FUNCTION_RAID_ACTION;
    raid.Action = MPI2_RAID_ACTION_DELETE_HOT_SPARE;
    raid.PhysDiskNum = 3;
    raid.ActionDataWord.Word = 0x00010002;
    // An action with data out shows its first 256 bytes, whatever the
    // firmware makes of them.
    auto create = Zeroed<MPI2_RAID_ACTION_REQUEST>();
    create.Function = MPI2_FUNCTION_RAID_ACTION;
    create.Action = MPI2_RAID_ACTION_CREATE_VOLUME;
    // Byte i holds i modulo 256, so the last of the 300 bytes is 43. The expected text stops after
    // the first 256 bytes, ending in ff, and the other 44 must not appear.
    std::vector<uint8_t> creation(300);
    for (size_t i = 0; i < creation.size(); i++)
    {
        creation[i] = static_cast<uint8_t>(i);
    }
    std::string tracedCreation;
    for (size_t i = 0; i < 256; i++)
    {
        // Two hex digits and the terminating zero.
        char byte[3];
        snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(i));
        tracedCreation += byte;
    }

    char handle[8], sataHandle[8];
    snprintf(handle, sizeof handle, "0x%04x", scsi.DevHandle);
    snprintf(sataHandle, sizeof sataHandle, "0x%04x", sata.DevHandle);
    struct Case
    {
        std::vector<uint8_t> message;
        std::string fields;
        // Empty by default, so cases without outgoing data can leave it out. The trace then has no
        // data field at all, as the hot spare case shows by going from word straight to status.
        std::vector<uint8_t> dataOut = {};
    };
    // Each text is a prefix. Where it breaks off at "status=", the outcome is left open and only
    // the request's fields are checked; the SCSI case includes 0x0045, the underrun from asking
    // for 255 bytes.
    const Case cases[] = {
        {Bytes(scsi), std::string("function=SCSI_IO handle=") + handle + " cdb=12018300ff00 scsi=0x00 status=0x0045"},
        {Bytes(sep), "function=SEP action=0x00 flags=0x01 enclosure=1 slot=3 slotstatus=0x00020000 status=0x0000"},
        {Bytes(sata), std::string("function=SATA_PASSTHROUGH handle=") + sataHandle + " command=0xec status=0x0000"},
        {Bytes(raid), "function=RAID_ACTION action=0x1e volume=0x0000 physdisk=3 word=0x00010002 status="},
        {Bytes(create), "function=RAID_ACTION action=0x02 volume=0x0000 physdisk=0 word=0x00000000 data=" +
                            tracedCreation + " status=0x",
         creation},
        {Bytes(create), "function=RAID_ACTION action=0x02 volume=0x0000 physdisk=0 word=0x00000000 data=0001 status=",
         {0x00, 0x01}},
    };
    for (const Case &c : cases)
    {
        qevsim::MpiRequest request;
        request.message = c.message;
        request.dataOut = c.dataOut;
        request.replyLength = 64;
        request.dataInLength = 512;
        qevsim::MpiReply reply;
        firmware.Handle(a, request, &reply);
        std::string text = qevsim::DescribeMpi(request, reply);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the trace begins with the expected fields.
        EXPECT_EQ(text.rfind(c.fields, 0), 0u) << text;
    }
}

}  // namespace

namespace {

// What a real device answers, stated in a few lines of topology: the exact
// standard INQUIRY data, its VPD page list and its VPD 0x83 designators.
const char kStatedAnswers[] = R"({
  "adapters": [ {
    "enclosures": [ { "slots": 4, "processorInquiry": { "bytes": { "8": "594f524e" } } } ],
    "disks": [
      { "slot": 0, "vendor": "YOR", "inquiry": { "length": 96, "bytes": { "11": "00", "0x24": "c0ff" } },
        "vpdPages": [ "0x00", "0x80", "0x83", "0x89" ],
        "designators": [ { "codeSet": "ascii", "type": 1, "text": "YOR DISK 0001" },
                         { "protocol": 6, "association": "target-port", "type": 3, "value": "5f1e7000 00000001" },
                         { "codeSet": 1, "association": 2, "type": 8, "value": "" } ] },
      { "slot": 1, "inquiry": { "data": "00000602 1f000002 41424300 44" } } ]
  } ]
})";

TEST(SimDevices, StatedInquiryAnswersExactly)
{
    Rig rig(kStatedAnswers);
    const qevsim::Adapter &a = rig.model.adapters[0];
    Scsi first = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, a.FindDiskAt(1, 0)->handle, kInquiry, 255);
    ASSERT_EQ(first.transfer, 96u) << "the stated length";
    // Byte 4 counts the bytes after itself, so 123 describes an answer of 128 bytes although only
    // 96 are delivered. Cutting the data must leave this byte alone.
    EXPECT_EQ(first.x.in[4], 123) << "the additional length as built, not cut with the data";
    // The explicit length of 8 is needed because a string built from the literal alone would end
    // at the zero byte.
    EXPECT_EQ(Text(first.x.in, 8, 8), std::string("YOR\0    ", 8)) << "a zero byte inside the vendor text";
    EXPECT_EQ(first.x.in[36], 0xC0);
    EXPECT_EQ(first.x.in[37], 0xFF);
    EXPECT_EQ(Text(first.x.in, 38, 2), "00") << "the serial number's other bytes stay";

    Scsi given = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, a.FindDiskAt(1, 1)->handle, kInquiry, 255);
    // The stated 13 bytes come back unchanged, including a length byte of 0x1F that claims more
    // than is there. Only the transferred part of the buffer is compared.
    EXPECT_EQ(std::vector<uint8_t>(given.x.in.begin(), given.x.in.begin() + given.transfer),
              (std::vector<uint8_t>{0x00, 0x00, 0x06, 0x02, 0x1F, 0x00, 0x00, 0x02, 'A', 'B', 'C', 0x00, 'D'}));

    Scsi processor = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, a.enclosures[0].processorHandle, kInquiry, 255);
    EXPECT_EQ(Text(processor.x.in, 8, 8), "YORNWELL") << "bytes written over the processor's own answer";
    EXPECT_EQ(processor.x.in[0] & 0x1F, 0x0D);
}

TEST(SimDevices, StatedVpdPagesAndDesignators)
{
    Rig rig(kStatedAnswers);
    const uint16_t disk = rig.model.adapters[0].FindDiskAt(1, 0)->handle;
    Scsi pages = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, disk, Vpd(0x00), 255);
    EXPECT_EQ(std::vector<uint8_t>(pages.x.in.begin() + 4, pages.x.in.begin() + 4 + Big(pages.x.in, 2, 2)),
              (std::vector<uint8_t>{0x00, 0x80, 0x83, 0x89}));
    // A disk without a stated list answers page 0xB1, so the stated list both announces pages and
    // decides which ones are refused.
    Scsi unlisted = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, disk, Vpd(0xB1), 255);
    EXPECT_EQ(unlisted.scsiStatus, MPI2_SCSI_STATUS_CHECK_CONDITION) << "a page the device does not list";
    Scsi listed = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, disk, Vpd(0x89), 255);
    EXPECT_EQ(listed.scsiStatus, MPI2_SCSI_STATUS_GOOD);
    EXPECT_EQ(std::vector<uint8_t>(listed.x.in.begin(), listed.x.in.begin() + listed.transfer),
              (std::vector<uint8_t>{0x00, 0x89, 0x00, 0x00})) << "listed, and empty";

    Scsi id = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, disk, Vpd(0x83), 255);
    // Starts with the page header and the first designator's header: code set 2 is ASCII, type 1
    // is a vendor text, and 13 is the length of that text. Byte 3, the page length, is a
    // placeholder until the rest has been added.
    std::vector<uint8_t> expected = {0x00, 0x83, 0x00, 0x00, 0x02, 0x01, 0x00, 13};
    for (char c : std::string("YOR DISK 0001"))
    {
        expected.push_back(static_cast<uint8_t>(c));
    }
    // 0x61 is protocol 6 with the default binary code set. 0x93 combines the protocol-valid bit
    // 0x80, target port association 0x10 and type 3, and eight value bytes follow. The last four
    // bytes are the third designator: 0x28 is association 2 with type 8, and its empty value gives
    // length 0.
    for (uint8_t b : {0x61, 0x93, 0x00, 0x08, 0x5F, 0x1E, 0x70, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x28, 0x00, 0x00})
    {
        expected.push_back(b);
    }
    // The page length leaves out the four header bytes. The designators take 17, 12 and 4 bytes,
    // so this stores 33.
    expected[3] = static_cast<uint8_t>(expected.size() - 4);
    EXPECT_EQ(std::vector<uint8_t>(id.x.in.begin(), id.x.in.begin() + id.transfer), expected);
}

// A member that answers on both paths, an exposed disk likewise; the RAID
// page's inquiry data differing from what the disk answers live.
TEST(SimDevices, DeviceAnsweringOnBothPaths)
{
    // No enclosure or slot is given, so the disks land in slots 0, 1 and 2 of enclosure 1 in the
    // order listed. Slots 0 and 1 form the volume, and only slot 1 keeps the usual one-path
    // behaviour.
    Rig rig(R"({"adapters": [{"disks": [{"bothPaths": true, "raidInquiry": {"serial": "OLD-SERIAL"}},
                                         {}, {"bothPaths": true}],
                              "volumes": [{"members": ["1:0", "1:1"]}]}]})");
    const qevsim::Adapter &a = rig.model.adapters[0];
    struct Case
    {
        const char *what;
        U8 function;
        unsigned slot;
        uint16_t status;
    };
    const Case cases[] = {
        {"member by SCSI IO", MPI2_FUNCTION_SCSI_IO_REQUEST, 0, MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
        {"member by passthrough", MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, 0, MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
        {"other member by SCSI IO", MPI2_FUNCTION_SCSI_IO_REQUEST, 1, MPI2_IOCSTATUS_SCSI_DEVICE_NOT_THERE},
        {"exposed disk by passthrough", MPI2_FUNCTION_RAID_SCSI_IO_PASSTHROUGH, 2, MPI2_IOCSTATUS_SCSI_DATA_UNDERRUN},
    };
    for (const Case &c : cases)
    {
        Scsi s = Command(rig, c.function, a.FindDiskAt(1, static_cast<uint16_t>(c.slot))->handle, kInquiry, 255);
        EXPECT_EQ(s.x.IocStatus(), c.status) << c.what;
    }
    const qevsim::Disk &d = *a.FindDiskAt(1, 0);
    Scsi live = Command(rig, MPI2_FUNCTION_SCSI_IO_REQUEST, d.handle, kInquiry, 255);
    EXPECT_EQ(Text(live.x.in, 36, d.serial.size()), d.serial);
    // Selects the physical disk page by device handle, which gives the page of the very disk that
    // was just asked live.
    PageRead page = ReadPage(rig, MPI2_CONFIG_PAGETYPE_RAID_PHYSDISK, 0, 0,
                             MPI2_PHYSDISK_PGAD_FORM_DEVHANDLE | d.handle);
    auto pd = qevsim::RecordOf<MPI2_CONFIG_PAGE_RAID_PHYS_DISK_0>(page.page);
    // The field is 32 bytes wide and has no terminating zero, so the length is passed explicitly:
    // 10 characters and 22 spaces.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pd.InquiryData.SerialNum), 32),
              "OLD-SERIAL" + std::string(22, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pd.InquiryData.VendorID), 8), "TARNWELL")
        << "the texts not given are the live ones";
}

}  // namespace
