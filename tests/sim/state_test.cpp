// The state file's JSON: what a few lines of topology expand to, the
// faults a hand-written file is refused for, and the written form reading
// back to the same state.
#include "SimSupport.h"

#include "Session.h"
#include "StateFile.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace simtest;

namespace {

// Topology gives only a disk count, two members and a spare; the other values checked here are
// filled in by the reader. Places are written enclosure:slot, so three disks with no slot stated
// sit at 1:0, 1:1 and 1:2 of an enclosure that was not stated either.
TEST(SimState, AFewLinesMakeACompleteController)
{
    qevsim::Model m = ModelOf(R"({"adapters": [{"disks": 3, "volumes": [{"members": ["1:0", "1:1"]}],
                                                "hotSpares": ["1:2"]}]})");
    ASSERT_EQ(m.adapters.size(), 1u);
    const qevsim::Adapter &a = m.adapters[0];
    EXPECT_EQ(a.node, DRIVER_NODE_QEV3CTL);
    EXPECT_EQ(m.nodes, std::vector<std::string>{DRIVER_NODE_QEV3CTL});
    EXPECT_TRUE(a.IsIrFirmware());
    ASSERT_EQ(a.enclosures.size(), 1u);
    EXPECT_TRUE(a.enclosures[0].processor);
    ASSERT_EQ(a.disks.size(), 3u);
    // Starts with the enclosure processor's handle, so a disk that was given the same handle fails
    // its insert in the loop below.
    std::set<unsigned> handles = {a.enclosures[0].processorHandle};
    std::set<std::string> serials;
    for (const qevsim::Disk &d : a.disks)
    {
        EXPECT_TRUE(handles.insert(d.handle).second) << "device handles are unique";
        // 0 is no usable device handle: the reader also refuses it when a file states it, as the
        // volumes[0].handle row of the next test shows.
        EXPECT_NE(d.handle, 0);
        EXPECT_NE(d.handle, 0xFFFF);
        EXPECT_TRUE(serials.insert(d.serial).second);
        EXPECT_EQ(d.enclosure, a.enclosures[0].handle);
    }
    ASSERT_EQ(a.volumes.size(), 1u);
    const qevsim::Volume &v = a.volumes[0];
    // By now the set holds the processor's handle and the three disks' handles, so this one lookup
    // compares the volume with all four.
    EXPECT_FALSE(handles.count(v.handle)) << "volume handles share the device handle space";
    // No type was stated; two members without one make a RAID1, in the optimal state.
    EXPECT_EQ(v.type, MPI2_RAID_VOL_TYPE_RAID1);
    EXPECT_EQ(v.state, MPI2_RAID_VOL_STATE_OPTIMAL);
    ASSERT_EQ(v.members.size(), 2u);
    // The order of the members list decides the roles: 1:0, listed first, is the primary and 1:1
    // the secondary.
    EXPECT_EQ(v.members[0].map, MPI2_RAIDVOL0_PHYSDISK_PRIMARY);
    EXPECT_EQ(v.members[1].map, MPI2_RAIDVOL0_PHYSDISK_SECONDARY);
    // Two members and one hot spare make three physical disks; the spare has a record here
    // although it belongs to no volume.
    ASSERT_EQ(a.physDisks.size(), 3u);
    // Physical disks are looked up by the device handle of the disk behind them. The assertion
    // that follows has to come before the pointer is used.
    const qevsim::PhysDisk *spare = a.PhysDiskOfDevice(a.disks[2].handle);
    ASSERT_TRUE(spare);
    EXPECT_EQ(spare->state, MPI2_RAID_PD_STATE_HOT_SPARE);
    EXPECT_EQ(spare->hotSparePool, MPI2_RAID_HOT_SPARE_POOL_0);
    // A disk that is a volume member is hidden behind the volume, so it does not count as exposed.
    EXPECT_FALSE(a.IsExposed(a.disks[0]));
}

