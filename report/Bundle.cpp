/*
 * Runs keldru-report, keldru LIST and then DISPLAY, STATUS and LOGIR for each controller, one
 * after another, in a private work directory, and packs what they leave there into one archive.
 * WriteBundle drives it: Execute runs a command and fills its Run, the finished files are digested
 * into File records, and from these come the manifest, the checksums and, through WriteArchive,
 * the bundle. The report runs first because its document names the controllers for the later runs.
 * A failed run is recorded and the rest go on; a stop signal raises one flag that the runs and
 * WriteBundle look at, so the work directory is still removed.
 */
#include "Bundle.h"

#include "Anonymize.h"
#include "Facts.h"
#include "Paths.h"
#include "Sha256.h"
#include "Signals.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace report {

namespace {

// The bundle's own format, in its manifest; capture/README.md describes it.
constexpr int kBundleVersion = 1;

// Raised by the handler and never lowered. Execute's wait loop, the start of each further run and
// the last check before the archive is written all read it.
volatile sig_atomic_t gInterrupted = 0;

void OnInterrupt(int)
{
    // A store to a sig_atomic_t is all a handler may portably do here; killing the run and
    // removing the files is left to the normal flow, which polls the flag.
    gInterrupted = 1;
}

bool IsProgram(const std::string &path)
{
    // A directory usually has its execute bit set too, so access alone would accept one; the
    // regular file test rules that out. stat follows symbolic links, so a link to a program
    // counts.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program beside this one (a build tree, or the installed sbin), else
// the first of PATH; "" when there is none.
std::string FindProgram(const std::string &name, const std::string &besideDir)
{
    // The neighbour wins over PATH, so programs built or installed together are used together.
    if (!besideDir.empty() && IsProgram(besideDir + "/" + name))
    {
        return besideDir + "/" + name;
    }
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    // The bound is inclusive so that the last entry, which has no colon after it, takes the same
    // way as the others. For "/usr/sbin:/sbin", 15 characters long, the pieces start at 0 and 10,
    // and then at becomes 16 and the loop ends. An unset PATH gives one empty piece, which is
    // skipped.
    while (at <= dirs.size())
    {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
        {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(at, end - at);
        // An empty or relative entry of PATH would make the run depend on
        // the directory it was started in: skipped.
        if (!dir.empty() && dir[0] == '/' && IsProgram(dir + "/" + name))
        {
            return dir + "/" + name;
        }
        at = end + 1;
    }
    return "";
}

// Reads a file in pieces, each handed to `take` until it returns false;
// false when the file cannot be opened or read.
template <typename Take>
bool ReadPieces(const std::string &path, Take take)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal that arrives before any byte was read is no failure of the file; the read is
        // repeated.
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n <= 0)
        {
            // 0 is the end of the file, a negative count an error.
            ok = n == 0;
            break;
        }
        // A stop asked for by take still returns true. A caller that stops early must keep its own
        // record of why, as WriteArchive does with written and left.
        if (!take(buffer, static_cast<size_t>(n)))
        {
            break;
        }
    }
    close(fd);
    return ok;
}

// The text is emptied first, so after a failure it holds nothing or the part read before the
// error, never an earlier content.
bool ReadWhole(const std::string &path, std::string *text)
{
    text->clear();
    return ReadPieces(path, [&](const char *bytes, size_t n) {
        text->append(bytes, n);
        return true;
    });
}

// One run of the bundle: a keldru or keldru-report command, its output
// and its capture.
struct Run
{
    // Also the stem of the run's .stderr and .capture files, so it must be unique within a bundle.
    std::string name;                   // the files' stem: "keldru-0-DISPLAY"
    std::string program;                // the path run
    std::vector<std::string> args;
    std::string output;                 // its standard output's file in the bundle
    // What it left: its exit status, a failure ("" when it succeeded), its
    // standard error.
    int status = -1;
    // The status stays -1 unless the program exited by itself. It is this text, not the status,
    // that puts a run among the bundle's failures.
    std::string failure;
    std::string err;
    // Set when the run is started under keldru-capture; whether a capture file came of it is
    // checked when the manifest is made.
    bool captured = false;

