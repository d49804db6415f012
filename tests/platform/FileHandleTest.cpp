// The file handle under the wave library: names in UTF-8, writing without
// truncating, cutting, identity of files, reads at the end, failures, and views of
// files in memory.

#include "wave/FileHandle.h"
#include "tests/support/UnixOnly.h"
#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace sonaris;
using namespace sonaris::test;

namespace {

const Bytes kContent = {'R', 'I', 'F', 'F', 0x00, 0x01, 0x02, 0xFF, 'W', 'A', 'V', 'E'};

// The device that takes every byte and keeps none.
#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

Bytes WriteThenRead(const std::string& path, const Bytes& content)
{
    FileHandle out = FileHandle::OpenForWriting(path);
    EXPECT_TRUE(out.IsOpen());
    EXPECT_TRUE(out.Write(content.data(), content.size()));
    EXPECT_TRUE(out.Close());
    FileHandle in = FileHandle::OpenForReading(path);
    EXPECT_TRUE(in.IsOpen());
    Bytes read(content.size() + 8);
    const int64_t bytesRead = in.Read(read.data(), read.size());
    read.resize(bytesRead < 0 ? 0 : static_cast<size_t>(bytesRead));
    return read;
}

} // namespace

TEST(FileHandle, NamesWithCharactersBeyondAsciiNameTheirFile)
{
    const char* const names[] = {"Ansage für Zürich.wav", "Begrüßung.wav", "café crème.bin", "€ und ß", "日本語.wav"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir;
        EXPECT_EQ(WriteThenRead(dir / name, kContent), kContent);
        // The file carries exactly that name, in UTF-8, and is the only one.
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::u8string filename = entry.path().filename().u8string();
            entries.emplace_back(filename.begin(), filename.end());
        }
        EXPECT_EQ(entries, std::vector<std::string>{name});
    }
}

TEST(FileHandle, OpeningForWritingKeepsTheContentUntilTruncate)
{
    TempDir dir;
    WriteFile(dir / "out.wav", kContent);
    FileHandle out = FileHandle::OpenForWriting(dir / "out.wav");
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(ReadFile(dir / "out.wav"), kContent);
    ASSERT_TRUE(out.Truncate());
    EXPECT_EQ(std::filesystem::file_size(dir / "out.wav"), 0u);
    ASSERT_TRUE(out.Write("ab", 2));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadFile(dir / "out.wav"), (Bytes{'a', 'b'}));
}

TEST(FileHandle, OpeningForWritingCreatesAMissingFileButNoFolder)
{
    TempDir dir;
    EXPECT_TRUE(FileHandle::OpenForWriting(dir / "new.wav").IsOpen());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "new.wav"));
    EXPECT_FALSE(FileHandle::OpenForWriting(dir / "no folder/new.wav").IsOpen());
    EXPECT_FALSE(FileHandle::OpenForReading(dir / "missing.wav").IsOpen());
    EXPECT_FALSE(FileHandle::OpenForReading("").IsOpen());
}

TEST(FileHandle, ADeviceIsWrittenButNotCut)
{
    FileHandle device = FileHandle::OpenForWriting(kNullDevice);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.Truncate());
    EXPECT_TRUE(device.Write(kContent.data(), kContent.size()));
    EXPECT_TRUE(device.Close());
}

TEST(FileHandle, AWriteToAFullDeviceFails)
{
    SKIP_ON_WINDOWS("no device that fails every write, as /dev/full does");
    FileHandle full = FileHandle::OpenForWriting("/dev/full");
    ASSERT_TRUE(full.IsOpen());
    EXPECT_FALSE(full.Write(kContent.data(), kContent.size()));
}

