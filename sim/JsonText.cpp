/*
 * Turns JSON text into a document in up to three passes. A parse with exceptions off settles
 * readable text. Text that fails is walked again by a SAX handler that keeps a stack of open
 * containers, so a number overflow can be reported by its field path. Other faults go to a third,
 * throwing parse, whose message becomes the error line.
 */
#include "JsonText.h"

#include <vector>

using nlohmann::json;

namespace qevsim {

namespace {

// Follows the parser through the text, keeping the path of the value it
// is at, and keeps the first fault it meets with that path.
class PathTracker : public nlohmann::json_sax<json>
{
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t &) override { return Value(); }
    bool string(string_t &) override { return Value(); }
    bool binary(binary_t &) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }

    bool key(string_t &name) override
    {
        if (!frames_.empty())
        {
            frames_.back().key = name;
        }
        return true;
    }

    // Returning false stops the parser at this fault. A number that overflows never reaches
    // Value(), so for [1, 1e999] the path is still that of the failing element, [1].
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) override
    {
        errorId_ = e.id;
        errorPath_ = Path();
        return false;
    }

    int ErrorId() const { return errorId_; }
    const std::string &ErrorPath() const { return errorPath_; }

private:
    struct Frame
    {
        bool array;
        size_t index;
        std::string key;
    };

    // Counts a finished value in the array around it, so index is the position of the element read
    // next. In an object the key already names the place.
    bool Value()
    {
        if (!frames_.empty() && frames_.back().array)
        {
            frames_.back().index++;
        }
        return true;
    }

    bool Open(bool array)
    {
        frames_.push_back(Frame{array, 0, std::string()});
        return true;
    }

    // The closed container is itself a value of the one around it, so it is counted after its own
    // frame is gone.
    bool Close()
    {
        frames_.pop_back();
        return Value();
    }

    // Joins the open frames from the outside in: key adapters, array index 0 and key disks give
    // adapters[0].disks. A fault outside any container gives an empty path.
    std::string Path() const
    {
        std::string path;
        for (const Frame &f : frames_)
        {
            if (f.array)
            {
                path += "[" + std::to_string(f.index) + "]";
            }
            else if (!f.key.empty())
            {
                path += (path.empty() ? "" : ".") + f.key;
            }
        }
        return path;
    }

    std::vector<Frame> frames_;
    int errorId_ = 0;
    std::string errorPath_;
};

// nlohmann's out_of_range 406: a number beyond what a double holds.
const int kNumberOverflow = 406;

}  // namespace

bool ParseJsonText(const std::string &text, json *doc, std::string *error)
{
    try
    {
        *doc = json::parse(text, nullptr, false);
    }
    catch (const json::exception &)
    {
        *doc = json(json::value_t::discarded);
    }
    if (!doc->is_discarded())
    {
        return true;
    }
    // Only a text that cannot be read is followed again, for the path.
    PathTracker tracker;
    try
    {
        json::sax_parse(text, &tracker);
    }
    catch (const json::exception &)
    {
    }
    if (tracker.ErrorId() == kNumberOverflow)
    {
        std::string path = tracker.ErrorPath();
        *error = (path.empty() ? std::string("the document") : path) + ": value out of range";
        return false;
    }
    // Parse again with exceptions for the parser's account of the fault.
    try
    {
        json again = json::parse(text);
    }
    catch (const json::exception &e)
    {
        std::string what = e.what();
        // The library's messages begin with a bracketed exception name and number, which is cut
        // off here.
        size_t bracket = what.find("] ");
        *error = "not valid JSON: " + (bracket == std::string::npos ? what : what.substr(bracket + 2));
        return false;
    }
    *error = "not valid JSON";
    return false;
}

}  // namespace qevsim
