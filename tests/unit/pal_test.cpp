// Platform services: number parsing, answer lines, comparisons, bounded
// line buffers, output files, diagnostics and memory.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "mytypes.h"
#include "pal.h"
#include "palmpi.h"
#include "palutil.h"

namespace {

// A file in the test's temporary directory, removed at the end.
class TempFile {
public:
    // mkstemp overwrites the trailing X characters in place, so it needs a writable,
    // null-terminated buffer. The descriptor is closed at once because the other methods reopen
    // the file by its path.
    TempFile() {
        std::string pattern = testing::TempDir() + "keldru_pal_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
        path_ = name.data();
    }
    ~TempFile() { unlink(path_.c_str()); }

    const std::string &Path() const { return path_; }

    // ASSERT_NE returns from the function on failure, which compiles only where the return type is
    // void.
    void Write(const std::string &content) const {
        FILE *f = fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }

    // A file that cannot be opened reads as empty text. The byte count goes to append, so embedded
    // null bytes are kept.
    std::string Read() const {
        std::string content;
        FILE *f = fopen(path_.c_str(), "rb");
        if (f == nullptr) return content;
        char chunk[512];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, got);
        fclose(f);
        return content;
    }

private:
    std::string path_;
};

// Leaves standard input at end of input between tests.
void ResetStdin() { ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr); }

// Standard input read from a prepared text for the life of the object.
class StdinFeed {
public:
    explicit StdinFeed(const std::string &content) {
        file_.Write(content);
        EXPECT_NE(freopen(file_.Path().c_str(), "r", stdin), nullptr);
    }
    // This body runs before file_ is destroyed, so standard input has left the temporary file by
    // the time that file is unlinked.
    ~StdinFeed() { ResetStdin(); }

private:
    TempFile file_;
};

// Standard output diverted into a file for the life of the object.
class StdoutCapture {
public:
    // The diversion works on the descriptor, so it also catches text printed through the existing
    // stdout stream. Text buffered earlier is flushed first, or it would end up in the capture
    // file.
    StdoutCapture() {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int fd = open(file_.Path().c_str(), O_WRONLY | O_TRUNC);
        EXPECT_GE(fd, 0);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    // The flush has to come before dup2; otherwise captured text still in the stream buffer would
    // go to the real standard output.
    ~StdoutCapture() {
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

    // What has reached the file so far, without flushing the stream.
    std::string Delivered() const { return file_.Read(); }

    // Everything printed so far.
    std::string Text() const {
        fflush(stdout);
        return file_.Read();
    }

private:
    TempFile file_;
    int saved_ = -1;
};

// Sets the diagnostic level for one test and restores it afterwards.
class DebugLevel {
public:
    // The initializer list saves the old level before the body overwrites it.
    explicit DebugLevel(U32 level) : saved_(gDebugLevel) { gDebugLevel = level; }
    ~DebugLevel() { gDebugLevel = saved_; }

private:
    U32 saved_;
};

// ---------------------------------------------------------------------
// Number parsing

struct NumberCase {
    const char *text;
    BOOLEAN accepted;
    // Checked for rejected texts too: "12a" is refused but still yields 12, the number read up to
    // the bad character.
    U32 value;
};

// Found by the test library through argument-dependent lookup; failures then show the quoted text
// instead of the raw bytes of the struct.
void PrintTo(const NumberCase &c, std::ostream *os) { *os << testing::PrintToString(c.text); }

// The prefix selects the base, so "017" is 8 + 7 = 15, and "08" stops after its zero because 8 is
// no octal digit. A minus sign negates modulo 2^32: "-1" gives 4294967295 and "-4294967295" gives
// 1. A magnitude above 4294967295 gives 4294967295 whatever the sign.
const NumberCase kNumberCases[] = {
    {"12", TRUE, 12},
    {"0", TRUE, 0},
    {"0x1F", TRUE, 31},
    {"0X1f", TRUE, 31},
    {"0x10", TRUE, 16},
    {"017", TRUE, 15},
    {"010", TRUE, 8},
    {" 7", TRUE, 7},
    {"\t 7", TRUE, 7},
    {"+5", TRUE, 5},
    {"-1", TRUE, 4294967295u},
    {"-0x10", TRUE, 4294967280u},
    {"-4294967295", TRUE, 1},
    {"4294967295", TRUE, 4294967295u},
    {"0xFFFFFFFF", TRUE, 4294967295u},
    {"4294967296", TRUE, 4294967295u},
    {"99999999999", TRUE, 4294967295u},
    {"0x100000000", TRUE, 4294967295u},
    {"-4294967296", TRUE, 4294967295u},
    {"", FALSE, 0},
    {" ", FALSE, 0},
    {"+", FALSE, 0},
    {"-", FALSE, 0},
    {"+-1", FALSE, 0},
    {"12a", FALSE, 12},
    {"0x", FALSE, 0},
    {"0xg", FALSE, 0},
    {"08", FALSE, 0},
    {"09", FALSE, 0},
    {"1:2", FALSE, 1},
    {"5 ", FALSE, 5},
    {"1e3", FALSE, 1},
    {"abc", FALSE, 0},
    {"99999999999x", FALSE, 4294967295u},
};

class NumberParsing : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberParsing, AcceptsWholeNumbersOnlyWithThirtyTwoBitResults) {
    const NumberCase &c = GetParam();
    // A nonzero start value proves that the parser stores a result even on failure: "abc" must
    // turn it into 0.
    U32 value = 0xDEADBEEF;

