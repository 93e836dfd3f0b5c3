/*
 * Polls RAID volumes until none of those waited for has an operation running, then prints their
 * final states and returns a status built from them. Wait discovers the adapters once, fixes the
 * set of volumes at the first reading and reads them all again after each interval. The previous
 * reading is kept by controller and volume: it gives the progress line its rate, and stands in for
 * a volume that has vanished. Progress goes to standard error, and only on a terminal, while the
 * final states go to standard output. A reading that fails ends the run instead of being retried.
 */
#include "Wait.h"

#include "DeviceFacts.h"
#include "Facts.h"
#include "QevLib2.h"
#include "VolumeWalk.h"
#include "Walk.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace report {

namespace {

// What STATUS shows of a volume, at one reading.
struct VolumeReading
{
    unsigned controller = 0;
    unsigned volumeId = 0;
    unsigned state = 0;
    bool inactive = false;
    VOLUME_OPERATION operation = VolumeOperationNone;
    // Both counts are in blocks; a total of 0 leaves the percentage out of the progress line.
    unsigned long long total = 0;
    unsigned long long remaining = 0;
    double at = 0;   // the monotonic clock when read
};

// The monotonic clock keeps rates and the time limit right when the wall clock is set during a
// wait.
double Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const char *OperationName(VOLUME_OPERATION operation)
{
    switch (operation)
    {
    case VolumeOperationResync:            return "resync";
    case VolumeOperationConsistencyCheck:  return "consistency check";
    case VolumeOperationCapacityExpansion: return "capacity expansion";
    case VolumeOperationBackgroundInit:    return "background init";
    default:                               return "no operation";
    }
}

std::string StateName(const VolumeReading &v)
{
    // The table's last entry is left out of the lookup, so its index and anything above it read as
    // "unknown".
    const std::string state = v.state < kVolumeStateNames.size() - 1 ? kVolumeStateNames[v.state] : "unknown";
    return v.inactive ? state + ", inactive" : state;
}

// The controller is part of the key because two controllers may use the same volume ID; the colon
// keeps 1:12 apart from 11:2.
std::string Key(unsigned controller, unsigned volumeId)
{
    return std::to_string(controller) + ":" + std::to_string(volumeId);
}

// The library's adapters, discovered once; every reading walks their
// volumes anew, one request at a time.
bool Discover(U32 *count, std::string *error)
{
    ZAM_STATUS status = QevLib2Init();
    if (status == ZAM_STATUS_SUCCESS)
    {
        status = QevLib2GetAdapterCount(count, DiscoveryFlags(Reading::Raid));
    }
    if (status != ZAM_STATUS_SUCCESS)
    {
        *error = "discovery failed";
        return false;
    }
    if (*count == 0)
    {
        *error = "no controller found";
        return false;
    }
    return true;
}

// Every volume as STATUS reads it (its walk): false, with what failed,
// when a count or a volume could not be read.
bool ReadVolumes(U32 count, int controller, std::vector<VolumeReading> *out, std::string *error)
{
    out->clear();
    for (U32 index = 0; index < count; index++)
    {
        // A negative controller means that every adapter is read.
        if (controller >= 0 && static_cast<U32>(controller) != index)
        {
            continue;
        }
        QEVLIB2_ADAPTER_INFO adapter;
        memset(&adapter, 0, sizeof adapter);
        U32 size = sizeof adapter;
        if (QevLib2GetAdapterInfo(index, NULL, &adapter, &size) != ZAM_STATUS_SUCCESS)
        {
            *error = "controller " + std::to_string(index) + ": record not read";
            return false;
        }
        VOLUME_WALK walk;
        if (StartVolumeWalk(&walk, &adapter.Handle, &StatusVolumeWalk) != SUCCESS)
        {
            *error = "controller " + std::to_string(index) + ": volume count not read";
            return false;
        }
        QEVLIB2_RAID_VOLUME_INFO volume;
        for (WALK_STATUS step = NextVolume(&walk, &volume); step == WalkEntry || step == WalkUnread;
             step = NextVolume(&walk, &volume))
        {
            // An unread volume must fail the whole reading. If it were skipped, Wait would take it
            // for one that is gone and stop waiting for it.
            if (step == WalkUnread)
            {
                *error = "controller " + std::to_string(index) + ": volume " +
                         std::to_string(walk.Volumes.Index + 1) + " not read";
                return false;
            }
            VolumeReading v;
            v.controller = index;
            v.volumeId = volume.RaidConfig.DevHandle;
            v.state = static_cast<unsigned>(volume.RaidStatus.VolumeState);
            v.inactive = volume.RaidStatus.VolumeInactive != FALSE;
            v.operation = CurrentVolumeOperation(&volume.RaidStatus);
            v.total = volume.RaidStatus.TotalBlocks;
            v.remaining = volume.RaidStatus.BlocksRemaining;
            // Stamped for each volume, so that time spent reading the others does not distort its
            // rate.
            v.at = Now();
            out->push_back(v);
        }
    }
    return true;
}

// "1:02:03" for seconds.
std::string Duration(double seconds)
{
    // Rounds to the nearest second: 3723.4 gives 1:02:03. Hours are not wrapped into days, so
    // 360000 seconds give 100:00:00.
    const unsigned long long s = static_cast<unsigned long long>(seconds + 0.5);
    char text[48];
    snprintf(text, sizeof text, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// One volume's progress line: its operation, how far it is, and from the
// reading before, its rate and when it will be done.
std::string ProgressLine(const VolumeReading &v, const VolumeReading *before)
{
    std::string line = "controller " + std::to_string(v.controller) + " volume " + std::to_string(v.volumeId) + ": ";
    if (v.operation == VolumeOperationNone)
    {
        return line + StateName(v) + ", no operation";
    }
    line += OperationName(v.operation);
    char text[160];
    if (v.total != 0)
    {
        // A remainder above the total would wrap the unsigned subtraction, so it counts as nothing
        // done. With 250 of 1000 blocks remaining the line says 75.00%.
        const double done = v.remaining <= v.total ? double(v.total - v.remaining) : 0;
        snprintf(text, sizeof text, " %.2f%%", done / double(v.total) * 100.0);
        line += text;
    }
    // A rate needs the same operation in both readings, fewer blocks remaining and time passed,
    // which also keeps the divisions below from dividing by zero. Going from 1000 to 900 blocks in
    // 5 seconds gives 20 blocks/s and 0:00:45 left.
    if (before && before->operation == v.operation && before->remaining > v.remaining && v.at > before->at)
    {
        const double rate = double(before->remaining - v.remaining) / (v.at - before->at);
        const double left = double(v.remaining) / rate;
        // The finish is shown as a time of day, so it starts from the wall clock and not from Now.
        const time_t finish = time(nullptr) + static_cast<time_t>(left);
        struct tm local;
        localtime_r(&finish, &local);
        char clock[16];
        strftime(clock, sizeof clock, "%H:%M:%S", &local);
        snprintf(text, sizeof text, ", %.0f blocks/s, done in %s (at %s)", rate, Duration(left).c_str(), clock);
        line += text;
    }
    return line;
}

// The progress lines of a terminal, written over the last ones.
class Progress
{
public:
    explicit Progress(bool shown) : shown_(shown) {}

    void Show(const std::vector<std::string> &lines)
    {
        if (!shown_)
        {
            return;
        }
        std::string text;
        // Nothing is sent on the first drawing, because terminals commonly take a count of 0 as 1
        // and would move up over an unrelated line.
        if (drawn_ != 0)
        {
            text += "\033[" + std::to_string(drawn_) + "A";
        }
        for (const std::string &line : lines)
        {
            text += "\r\033[K" + line + "\n";
        }
        // Lines of volumes gone since are wiped.
        for (size_t i = lines.size(); i < drawn_; i++)
        {
            text += "\r\033[K\n";
        }
        // Wiped rows still count, as the cursor ends below them. After 3 lines and then 2, the
        // next drawing must again move up 3.
        drawn_ = std::max(drawn_, lines.size());
        fputs(text.c_str(), stderr);
        fflush(stderr);
    }

private:
    bool shown_;
    size_t drawn_ = 0;
};

// Sleeps for `seconds`, whatever signals do.
void Sleep(double seconds)
{
    struct timespec left;
    left.tv_sec = static_cast<time_t>(seconds);
    left.tv_nsec = static_cast<long>((seconds - double(left.tv_sec)) * 1e9);
    // An interrupted nanosleep stores the unslept time in left, so each repeat sleeps only the
    // rest. Any failure is repeated, so the argument must not be negative.
    while (nanosleep(&left, &left) != 0)
    {
    }
}

}  // namespace

int Wait(const WaitOptions &options)
{
    // Taken before the discovery, so that its time counts towards the limit.
    const double start = Now();
    U32 count = 0;
    std::string error;
    if (!Discover(&count, &error))
    {
        fprintf(stderr, "keldru-report: %s\n", error.c_str());
        return kWaitFailed;
    }
    // Without this test ReadVolumes would skip every adapter, and the empty list would end as
    // optimal.
    if (options.controller >= 0 && static_cast<U32>(options.controller) >= count)
    {
        fprintf(stderr, "keldru-report: no controller %d\n", options.controller);
        return kWaitBadArguments;
    }
    Progress progress(isatty(STDERR_FILENO) != 0);
    std::map<std::string, VolumeReading> last;     // the volumes waited for, as read last
    // Keeps the order of the reading; the map sorts its keys as text, with "10:5" before "2:5".
    std::vector<std::string> order;
    for (bool first = true;; first = false)
    {
        std::vector<VolumeReading> read;
        if (!ReadVolumes(count, options.controller, &read, &error))
        {
            fprintf(stderr, "keldru-report: %s\n", error.c_str());
            return kWaitFailed;
        }
        std::map<std::string, VolumeReading> now;
        for (const VolumeReading &v : read)
        {
            now[Key(v.controller, v.volumeId)] = v;
        }
        // The set is fixed here, so a volume that appears later is not waited for.
        if (first)
        {
            // The volumes waited for: those named, on any controller read,
            // or every one.
            for (const VolumeReading &v : read)
            {
                bool named = options.volumes.empty();
                for (unsigned id : options.volumes)
                {
                    named = named || id == v.volumeId;
                }
                if (named)
                {
                    order.push_back(Key(v.controller, v.volumeId));
                }
            }
            // Each named ID must match at least once. An ID present on two controllers is waited
            // for on both.
            for (unsigned id : options.volumes)
            {
                bool found = false;
                for (const VolumeReading &v : read)
                {
                    found = found || v.volumeId == id;
                }
                if (!found)
                {
                    fprintf(stderr, "keldru-report: no volume %u on the controllers read\n", id);
                    return kWaitBadArguments;
                }
            }
        }
        bool busy = false;
        std::vector<std::string> lines;
        for (const std::string &key : order)
        {
            auto it = now.find(key);
            if (it == now.end())
            {
                // Gone since: it ends missing.
                VolumeReading gone = last[key];
                // The previous reading supplies the IDs, and clearing the operation keeps a
                // vanished volume from holding the loop. The entry exists in last because every
                // pass refills it for all of order.
                gone.operation = VolumeOperationNone;
                gone.state = QevLib2RaidVolStateMissing;
                now[key] = gone;
                it = now.find(key);
            }
            busy = busy || it->second.operation != VolumeOperationNone;
            auto before = last.find(key);
            lines.push_back(ProgressLine(it->second, before != last.end() ? &before->second : nullptr));
        }
        progress.Show(lines);
        // Replaced only after the progress lines have compared against it, and before the loop can
        // end, because the final report reads it.
        last.clear();
        for (const std::string &key : order)
        {
            last[key] = now[key];
        }
        if (!busy)
        {
            break;
        }
        // The coming sleep is counted in: with a limit of 60, an interval of 10 and 51 seconds
        // gone, the run ends now and not at 61. A timeout of 0 means no limit.
        if (options.timeout > 0 && Now() - start + options.interval > options.timeout)
        {
            fprintf(stderr, "keldru-report: still running after %.0f seconds\n", options.timeout);
            return kWaitFailed;
        }
        Sleep(options.interval);
    }
    // One volume that is inactive or not optimal settles the status, and later ones do not reset
    // it. With no volumes at all the result is optimal.
    int status = kWaitOptimal;
    for (const std::string &key : order)
    {
        const VolumeReading &v = last[key];
        printf("controller %u volume %u: %s\n", v.controller, v.volumeId, StateName(v).c_str());
        if (v.state != QevLib2RaidVolStateOptimal || v.inactive)
        {
            status = kWaitNotOptimal;
        }
    }
    fflush(stdout);
    // Tested after the flush, since a failed write of buffered output may only show there.
    return ferror(stdout) ? kWaitFailed : status;
}

}  // namespace report
