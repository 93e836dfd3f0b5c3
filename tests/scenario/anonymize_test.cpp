// keldru-report --bundle --anonymize: no serial number, SAS address, WWID,
// device or enclosure identifier or volume name of the controller (as its
// state holds them) is left in any file of the bundle, as text, as
// hexadecimal in either byte order or byte-swapped; the bundle replays;
// each output is the plain one with one consistent substitution of the
// same width and character classes; the key decides the substitutes and is
// kept nowhere; keldru sends the same requests as without it.
#include "bundle_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(QEVSIM_BIN) && defined(KELDRU_CAPTURE_BIN) && defined(KELDRU_REPORT_BIN) && defined(KELDRU_BENCH_DIR)

namespace {

// The controller's identifiers, as the simulator's state holds them.
struct Originals
{
    std::set<std::string> ids;       // 16 hexadecimal digits
    std::set<std::string> serials;
    std::set<std::string> names;
};

Originals OriginalsOf(SimController &sim)
{
    Originals o;
    const Json state = Json::parse(sim.Tool({ "show" }).out);
    const auto id = [&](const Json &record, const char *key) {
        if (record.contains(key) && record[key].is_string())
        {
            std::string hex = record[key].get<std::string>().substr(2);
            for (char &c : hex)
            {
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            }
            if (hex.find_first_not_of('0') != std::string::npos)
            {
                o.ids.insert(std::string(16 - hex.size(), '0') + hex);
            }
        }
    };
    for (const Json &a : state["adapters"])
    {
        for (const Json &d : a["disks"])
        {
            id(d, "sasAddress");
            id(d, "deviceId");
            if (!d["serial"].get<std::string>().empty())
            {
                o.serials.insert(d["serial"].get<std::string>());
            }
        }
        for (const Json &e : a["enclosures"])
        {
            id(e, "logicalId");
            id(e, "processorSasAddress");
        }
        if (a.contains("expanders"))
        {
            for (const Json &x : a["expanders"])
            {
                id(x, "sasAddress");
            }
        }
        for (const Json &v : a["volumes"])
        {
            id(v, "wwid");
            if (!v["name"].get<std::string>().empty())
            {
                o.names.insert(v["name"].get<std::string>());
            }
        }
    }
    return o;
}

std::string HexOf(const std::string &bytes, bool upper = false)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes)
    {
        hex += digits[c >> 4];
        hex += digits[c & 0x0F];
    }
    return hex;
}

std::string Upper(std::string text)
{
    for (char &c : text)
    {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A text with its bytes swapped in pairs, as ATA words hold it.
std::string Swapped(std::string text)
{
    if (text.size() % 2)
    {
        text += ' ';
    }
    for (size_t i = 0; i < text.size(); i += 2)
    {
        std::swap(text[i], text[i + 1]);
    }
    return text;
}

std::vector<std::string> FilesOf(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str()))
    {
        while (dirent *e = readdir(d))
        {
            if (e->d_name[0] != '.')
            {
                names.push_back(e->d_name);
            }
        }
        closedir(d);
    }
    return names;
}

