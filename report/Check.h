/*
 * keldru-report --check: the facts judged by one severity table, as a
 * monitoring plugin reports them (one status line, performance data, the
 * exit status of the worst finding).
 */
#ifndef KELDRU_REPORT_CHECK_H
#define KELDRU_REPORT_CHECK_H

#include "Facts.h"

#include <string>
#include <vector>

namespace report {

// The plugin's states, in order of gravity; the values are its exit
// statuses.
enum class Severity
{
    Ok = 0,
    Warning = 1,
    Critical = 2,
    Unknown = 3,
};

const char *SeverityName(Severity severity);

// One row of the severity table: a condition of a volume or a member and
// what it weighs. Conditions not in the table (optimal volumes, hot
// spares, bare devices) are OK.
struct SeverityRule
{
    const char *subject;    // "volume", "member" or "controller"
    const char *condition;  // as the status line names it
    Severity severity;
};

// The whole table, as the manual page shows it.
const std::vector<SeverityRule> &SeverityTable();

// One problem found: its weight and its text in the status line.
struct Finding
{
    Severity severity;
    std::string text;
};

// What the document shows that is not OK, in document order: volumes and
// their members, then what could not be read.
std::vector<Finding> Findings(const Json &doc);

// The worst severity of a volume's or member's own conditions (OK when it
// has none), for the Prometheus text.
Severity VolumeSeverity(const Json &volume);
Severity DeviceSeverity(const Json &device);

// The status line with its performance data, without a line end, and the
// exit status.
struct CheckResult
{
    std::string line;
    Severity severity;
};

CheckResult Check(const Json &doc);

// The status line of a run that did not finish within its time.
std::string TimeoutLine(unsigned seconds);

}  // namespace report

#endif
