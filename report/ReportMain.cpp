/*
 * keldru-report: the controllers' health as data for monitoring systems.
 *
 *   keldru-report [--controller N]                      one JSON document
 *   keldru-report [--controller N] --check [--timeout S] a monitoring plugin's
 *                                                       status line and exit status
 *   keldru-report [--controller N] --prometheus         the Prometheus text format
 *   keldru-report --severities                          the check's severity table
 *
 * It never changes a controller. It prints no banner; the document goes
 * to standard output, a usage error to standard error.
 */
#include "Check.h"
#include "Facts.h"
#include "Prometheus.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char kUsage[] =
    "usage: keldru-report [--controller N]\n"
    "       keldru-report [--controller N] --check [--timeout SECONDS]\n"
    "       keldru-report [--controller N] --prometheus\n"
    "       keldru-report --severities\n";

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
    std::cerr << "keldru-report: " << problem << "\n" << kUsage;
    // A plugin that cannot run reports UNKNOWN.
    return gCheckMode ? static_cast<int>(report::Severity::Unknown) : kExitUsage;
}

// The status line of a run out of time, made before the run starts: the
// alarm's handler only writes it and ends the process.
std::string gTimeoutLine;

void OnTimeout(int)
{
    const ssize_t written = write(STDOUT_FILENO, gTimeoutLine.data(), gTimeoutLine.size());
    (void)written;
    _exit(static_cast<int>(report::Severity::Unknown));
}

int RunCheck(int controller, unsigned timeout)
{
    gTimeoutLine = report::TimeoutLine(timeout) + "\n";
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnTimeout;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(timeout);

    const report::CheckResult result = report::Check(report::CollectFacts(controller));
    alarm(0);
    std::cout << result.line << "\n";
    std::cout.flush();
    return std::cout ? static_cast<int>(result.severity) : static_cast<int>(report::Severity::Unknown);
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
        else if (word == "--timeout")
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
        else if (word == "--help")
        {
            std::cout << kUsage;
            return kExitComplete;
        }
        else
        {
            return Usage("unknown argument " + word);
        }
    }
    if (timeoutGiven && !gCheckMode)
    {
        return Usage("--timeout goes with --check");
    }
    if (prometheus && gCheckMode)
    {
        return Usage("--prometheus and --check go apart");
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
        return RunCheck(controller, static_cast<unsigned>(timeout));
    }

    report::Json doc = report::CollectFacts(controller);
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
    if (prometheus)
    {
        std::cout << report::PrometheusText(doc);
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
    return doc["errors"].empty() ? kExitComplete : kExitIncomplete;
}
