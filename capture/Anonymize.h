// The identifiers of a controller's answers replaced by substitutes, on
// their way to the program (keldru-capture with a key): serial numbers,
// SAS addresses, WWIDs, device and enclosure identifiers, volume names.
// A substitute comes from the original and a key alone (HMAC-SHA256), so
// that every process given the key makes the same substitute of the same
// original, whichever answer carries it; it keeps the original's width and
// the class of each character, and an identifier's form (its NAA type and
// company ID). capture/README.md lists what is replaced, and where.
#ifndef KELDRU_CAPTURE_ANONYMIZE_H
#define KELDRU_CAPTURE_ANONYMIZE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace anonymize {

class Substitutes
{
public:
    explicit Substitutes(std::vector<uint8_t> key) : key_(std::move(key)) {}

    // A text of the same bytes, each decimal digit replaced by a digit,
    // each letter a to f by one of a to f, each other letter by one of g to
    // z (in its case), every other byte kept; never the original itself
    // when it has a letter or a digit.
    std::string Text(const std::string &original);
    // A 64-bit identifier: 0 and all ones stay; otherwise the NAA type and
    // the company ID it holds stay (NAA 5 and 6: the top 28 bits; NAA 2:
    // the type and bits 24-47; NAA 3: the type; any other form, an EUI-64:
    // the top 24 bits) and the rest is replaced.
    uint64_t Id64(uint64_t original);
    // The low half of a 16-byte NAA 6 identifier, given its whole.
    uint64_t Extension(uint64_t high, uint64_t low);

    // Every substitution made, original -> substitute: texts as they are,
    // identifiers as 16 hexadecimal digits.
    const std::map<std::string, std::string> &Made() const { return made_; }

private:
    std::array<uint8_t, 32> Mac(const std::string &what, unsigned round) const;

    std::vector<uint8_t> key_;
    std::map<std::string, std::string> made_;
};

// A field of text in an answer: its significant bytes (between padding of
// blanks and zero bytes on either side) replaced in place.
void Field(Substitutes &s, uint8_t *bytes, size_t size);

// The data of one MPI request's answer rewritten in place, as the request
// (its message) says what the data is.
void AnswerData(Substitutes &s, const std::vector<uint8_t> &message, uint8_t *data, size_t size);

// The environment variable that hands a key to the recording library.
constexpr char kKeyVariable[] = "KELDRU_CAPTURE_KEY";

// A key of hexadecimal digits (an even number, at least 32); false when the
// text is not one.
bool ParseKey(const std::string &text, std::vector<uint8_t> *key);

// The key of a key file, its first line, checked; false, with *error one
// line naming the file, when it cannot be read or is not a key.
bool ReadKeyFile(const std::string &path, std::string *key, std::string *error);

// A new key of 32 random bytes; false, with *error, when the system has
// none to give.
bool RandomKey(std::string *key, std::string *error);

}  // namespace anonymize

#endif