    // The command as the manifest records it: the program's name and
    // the arguments.
    std::vector<std::string> Command() const
    {
        std::vector<std::string> words = { paths::NameOf(program) };
        words.insert(words.end(), args.begin(), args.end());
        return words;
    }
    // Joined with blanks and without quoting, for messages; the manifest's list from Command keeps
    // the arguments apart.
    std::string CommandText() const
    {
        std::string text;
        for (const std::string &word : Command())
        {
            text += (text.empty() ? "" : " ") + word;
        }
        return text;
    }
};

// The most of a run's standard error the manifest holds.
constexpr size_t kMostErrorBytes = 65536;

// Runs one command in `work`, its input empty, its output into the file of
// its output there, its capture beside it when there is keldru-capture,
// within `timeout` seconds.
void Execute(Run *run, const std::string &work, const std::string &capture, unsigned timeout)
{
    const std::string out = work + "/" + run->output;
    const std::string err = work + "/" + run->name + ".stderr";
    std::vector<std::string> argv;
    if (!capture.empty())
    {
        // The command is wrapped, for example: keldru-capture --output WORK/keldru-LIST.capture --
        // /usr/sbin/keldru LIST. The run's own arguments follow the "--".
        argv = { capture, "--output", work + "/" + run->name + ".capture", "--" };
        run->captured = true;
    }
    argv.push_back(run->program);
    argv.insert(argv.end(), run->args.begin(), run->args.end());
    std::vector<char *> words;
    for (std::string &word : argv)
    {
        // These pointers lead into the strings of argv, which must not be changed or resized from
        // here until execv has used them. execv finds the end of the list by the null pointer.
        words.push_back(&word[0]);
    }
    words.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
    {
        run->failure = std::string("cannot start: ") + strerror(errno);
        return;
    }
    if (pid == 0)
    {
        // Its own process group, so that a run out of time is ended whole.
        setpgid(0, 0);
        // With an empty input a program that asks a question reads the end of file instead of
        // waiting for the terminal.
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The change into the work directory matters to LOGIR, whose upload is given by a bare
        // file name and so lands there. If a step fails, the run ends with status 127 and the
        // program is not started.
        if (in < 0 || o < 0 || e < 0 || chdir(work.c_str()) != 0 || dup2(in, STDIN_FILENO) < 0 ||
            dup2(o, STDOUT_FILENO) < 0 || dup2(e, STDERR_FILENO) < 0)
        {
            _exit(127);
        }
        // execv returns only when it failed. The message then goes to the redirected standard
        // error, from where the parent takes it into the manifest.
        execv(words[0], words.data());
        const std::string text = std::string(words[0]) + ": " + strerror(errno) + "\n";
        const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
        (void)written;
        // _exit, not exit: the child holds a copy of the parent's unflushed streams and exit
        // handlers, which must not run twice.
        _exit(127);
    }
    // Set by parent and child both, so the group exists whichever of them is scheduled first;
    // otherwise an early kill of the group could miss. If the child has already started its
    // program this call fails, but then the child has made the group itself.
    setpgid(pid, 0);
    struct timespec start;
    // The monotonic clock keeps the limit independent of changes to the system's time.
    clock_gettime(CLOCK_MONOTONIC, &start);
    // The waits are 1, 2, 4, 8, 16 and then 20 ms: a short command is noticed quickly and a long
    // one costs little polling.
    long pause = 1000000;   // nanoseconds, doubled up to 20 ms
    int status = 0;
    bool ended = false;
    for (;;)
    {
        // Returns 0 at once while the run goes on, so that the limit and the interrupt flag are
        // looked at between polls.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
        {
            break;
        }
        if (r < 0 && errno != EINTR)
        {
            run->failure = std::string("lost: ") + strerror(errno);
            ended = true;
            break;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond difference may be negative and then corrects the seconds: from 5.9 s to
        // 7.1 s gives 2 - 0.8 = 1.2.
        const double elapsed = static_cast<double>(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
        if (gInterrupted || elapsed >= timeout)
        {
            // The negative number addresses the group, which reaches the program behind
            // keldru-capture as well. The blocking wait that follows reaps the child, so no zombie
            // remains.
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            run->failure = gInterrupted ? "interrupted"
                                        : "no answer within " + std::to_string(timeout) +
                                              (timeout == 1 ? " second" : " seconds");
            ended = true;
            break;
        }
        const struct timespec wait = { 0, pause };
        nanosleep(&wait, nullptr);
        pause = pause * 2 > 20000000 ? 20000000 : pause * 2;
    }
    // The result is not needed: if the child never made the file, err is simply empty.
    ReadWhole(err, &run->err);
    if (run->err.size() > kMostErrorBytes)
    {
        // The cut may fall inside a multibyte character; the manifest's dump replaces such bytes.
        run->err.resize(kMostErrorBytes);
    }
    // The text lives on in the manifest, so the file itself does not go into the bundle.
    unlink(err.c_str());
    // The failure is already set and the wait status tells of the kill or of nothing; decoding it
    // would overwrite the reason.
    if (ended)
    {
        return;
    }
    if (WIFEXITED(status))
    {
        run->status = WEXITSTATUS(status);
        if (run->status != 0)
        {
            run->failure = "exit status " + std::to_string(run->status);
        }
    }
    else if (WIFSIGNALED(status))
    {
        run->failure = "ended by signal " + std::to_string(WTERMSIG(status));
    }
}

// The controllers' indices: from keldru-report's document, or, when it
// could not be read, from the index column of keldru LIST.
std::vector<int> ControllersOf(const Json &doc, const std::string &list)
{
    std::vector<int> indices;
    if (doc.is_object() && doc.contains("controllers") && doc["controllers"].is_array())
    {
        for (const Json &c : doc["controllers"])
        {
            if (c.is_object() && c.contains("index") && c["index"].is_number_integer())
            {
                indices.push_back(c["index"].get<int>());
            }
        }
        // A document with a controller array is final, even when the array is empty; the listing
        // is not consulted then.
        return indices;
    }
    size_t at = 0;
    while (at < list.size())
    {
        size_t end = list.find('\n', at);
        if (end == std::string::npos)
        {
            end = list.size();
        }
        const std::string line = list.substr(at, end - at);
        at = end + 1;
        // "   0     QEV3008       ..."
        size_t i = line.find_first_not_of(' ');
        // The rows of the table are indented, so a line that begins with a digit in its first
        // column is passed over, as is one whose first word is not a number.
        if (i == std::string::npos || i == 0 || line[i] < '0' || line[i] > '9')
        {
            continue;
        }
        const size_t digits = line.find_first_not_of("0123456789", i);
        // One to three digits followed by a blank make an index. In the row above, i is 3 and
        // digits is 4, which gives the one digit "0". The limit also keeps the number well within
        // an int.
        if (digits == std::string::npos || line[digits] != ' ' || digits - i > 3)
        {
            continue;
        }
        indices.push_back(atoi(line.substr(i, digits - i).c_str()));
    }
    return indices;
}

// keldru's version as its banner gives it: "17.00.00.00 (2018.04.02)".
std::string KeldruVersion(const std::string &output)
{
    // The line break in the pattern ties it to the start of a line; the pattern is 9 characters
    // long, hence the 9 added below. Without a banner, as when LIST did not run, the version is
    // "".
    const size_t at = output.find("\nVersion ");
    if (at == std::string::npos)
    {
        return "";
    }
    const size_t start = at + 9;
    const size_t end = output.find('\n', start);
    std::string version = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!version.empty() && (version.back() == ' ' || version.back() == '\r'))
    {
        version.pop_back();
    }
    return version;
}

std::string UtcText(time_t t)
{
    // Time 0 gives "1970-01-01T00:00:00Z", 20 characters, well within the buffer.
    struct tm tm;
    gmtime_r(&t, &tm);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The top directory of the archive: the bundle's name without its suffix.
std::string TopDirectory(const std::string &path)
{
    std::string name = paths::NameOf(path);
    for (const char *suffix : { ".tar.gz", ".tgz" })
    {
        const size_t n = strlen(suffix);
        // The name must be longer than the suffix, so a file called just ".tgz" keeps its name.
        // One suffix at most is taken off.
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
        {
            name.resize(name.size() - n);
            break;
        }
    }
    // Such names would not give the archive a directory of its own: "..tgz", for example, is cut
    // to ".".
    if (name.empty() || name == "." || name == "..")
    {
        name = "keldru-bundle";
    }
    return name;
}

// A file of the bundle: made in memory (the manifest), or one of the work
// directory, streamed from it.
struct File
{
    std::string name;
    std::string data;
    // Tells WriteArchive to stream the file from the work directory; otherwise data holds the
    // whole content.
    bool inWork = false;
    unsigned long long size = 0;
    std::string sha256;
};

// The size and digest of a file of the work directory.
bool Digest(const std::string &path, File *file)
{
    Sha256 digest;
    // The size is counted from the very bytes digested, not asked of the file system, so size and
    // checksum describe the same content.
    file->size = 0;
    if (!ReadPieces(path, [&](const char *bytes, size_t n) {
            digest.Update(bytes, n);
            file->size += n;
            return true;
        }))
    {
        return false;
    }
    file->sha256 = digest.Hex();
    return true;
}

// The archive, written beside its place and renamed into it when whole.
bool WriteArchive(const std::string &path, const std::string &top, const std::string &work,
                  const std::vector<File> &files, time_t when, std::string *error)
{
    // The temporary file lies in the target's directory, because rename works only within one file
    // system. An older bundle at the path stays whole until the new one replaces it.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
    {
        *error = strerror(errno);
        return false;
    }
    // The bundle holds serial numbers and addresses: its owner's alone.
    fchmod(fd, 0600);
    struct archive *a = archive_write_new();
    bool ok = archive_write_add_filter_gzip(a) == ARCHIVE_OK && archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
              archive_write_open_fd(a, fd) == ARCHIVE_OK;
    struct archive_entry *entry = archive_entry_new();
    // One entry object serves every file and is cleared each time. Owner and time are fixed
    // values, so the archive does not carry the account that made it.
    const auto header = [&](const std::string &name, bool regular, unsigned long long size) {
        archive_entry_clear(entry);
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, regular ? AE_IFREG : AE_IFDIR);
        archive_entry_set_perm(entry, regular ? 0644 : 0755);
        archive_entry_set_size(entry, static_cast<la_int64_t>(size));
        archive_entry_set_mtime(entry, when, 0);
        archive_entry_set_uid(entry, 0);
        archive_entry_set_gid(entry, 0);
        archive_entry_set_uname(entry, "root");
        archive_entry_set_gname(entry, "root");
        return archive_write_header(a, entry) == ARCHIVE_OK;
    };
    const auto data = [&](const char *bytes, size_t n) {
        return n == 0 || archive_write_data(a, bytes, n) == static_cast<la_ssize_t>(n);
    };
    ok = ok && header(top + "/", false, 0);
    for (const File &f : files)
    {
        // A tar header states the size before the content, which is why each file was measured
        // beforehand.
        ok = ok && header(top + "/" + f.name, true, f.size);
        if (!ok)
        {
            break;
        }
        if (!f.inWork)
        {
            ok = data(f.data.data(), f.data.size());
            continue;
        }
        // The file as its digest was taken: its size exactly.
        unsigned long long left = f.size;
        bool written = true;
        ok = ReadPieces(work + "/" + f.name, [&](const char *bytes, size_t n) {
            // A file that grew is cut to the measured size: with 100 bytes left and 130 read, 100
            // are written and reading stops.
            const size_t part = n < left ? n : static_cast<size_t>(left);
            written = data(bytes, part);
            left -= part;
            return written && left > 0;
        });
        // ReadPieces also returns true when the writing stopped it, so both are checked; bytes
        // still left mean the file became shorter.
        ok = ok && written && left == 0;
        if (!ok && archive_error_string(a) == nullptr)
        {
            *error = f.name + " changed while it was written";
        }
    }
    if (!ok && error->empty())
    {
        *error = archive_error_string(a) ? archive_error_string(a) : "cannot write the archive";
    }
    archive_entry_free(entry);
    // The close stands first so that it runs after a failure too. It writes out the compressed
    // remainder, so a full disk may show only here.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    if (!ok && error->empty())
    {
        *error = archive_error_string(a) ? archive_error_string(a) : "cannot write the archive";
    }
    // Freed only after the error text was copied, since that text belongs to the archive object.
    // The descriptor stays open for fsync and is closed separately.
    archive_write_free(a);
    // The data must be on the disk before the rename, or a crash could leave the bundle's name on
    // an incomplete file.
    if (ok && fsync(fd) != 0)
    {
        *error = strerror(errno);
        ok = false;
    }
    close(fd);
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
    {
        *error = strerror(errno);
        ok = false;
    }
    if (!ok)
    {
        unlink(temp.c_str());
    }
    return ok;
}

// Goes one level deep; rmdir takes the directory away only when nothing is left in it.
void RemoveWorkDirectory(const std::string &work)
{
    if (DIR *d = opendir(work.c_str()))
    {
        while (const dirent *e = readdir(d))
        {
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            {
                unlink((work + "/" + e->d_name).c_str());
            }
        }
        closedir(d);
    }
    rmdir(work.c_str());
}

// The key every run's capture replaces identifiers with, handed to them in
// the environment: the key file's first line, or 32 random bytes.
bool UseKey(const std::string &file, std::string *error)
{
    std::string key;
    if (!(file.empty() ? anonymize::RandomKey(&key, error) : anonymize::ReadKeyFile(file, &key, error)))
    {
        return false;
    }
    // The runs inherit the environment at their start, so this must come before the first of them.
    // All runs share the one key, and it does not appear in the commands that the manifest
    // records.
    setenv(anonymize::kKeyVariable, key.c_str(), 1);
    return true;
}

}  // namespace

