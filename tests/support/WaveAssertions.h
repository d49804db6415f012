#pragma once

// Assertions and runners shared by the wave library tests: comparing sample
// sequences, a written file whose headers state its length, preparing a
// source, running one operation on it, and the checks that every writing
// operation answers the same way (illegal calls, the destination that names
// the source or cannot be created, write errors and a source cut short after
// it was made ready).

#include "tests/support/WaveBuilder.h"
#include "tests/support/WaveBytes.h"
#include "wave/WaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace sonaris::test {

// Compares two sequences element by element; on a mismatch it tells how many
// elements differ and shows the first of them.
template <typename T>
testing::AssertionResult SameValues(const std::vector<T>& actual, const std::vector<T>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.size() << " instead of " << expected.size();
    size_t differences = 0;
    size_t first = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i] && differences++ == 0)
            first = i;
    }
    if (differences == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differences << " values differ, the first at " << first << ": "
                                       << +actual[first] << " instead of " << +expected[first];
}

// The RIFF size is the file less 8 bytes, and the chunks, size by size, end
// exactly at the end of the file with `data` last: what a reader believes of
// the file is what it holds.
inline testing::AssertionResult StatesItsLength(const Bytes& file)
{
    if (file.size() < 12)
        return testing::AssertionFailure() << "only " << file.size() << " bytes";
    if (GetU32(file, 4) != file.size() - 8)
        return testing::AssertionFailure() << "RIFF size " << GetU32(file, 4) << " in a file of " << file.size();
    uint64_t at = 12;
    std::string last;
    while (at + 8 <= file.size()) {
        last.assign(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4);
        at += 8 + uint64_t{GetU32(file, static_cast<size_t>(at) + 4)};
    }
    if (at != file.size())
        return testing::AssertionFailure() << "the chunks claim " << at << " bytes of " << file.size();
    if (last != "data")
        return testing::AssertionFailure() << "the last chunk is '" << last << "'";
    return testing::AssertionSuccess();
}

// Opens and analyses `path`; a failure names the step, the file and lastError.
inline testing::AssertionResult OpenAnalysed(WaveFile& wave, const std::string& path)
{
    if (wave.Open(path) != 1)
        return testing::AssertionFailure() << "Open " << path << ": " << wave.lastError;
    int formatRead = 0;
    if (wave.Analyse(formatRead) != 1)
        return testing::AssertionFailure() << "Analyse " << path << ": " << wave.lastError;
    return testing::AssertionSuccess();
}

// Opens `path` without analysing it, so that only IsOpen is set.
inline testing::AssertionResult OpenOnly(WaveFile& wave, const std::string& path)
{
    if (wave.Open(path) != 1)
        return testing::AssertionFailure() << "Open " << path << ": " << wave.lastError;
    return testing::AssertionSuccess();
}

// A temporary folder with the paths of a source and a destination in it.
struct TempPaths {
    TempDir dir;
    std::string src = dir / "src.wav";
    std::string dst = dir / "dst.wav";
};

// "Operation: what (n)", the form of every library message.
inline std::string OperationMessage(const std::string& operation, const std::string& what, int number)
{
    return operation + ": " + what + " (" + std::to_string(number) + ")";
}

// One call of a writing operation into the destination path given.
using WaveOperation = std::function<int(WaveFile&, const std::string&)>;
// Makes an object ready for an operation from the source path given.
using Preparation = std::function<testing::AssertionResult(WaveFile&, const std::string&)>;

// A writing operation as the shared checks run it: the name its messages
// carry, the allowedOps bit it requires (0: none), the call, and how an
// object is made ready for it.
struct OperationUnderTest {
    std::string name;
    uint32_t requiredBit;
    WaveOperation run;
    Preparation prepare = OpenAnalysed;
};