// Every place a bundle still holds an original: "file: what". The files
// are searched by grep for every pattern at once, as they are and with
// the dashes and colons of the reports' forms taken out.
std::vector<std::string> Leaks(const Bundled &b, const Originals &o)
{
    std::vector<std::string> patterns;
    for (const std::string &id : o.ids)
    {
        std::string little;
        for (size_t i = 16; i > 0; i -= 2)
        {
            little += id.substr(i - 2, 2);
        }
        patterns.insert(patterns.end(), { id, Upper(id), little, Upper(little) });
    }
    for (const std::string &serial : o.serials)
    {
        patterns.insert(patterns.end(), { serial, HexOf(serial), HexOf(serial, true), Swapped(serial),
                                          HexOf(Swapped(serial)) });
    }
    for (const std::string &name : o.names)
    {
        // A name may be a word of the reports ("offline"): as text it is
        // looked for where a name stands, below.
        patterns.insert(patterns.end(), { HexOf(name), HexOf(name, true), "\"name\": \"" + name + "\"" });
    }
    std::vector<std::string> leaks;
    if (patterns.empty())
    {
        return leaks;
    }
    const std::string list = MakeTempDir("patterns") + "/patterns";
    FILE *f = fopen(list.c_str(), "w");
    EXPECT_NE(f, nullptr);
    for (const std::string &p : patterns)
    {
        fprintf(f, "%s\n", p.c_str());
    }
    fclose(f);
    const ProcessResult found = RunProcess(
        { "/bin/sh", "-c",
          "cd \"$1\" && for f in *; do grep -F -o -f \"$2\" \"$f\" | sed \"s|^|$f: |\"; "
          "tr -d ':-' <\"$f\" | grep -F -o -f \"$2\" | sed \"s|^|$f (dashes out): |\"; done",
          "leaks", b.top, list });
    leaks = TraceLines(found.out);
    for (const std::string &file : FilesOf(b.top))
    {
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0)
        {
            for (const std::string &line : TraceLines(b.File(file)))
            {
                const size_t colon = line.find("Volume Name ");
                if (colon != std::string::npos && o.names.count(line.substr(line.find(" : ") + 3)))
                {
                    leaks.push_back(file + ": " + line);
                }
            }
        }
    }
    return leaks;
}

char ClassOf(char c)
{
    return c >= '0' && c <= '9' ? 'd' : c >= 'a' && c <= 'f' ? 'h' : c >= 'a' && c <= 'z' ? 'l'
           : c >= 'A' && c <= 'F' ? 'H' : c >= 'A' && c <= 'Z' ? 'L' : c;
}

// The substitution that takes a plain text to its anonymized one, one
// consistent map; problems are reported.
struct Substitution
{
    std::map<std::string, std::string> forward, backward;
    std::vector<std::string> problems;

    // An identifier's digits are of one class, hexadecimal digits.
    void Add(const std::string &where, const std::string &original, const std::string &made, bool hex)
    {
        bool same = original.size() == made.size();
        for (size_t i = 0; same && i < original.size(); i++)
        {
            same = hex ? isxdigit(static_cast<unsigned char>(original[i])) == isxdigit(static_cast<unsigned char>(made[i]))
                       : ClassOf(original[i]) == ClassOf(made[i]);
        }
        if (!same)
        {
            problems.push_back(where + ": " + original + " -> " + made + " changes width or class");
        }
        if ((forward.count(original) && forward[original] != made) || (backward.count(made) && backward[made] != original))
        {
            problems.push_back(where + ": " + original + " -> " + made + " is not the one substitution");
        }
        forward[original] = made;
        backward[made] = original;
    }
};

// keldru's reports: the same lines, differing only in the values of the
// identifier fields.
void CompareReport(const std::string &file, const std::string &plain, const std::string &anonymized, Substitution *s)
{
    static const std::set<std::string> kLabels = { "Serial No", "Unit Serial No(VPD)", "GUID", "SAS Address",
                                                   "Volume Name", "Volume wwid", "Logical ID" };
    const std::vector<std::string> a = TraceLines(plain), b = TraceLines(anonymized);
    if (a.size() != b.size())
    {
        s->problems.push_back(file + ": " + std::to_string(a.size()) + " lines, anonymized " + std::to_string(b.size()));
        return;
    }
    for (size_t i = 0; i < a.size(); i++)
    {
        if (a[i] == b[i])
        {
            continue;
        }
        const size_t colon = a[i].find(" : ");
        std::string label = colon == std::string::npos ? "" : a[i].substr(0, colon);
        label.erase(0, label.find_first_not_of(' '));
        label.erase(label.find_last_not_of(' ') + 1);
        if (colon == std::string::npos || b[i].compare(0, colon + 3, a[i], 0, colon + 3) != 0 || !kLabels.count(label))
        {
            s->problems.push_back(file + ":" + std::to_string(i + 1) + ": " + a[i] + " / " + b[i]);
            continue;
        }
        s->Add(file + ":" + std::to_string(i + 1), a[i].substr(colon + 3), b[i].substr(colon + 3),
               label != "Serial No" && label != "Unit Serial No(VPD)" && label != "Volume Name");
    }
}

