// keldru-report's writers under arbitrary text: every text field a device,
// the firmware or the driver gives (a volume's name, the driver version,
// vendor, model, revision, serial, unit serial and GUID of every device)
// is set from the input through the document's own conversion, on a
// document of the default controller. The JSON written must be printable
// ASCII, laid out as the JSON library writes it, and parse back to the
// same text; each _hex sibling must hold the field's bytes, and the
// Prometheus exposition must be valid UTF-8 with only the format's escapes
// in its label values.
#include "Facts.h"
#include "Prometheus.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The raw strings are adjacent literals that the compiler joins into one text, and most breaks
// fall inside a token, so nothing may be added at a break. The entry point indexes the first
// controller and its first volume directly, so an edit must keep both, along with the
// physical_devices and members arrays it loops over.
const char kTemplate[] =
    R"({"format_version":1,"format_minor":3,"controllers":[{"index":0,"adapter_number":0,"node":"/dev/qev3c)"
    R"(tl","type":"QEV3008","pci":{"vendor_id":61927,"device_id":769,"revision":2,"subsystem_vendor_id":619)"
    R"(27,"subsystem_device_id":12416,"segment":0,"bus":1,"device":0,"function":0,"slot":3},"firmware_versi)"
    R"(on":"17.00.01.00","bios_version":"8.15.01.00","driver_version":"qev3 17.0.0.0","initiator_id":7,"max)"
    R"(_physical_devices":255,"concurrent_commands":1024,"raid":{"supported":true,"ir_firmware":true,"level)"
    R"(s":["RAID0","RAID1E","RAID1","RAID10"],"global_hot_spares":true,"limits":{"max_volumes":2,"max_globa)"
    R"(l_hot_spares":2,"max_physical_disks":14,"drives":{"RAID0":{"min":2,"max":10},"RAID1E":{"min":3,"max")"
    R"(:10},"RAID1":{"min":2,"max":2},"RAID10":{"min":4,"max":10}},"default_metadata_size_mb":512,"four_k_s)"
    R"(ectors":true}},"pi":{"supported":false,"mixing":false},"volumes":[{"volume_id":320,"name":"system",")"
    R"(wwid":"5f1e7b0000000140","raid_level":"RAID1","mpi_type":2,"size_bytes":999000000000,"size_mb":95272)"
    R"(0,"state":"optimal","inactive":false,"inactive_reason":null,"enabled":true,"quiesced":false,"boot":")"
    R"(primary","pi":null,"operation":{"kind":"none","total_blocks":null,"remaining_blocks":null,"percent_c)"
    R"(omplete":null},"members":[{"position":0,"physical_disk_number":0,"state":"optimal","offline_reason":)"
    R"(null,"incompatible_reason":null,"out_of_sync":false,"sas_address":"5f1e700000100000","serial":"TW000)"
    R"(0010000","enclosure":1,"slot":0},{"position":1,"physical_disk_number":1,"state":"optimal","offline_r)"
    R"(eason":null,"incompatible_reason":null,"out_of_sync":false,"sas_address":"5f1e700000100010","serial")"
    R"(:"TW0000010001","enclosure":1,"slot":1}]}],"hot_spares":[{"physical_disk_number":2,"pool":1,"sas_add)"
    R"(ress":"5f1e700000100060","enclosure":1,"slot":6}],"physical_devices":[{"role":"member","type":"disk")"
    R"(,"peripheral_type":0,"enclosure":1,"slot":0,"sas_address":"5f1e700000100000","size_bytes":1000204885)"
    R"(504,"size_mb":953869,"blocks":1953525167,"block_size":512,"state":"optimal","offline_reason":null,"v)"
    R"(endor":"TARNWELL","model":"TWH1000-SAS","revision":"H210","serial":"TW0000010000","unit_serial":"TW0)"
    R"(000010000","guid":"5f1e7d0000100000","protocol":"SAS","medium":"HDD","pi":null,"physical_disk_number)"
    R"(":0,"volume_id":320,"member_position":0},{"role":"member","type":"disk","peripheral_type":0,"enclosu)"
    R"(re":1,"slot":1,"sas_address":"5f1e700000100010","size_bytes":1000204885504,"size_mb":953869,"blocks")"
    R"(:1953525167,"block_size":512,"state":"optimal","offline_reason":null,"vendor":"TARNWELL","model":"TW)"
    R"(H1000-SAS","revision":"H210","serial":"TW0000010001","unit_serial":"TW0000010001","guid":"5f1e7d0000)"
    R"(100010","protocol":"SAS","medium":"HDD","pi":null,"physical_disk_number":1,"volume_id":320,"member_p)"
    R"(osition":1},{"role":"hot_spare","type":"disk","peripheral_type":0,"enclosure":1,"slot":6,"sas_addres)"
    R"(s":"5f1e700000100060","size_bytes":1000204885504,"size_mb":953869,"blocks":1953525167,"block_size":5)"
    R"(12,"state":"hot_spare","offline_reason":null,"vendor":"TARNWELL","model":"TWH1000-SAS","revision":"H)"
    R"(210","serial":"TW0000010006","unit_serial":"TW0000010006","guid":"5f1e7d0000100060","protocol":"SAS")"
    R"(,"medium":"HDD","pi":null,"physical_disk_number":2,"hot_spare_pool":1},{"role":"device","type":"encl)"
    R"(osure_services","peripheral_type":13,"enclosure":1,"slot":12,"sas_address":"5f1e7e000000013e","size_)"
    R"(bytes":null,"size_mb":null,"blocks":null,"block_size":null,"state":"standby","offline_reason":null,")"
    R"(vendor":"TARNWELL","model":"TW-ENCL-12","revision":"0100","serial":"TWE7E0000000100","unit_serial":")"
    R"(TWE7E0000000100","guid":null,"protocol":"SAS","medium":null,"pi":null},{"role":"device","type":"disk)"
    R"(","peripheral_type":0,"enclosure":1,"slot":2,"sas_address":"5f1e700000100020","size_bytes":200039893)"
    R"(3504,"size_mb":1907729,"blocks":3907029167,"block_size":512,"state":"ready","offline_reason":null,"v)"
    R"(endor":"TARNWELL","model":"TWH2000-SAS","revision":"H210","serial":"TW0000010002","unit_serial":"TW0)"
    R"(000010002","guid":"5f1e7d0000100020","protocol":"SAS","medium":"HDD","pi":null}],"enclosures":[{"enc)"
    R"(losure":1,"logical_id":"5f1e7e0000000100","slots":12,"start_slot":0,"primary_boot_slot":null,"altern)"
    R"(ate_boot_slot":null}],"event_log":{"entries":0}}],"errors":[],"complete":true,"generator":{"program")"
    R"(:"keldru-report","version":"17.0.0","options":[]}}
)";

