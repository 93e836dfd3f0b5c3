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

#endif  // QEVSIM_BIN

#endif
