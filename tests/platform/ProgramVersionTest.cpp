// The program file and the product version stored in it. This test program
// carries the version stamp, as the programs of the product do.

#include "platform/ProgramVersion.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace sonaris;
using namespace sonaris::test;

namespace {

std::string Dotted(const ProductVersion& version)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version[0], version[1], version[2], version[3]);
    return text;
}

} // namespace

TEST(ProgramVersion, TheProgramFileIsThisTestProgram)
{
    const std::filesystem::path program = ProgramFilePath();
    EXPECT_TRUE(program.is_absolute());
    EXPECT_EQ(program.stem(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(program));
}

TEST(ProgramVersion, ReadsTheStampOfTheProgramFile)
{
    const std::optional<ProductVersion> version = ReadProductVersion(ProgramFilePath());
    ASSERT_TRUE(version);
    EXPECT_EQ(Dotted(*version), SONARIS_VERSION);
}

TEST(ProgramVersion, FilesWithoutAStampHaveNoVersion)
{
    TempDir dir;
    WriteFile(dir / "text", Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    WriteFile(dir / "empty", Bytes{});
    // A library of ours that carries no version.
    for (const std::string& path : {dir / "missing", dir / "text", dir / "empty", std::string(CODER_2_PATH)}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadProductVersion(path), std::nullopt);
    }
}

#if !defined(_WIN32)
TEST(ProgramVersion, ElfFilesWithoutAStampHaveNoVersion)
{
    TempDir dir;
    // An ELF header that promises a section table beyond the file's end.
    Bytes elf(64, 0);
    const Bytes ident = {0x7F, 'E', 'L', 'F', 2 /* 64 bits */, 1 /* little-endian */};
    std::copy(ident.begin(), ident.end(), elf.begin());
    elf[41] = 0x10; // the section table at 4096
    elf[58] = 64;   // section headers of 64 bytes
    elf[60] = 3;    // three of them
    elf[62] = 1;    // the names in the second
    WriteFile(dir / "truncated", elf);
    // Big-endian ELF files are not read.
    Bytes bigEndian = elf;
    bigEndian[5] = 2;
    WriteFile(dir / "big-endian", bigEndian);
    for (const std::string name : {"truncated", "big-endian"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadProductVersion(dir / name), std::nullopt);
    }
    // A program of the system: a proper ELF file, but without our section.
    EXPECT_EQ(ReadProductVersion("/bin/sh"), std::nullopt);
}
#endif

TEST(ProgramVersion, TheValueHoldsTheLowByteOfEachNumberInFileOrder)
{
    struct Case {
        std::optional<ProductVersion> version;
        uint32_t value;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {ProductVersion{1, 0, 0, 0}, 0x00000001u},
        {ProductVersion{1, 2, 3, 4}, 0x04030201u},
        {ProductVersion{255, 255, 255, 255}, 0xFFFFFFFFu},
        {ProductVersion{0x0102, 0x0304, 0x0506, 0x0708}, 0x08060402u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VersionValue(c.version), c.value);
    }
}

TEST(ProgramVersion, TheRunningProgramsValueComesFromItsStamp)
{
    EXPECT_EQ(ProgramVersionValue(), VersionValue(ReadProductVersion(ProgramFilePath())));
    EXPECT_NE(ProgramVersionValue(), 0u);
}
