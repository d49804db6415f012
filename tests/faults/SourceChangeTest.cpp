// A source that changes between Open (and Analyse) and the operation: cut
// short inside its body, replaced by another file under its name, or
// rewritten in place with another layout. Cuts inside the headers are the
// destination tests' business (tests/wave/DestinationTest.cpp).

#include "FaultSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace sonaris;
using namespace sonaris::test;

namespace {

namespace fs = std::filesystem;

TEST(SourceChange, BodyCutAfterOpenFailsWhereTheCutFileOpenedAfreshSucceeds)
{
    // Open finds the body the file holds, and every destination states that
    // body in its headers. A cut after Open makes those headers untrue, so
    // the operation fails with its read error, while the cut file opened
    // afresh is read as far as it goes and stated as it is.
    const size_t cuts[] = {
        FaultBodyOffset,                 // no body left
        FaultBodyOffset + 1,             // half a sample
        FaultBodyOffset + 7681,          // odd, inside the first block
        FaultBodyOffset + BlockSize,     // exactly one block
        FaultBodyOffset + BlockSize + 6, // a few samples into the second block
    };
    for (const FaultOperation& op : WritingOperations()) {
        const Bytes source = FaultSource(op);
        for (const size_t cut : cuts) {
            SCOPED_TRACE(testing::Message() << op.name << ", source cut to " << cut << " bytes after Open");
            const TempPaths p;
            WriteFile(p.src, source);
            WaveFile wave;
            ASSERT_TRUE(OpenAnalysed(wave, p.src));
            fs::resize_file(p.src, cut);
            EXPECT_EQ(op.run(wave, p.dst), 0);
            EXPECT_TRUE(wave.lastError.starts_with(std::string(op.name) + ": Error while reading data ("))
                << wave.lastError;
            EXPECT_EQ(ReadFile(p.src), Head(source, cut)) << "the source is left as it is";

            const std::string fresh = p.dir / "fresh.wav";
            WaveFile reference;
            ASSERT_TRUE(OpenAnalysed(reference, p.src));
            ASSERT_EQ(op.run(reference, fresh), 1) << reference.lastError;
            const Bytes written = ReadFile(fresh);
            EXPECT_TRUE(StatesItsLength(written));
        }
    }
}

TEST(SourceChange, SourceReplacedUnderItsNameIsReadAsItWasOpened)
{
    // Another file renamed onto the source's name after Analyse: the open
    // source is still the file that was analysed, so the operation writes
    // what that file gives; the new file under the name is not touched, and
    // the name is still refused as destination.
    for (const FaultOperation& op : WritingOperations()) {
        SCOPED_TRACE(op.name);
        const Bytes original = FaultSource(op);
        const Bytes replacement = WaveBuilder().Pcm(2, 22050).Data(Noise(5000, 99)).Build();
        const Bytes expected = RunOperation(original, op.run);

        const TempPaths p;
        WriteFile(p.src, original);
        WaveFile wave;
        ASSERT_TRUE(OpenAnalysed(wave, p.src));
        const std::string other = p.dir / "other.wav";
        WriteFile(other, replacement);
        fs::rename(other, p.src);

        const uint32_t bits = wave.allowedOps;
        EXPECT_EQ(op.run(wave, p.src), 0);
        EXPECT_EQ(wave.lastError, OperationMessage(op.name, "Cannot open destination file", op.destIsSource));
        EXPECT_EQ(ReadFile(p.src), replacement);

        wave.allowedOps = bits;
        EXPECT_EQ(op.run(wave, p.dst), 1) << wave.lastError;
        EXPECT_EQ(ReadFile(p.dst), expected);
        EXPECT_EQ(ReadFile(p.src), replacement);
    }
}

struct InPlaceRewrite {
    const char* name;
    // The new contents for the operation's source format and frames of noise.
    Bytes (*make)(const FaultOperation& op);
    bool formatMoved; // true: the `fmt ` header is no longer where Open found it
};

ino_t InodeOf(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

Bytes NoiseOf(const FaultOperation& op, size_t frames, uint32_t seed)
{
    return SampleBytes(Noise(frames * op.channels, seed, 20000));
}

const InPlaceRewrite kRewrites[] = {
    // A chunk in front of everything: fmt, LIST and data all move.
    {"chunk inserted before fmt",
     [](const FaultOperation& op) {
         return WaveBuilder()
             .Chunk("JUNK", Bytes(30, 'j'))
             .Pcm(op.channels, op.rate)
             .Chunk("LIST", Bytes(6, 'L'))
             .DataBytes(NoiseOf(op, 20000, 5))
             .Build();
     },
     true},
    // The data chunk first, the format after it.
    {"data before fmt",
     [](const FaultOperation& op) {
         return WaveBuilder()
             .DataBytes(NoiseOf(op, 20000, 6))
             .Chunk("LIST", Bytes(6, 'L'))
             .Pcm(op.channels, op.rate)
             .Build();
     },
     true},
    // Same layout, a longer body: the data header now declares another size.
    {"longer data",
     [](const FaultOperation& op) {
         return WaveBuilder()
             .Pcm(op.channels, op.rate)
             .Chunk("LIST", Bytes(6, 'L'))
             .DataBytes(NoiseOf(op, 30000, 7))
             .Build();
     },
     false},
    // Same layout, a shorter body followed by another chunk that the old
    // data size would read as samples.
    {"shorter data, chunk after it",
     [](const FaultOperation& op) {
         return WaveBuilder()
             .Pcm(op.channels, op.rate)
             .Chunk("LIST", Bytes(6, 'L'))
             .DataBytes(NoiseOf(op, 5000, 8))
             .Chunk("JUNK", Bytes(40000, 0x7F))
             .Build();
     },
     false},
};

TEST(SourceChange, SourceRewrittenInPlaceWithAnotherLayoutFails)
{
    // The same file (same inode) rewritten after Analyse: the positions and
    // sizes that Open found no longer describe it. The operation reads the
    // headers again from the file; where they are not the headers it found,
    // writing on would give a file with a wrong header or foreign bytes as
    // samples, reported as a success. It must fail with the library's
    // message for a corrupted header, and leave the new file as it is.
    for (const FaultOperation& op : WritingOperations()) {
        for (const InPlaceRewrite& rewrite : kRewrites) {
            SCOPED_TRACE(testing::Message() << op.name << ", " << rewrite.name);
            const TempPaths p;
            WriteFile(p.src, FaultSource(op));
            WaveFile wave;
            ASSERT_TRUE(OpenAnalysed(wave, p.src));
            const Bytes rewritten = rewrite.make(op);
            const ino_t before = InodeOf(p.src);
            WriteFile(p.src, rewritten); // truncates and writes the same file
            ASSERT_EQ(InodeOf(p.src), before);

            EXPECT_EQ(op.run(wave, p.dst), 0) << "reported success on a source that is no longer the one analysed";
            const std::string what = rewrite.formatMoved ? "Format chunk corrupted" : "Data chunk corrupted";
            EXPECT_EQ(wave.lastError,
                      OperationMessage(op.name, what, rewrite.formatMoved ? op.fmtCorrupted : op.dataCorrupted));
            EXPECT_EQ(ReadFile(p.src), rewritten);
        }
    }
}

} // namespace
