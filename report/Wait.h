/*
 * keldru-report --wait: blocks until the named volumes (every volume by
 * default) have no background operation left, reading what STATUS reads
 * of them at each interval and holding nothing in between.
 */
#ifndef KELDRU_REPORT_WAIT_H
#define KELDRU_REPORT_WAIT_H

#include <string>
#include <vector>

namespace report {

struct WaitOptions
{
    int controller = -1;             // every controller when negative
    std::vector<unsigned> volumes;   // Volume IDs; every volume when empty
    double interval = 10;            // seconds between readings
    double timeout = 0;              // seconds in all; none when 0
};

// Exit statuses of the wait.
constexpr int kWaitOptimal = 0;      // every volume ended optimal
constexpr int kWaitNotOptimal = 1;   // one ended in another state
constexpr int kWaitBadArguments = 2; // also: a Volume ID no controller has
constexpr int kWaitFailed = 3;       // a reading failed, or the time ran out

// Waits; on a terminal, one progress line a volume on standard error; at
// the end one line a volume on standard output. Returns the exit status.
int Wait(const WaitOptions &options);

}  // namespace report

#endif
