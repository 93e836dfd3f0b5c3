// The signals that stop a run (SIGTERM, SIGINT, SIGHUP) given to one
// handler, which then decides how the run ends.
#ifndef KELDRU_REPORT_SIGNALS_H
#define KELDRU_REPORT_SIGNALS_H

#include <signal.h>

#include <cstring>

namespace report {

inline void CatchStopSignals(void (*handler)(int))
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : { SIGTERM, SIGINT, SIGHUP })
    {
        sigaction(s, &action, nullptr);
    }
}

}  // namespace report

#endif
