/*
 * The document as keldru-report prints it: two blanks of indentation a
 * level, "key": value, and nothing but printable ASCII. Every other
 * character is spelled as an escape: the short escapes of quote,
 * backslash, backspace, form feed, line feed, carriage return and tab,
 * \u00xx for the other control characters and DEL, \uxxxx (a surrogate
 * pair above U+FFFF) for the rest; a byte that does not belong to a UTF-8
 * sequence stands as U+FFFD.
 */
#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

namespace report {

namespace {

const char kHexDigits[] = "0123456789abcdef";

// The bytes that stand in a string as they are: printable ASCII but the
// quote and the backslash.
struct PlainBytes
{
    bool plain[256];

    constexpr PlainBytes() : plain()
    {
        for (int b = 0x20; b < 0x7F; b++)
        {
            plain[b] = b != '"' && b != '\\';
        }
    }
};
constexpr PlainBytes kPlain;

char *PutUnicodeEscape(char *at, uint32_t unit)
{
    at[0] = '\\';
    at[1] = 'u';
    at[2] = kHexDigits[(unit >> 12) & 0xF];
    at[3] = kHexDigits[(unit >> 8) & 0xF];
    at[4] = kHexDigits[(unit >> 4) & 0xF];
    at[5] = kHexDigits[unit & 0xF];
    return at + 6;
}

// The escape of a character below U+0080 that does not stand as it is.
char *PutAsciiEscape(char *at, uint8_t b)
{
    char second;
    switch (b)
    {
    case '"':  second = '"'; break;
    case '\\': second = '\\'; break;
    case '\b': second = 'b'; break;
    case '\f': second = 'f'; break;
    case '\n': second = 'n'; break;
    case '\r': second = 'r'; break;
    case '\t': second = 't'; break;
    default:   return PutUnicodeEscape(at, b);
    }
    at[0] = '\\';
    at[1] = second;
    return at + 2;
}

// The code point of the UTF-8 sequence at text[0], and its length; 0 when
// the bytes there are no well-formed sequence.
size_t DecodeUtf8(const char *text, size_t left, uint32_t *codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    size_t length;
    uint32_t value;
    uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    }
    else
    {
        return 0;
    }
    if (left < length)
    {
        return 0;
    }
    for (size_t i = 1; i < length; i++)
    {
        const uint8_t next = byte(i);
        if ((next & 0xC0) != 0x80)
        {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    {
        return 0;
    }
    *codePoint = value;
    return length;
}

}  // namespace

JsonText::~JsonText()
{
    free(text_);
}

// Room for `count` more bytes. The buffer grows without being cleared
// first; where it cannot grow, the allocation fails as every other one
// does.
char *JsonText::Room(size_t count)
{
    if (size_ - used_ < count)
    {
        const size_t grown = std::max(std::max<size_t>(2 * size_, 4096), used_ + count);
        char *const larger = static_cast<char *>(realloc(text_, grown));
        if (larger == nullptr)
        {
            throw std::bad_alloc();
        }
        text_ = larger;
        size_ = grown;
    }
    return text_ + used_;
}

void JsonText::Raw(const char *bytes, size_t count)
{
    memcpy(Room(count), bytes, count);
    used_ += count;
}

void JsonText::Line(unsigned indent)
{
    char *const start = Room(1 + indent);
    start[0] = '\n';
    for (unsigned i = 1; i <= indent; i++)
    {
        start[i] = ' ';
    }
    used_ += 1 + indent;
}

// No byte takes more than six of the text: a four-byte sequence becomes
// two escapes of six.
void JsonText::String(const char *text, size_t length)
{
    char *const start = Room(2 + 6 * length);
    char *at = start;
    *at++ = '"';
    for (size_t i = 0; i < length; i++)
    {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (kPlain.plain[b])
        {
            *at++ = static_cast<char>(b);
            continue;
        }
        if (b < 0x80)
        {
            at = PutAsciiEscape(at, b);
            continue;
        }
        uint32_t codePoint = 0;
        const size_t sequence = DecodeUtf8(text + i, length - i, &codePoint);
        if (sequence == 0)
        {
            at = PutUnicodeEscape(at, 0xFFFD);
            continue;
        }
        if (codePoint > 0xFFFF)
        {
            codePoint -= 0x10000;
            at = PutUnicodeEscape(at, 0xD800 + (codePoint >> 10));
            at = PutUnicodeEscape(at, 0xDC00 + (codePoint & 0x3FF));
        }
        else
        {
            at = PutUnicodeEscape(at, codePoint);
        }
        i += sequence - 1;
    }
    *at++ = '"';
    used_ += static_cast<size_t>(at - start);
}

void JsonText::DeviceBytes(const uint8_t *bytes, size_t count)
{
    char *const start = Room(2 + 6 * count);
    char *at = start;
    *at++ = '"';
    for (size_t i = 0; i < count; i++)
    {
        const uint8_t b = bytes[i];
        if (kPlain.plain[b])
        {
            *at++ = static_cast<char>(b);
        }
        else if (b < 0x80)
        {
            at = PutAsciiEscape(at, b);
        }
        else
        {
            at = PutUnicodeEscape(at, b);
        }
    }
    *at++ = '"';
    used_ += static_cast<size_t>(at - start);
}

void JsonText::Unsigned(uint64_t value)
{
    char *const start = Room(24);
    const std::to_chars_result end = std::to_chars(start, start + 24, value);
    used_ += static_cast<size_t>(end.ptr - start);
}

void JsonText::Signed(int64_t value)
{
    char *const start = Room(24);
    const std::to_chars_result end = std::to_chars(start, start + 24, value);
    used_ += static_cast<size_t>(end.ptr - start);
}

void JsonText::HexNumber(uint64_t value, unsigned digits)
{
    char *const start = Room(2 + digits);
    start[0] = '"';
    for (unsigned i = digits; i > 0; i--, value >>= 4)
    {
        start[i] = kHexDigits[value & 0xF];
    }
    start[digits + 1] = '"';
    used_ += 2 + digits;
}

void JsonText::HexBytes(const uint8_t *bytes, size_t count)
{
    char *const start = Room(2 + 2 * count);
    char *at = start;
    *at++ = '"';
    for (size_t i = 0; i < count; i++)
    {
        *at++ = kHexDigits[bytes[i] >> 4];
        *at++ = kHexDigits[bytes[i] & 0xF];
    }
    *at++ = '"';
    used_ += static_cast<size_t>(at - start);
}

void JsonText::Key(const char *key, unsigned indent, bool first)
{
    const size_t length = strlen(key);
    char *const start = Room(length + indent + 6);
    char *at = start;
    if (!first)
    {
        *at++ = ',';
    }
    *at++ = '\n';
    for (unsigned i = 0; i < indent; i++)
    {
        *at++ = ' ';
    }
    *at++ = '"';
    memcpy(at, key, length);
    at += length;
    *at++ = '"';
    *at++ = ':';
    *at++ = ' ';
    used_ += static_cast<size_t>(at - start);
}

void JsonText::Value(const Json &value, unsigned indent)
{
    switch (value.type())
    {
    case Json::value_t::object:
    {
        const Json::object_t &object = value.get_ref<const Json::object_t &>();
        if (object.empty())
        {
            Raw("{}", 2);
            return;
        }
        Raw("{", 1);
        bool first = true;
        for (const auto &field : object)
        {
            if (!first)
            {
                Raw(",", 1);
            }
            first = false;
            Line(indent + 2);
            String(field.first.data(), field.first.size());
            Raw(": ", 2);
            Value(field.second, indent + 2);
        }
        Line(indent);
        Raw("}", 1);
        return;
    }
    case Json::value_t::array:
    {
        const Json::array_t &array = value.get_ref<const Json::array_t &>();
        if (array.empty())
        {
            Raw("[]", 2);
            return;
        }
        Raw("[", 1);
        bool first = true;
        for (const Json &element : array)
        {
            if (!first)
            {
                Raw(",", 1);
            }
            first = false;
            Line(indent + 2);
            Value(element, indent + 2);
        }
        Line(indent);
        Raw("]", 1);
        return;
    }
    case Json::value_t::string:
    {
        const std::string &text = value.get_ref<const std::string &>();
        String(text.data(), text.size());
        return;
    }
    case Json::value_t::boolean:
        if (value.get<bool>())
        {
            Raw("true", 4);
        }
        else
        {
            Raw("false", 5);
        }
        return;
    case Json::value_t::number_unsigned:
        Unsigned(value.get<Json::number_unsigned_t>());
        return;
    case Json::value_t::number_integer:
        Signed(value.get<Json::number_integer_t>());
        return;
    case Json::value_t::number_float:
    {
        // Only a volume's progress is a fraction: the JSON writer's own
        // shortest form that reads back as the same number.
        const std::string number = value.dump();
        Raw(number.data(), number.size());
        return;
    }
    case Json::value_t::binary:
    {
        // An entry written ahead, at the indentation of its subtype.
        const Json::binary_t &entry = value.get_binary();
        const char *const text = reinterpret_cast<const char *>(entry.data());
        if (entry.has_subtype() && entry.subtype() == indent)
        {
            Raw(text, entry.size());
            return;
        }
        const unsigned written = entry.has_subtype() ? static_cast<unsigned>(entry.subtype()) : 0;
        size_t from = 0;
        for (size_t at = 0; at < entry.size(); at++)
        {
            if (text[at] == '\n')
            {
                // The line's own blanks beyond those it was written with.
                Raw(text + from, at - from);
                Line(indent);
                from = std::min(at + 1 + written, entry.size());
            }
        }
        Raw(text + from, entry.size() - from);
        return;
    }
    default:
        Raw("null", 4);
        return;
    }
}

std::string DocumentText(const Json &doc)
{
    JsonText text;
    text.Value(doc, 0);
    return std::string(text.Data(), text.Size());
}

}  // namespace report
