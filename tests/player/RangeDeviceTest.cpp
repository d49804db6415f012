// The source a playback pulls from: exactly the bytes of a range of a file's
// data, in whole frames, and where a count of bytes heard lies in the data.

#include "ui/player/RangeDevice.h"
#include "tests/support/WaveBuilder.h"
#include "ui/player/QtAudioDevice.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sonaris;
using namespace sonaris::test;

namespace {

// Every sample in the test files carries its own place as its value: the sample at data byte b is
// b / 2 + 1, so a wrong offset shows in the values read. A range test first calls WriteCounting,
// which leaves the file open in file_ and the size of its data in dataSize, then builds a
// RangeDevice on both. Start sets the range in data bytes, ReadAll drains it, and Counting gives
// the samples expected. The last test goes through QtAudioDevice instead and checks which error
// Open returns.
constexpr qint64 HeaderSize = 44;

class Range : public ::testing::Test {
protected:
    // A mono file of `count` samples numbered 1, 2, 3, ...
    void WriteCounting(size_t count, std::optional<uint32_t> declaredData = std::nullopt)
    {
        std::vector<int16_t> samples(count);
        // Values are unique only while count stays within 32767, the most an int16_t holds.
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>(i + 1);
        Bytes file = WaveBuilder().Pcm(1, 8000).DataBytes(SampleBytes(samples), declaredData).Build();
        WriteFile(dir / "counting.wav", file);
        // A declared size wins over the real one: 100 samples declared as 400 bytes give 400 here,
        // though only 200 are in the file.
        dataSize = declaredData.value_or(static_cast<uint32_t>(count * 2));
        file_.setFileName(QString::fromStdString(dir / "counting.wav"));
        ASSERT_TRUE(file_.open(QIODevice::ReadOnly));
    }

    // Reads the device in pieces of `piece` bytes until it gives no more.
    static std::vector<int16_t> ReadAll(QIODevice& device, qint64 piece)
    {
        QByteArray all;
        // The bound turns a device that never runs dry into a failed comparison instead of a hang.
        for (int guard = 0; guard < 100000; ++guard) {
            const QByteArray part = device.read(piece);
            if (part.isEmpty())
                break;
            all += part;
        }
        return SamplesOf(Bytes(all.begin(), all.end()));
    }

    static std::vector<int16_t> Counting(int first, int last)
    {
        std::vector<int16_t> samples;
        for (int i = first; i <= last; ++i)
            samples.push_back(static_cast<int16_t>(i));
        return samples;
    }

