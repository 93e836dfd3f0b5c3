// The document's text: the JSON writer's own layout (two blanks a level,
// "key": value), in printable ASCII whatever the document's strings hold.
#include "Facts.h"
#include "JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using report::DocumentText;
using report::Json;

// The layout of the JSON writer of nlohmann-json with ASCII output, DEL
// spelled as an escape too: what the document's text has always been.
std::string WriterText(const Json &doc)
{
    std::string text = doc.dump(2, ' ', true);
    for (size_t at = text.find('\x7F'); at != std::string::npos; at = text.find('\x7F', at))
    {
        text.replace(at, 1, "\\u007f");
    }
    return text;
}

Json Sample()
{
    Json doc = Json::object();
    doc["format_version"] = 1;
    doc["empty_object"] = Json::object();
    doc["empty_array"] = Json::array();
    doc["nothing"] = Json();
    doc["yes"] = true;
    doc["no"] = false;
    doc["negative"] = -12;
    doc["largest"] = 18446744073709551615ull;
    doc["smallest"] = -9223372036854775807ll - 1;
    doc["fractions"] = Json::array({ 0.0, 12.5, 100.0, 0.01, 33.33, 99.99, 1e-7, 1e20 });
    Json device = Json::object();
    device["role"] = "member";
    device["serial"] = "TW0000010000";
    device["nested"] = Json::array({ Json::array(), Json::object({ { "a", Json::array({ 1, 2 }) } }) });
    doc["controllers"] = Json::array({ Json::object({ { "index", 0 }, { "physical_devices", Json::array({ device }) } }) });
    return doc;
}

TEST(DocumentText, LaysOutADocumentAsTheJsonWriterDoes)
{
    const Json doc = Sample();
    EXPECT_EQ(DocumentText(doc), WriterText(doc));
    EXPECT_EQ(DocumentText(Json::object()), "{}");
    EXPECT_EQ(DocumentText(Json::array()), "[]");
}

TEST(DocumentText, SpellsEveryCharacterOutsidePrintableAsciiAsAnEscape)
{
    struct Case
    {
        const char *what;
        std::string text;
        const char *expected;
    };
    const Case cases[] = {
        { "plain", "TW0000010000", "\"TW0000010000\"" },
        { "quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"" },
        { "short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"" },
        { "other control characters", std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\"" },
        { "DEL", "\x7f", "\"\\u007f\"" },
        { "a byte above 0x7F as its own character", "\xc3\xa9\xc2\x80\xc3\xbf", "\"\\u00e9\\u0080\\u00ff\"" },
        { "three bytes of UTF-8", "\xe2\x82\xac", "\"\\u20ac\"" },
        { "four bytes of UTF-8: a surrogate pair", "\xf0\x9f\x92\xbe", "\"\\ud83d\\udcbe\"" },
    };
    for (const Case &c : cases)
    {
        const Json doc = Json::object({ { "serial", c.text } });
        EXPECT_EQ(DocumentText(doc), std::string("{\n  \"serial\": ") + c.expected + "\n}") << c.what;
        EXPECT_EQ(DocumentText(doc), WriterText(doc)) << c.what;
        EXPECT_EQ(Json::parse(DocumentText(doc)), doc) << c.what;
    }
}

// Where the JSON writer would stop with an exception, the text stands
// for what it cannot spell with the replacement character.
TEST(DocumentText, WritesBytesThatAreNoUtf8AsTheReplacementCharacter)
{
    const struct
    {
        const char *what;
        std::string text;
        const char *expected;
    } cases[] = {
        { "a lone continuation byte", "a\x80z", "\"a\\ufffdz\"" },
        { "a sequence cut short", "a\xc3", "\"a\\ufffd\"" },
        { "an overlong form", "\xc0\xaf", "\"\\ufffd\\ufffd\"" },
        { "a surrogate in UTF-8", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\"" },
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(DocumentText(Json(c.text)), c.expected) << c.what;
    }
}

// An entry written ahead stands in the document where its object would:
// written for its place, or for another one and moved there.
TEST(DocumentText, AnEntryWrittenAheadStandsAsItsObject)
{
    Json entry = Json::object();
    entry["role"] = "device";
    entry["pi"] = Json::object({ { "supported", true }, { "enabled", false } });
    entry["levels"] = Json::array({ "RAID0", "RAID1" });
    Json expected = Json::object();
    expected["controllers"] = Json::array({ Json::object({ { "physical_devices", Json::array({ entry }) } }) });
    // The entry stands at indentation 8.
    for (unsigned writtenAt : { 8u, 0u, 2u, 12u })
    {
        report::JsonText text;
        text.Value(entry, writtenAt);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text.Data());
        Json doc = Json::object();
        doc["controllers"] = Json::array({ Json::object(
            { { "physical_devices",
                Json::array({ Json::binary(Json::binary_t::container_type(bytes, bytes + text.Size()), writtenAt) }) } }) });
        EXPECT_EQ(DocumentText(doc), DocumentText(expected)) << "written at " << writtenAt;
    }
}

}  // namespace
