/*
 * keldru-report's facts: one JSON document of every adapter's
 * configuration, volumes, devices, hot spares, enclosures and event count,
 * read through the controller library with the requests DISPLAY and
 * STATUS send for reading, and Log page 0's.
 *
 * The document's layout is keldru-report.schema.json beside this file;
 * the check and the Prometheus text are made from the document alone.
 */
#ifndef KELDRU_REPORT_FACTS_H
#define KELDRU_REPORT_FACTS_H

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace report {

using Json = nlohmann::ordered_json;

// The version of the document's layout; a field is never renamed or given
// another meaning within one version.
constexpr int kFormatVersion = 1;
// Grows with every field added within the format version: 1 added the
// <field>_hex siblings of text fields, format_minor and generator; 2 the
// document's complete and each error's essential; 3 an error's node and
// system_error.
constexpr int kFormatMinor = 3;

// What a run reads. The full reading is the whole inventory. The RAID
// reading, for --check and --prometheus, reads what they report at a cost
// that does not grow with the bare disks: the controllers, the volumes,
// and each member's and hot spare's RAID pages and location. Its document
// has the same form, without bare devices, enclosures and event log, and
// without a member's or hot spare's type, size, unit serial, identifier,
// protocol, medium and PI, which only the disk itself tells; its BIOS
// version, which the adapter's flash holds, is null.
enum class Reading
{
    Full,
    Raid
};

// The discovery flags keldru-report gives the library: keldru's own
// (adapters of the SAS3 family), the RAID physical-disk walk read once per
// adapter instead of once per device, and for the RAID reading the
// library's RAID-only discovery.
uint32_t DiscoveryFlags(Reading reading);

// Every name the document may give a volume's state, a member's or hot
// spare's state, a member's offline reason, and a bare device's state.
extern const std::vector<std::string> kVolumeStateNames;
extern const std::vector<std::string> kPhysDiskStateNames;
extern const std::vector<std::string> kOfflineReasonNames;
extern const std::vector<std::string> kDeviceStateNames;

// How a text field of device bytes is taken.
enum class Padding
{
    Trimmed,   // the blanks that pad the field are not part of it
    AsIs       // every byte up to the first zero is
};

enum class WhenEmpty
{
    EmptyText,
    Null
};

// Sets d[key] to the text of a field of device, firmware or driver bytes,
// up to its first zero byte: printable ASCII (0x20 to 0x7E) stands as it
// is, every other byte becomes the character of its own value (U+0000 to
// U+00FF), which DocumentText spells as an escape. Whenever a byte lies
// outside printable ASCII, d[key + "_hex"] holds the field's bytes in
// hexadecimal, so that nothing of them is lost.
void PutText(Json &d, const std::string &key, const uint8_t *bytes, size_t count, Padding padding,
             WhenEmpty whenEmpty);

// The document as keldru-report prints it: printable ASCII whatever it
// holds, every other character spelled as an escape.
std::string DocumentText(const Json &doc);

// How the bare devices' entries stand in the document: as objects, which
// the check and the exposition read; or written ahead as their text, for
// the document printed whole, each a binary value that only DocumentText
// reads. The text is the one DocumentText gives of the object.
enum class DeviceEntries
{
    Objects,
    Written
};

// Discovers the adapters and returns the document: every adapter, or only
// the one at index `controller` when it is not negative. What could not
// be read is listed in the document's "errors".
Json CollectFacts(int controller, Reading reading = Reading::Full, DeviceEntries entries = DeviceEntries::Objects);

}  // namespace report

#endif