TEST(FileHandle, OtherSpellingsOfTheSamePathAreTheSameFile)
{
    TempDir dir;
    WriteFile(dir / "source.wav", kContent);
    WriteFile(dir / "other.wav", kContent);
    std::filesystem::create_directories(dir.path() / "sub");
    std::filesystem::create_hard_link(dir.path() / "source.wav", dir.path() / "hard.wav");
    const FileHandle source = FileHandle::OpenForReading(dir / "source.wav");
    ASSERT_TRUE(source.IsOpen());

    struct Case {
        std::string path;
        bool same;
    };
    std::vector<Case> cases = {
        {dir / "source.wav", true}, {dir / "./source.wav", true}, {dir / "sub/../source.wav", true},
        {dir / "hard.wav", true},   {dir / "other.wav", false},
    };
    // Making a symbolic link takes a privilege on Windows.
#if !defined(_WIN32)
    std::filesystem::create_symlink(dir.path() / "source.wav", dir.path() / "soft.wav");
    cases.push_back({dir / "soft.wav", true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileHandle candidate = FileHandle::OpenForWriting(c.path);
        ASSERT_TRUE(candidate.IsOpen());
        EXPECT_EQ(candidate.SameFileAs(source), c.same);
        EXPECT_EQ(source.SameFileAs(candidate), c.same);
    }
    EXPECT_FALSE(FileHandle().SameFileAs(source));
    EXPECT_FALSE(source.SameFileAs(FileHandle()));
}

TEST(FileHandle, ReadsStopAtTheEndAndSeeksGoAnywhere)
{
    TempDir dir;
    WriteFile(dir / "body.bin", kContent);
    FileHandle in = FileHandle::OpenForReading(dir / "body.bin");
    ASSERT_TRUE(in.IsOpen());
    uint8_t buffer[32] = {};
    EXPECT_EQ(in.Read(buffer, 4), 4);
    EXPECT_EQ(in.Read(buffer, sizeof buffer), static_cast<int64_t>(kContent.size() - 4));
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
    ASSERT_TRUE(in.Seek(8));
    ASSERT_EQ(in.Read(buffer, 4), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{'W', 'A', 'V', 'E'}));
    // Beyond the end a read finds nothing; beyond a 64-bit signed offset no
    // seek is made.
    ASSERT_TRUE(in.Seek(uint64_t{1} << 40));
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(in.Seek(uint64_t{1} << 63));
    EXPECT_EQ(in.Read(buffer, 0), 0);
}

TEST(FileHandle, AReadThatFailsAtOnceGivesMinusOne)
{
    TempDir dir;
    uint8_t buffer[4];
    // A file open for writing only cannot be read.
    FileHandle writeOnly = FileHandle::OpenForWriting(dir / "out.bin");
    ASSERT_TRUE(writeOnly.IsOpen());
    EXPECT_EQ(writeOnly.Read(buffer, sizeof buffer), -1);
    // Nor can a folder, which opens for reading on Unix systems only.
#if !defined(_WIN32)
    FileHandle folder = FileHandle::OpenForReading(dir.path().string());
    ASSERT_TRUE(folder.IsOpen());
    EXPECT_EQ(folder.Read(buffer, sizeof buffer), -1);
#endif
    EXPECT_EQ(FileHandle().Read(buffer, sizeof buffer), -1);
    EXPECT_FALSE(FileHandle().Write(buffer, sizeof buffer));
}

TEST(FileHandle, AMoveHandsTheFileOverAndCloseIsOnce)
{
    TempDir dir;
    FileHandle first = FileHandle::OpenForWriting(dir / "moved.bin");
    ASSERT_TRUE(first.IsOpen());
    FileHandle second = std::move(first);
    EXPECT_FALSE(first.IsOpen()); // NOLINT(bugprone-use-after-move): a moved-from handle is closed
    ASSERT_TRUE(second.IsOpen());
    EXPECT_TRUE(second.Write("x", 1));

    FileHandle third = FileHandle::OpenForReading(dir / "moved.bin");
    third = std::move(second);
    EXPECT_TRUE(third.IsOpen());
    EXPECT_TRUE(third.Close());
    EXPECT_FALSE(third.IsOpen());
    EXPECT_TRUE(third.Close());
    EXPECT_EQ(ReadFile(dir / "moved.bin"), (Bytes{'x'}));
}

