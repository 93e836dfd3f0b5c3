/*
 * Takes named files out of a tar archive and joins recorded captures into one text for a replay. A
 * Bundle keeps just the path and the parsed manifest, so each fetch opens the archive again and
 * walks it from the start. ReadBundle must succeed first, because BundleCapture relies on its
 * check that the manifest has an array of runs. BundleCapture then picks the runs and has
 * ReadBundleFiles fetch their files in a single pass.
 */
#include "Bundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace qevsim {

namespace {

// No file of a bundle is near this; a larger one is not read into memory.
constexpr la_int64_t kMostBytes = 1LL << 30;

std::string BaseName(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lines `words` up with the end of `command`. For the command "keldru-capture
// /usr/sbin/keldru-report STATUS" and the words "keldru-report STATUS", `at` is 3 - 2 = 1; the
// word there is compared by its base name and those after it exactly.
bool EndsWith(const std::vector<std::string> &command, const std::vector<std::string> &words)
{
    // No words means no match; otherwise a run recorded without a command would match every
    // replay.
    if (words.empty() || command.size() < words.size())
    {
        return false;
    }
    const size_t at = command.size() - words.size();
    if (BaseName(command[at]) != words[0])
    {
        return false;
    }
    for (size_t i = 1; i < words.size(); i++)
    {
        if (command[at + i] != words[i])
        {
            return false;
        }
    }
    return true;
}

// Calls `wanted` with each regular file's name below the top directory;
// the file's bytes go to `take` when it wants them, until `take` says it
// has all it needs.
bool Read(const std::string &path, const std::function<bool(const std::string &)> &wanted,
          const std::function<bool(const std::string &, std::string &&)> &take, std::string *error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        *error = path + ": " + strerror(errno);
        return false;
    }
    struct archive *a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_tar(a);
    bool ok = archive_read_open_fd(a, fd, 65536) == ARCHIVE_OK;
    struct archive_entry *entry = nullptr;
    int r = ARCHIVE_OK;
    bool done = false;
    // `done` is tested before the next header is read, so the rest of the archive is not unpacked
    // once `take` is satisfied.
    while (ok && !done && (r = archive_read_next_header(a, &entry)) == ARCHIVE_OK)
    {
        if (archive_entry_filetype(entry) != AE_IFREG)
        {
            continue;
        }
        // "top/name": the name below the bundle's one directory.
        const std::string name = archive_entry_pathname(entry);
        // "top/capture/a" becomes "capture/a"; a name without a slash is kept whole.
        const size_t slash = name.find('/');
        const std::string below = slash == std::string::npos ? name : name.substr(slash + 1);
        if (!wanted(below))
        {
            continue;
        }
        // Checked before the buffer is allocated, as the size comes from the archive itself.
        if (archive_entry_size(entry) > kMostBytes)
        {
            *error = path + ": " + name + " is too large for a bundle's file";
            ok = false;
            break;
        }
        std::string data(static_cast<size_t>(archive_entry_size(entry)), '\0');
        // A count below the entry's size means a truncated archive and fails the read. Empty files
        // skip the call, having nothing to read.
        if (!data.empty() && archive_read_data(a, &data[0], data.size()) != static_cast<la_ssize_t>(data.size()))
        {
            *error = path + ": " + name + ": " + (archive_error_string(a) ? archive_error_string(a) : "cut short");
            ok = false;
            break;
        }
        done = take(below, std::move(data));
    }
    // The loop ends normally at ARCHIVE_EOF or when `take` stopped it, which leaves r at
    // ARCHIVE_OK. Any other result, a warning included, is a failure.
    if (ok && !done && r != ARCHIVE_EOF)
    {
        ok = false;
    }
    // Keeps a more exact message set in the loop. Callers must therefore pass an empty *error, or
    // its old text stands.
    if (!ok && error->empty())
    {
        *error = path + ": " + (archive_error_string(a) ? archive_error_string(a) : "not an archive");
    }
    // The error string belongs to the archive object, so the message is built before this.
    // libarchive does not close a descriptor it was handed, hence the separate close.
    archive_read_free(a);
    close(fd);
    return ok;
}

}  // namespace