    EXPECT_EQ(PalStrtoU32(c.text, &value), c.accepted);
    EXPECT_EQ(value, c.value);

    // Where unsigned long is 32 bits wide (the product platform), the
    // standard conversion is the reference for both result and extent.
    if (sizeof(unsigned long) == 4) {
        char *end = nullptr;
        unsigned long reference = strtoul(c.text, &end, 0);
        EXPECT_EQ(value, static_cast<U32>(reference));
        // The second condition is needed for the empty string, where strtoul leaves end on the
        // terminator although it converted nothing.
        EXPECT_EQ(c.accepted, (*end == '\0' && c.text[0] != '\0') ? TRUE : FALSE);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberParsing, testing::ValuesIn(kNumberCases));

// Levels 3 and 2 lie on either side of the threshold. The message gives the whole text, what
// stopped the conversion, and the value reached. At level 2 a rejected and an accepted text must
// both stay silent.
TEST(NumberParsingDiagnostic, RejectionIsReportedAtLevelThreeOnly) {
    U32 value = 0;
    {
        DebugLevel level(3);
        StdoutCapture out;
        EXPECT_FALSE(PalStrtoU32("12a", &value));
        EXPECT_EQ(out.Text(), "The string is 12a a and 12\n");
    }
    {
        DebugLevel level(2);
        StdoutCapture out;
        EXPECT_FALSE(PalStrtoU32("12a", &value));
        EXPECT_TRUE(PalStrtoU32("12", &value));
        EXPECT_EQ(out.Text(), "");
    }
}

// ---------------------------------------------------------------------
// Answer lines

constexpr U32 kAnswerSize = 80;

struct LineCase {
    const char *name;
    std::string input;
    std::vector<std::string> answers;  // successive answers, then the empty one at end of input
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << testing::PrintToString(c.input); }

// An 80-byte answer holds 79 characters and a terminator, so the a's fill one answer and the b's
// are what spills over. It must be defined before kLineCases, which copies it during
// initialization.
const std::string k100 = std::string(79, 'a') + std::string(21, 'b');

// In the last row the 79 characters fill the answer before the newline is read. That newline stays
// in the stream and produces an empty answer ahead of "yes".
const LineCase kLineCases[] = {
    {"Plain", "yes\n", {"yes", ""}},
    {"CarriageReturnStays", "yes\r\n", {"yes\r", ""}},
    {"BlanksStay", "  YES \n", {"  YES ", ""}},
    {"EmptyLine", "\nNO\n", {"", "NO", ""}},
    {"EndOfInputAtOnce", "", {"", ""}},
    {"LastLineWithoutNewline", "YES\nno", {"YES", "no", ""}},
    {"LongLineSpillsIntoNextAnswer", k100 + "\nNO\n",
     {std::string(79, 'a'), std::string(21, 'b'), "NO", ""}},
    {"FullAnswerLeavesItsNewline", std::string(79, 'c') + "\nyes\n",
     {std::string(79, 'c'), "", "yes", ""}},
};

class AnswerLines : public testing::TestWithParam<LineCase> {};

TEST_P(AnswerLines, ReadOneBoundedLineAndClearTheRest) {
    const LineCase &c = GetParam();
    StdinFeed feed(c.input);

    // One feed serves all the calls of a case, so what one read leaves behind is the input of the
    // next.
    for (const std::string &expected : c.answers) {
        CHAR answer[kAnswerSize];
        memset(answer, 'X', sizeof answer);  // a stale earlier answer

        EXPECT_EQ(PalGetInputString(answer, kAnswerSize), answer);

        // The explicit length takes in the bytes after the terminator. For "yes" the remaining 77
        // bytes must all be zero, with no X left.
        std::string whole(answer, sizeof answer);
        std::string wanted = expected + std::string(kAnswerSize - expected.size(), '\0');
        EXPECT_EQ(whole, wanted);
    }
}

// The test library accepts only letters, digits and underscores in test names, so the names come
// from the table and not from the input text.
INSTANTIATE_TEST_SUITE_P(Inputs, AnswerLines, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase> &info) {
                             return std::string(info.param.name);
                         });

// Opening standard input for writing makes a read fail with an error, a different path from plain
// end of input.
TEST(AnswerLineErrors, ReadErrorGivesTheEmptyAnswer) {
    TempFile notReadable;
    ASSERT_NE(freopen(notReadable.Path().c_str(), "w", stdin), nullptr);

    CHAR answer[kAnswerSize];
    // The buffer starts with a consenting answer, so a failed read that left it untouched would be
    // noticed.
    PalStrcpy(answer, "YES");
    EXPECT_EQ(PalGetInputString(answer, kAnswerSize), answer);
    EXPECT_EQ(std::string(answer), "");

    // No StdinFeed exists here to restore the stream, so it is done by hand before the temporary
    // file is removed.
    ResetStdin();
}

TEST(AnswerLineErrors, QuestionReachesTheTerminalBeforeTheRead) {
    StdinFeed feed("YES\n");
    StdoutCapture out;
    CHAR answer[kAnswerSize];

    PalPrintToConsole("Are you sure you want to continue? (YES/NO)? ");
    PalGetInputString(answer, kAnswerSize);

    // Delivered is used because Text flushes the stream itself and would hide a question still
    // waiting in the buffer.
    EXPECT_EQ(out.Delivered(), "Are you sure you want to continue? (YES/NO)? ");
    EXPECT_EQ(std::string(answer), "YES");
}

// Both input functions must draw on the same buffered stream: after 'a' is taken, the line read
// finds "b". At end of input the key is '\0'.
TEST(AnyKey, ReturnsOneCharacterAndLeavesTheRest) {
    StdinFeed feed("ab\n");
    CHAR answer[kAnswerSize];

    EXPECT_EQ(PalGetAnyKey(), 'a');
    EXPECT_EQ(std::string(PalGetInputString(answer, kAnswerSize)), "b");
    EXPECT_EQ(PalGetAnyKey(), '\0');
}

// ---------------------------------------------------------------------
// Strings and characters

struct CompareCase {
    const char *first;
    const char *second;
    BOOLEAN equalIgnoringCase;
    BOOLEAN equalExactly;
};

void PrintTo(const CompareCase &c, std::ostream *os) {
    *os << testing::PrintToString(c.first) << " vs " << testing::PrintToString(c.second);
}

const CompareCase kCompareCases[] = {
    {"DISPLAY", "display", TRUE, FALSE},
    {"noprompt", "NoPrOmPt", TRUE, FALSE},
    {"YES", "YES", TRUE, TRUE},
    {"YES", "yes ", FALSE, FALSE},
    {"yes\r", "yes", FALSE, FALSE},
    {"", "", TRUE, TRUE},
    {"a", "", FALSE, FALSE},
    {"", "a", FALSE, FALSE},
    {"abc", "abd", FALSE, FALSE},
    // Only ASCII letters fold: these pairs differ by the case bit alone.
    {"[", "{", FALSE, FALSE},
    {"@", "`", FALSE, FALSE},
    {"\xC9", "\xE9", FALSE, FALSE},
};

class Comparisons : public testing::TestWithParam<CompareCase> {};

// Both functions return TRUE for equality, the reverse of the standard strcmp, whose result is
// zero for equal strings.
TEST_P(Comparisons, ReturnTrueWhenEqual) {
    const CompareCase &c = GetParam();
    EXPECT_EQ(PalStricmp(c.first, c.second), c.equalIgnoringCase);
    // The swapped call checks that a string ending early is handled on either side.
    EXPECT_EQ(PalStricmp(c.second, c.first), c.equalIgnoringCase);
    EXPECT_EQ(PalStrcmp(c.first, c.second), c.equalExactly);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Comparisons, testing::ValuesIn(kCompareCases));

// Covers every byte value. Where CHAR is signed, codes from 128 up become negative; they must
// still count as neither letter nor digit and pass through PalTolower unchanged. An upper-case
// letter moves up by 32, as 'A' (65) to 'a' (97).
TEST(Characters, ClassifyAndFoldAsciiOnly) {
    for (int code = 0; code < 256; ++code) {
        CHAR ch = static_cast<CHAR>(code);
        bool upper = code >= 'A' && code <= 'Z';
        bool lower = code >= 'a' && code <= 'z';
        bool digit = code >= '0' && code <= '9';

        EXPECT_EQ(PalIsAlpha(ch), (upper || lower) ? TRUE : FALSE) << code;
        EXPECT_EQ(PalIsDigit(ch), digit ? TRUE : FALSE) << code;
        EXPECT_EQ(PalIsAlphaNum(ch), (upper || lower || digit) ? TRUE : FALSE) << code;
        EXPECT_EQ(PalTolower(ch), upper ? static_cast<CHAR>(code + 32) : ch) << code;
    }
}

// ---------------------------------------------------------------------
// Output: line buffers, files, diagnostics

TEST(LineBuffer, LongTextIsCutAndTerminated) {
    // The 64 extra bytes form a guard zone that shows a write past the buffer limit.
    CHAR area[PAL_PRINT_BUFFER_SIZE + 64];
    memset(area, '#', sizeof area);
    std::string longText(300, 'v');

    PalPrintToBuffer(area, "  %-40s: %s", "Volume Name", longText.c_str());

    // The name has 11 characters, so "%-40s" adds 29 blanks and the full line is 2 + 40 + 2 + 300
    // = 344 characters. The resize below cuts only while PAL_PRINT_BUFFER_SIZE is below 345; for a
    // larger size longText must grow.
    std::string expected = "  " + std::string("Volume Name") + std::string(29, ' ') + ": " + longText;
    expected.resize(PAL_PRINT_BUFFER_SIZE - 1);
    EXPECT_EQ(std::string(area), expected);
    EXPECT_EQ(std::string(area + PAL_PRINT_BUFFER_SIZE, 64), std::string(64, '#'));

    PalPrintToBuffer(nullptr, "%s", "nothing");  // no destination, no effect
}

TEST(OutputFile, WithoutAStreamPrintsNothing) {
    StdoutCapture out;
    // This handle exists but holds a null pointer, unlike the null handle tried first. Neither may
    // fall back to standard output.
    PAL_FILE closedHandle = {0, nullptr, FALSE};

    PalPrintToFile(nullptr, "%s %d\n", "line", 1);
    PalPrintToFile(&closedHandle, "%s %d\n", "line", 1);

    EXPECT_EQ(out.Text(), "");
}

TEST(OutputFile, CompleteFileIsReportedWhole) {
    TempFile target;
    PAL_FILE *file = PalFileOpen(target.Path().c_str(), "w", nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->handle, 0u);

    PalPrintToFile(file, "%s: %d\n", "Volume ID", 286);
    // This question has to come before the close, which ends the use of the handle. The content is
    // compared after the close, when no text can remain in the stream buffer.
    EXPECT_TRUE(PalFileWrittenWhole(file));
    EXPECT_TRUE(PalFileCloseChecked(file));
    EXPECT_EQ(target.Read(), "Volume ID: 286\n");
}

// A full disk must never pass for a complete file, whether the failure
// shows while writing (more than the stream buffers) or only at close.
class FullDisk : public testing::TestWithParam<size_t> {};

// Writes to /dev/full fail with "no space left". The first round goes straight to the checked
// close; the second asks PalFileWrittenWhole while the file is still open, then closes without a
// check.
TEST_P(FullDisk, IsReportedAsNotWritten) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    std::string text(GetParam(), 'd');

