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

// What an operator sets: a WARNING below this many hot spares on a
// controller, a CRITICAL below this many volumes in the document (-1: not
// set), a consistency check of an optimal volume taken for OK, and every
// volume listed in the long output.
struct CheckOptions
{
    long minHotSpares = -1;
    long expectVolumes = -1;
    bool consistencyCheckOk = false;
    bool verbose = false;
};

// What a finding is about.
enum class Subject
{
    Volume,
    Member,
    Threshold,
    Controller
};

// One problem found: its weight, its text in the long output, and what it
// is about.
struct Finding
{
    Severity severity;
    std::string text;
    Subject subject;
};

// What the document shows that is not OK, in document order: volumes and
// their members, the operator's thresholds, then what could not be read
// that the judgement depends on.
std::vector<Finding> Findings(const Json &doc, const CheckOptions &options = CheckOptions());

// The worst severity of a volume's or member's own conditions (OK when it
// has none), for the Prometheus text.
Severity VolumeSeverity(const Json &volume, const CheckOptions &options = CheckOptions());
Severity DeviceSeverity(const Json &device);

// The plugin's output, without a final line end: the status line (the
// state and a short summary, then the performance data), and one line per
// problem as long output; and the exit status.
struct CheckResult
{
    std::string line;
    Severity severity;
};

CheckResult Check(const Json &doc, const CheckOptions &options = CheckOptions());

// The status line of a run that did not finish within its time.
std::string TimeoutLine(unsigned seconds);

}  // namespace report

#endif
