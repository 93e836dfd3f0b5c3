// The whole-program fuzzer: keldru's every command, run as a user runs it
// against the simulated controller, under random fault rules (overrides
// of lengths, counts, handles and numbers with extreme values, cut and
// padded answers, refusals, SCSI check conditions, errnos, timeouts,
// untouched and partly written buffers, request windows).
//
//   whole_program_fuzz --runs N --seed S [--keep DIR] [--time-limit SECONDS]
//
// Every run must end with status 0 or 1, nothing on standard error (so no
// sanitizer report), within the time limit; a command whose fatal request
// (oracle.h) a rule made fail must not report success. Prints one line
// per finding, the figures at the end, and exits 1 when anything was
// found. Run it from the sanitized tree (scripts/test.sh does).
#include "oracle.h"
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first argument is the command's name: main matches it against the oracle's table and builds
// the success text from it.
struct Command
{
    std::vector<std::string> args;   // after the controller number
    std::string input;               // answers to its questions
};

// Argument lists for every command of the usage text; those not part of
// keldru yet answer "Invalid command" until they are.
const std::vector<Command> &Commands()
{
    // Entries are drawn with equal chance, so a command listed twice, such as CREATE, comes up
    // twice as often as ACTIVATE. Adding an entry changes which runs a given seed produces.
    static const std::vector<Command> commands = {
        { { "DISPLAY" }, "" },
        { { "STATUS" }, "" },
        { { "LIST" }, "" },
        { { "CREATE", "RAID1", "MAX", "1:3", "1:4", "noprompt" }, "" },
        { { "CREATE", "RAID0", "1000", "1:3", "1:4", "1:5" }, "yes\nyes\n" },
        { { "DELETE", "noprompt" }, "" },
        { { "DELETEVOLUME", "320", "noprompt" }, "" },
        { { "HOTSPARE", "1:3" }, "yes\n" },
        { { "HOTSPARE", "DELETE", "1:6" }, "yes\n" },
        { { "SETOFFLINE", "1:1" }, "yes\n" },
        { { "SETONLINE", "1:1" }, "yes\n" },
        { { "CONSTCHK", "320", "noprompt" }, "" },
        { { "ACTIVATE", "320" }, "" },
        { { "LOCATE", "1:2", "ON" }, "" },
        { { "LOCATE", "1:2", "OFF" }, "" },
        { { "LOGIR", "UPLOAD", "LOG" }, "" },
        { { "LOGIR", "CLEAR", "noprompt" }, "" },
        { { "BOOTIR", "320" }, "" },
        { { "BOOTENCL", "1:2" }, "" },
        { { "ALTBOOTIR", "320" }, "" },
        { { "ALTBOOTENCL", "1:3" }, "" },
    };
    return commands;
}

// main draws the index with a literal 3, so a new preset is not used until that number grows too.
const char *const kPresets[] = { "default", "showcase", "large" };

// Repetition is the weight of a kind: CONFIG fills 3 of the 13 places and SCSI_IO 2, the others
// one each.
const char *const kKinds[] = { "IOC_INFO", "MAPPING", "IOC_FACTS", "CONFIG", "CONFIG", "CONFIG", "FW_UPLOAD",
                               "RAID_ACTION", "SCSI_IO", "SCSI_IO", "RAID_SCSI_IO", "SATA_PASSTHROUGH", "SEP" };

// All random choices come from one engine, so the order and number of draws are part of what a
// seed means. A draw added anywhere shifts everything drawn after it.
class Generator
{
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1. n must be at least 1, because n - 1 is unsigned and would wrap to the
    // largest value for 0.
    unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

    // An extreme or ordinary value for a field of `size` bytes.
    unsigned long long Value(unsigned size)
    {
        // Eight bytes are handled apart because shifting a 64-bit value by 64 is undefined. For
        // size 2 this gives 65535, and case 2 below then gives 32768, the top bit alone.
        unsigned long long max = size >= 8 ? ~0ull : (1ull << (8 * size)) - 1;
        switch (Below(6))
        {
        case 0: return 0;
        case 1: return max;
        case 2: return max / 2 + 1;
        case 3: return 1;
        case 4: return Below(256);
        default: return std::uniform_int_distribution<unsigned long long>(0, max)(random_);
        }
    }

