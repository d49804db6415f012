// The headers of a WAVE file held against what the file holds: streamed and
// cut-off data told apart from damage, and damage put in words.

#include "wave/WaveLayout.h"

#include "tests/support/WaveBuilder.h"

#include <gtest/gtest.h>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// The 300 samples take two bytes each, so a full data chunk made from them is 600 bytes. The
// expected sizes in the layout cases are built around that number.
const std::vector<int16_t> kSamples = Noise(300, 4);

// One file and the reading expected of it. `declared` is the size written in the data chunk's
// header and `held` the bytes really there; `runsToEnd` is true where the header's size can't be
// used and the data is taken up to the end of the file.
struct LayoutCase {
    const char* name;
    Bytes file;
    uint32_t declared;
    uint64_t held;
    bool runsToEnd;
};

TEST(ReadWaveLayout, TellsTheDataTheFileHoldsFromWhatItsHeaderSays)
{
    const Bytes body = SampleBytes(kSamples);
    // Without a value the builder writes the body's true size. With one, only the header's number
    // changes and the 600 bytes stay the same.
    const auto withData = [&](std::optional<uint32_t> declared) {
        return WaveBuilder().Pcm(1, 8000).DataBytes(body, declared).Build();
    };
    // A declared size of 0 is read in two ways: with 600 bytes of samples behind it the data runs
    // to the end, but with a LIST chunk behind it the data is truly empty. The cut case keeps the
    // 44 bytes before the samples and 301 of the 600 after them.
    const LayoutCase cases[] = {
        {"sizes as they are", withData(std::nullopt), 600, 600, false},
        {"written to a pipe: 0xFFFFFFFF", withData(0xFFFFFFFF), 0xFFFFFFFF, 600, true},
        {"written to a pipe: 0", withData(0), 0, 600, true},
        {"a recorder that died", withData(6000), 6000, 600, true},
        {"one byte more than the file", withData(601), 601, 600, true},
        {"less than the file, then a chunk",
         WaveBuilder().Pcm(1, 8000).DataBytes(body).Chunk("LIST", Bytes(10, 1)).Build(), 600, 600, false},
        {"an empty data chunk, then a chunk",
         WaveBuilder().Pcm(1, 8000).DataBytes({}).Chunk("LIST", Bytes(10, 1)).Build(), 0, 0, false},
        {"cut inside the data", WaveBuilder().Pcm(1, 8000).DataBytes(body).CutTo(44 + 301).Build(), 600, 301, true},
    };
    TempDir dir;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so the layout has to be read again after each write.
        WriteFile(dir / "in.wav", c.file);
        const auto layout = ReadWaveLayout(dir / "in.wav");
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->fileSize, c.file.size());
        EXPECT_EQ(layout->formatChunks, 1u);
        EXPECT_EQ(layout->dataChunks, 1u);
        EXPECT_EQ(layout->sampleRate, 8000u);
        // 12 bytes of RIFF header and 24 of format chunk (8 of header, 16 of body) put the data
        // chunk's header at 36 and its first sample at 44.
        EXPECT_EQ(layout->dataHeader, 36u);
        EXPECT_EQ(layout->dataDeclared, c.declared);
        EXPECT_EQ(layout->dataHeld, c.held);
        EXPECT_EQ(layout->DataRunsToEnd(), c.runsToEnd);
    }
}

