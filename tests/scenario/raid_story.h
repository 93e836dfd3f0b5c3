// What the runs of a RAID story show: the RAID actions the firmware
// received, and the controller as DISPLAY and STATUS of the next run see
// it.
#ifndef KELDRU_TESTS_RAID_STORY_H
#define KELDRU_TESTS_RAID_STORY_H

#include "display_fixture.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef QEVSIM_BIN

// The RAID actions of a run, as the firmware received them: "action=0xAA
// volume=0xHHHH physdisk=N word=0xWWWWWWWW", without the progress and
// compatibility queries that reports and checks send.
inline std::vector<std::string> RaidActions(const std::string &trace)
{
    std::vector<std::string> actions;
    for (const std::string &line : TraceLines(trace, "ioctl"))
    {
        size_t at = line.find("function=RAID_ACTION action=");
        if (at == std::string::npos || line.find("action=0x01 ") != std::string::npos ||
            line.find("action=0x23 ") != std::string::npos)
        {
            continue;
        }
        size_t end = line.find(" status=");
        actions.push_back(line.substr(at + 21, end - at - 21));
    }
    return actions;
}

// The physical device section of DISPLAY of the next run, entry by entry.
inline std::vector<DeviceBlock> DisplayedDevices(SimController &sim)
{
    SimRunResult r = sim.Keldru({ "0", "display" });
    return DeviceBlocks(SectionOf(r.run.out, "Physical device information"));
}

// The state of the disk at a place, as DISPLAY of the next run shows it.
inline std::string DisplayedState(SimController &sim, const std::string &place)
{
    for (const DeviceBlock &block : DisplayedDevices(sim))
    {
        if (block.Place() == place)
        {
            return block.Value("State");
        }
    }
    return "<no disk at " + place + ">";
}

// The places of the disks DISPLAY of the next run shows in a state.
inline std::vector<std::string> PlacesInState(SimController &sim, const std::string &state)
{
    std::vector<std::string> places;
    for (const DeviceBlock &block : DisplayedDevices(sim))
    {
        if (block.Value("State") == state)
        {
            places.push_back(block.Place());
        }
    }
    return places;
}

// The Volume IDs DISPLAY of the next run lists, in its order.
inline std::vector<std::string> DisplayedVolumeIds(SimController &sim)
{
    SimRunResult r = sim.Keldru({ "0", "display" });
    std::vector<std::string> ids;
    const std::string label = Field("Volume ID", "");
    const std::string prefix = label.substr(0, label.size() - 1);
    for (const std::string &line : TraceLines(SectionOf(r.run.out, "IR Volume information"), prefix))
    {
        ids.push_back(line.substr(prefix.size()));
    }
    return ids;
}

// The value of the first field line with this label in a report.
inline std::string StatusLine(const std::string &out, const std::string &label)
{
    size_t at = out.find("  " + label);
    if (at == std::string::npos)
    {
        return "<no " + label + ">";
    }
    size_t colon = out.find(": ", at);
    return out.substr(colon + 2, out.find('\n', colon) - colon - 2);
}

// Adds one fault rule, given as FIELD=VALUE words, to the controller.
inline void AddFault(SimController &sim, std::vector<std::string> words)
{
    std::vector<std::string> argv = { QEVSIM_BIN, "fault", "add" };
    argv.insert(argv.end(), words.begin(), words.end());
    argv.push_back("--state");
    argv.push_back(sim.StatePath());
    ProcessResult r = RunProcess(argv);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Removes every fault rule of the controller.
inline void ClearFaults(SimController &sim)
{
    ProcessResult r = RunProcess({ QEVSIM_BIN, "fault", "clear", "--state", sim.StatePath() });
    ASSERT_EQ(r.status, 0) << r.err;
}

#endif  // QEVSIM_BIN

#endif