    // Declared before file_, so that the file is closed before the directory object is destroyed.
    TempDir dir;
    QFile file_;
    qint64 dataSize = 0;
};

TEST_F(Range, ReadsExactlyTheRangeInAnyPieces)
{
    WriteCounting(1000);
    // One frame, many frames, an odd count that cuts a frame, and more than the whole range.
    for (qint64 piece : {2, 320, 321, 3200}) {
        SCOPED_TRACE(piece);
        RangeDevice device(file_, HeaderSize, dataSize, 2);
        ASSERT_TRUE(device.Start(200, 1000));
        EXPECT_EQ(device.size(), 800);
        EXPECT_EQ(device.bytesAvailable(), 800);
        // Byte 200 is sample 101. The end is exclusive, so byte 1000 makes sample 500 the last.
        EXPECT_EQ(ReadAll(device, piece), Counting(101, 500));
        EXPECT_TRUE(device.atEnd());
        EXPECT_EQ(device.bytesAvailable(), 0);
    }
}

TEST_F(Range, RangesOutsideTheDataAreRefused)
{
    WriteCounting(100);
    RangeDevice device(file_, HeaderSize, dataSize, 2);
    // The data has 200 bytes, so this end lies one frame too far.
    EXPECT_FALSE(device.Start(0, 202));
    EXPECT_FALSE(device.Start(100, 98));
    EXPECT_FALSE(device.Start(-2, 10));
    // An empty range at the very end is valid and gives no bytes.
    ASSERT_TRUE(device.Start(200, 200));
    EXPECT_EQ(ReadAll(device, 320), std::vector<int16_t>());
    EXPECT_TRUE(device.atEnd());
}

TEST_F(Range, AFrameCutByTheEndIsNotPlayed)
{
    WriteCounting(100);
    RangeDevice device(file_, HeaderSize, dataSize, 2);
    // Eleven bytes hold five whole frames, samples 6 to 10; the odd byte is dropped.
    ASSERT_TRUE(device.Start(10, 21));
    EXPECT_EQ(ReadAll(device, 3), Counting(6, 10));
}

TEST_F(Range, AFileShorterThanItsHeaderEndsWhereItEnds)
{
    // The data chunk claims 400 bytes, the file holds 100 samples.
    WriteCounting(100, 400);
    RangeDevice device(file_, HeaderSize, dataSize, 2);
    // Accepted because the range fits the declared size; reading then stops at sample 100, where
    // the file ends.
    ASSERT_TRUE(device.Start(100, 400));
    EXPECT_EQ(ReadAll(device, 64), Counting(51, 100));
    EXPECT_TRUE(device.atEnd());
    EXPECT_EQ(device.read(64).size(), 0);
}

TEST_F(Range, SeeksAreFollowedInTheHeardPosition)
{
    WriteCounting(10000);
    RangeDevice device(file_, HeaderSize, dataSize, 2);
    ASSERT_TRUE(device.Start(1000, 19000));
    EXPECT_EQ(device.read(3000).size(), 3000);
    // Seek counts from the start of the range: 1000 + 10000 is data byte 11000, sample 5501.
    ASSERT_TRUE(device.seek(10000));
    EXPECT_EQ(device.read(2).at(0), static_cast<char>((11000 / 2 + 1) & 0xFF));
    // With the two bytes before, 1000 are read after the jump, so the final drain begins at byte
    // 12000.
    EXPECT_EQ(device.read(998).size(), 998);
    // Heard: 0 … 3000 bytes lie before the jump, the rest after it.
    EXPECT_EQ(device.PositionAfter(0), 1000);
    EXPECT_EQ(device.PositionAfter(2999), 3999);
    // Byte 3000 is the first one read after the jump, so the position leaps from 3999 to 11000.
    EXPECT_EQ(device.PositionAfter(3000), 11000);
    EXPECT_EQ(device.PositionAfter(3500), 11500);
    // Never beyond the end.
    EXPECT_EQ(device.PositionAfter(100000), 19000);
    // The rest of the range after the jump.
    EXPECT_EQ(ReadAll(device, 320), Counting(6001, 9500));
}

TEST_F(Range, TheEndCanMoveDuringAPlayback)
{
    WriteCounting(1000);
    RangeDevice device(file_, HeaderSize, dataSize, 2);
    ASSERT_TRUE(device.Start(0, 400));
    EXPECT_EQ(device.read(400).size(), 400);
    EXPECT_TRUE(device.atEnd());
    // Moving the end from 400 to 600 reopens a drained device for samples 201 to 300.
    ASSERT_TRUE(device.SetEnd(600));
    EXPECT_FALSE(device.atEnd());
    EXPECT_EQ(ReadAll(device, 320), Counting(201, 300));
    EXPECT_FALSE(device.SetEnd(2002));
}

// Files that cannot be played are refused before the sound system is asked.
TEST(QtAudioDeviceOpen, RefusesWhatItCannotPlay)
{
    TempDir dir;
    const std::vector<int16_t> samples(800, 100);
    WaveBuilder().Pcm(1, 8000).Data(samples).WriteTo(dir / "pcm8.wav");
    WaveBuilder().Format(6, 1, 8000, 8).DataBytes(Bytes(800, 0xD5)).WriteTo(dir / "alaw.wav");
    WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(800, 0x80)).WriteTo(dir / "eight-bit.wav");
    WaveBuilder().Format(1, 3, 8000, 16).Data(samples).WriteTo(dir / "three-channels.wav");
    WriteFile(dir / "text.wav", Bytes{'h', 'e', 'l', 'l', 'o'});
    const std::pair<std::string, uint32_t> cases[] = {
        {dir / "missing.wav", DeviceError::CannotOpen},    {dir / "text.wav", DeviceError::NotPcm},
        {dir / "alaw.wav", DeviceError::NotPcm},           {dir / "eight-bit.wav", DeviceError::NotPcm},
        {dir / "three-channels.wav", DeviceError::NotPcm},
    };
    // One device takes all the cases, so a refused file must leave it closed and ready for the
    // next Open.
    QtAudioDevice device;
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(device.Open(path), error);
        EXPECT_FALSE(device.IsOpen());
    }
}

} // namespace