// Writes `source` as paths.src, makes it ready with `prepare`, runs
// `operation` into paths.dst and returns the file written there. Expects
// success and an empty lastError, unless `error` is given: then it only hands
// lastError back.
inline Bytes RunOperation(const TempPaths& paths, const Bytes& source, const WaveOperation& operation,
                          std::string* error = nullptr, const Preparation& prepare = OpenAnalysed)
{
    WriteFile(paths.src, source);
    WaveFile wave;
    const testing::AssertionResult ready = prepare(wave, paths.src);
    EXPECT_TRUE(ready);
    if (!ready)
        return {};
    const int result = operation(wave, paths.dst);
    if (error) {
        *error = wave.lastError;
    } else {
        EXPECT_EQ(result, 1) << wave.lastError;
        EXPECT_EQ(wave.lastError, "");
    }
    return ReadFile(paths.dst);
}

// The same in a temporary folder of its own, on a source opened and analysed.
inline Bytes RunOperation(const Bytes& source, const WaveOperation& operation, std::string* error = nullptr)
{
    const TempPaths paths;
    return RunOperation(paths, source, operation, error);
}

// `op` on `source` in a temporary folder of its own, made ready as `op` says.
inline Bytes RunOperation(const OperationUnderTest& op, const Bytes& source)
{
    const TempPaths paths;
    return RunOperation(paths, source, op.run, nullptr, op.prepare);
}

// Makes `source` ready with `prepare`, which must leave the operation's bit
// unset, and expects the call refused as illegal, only IsOpen left and no
// destination created.
inline void ExpectIllegalCall(const OperationUnderTest& op, const Bytes& source, const Preparation& prepare)
{
    const TempPaths p;
    WriteFile(p.src, source);
    WaveFile wave;
    ASSERT_TRUE(prepare(wave, p.src));
    EXPECT_EQ(op.run(wave, p.dst), 0);
    EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Illegal function call", 1));
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_FALSE(std::filesystem::exists(p.dst));
}

// A bit-testing operation succeeds once and leaves only IsOpen; a second call
// on the same object is illegal, creates no new destination and leaves an
// existing one as it was.
inline void ExpectSecondCallRefused(const OperationUnderTest& op, const Bytes& source)
{
    const TempPaths p;
    const std::string second = p.dir / "second.wav";
    WriteFile(p.src, source);
    WaveFile wave;
    ASSERT_TRUE(op.prepare(wave, p.src));
    ASSERT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
    EXPECT_EQ(wave.allowedOps, IsOpen);
    const Bytes first = ReadFile(p.dst);

    const std::string illegal = OperationMessage(op.name, "Illegal function call", 1);
    EXPECT_EQ(op.run(wave, second), 0);
    EXPECT_EQ(wave.lastError, illegal);
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(op.run(wave, p.dst), 0);
    EXPECT_EQ(wave.lastError, illegal);
    EXPECT_EQ(wave.allowedOps, IsOpen);
    EXPECT_EQ(ReadFile(p.dst), first);
}

// Runs the operation into every spelling of its own source: the same path,
// "dir/./src.wav", "dir/sub/../src.wav", a hard link and (not on Windows,
// where making one takes a privilege) a symbolic link.
// Each is refused with message `number`, allowedOps is left as the operation
// leaves it (IsOpen after a required bit, else unchanged) and the source is
// not touched.
inline void ExpectSourceRefusedAsDestination(const OperationUnderTest& op, const Bytes& source, int number)
{
    namespace fs = std::filesystem;
    const TempPaths p;
    WriteFile(p.src, source);
    fs::create_hard_link(FromUtf8(p.src), p.dir.path() / "hard.wav");
    fs::create_directory(p.dir.path() / "sub");
    std::vector<std::string> spellings = {p.src, p.dir / "./src.wav", p.dir / "sub/../src.wav", p.dir / "hard.wav"};
#if !defined(_WIN32)
    fs::create_symlink(p.src, p.dir / "soft.wav");
    spellings.push_back(p.dir / "soft.wav");
#endif
    for (const std::string& dest : spellings) {
        SCOPED_TRACE(testing::Message() << op.name << " into " << dest);
        WaveFile wave;
        ASSERT_TRUE(op.prepare(wave, p.src));
        const uint32_t bits = wave.allowedOps;
        EXPECT_EQ(op.run(wave, dest), 0);
        EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Cannot open destination file", number));
        EXPECT_EQ(wave.allowedOps, op.requiredBit != 0 ? IsOpen : bits);
        EXPECT_EQ(ReadFile(p.src), source);
    }
}

