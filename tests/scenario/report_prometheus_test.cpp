// keldru-report --prometheus: the text exposition format, every metric a
// gauge with its HELP and TYPE, and the same facts as the document; and
// the manual page's severity table is the one --check judges by.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>


#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

// One sample line of the exposition, kept as text throughout: numbers are compared as they were
// printed, and label values keep any backslash escapes.
struct Sample
{
    std::string name;
    // Sorted by label name, so two lines that list the same labels in a different order give equal
    // maps.
    std::map<std::string, std::string> labels;
    std::string value;
};

// Parses an exposition; every line must be a HELP, a TYPE gauge, or a
// sample of the metric last declared.
std::vector<Sample> Parse(const std::string &text)
{
    static const std::regex kHelp(R"(^# HELP ([a-z_]+) .+$)");
    static const std::regex kType(R"(^# TYPE ([a-z_]+) gauge$)");
    // Group 3 is the text between the braces and group 4 the value. An exponent needs its sign,
    // and NaN, infinities and a trailing timestamp do not match, so such a line ends up as a
    // failure in Parse.
    static const std::regex kSample(R"(^([a-z_]+)(\{(.*)\})? (-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?)$)");
    // The backslash before the closing quote is for C++, not for the expression: a bracket
    // directly followed by a quote would end the raw string there. The inner alternation steps
    // over escaped characters, so an escaped quote does not end the value.
    static const std::regex kLabel(R"(([a-z_]+)="((\\.|[^"\\])*)\",?)");
    std::vector<Sample> samples;
    std::string declared;
    std::set<std::string> seen;
    for (const std::string &line : TraceLines(text))
    {
        std::smatch m;
        if (std::regex_match(line, m, kHelp))
        {
            // Together with the check on samples this keeps a metric's lines in one block: a
            // sample must belong to the last name declared, and no name may be declared again
            // later.
            EXPECT_TRUE(seen.insert(m[1]).second) << "declared twice: " << line;
            declared = m[1];
        }
        else if (std::regex_match(line, m, kType))
        {
            EXPECT_EQ(m[1], declared) << line;
        }
        else if (std::regex_match(line, m, kSample))
        {
            EXPECT_EQ(m[1], declared) << line;
            Sample s{ m[1], {}, m[4] };
            // The iterator below holds positions inside this string, so it has to be a named copy
            // that outlives the loop. For a sample without braces the group is unmatched, the copy
            // is empty and the loop does not run.
            const std::string labels = m[3];
            for (auto it = std::sregex_iterator(labels.begin(), labels.end(), kLabel); it != std::sregex_iterator(); ++it)
            {
                s.labels[(*it)[1]] = (*it)[2];
            }
            samples.push_back(s);
        }
        else
        {
            // A bad line fails the test but does not stop the parse, so one run reports them all.
            ADD_FAILURE() << "not exposition format: " << line;
        }
    }
    return samples;
}

// Keeps the order of the exposition. A metric that is absent gives an empty vector, so a caller
// that indexes the result depends on the metric being there.
std::vector<Sample> Named(const std::vector<Sample> &samples, const std::string &name)
{
    std::vector<Sample> kept;
    for (const Sample &s : samples)
    {
        if (s.name == name)
        {
            kept.push_back(s);
        }
    }
    return kept;
}

// A state is one 0/1 sample per possible value: the 1 is the document's.
std::multiset<std::string> StatesOne(const std::vector<Sample> &samples, const std::string &name,
                                     const std::vector<std::string> &key, const std::string &label)
{
    // Each 1 becomes its key labels and then the state, joined by slashes: controller 0, volume_id
    // 3, state degraded gives "0/3/degraded". Callers build the same form from the document. Being
    // a multiset, it also shows an object with two states set, or two objects that read alike.
    std::multiset<std::string> ones;
    for (const Sample &s : Named(samples, name))
    {
        EXPECT_TRUE(s.value == "0" || s.value == "1") << name;
        if (s.value == "1")
        {
            std::string text;
            for (const std::string &k : key)
            {
                // at() throws on a missing label, so a sample that lacks part of its key cannot
                // pass for one with an empty value.
                text += s.labels.at(k) + "/";
            }
            ones.insert(text + s.labels.at(label));
        }
    }
    return ones;
}

// Both readings: the RAID reading (the default) has no bare devices.
TEST(ReportPrometheus, TheSameFactsAsGauges)
{
    for (const char *source : { "showcase", "two-adapters", "empty" })
    for (const bool full : { false, true })
    {
        SCOPED_TRACE(std::string(source) + (full ? " --full" : ""));
        SimController sim = SimController::From(source);
        // The document is read without options in both passes and serves as the reference for
        // either reading; what the RAID reading leaves out is skipped while the expectations are
        // built.
        ReportRun doc = RunReport(sim);
        ReportRun prom = RunReport(sim, full ? std::vector<std::string>{ "--prometheus", "--full" }
                                             : std::vector<std::string>{ "--prometheus" });
        // Also without --full in both passes, so for these sources the status metric has to be the
        // same in the two readings.
        ReportRun check = RunReport(sim, { "--check" });
        EXPECT_EQ(prom.result.run.status, 0);
        EXPECT_EQ(prom.result.run.err, "");
        const std::vector<Sample> samples = Parse(prom.result.run.out);

        // Fatal, because the next line indexes the first element.
        ASSERT_EQ(Named(samples, "keldru_report_check_status").size(), 1u);
        EXPECT_EQ(Named(samples, "keldru_report_check_status")[0].value, std::to_string(check.result.run.status));
        EXPECT_EQ(Named(samples, "keldru_report_complete")[0].value, "1");

        // Each volume, member, hot spare and device in its state, keyed as
        // the document places it.
        std::multiset<std::string> volumes, members, devices, spares;
        // The sets hold only the samples that are 1. The counts cover the zeros too: a metric must
        // have its full number of possible values for every object, and no samples at all when
        // there are no objects.
        size_t volumeCount = 0, memberCount = 0, deviceCount = 0;
        for (const Json &c : doc.doc["controllers"])
        {
            const std::string controller = std::to_string(c["index"].get<unsigned>()) + "/";
            for (const Json &v : c["volumes"])
            {
                volumeCount++;
                volumes.insert(controller + std::to_string(v["volume_id"].get<unsigned>()) + "/" +
                               v["state"].get<std::string>());
            }
            for (const Json &d : c["physical_devices"])
            {
                if (d["role"] == "member")
                {
                    memberCount++;
                    // dump() gives a number its plain decimal text, as in the labels, and does not
                    // throw on null as get<unsigned>() would. The state needs get<std::string>(),
                    // since dump() would put quotes around it.
                    members.insert(controller + d["volume_id"].dump() + "/" + d["member_position"].dump() + "/" +
                                   d["physical_disk_number"].dump() + "/" + d["state"].get<std::string>());
                }
                else if (d["role"] == "hot_spare")
                {
                    spares.insert(controller + d["physical_disk_number"].dump() + "/" + d["hot_spare_pool"].dump());
                }
                else if (full)
                {
                    // Without --full nothing is gathered here, so the set stays empty and the
                    // count 0, and the checks below then demand that keldru_device_state has no
                    // samples.
                    deviceCount++;
                    devices.insert(controller + d["sas_address"].get<std::string>() + "/" +
                                   d["state"].get<std::string>());
                }
            }
        }
        EXPECT_EQ(StatesOne(samples, "keldru_volume_state", { "controller", "volume_id" }, "state"), volumes);
        // Seven samples for each volume, one per possible state: two volumes make 14. A state
        // added to or taken from the metric changes this factor, and the same goes for the 9, 7
        // and 3 below.
        EXPECT_EQ(Named(samples, "keldru_volume_state").size(), volumeCount * 7);
        EXPECT_EQ(StatesOne(samples, "keldru_member_state", { "controller", "volume_id", "position",
                                                              "physical_disk_number" }, "state"),
                  members);
        EXPECT_EQ(Named(samples, "keldru_member_state").size(), memberCount * 9);
        EXPECT_EQ(Named(samples, "keldru_member_offline_reason").size(), memberCount * 7);
        EXPECT_EQ(StatesOne(samples, "keldru_device_state", { "controller", "device" }, "state"), devices);
        EXPECT_EQ(Named(samples, "keldru_device_state").size(), deviceCount * 3);
        std::multiset<std::string> shownSpares;
        // The pool is the sample's value and not a label, so StatesOne does not fit and the key is
        // put together here, in the form used for the spares above.
        for (const Sample &s : Named(samples, "keldru_hot_spare_pool"))
        {
            shownSpares.insert(s.labels.at("controller") + "/" + s.labels.at("physical_disk_number") + "/" + s.value);
        }
        EXPECT_EQ(shownSpares, spares);
    }
}

// A rebuild's progress is a ratio of its own, and a controller that
// cannot be read says so.
TEST(ReportPrometheus, ProgressAndFailures)
{
    SimController sim = SimController::FromJson(kRebuilding);
    sim.Advance(3600);
    const std::vector<Sample> samples = Parse(RunReport(sim, { "--prometheus" }).result.run.out);
    const std::vector<Sample> progress = Named(samples, "keldru_volume_operation_ratio");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].labels.at("operation"), "resync");
    // Compared as text: a change in the number of decimals fails here just as a change in the
    // progress does.
    EXPECT_EQ(progress[0].value, "0.4837");

    SimController broken = SimController::FromPreset("default");
    // The fault begins with the second open of the process; the first is left alone.
    broken.AddFault(R"({"kind": "open", "scope": "process", "from": 2, "errno": "EACCES"})");
    ReportRun failed = RunReport(broken, { "--prometheus" });
    // The run fails, yet it still has to print an exposition that parses: complete is 0 and the
    // check status is 3, the UNKNOWN of --check.
    EXPECT_EQ(failed.result.run.status, 1);
    const std::vector<Sample> none = Parse(failed.result.run.out);
    EXPECT_EQ(Named(none, "keldru_report_complete")[0].value, "0");
    EXPECT_EQ(Named(none, "keldru_report_check_status")[0].value, "3");
}

// Two and three missing members without a serial in their RAID inquiry
// data, which share no slot, SAS address or serial: once the same label
// set twice, and the scrape lost both.
const char kTwoMissing[] =
    R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 6}],)"
    R"( "disks": [{"slot": 0}, {"slot": 1, "serial": ""}, {"slot": 2}, {"slot": 3, "serial": ""}],)"
    R"( "volumes": [{"type": "RAID10", "state": "degraded", "members": ["1:0",)"
    R"( {"disk": "1:1", "state": "offline", "offlineReason": "missing"}, "1:2",)"
    R"( {"disk": "1:3", "state": "offline", "offlineReason": "missing"}]}]}]})";