// Runs each faulty text through the reader and looks for the place and the reason in the error.
// Places are spelled as a path from the top of the file, with list indexes from 0: a misspelt slt
// in the first disk of the first adapter is adapters[0].disks[0].slt.
TEST(SimState, HandWrittenFaultsAreNamed)
{
    struct Case
    {
        const char *json;
        const char *fault;  // text the one-line error must contain
    };
    // Several rows sit just past a limit. Three bytes at offset 38 would fill 38 to 40, but an
    // answer of 40 bytes ends at 39. Pages 128 and "0x80" are one page, as numbers are compared by
    // value and not by spelling. NINECHARS has nine characters for a field of eight, and remaining
    // 6 exceeds total 5. 4294967296 is 2 to the 32nd, 18446744073709551616 is 2 to the 64th, and
    // 1e999 is beyond a double.
    const Case cases[] = {
        {R"({"adapters": [{"disks": [{"slt": 3}]}]})", "adapters[0].disks[0].slt: unknown field"},
        {R"({"adapters": [{"disks": [{"slot": 12}]}]})", "slot 12 is outside enclosure 1"},
        {R"({"adapters": [{"disks": [{"slot": 1}, {"slot": 1}]}]})", "holds two disks"},
        {R"({"adapters": [{"disks": 2, "volumes": [{"members": ["1:0", "1:0"]}]}]})", "already a member"},
        {R"({"adapters": [{"disks": 2, "volumes": [{"members": ["1:7"]}]}]})", "members[0].disk: no such disk"},
        {R"({"adapters": [{"disks": 2, "volumes": [{"type": "RAID6", "members": ["1:0"]}]}]})",
         "unknown value \"RAID6\""},
        {R"({"adapters": [{"node": "/dev/sda"}]})", "is not a control node"},
        {R"({"adapters": [{"number": 255}]})", "adapter numbers run from 0 to 254"},
        {R"({"adapters": [{"number": 1}, {"number": 1}]})", "appears twice"},
        {R"({"adapters": [{"pci": {"deviceId": "0x1ffff"}}]})", "adapters[0].pci.deviceId: value out of range"},
        {R"({"adapters": [{"pci": {"deviceId": "ten"}}]})", "\"ten\" is not a number"},
        {R"({"adapters": [{"disks": 2, "hotSpares": [{"disk": "1:0", "number": 255}]}]})", "number reserved"},
        {R"({"clock": -1})", "clock: expected a number not below 0"},
        {R"({"adapters": [{"disks": [{"inquiry": {"length": 2000}}]}]})", "disks[0].inquiry.length: at most 1024"},
        {R"({"adapters": [{"disks": [{"inquiry": {"lenght": 20}}]}]})", "disks[0].inquiry.lenght: unknown field"},
        {R"({"adapters": [{"disks": [{"inquiry": {"length": 40, "bytes": {"38": "aabbcc"}}}]}]})",
         "disks[0].inquiry.bytes.38: beyond the 40 bytes of the answer"},
        {R"({"adapters": [{"disks": [{"inquiry": {"data": "0g"}}]}]})",
         "disks[0].inquiry.data: expected bytes as hexadecimal digits"},
        {R"({"adapters": [{"disks": [{"vpdPages": [0, 128, "0x80"]}]}]})", "vpdPages[2]: page 0x80 listed twice"},
        {R"({"adapters": [{"disks": [{"vpdPages": [256]}]}]})", "vpdPages[0]: value out of range"},
        {R"({"adapters": [{"disks": [{"designators": [{"type": 3}]}]}]})",
         "designators[0]: needs a value or a text, not both"},
        {R"({"adapters": [{"disks": [{"designators": [{"association": 4, "value": "00"}]}]}]})",
         "designators[0].association: value out of range"},
        {R"({"adapters": [{"disks": [{"designators": [{"codeSet": "ebcdic", "value": "00"}]}]}]})",
         "designators[0].codeSet: unknown value \"ebcdic\""},
        {R"({"adapters": [{"disks": [{"raidInquiry": {"vendor": "NINECHARS"}}]}]})",
         "disks[0].raidInquiry.vendor: at most 8 characters"},
        {R"({"adapters": [{"disks": [{"mapping": "somewhere"}]}]})", "disks[0].mapping: expected \"unknown\""},
        {R"({"adapters": [{"disks": [{"mapping": {"bus": 1}}]}]})", "disks[0].mapping: needs a bus and a target"},
        {R"({"adapters": [{"disks": [{"compatibility": {"state": "maybe"}}]}]})",
         "disks[0].compatibility.state: unknown value \"maybe\""},
        {R"({"adapters": [{"disks": [{"bothPaths": 1}]}]})", "disks[0].bothPaths: expected true or false"},
        {R"({"adapters": [{"disks": [{"vendor": "NINECHARS"}]}]})", "disks[0].vendor: at most 8 characters"},
        {R"({"adapters": [{"disks": [{"blockSize": 0}]}]})", "disks[0].blockSize: must not be 0"},
        {R"({"adapters": [{"disks": [{"protocol": "FC"}]}]})", "disks[0].protocol: unknown value \"FC\""},
        {R"({"adapters": [{"disks": 2, "volumes": [{"handle": 0, "members": ["1:0", "1:1"]}]}]})",
         "volumes[0].handle: device handle 0 is reserved"},
        {R"({"adapters": [{"disks": 2, "volumes": [{"members": ["1:0", "1:1"],
                                                    "operation": {"kind": "resync", "total": 5, "remaining": 6}}]}]})",
         "volumes[0].operation.remaining: more than the operation's total"},
        {R"({"adapters": [{"driver": {"version": "qev3 version text of more than 31 bytes"}}]})",
         "adapters[0].driver.version: at most 31 characters"},
        {R"({"adapters": [{"disks": [{"pathOf": "1:5"}]}]})", "disks[0].pathOf: no such disk before this one"},
        {R"({"adapters": [{"disks": [{}, {"pathOf": "1:0"}]}]})", "disks[1].pathOf: no other path to enclosure 1"},
        {R"({"adapters": [{"enclosures": [{"pathOf": 2}, {}]}]})", "enclosures[0].pathOf: no enclosure with handle 2"},
        {R"({"adapters": [{"expanders": [{"enclosure": 4}]}]})", "expanders[0].enclosure: no enclosure with handle 4"},
        {R"({"adapters": [{"disks": [{"handle": 10}], "expanders": [{"handle": 10}]}]})", "device handle 10 is reserved or given twice"},
        {R"({"adapters": [{"disks": 2, "volumes": [{"activeConfig": false, "members": ["1:0", "1:1"]}]}]})",
         "volumes[0].activeConfig: only an inactive volume"},
        {R"({"adapters": [{"driver": {"devicesAttached": -1}}]})", "driver.devicesAttached"},
        {R"({"adapters": [ })", "not valid JSON"},
        // Numbers no field can hold, however they are written.
        {R"({"adapters": [{"disks": 4294967296}]})", "adapters[0].disks: value out of range"},
        {R"({"adapters": [{"disks": [{"blocks": 18446744073709551616}]}]})",
         "adapters[0].disks[0].blocks: value out of range"},
        {R"({"adapters": [{"disks": [{}, {"slot": 1e999}]}]})", "adapters[0].disks[1].slot: value out of range"},
        {R"({"faults": [{"kind": "CONFIG", "pageType": 1e400}]})", "faults[0].pageType: value out of range"},
        {"[1e999]", "[0]: value out of range"},
    };
    for (const Case &c : cases)
    {
        // A fresh model and error string for each row, so that a message left by an earlier row
        // cannot satisfy this one.
        qevsim::Model m;
        std::string error;
        EXPECT_FALSE(qevsim::ModelFromText(c.json, &m, &error)) << c.json;
        // Searches for a part of the message, so a row may give only the path, only the reason or
        // both; the text around it is free to change.
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.json << " gave: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(SimState, WrittenStateReadsBackTheSame)
{
    // Nearly everything here differs from what the reader would fill in: adapter number, enclosure
    // handle, first slot, block size, member state, spare pool. A value lost on the way would
    // otherwise come back as its default and go unnoticed.
    qevsim::Model m = ModelOf(R"({
      "description": "round trip", "clock": 42, "serviceTime": {"CONFIG": 0.25},
      "nodes": ["/dev/qev2ctl_wd"],
      "adapters": [ { "number": 3,
        "enclosures": [ { "handle": 7, "slots": 6, "startSlot": 2, "slotStatus": { "3": "0x00020000" } } ],
        "disks": [ { "enclosure": 7, "slot": 2, "protocol": "SATA", "media": "SSD", "blockSize": 4096, "blocks": 1000000 },
                   { "enclosure": 7, "slot": 3 }, { "enclosure": 7, "slot": 4 } ],
        "volumes": [ { "type": "RAID0", "state": "degraded", "name": "n",
                       "members": [ { "disk": "7:3", "state": "offline", "offlineReason": "requested" }, "7:4" ] } ],
        "hotSpares": [ { "disk": "7:2", "pool": 2 } ],
        "boot": { "primary": { "enclosure": 7, "slot": 4 } },
        "log": [ { "timeStamp": 5, "data": "ff" } ] } ]
    })");
    std::string once = qevsim::ModelToText(m);
    qevsim::Model again;
    std::string error;
    ASSERT_TRUE(qevsim::ModelFromText(once, &again, &error)) << error;
    // Compares the two written texts, which covers the fields without naming them. A field the
    // writer left out would be missing from both texts alike, so the checks below look at values
    // in the model that was read back.
    EXPECT_EQ(qevsim::ModelToText(again), once);
    EXPECT_EQ(again.clock, 42u);
    // One node is listed in the file and the other is the adapter's own control node, which the
    // reader adds to the list.
    EXPECT_EQ(again.nodes.size(), 2u);
    const qevsim::Adapter &a = again.adapters[0];
    // The slot is a JSON object key, hence the string "3", and its status a hexadecimal string;
    // both are numbers in the model.
    EXPECT_EQ(a.enclosures[0].slotStatus.at(3), 0x00020000u);
    // A boot device stated by enclosure and slot keeps that form; it is not turned into another
    // way of addressing the disk.
    EXPECT_EQ(a.bootNvram.primary.form, MPI2_BIOSPAGE2_FORM_ENCLOSURE_SLOT);
    // Goes from the place 7:3 to the disk, and from the disk's handle to its physical disk, which
    // is where the member's state and offline reason are kept.
    const qevsim::PhysDisk *offline = a.PhysDiskOfDevice(a.FindDiskAt(7, 3)->handle);
    EXPECT_EQ(offline->state, MPI2_RAID_PD_STATE_OFFLINE);
    EXPECT_EQ(offline->offlineReason, MPI2_PHYSDISK0_OFFLINE_REQUESTED);
}