int WriteBundle(const BundleOptions &options)
{
    const time_t created = time(nullptr);
    const char *tmp = getenv("TMPDIR");
    // A relative TMPDIR is ignored, because the runs change their directory and the paths built
    // from this one must stay valid for them.
    std::string work = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/keldru-bundle.XXXXXX";
    if (!mkdtemp(&work[0]))
    {
        std::cerr << "keldru-report: cannot make a work directory: " << strerror(errno) << "\n";
        return 1;
    }
    // From here a stop signal only raises the flag, and every way out of the function passes the
    // removal of the work directory.
    CatchStopSignals(OnInterrupt);

    const std::string self = paths::SelfPath();
    const std::string beside = self.empty() ? "" : paths::DirectoryOf(self);
    const std::string keldru = FindProgram("keldru", beside);
    const std::string capture = FindProgram("keldru-capture", beside);
    std::vector<std::string> failures;
    if (capture.empty())
    {
        failures.push_back("no keldru-capture beside " + beside + " or on PATH: the runs are not captured" +
                           std::string(options.anonymize ? ", and none is run without it" : ""));
    }
    std::string keyError;
    if (options.anonymize && !UseKey(options.keyFile, &keyError))
    {
        RemoveWorkDirectory(work);
        std::cerr << "keldru-report: " << keyError << "\n";
        return 1;
    }
    if (keldru.empty())
    {
        failures.push_back("no keldru beside " + beside + " or on PATH: keldru's outputs are missing");
    }

    std::vector<Run> runs;
    // Each call leaves a Run in the list, even when nothing was executed; the manifest so names
    // the runs that were skipped and why.
    const auto start = [&](const std::string &name, const std::string &program, std::vector<std::string> args,
                           const std::string &output) {
        Run run;
        run.name = name;
        run.program = program;
        run.args = std::move(args);
        run.output = output;
        if (gInterrupted)
        {
            run.failure = "interrupted";
        }
        else if (options.anonymize && capture.empty())
        {
            // Nothing reads the controller unless its answers are replaced.
            run.failure = "not run: no keldru-capture to anonymize its answers";
        }
        else
        {
            Execute(&run, work, capture, options.timeout);
        }
        runs.push_back(run);
    };

    std::vector<std::string> reportArgs;
    if (options.controller >= 0)
    {
        reportArgs = { "--controller", std::to_string(options.controller) };
    }
    start("keldru-report", self, reportArgs, "keldru-report.json");
    std::string text;
    // Parsing without exceptions: a document cut short by a timeout becomes null, and the
    // controllers then come from LIST.
    Json doc = ReadWhole(work + "/keldru-report.json", &text) ? Json::parse(text, nullptr, false) : Json();
    if (doc.is_discarded())
    {
        doc = Json();
    }
    std::string list;
    std::vector<int> controllers;
    if (!keldru.empty())
    {
        start("keldru-LIST", keldru, { "LIST" }, "keldru-LIST.txt");
        ReadWhole(work + "/keldru-LIST.txt", &list);
    }
    if (options.controller >= 0)
    {
        controllers = { options.controller };
    }
    else
    {
        controllers = ControllersOf(doc, list);
    }
    std::vector<std::string> logs;
    // Without keldru there is nothing to run for a controller, though the manifest still lists the
    // indices.
    for (int n : keldru.empty() ? std::vector<int>() : controllers)
    {
        const std::string c = std::to_string(n);
        start("keldru-" + c + "-DISPLAY", keldru, { c, "DISPLAY" }, "keldru-" + c + "-DISPLAY.txt");
        start("keldru-" + c + "-STATUS", keldru, { c, "STATUS" }, "keldru-" + c + "-STATUS.txt");
        // The event log uploaded into a file of the work directory; keldru
        // takes the name in lower case.
        const std::string log = "logir-" + c + ".log";
        start("keldru-" + c + "-LOGIR", keldru, { c, "LOGIR", "UPLOAD", log }, "keldru-" + c + "-LOGIR.txt");
        // Noted whether or not the run succeeded; the file's presence is checked once all runs are
        // over.
        logs.push_back(log);
    }

    // The manifest, the checksums, then the files of the work directory.
    std::vector<File> files;
    // A file that is absent is left out of the list and reported by false, so the archive is not
    // asked for something that does not exist.
    const auto take = [&](const std::string &name) {
        File f;
        f.name = name;
        f.inWork = true;
        if (!Digest(work + "/" + name, &f))
        {
            return false;
        }
        files.push_back(f);
        return true;
    };
    Json manifest;
    manifest["bundle"] = "keldru-report";
    manifest["version"] = kBundleVersion;
    manifest["created"] = UtcText(created);
    manifest["anonymized"] = options.anonymize;
    Json versions;
    versions["keldru"] = KeldruVersion(list);
    versions["keldru-report"] = options.reportVersion;
    Json drivers = Json::array();
    if (doc.is_object() && doc.contains("controllers") && doc["controllers"].is_array())
    {
        for (const Json &c : doc["controllers"])
        {
            Json driver;
            driver["controller"] = c.value("index", -1);
            driver["node"] = c.value("node", "");
            driver["version"] = c.contains("driver_version") ? c["driver_version"] : Json();
            drivers.push_back(driver);
        }
    }
    versions["drivers"] = drivers;
    struct utsname un;
    if (uname(&un) == 0)
    {
        Json kernel;
        kernel["name"] = un.sysname;
        kernel["release"] = un.release;
        kernel["version"] = un.version;
        kernel["machine"] = un.machine;
        versions["kernel"] = kernel;
    }
    manifest["versions"] = versions;
    manifest["controllers"] = controllers;
    Json runList = Json::array();
    for (const Run &run : runs)
    {
        Json r;
        r["name"] = run.name;
        r["command"] = run.Command();
        r["output"] = run.output;
        // The partial output of a failed run is kept. Only a run that left no file gets null.
        if (!take(run.output))
        {
            r["output"] = nullptr;
        }
        if (run.captured && take(run.name + ".capture"))
        {
            r["capture"] = run.name + ".capture";
        }
        else
        {
            r["capture"] = nullptr;
        }
        r["status"] = run.status;
        r["failure"] = run.failure.empty() ? Json() : Json(run.failure);
        r["stderr"] = run.err;
        runList.push_back(r);
        if (!run.failure.empty())
        {
            failures.push_back(run.CommandText() + ": " + run.failure);
        }
    }
    manifest["runs"] = runList;
    for (const std::string &log : logs)
    {
        // An upload may leave no file although keldru exited with 0, so the file itself is the
        // proof.
        if (!take(log))
        {
            failures.push_back("no event log uploaded into " + log);
        }
    }

    Json fileList = Json::array();
    std::string sums;
    for (const File &f : files)
    {
        Json entry;
        entry["path"] = f.name;
        entry["size"] = f.size;
        entry["sha256"] = f.sha256;
        fileList.push_back(entry);
        // Digest, two blanks and name: the form that sha256sum -c reads.
        sums += f.sha256 + "  " + f.name + "\n";
    }
    manifest["files"] = fileList;
    manifest["failures"] = failures;
    manifest["complete"] = failures.empty();
    const auto inMemory = [](const std::string &name, const std::string &data) {
        File f;
        f.name = name;
        f.data = data;
        f.size = data.size();
        return f;
    };
    // Standard error may hold bytes that are not valid UTF-8. The replacing handler lets the dump
    // go through where the default one would throw.
    const File manifestFile =
        inMemory("manifest.json", manifest.dump(2, ' ', true, Json::error_handler_t::replace) + "\n");
    // The manifest cannot contain its own checksum, so it is listed here instead. Neither it nor
    // SHA256SUMS appears in the manifest's file list, which was built before they were added.
    sums = Sha256Hex(manifestFile.data) + "  manifest.json\n" + sums;
    files.insert(files.begin(), { manifestFile, inMemory("SHA256SUMS", sums) });

    // The flag is looked at for the last time here; a stop signal during a run or between runs
    // gives no bundle at all.
    if (gInterrupted)
    {
        RemoveWorkDirectory(work);
        std::cerr << "keldru-report: interrupted; no bundle written\n";
        return 1;
    }
    std::string error;
    const bool written = WriteArchive(options.path, TopDirectory(options.path), work, files, created, &error);
    RemoveWorkDirectory(work);
    if (!written)
    {
        std::cerr << "keldru-report: cannot write " << options.path << ": " << error << "\n";
        return 1;
    }
    // The count includes the manifest and SHA256SUMS. One controller with everything captured
    // gives 5 outputs, 5 captures, 1 log and these 2: 13 files.
    std::cout << options.path << ": " << controllers.size() << (controllers.size() == 1 ? " controller, " : " controllers, ")
              << files.size() << " files\n";
    for (const std::string &failure : failures)
    {
        std::cout << "failed: " << failure << "\n";
    }
    std::cout.flush();
    return failures.empty() ? 0 : 1;
}

}  // namespace report
