// qevsim: makes, shows and advances simulated controller states, and runs
// commands (keldru above all) with a state in place of the control nodes.
#include <algorithm>
#include <iterator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Background.h"
#include "Bundle.h"
#include "FaultTool.h"
#include "Model.h"
#include "StateFile.h"
#include "StateJson.h"

namespace {

const char kUsage[] =
    "usage: qevsim COMMAND [OPTIONS]\n"
    "\n"
    "A simulated controller of the Orvane SAS3 family: the adapter driver's\n"
    "control nodes and the adapter firmware, answering from one state file.\n"
    "\n"
    "commands:\n"
    "  qevsim new PRESET --state FILE       write a new state from a preset\n"
    "  qevsim new --from TOPOLOGY --state FILE\n"
    "                                       write a new state from a topology file\n"
    "  qevsim exec --state FILE [--trace FILE] -- COMMAND [ARGS...]\n"
    "                                       run COMMAND with the state in place of\n"
    "                                       the control nodes; its input, output and\n"
    "                                       exit status pass through\n"
    "  qevsim show --state FILE             print the whole state\n"
    "  qevsim advance SECONDS --state FILE  move the simulated clock forward\n"
    "  qevsim replay --capture FILE [--trace FILE] -- COMMAND [ARGS...]\n"
    "                                       run COMMAND answered from a capture\n"
    "                                       (keldru-capture) in place of a state\n"
    "  qevsim replay --bundle FILE [--run NAME] [--trace FILE] -- COMMAND [ARGS...]\n"
    "                                       ... from a support bundle's capture of\n"
    "                                       the same command (or of run NAME)\n"
    "  qevsim clock --rate FACTOR --state FILE\n"
    "                                       let the clock follow the wall clock,\n"
    "                                       FACTOR simulated seconds a second (0: stop)\n"
    "  qevsim fault add RULE --state FILE   add a fault rule: one JSON object, or\n"
    "                                       FIELD=VALUE words (kind=CONFIG pageType=9\n"
    "                                       pageNumber=10 iocStatus=0x8022 logInfo=0x1)\n"
    "  qevsim fault list --state FILE       the fault rules, one line each with its index\n"
    "  qevsim fault clear [INDEX...] --state FILE\n"
    "                                       remove the given fault rules, or all\n"
    "  qevsim presets                       list the presets, one line each\n"
    "  qevsim --help                        this text\n"
    "\n"
    "--state may be left out when QEVSIM_STATE names the state file; --trace\n"
    "defaults to QEVSIM_TRACE. The trace gets one line per open and close of a\n"
    "control node and per ioctl.\n"
    "\n"
    "Time: the state carries a simulated clock. Background operations of the\n"
    "firmware (initialisation, resynchronisation and rebuild, consistency\n"
    "checks) progress only when `qevsim advance` moves that clock, each at its\n"
    "rate in blocks per simulated second (the adapter's `rates`), or, after\n"
    "`qevsim clock --rate`, as wall time passes; running commands never does,\n"
    "so every run is repeatable. An operation that reaches its end completes\n"
    "during the advance.\n"
    "\n"
    "Concurrent runs against one state take turns: each holds the lock file\n"
    "FILE.lock while it has a control node open.\n";

// Ends the process, so callers go on without testing for failure and the return statements after
// some calls are never reached. Locals of the callers are not destroyed, but descriptors still
// open, such as a lock, close with the process.
void Fail(const std::string &text)
{
    fprintf(stderr, "qevsim: %s\n", text.c_str());
    exit(2);
}

// Asks the kernel for the running executable instead of using argv[0], so the result holds when
// the tool was found through PATH or a symbolic link: /opt/q/bin/qevsim gives /opt/q/bin.
std::string SelfDirectory()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte of the buffer is kept back for the one stored
    // below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
    {
        return ".";
    }
    path[n] = '\0';
    std::string self(path);
    size_t slash = self.rfind('/');
    // An executable directly under the root gives an empty string, which still works because the
    // callers append paths that begin with a slash.
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

// stat follows symbolic links, so a link to a regular file counts, while a directory or a missing
// path does not.
bool IsFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string PresetDirectory()
{
    std::string dir = SelfDirectory();
    // The first directory that exists wins. With the tool in /usr/bin these are
    // /usr/bin/share/qevsim/presets and then /usr/share/qevsim/presets.
    for (const std::string &candidate : {dir + "/share/qevsim/presets", dir + "/../share/qevsim/presets"})
    {
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        {
            return candidate;
        }
    }
    Fail("cannot find the presets beside " + dir);
    return "";
}

std::string ReadText(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
    {
        Fail(path + ": " + strerror(errno));
    }
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
    {
        // Appends by count, since fread does not terminate the buffer and the file may hold zero
        // bytes.
        text.append(buffer, n);
    }
    fclose(f);
    return text;
}

// Exec hands these paths to another program, which may change its working directory before it
// opens them. Only the prefix is added; links and dot-dot parts stay as they are.
std::string Absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
    {
        return path;
    }
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
    {
        Fail(std::string("cannot tell the working directory: ") + strerror(errno));
    }
    return std::string(cwd) + "/" + path;
}