// Firmware and devices keep bytes: a text field that is no UTF-8 is
// written as {"hex": ...} and reads back as the same bytes; UTF-8 text
// stays as it is.
TEST(SimState, AnyBytesOfATextFieldReadBackTheSame)
{
    // The rows cover both sides of the choice. 0xff occurs nowhere in UTF-8, and 0xc3 opens a
    // sequence of two bytes, so "ab" followed by it alone is incomplete. Control bytes are valid
    // UTF-8 and stay text: 0x01 is written as an escape, 0x7f as it is.
    const struct
    {
        const char *what;
        std::string bytes;
        // Only the start of the value, directly after the field name: an opening brace and a line
        // break are enough to tell the hex object from a quoted string.
        const char *written;   // how the state file holds them
    } cases[] = {
        { "ASCII", "system", "\"system\"" },
        { "UTF-8", "\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\"" },
        { "bytes of no UTF-8", "\xff\xfe", "{\n" },
        { "a sequence cut short", "ab\xc3", "{\n" },
        { "a control byte and DEL", std::string("\x01\x7f", 2), "\"\\u0001\x7f\"" },
    };
    for (const auto &c : cases)
    {
        qevsim::Model m = ModelOf(R"({"adapters": [ { "disks": [ {}, {} ],
            "volumes": [ { "type": "RAID1", "members": [ "1:0", "1:1" ] } ] } ]})");
        // Set in the model and not through JSON text, since a JSON string could not carry the rows
        // that are no UTF-8. The three fields belong to a volume, a disk and the state itself.
        m.adapters[0].volumes[0].name = c.bytes;
        m.adapters[0].disks[0].serial = c.bytes;
        m.description = c.bytes;
        const std::string once = qevsim::ModelToText(m);
        EXPECT_NE(once.find(std::string("\"name\": ") + c.written), std::string::npos) << c.what << once;
        qevsim::Model again;
        std::string error;
        ASSERT_TRUE(qevsim::ModelFromText(once, &again, &error)) << c.what << ": " << error;
        EXPECT_EQ(again.adapters[0].volumes[0].name, c.bytes) << c.what;
        EXPECT_EQ(again.adapters[0].disks[0].serial, c.bytes) << c.what;
        EXPECT_EQ(again.description, c.bytes) << c.what;
        EXPECT_EQ(qevsim::ModelToText(again), once) << c.what;
    }
    qevsim::Model m;
    std::string error;
    // Three hexadecimal digits make one byte and a half, so the value is refused, and the error
    // names the hex field inside name.
    EXPECT_FALSE(qevsim::ModelFromText(R"({"adapters": [ { "disks": [ {}, {} ],
        "volumes": [ { "type": "RAID1", "name": {"hex": "fff"}, "members": [ "1:0", "1:1" ] } ] } ]})",
                                       &m, &error));
    EXPECT_NE(error.find("name.hex"), std::string::npos) << error;
}

