// keldru-report --prometheus: the text exposition format, every metric a
// gauge with its HELP and TYPE, and the same facts as the document; and
// the manual page's severity table is the one --check judges by.
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#if defined(QEVSIM_BIN) && defined(KELDRU_REPORT_BIN)

namespace {

// Runs keldru-report in its text modes against a simulated controller and checks each output
// against a second source. Parse turns an exposition into Sample records and reports malformed
// lines as test failures on the way, and Named picks one metric out of them. The tests then
// compare those samples with the JSON document, with the exit status of --check, or with values
// fixed for a prepared controller state. The last test compares the --severities output with the
// table in the manual page's source.
struct Sample
{
    std::string name;
    std::map<std::string, std::string> labels;
    std::string value;
};

// Parses an exposition; every line must be a HELP, a TYPE gauge, or a
// sample of the metric last declared.
std::vector<Sample> Parse(const std::string &text)
{
    static const std::regex kHelp(R"(^# HELP ([a-z_]+) .+$)");
    static const std::regex kType(R"(^# TYPE ([a-z_]+) gauge$)");
    // Group 3 is the text between the braces and group 4 the value. An exponent needs its sign, so
    // 1.5e+03 matches but 1e3 does not; NaN, infinities and a trailing timestamp fail too.
    static const std::regex kSample(R"(^([a-z_]+)(\{(.*)\})? (-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?)$)");
    // A backslash takes the next character with it, so an escaped quote does not end the value.
    // Escapes stay as written in the stored label.
    static const std::regex kLabel(R"(([a-z_]+)="((\\.|[^"\\])*)\",?)");
    std::vector<Sample> samples;
    std::string declared;
    std::set<std::string> seen;
    for (const std::string &line : TraceLines(text))
    {
        std::smatch m;
        if (std::regex_match(line, m, kHelp))
        {
            // Only HELP changes the current metric. A second HELP for one name fails, so a
            // metric's samples must stand in one group.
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
            // Copied to a named string because the regex iterator keeps iterators into it. Without
            // braces it is empty and the loop adds no labels.
            const std::string labels = m[3];
            for (auto it = std::sregex_iterator(labels.begin(), labels.end(), kLabel); it != std::sregex_iterator(); ++it)
            {
                s.labels[(*it)[1]] = (*it)[2];
            }
            samples.push_back(s);
        }
        else
        {
            ADD_FAILURE() << "not exposition format: " << line;
        }
    }
    return samples;
}

// Keeps the order of the exposition and returns an empty vector when the metric is absent.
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

TEST(ReportPrometheus, TheSameFactsAsGauges)
{
    for (const char *source : { "showcase", "two-adapters", "empty" })
    {
        SCOPED_TRACE(source);
        SimController sim = SimController::From(source);
        ReportRun doc = RunReport(sim);
        ReportRun prom = RunReport(sim, { "--prometheus" });
        ReportRun check = RunReport(sim, { "--check" });
        EXPECT_EQ(prom.result.run.status, 0);
        EXPECT_EQ(prom.result.run.err, "");
        const std::vector<Sample> samples = Parse(prom.result.run.out);

        ASSERT_EQ(Named(samples, "keldru_report_check_status").size(), 1u);
        // The gauge carries the exit status of --check as its value, while the --prometheus run
        // itself must exit with 0.
        EXPECT_EQ(Named(samples, "keldru_report_check_status")[0].value, std::to_string(check.result.run.status));
        EXPECT_EQ(Named(samples, "keldru_report_complete")[0].value, "1");

        // One state sample per volume and per physical device, labelled
        // as the document names them.
        std::multiset<std::string> volumes, shownVolumes, devices, shownDevices;
        // Both sides are reduced to strings: volume 3 of controller 0 in state degraded would give
        // "0/3/degraded". Multisets keep duplicates, so a sample printed twice or left out shows
        // up.
        for (const Json &c : doc.doc["controllers"])
        {
            for (const Json &v : c["volumes"])
            {
                volumes.insert(std::to_string(c["index"].get<unsigned>()) + "/" +
                               std::to_string(v["volume_id"].get<unsigned>()) + "/" + v["state"].get<std::string>());
            }
            for (const Json &d : c["physical_devices"])
            {
                // A null field becomes an empty part, so a device with neither enclosure nor slot
                // starts with "0///" on controller 0. The label must still be present but empty,
                // as at() below throws on a missing one.
                devices.insert(std::to_string(c["index"].get<unsigned>()) + "/" +
                               (d["enclosure"].is_null() ? "" : d["enclosure"].dump()) + "/" +
                               (d["slot"].is_null() ? "" : d["slot"].dump()) + "/" +
                               (d["sas_address"].is_null() ? "" : d["sas_address"].get<std::string>()) + "/" +
                               d["state"].get<std::string>());
            }
        }
        for (const Sample &s : Named(samples, "keldru_volume_state"))
        {
            EXPECT_EQ(s.value, "1");
            shownVolumes.insert(s.labels.at("controller") + "/" + s.labels.at("volume_id") + "/" + s.labels.at("state"));
        }
        for (const Sample &s : Named(samples, "keldru_physical_device_state"))
        {
            shownDevices.insert(s.labels.at("controller") + "/" + s.labels.at("enclosure") + "/" + s.labels.at("slot") +
                                "/" + s.labels.at("sas_address") + "/" + s.labels.at("state"));
        }
        EXPECT_EQ(shownVolumes, volumes);
        EXPECT_EQ(shownDevices, devices);
    }
}

// A rebuild's progress is a gauge of its own, and a controller that
// cannot be read says so.
TEST(ReportPrometheus, ProgressAndFailures)
{
    SimController sim = SimController::FromJson(kRebuilding);
    sim.Advance(3600);
    const std::vector<Sample> samples = Parse(RunReport(sim, { "--prometheus" }).result.run.out);
    const std::vector<Sample> progress = Named(samples, "keldru_volume_operation_percent");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].labels.at("operation"), "resync");
    // Compared as text, so the two decimals are checked along with the progress reached after
    // Advance(3600).
    EXPECT_EQ(progress[0].value, "48.37");

    SimController broken = SimController::FromPreset("default");
    broken.AddFault(R"({"kind": "open", "scope": "process", "from": 2, "errno": "EACCES"})");
    ReportRun failed = RunReport(broken, { "--prometheus" });
    // The failed run exits with 1 yet must still print a valid exposition, in which the check
    // status is 3.
    EXPECT_EQ(failed.result.run.status, 1);
    const std::vector<Sample> none = Parse(failed.result.run.out);
    EXPECT_EQ(Named(none, "keldru_report_complete")[0].value, "0");
    EXPECT_EQ(Named(none, "keldru_report_check_status")[0].value, "3");
}

// The manual page shows the table --check judges by, row for row.
TEST(ReportManual, TheSeverityTableIsTheManualPages)
{
    SimController sim = SimController::FromPreset("default");
    ReportRun table = RunReport(sim, { "--severities" });
    EXPECT_EQ(table.result.run.status, 0);
    // The table must be printed without a single request to the controller.
    EXPECT_EQ(RequestCount(table.result.trace), 0u);

    std::ifstream in(KELDRU_REPORT_MANUAL);
    ASSERT_TRUE(in) << KELDRU_REPORT_MANUAL;
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    const size_t start = text.find("Severity\tSubject\tCondition\n");
    // Searching from the header skips the end of any earlier table. If the header is missing, both
    // searches give npos and the assertions stop the test before substr.
    const size_t end = text.find(".TE\n", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const size_t header = std::string("Severity\tSubject\tCondition\n").size();
    // The slice drops the 27-character header line and stops before .TE, keeping the last row's
    // newline. The program must therefore print the rows alone, tabs included.
    EXPECT_EQ(text.substr(start + header, end - start - header), table.result.run.out);
}

}  // namespace

#endif
