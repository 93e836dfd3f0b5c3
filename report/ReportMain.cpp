/*
 * keldru-report: the controllers' health as data for monitoring systems.
 *
 *   keldru-report [--controller N]                      one JSON document
 *   keldru-report [--controller N] --check [--timeout S] a monitoring plugin's
 *                                                       status line and exit status
 *   keldru-report [--controller N] --prometheus         the Prometheus text format
 *   keldru-report [--controller N] --prometheus --output FILE
 *                                                       ... written whole into FILE,
 *                                                       a failed run's too
 *   keldru-report [--controller N] --wait [VOLUME_ID...] until the volumes' background
 *                                                       operations end
 *   keldru-report [--controller N] --bundle FILE [--timeout S]
 *                 [--anonymize [--key-file KEY]]        a support bundle (.tar.gz),
 *                                                       its identifiers replaced
 *   keldru-report --severities                          the check's severity table
 *
 * It never changes a controller. It prints no banner; the document goes
 * to standard output (or its file), a usage error to standard error.
 */
#include "Bundle.h"
#include "Check.h"
#include "Facts.h"
#include "Prometheus.h"
#include "Textfile.h"
#include "Wait.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

namespace {

const char kUsage[] =
    "usage: keldru-report [--controller N] [-t|--timeout SECONDS]\n"
    "       keldru-report [--controller N] --check [-t|--timeout SECONDS] [-v]\n"
    "                     [--min-hot-spares N] [--expect-volumes N] [--consistency-check-ok]\n"
    "                     [--full]\n"
    "       keldru-report [--controller N] --prometheus [-t|--timeout SECONDS] [--full]\n"
    "                     [--output FILE [--failed]]\n"
    "       keldru-report [--controller N] --wait [VOLUME_ID...] [--interval SECONDS]\n"
    "                     [-t|--timeout SECONDS]\n"
    "       keldru-report [--controller N] --bundle FILE [-t|--timeout SECONDS]\n"
    "                     [--anonymize [--key-file KEY]]\n"
    "       keldru-report --severities\n"
    "       keldru-report -V|--version\n"
    "       keldru-report -h|--help\n";

// Exit statuses of the document mode.
constexpr int kExitComplete = 0;
constexpr int kExitIncomplete = 1;
constexpr int kExitUsage = 2;

bool ParseNumber(const char *text, unsigned long max, unsigned long *value)
{
    if (text == nullptr || *text < '0' || *text > '9')
    {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    unsigned long parsed = strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed > max)
    {
        return false;
    }
    *value = parsed;
    return true;
}

// The check's default time limit, wall clock.
constexpr unsigned long kDefaultTimeout = 30;
constexpr unsigned long kMaxTimeout = 86400;

bool gCheckMode = false;

int Usage(const std::string &problem)
{
    if (gCheckMode)
    {
        // A plugin that cannot run says so on its one output, UNKNOWN.
        std::cout << "KELDRU-REPORT UNKNOWN - " << problem << "\n" << kUsage;
        return static_cast<int>(report::Severity::Unknown);
    }
    std::cerr << "keldru-report: " << problem << "\n" << kUsage;
    return kExitUsage;
}

// The status line of a run out of time, made before the run starts: the
// alarm's handler only writes it and ends the process.
std::string gTimeoutLine;

// Where the line goes and how the process ends when the time is up: the
// check's status line on standard output and UNKNOWN; for the document
// and the exposition, nothing is written but a message on standard error,
// so that no half document is taken for a whole one.
// An exposition written into its file is replaced by the failure
// exposition.
int gTimeoutFd = STDOUT_FILENO;
int gTimeoutStatus = static_cast<int>(report::Severity::Unknown);
bool gTimeoutTextfile = false;

void OnTimeout(int)
{
    const ssize_t written = write(gTimeoutFd, gTimeoutLine.data(), gTimeoutLine.size());
    (void)written;
    if (gTimeoutTextfile)
    {
        report::WriteTextfileFailure();
    }
    _exit(gTimeoutStatus);
}

void StartTimer(unsigned timeout)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnTimeout;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(timeout);
}

int RunCheck(int controller, unsigned timeout, const report::CheckOptions &options, report::Reading reading)
{
    gTimeoutLine = report::TimeoutLine(timeout) + "\n";
    StartTimer(timeout);

    const report::CheckResult result = report::Check(report::CollectFacts(controller, reading), options);
    alarm(0);
    std::cout << result.line << "\n";
    std::cout.flush();
    return std::cout ? static_cast<int>(result.severity) : static_cast<int>(report::Severity::Unknown);
}