TEST(ReadWaveLayout, KeepsWholeFramesOfWhatIsHeld)
{
    TempDir dir;
    // Stereo 16-bit: four bytes a frame; 2 frames and 3 bytes held.
    WaveBuilder().Pcm(2, 8000).DataBytes(Bytes(11, 1), 0xFFFFFFFF).WriteTo(dir / "in.wav");
    auto layout = ReadWaveLayout(dir / "in.wav");
    ASSERT_TRUE(layout);
    // 11 bytes held at 4 a frame are 2 whole frames. The result is counted in bytes, so 8, and the
    // last 3 bytes are left out.
    EXPECT_EQ(layout->FrameBytes(), 4u);
    EXPECT_EQ(layout->WholeFramesHeld(), 8u);
    // A block alignment of 0 counts channels × sample width.
    Bytes format = FormatBody(1, 2, 8000, 24);
    // Bytes 12 and 13 of the format body are the block alignment, low byte first, and both must be
    // cleared to make it 0. Two channels of 24 bits then give 2 × 3 = 6 bytes a frame, and 13
    // bytes held keep 12.
    format[12] = 0;
    format[13] = 0;
    WaveBuilder().Chunk("fmt ", format).DataBytes(Bytes(13, 1)).WriteTo(dir / "in.wav");
    layout = ReadWaveLayout(dir / "in.wav");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->FrameBytes(), 6u);
    EXPECT_EQ(layout->WholeFramesHeld(), 12u);
}

TEST(ReadWaveLayout, NothingForWhatIsNoWaveFile)
{
    TempDir dir;
    // The RIFF tag alone is not enough: this file has a full 12-byte header, but its form type is
    // AVI. The next one ends before any form type.
    WriteFile(dir / "text.wav", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    EXPECT_FALSE(ReadWaveLayout(dir / "text.wav"));
    WriteFile(dir / "short.wav", Bytes{'R', 'I', 'F', 'F'});
    EXPECT_FALSE(ReadWaveLayout(dir / "short.wav"));
    EXPECT_FALSE(ReadWaveLayout(dir / "missing.wav"));
    // A folder gives an empty result too, just as a missing file does, rather than an exception.
    EXPECT_FALSE(ReadWaveLayout(dir.path().string()));
}

// A file and the exact words expected for its damage; an empty `fault` means that nothing is
// wrong.
struct FaultCase {
    const char* name;
    Bytes file;
    const char* fault;
};

TEST(LayoutFault, SaysWhatTheWaveLibraryRefuses)
{
    const Bytes data = SampleBytes(kSamples);
    // Built step by step because of the loop. One format chunk, fifteen junk chunks and one data
    // chunk make 17, past the limit of 15 in the message.
    WaveBuilder fifteenChunks;
    fifteenChunks.Pcm(1, 8000);
    for (int i = 0; i < 15; ++i)
        fifteenChunks.Chunk("junk", Bytes(2, 0));
    fifteenChunks.DataBytes(data);
    // Each damaged file has a single fault, so no row depends on which fault is looked for first.
    // The empty data chunk needs the LIST chunk behind it, which shows that its size of 0 is meant
    // and not left by a stream.
    const FaultCase cases[] = {
        {"two format chunks", WaveBuilder().Pcm(1, 8000).Pcm(1, 8000).DataBytes(data).Build(),
         "it has 2 format chunks, where one belongs"},
        {"two data chunks", WaveBuilder().Pcm(1, 8000).DataBytes(data).DataBytes(data).Build(),
         "it has 2 data chunks, where one belongs"},
        {"sixteen chunks", fifteenChunks.Build(), "it has more than 15 chunks"},
        {"no format chunk", WaveBuilder().DataBytes(data).Build(), "it has no format chunk"},
        {"no data chunk", WaveBuilder().Pcm(1, 8000).Build(), "it has no data chunk"},
        {"an empty format chunk", WaveBuilder().Chunk("fmt ", {}).DataBytes(data).Build(),
         "its format chunk is empty or cut short"},
        {"an empty data chunk, then a chunk",
         WaveBuilder().Pcm(1, 8000).DataBytes({}).Chunk("LIST", Bytes(4, 0)).Build(),
         "it holds no sound: its data chunk is empty"},
        {"nothing wrong", WaveBuilder().Pcm(1, 8000).DataBytes(data).Build(), ""},
    };
    TempDir dir;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "in.wav", c.file);
        const auto layout = ReadWaveLayout(dir / "in.wav");
        // Damaged files must still give a layout: reading only records what is there, and
        // LayoutFault judges it afterwards.
        ASSERT_TRUE(layout);
        EXPECT_EQ(LayoutFault(*layout), c.fault);
    }
}

} // namespace