// Every stated device answer reads back as written, and a state without
// them writes none of them.
TEST(SimState, StatedAnswersReadBackTheSame)
{
    // Enclosure 2 is a second path to enclosure 1, and the disk in it a second path to the drive
    // at 1:0. That disk states a mapping of its own, which lets the checks below tell inherited
    // answers from overriding ones. In the first inquiry, offset 6 lies inside the stated length
    // of 8.
    qevsim::Model m = ModelOf(R"({"adapters": [ {
        "driver": { "devicesAttached": 3 },
        "enclosures": [ { "slots": 4, "processorInquiry": { "bytes": { "8": "59" } }, "processorMapping": "unknown",
                          "processorVpdPages": [ 0 ] },
                        { "pathOf": 1 } ],
        "disks": [ { "inquiry": { "data": "0000", "length": 8, "bytes": { "6": "ff" } }, "vpdPages": [ "0x83" ],
                     "designators": [ { "protocol": 6, "association": 1, "value": "0102" },
                                      { "codeSet": 2, "text": "A B" }, { "protocol": 3, "piv": false, "value": "" } ],
                     "raidInquiry": { "vendor": "OLD" }, "bothPaths": true, "mapping": { "bus": 1, "target": 2 },
                     "compatibility": { "generic": 5, "state": 1 } },
                   { "enclosure": 2, "pathOf": "1:0", "mapping": "none" }, { "slot": 2 }, { "slot": 3 } ],
        "expanders": [ { "enclosure": 2 } ],
        "volumes": [ { "inactiveStatus": 1, "activeConfig": false, "mapping": "unknown", "members": [ "1:2", "1:3" ] } ]
    } ]})");
    std::string once = qevsim::ModelToText(m);
    qevsim::Model again;
    std::string error;
    ASSERT_TRUE(qevsim::ModelFromText(once, &again, &error)) << error;
    EXPECT_EQ(qevsim::ModelToText(again), once);

    const qevsim::Adapter &a = again.adapters[0];
    const qevsim::Disk &drive = *a.FindDiskAt(1, 0);
    // The second path states no slot and is found at slot 0, like the drive it leads to.
    const qevsim::Disk &path = *a.FindDiskAt(2, 0);
    EXPECT_EQ(path.deviceId, drive.deviceId) << "one drive";
    EXPECT_EQ(path.serial, drive.serial);
    // Identity is shared between the paths, addressing is not: the device ID and serial match,
    // while the SAS address and handle must differ for the two to be separate devices.
    EXPECT_NE(path.sasAddress, drive.sasAddress) << "its other port";
    EXPECT_NE(path.handle, drive.handle);
    EXPECT_EQ(path.scsi.designators.size(), 3u) << "the drive's stated answers";
    // The drive has a mapping of bus 1, target 2; the "none" stated on the path takes its place,
    // while the designators, not stated on the path, come from the drive.
    EXPECT_EQ(path.mapping.kind, qevsim::MappingAnswer::None) << "its own over the drive's";
    EXPECT_EQ(a.enclosures[1].logicalId, a.enclosures[0].logicalId);
    // The second enclosure states only pathOf, so its four slots come from the first one. Its
    // processor still needs its own SAS address.
    EXPECT_EQ(a.enclosures[1].numSlots, 4);
    EXPECT_NE(a.enclosures[1].processorSasAddress, a.enclosures[0].processorSasAddress);
    EXPECT_EQ(a.expanders.size(), 1u);
    EXPECT_FALSE(a.volumes[0].activeConfig);

    // The search covers the whole text for the bare name, so the field may not turn up at any
    // level. It is case-sensitive: "inquiry" does not match raidInquiry, which therefore has its
    // own entry.
    std::string plain = qevsim::ModelToText(ModelOf(R"({"adapters": [{"disks": 2}]})"));
    for (const char *field : {"inquiry", "vpdPages", "designators", "raidInquiry", "bothPaths", "mapping",
                              "compatibility", "expanders", "activeConfig", "devicesAttached", "pathOf"})
    {
        EXPECT_EQ(plain.find(field), std::string::npos) << field << " written without being stated";
    }
}