// keldru-report's document: the same document, differing only in the
// identifier fields.
void CompareDocument(const std::string &where, const Json &a, const Json &b, const std::string &key, Substitution *s)
{
    static const std::set<std::string> kKeys = { "serial", "unit_serial", "sas_address", "wwid", "name", "guid",
                                                 "logical_id" };
    if (a.type() != b.type() || a.size() != b.size())
    {
        s->problems.push_back(where + ": another shape");
        return;
    }
    if (a.is_object())
    {
        for (auto it = a.begin(); it != a.end(); ++it)
        {
            if (!b.contains(it.key()))
            {
                s->problems.push_back(where + "." + it.key() + ": missing");
                continue;
            }
            CompareDocument(where + "." + it.key(), it.value(), b[it.key()], it.key(), s);
        }
    }
    else if (a.is_array())
    {
        for (size_t i = 0; i < a.size(); i++)
        {
            CompareDocument(where + "[" + std::to_string(i) + "]", a[i], b[i], key, s);
        }
    }
    else if (a != b)
    {
        const std::string base = key.size() > 4 && key.compare(key.size() - 4, 4, "_hex") == 0 ? key.substr(0, key.size() - 4)
                                                                                               : key;
        if (!kKeys.count(base) || !a.is_string())
        {
            s->problems.push_back(where + ": " + a.dump() + " / " + b.dump());
            return;
        }
        s->Add(where, a.get<std::string>(), b.get<std::string>(),
               base != "serial" && base != "unit_serial" && base != "name");
    }
}

// The substitution between a plain and an anonymized bundle of the same
// controller, over every report of theirs.
Substitution SubstitutionBetween(const Bundled &plain, const Bundled &anonymized)
{
    Substitution s;
    for (const Json &run : plain.manifest["runs"])
    {
        const std::string file = run["output"].get<std::string>();
        if (file == "keldru-report.json")
        {
            CompareDocument("document", Json::parse(plain.File(file)), Json::parse(anonymized.File(file)), "", &s);
        }
        else
        {
            CompareReport(file, plain.File(file), anonymized.File(file), &s);
        }
    }
    return s;
}

std::string KeyFile(const std::string &key)
{
    const std::string path = MakeTempDir("key") + "/key";
    FILE *f = fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f)
    {
        fprintf(f, "%s\n", key.c_str());
        fclose(f);
    }
    return path;
}

class AnonymizedBundle : public ::testing::TestWithParam<std::string>
{
};

TEST_P(AnonymizedBundle, HoldsNoOriginalReplaysAndIsThePlainOneSubstituted)
{
    SimController sim = SimController::From(GetParam());
    const Originals originals = OriginalsOf(sim);
    const Bundled plain = MakeBundle(sim);
    const Bundled anonymized = MakeBundle(sim, { "--anonymize" });
    EXPECT_EQ(anonymized.run.run.status, plain.run.run.status) << anonymized.run.run.out;
    EXPECT_EQ(anonymized.manifest["anonymized"], true);
    EXPECT_EQ(plain.manifest["anonymized"], false);
    // The originals are found in the plain bundle, so the search would see them.
    EXPECT_EQ(Leaks(plain, originals).empty(), originals.ids.empty() && originals.serials.empty() && originals.names.empty());
    const std::vector<std::string> leaks = Leaks(anonymized, originals);
    EXPECT_TRUE(leaks.empty()) << leaks.size() << " leaks, the first: " << leaks.front();
    ExpectEveryRunReplays(anonymized);
    const Substitution s = SubstitutionBetween(plain, anonymized);
    EXPECT_TRUE(s.problems.empty()) << s.problems.size() << " problems, the first: " << s.problems.front();
}

std::vector<std::string> AnonymizedSources()
{
    std::vector<std::string> sources = { "showcase", "large" };
    for (const std::string &source : Sources())
    {
        if (source.rfind("topologies/", 0) == 0)
        {
            sources.push_back(source);
        }
    }
    return sources;
}

INSTANTIATE_TEST_SUITE_P(Sources, AnonymizedBundle, ::testing::ValuesIn(AnonymizedSources()), SourceName);

