/*
 * JSON text in the document's layout, written straight into one buffer:
 * two blanks of indentation a level, "key": value, and nothing but
 * printable ASCII (see DocumentText). The document's text is written with
 * it, and so is an entry written ahead of the document (an entry of a
 * large controller's inventory, which costs a few instructions a byte so).
 */
#ifndef KELDRU_REPORT_JSONTEXT_H
#define KELDRU_REPORT_JSONTEXT_H

#include "Facts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace report {

class JsonText
{
public:
    JsonText() = default;
    JsonText(const JsonText &) = delete;
    JsonText &operator=(const JsonText &) = delete;
    ~JsonText();

    void Clear()
    {
        used_ = 0;
    }
    const char *Data() const
    {
        return text_;
    }
    size_t Size() const
    {
        return used_;
    }

    // Bytes as they are.
    void Raw(const char *bytes, size_t count);
    // A line end and `indent` blanks.
    void Line(unsigned indent);
    // UTF-8 text in quotes, every character outside printable ASCII spelled
    // as an escape.
    void String(const char *text, size_t length);
    // Device bytes in quotes, each byte taken as the character of its own
    // value (U+0000 to U+00FF): the text String gives of what PutText
    // makes of them.
    void DeviceBytes(const uint8_t *bytes, size_t count);
    void Unsigned(uint64_t value);
    void Signed(int64_t value);
    // In quotes: the value's low `digits` hexadecimal digits, with leading
    // zeros; bytes in hexadecimal, two digits each.
    void HexNumber(uint64_t value, unsigned digits);
    void HexBytes(const uint8_t *bytes, size_t count);
    // The start of a field of an object whose fields stand at `indent`:
    // the comma that ends the field before unless this is the first, the
    // line, and "key": for a key of printable ASCII without quote or
    // backslash.
    void Key(const char *key, unsigned indent, bool first);
    // A whole value, its lines indented by `indent` blanks. An entry
    // written ahead stands in a document as a binary value holding its
    // text, whose subtype is the indentation it was written at: it is
    // placed here at `indent`.
    void Value(const Json &value, unsigned indent);

private:
    char *Room(size_t count);

    char *text_ = nullptr;
    size_t size_ = 0;
    size_t used_ = 0;
};

}  // namespace report

#endif
