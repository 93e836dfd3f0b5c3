/*
 * keldru-report --check: the severity table and the status line.
 */
#include "Check.h"

#include <cstdio>
#include <map>

namespace report {

namespace {

// The conditions, by the names the status line gives them. The table
// below weighs each; the manual page shows the same table.
const char kVolumeMissing[] = "missing";
const char kVolumeFailed[] = "failed";
const char kVolumeDegraded[] = "degraded, no rebuild running";
const char kVolumeRebuilding[] = "degraded, rebuilding";
const char kVolumeResync[] = "resynchronising";
const char kVolumeBackgroundInit[] = "background initialisation";
const char kVolumeConsistencyCheck[] = "consistency check";
const char kVolumeCapacityExpansion[] = "capacity expansion";
const char kVolumeInactive[] = "inactive";
const char kVolumeInitializing[] = "initialising";
const char kVolumeOnline[] = "online, not optimal";
const char kVolumeStateUnknown[] = "state unknown";
// The same words as for a volume; Weigh tells the two apart by the subject, so a condition's name
// alone does not identify a row.
const char kMemberMissing[] = "missing";
const char kMemberFailed[] = "failed";
const char kMemberFailedRequested[] = "failed by request";
const char kMemberOutOfSync[] = "out of sync";
const char kMemberOfflineOther[] = "offline for another reason";
const char kMemberNotConfigured[] = "not configured";
const char kMemberStateUnknown[] = "state unknown";
const char kMemberOfflineRequested[] = "offline by request";
const char kMemberNotCompatible[] = "not compatible";
const char kMemberRebuilding[] = "rebuilding";
const char kMemberDegraded[] = "degraded";
const char kControllerUnreadable[] = "not readable";
const char kControllerTimeout[] = "no answer in time";
const char kFewerHotSpares[] = "fewer hot spares than --min-hot-spares";
const char kFewerVolumes[] = "fewer volumes than --expect-volumes";
const char kOptimalConsistencyCheck[] = "optimal, checked, --consistency-check-ok";

// Weigh takes the first row that fits, so a pair of subject and condition must appear only once. A
// new condition needs its row here, or it is weighed as unknown.
const std::vector<SeverityRule> kTable = {
    { "volume", kVolumeMissing, Severity::Critical },
    { "volume", kVolumeFailed, Severity::Critical },
    { "volume", kVolumeDegraded, Severity::Critical },
    { "volume", kVolumeStateUnknown, Severity::Unknown },
    { "volume", kVolumeRebuilding, Severity::Warning },
    { "volume", kVolumeResync, Severity::Warning },
    { "volume", kVolumeBackgroundInit, Severity::Warning },
    { "volume", kVolumeConsistencyCheck, Severity::Warning },
    { "volume", kVolumeCapacityExpansion, Severity::Warning },
    { "volume", kVolumeInactive, Severity::Warning },
    { "volume", kVolumeInitializing, Severity::Warning },
    { "volume", kVolumeOnline, Severity::Warning },
    { "member", kMemberMissing, Severity::Critical },
    { "member", kMemberFailed, Severity::Critical },
    { "member", kMemberFailedRequested, Severity::Critical },
    { "member", kMemberOutOfSync, Severity::Critical },
    { "member", kMemberOfflineOther, Severity::Critical },
    { "member", kMemberNotConfigured, Severity::Critical },
    { "member", kMemberStateUnknown, Severity::Unknown },
    { "member", kMemberOfflineRequested, Severity::Warning },
    { "member", kMemberNotCompatible, Severity::Warning },
    { "member", kMemberRebuilding, Severity::Warning },
    { "member", kMemberDegraded, Severity::Warning },
    { "controller", kControllerUnreadable, Severity::Unknown },
    { "controller", kControllerTimeout, Severity::Unknown },
    { "controller", kFewerVolumes, Severity::Critical },
    { "controller", kFewerHotSpares, Severity::Warning },
    { "volume", kOptimalConsistencyCheck, Severity::Ok },
};

// Compares the texts, not the pointers. A pair without a row gives Unknown rather than Ok, so a
// forgotten row shows in the status instead of hiding a problem.
Severity Weigh(const char *subject, const char *condition)
{
    for (const SeverityRule &rule : kTable)
    {
        if (std::string(rule.subject) == subject && std::string(rule.condition) == condition)
        {
            return rule.severity;
        }
    }
    return Severity::Unknown;
}

struct Condition
{
    // Points at one of the constants above, which live as long as the program; nothing is copied
    // or freed.
    const char *name;
    std::string detail;   // the progress of an operation, when known
};

// Starts with a blank so that it can be put straight after a condition's name: "degraded,
// rebuilding 42.50%". The key itself must be present, with null for an unknown progress, because
// reading a missing key of a const Json is undefined.
std::string Percent(const Json &operation)
{
    if (!operation["percent_complete"].is_number())
    {
        return std::string();
    }
    char text[32];
    snprintf(text, sizeof text, " %.2f%%", operation["percent_complete"].get<double>());
    return text;
}

// Yields at most three conditions: one from the state, one from the running operation and one for
// an inactive volume. An empty result is what the rest of the code takes for a volume without a
// problem.
std::vector<Condition> VolumeConditions(const Json &v, const CheckOptions &options)
{
    std::vector<Condition> found;
    const std::string state = v["state"].get<std::string>();
    const std::string operation = v["operation"]["kind"].get<std::string>();
    const std::string progress = Percent(v["operation"]);
    if (state == "missing")
    {
        found.push_back({ kVolumeMissing, "" });
    }
    else if (state == "failed")
    {
        found.push_back({ kVolumeFailed, "" });
    }
    else if (state == "degraded")
    {
        // A resync on a degraded volume is its rebuild and counts as a warning; degraded without
        // one is critical. Another operation, such as a consistency check, does not soften that
        // and is added below as a condition of its own.
        if (operation == "resync")
        {
            found.push_back({ kVolumeRebuilding, progress });
        }
        else
        {
            found.push_back({ kVolumeDegraded, "" });
        }
    }
    else if (state == "initializing" && operation != "background_init")
    {
        // When background initialisation runs, the operation's condition with its progress takes
        // the place of this one.
        found.push_back({ kVolumeInitializing, "" });
    }
    else if (state == "online")
    {
        found.push_back({ kVolumeOnline, "" });
    }
    else if (state != "optimal" && state != "initializing")
    {
        // Catches the state names not handled above. "initializing" is excluded because it gets
        // this far when background initialisation is running, and that is reported below.
        found.push_back({ kVolumeStateUnknown, "" });
    }

    // The degraded case was already reported as rebuilding; without this test one resync would
    // give two findings.
    if (operation == "resync" && state != "degraded")
    {
        found.push_back({ kVolumeResync, progress });
    }
    else if (operation == "background_init")
    {
        found.push_back({ kVolumeBackgroundInit, progress });
    }
    else if (operation == "consistency_check" && !(options.consistencyCheckOk && state == "optimal"))
    {
        // With consistencyCheckOk set, an optimal volume under check yields no condition at all
        // and stays Ok. A volume in another state still reports the check.
        found.push_back({ kVolumeConsistencyCheck, progress });
    }
    else if (operation == "capacity_expansion")
    {
        found.push_back({ kVolumeCapacityExpansion, progress });
    }

    // Independent of the state: an optimal volume that is inactive has this as its only condition.
    if (v["inactive"].get<bool>())
    {
        found.push_back({ kVolumeInactive, "" });
    }
    return found;
}

// A member's condition: the state and offline reason of a member, or of
// a physical device that is one. Null name when it is well.
const char *MemberCondition(const Json &m)
{
    const std::string state = m["state"].get<std::string>();
    if (state == "optimal" || state == "online" || state == "hot_spare")
    {
        // A hot spare counts as well here, since it is doing its duty while idle.
        return nullptr;
    }
    if (state == "offline")
    {
        // The reason may be null; it then reads as "" and ends as offline for another reason,
        // which is critical. Of the offline reasons only "requested" is weighed as a mere warning.
        const std::string reason = m["offline_reason"].is_string() ? m["offline_reason"].get<std::string>() : "";
        if (reason == "missing")
        {
            return kMemberMissing;
        }
        if (reason == "failed")
        {
            return kMemberFailed;
        }
        if (reason == "failed_requested")
        {
            return kMemberFailedRequested;
        }
        if (reason == "out_of_sync")
        {
            return kMemberOutOfSync;
        }
        if (reason == "requested")
        {
            return kMemberOfflineRequested;
        }
        return kMemberOfflineOther;
    }
    if (state == "not_compatible")
    {
        return kMemberNotCompatible;
    }
    if (state == "not_configured")
    {
        return kMemberNotConfigured;
    }
    if (state == "rebuilding")
    {
        return kMemberRebuilding;
    }
    if (state == "degraded")
    {
        return kMemberDegraded;
    }
    // A state name this function does not know is weighed as Unknown, not passed over as well.
    return kMemberStateUnknown;
}

// Gives "member 1 (PD 3, 2:5)" for enclosure 2, slot 5. The serial number is used only when there
// is no enclosure, and with neither the name ends after the disk number. A numeric enclosure needs
// a numeric slot beside it, or the conversion throws.
std::string MemberName(const Json &m)
{
    std::string name = "member " + std::to_string(m["position"].get<unsigned>()) + " (PD " +
                       std::to_string(m["physical_disk_number"].get<unsigned>());
    if (m["enclosure"].is_number())
    {
        name += ", " + std::to_string(m["enclosure"].get<unsigned>()) + ":" + std::to_string(m["slot"].get<unsigned>());
    }
    else if (m["serial"].is_string())
    {
        name += ", serial " + m["serial"].get<std::string>();
    }
    return name + ")";
}

// The ranking is the numeric order of the enumerators, so reordering Severity would change which
// problem decides the status.
Severity Worse(Severity a, Severity b)
{
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

// Perfdata labels are plain words; a value with its unit and bounds.
std::string Perf(const std::string &label, const std::string &value)
{
    return label + "=" + value;
}

}  // namespace

const char *SeverityName(Severity severity)
{
    switch (severity)
    {
    case Severity::Ok:       return "OK";
    case Severity::Warning:  return "WARNING";
    case Severity::Critical: return "CRITICAL";
    // Any value without a case of its own is named UNKNOWN too.
    default:                 return "UNKNOWN";
    }
}

// The very table that Weigh uses, so the severities shown to a reader cannot drift from those
// applied.
const std::vector<SeverityRule> &SeverityTable()
{
    return kTable;
}

// Built on the same conditions as Findings, so a volume's severity here agrees with what the
// status line says of it under the same options.
Severity VolumeSeverity(const Json &volume, const CheckOptions &options)
{
    Severity worst = Severity::Ok;
    for (const Condition &c : VolumeConditions(volume, options))
    {
        worst = Worse(worst, Weigh("volume", c.name));
    }
    return worst;
}

// Only members of volumes are judged. A hot spare or an unused disk is Ok whatever its state.
Severity DeviceSeverity(const Json &device)
{
    if (device["role"] != "member")
    {
        return Severity::Ok;
    }
    const char *condition = MemberCondition(device);
    return condition ? Weigh("member", condition) : Severity::Ok;
}

// The order of the findings is the order of the long output: within a controller each volume is
// followed by its members, then comes the hot spare threshold; the volume total and the read
// errors close the list.
std::vector<Finding> Findings(const Json &doc, const CheckOptions &options)
{
    std::vector<Finding> findings;
    size_t volumeCount = 0;
    for (const Json &c : doc["controllers"])
    {
        const std::string controller = "controller " + std::to_string(c["index"].get<unsigned>());
        for (const Json &v : c["volumes"])
        {
            // Counted over all controllers, because the expected number applies to their sum,
            // while the hot spare minimum applies to each controller. With a minimum of 1,
            // controllers having 2 and 0 spares give a finding for the second.
            volumeCount++;
            const std::string volume = controller + " volume " + std::to_string(v["volume_id"].get<unsigned>());
            for (const Condition &condition : VolumeConditions(v, options))
            {
                findings.push_back({ Weigh("volume", condition.name), volume + ": " + condition.name + condition.detail,
                                     Subject::Volume });
            }
            for (const Json &m : v["members"])
            {
                const char *condition = MemberCondition(m);
                if (condition)
                {
                    // Reads, for example, "controller 0 volume 322 member 1 (PD 3, 2:5): failed".
                    findings.push_back(
                        { Weigh("member", condition), volume + " " + MemberName(m) + ": " + condition, Subject::Member });
                }
            }
        }
        const long spares = static_cast<long>(c["hot_spares"].size());
        // A negative minimum switches the test off, while 0 can never be undercut. The count was
        // made signed so that both sides compare as signed numbers.
        if (options.minHotSpares >= 0 && spares < options.minHotSpares)
        {
            findings.push_back({ Weigh("controller", kFewerHotSpares),
                                 controller + ": " + std::to_string(spares) + (spares == 1 ? " hot spare" : " hot spares") +
                                     ", fewer than " + std::to_string(options.minHotSpares),
                                 Subject::Threshold });
        }
    }
    if (options.expectVolumes >= 0 && static_cast<long>(volumeCount) < options.expectVolumes)
    {
        findings.push_back({ Weigh("controller", kFewerVolumes),
                             std::to_string(volumeCount) + (volumeCount == 1 ? " volume" : " volumes") + " found, " +
                                 std::to_string(options.expectVolumes) + " expected",
                             Subject::Threshold });
    }
    for (const Json &e : doc["errors"])
    {
        // A read the judgement does not depend on leaves the severity as
        // it is; the document says it is incomplete.
        if (!e.value("essential", true))
        {
            // An error entry without the key counts as essential, so an unmarked error still
            // raises the status.
            continue;
        }
        // An error that belongs to no single controller has no number there and is reported
        // without the prefix.
        std::string where = e["controller"].is_number() ? "controller " + std::to_string(e["controller"].get<unsigned>()) + ": "
                                                        : std::string();
        findings.push_back({ Weigh("controller", kControllerUnreadable),
                             where + e["what"].get<std::string>() + " (library status " +
                                 e["library_status"].get<std::string>() + ")",
                             Subject::Controller });
    }
    return findings;
}

namespace {

// "N of M volumes degraded, F failed, ..." and the disks with problems:
// the status line's short summary of the findings.
std::string Summary(const Json &doc, const std::vector<Finding> &findings, const CheckOptions &options)
{
    for (const Finding &f : findings)
    {
        // A controller that cannot be read says nothing else that counts.
        if (f.subject == Subject::Controller)
        {
            // The first such finding alone becomes the summary; the others still appear in the
            // long output.
            return f.text;
        }
    }
    // Each volume enters at most one of these counts, tested in the order degraded, failed,
    // inactive, other. A degraded volume that is also inactive counts as degraded only, so the
    // parts never add up to more than the total.
    size_t volumes = 0, degraded = 0, failed = 0, inactive = 0, other = 0;
    for (const Json &c : doc["controllers"])
    {
        for (const Json &v : c["volumes"])
        {
            volumes++;
            const std::string state = v["state"].get<std::string>();
            if (state == "degraded")
            {
                degraded++;
            }
            else if (state == "failed" || state == "missing")
            {
                failed++;
            }
            else if (v["inactive"].get<bool>())
            {
                inactive++;
            }
            else if (!VolumeConditions(v, options).empty())
            {
                other++;
            }
        }
    }
    std::string text;
    // The first part that is not zero carries the total, later ones only their count: "1 of 4
    // volumes degraded, 2 busy or not optimal". It reads volumes by reference and so must be
    // called after the loop has finished counting.
    auto part = [&](size_t count, const char *what) {
        if (count == 0)
        {
            return;
        }
        if (text.empty())
        {
            text = std::to_string(count) + " of " + std::to_string(volumes) + (volumes == 1 ? " volume " : " volumes ") +
                   what;
        }
        else
        {
            text += ", " + std::to_string(count) + " " + what;
        }
    };
    part(degraded, "degraded");
    part(failed, "failed");
    part(inactive, "inactive");
    part(other, "busy or not optimal");
    size_t disks = 0;
    for (const Finding &f : findings)
    {
        // Adds 1 for each member finding. These come from the volumes' member lists, whereas
        // disks_with_problems in Check is counted from the physical devices.
        disks += f.subject == Subject::Member;
    }
    if (disks != 0)
    {
        // The semicolon appears only after a volume part: "1 of 2 volumes degraded; 1 disk with
        // problems". With healthy volumes the text starts with the disks.
        text += (text.empty() ? "" : "; ") + std::to_string(disks) + (disks == 1 ? " disk" : " disks") +
                " with problems";
    }
    for (const Finding &f : findings)
    {
        if (f.subject == Subject::Threshold)
        {
            // Thresholds are quoted in full, so a lone threshold finding is itself the summary and
            // Check does not repeat it.
            text += (text.empty() ? "" : "; ") + f.text;
        }
    }
    return text;
}

}  // namespace

// Findings decide the severity, a second walk over the document counts for the performance data,
// and both are joined into one text. The severity therefore never depends on the counters.
CheckResult Check(const Json &doc, const CheckOptions &options)
{
    const std::vector<Finding> findings = Findings(doc, options);
    Severity worst = Severity::Ok;
    for (const Finding &f : findings)
    {
        worst = Worse(worst, f.severity);
    }

    unsigned volumes = 0, optimal = 0, degraded = 0, failed = 0, disks = 0, spares = 0, memberProblems = 0;
    std::vector<std::string> progress;
    std::vector<std::string> quiet;   // the volumes without a problem, for -v
    for (const Json &c : doc["controllers"])
    {
        for (const Json &v : c["volumes"])
        {
            volumes++;
            const std::string state = v["state"].get<std::string>();
            // An inactive volume is not counted as optimal even when its state says so.
            optimal += state == "optimal" && !v["inactive"].get<bool>();
            degraded += state == "degraded";
            failed += state == "failed" || state == "missing";
            if (v["operation"]["percent_complete"].is_number())
            {
                // Value, warning, critical, minimum and maximum; the two thresholds stay empty. A
                // resync gives "resync_c0_v322=42.50%;;;0;100". Controller and volume are part of
                // the label so that several operations stay distinct. It is written for every
                // known progress, even of a check that raises no finding.
                char value[48];
                snprintf(value, sizeof value, "%.2f%%;;;0;100", v["operation"]["percent_complete"].get<double>());
                progress.push_back(Perf(v["operation"]["kind"].get<std::string>() + "_c" +
                                            std::to_string(c["index"].get<unsigned>()) + "_v" +
                                            std::to_string(v["volume_id"].get<unsigned>()),
                                        value));
            }
            // The options apply here too, so a volume whose consistency check is allowed is listed
            // among the quiet ones.
            if (VolumeConditions(v, options).empty())
            {
                quiet.push_back("controller " + std::to_string(c["index"].get<unsigned>()) + " volume " +
                                std::to_string(v["volume_id"].get<unsigned>()) + ": " + state);
            }
        }
        for (const Json &d : c["physical_devices"])
        {
            // The RAID disks, members and hot spares: what the check
            // reads, whatever else the controller has.
            disks += d["role"] == "member" || d["role"] == "hot_spare";
            spares += d["role"] == "hot_spare";
            memberProblems += DeviceSeverity(d) != Severity::Ok;
        }
    }

    std::string text;
    if (findings.empty())
    {
        // Without findings each volume is optimal and active, since any other state yields a
        // condition; that is why one word can cover them all. Example: "1 controller, 2 volumes
        // optimal, 4 RAID disks, 1 hot spare".
        const size_t controllers = doc["controllers"].size();
        text = std::to_string(controllers) + (controllers == 1 ? " controller, " : " controllers, ") +
               (volumes == 0 ? std::string("no volumes")
                             : std::to_string(volumes) + (volumes == 1 ? " volume" : " volumes") + " optimal") +
               ", " + std::to_string(disks) + (disks == 1 ? " RAID disk" : " RAID disks") + ", " + std::to_string(spares) +
               (spares == 1 ? " hot spare" : " hot spares");
    }
    else
    {
        text = Summary(doc, findings, options);
    }

    // Monitoring systems read the text before the bar as the status and what follows it as
    // performance data, so the counters must come before the first line break.
    std::string line = std::string("KELDRU-REPORT ") + SeverityName(worst) + " - " + text + " |";
    line += " " + Perf("volumes", std::to_string(volumes) + ";;;0");
    line += " " + Perf("volumes_optimal", std::to_string(optimal) + ";;;0");
    line += " " + Perf("volumes_degraded", std::to_string(degraded) + ";;;0");
    line += " " + Perf("volumes_failed", std::to_string(failed) + ";;;0");
    line += " " + Perf("disks", std::to_string(disks) + ";;;0");
    line += " " + Perf("disks_with_problems", std::to_string(memberProblems) + ";;;0");
    line += " " + Perf("hot_spares", std::to_string(spares) + ";;;0");
    for (const std::string &p : progress)
    {
        line += " " + p;
    }
    // The long output: one problem a line (a lone problem is the summary
    // itself), and with -v every volume without one.
    if (findings.size() > 1 || (findings.size() == 1 && findings[0].text != text))
    {
        // A single degraded volume is printed here, as its summary "1 of 1 volume degraded" says
        // less than the finding, which names the controller and the volume.
        for (const Finding &f : findings)
        {
            line += "\n" + f.text;
        }
    }
    if (options.verbose)
    {
        for (const std::string &q : quiet)
        {
            line += "\n" + q;
        }
    }
    // The line has no closing line break; that is left to the caller.
    return { line, worst };
}

// Needs no document, since none exists when the time has run out, and carries no performance data.
// The severity still comes from the table. For 1 second it ends in "did not answer within 1
// second".
std::string TimeoutLine(unsigned seconds)
{
    return std::string("KELDRU-REPORT ") + SeverityName(Weigh("controller", kControllerTimeout)) + " - " +
           kControllerTimeout + ": the controller did not answer within " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

}  // namespace report