    // Builds one fault rule as JSON text: a request kind, optional narrowing to certain requests,
    // and one effect. Each optional part begins with its own comma, so the parts can be left out
    // independently without breaking the object.
    std::string Rule()
    {
        std::string kind = kKinds[Below(sizeof kKinds / sizeof kKinds[0])];
        // These two requests are drawn from the first four effects only; the later ones change MPI
        // replies, data or SCSI results.
        bool driver = kind == "IOC_INFO" || kind == "MAPPING";
        std::ostringstream r;
        r << "{\"kind\": \"" << kind << "\", \"scope\": \"process\"";
        if (kind == "CONFIG")
        {
            const char *const matches[] = { "", ", \"pageType\": 8", ", \"pageType\": 15, \"extType\": 18",
                                            ", \"addressForm\": 0", ", \"addressForm\": 2", ", \"action\": \"HEADER\"",
                                            ", \"action\": \"READ_CURRENT\"", ", \"pageType\": 2",
                                            ", \"pageType\": 15, \"extType\": 20", ", \"pageType\": 9" };
            r << matches[Below(sizeof matches / sizeof matches[0])];
        }
        if (Below(2))
        {
            r << ", \"from\": " << 1 + Below(12);
        }
        if (Below(2))
        {
            r << ", \"count\": " << 1 + Below(3);
        }
        // Draws 10 and 11 both reach the default branch, so the double override is twice as likely
        // as any other single effect on an MPI request.
        unsigned effect = Below(driver ? 4 : 12);
        switch (effect)
        {
        case 0: r << ", \"errno\": \"" << (Below(2) ? "EIO" : "ENOMEM") << "\""; break;
        case 1: r << ", \"timeout\": true"; break;
        case 2: r << ", \"untouched\": true"; break;
        case 3: r << ", \"set\": [" << Override(driver ? "record" : (Below(3) ? "reply" : "data")) << "]"; break;
        // On a CONFIG request 0x0022 is no failure to Failed(), and neither is 0x8001, which
        // becomes 0x0001 once the top bit is masked off. 0x0003 does count as one.
        case 4: r << ", \"iocStatus\": \"" << (Below(2) ? "0x0022" : (Below(2) ? "0x0003" : "0x8001")) << "\""; break;
        case 5: r << ", \"replyBytes\": " << Below(72); break;
        // The first factor makes the length zero at least half of the time; otherwise it lies
        // below 4096.
        case 6: r << ", \"dataBytes\": " << Below(2) * Below(4096); break;
        case 7: r << ", \"written\": " << Below(24); break;
        case 8: r << ", \"senseBytes\": " << (Below(2) ? 0 : 300); break;
        case 9:
            // A check condition is asked for on the two SCSI kinds only. The other kinds get a
            // shortened answer under status 0x0045, which Failed() does not count as a failure.
            if (kind == "SCSI_IO" || kind == "RAID_SCSI_IO")
            {
                r << ", \"scsiStatus\": 2, \"sense\": {\"key\": " << Below(16) << ", \"asc\": " << Below(256) << "}";
                break;
            }
            r << ", \"iocStatus\": \"0x0045\", \"dataBytes\": " << Below(64);
            break;
        default:
            r << ", \"set\": [" << Override(Below(2) ? "reply" : "data") << ", " << Override("data") << "]";
            break;
        }
        r << "}";
        return r.str();
    }

private:
    // Describes one overwritten field. The offset is not aligned to the size, so a value may
    // straddle neighbouring fields: offset 47 with size 8 covers bytes 47 to 54.
    std::string Override(const std::string &buffer)
    {
        const unsigned sizes[] = { 1, 2, 4, 8 };
        unsigned size = sizes[Below(4)];
        std::ostringstream o;
        o << "{\"buffer\": \"" << buffer << "\", \"offset\": " << Below(buffer == "data" ? 96 : 48)
          << ", \"size\": " << size << ", \"value\": " << Value(size) << "}";
        return o.str();
    }

    std::mt19937 random_;
};