// Three, so that labels which merely tell a first such member from a second would still repeat on
// the third.
const char kThreeMissing[] =
    R"({"adapters": [{"enclosures": [{"handle": 1, "slots": 8}],)"
    R"( "disks": [{"slot": 0}, {"slot": 1, "serial": ""}, {"slot": 2}, {"slot": 3, "serial": ""}, {"slot": 4},)"
    R"( {"slot": 5, "serial": ""}],)"
    R"( "volumes": [{"type": "RAID10", "state": "degraded", "members": ["1:0",)"
    R"( {"disk": "1:1", "state": "offline", "offlineReason": "missing"}, "1:2",)"
    R"( {"disk": "1:3", "state": "offline", "offlineReason": "missing"}, "1:4",)"
    R"( {"disk": "1:5", "state": "offline", "offlineReason": "missing"}]}]}]})";

// Every preset and derived state: the exposition parses strictly, no label
// set stands twice in a metric, and promtool finds nothing to say.
TEST(ReportPrometheus, EverySeriesOnceAndPromtoolClean)
{
    std::vector<std::string> sources = { "default", "empty", "ir-disabled", "large", "many-devices", "no-adapter",
                                         "no-raid", "showcase", "two-adapters" };
    // The list mixes preset names with whole JSON states; From() is given either. The trace
    // message below is cut to 80 characters because of the latter.
    sources.insert(sources.end(), { kFailedMember, kRebuilding, kInitialising, kSecondAdapterDegraded, kTwoMissing,
                                    kThreeMissing });
    for (const std::string &source : sources)
    {
        SCOPED_TRACE(source.substr(0, 80));
        SimController sim = SimController::From(source);
        const std::string text = RunReport(sim, { "--prometheus" }).result.run.out;
        std::set<std::string> seen;
        for (const Sample &s : Parse(text))
        {
            // The value is left out of the key, so the same series with two different values still
            // counts as a repeat. A sample x with a="1" and b="2" gives "x,a=1,b=2".
            std::string key = s.name;
            for (const auto &label : s.labels)
            {
                key += "," + label.first + "=" + label.second;
            }
            EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
        }
        const std::string file = sim.StatePath() + ".prom";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before promtool reads it.
        std::ofstream(file) << text;
        // The shell supplies the redirections: the file as standard input, and the error output
        // merged so that the check for empty output covers it. promtool has to be on the PATH, or
        // the shell's own error status fails the test.
        ProcessResult promtool = RunProcess({ "/bin/sh", "-c", "promtool check metrics < '" + file + "' 2>&1" });
        EXPECT_EQ(promtool.status, 0) << promtool.out;
        EXPECT_EQ(promtool.out, "");
    }
}