// Options common to the commands.
struct Options
{
    std::string state;
    std::string trace;
    std::string from;
    std::string rate;                   // clock --rate
    std::string capture;                // replay --capture
    std::string bundle;                 // replay --bundle
    std::string run;                    // replay --bundle's --run
    bool rateGiven = false;
    std::vector<std::string> words;     // operands before "--"
    std::vector<std::string> command;   // after "--"
};

Options Parse(int argc, char **argv)
{
    Options o;
    const char *state = getenv("QEVSIM_STATE");
    const char *trace = getenv("QEVSIM_TRACE");
    o.state = state ? state : "";
    o.trace = trace ? trace : "";
    for (int i = 2; i < argc; i++)
    {
        std::string a = argv[i];
        auto value = [&](const char *name) {
            if (i + 1 >= argc)
            {
                Fail(std::string(name) + " needs a value");
            }
            return std::string(argv[++i]);
        };
        if (a == "--")
        {
            o.command.assign(argv + i + 1, argv + argc);
            break;
        }
        // The options that take a value, and where it goes.
        const std::pair<const char *, std::string *> valued[] = {
            { "--state", &o.state }, { "--trace", &o.trace }, { "--from", &o.from },
            { "--capture", &o.capture }, { "--bundle", &o.bundle }, { "--run", &o.run },
        };
        const auto option = std::find_if(std::begin(valued), std::end(valued),
                                         [&](const std::pair<const char *, std::string *> &v) { return a == v.first; });
        if (option != std::end(valued))
        {
            *option->second = value(option->first);
        }
        else if (a == "--rate")
        {
            o.rate = value("--rate");
            o.rateGiven = true;
        }
        else if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && isdigit(static_cast<unsigned char>(a[1]))))
        {
            Fail("unknown option " + a + " (see qevsim --help)");
        }
        else
        {
            o.words.push_back(a);
        }
    }
    return o;
}

void NeedState(const Options &o)
{
    if (o.state.empty())
    {
        Fail("no state file: give --state FILE or set QEVSIM_STATE");
    }
}

// Writes a model as the new state, under the state's lock.
void WriteState(const std::string &path, const qevsim::Model &model)
{
    std::string error;
    int lock = qevsim::LockState(path, &error);
    if (lock < 0)
    {
        Fail(error);
    }
    if (!qevsim::SaveState(path, model, &error))
    {
        Fail(error);
    }
    // Closed only after the save has returned, so the lock covers the whole write.
    close(lock);
}

// The source is parsed completely before WriteState is called, so a faulty topology ends the run
// before the state file or its lock is touched. Presets and topologies take the same path through
// ModelFromText.
int New(const Options &o)
{
    NeedState(o);
    std::string source;
    if (!o.from.empty())
    {
        if (!o.words.empty())
        {
            Fail("new takes a preset or --from TOPOLOGY, not both");
        }
        source = o.from;
    }
    else
    {
        if (o.words.size() != 1)
        {
            Fail("new needs one preset name (see qevsim presets)");
        }
        source = PresetDirectory() + "/" + o.words[0] + ".json";
        if (!IsFile(source))
        {
            Fail("no preset named " + o.words[0] + " (see qevsim presets)");
        }
    }
    qevsim::Model model;
    std::string error;
    if (!qevsim::ModelFromText(ReadText(source), &model, &error))
    {
        Fail(source + ": " + error);
    }
    WriteState(o.state, model);
    return 0;
}

// Prints the loaded model written out anew, not the bytes of the file, so fields the file left out
// appear with their values.
int Show(const Options &o)
{
    NeedState(o);
    qevsim::Model model;
    std::string error;
    if (!qevsim::LoadState(o.state, &model, &error))
    {
        Fail(error);
    }
    fputs(qevsim::ModelToText(model).c_str(), stdout);
    return 0;
}

// Changes the state under its lock: read, changed by `change`, written.
template <typename Change>
void ChangeState(const Options &o, Change change)
{
    std::string error;
    int lock = qevsim::LockState(o.state, &error);
    if (lock < 0)
    {
        Fail(error);
    }
    qevsim::Model model;
    if (!qevsim::LoadState(o.state, &model, &error))
    {
        Fail(error);
    }
    change(&model);
    if (!qevsim::SaveState(o.state, model, &error))
    {
        Fail(error);
    }
    close(lock);
}