// The trace's request kind of a line: IOC_INFO, MAPPING, or the MPI
// function with, for CONFIG, its page type and number.
std::string KindOf(const std::string &line)
{
    // The blanks around each name keep it from matching inside a longer word. The substr call
    // strips them again: " IOC_INFO " has 10 characters, and 8 are taken from position 1.
    for (const char *driver : { " IOC_INFO ", " MAPPING " })
    {
        if (line.find(driver) != std::string::npos)
        {
            return std::string(driver).substr(1, std::string(driver).size() - 2);
        }
    }
    size_t f = line.find("function=");
    if (f == std::string::npos)
    {
        return "other";
    }
    std::istringstream words(line.substr(f + 9));
    std::string function, action, type, number, ext;
    words >> function;
    if (function == "CONFIG")
    {
        // The action is read to get past it but left out of the result, so a read and a write of
        // the same page count as one kind.
        words >> action >> type >> number >> ext;
        return function + " " + type + " " + number + " " + ext;
    }
    if (function == "RAID_ACTION" || function == "SCSI_IO" || function == "RAID_SCSI_IO")
    {
        std::string what;
        words >> what;
        if (function != "RAID_ACTION")
        {
            words >> what;  // after the handle: the CDB
            // Keeping six characters makes requests that differ only later in the CDB fall into
            // one kind.
            what = what.substr(0, 6);
        }
        return function + " " + what;
    }
    return function;
}

// Tells whether a traced request failed in the oracle's sense: the ioctl itself failed, or the
// reply's status is neither success nor one of the values accepted below. A line with neither
// field counts as not failed.
bool Failed(const std::string &line)
{
    if (line.find(" fail=") != std::string::npos)
    {
        return true;
    }
    size_t s = line.find(" status=0x");
    if (s == std::string::npos)
    {
        return false;
    }
    // The prefix is 10 characters long and four hexadecimal digits follow it. The mask drops the
    // top bit, so 0x8001 is judged as 0x0001 and 0x8000 as success.
    unsigned status = std::stoul(line.substr(s + 10, 4), nullptr, 16) & 0x7FFF;
    // A configuration page answered "invalid page", or "invalid function"
    // (the firmware has no such page), is an answer: the library takes it
    // as the end of a walk or a page that is not there, never as a
    // failed read.
    if (line.find(" function=CONFIG ") != std::string::npos && (status == 0x0022 || status == 0x0001))
    {
        return false;
    }
    return status != 0 && status != 0x0044 && status != 0x0045;
}

// A file that cannot be opened reads as empty text, so a run that left no trace simply has no
// lines to judge.
std::string ReadIfPresent(const std::string &path)
{
    std::string text;
    if (FILE *f = fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        {
            text.append(buffer, n);
        }
        fclose(f);
    }
    return text;
}