bool ReadBundle(const std::string &path, Bundle *bundle, std::string *error)
{
    bundle->path = path;
    bool found = false;
    if (!Read(
            path, [](const std::string &name) { return name == "manifest.json"; },
            [&](const std::string &, std::string &&data) {
                // Parses without exceptions: malformed JSON gives a discarded value, which the
                // is_object() test below turns away.
                bundle->manifest = nlohmann::json::parse(data, nullptr, false);
                found = true;
                return true;
            },
            error))
    {
        return false;
    }
    if (!found)
    {
        *error = path + ": not a bundle (no manifest.json)";
        return false;
    }
    // is_object() comes first because value() throws on any other kind of JSON.
    if (!bundle->manifest.is_object() || bundle->manifest.value("bundle", "") != "keldru-report" ||
        bundle->manifest.value("version", 0) != 1 || !bundle->manifest.contains("runs") ||
        !bundle->manifest["runs"].is_array())
    {
        *error = path + ": not a bundle of version 1";
        return false;
    }
    return true;
}

bool ReadBundleFiles(const Bundle &bundle, const std::set<std::string> &names,
                     std::map<std::string, std::string> *files, std::string *error)
{
    // Of entries with the same name the first is kept. *files must start empty, since reading
    // stops when its size equals the number of names.
    if (!Read(
            bundle.path, [&](const std::string &name) { return names.count(name) != 0 && files->count(name) == 0; },
            [&](const std::string &name, std::string &&data) {
                (*files)[name] = std::move(data);
                return files->size() == names.size();
            },
            error))
    {
        return false;
    }
    // Read reports success on reaching the archive's end, whether or not each name turned up, so
    // that is checked here.
    for (const std::string &name : names)
    {
        if (files->count(name) == 0)
        {
            *error = bundle.path + ": the bundle lacks " + name + ", which its manifest lists";
            return false;
        }
    }
    return true;
}

bool BundleCapture(const Bundle &bundle, const std::vector<std::string> &command, const std::string &run,
                   std::string *capture, std::string *chosen, std::string *error)
{
    struct Recorded
    {
        std::string name, file;
        std::vector<std::string> command;
    };
    std::vector<Recorded> runs;
    for (const nlohmann::json &r : bundle.manifest["runs"])
    {
        // Runs without a capture file are passed over, and so cannot be chosen by name either.
        if (!r.is_object() || !r.contains("capture") || !r["capture"].is_string())
        {
            continue;
        }
        Recorded one;
        one.name = r.value("name", "");
        one.file = r["capture"].get<std::string>();
        if (r.contains("command") && r["command"].is_array())
        {
            for (const nlohmann::json &word : r["command"])
            {
                // A word that is not a string stays as an empty one, so the words after it keep
                // the positions EndsWith compares.
                one.command.push_back(word.is_string() ? word.get<std::string>() : "");
            }
        }
        runs.push_back(one);
    }
    std::vector<Recorded> taken;
    for (const Recorded &r : runs)
    {
        // The first match in the manifest's order wins, by command when no run was named, else by
        // name alone.
        if (run.empty() ? EndsWith(command, r.command) : r.name == run)
        {
            taken = { r };
            *chosen = r.name;
            break;
        }
    }
    // A run asked for by name must exist; only an unmatched command falls back to every run.
    if (taken.empty() && !run.empty())
    {
        *error = bundle.path + ": the bundle has no captured run named " + run;
        return false;
    }
    if (taken.empty())
    {
        taken = runs;
        *chosen = "every run";
    }
    if (taken.empty())
    {
        *error = bundle.path + ": the bundle holds no capture";
        return false;
    }
    // A set, so that runs sharing a capture file ask for it once and the count ReadBundleFiles
    // stops at is right.
    std::set<std::string> names;
    for (const Recorded &r : taken)
    {
        names.insert(r.file);
    }
    std::map<std::string, std::string> files;
    if (!ReadBundleFiles(bundle, names, &files, error))
    {
        return false;
    }
    // The captures as one: the first line names the format, once.
    capture->clear();
    // Goes through `taken`, not `files`, whose order is by name rather than the manifest's.
    for (const Recorded &r : taken)
    {
        const std::string &text = files.at(r.file);
        // "F\nA\n" and "F\nB\n" join as "F\nA\nB\n". A later capture with no newline is just a
        // format line and adds nothing.
        const size_t first = text.find('\n');
        *capture += capture->empty() ? text : first == std::string::npos ? "" : text.substr(first + 1);
        // Without this, the next capture's first record would run on from an unfinished last line.
        if (!capture->empty() && capture->back() != '\n')
        {
            *capture += '\n';
        }
    }
    return true;
}

}  // namespace qevsim