TEST(FileView, ARegularFileIsViewedWithTheBytesItHolds)
{
    SKIP_ON_WINDOWS("no views of files in this build; they are read");
    TempDir dir;
    // Offsets on and off page boundaries, to the file's last byte.
    Bytes content(3 * 4096 + 100);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7 + i / 251);
    WriteFile(dir / "in.wav", content);
    FileHandle in = FileHandle::OpenForReading(dir / "in.wav");
    for (const auto& [offset, size] : std::vector<std::pair<size_t, size_t>>{
             {0, content.size()}, {44, 5000}, {4096, 4096}, {4097, content.size() - 4097}, {content.size() - 1, 1}}) {
        SCOPED_TRACE(std::to_string(offset) + " + " + std::to_string(size));
        const FileView view = in.View(offset, size);
        ASSERT_TRUE(view.Mapped());
        ASSERT_EQ(view.size(), size);
        EXPECT_TRUE(std::equal(view.data(), view.data() + size, content.begin() + static_cast<ptrdiff_t>(offset)));
        EXPECT_FALSE(view.Damaged());
    }
    // More than the file holds, or nothing: no view, the caller reads.
    EXPECT_FALSE(in.View(0, content.size() + 1).Mapped());
    EXPECT_FALSE(in.View(content.size(), 1).Mapped());
    EXPECT_FALSE(in.View(0, 0).Mapped());
    // Pages given back are read again from the file when they are wanted.
    {
        FileView view = in.View(0, content.size());
        ASSERT_TRUE(view.Mapped());
        view.Drop(content.size());
        EXPECT_TRUE(std::equal(view.data(), view.data() + content.size(), content.begin()));
        view.Drop(4096);
        EXPECT_EQ(view.data()[content.size() - 1], content.back());
    }
    // A view outlives the handle it came from and moves with its bytes.
    FileView kept = in.View(10, 20);
    ASSERT_TRUE(in.Close());
    const FileView moved = std::move(kept);
    EXPECT_FALSE(kept.Mapped());
    ASSERT_TRUE(moved.Mapped());
    EXPECT_EQ(moved.data()[0], content[10]);
}

TEST(FileView, APipeOrADeviceIsNotViewed)
{
    SKIP_ON_WINDOWS("no views of files in this build");
#if !defined(_WIN32)
    // A pipe whose writing end is open, so that opening it does not wait.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FileHandle pipeEnd = FileHandle::OpenForReading("/proc/self/fd/" + std::to_string(ends[0]));
    ASSERT_TRUE(pipeEnd.IsOpen());
    EXPECT_FALSE(pipeEnd.View(0, 1).Mapped());
    close(ends[0]);
    close(ends[1]);
    EXPECT_FALSE(FileHandle::OpenForReading(kNullDevice).View(0, 1).Mapped());
    EXPECT_FALSE(FileHandle().View(0, 1).Mapped());
#endif
}

TEST(FileView, AFileCutShortUnderItsViewReadsAsZerosAndMarksTheViewDamaged)
{
    SKIP_ON_WINDOWS("no views of files in this build");
    TempDir dir;
    const Bytes content(4 * 4096, 0x5A);
    WriteFile(dir / "in.wav", content);
    FileHandle in = FileHandle::OpenForReading(dir / "in.wav");
    const FileView view = in.View(0, content.size());
    ASSERT_TRUE(view.Mapped());
    EXPECT_EQ(view.data()[0], 0x5A);
    std::filesystem::resize_file(dir / "in.wav", 4096);
    // The pages past the new end are gone: a read there is no crash.
    EXPECT_EQ(view.data()[3 * 4096 + 5], 0);
    EXPECT_EQ(view.data()[2 * 4096], 0);
    EXPECT_TRUE(view.Damaged());
    // Another view of the same file is not marked.
    const FileView other = in.View(0, 4096);
    ASSERT_TRUE(other.Mapped());
    EXPECT_FALSE(other.Damaged());
    EXPECT_EQ(other.data()[100], 0x5A);
}