// Empty text gives an empty list, so a caller that takes the first line must check the text first,
// as main does for standard error.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// Each run makes a fresh simulated controller, adds one to three rules, runs one command and
// judges it by exit status, standard error and trace.
int main(int argc, char **argv)
{
    unsigned runs = 100;
    unsigned seed = 1;
    unsigned timeLimit = 60;
    std::string keep;
    // Options are taken in pairs; an unknown one is skipped with its value, and a last option
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        std::string option = argv[i];
        if (option == "--runs")
            runs = static_cast<unsigned>(atoi(argv[i + 1]));
        else if (option == "--seed")
            seed = static_cast<unsigned>(atoi(argv[i + 1]));
        else if (option == "--time-limit")
            timeLimit = static_cast<unsigned>(atoi(argv[i + 1]));
        else if (option == "--keep")
            keep = argv[i + 1];
    }
    // The generator lives across all runs, and no draw depends on how a child process ended.
    // Repeating run 57 therefore takes the same seed and at least 57 runs; a larger count leaves
    // the earlier runs unchanged.
    Generator g(seed);
    std::string dir = MakeTempDir("whole-program-fuzz");
    std::set<std::string> mutated;
    unsigned findings = 0;
    unsigned faulted = 0;
    for (unsigned run = 1; run <= runs; run++)
    {
        const Command &command = Commands()[g.Below(static_cast<unsigned>(Commands().size()))];
        std::string preset = kPresets[g.Below(3)];
        std::string state = dir + "/state.json";
        std::string trace = dir + "/trace";
        // The path is shared by all runs. Without this, a run that wrote no trace would be judged
        // by the previous one's.
        remove(trace.c_str());
        ProcessResult made = RunProcess({ QEVSIM_BIN, "new", preset, "--state", state });
        std::vector<std::string> rules;
        for (unsigned n = 1 + g.Below(3); n > 0; n--)
        {
            rules.push_back(g.Rule());
            ProcessResult added = RunProcess({ QEVSIM_BIN, "fault", "add", rules.back(), "--state", state });
            // A refused rule is a finding in itself, but the run goes on with the other rules, so
            // one run can add several findings.
            if (added.status != 0)
            {
                fprintf(stdout, "run %u: rule refused: %s: %s", run, rules.back().c_str(), added.err.c_str());
                findings++;
            }
        }
        std::vector<std::string> line = { "/usr/bin/timeout", "-s", "KILL", std::to_string(timeLimit), QEVSIM_BIN, "exec",
                                          "--state", state, "--trace", trace, "--", KELDRU_BIN };
        // LIST is run without a controller number; the other commands address controller 0.
        if (command.args[0] != "LIST")
        {
            line.push_back("0");
        }
        line.insert(line.end(), command.args.begin(), command.args.end());
        ProcessOptions options;
        options.input = command.input;
        // A relative file name, such as the LOG given to LOGIR UPLOAD, resolves inside the
        // temporary directory.
        options.workDir = dir;
        ProcessResult r = RunProcess(line, options);
        std::string traceText = ReadIfPresent(trace);

        std::string what;
        // One reason is kept per run, with the exit status ahead of standard error. 137 is 128 +
        // 9, the status left by the KILL signal that timeout sends.
        if (r.status != 0 && r.status != 1)
        {
            what = "exit status " + std::to_string(r.status) + (r.status == 137 ? " (time limit)" : "");
        }
        else if (!r.err.empty())
        {
            what = "standard error: " + Lines(r.err)[0];
        }
        bool anyFault = false;
        bool fatalFailed = false;
        for (const std::string &t : Lines(traceText))
        {
            // Failures that no rule caused are passed over; the oracle speaks only of requests a
            // rule touched.
            if (t.find(" fault=") == std::string::npos)
            {
                continue;
            }
            anyFault = true;
            // Recorded before the failure test, so faults that the request survived count in the
            // final figure too.
            mutated.insert(KindOf(t));
            if (!Failed(t))
            {
                continue;
            }
            for (const FatalRequests &f : FatalRequestTable())
            {
                if (command.args[0] != f.command)
                {
                    continue;
                }
                for (const std::string &request : f.requests)
                {
                    // The request text is matched as a prefix of the trace fields, so later fields
                    // may hold anything. The || keeps a hit from an earlier line.
                    fatalFailed = fatalFailed || t.find("function=" + request) != std::string::npos;
                }
            }
        }
        faulted += anyFault ? 1 : 0;
        // This must follow keldru's wording exactly; if the message changed there, false successes
        // would go unnoticed here.
        std::string success = "Command " + command.args[0] + " Completed Successfully";
        if (what.empty() && fatalFailed && r.out.find(success) != std::string::npos)
        {
            what = "false success: a fatal request failed";
        }
        if (!what.empty())
        {
            findings++;
            std::string args;
            for (const std::string &a : command.args)
            {
                args += " " + a;
            }
            fprintf(stdout, "run %u: %s; preset %s, keldru 0%s, rules:", run, what.c_str(), preset.c_str(),
                    args.c_str());
            for (const std::string &rule : rules)
            {
                fprintf(stdout, " %s", rule.c_str());
            }
            fprintf(stdout, "\n");
            if (!keep.empty())
            {
                // The copy is made now because the next run reuses the state path. The directory
                // given with --keep must already exist, as nothing here creates it.
                RunProcess({ "/bin/cp", state, keep + "/finding-" + std::to_string(run) + ".json" });
            }
        }
    }
    fprintf(stdout, "whole-program fuzz: %u runs (seed %u), %u with a rule applied, %zu request kinds mutated, "
                    "%u findings\n", runs, seed, faulted, mutated.size(), findings);
    return findings ? 1 : 0;
}