// The exposition written whole into its file; `status` when it is.
int WriteOutput(const std::string &path, const std::string &text, int status)
{
    std::string error;
    if (!report::WriteTextfile(text, &error))
    {
        std::cerr << "keldru-report: cannot write " << path << ": " << error << "\n";
        return kExitIncomplete;
    }
    return status;
}

int PrintSeverities()
{
    for (const report::SeverityRule &rule : report::SeverityTable())
    {
        std::cout << report::SeverityName(rule.severity) << "\t" << rule.subject << "\t" << rule.condition << "\n";
    }
    return kExitComplete;
}

}  // namespace

int main(int argc, char **argv)
{
    int controller = -1;
    unsigned long timeout = kDefaultTimeout;
    bool timeoutGiven = false;
    bool severities = false;
    bool prometheus = false;
    bool checkSetting = false;
    report::CheckOptions options;
    // The check and the exposition read the RAID configuration alone unless
    // told to read everything.
    report::Reading reading = report::Reading::Raid;
    bool full = false;
    std::string output;
    bool failed = false;
    bool wait = false;
    report::WaitOptions waitOptions;
    bool intervalGiven = false;
    std::string bundle;
    bool anonymize = false;
    std::string keyFile;
    for (int i = 1; i < argc; i++)
    {
        gCheckMode = gCheckMode || std::string(argv[i]) == "--check";
    }
    for (int i = 1; i < argc; i++)
    {
        const std::string word = argv[i];
        unsigned long value = 0;
        if (word == "--controller")
        {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], 255, &value))
            {
                return Usage("--controller needs a controller index from 0 to 255");
            }
            controller = static_cast<int>(value);
            i++;
        }
        else if (word == "--check")
        {
        }
        else if (word == "--timeout" || word == "-t")
        {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], kMaxTimeout, &value) || value == 0)
            {
                return Usage("--timeout needs a number of seconds from 1 to " + std::to_string(kMaxTimeout));
            }
            timeout = value;
            timeoutGiven = true;
            i++;
        }
        else if (word == "--prometheus")
        {
            prometheus = true;
        }
        else if (word == "--severities")
        {
            severities = true;
        }
        else if (word == "--help" || word == "-h")
        {
            std::cout << kUsage;
            return kExitComplete;
        }
        else if (word == "--version" || word == "-V")
        {
            std::cout << "keldru-report " << KELDRU_REPORT_VERSION << "\n";
            return kExitComplete;
        }
        else if (word == "-v" || word == "--verbose")
        {
            options.verbose = true;
            checkSetting = true;
        }
        else if (word == "--min-hot-spares" || word == "--expect-volumes")
        {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], 1000, &value))
            {
                return Usage(word + " needs a number from 0 to 1000");
            }
            (word == "--min-hot-spares" ? options.minHotSpares : options.expectVolumes) = static_cast<long>(value);
            checkSetting = true;
            i++;
        }
        else if (word == "--full")
        {
            reading = report::Reading::Full;
            full = true;
        }
        else if (std::string *file = word == "--output"     ? &output
                                     : word == "--bundle"   ? &bundle
                                     : word == "--key-file" ? &keyFile
                                                            : nullptr)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                return Usage(word + " needs a file");
            }
            *file = argv[++i];
        }
        else if (word == "--anonymize")
        {
            anonymize = true;
        }
        else if (word == "--failed")
        {
            failed = true;
        }
        else if (word == "--wait")
        {
            // The Volume IDs that follow it.
            wait = true;
            while (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9')
            {
                if (!ParseNumber(argv[i + 1], 0xFFFF, &value))
                {
                    return Usage(std::string("--wait takes Volume IDs, not ") + argv[i + 1]);
                }
                waitOptions.volumes.push_back(static_cast<unsigned>(value));
                i++;
            }
        }
        else if (word == "--interval")
        {
            char *end = nullptr;
            const double seconds = i + 1 < argc ? strtod(argv[i + 1], &end) : 0;
            if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || !(seconds >= 0.05) || seconds > 86400)
            {
                return Usage("--interval needs a number of seconds from 0.05 to 86400");
            }
            waitOptions.interval = seconds;
            intervalGiven = true;
            i++;
        }
        else if (word == "--consistency-check-ok")
        {
            options.consistencyCheckOk = true;
            checkSetting = true;
        }
        else
        {
            return Usage("unknown argument " + word);
        }
    }
    if (checkSetting && !gCheckMode)
    {
        return Usage("-v and the thresholds go with --check");
    }
    if (full && !gCheckMode && !prometheus)
    {
        return Usage("--full goes with --check or --prometheus");
    }
    if (prometheus && gCheckMode)
    {
        return Usage("--prometheus and --check go apart");
    }
    if (!output.empty() && !prometheus)
    {
        return Usage("--output goes with --prometheus");
    }
    if (failed && output.empty())
    {
        return Usage("--failed goes with --prometheus --output");
    }
    if (intervalGiven && !wait)
    {
        return Usage("--interval goes with --wait");
    }
    if ((anonymize || !keyFile.empty()) && bundle.empty())
    {
        return Usage("--anonymize goes with --bundle");
    }
    if (!keyFile.empty() && !anonymize)
    {
        return Usage("--key-file goes with --anonymize");
    }
    if (!bundle.empty())
    {
        if (gCheckMode || prometheus || severities || full || wait || !output.empty())
        {
            return Usage("--bundle goes with --controller and --timeout alone");
        }
        report::BundleOptions bundleOptions;
        bundleOptions.path = bundle;
        bundleOptions.controller = controller;
        if (timeoutGiven)
        {
            bundleOptions.timeout = static_cast<unsigned>(timeout);
        }
        bundleOptions.reportVersion = KELDRU_REPORT_VERSION;
        bundleOptions.anonymize = anonymize;
        bundleOptions.keyFile = keyFile;
        return report::WriteBundle(bundleOptions);
    }
    if (wait)
    {
        if (gCheckMode || prometheus || severities || full)
        {
            return Usage("--wait goes with --controller, --interval and --timeout alone");
        }
        waitOptions.controller = controller;
        waitOptions.timeout = timeoutGiven ? static_cast<double>(timeout) : 0;
        return report::Wait(waitOptions);
    }
    if (severities)
    {
        if (gCheckMode || prometheus || controller >= 0)
        {
            return Usage("--severities goes alone");
        }
        return PrintSeverities();
    }
    if (gCheckMode)
    {
        return RunCheck(controller, static_cast<unsigned>(timeout), options, reading);
    }

    // An exposition for its file: what an earlier run killed outright left
    // is removed, and the last complete run's time kept for a failure.
    report::Json lastSuccess;
    if (!output.empty())
    {
        report::RemoveStaleTextfiles(output);
        lastSuccess = report::LastSuccessOf(output);
        report::PrepareTextfile(output, lastSuccess, kExitIncomplete);
        gTimeoutTextfile = true;
        if (failed)
        {
            return WriteOutput(output, report::PrometheusFailureText(lastSuccess), kExitComplete);
        }
    }

    // The document and the exposition run without a limit unless given one.
    if (timeoutGiven)
    {
        gTimeoutFd = STDERR_FILENO;
        gTimeoutStatus = kExitIncomplete;
        gTimeoutLine = "keldru-report: no answer within " + std::to_string(timeout) + " seconds\n";
        StartTimer(static_cast<unsigned>(timeout));
    }
    // The document is the whole inventory.
    if (!prometheus)
    {
        reading = report::Reading::Full;
    }
    report::Json doc = report::CollectFacts(controller, reading,
                                            prometheus ? report::DeviceEntries::Objects
                                                       : report::DeviceEntries::Written);
    alarm(0);
    // What made the document: the program, its version and the options,
    // as they were understood.
    report::Json generator;
    generator["program"] = "keldru-report";
    generator["version"] = KELDRU_REPORT_VERSION;
    generator["options"] = report::Json::array();
    if (controller >= 0)
    {
        generator["options"].push_back("--controller");
        generator["options"].push_back(std::to_string(controller));
    }
    doc["generator"] = generator;
    const bool complete = doc["errors"].empty();
    if (!output.empty())
    {
        const report::Json stamp = complete ? report::Json(static_cast<unsigned long long>(time(nullptr))) : lastSuccess;
        return WriteOutput(output, report::PrometheusText(doc, reading, stamp),
                           complete ? kExitComplete : kExitIncomplete);
    }
    if (prometheus)
    {
        std::cout << report::PrometheusText(doc, reading);
    }
    else
    {
        std::cout << report::DocumentText(doc) << "\n";
    }
    std::cout.flush();
    if (!std::cout)
    {
        return kExitIncomplete;
    }
    return complete ? kExitComplete : kExitIncomplete;
}