TEST(SimState, SizesFollowTheLibrarysCoercion)
{
    // Near a terabyte the size drops to a whole multiple of 1,000,000,000 bytes: 999,668,014,592
    // becomes 999,000,000,000.
    EXPECT_EQ(qevsim::CoerceSize(999668014592ull), 999000000000ull);
    // Small sizes go by other steps, counted in MiB: 500 falls to 378, while 510 loses only 2 and
    // gives 508.
    EXPECT_EQ(qevsim::CoerceSize(500ull << 20), 378ull << 20);
    EXPECT_EQ(qevsim::CoerceSize(510ull << 20), 508ull << 20);
    // Two disks of 1,953,525,168 blocks make a RAID1 of 999,000,000,000 bytes.
    qevsim::Model m = ModelOf(R"({"adapters": [{"disks": [{"blocks": 1953525168}, {"blocks": 1953525168}],
                                                "volumes": [{"members": ["1:0", "1:1"]}]}]})");
    // 999,000,000,000 bytes are 1,951,171,875 blocks of 512 bytes. The last address is one less
    // than the count, as blocks are numbered from 0.
    EXPECT_EQ(m.adapters[0].volumes[0].maxLba, 1951171874u);
}

// A state read before the lock serves the session unless the file has been
// written since: then the session reads what was written.
TEST(SimState, StateReadEarlierServesUnlessWrittenSince)
{
    // A writable array, because mkdtemp puts the name it chose in place of the X characters.
    char dir[] = "/tmp/qevsim-stamp-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/state.json";
    std::string error;
    ASSERT_TRUE(qevsim::SaveState(path, ModelOf(R"({"nodes": ["/dev/qev3ctl"]})"), &error)) << error;

    // The unwritten pass has to come first. The other one leaves /dev/qev2ctl in the file, and an
    // unwritten pass after it would load that node and fail the last check.
    for (bool written : {false, true})
    {
        qevsim::Model read;
        qevsim::StateStamp stamp;
        // The stamp is taken together with the model and belongs to this reading of the file; the
        // session is given both.
        ASSERT_TRUE(qevsim::LoadState(path, &read, &error, &stamp)) << error;
        // What the session would serve without parsing again, told apart
        // from the file by a node the file lacks.
        read.nodes.push_back("/dev/kuvractl");
        if (written)
        {
            // Falls between taking the stamp and starting the session, the interval in which
            // another process could write the file.
            ASSERT_TRUE(qevsim::SaveState(path, ModelOf(R"({"nodes": ["/dev/qev2ctl"]})"), &error)) << error;
        }
        std::unique_ptr<qevsim::Session> session = qevsim::Session::Start(path, "", &error, &read, &stamp);
        ASSERT_TRUE(session) << error;
        // The two nodes swap with the pass. Unwritten, the session has the node added in memory
        // and not qev2ctl; written, it has qev2ctl and the added node is gone.
        EXPECT_EQ(session->HasNode("/dev/kuvractl"), !written);
        EXPECT_EQ(session->HasNode("/dev/qev2ctl"), written);
    }
    // rmdir removes only an empty directory, so the state file and the lock file beside it go
    // first.
    unlink(path.c_str());
    unlink((path + ".lock").c_str());
    rmdir(dir);
}