// Requests of a capture, without their answers.
std::vector<std::string> RequestsOf(const std::string &capture)
{
    std::vector<std::string> requests;
    for (const std::string &line : TraceLines(capture))
    {
        const Json j = Json::parse(line);
        if (j.contains("op"))
        {
            Json r = j;
            for (const char *answer : { "result", "errno", "reply", "dataIn", "sense", "out" })
            {
                r.erase(answer);
            }
            requests.push_back(r.dump());
        }
    }
    return requests;
}

TEST(Anonymize, TheKeyDecidesTheSubstitutesAndIsKeptNowhere)
{
    SimController sim = SimController::FromPreset("showcase");
    const std::string one = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    const std::string two = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
    const Bundled plain = MakeBundle(sim);
    const Bundled first = MakeBundle(sim, { "--anonymize", "--key-file", KeyFile(one) });
    const Bundled again = MakeBundle(sim, { "--anonymize", "--key-file", KeyFile(one) });
    const Bundled other = MakeBundle(sim, { "--anonymize", "--key-file", KeyFile(two) });
    // One key, the same bundle: every capture and output, and the log but for its time.
    for (const Json &f : first.manifest["files"])
    {
        const std::string name = f["path"].get<std::string>();
        SCOPED_TRACE(name);
        if (name.rfind("logir-", 0) == 0)
        {
            std::vector<std::string> a = TraceLines(first.File(name)), b = TraceLines(again.File(name));
            ASSERT_GT(a.size(), 2u);
            a.erase(a.begin() + 1);
            b.erase(b.begin() + 1);
            EXPECT_EQ(a, b);
        }
        else
        {
            EXPECT_EQ(first.File(name), again.File(name));
        }
    }
    // Another key: another substitute of every original.
    const Substitution a = SubstitutionBetween(plain, first);
    const Substitution b = SubstitutionBetween(plain, other);
    ASSERT_TRUE(a.problems.empty() && b.problems.empty());
    ASSERT_GT(a.forward.size(), 50u);
    EXPECT_EQ(a.forward.size(), b.forward.size());
    for (const auto &pair : a.forward)
    {
        EXPECT_NE(b.forward.at(pair.first), pair.second) << pair.first;
    }
    // The key is in no file; keldru sent the requests it sends without it.
    for (const std::string &file : FilesOf(first.top))
    {
        EXPECT_EQ(first.File(file).find(one), std::string::npos) << file;
        EXPECT_EQ(first.File(file).find(Upper(one)), std::string::npos) << file;
    }
    for (const Json &run : plain.manifest["runs"])
    {
        const std::string capture = run["capture"].get<std::string>();
        EXPECT_EQ(RequestsOf(first.File(capture)), RequestsOf(plain.File(capture))) << capture;
    }
    // Without a key file, a random key each time.
    const Bundled random1 = MakeBundle(sim, { "--anonymize" });
    const Bundled random2 = MakeBundle(sim, { "--anonymize" });
    EXPECT_NE(random1.File("keldru-0-DISPLAY.txt"), random2.File("keldru-0-DISPLAY.txt"));
}