// A destination in a missing folder is refused with message `number`, and
// the folder is not created.
inline void ExpectUncreatableDestination(const OperationUnderTest& op, const Bytes& source, int number)
{
    const TempPaths p;
    WriteFile(p.src, source);
    WaveFile wave;
    ASSERT_TRUE(op.prepare(wave, p.src));
    EXPECT_EQ(op.run(wave, p.dir / "missing/dst.wav"), 0);
    EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Cannot open destination file", number));
    EXPECT_FALSE(std::filesystem::exists(p.dir / "missing"));
}

// Writing to /dev/full fails with "Error while writing destination file" and
// message `number`; the source stays good for the operation afterwards.
inline void ExpectWriteError(const OperationUnderTest& op, const Bytes& source, int number)
{
    const TempPaths p;
    WriteFile(p.src, source);
    WaveFile wave;
    ASSERT_TRUE(op.prepare(wave, p.src));
    EXPECT_EQ(op.run(wave, "/dev/full"), 0);
    EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Error while writing destination file", number));
    ASSERT_TRUE(op.prepare(wave, p.src));
    EXPECT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
}

// A source cut short after it was made ready, and what the operation then says.
struct SourceCut {
    size_t cutTo;     // bytes of the source left
    const char* what; // the failure, as in "Data chunk corrupted"
    int number;
    size_t written; // bytes of the expected file on disk after the failure
};

// The numbers an operation gives the failures of reading its source's headers again.
struct HeaderReadNumbers {
    int riffHeader;
    int fmtCorrupted;
    int fmtBody;
    int dataCorrupted;
};

// Cuts inside each header of a plain source in turn: the RIFF header (0..11),
// the `fmt ` header (12..19), a 16- or 18-byte format body (from 20) and the
// `data` header, cut at `dataCut`. Before the data header the destination
// holds `dataWritten` bytes: its RIFF header and whole `fmt ` chunk, and
// whatever the operation writes between them and `data`.
inline std::vector<SourceCut> HeaderCuts(const HeaderReadNumbers& n, size_t dataCut = 40, size_t dataWritten = 36)
{
    return {{8, "Error while reading RIFF header", n.riffHeader, 0},
            {16, "Format chunk corrupted", n.fmtCorrupted, 12},
            {30, "Error while reading format chunk", n.fmtBody, 20},
            {dataCut, "Data chunk corrupted", n.dataCorrupted, dataWritten}};
}

// For each cut: makes `source` ready, cuts it, and expects the operation to
// fail with the cut's message and to leave exactly the first `written` bytes
// of `expected`, the file it writes from the intact source.
inline void ExpectSourceCutFailures(const OperationUnderTest& op, const Bytes& source, const Bytes& expected,
                                    std::span<const SourceCut> cuts)
{
    for (const SourceCut& cut : cuts) {
        SCOPED_TRACE(testing::Message() << op.name << ", source cut to " << cut.cutTo << " bytes");
        const TempPaths p;
        WriteFile(p.src, source);
        WaveFile wave;
        ASSERT_TRUE(op.prepare(wave, p.src));
        std::filesystem::resize_file(p.src, cut.cutTo);
        EXPECT_EQ(op.run(wave, p.dst), 0);
        EXPECT_EQ(wave.lastError, OperationMessage(op.name, cut.what, cut.number));
        ASSERT_TRUE(std::filesystem::exists(p.dst));
        ASSERT_LE(cut.written, expected.size());
        EXPECT_EQ(ReadFile(p.dst), Head(expected, cut.written)) << "the headers written so far stay on disk";
    }
}

} // namespace sonaris::test