TEST(SimState, SavedStateIsReplacedWhole)
{
    // The process ID keeps test runs at the same time out of each other's directory. TempDir
    // already ends in a separator.
    std::string dir = testing::TempDir() + "qevsim-state-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0777);
    std::string path = dir + "/state.json";
    qevsim::Model m = ModelOf(R"({"adapters": [{"disks": 2}]})");
    std::string error;
    ASSERT_TRUE(qevsim::SaveState(path, m, &error)) << error;
    m.clock = 9;
    // The second save meets an existing file; the clock of 9 read back below shows that it
    // replaced the first, which was written before the clock was set.
    ASSERT_TRUE(qevsim::SaveState(path, m, &error)) << error;
    qevsim::Model back;
    ASSERT_TRUE(qevsim::LoadState(path, &back, &error)) << error;
    EXPECT_EQ(back.clock, 9u);
    // Nothing but the state is left in the directory: no temporary file.
    DIR *d = opendir(dir.c_str());
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
    {
        // Leaves out the . and .. entries that readdir also returns.
        if (e->d_name[0] != '.')
        {
            names.push_back(e->d_name);
        }
    }
    closedir(d);
    // Not even a lock file is expected, since the test saves and loads without starting a session.
    EXPECT_EQ(names, std::vector<std::string>{"state.json"});

    // Compares the full message: the path as it was passed in, then the system's text for the
    // failed open.
    ASSERT_FALSE(qevsim::LoadState(dir + "/missing.json", &back, &error));
    EXPECT_EQ(error, dir + "/missing.json: No such file or directory");
    unlink(path.c_str());
    rmdir(dir.c_str());
}