// DISPLAY's FRU report of the OEM vendor's SATA disk reads its ATA
// IDENTIFY data: the serial's byte-swapped words are replaced (an
// integrity word read with them is made anew), and the report is the
// plain one substituted.
TEST(Anonymize, AtaIdentifyOfTheOemSataDisk)
{
    SimController sim = SimController::FromTopology("topologies/display_fru.json");
    const Originals originals = OriginalsOf(sim);
    Bundled b;
    b.top = MakeTempDir("fru");
    const std::string key = KeyFile(std::string(64, '7'));
    const SimRunResult plain = sim.Program({ KELDRU_BIN, "0", "DISPLAY", "yorfru" });
    const SimRunResult anonymized = sim.Program({ KELDRU_CAPTURE_BIN, "--output", b.top + "/display.capture",
                                                  "--key-file", key, "--", KELDRU_BIN, "0", "DISPLAY", "yorfru" });
    ASSERT_EQ(anonymized.run.status, plain.run.status);
    size_t identifies = 0;
    for (const std::string &line : TraceLines(b.File("display.capture")))
    {
        const Json j = Json::parse(line);
        if (j.value("request", "") == "MPI" && j["message"].get<std::string>().substr(6, 2) == "1c")
        {
            // keldru reads the first 256 bytes, without the integrity word.
            const std::string hex = j["dataIn"].get<std::string>();
            EXPECT_GE(hex.size(), 2u * 224) << "the serial and the world wide name";
            if (hex.size() == 1024 && hex.substr(1020, 2) == "a5")
            {
                unsigned sum = 0;
                for (size_t i = 0; i < hex.size(); i += 2)
                {
                    sum += static_cast<unsigned>(std::stoul(hex.substr(i, 2), nullptr, 16));
                }
                EXPECT_EQ(sum % 256, 0u) << "the integrity word";
            }
            identifies++;
        }
    }
    EXPECT_GT(identifies, 0u);
    FILE *out = fopen((b.top + "/display.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    fputs(anonymized.run.out.c_str(), out);
    fclose(out);
    const std::vector<std::string> leaks = Leaks(b, originals);
    EXPECT_TRUE(leaks.empty()) << leaks.front();
    Substitution s;
    CompareReport("DISPLAY", plain.run.out, anonymized.run.out, &s);
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    EXPECT_FALSE(s.forward.empty());
}

// Nothing reads the controller without its answers replaced: a key that is
// not one is refused before anything runs, a recording library handed one
// fails every request, and without keldru-capture no run is made.
TEST(Anonymize, NothingRunsUnreplaced)
{
    SimController sim = SimController::FromPreset("showcase");
    const std::string bad = KeyFile("not-a-key");
    const SimRunResult report = sim.Program({ KELDRU_REPORT_BIN, "--bundle", sim.Dir() + "/b.tar.gz", "--anonymize",
                                              "--key-file", bad });
    EXPECT_EQ(report.run.err, "keldru-report: " + bad +
                                  ": not a key (at least 32 hexadecimal digits, an even number, on the first line)\n");
    EXPECT_EQ(report.run.status, 1);
    EXPECT_EQ(report.trace, "");
    const ProcessResult usage = RunProcess({ KELDRU_REPORT_BIN, "--key-file", bad, "--bundle", "b.tar.gz" });
    EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')), "keldru-report: --key-file goes with --anonymize");
    const ProcessResult lone = RunProcess({ KELDRU_REPORT_BIN, "--anonymize" });
    EXPECT_EQ(lone.err.substr(0, lone.err.find('\n')), "keldru-report: --anonymize goes with --bundle");

    const SimRunResult capture = sim.Program({ KELDRU_CAPTURE_BIN, "--output", sim.Dir() + "/c", "--key-file", bad, "--",
                                               KELDRU_BIN, "0", "DISPLAY" });
    EXPECT_EQ(capture.run.status, 2);
    EXPECT_EQ(capture.trace, "");
    ProcessOptions env;
    env.setEnv["KELDRU_CAPTURE_KEY"] = "zz";
    const SimRunResult refused =
        sim.Program({ KELDRU_CAPTURE_BIN, "--output", sim.Dir() + "/c", "--", KELDRU_BIN, "0", "DISPLAY" }, env);
    EXPECT_NE(refused.run.status, 0);
    EXPECT_EQ(TraceLines(refused.trace, "ioctl ").size(), 0u) << "no request reaches the driver";

    const std::string alone = MakeTempDir("alone");
    ASSERT_EQ(RunProcess({ "/usr/bin/env", "cp", KELDRU_REPORT_BIN, alone + "/keldru-report" }).status, 0);
    ProcessOptions path;
    path.setEnv["PATH"] = std::string(KELDRU_BIN).substr(0, std::string(KELDRU_BIN).rfind('/')) + "-none:/usr/bin:/bin";
    const Bundled none = MakeBundle(sim, { "--anonymize" }, path, alone + "/keldru-report");
    EXPECT_EQ(none.run.trace, "") << "the controller is not read";
    EXPECT_EQ(none.manifest["runs"][0]["failure"], "not run: no keldru-capture to anonymize its answers");
    EXPECT_TRUE(none.manifest["runs"][0]["output"].is_null());
}

}  // namespace

#endif