using report::Json;

// The next field of the input: a length byte, then that many bytes.
struct Input
{
    // A cursor into the fuzzer's buffer, not a copy: Next moves data forward and lowers size by
    // the same amount, so the buffer must outlive this struct.
    const uint8_t *data;
    size_t size;

    // Every input is usable, because a short field is cut rather than refused. The bytes 03 41 42
    // give length 3 with two bytes left, so the field is "AB" and the cursor is at the end. A
    // length byte of 0 gives an empty field and uses up just that byte.
    std::string Next()
    {
        // Without this test data[0] would read past the end. Once the input is spent, the
        // remaining fields are all empty.
        if (size == 0)
        {
            return std::string();
        }
        size_t length = data[0];
        data++;
        size--;
        // The length byte is already taken off size here, so the comparison is against the field
        // bytes that are really left.
        if (length > size)
        {
            length = size;
        }
        // Built from pointer and length, so zero bytes inside the field are kept.
        std::string field(reinterpret_cast<const char *>(data), length);
        data += length;
        size -= length;
        return field;
    }
};

void Check(bool holds)
{
    if (!holds)
    {
        // A trap ends the process abnormally, which the fuzzer records as a crash. Unlike assert,
        // it does not depend on NDEBUG.
        __builtin_trap();
    }
}

void Put(Json &d, const std::string &key, const std::string &bytes, report::Padding padding)
{
    // The size is passed explicitly, so the conversion receives bytes after an embedded zero as
    // well.
    report::PutText(d, key, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), padding,
                    report::WhenEmpty::Null);
}

