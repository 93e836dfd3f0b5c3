// The whole-program fuzzer's oracle of false success: for each command,
// the requests whose failure makes the command fail. A run in which a
// fault rule made one of them fail (the ioctl failed or the reply's IOC
// status is not success) must not print the command's "Completed
// Successfully". A request is named by the start of its trace fields
// after "function=" (or the driver request's name).
#ifndef KELDRU_WHOLE_PROGRAM_ORACLE_H
#define KELDRU_WHOLE_PROGRAM_ORACLE_H

#include <string>
#include <vector>

struct FatalRequests
{
    const char *command;
    std::vector<std::string> requests;
};

inline const std::vector<FatalRequests> &FatalRequestTable()
{
    static const std::vector<FatalRequests> table = {
        // Any failure of a volume page read.
        { "STATUS", { "CONFIG action=READ_CURRENT type=0x08" } },
        // The volume creation itself.
        { "CREATE", { "RAID_ACTION action=0x02" } },
        // The log's read and, for CLEAR, its write.
        { "LOGIR", { "CONFIG action=READ_CURRENT type=0x0f number=0 ext=0x14",
                     "CONFIG action=WRITE_CURRENT type=0x0f number=0 ext=0x14" } },
        // The slot status read and write of the enclosure processor.
        { "LOCATE", { "SEP" } },
        // The disk actions.
        { "SETOFFLINE", { "RAID_ACTION action=0x0a" } },
        { "SETONLINE", { "RAID_ACTION action=0x0b" } },
        { "DELETE", { "RAID_ACTION action=0x03" } },
        { "DELETEVOLUME", { "RAID_ACTION action=0x03" } },
        { "HOTSPARE", { "RAID_ACTION action=0x1d", "RAID_ACTION action=0x1e" } },
        { "CONSTCHK", { "RAID_ACTION action=0x21" } },
        { "ACTIVATE", { "RAID_ACTION action=0x11" } },
        // The boot device choice: BIOS page 2's NVRAM write.
        { "BOOTIR", { "CONFIG action=WRITE_NVRAM type=0x02" } },
        { "BOOTENCL", { "CONFIG action=WRITE_NVRAM type=0x02" } },
        { "ALTBOOTIR", { "CONFIG action=WRITE_NVRAM type=0x02" } },
        { "ALTBOOTENCL", { "CONFIG action=WRITE_NVRAM type=0x02" } },
    };
    return table;
}

#endif
