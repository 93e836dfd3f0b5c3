// Each build tree runs binaries of its own architecture: the 32-bit tree
// must hold 32-bit x86 programs, the native trees 64-bit ones.
#include "process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ElfIdentity
{
    int elfClass;      // 1: 32-bit, 2: 64-bit
    int machine;       // e_machine
};

ElfIdentity ReadElfIdentity(const std::string &path)
{
    std::string bytes = ReadFile(path);
    ElfIdentity id = { 0, 0 };
    if (bytes.size() < 20 || bytes.compare(0, 4, "\x7f" "ELF") != 0)
    {
        ADD_FAILURE() << path << " is not an ELF file";
        return id;
    }
    id.elfClass = static_cast<unsigned char>(bytes[4]);
    id.machine = static_cast<unsigned char>(bytes[18]) | (static_cast<unsigned char>(bytes[19]) << 8);
    return id;
}

std::vector<std::string> TreeBinaries()
{
    std::vector<std::string> paths = { KELDRU_BIN };
#ifdef QEVSIM_BIN
    paths.push_back(QEVSIM_BIN);
#endif
#ifdef QEVSIM_PRELOAD
    paths.push_back(QEVSIM_PRELOAD);
#endif
    return paths;
}

TEST(BuildTree, BinariesMatchTheTreeArchitecture)
{
    const int expectedMachine = (KELDRU_TREE_ELF_CLASS == 1) ? 3 /* i386 */ : 62 /* x86-64 */;
    for (const std::string &path : TreeBinaries())
    {
        ElfIdentity id = ReadElfIdentity(path);
        EXPECT_EQ(id.elfClass, KELDRU_TREE_ELF_CLASS) << path;
        EXPECT_EQ(id.machine, expectedMachine) << path;
    }
}

}  // namespace