    PAL_FILE *file = PalFileOpen("/dev/full", "w", nullptr);
    ASSERT_NE(file, nullptr);
    PalPrintToFile(file, "%s\n", text.c_str());
    EXPECT_FALSE(PalFileCloseChecked(file));

    file = PalFileOpen("/dev/full", "w", nullptr);
    ASSERT_NE(file, nullptr);
    PalPrintToFile(file, "%s\n", text.c_str());
    // In the 10-character case the text fits in a stream buffer, so it must have been pushed to
    // the device before this call can report the failure.
    EXPECT_FALSE(PalFileWrittenWhole(file));
    PalFileClose(file);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullDisk, testing::Values(size_t{10}, size_t{100000}));

// Mode "w" creates a missing file but not a missing directory, so the open fails.
TEST(OutputFile, UnopenableFileGivesNoHandle) {
    std::string path = testing::TempDir() + "no_such_directory_for_keldru/log.txt";
    EXPECT_EQ(PalFileOpen(path.c_str(), "w", nullptr), nullptr);
}

struct DebugCase {
    U32 currentLevel;
    U32 messageLevel;
    bool printed;
};

void PrintTo(const DebugCase &c, std::ostream *os) {
    *os << "level " << c.currentLevel << ", message level " << c.messageLevel;
}