int Advance(const Options &o)
{
    NeedState(o);
    if (o.words.size() != 1)
    {
        Fail("advance needs a number of seconds");
    }
    char *end = nullptr;
    errno = 0;
    unsigned long long seconds = strtoull(o.words[0].c_str(), &end, 10);
    if (o.words[0].empty() || *end != '\0' || errno != 0 || o.words[0][0] == '-')
    {
        Fail("advance: \"" + o.words[0] + "\" is not a whole number of seconds");
    }
    ChangeState(o, [&](qevsim::Model *model) { qevsim::AdvanceClock(model, seconds); });
    return 0;
}

// The clock follows the wall clock at a rate, or no longer.
int Clock(const Options &o)
{
    NeedState(o);
    if (!o.rateGiven || !o.words.empty())
    {
        Fail("clock needs --rate FACTOR");
    }
    char *end = nullptr;
    errno = 0;
    const double factor = strtod(o.rate.c_str(), &end);
    if (o.rate.empty() || *end != '\0' || errno != 0 || !(factor >= 0) || factor > 1e9)
    {
        Fail("clock: \"" + o.rate + "\" is no rate from 0 to 1000000000");
    }
    ChangeState(o, [&](qevsim::Model *model) { qevsim::SetClockRate(model, factor); });
    return 0;
}

// Each preset is parsed in full just to get its description, so one faulty file ends the listing
// with an error after the names sorted before it.
int Presets()
{
    std::string dir = PresetDirectory();
    DIR *d = opendir(dir.c_str());
    if (!d)
    {
        Fail(dir + ": " + strerror(errno));
    }
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
    {
        std::string name = e->d_name;
        // The length test leaves out a file called just ".json", whose preset name would be empty.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
        {
            names.push_back(name.substr(0, name.size() - 5));
        }
    }
    closedir(d);
    // readdir returns entries in no particular order.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names)
    {
        qevsim::Model model;
        std::string error;
        std::string path = dir + "/" + name + ".json";
        if (!qevsim::ModelFromText(ReadText(path), &model, &error))
        {
            Fail(path + ": " + error);
        }
        printf("%-14s %s\n", name.c_str(), model.description.c_str());
    }
    return 0;
}

// The ELF class of a file: 1 (32-bit), 2 (64-bit), or 0 for anything else.
int ElfClass(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return 0;
    }
    // Four bytes of magic and then the class byte, at index 4.
    unsigned char ident[5] = {0};
    ssize_t n = read(fd, ident, sizeof ident);
    close(fd);
    // Scripts and files shorter than five bytes end here. The literal is split because E is a
    // hexadecimal digit and would otherwise be read as part of the \x7f escape.
    if (n != 5 || memcmp(ident, "\x7f" "ELF", 4) != 0)
    {
        return 0;
    }
    return ident[4] == 1 || ident[4] == 2 ? ident[4] : 0;
}

// Follows the search execvp makes, but only to find the file whose ELF class Exec must know. A
// name with a slash is not searched for, and a name not found comes back unchanged, leaving the
// error to execvp.
std::string FindInPath(const std::string &name)
{
    if (name.find('/') != std::string::npos)
    {
        return name;
    }
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The comparison includes equality so that an empty last entry is seen: for "/bin:" the second
    // round starts at 5, the length, and yields an empty directory.
    while (start <= dirs.size())
    {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH entry stands for the current directory.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        // access also grants X_OK on directories that can be searched, so the file type is tested
        // too.
        if (access(candidate.c_str(), X_OK) == 0 && IsFile(candidate))
        {
            return candidate;
        }
        if (colon == std::string::npos)
        {
            break;
        }
        start = colon + 1;
    }
    return name;
}

