// What the simulator's process tests share: a state in a directory of its
// own, made with the real tool, and the trace programs leave beside it.
#ifndef QEVSIM_TESTS_PROCESS_SUPPORT_H
#define QEVSIM_TESTS_PROCESS_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

namespace simtest {

inline std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

inline void WriteText(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fputs(text.c_str(), f);
    fclose(f);
}

#if defined(QEVSIM_BIN)

// dir_ is made fresh for each test, named after `tag`; state_ and trace_
// are the paths of the state file and the trace in it.
class StateDirTest : public testing::Test
{
protected:
    explicit StateDirTest(std::string tag) : tag_(std::move(tag)) {}

    void SetUp() override
    {
        dir_ = MakeTempDir(tag_);
        state_ = dir_ + "/state.json";
        trace_ = dir_ + "/trace.log";
    }

    // A new state from a topology, through `qevsim new --from`.
    void NewFrom(const std::string &topology)
    {
        std::string path = dir_ + "/topology.json";
        WriteText(path, topology);
        ProcessResult r = RunProcess({QEVSIM_BIN, "new", "--from", path, "--state", state_});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    std::vector<std::string> Trace() { return Lines(ReadFile(trace_)); }

    std::string dir_, state_, trace_;

private:
    std::string tag_;
};

#endif  // QEVSIM_BIN

}  // namespace simtest

#endif