// Whether a text is valid UTF-8.
bool ValidUtf8(const std::string &text)
{
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the number of continuation bytes: 0x41 gives 0, 0xC3 gives
        // 1, 0xE2 gives 2 and 0xF0 gives 3. The value 4 marks a byte that cannot start a
        // character, such as a stray 0x80.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // A sequence must end inside the text, which keeps the reads below in range. In a 3-byte
        // text, a two-byte lead at index 2 gives 3 >= 3 and fails, while an ASCII byte there gives
        // 2 >= 4 and passes.
        if (extra == 4 || i + extra >= text.size() + (extra == 0 ? 1 : 0))
        {
            return false;
        }
        for (size_t k = 1; k <= extra; k++)
        {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// Every line of the exposition: a HELP, a TYPE, or a sample whose label
// values escape only backslash, double quote and line end.
void CheckExposition(const std::string &text)
{
    Check(ValidUtf8(text));
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        // The last line needs its line end too; text left over after the final one fails here.
        Check(end != std::string::npos);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 2, "# ") == 0)
        {
            continue;
        }
        // The metric name ends at the brace or, without labels, at the space. An empty line or an
        // empty name fails the check below.
        size_t i = line.find_first_of("{ ");
        Check(i != std::string::npos && i > 0);
        if (line[i] == '{')
        {
            i++;
            // Reading line[i] at i == line.size() is defined and yields a zero character, so an
            // unclosed label set leaves the loop through a failed check, not an overrun. For
            // m{a="x\"y"} 1 the value starts at 5, the backslash at 6 skips the quote at 7, the
            // value closes at 9 and the brace is at 10.
            while (line[i] != '}')
            {
                const size_t eq = line.find("=\"", i);
                Check(eq != std::string::npos);
                i = eq + 2;
                while (line[i] != '"')
                {
                    Check(i < line.size());
                    if (line[i] == '\\')
                    {
                        Check(line[i + 1] == '\\' || line[i + 1] == '"' || line[i + 1] == 'n');
                        // Steps over the escaped character together with the increment below, so
                        // an escaped quote does not end the value.
                        i++;
                    }
                    i++;
                }
                i++;
                if (line[i] == ',')
                {
                    i++;
                }
                Check(i < line.size());
            }
            i++;
        }
        // One space must follow the name or the closing brace, with at least one character after
        // it.
        Check(line[i] == ' ' && i + 1 < line.size());
    }
}

// The field's bytes up to the first zero, in hexadecimal.
std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (char ch : bytes)
    {
        // Text fields end at their first zero: the bytes 41 FF 00 42 give "41ff".
        if (ch == 0)
        {
            break;
        }
        // The cast comes before the shift because char may be signed, and a byte such as 0xFF
        // would then give a negative index.
        hex += digits[static_cast<unsigned char>(ch) >> 4];
        hex += digits[static_cast<unsigned char>(ch) & 0xF];
    }
    return hex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // Parsed once per process; each run changes its own copy, so no text carries over from one
    // input to the next.
    static const Json templ = Json::parse(kTemplate);
    Json doc = templ;
    Input in{ Data, Size };
    Json &c = doc["controllers"][0];
    // The order of the Next calls is the input format: driver version, volume name, six fields for
    // each of the five devices, then a serial for each of the two members, 34 in all. Reordering
    // them changes what saved inputs mean.
    const std::string driver = in.Next();
    Put(c, "driver_version", driver, report::Padding::AsIs);
    const std::string name = in.Next();
    Put(c["volumes"][0], "name", name, report::Padding::AsIs);
    // Iterates by reference so that the writes land in doc.
    for (Json &d : c["physical_devices"])
    {
        for (const char *key : { "vendor", "model", "revision", "serial", "unit_serial", "guid" })
        {
            Put(d, key, in.Next(), report::Padding::Trimmed);
        }
    }
    // A member's serial is a separate value from that of its physical device, so the two may
    // differ here.
    for (Json &m : c["volumes"][0]["members"])
    {
        Put(m, "serial", in.Next(), report::Padding::Trimmed);
    }

    const std::string text = report::DocumentText(doc);
    // The layout of the JSON library's own writer, DEL escaped too.
    std::string reference = doc.dump(2, ' ', true);
    for (size_t at = reference.find('\x7F'); at != std::string::npos; at = reference.find('\x7F', at))
    {
        // The replacement holds no DEL itself, so searching again from the same position moves on
        // and the loop ends.
        reference.replace(at, 1, "\\u007f");
    }
    Check(text == reference);
    for (unsigned char ch : text)
    {
        // The unsigned loop variable makes bytes from 0x80 up compare as large values, so they
        // fail the upper bound.
        Check(ch == '\n' || (ch >= 0x20 && ch < 0x7F));
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // turns into a trap.
    const Json back = Json::parse(text, nullptr, false);
    Check(!back.is_discarded());
    Check(back == doc);
    const Json &volume = back["controllers"][0]["volumes"][0];
    // The sibling is optional, and indexing a const document with a missing key is not allowed,
    // hence the test first. The expected value comes from the raw input, not from the converted
    // field.
    if (volume.contains("name_hex"))
    {
        Check(volume["name_hex"] == Hex(name));
    }
    const Json &controller = back["controllers"][0];
    if (controller.contains("driver_version_hex"))
    {
        Check(controller["driver_version_hex"] == Hex(driver));
    }

    // Takes the same document as the JSON writer, so both outputs are tested with the same texts.
    CheckExposition(report::PrometheusText(doc));
    return 0;
}