class Diagnostics : public testing::TestWithParam<DebugCase> {};

// A message prints when its level is not above the current one: 3 at level 3 appears, 2 at level 1
// does not, and level 0 silences even level 1.
TEST_P(Diagnostics, PrintAtOrBelowTheCurrentLevel) {
    const DebugCase &c = GetParam();
    DebugLevel level(c.currentLevel);
    StdoutCapture out;

    PalDebugPrint(c.messageLevel, "%s %u\n", "note", c.messageLevel);

    EXPECT_EQ(out.Text(), c.printed ? "note " + std::to_string(c.messageLevel) + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Levels, Diagnostics,
                         testing::Values(DebugCase{0, 1, false}, DebugCase{0, 4, false},
                                         DebugCase{1, 1, true}, DebugCase{1, 2, false},
                                         DebugCase{1, 4, false}, DebugCase{3, 3, true},
                                         DebugCase{4, 1, true}));

// ---------------------------------------------------------------------
// Memory

TEST(Memory, ZeroSizedRequestIsNotExhaustion) {
    // The standard allows malloc(0) to return null, which a caller would mistake for lack of
    // memory. The result must be non-null and still be released.
    void *area = PalZeroAlloc(0);
    EXPECT_NE(area, nullptr);
    PalMemFree(area);
}

// ---------------------------------------------------------------------
// Library set-up

TEST(LibrarySetup, InitSucceedsAndLastErrorStartsClear) {
    ASSERT_TRUE(PalInit());

    QEVLIB2_IOC_STATUS status;
    // Filling the record with 0xFF first means the zeros checked below can come only from
    // PalMpiGetLastError.
    memset(&status, 0xFF, sizeof status);
    EXPECT_EQ(PalMpiGetLastError(&status), static_cast<ZAM_STATUS>(ZAM_STATUS_SUCCESS));
    EXPECT_EQ(status.IocStatus, 0u);
    EXPECT_EQ(status.IocLogInfo, 0u);

    EXPECT_TRUE(PalExit());
}

}  // namespace