// The preload library for a program of the given ELF class: beside the
// tool in a build tree, under ../lib*/qevsim once installed.
std::string PreloadFor(int elfClass)
{
    std::string dir = SelfDirectory();
    const std::string candidates[] = {dir + "/libqevsim.so", dir + "/../lib/qevsim/libqevsim.so",
                                      dir + "/../lib32/qevsim/libqevsim.so",
                                      dir + "/../lib64/qevsim/libqevsim.so"};
    // Both tests are needed, because the dynamic loader cannot load a library of the other class
    // into the program.
    for (const std::string &c : candidates)
    {
        if (IsFile(c) && ElfClass(c) == elfClass)
        {
            return c;
        }
    }
    Fail(std::string("no preload library for ") + (elfClass == 1 ? "32-bit" : "64-bit") +
         " programs beside " + dir + " (run the program with the qevsim of a build of that kind)");
    return "";
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime this tool runs with, which must come before the
// preload library in a sanitized program.
int FindRuntime(struct dl_phdr_info *info, size_t, void *data)
{
    // Called by dl_iterate_phdr for each loaded object; a non-zero result ends the walk, so the
    // first match is the one stored.
    std::string name = info->dlpi_name ? info->dlpi_name : "";
    if (name.find("libasan.so") != std::string::npos)
    {
        *static_cast<std::string *>(data) = name;
        return 1;
    }
    return 0;
}

// Keeps what the user had set and puts the new value after it: "a=1" becomes
// "a=1:verify_asan_link_order=0".
void AppendEnv(const char *name, const std::string &value, const char *separator)
{
    const char *old = getenv(name);
    std::string joined = old && *old ? std::string(old) + separator + value : value;
    setenv(name, joined.c_str(), 1);
}
#endif

// Becomes the command with the preload library of its ELF class in
// place of the control nodes; what answers them the caller has set.
int RunUnderPreload(const Options &o)
{
    std::string program = FindInPath(o.command[0]);
    int elfClass = ElfClass(program);
    if (elfClass == 0)
    {
        elfClass = sizeof(void *) == 4 ? 1 : 2;
    }
    std::string preload = PreloadFor(elfClass);
    if (!o.trace.empty())
    {
        setenv("QEVSIM_TRACE", Absolute(o.trace).c_str(), 1);
    }
    std::string preloads = preload;
#if defined(__SANITIZE_ADDRESS__)
    std::string runtime;
    dl_iterate_phdr(FindRuntime, &runtime);
    if (!runtime.empty())
    {
        preloads = runtime + ":" + preload;
    }
    AppendEnv("ASAN_OPTIONS", "verify_asan_link_order=0", ":");
#endif
    const char *old = getenv("LD_PRELOAD");
    if (old && *old)
    {
        preloads += std::string(":") + old;
    }
    setenv("LD_PRELOAD", preloads.c_str(), 1);
    std::vector<char *> args;
    for (const std::string &a : o.command)
    {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    Fail(o.command[0] + ": " + strerror(errno));
    return 127;
}

int Exec(const Options &o)
{
    NeedState(o);
    if (o.command.empty())
    {
        Fail("exec needs a command after --");
    }
    // A broken state is refused before the command's main runs, by the
    // preload library, which then serves the state it read: one parse.
    if (access(o.state.c_str(), R_OK) != 0)
    {
        Fail(o.state + ": " + strerror(errno));
    }
    setenv("QEVSIM_CHECK_STATE", "1", 1);
    setenv("QEVSIM_STATE", Absolute(o.state).c_str(), 1);
    unsetenv("QEVSIM_REPLAY");
    return RunUnderPreload(o);
}

// The capture's answers in place of a state's: a capture file's, or the
// capture a bundle holds for the command, handed to the preload library
// as a file of the process that outlives the tool (the command inherits
// it, and so do the programs it runs).
int Replay(const Options &o)
{
    if (o.command.empty())
    {
        Fail("replay needs a command after --");
    }
    if (o.capture.empty() == o.bundle.empty())
    {
        Fail("replay needs --capture FILE or --bundle FILE");
    }
    if (!o.run.empty() && o.bundle.empty())
    {
        Fail("--run goes with --bundle");
    }
    std::string path = o.capture;
    if (!o.bundle.empty())
    {
        qevsim::Bundle bundle;
        std::string capture, chosen, error;
        if (!qevsim::ReadBundle(o.bundle, &bundle, &error) ||
            !qevsim::BundleCapture(bundle, o.command, o.run, &capture, &chosen, &error))
        {
            Fail(error);
        }
        const int fd = memfd_create("qevsim-replay", 0);
        if (fd < 0 || !qevsim::WriteAll(fd, capture))
        {
            Fail(std::string("cannot hold the bundle's capture: ") + strerror(errno));
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    else if (access(path.c_str(), R_OK) != 0)
    {
        Fail(path + ": " + strerror(errno));
    }
    else
    {
        path = Absolute(path);
    }
    unsetenv("QEVSIM_STATE");
    unsetenv("QEVSIM_CHECK_STATE");
    setenv("QEVSIM_REPLAY", path.c_str(), 1);
    return RunUnderPreload(o);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        fputs(kUsage, stderr);
        return 2;
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help")
    {
        fputs(kUsage, stdout);
        return 0;
    }
    Options o = Parse(argc, argv);
    if (command == "new")
    {
        return New(o);
    }
    if (command == "exec")
    {
        return Exec(o);
    }
    if (command == "show")
    {
        return Show(o);
    }
    if (command == "advance")
    {
        return Advance(o);
    }
    if (command == "clock")
    {
        return Clock(o);
    }
    if (command == "replay")
    {
        return Replay(o);
    }
    if (command == "fault")
    {
        NeedState(o);
        std::string error;
        if (qevsim::FaultCommand(o.state, o.words, stdout, &error) != 0)
        {
            Fail(error);
        }
        return 0;
    }
    if (command == "presets")
    {
        return Presets();
    }
    Fail("unknown command " + command + " (see qevsim --help)");
    return 2;
}
