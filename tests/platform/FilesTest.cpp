// Files named by UTF-8 paths through the platform layer: the names reach the
// system as they are written, whatever its narrow code page.

#include "platform/Files.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// The names in `folder`, in UTF-8.
std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(Utf8(entry.path().filename()));
    return names;
}

const char* const kNames[] = {"Begrüßung für Zürich.wav", "café crème", "€ und ß.txt", "日本語.wav"};

} // namespace

TEST(Files, OpenWritesAndReadsTheFileOfThatName)
{
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir / name;
        std::FILE* out = OpenFile(path, "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_GE(std::fputs("ß\n", out), 0);
        ASSERT_EQ(std::fclose(out), 0);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
        EXPECT_EQ(ReadFile(FromUtf8(path)), (Bytes{0xC3, 0x9F, '\n'}));

        std::FILE* in = OpenFile(path, "rb");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(std::fgetc(in), 0xC3);
        std::fclose(in);
    }
}

TEST(Files, OpeningAMissingFileOrAnInvalidNameFails)
{
    TempDir dir;
    EXPECT_EQ(OpenFile(dir / "missing.txt", "rb"), nullptr);
    EXPECT_EQ(OpenFile(dir / "no folder/new.txt", "wb"), nullptr);
    EXPECT_EQ(OpenFile("", "rb"), nullptr);
#if defined(_WIN32)
    // Bytes that are no UTF-8 name no file on Windows, rather than a wrong
    // one (a Unix system takes any bytes as a name).
    EXPECT_EQ(OpenFile(Utf8(dir.path()) + "/\xFF\xFE.txt", "wb"), nullptr);
#endif
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(Files, RemoveTakesAwayTheFileOfThatNameAlone)
{
    TempDir dir;
    for (const char* name : kNames)
        WriteFile(FromUtf8(dir / name), Bytes{1});
    ASSERT_TRUE(RemoveFile(dir / kNames[0]));
    EXPECT_EQ(Names(dir.path()).size(), std::size(kNames) - 1);
    // Nothing there is no failure; a folder with content is one.
    EXPECT_TRUE(RemoveFile(dir / kNames[0]));
    std::filesystem::create_directory(FromUtf8(dir / "Ordner ß"));
    WriteFile(FromUtf8(dir / "Ordner ß/keep"), Bytes{1});
    EXPECT_FALSE(RemoveFile(dir / "Ordner ß"));
}

TEST(Files, PathsTurnIntoUtf8AndBack)
{
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = PathFromUtf8(name);
        const std::u8string text = path.u8string();
        EXPECT_EQ(std::string(text.begin(), text.end()), name);
        EXPECT_EQ(Utf8FromPath(path), name);
    }
}

TEST(Files, ProgramArgumentsLeaveOutTheProgramsName)
{
    char program[] = "program";
    char first[] = "Grüße.wav";
    char* argv[] = {program, first, nullptr};
    const std::vector<std::string> arguments = ProgramArguments(2, argv);
#if defined(_WIN32)
    // The command line of this test program, as the system keeps it.
    for (const std::string& argument : arguments)
        EXPECT_EQ(argument.find("platform_tests"), std::string::npos) << argument;
#else
    EXPECT_EQ(arguments, std::vector<std::string>{"Grüße.wav"});
    EXPECT_TRUE(ProgramArguments(1, argv).empty());
#endif
}