// The README tables the state's, an adapter's (with its flat sections'
// field lists) and each list's records' fields with their defaults as the
// reader's and writer's rows have them: documentation, reader, writer and
// defaults are one table.
TEST(SimState, TheReadmeTablesTheFieldsAsTheRowsHaveThem)
{
    std::ifstream in(std::string(QEVSIM_PRESETS) + "/../README.md");
    ASSERT_TRUE(in);
    // Held as one string, because a table spans several lines and is searched for in one piece.
    std::stringstream readme;
    readme << in.rdbuf();
    for (const char *list :
         { "state", "adapters", "enclosures", "disks", "expanders", "volumes", "members", "operation", "log" })
    {
        const std::string table = qevsim::RecordFieldsTable(list);
        // An unknown name gives an empty table. The search below would then look for bare line
        // breaks and say nothing about the README.
        ASSERT_FALSE(table.empty()) << list;
        // The match is exact to the character, and the blank line in front fixes where the table
        // begins. On failure the message prints the expected table, ready to be copied into the
        // README.
        EXPECT_NE(readme.str().find("\n\n" + table + "\n"), std::string::npos)
            << "sim/README.md lacks the table of " << list << ":\n" << table;
    }
    const std::string adapter = qevsim::RecordFieldsTable("adapters");
    EXPECT_NE(adapter.find("| `raid` | | IOC page 6: `capabilities` 0x3F with IR else 0, `maxVolumes` 2,"),
              std::string::npos)
        << "a flat section's row lists its own rows";
    // A flat section has no table of its own; its fields are listed in its row of the adapter's
    // table.
    EXPECT_EQ(qevsim::RecordFieldsTable("pci"), "");
}

