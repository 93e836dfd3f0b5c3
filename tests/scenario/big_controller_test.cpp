// A controller with more devices than DISPLAY lists (many-devices: 627
// devices in 26 enclosures): the commands that name a disk by
// Enclosure:Bay find the disks past the 512th as they find the first
// ones, while DISPLAY still lists its first 512 devices with its note.
#include "sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#ifdef QEVSIM_BIN

namespace {

const std::string kDone = "KELDRU: Utility Completed Successfully.\n";

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Enclosure 25 (handle 25) lies past the 512th device: its disks are the
// 577th and later.
TEST(BigController, CommandsFindDisksPastTheFirst512)
{
    {
        SimController sim = SimController::FromPreset("many-devices");
        SimRunResult r = sim.Keldru({ "0", "locate", "25:0", "on" });
        EXPECT_TRUE(Contains(r.run.out, "KELDRU: LOCATE command completed successfully.\n")) << r.run.out;
        EXPECT_EQ(r.run.status, 0);
        ProcessResult show = sim.Tool({ "show" });
        nlohmann::json state = nlohmann::json::parse(show.out, nullptr, false);
        nlohmann::json lit;
        for (const nlohmann::json &enclosure : state["adapters"][0]["enclosures"])
        {
            if (enclosure["handle"] == 25)
            {
                lit = enclosure.value("slotStatus", nlohmann::json::object());
            }
        }
        EXPECT_EQ(lit, nlohmann::json({ { "0", "0x00020000" } }));
    }
    {
        SimController sim = SimController::FromPreset("many-devices");
        ProcessOptions answers;
        answers.input = "YES\nNO\n";
        SimRunResult r = sim.Keldru({ "0", "hotspare", "25:0" }, answers);
        EXPECT_EQ(r.run.status, 0) << r.run.out;
        // The next run finds it among the hot spares.
        r = sim.Keldru({ "0", "hotspare", "delete", "25:0" }, answers);
        EXPECT_EQ(r.run.status, 0) << r.run.out;
        EXPECT_TRUE(Contains(r.run.out, kDone));
    }
    {
        SimController sim = SimController::FromPreset("many-devices");
        SimRunResult r = sim.Keldru({ "0", "bootencl", "25:1" });
        EXPECT_EQ(r.run.status, 0) << r.run.out;
        SimRunResult display = sim.Keldru({ "0", "display" });
        EXPECT_TRUE(Contains(display.run.out, "  Enclosure#                              : 25\n"
                                              "  Logical ID                              : 5f1e7e00:00001900\n"
                                              "  Numslots                                : 24\n"
                                              "  StartSlot                               : 0\n"
                                              "  Primary Boot Slot                       : 1\n"))
            << display.run.out;
    }
    {
        SimController sim = SimController::FromPreset("many-devices");
        SimRunResult r = sim.Keldru({ "0", "create", "raid1", "max", "25:2", "25:3", "noprompt" });
        EXPECT_EQ(r.run.status, 0) << r.run.out;
        SimRunResult display = sim.Keldru({ "0", "display" });
        EXPECT_TRUE(Contains(display.run.out, "  PHY[0] Enclosure#/Slot#                 : 25:2\n"
                                              "  PHY[1] Enclosure#/Slot#                 : 25:3\n"))
            << display.run.out;
        // DISPLAY's device section still stops at its first 512 devices (the
        // two members are one device of the host now).
        EXPECT_TRUE(Contains(display.run.out, "NOTE : Displaying first 512 devices out of 626 devices found"));
        // The new volume's members are found by the member lookup.
        r = sim.Keldru({ "0", "setoffline", "25:3" });
        EXPECT_EQ(r.run.status, 0) << r.run.out;
    }
}

}  // namespace

#endif