// The manual page shows the table --check judges by, row for row.
TEST(ReportManual, TheSeverityTableIsTheManualPages)
{
    SimController sim = SimController::FromPreset("default");
    ReportRun table = RunReport(sim, { "--severities" });
    EXPECT_EQ(table.result.run.status, 0);
    // Printing the table must not send a single request to the controller.
    EXPECT_EQ(RequestCount(table.result.trace), 0u);

    std::ifstream in(KELDRU_REPORT_MANUAL);
    ASSERT_TRUE(in) << KELDRU_REPORT_MANUAL;
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    const size_t start = text.find("Severity\tSubject\tCondition\n");
    // If the header was not found, this search starts at npos and finds nothing either, so both
    // asserts can wait until after it.
    const size_t end = text.find(".TE\n", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const size_t header = std::string("Severity\tSubject\tCondition\n").size();
    // Only the rows between the header line and the end of the table are compared, byte for byte:
    // order, tabs and wording all count, and the program prints no header of its own.
    EXPECT_EQ(text.substr(start + header, end - start - header), table.result.run.out);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string FileText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --output FILE: the exposition standard output would carry, with the
// last complete run's time, written whole into the file and nothing
// printed; a file that cannot be written is named, the old one stays and
// nothing is left beside it.
TEST(ReportPrometheus, IntoItsFileWhole)
{
    SimController sim = SimController::FromPreset("showcase");
    // The reference for the file written below; the comparison relies on two runs against the same
    // unchanged state printing the same values.
    const std::string printed = RunReport(sim, { "--prometheus" }).result.run.out;
    const std::string dir = MakeTempDir("textfile");
    const std::string file = dir + "/keldru.prom";
    ReportRun r = RunReport(sim, { "--prometheus", "--output", file });
    EXPECT_EQ(r.result.run.status, 0) << r.result.run.err;
    EXPECT_EQ(r.result.run.out, "");
    EXPECT_EQ(r.result.run.err, "");
    std::string written = FileText(file);
    const std::regex stamp("# HELP keldru_report_last_success_timestamp_seconds [^\n]*\n"
                           "# TYPE keldru_report_last_success_timestamp_seconds gauge\n"
                           "keldru_report_last_success_timestamp_seconds [0-9]+\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(written, m, stamp)) << written.substr(0, 400);
    // Cuts the three timestamp lines out and joins the rest: with the match at 100 and 200 long,
    // characters 0 to 99 and those from 300 on remain. What is left must equal the printed text
    // exactly, so standard output does not carry the timestamp.
    EXPECT_EQ(written.substr(0, m.position(0)) + written.substr(m.position(0) + m.length(0)), printed);
    // The -A lists dot files as well, so a hidden temporary file left behind would show.
    EXPECT_EQ(RunProcess({ "/bin/sh", "-c", "ls -A '" + dir + "'" }).out, "keldru.prom\n");

    // A directory that is no directory: the reason named, nothing written.
    const std::string before = FileText(file);
    // The regular file stands where a directory is needed, so the write fails with "Not a
    // directory" whatever rights the test runs with, which a write-protected directory would not
    // ensure for root.
    const std::string nowhere = file + "/keldru.prom";
    r = RunReport(sim, { "--prometheus", "--output", nowhere });
    EXPECT_EQ(r.result.run.status, 1);
    EXPECT_EQ(r.result.run.out, "");
    EXPECT_EQ(r.result.run.err, "keldru-report: cannot write " + nowhere + ": Not a directory\n");
    EXPECT_EQ(FileText(file), before);
    EXPECT_EQ(RunProcess({ "/bin/sh", "-c", "ls -A '" + dir + "'" }).out, "keldru.prom\n");
}

}  // namespace


#endif