// Each flat section's fields written and read back: every field of the
// complete form reads back as written, and one left out takes the row's
// default.
TEST(SimState, TheSectionsRowsReadWhatTheyWrite)
{
    // Each section states some fields and leaves out others, so the checks below see stated values
    // and defaults side by side. Turning IR off matters too, as some defaults depend on it.
    qevsim::Model m = ModelOf(R"({"adapters": [ { "firmware": {"ir": false},
        "pci": {"bus": 7, "deviceId": "0x0302"}, "driver": {"devicesAttached": 3, "version": "qev3 18"},
        "settings": {"pciSlot": 255}, "rates": {"resync": 5}, "raid": {"maxVolumes": 1} } ]})");
    const qevsim::Adapter &a = m.adapters[0];
    EXPECT_EQ(a.pciBus, 7u);
    EXPECT_EQ(a.pciDeviceId, 0x0302u);
    // Not stated, although its neighbours in the pci section are: defaults apply field by field,
    // not to a section as a whole.
    EXPECT_EQ(a.pciRevision, 2u);
    // Remembers that the count was stated. The writer puts out devicesAttached for this adapter,
    // but not for one that never stated it.
    EXPECT_TRUE(a.devicesAttachedGiven);
    EXPECT_EQ(a.devicesAttached, 3u);
    EXPECT_EQ(a.driverVersion, "qev3 18");
    EXPECT_EQ(a.productId, 0x2102u) << "the default without IR firmware";
    EXPECT_EQ(a.raid.capabilities, 0u) << "the default without IR firmware";
    EXPECT_EQ(a.raid.maxVolumes, 1u);
    EXPECT_EQ(a.pciSlot, 255u);
    EXPECT_EQ(a.rates.resync, 5u);
    EXPECT_EQ(a.rates.backgroundInit, 0x20000u);
    const std::string once = qevsim::ModelToText(m);
    // The writer keeps the hexadecimal form with its leading zero, where the model holds a plain
    // number.
    EXPECT_NE(once.find("\"deviceId\": \"0x0302\""), std::string::npos);
    EXPECT_NE(once.find("\"devicesAttached\": 3"), std::string::npos);
    qevsim::Model again;
    std::string error;
    ASSERT_TRUE(qevsim::ModelFromText(once, &again, &error)) << error;
    EXPECT_EQ(qevsim::ModelToText(again), once);

    // Out of a field's range, by the field's own width.
    EXPECT_FALSE(qevsim::ModelFromText(R"({"adapters": [ { "pci": {"revision": 256} } ]})", &again, &error));
    // 256 is the first value too large for 8 bits, and 65536 below the first too large for 16. The
    // whole message is compared, so the path must name the section as well as the field.
    EXPECT_EQ(error, "adapters[0].pci.revision: value out of range");
    EXPECT_FALSE(qevsim::ModelFromText(R"({"adapters": [ { "settings": {"iocTemperature": 65536} } ]})", &again,
                                       &error));
    EXPECT_EQ(error, "adapters[0].settings.iocTemperature: value out of range");
    EXPECT_FALSE(qevsim::ModelFromText(R"({"adapters": [ { "raid": {"maxVolume": 1} } ]})", &again, &error));
    // A misspelt field inside a section is refused, not skipped; otherwise maxVolumes would
    // silently keep its default.
    EXPECT_EQ(error, "adapters[0].raid.maxVolume: unknown field");
}

// Every preset and every test topology: the state it makes, written, read
// and written again, is the same text; nothing is lost or changed between
// the reader and the writer.
TEST(SimState, EveryPresetAndTopologyWritesReadsAndWritesAlike)
{
    std::vector<std::string> files;
    for (const std::string &dir : { std::string(QEVSIM_PRESETS), std::string(KELDRU_TEST_DATA) + "/topologies" })
    {
        DIR *d = opendir(dir.c_str());
        // Must come before the loop, which hands the pointer to readdir.
        ASSERT_NE(d, nullptr) << dir;
        while (dirent *e = readdir(d))
        {
            const std::string name = e->d_name;
            // The length test comes first and keeps size minus 5 from wrapping below zero on short
            // names. It also passes over a file called just .json: a.json has six characters and
            // is compared from position 1.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            {
                files.push_back(dir + "/" + name);
            }
        }
        closedir(d);
    }
    // Without a minimum, empty directories would leave the loop below nothing to do and the test
    // would pass unchecked.
    ASSERT_GE(files.size(), 10u);
    for (const std::string &file : files)
    {
        // Adds the file's name to failures inside this pass, since the checks themselves do not
        // say which file they are about.
        SCOPED_TRACE(file);
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        qevsim::Model first;
        std::string error;
        ASSERT_TRUE(qevsim::ModelFromText(text.str(), &first, &error)) << error;
        // The reference is the first written form, not the file's own text, which may leave out
        // defaults and be laid out differently.
        const std::string once = qevsim::ModelToText(first);
        qevsim::Model second;
        ASSERT_TRUE(qevsim::ModelFromText(once, &second, &error)) << error;
        EXPECT_EQ(qevsim::ModelToText(second), once);
    }
}

}  // namespace
