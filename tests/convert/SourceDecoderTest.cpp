// Recordings the chain does not take as they are: decoded with libsndfile,
// resampled with libsoxr where the rate needs it, into 16-bit PCM WAVE.

#include "decode/SourceDecoder.h"
#include "ConvertFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>

using namespace sonaris;
using namespace sonaris::convert;
using namespace sonaris::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Every test tone lasts 1.5 s, so the expected length after resampling is simply 1.5 times the new
// rate: 72000 frames at 48000 Hz.
constexpr double kSeconds = 1.5;
constexpr double kHertz = 440.0;
// Half of full scale, or 0.5 as floating point. The room above it lets a lossy coder or the
// resampler's filter overshoot a little without clipping, which would spoil the amplitude checks.
constexpr double kAmplitude = 16384.0;

// A tone as 16-bit values, the same in every channel unless `firstOnly`.
std::vector<int16_t> ToneFrames(uint32_t rate, int channels, bool firstOnly = false)
{
    // The cast drops a fraction of a frame: 1.5 s at 11025 Hz is 16537.5 and gives 16537 frames.
    const auto frames = static_cast<size_t>(kSeconds * rate);
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels), 0);
    for (size_t i = 0; i < frames; ++i) {
        // The constants in front make the whole product a double before `i` enters it, so the
        // phase is not computed in integers. The largest result is 16384, which fits 16 bits.
        const auto value = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * kHertz * i / rate)));
        // With `firstOnly` the other channels keep the zeros the vector was filled with.
        for (int c = 0; c < (firstOnly ? 1 : channels); ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
    }
    return samples;
}

// Writes 16-bit values through libsndfile in `format`, which widens them
// exactly (24 and 32 bits; floating point as value / 32768) or keeps the top
// byte (8 bits).
bool WriteWithSndfile(const std::string& path, int format, uint32_t rate, int channels,
                      const std::vector<int16_t>& samples)
{
    // For writing, libsndfile takes the rate, channels and format from this structure, and the
    // other fields start at zero.
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // Without a handle, sf_strerror(nullptr) gives the reason of the failed open. The function
    // returns a value, so no ASSERT macro can be used here: the failure is recorded and the caller
    // stops its own test on the false result.
    if (!file) {
        ADD_FAILURE() << "libsndfile cannot write " << path << ": " << sf_strerror(nullptr);
        return false;
    }
    // The sf_writef functions count frames, not single values: 132300 stereo values are 66150
    // frames. An empty vector gives 0 frames and still counts as success, which leaves a file with
    // a header and no sound.
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    bool ok = false;
    // The container's bits are masked away, so a float body is recognized whatever file type holds
    // it.
    const int subtype = format & SF_FORMAT_SUBMASK;
    if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
        // A float holds any 16-bit value divided by 32768 without rounding, since the divisor is a
        // power of two: 16384 becomes 0.5. That is why decoding can be compared for equality, and
        // why float values are enough for the double format as well.
        std::vector<float> values(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            values[i] = static_cast<float>(samples[i]) / 32768.0f;
        ok = sf_writef_float(file, values.data(), frames) == frames;
    } else {
        ok = sf_writef_short(file, samples.data(), frames) == frames;
    }
    // Closing completes the header and flushes the file, so it has to come before the decoder
    // opens the same path.
    sf_close(file);
    return ok;
}

// What a decoded file says of itself, read from its bytes and not through the decoder under test.
// A format chunk that is too short leaves the zeros in place, so the expectations fail on plain
// values.
struct Decoded {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<int16_t> samples;
};

Decoded ReadDecoded(const std::string& path)
{
    const Bytes file = ReadFile(path);
    const Bytes fmt = ChunkBody(file, "fmt ");
    Decoded d;
    // The last field read lies at bytes 14 and 15, so 16 bytes are the least that can be read
    // without going past the end.
    if (fmt.size() < 16)
        return d;
    d.tag = GetU16(fmt, 0);
    d.channels = GetU16(fmt, 2);
    d.rate = GetU32(fmt, 4);
    d.bits = GetU16(fmt, 14);
    d.samples = SamplesOf(ChunkBody(file, "data"));
    return d;
}

// Takes one channel out of interleaved samples by starting at `which` and stepping a frame at a
// time: channel 1 of stereo is the values at 1, 3, 5 and so on. `channels` must not be 0, or the
// loop would not move.
std::vector<int16_t> Channel(const std::vector<int16_t>& samples, int channels, int which)
{
    std::vector<int16_t> one;
    for (size_t i = static_cast<size_t>(which); i < samples.size(); i += static_cast<size_t>(channels))
        one.push_back(samples[i]);
    return one;
}

// How near the decoded samples must come to the written ones. Exact is equality, and TopByte is
// equality after the low eight bits are dropped. Close is for lossy or resampled sound, where
// single samples cannot be compared, so length and tone amplitude are measured instead.
enum class Expect { Exact, TopByte, Close };

// One row of the table below. `rate` is what the file is written with and `decodedRate` what the
// copy must have; the test expects resampling just where the two differ.
struct FormatCase {
    const char* name;
    const char* file;
    int format;
    uint32_t rate;
    int channels;
    uint32_t decodedRate;
    Expect expect;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name << " (" << c.channels << " channels at " << c.rate << " Hz, decoded at " << c.decodedRate << " Hz)";
}

// Rates the chain takes are kept, such as 8000 or 22050 Hz, while 11025, 88200 and 96000 Hz go to
// 48000. A lossless format is therefore Exact only when its rate is kept. A new row needs a name
// that stays unique once its punctuation has become underscores.
const FormatCase kFormats[] = {
    {"24-bit WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, 44100, Expect::Exact},
    {"32-bit WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000, 1, 48000, Expect::Exact},
    {"8-bit WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 22050, Expect::TopByte},
    {"float WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 2, 32000, Expect::Exact},
    {"double WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 16000, 1, 16000, Expect::Exact},
    {"A-law WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, 8000, Expect::Close},
    {"mu-law WAVE", "a.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 8000, Expect::Close},
    {"extensible 16-bit WAVE", "a.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2, 44100, Expect::Exact},
    {"16-bit WAVE at 11025 Hz", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, 48000, Expect::Close},
    {"24-bit WAVE at 96000 Hz", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, 48000, Expect::Close},
    {"FLAC 16-bit", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 44100, Expect::Exact},
    {"FLAC 24-bit at 88200 Hz", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 88200, 2, 48000, Expect::Close},
    {"AIFF", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 2, 48000, Expect::Exact},
    {"Ogg Vorbis", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100, Expect::Close},
    {"Opus", "a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 48000, Expect::Close},
    {"MP3", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 44100, Expect::Close},
};

// gtest builds a new fixture object for each row, so each has its own `dir` and the rows can share
// file names such as a.wav.
class SourceDecoderTest : public ::testing::Test, public ::testing::WithParamInterface<FormatCase> {
protected:
    TempDir dir;
};

TEST_P(SourceDecoderTest, DecodesTo16BitPcmAtARateTheChainTakes)
{
    const FormatCase& c = GetParam();
    const std::vector<int16_t> written = ToneFrames(c.rate, c.channels);
    ASSERT_TRUE(WriteWithSndfile(dir / c.file, c.format, c.rate, c.channels, written));
    // This is the precondition of the rest: a file the chain took as it is would be handed back
    // under its own path, and no decoded copy would exist to look at.
    EXPECT_FALSE(ChainTakesAsIs(dir / c.file));

    const DecodedSource source = PrepareRecording(dir / c.file, dir / "decoded.wav");
    ASSERT_TRUE(source.ok()) << source.error;
    EXPECT_TRUE(source.decoded);
    EXPECT_EQ(source.path, dir / "decoded.wav");
    EXPECT_EQ(source.sourceRate, c.rate);
    EXPECT_EQ(source.sourceChannels, static_cast<uint32_t>(c.channels));
    EXPECT_EQ(source.resampled, c.decodedRate != c.rate);
    EXPECT_FALSE(source.mixedDown);
    // The copy has to pass the very check that the source failed above, or decoding would not have
    // helped.
    EXPECT_TRUE(ChainTakesAsIs(source.path));

    const Decoded d = ReadDecoded(source.path);
    EXPECT_EQ(d.tag, 1u);
    EXPECT_EQ(d.bits, 16u);
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.rate, c.decodedRate);
    switch (c.expect) {
    case Expect::Exact: EXPECT_EQ(d.samples, written); break;
    case Expect::TopByte: {
        std::vector<int16_t> top = written;
        // The shift rounds towards minus infinity, also for negative values: 300 becomes 256 and
        // -1 becomes -256. Multiplying by 256 puts the byte back in its place with the low bits at
        // zero.
        for (int16_t& s : top)
            s = static_cast<int16_t>((s >> 8) * 256);
        EXPECT_EQ(d.samples, top);
        break;
    }
    case Expect::Close: {
        // The length and the tone survive; lossy coders may add a little.
        const double seconds = static_cast<double>(d.samples.size()) / c.channels / d.rate;
        // A tenth of a second leaves room for the padding that block-based coders put around the
        // sound.
        EXPECT_NEAR(seconds, kSeconds, 0.1);
        for (int channel = 0; channel < c.channels; ++channel) {
            const std::vector<int16_t> one = Channel(d.samples, c.channels, channel);
            // Only the middle half is measured, about 0.375 s to 1.125 s, because coder padding
            // and the resampler's filter disturb the ends. The tolerance of 6 percent is about 983
            // steps either way.
            const size_t quarter = one.size() / 4;
            EXPECT_NEAR(ToneAmplitude(one, quarter, 3 * quarter, kHertz, d.rate), kAmplitude, 0.06 * kAmplitude)
                << "channel " << channel;
        }
        break;
    }
    }
}

// gtest allows only letters, digits and underscores in these names, so "24-bit WAVE" becomes
// "24_bit_WAVE". The cast matters because isalnum is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Formats, SourceDecoderTest, ::testing::ValuesIn(kFormats), [](const auto& testInfo) {
    std::string name;
    for (const char* p = testInfo.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// For the tests that build their own files instead of taking a row of kFormats.
class SourceDecoding : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SourceDecoding, AWaveTheChainTakesGoesInUntouched)
{
    // These are the rates that the ChainTakesRate test below expects to be accepted, each tried in
    // mono and stereo.
    for (uint32_t rate : {8000u, 16000u, 22050u, 24000u, 32000u, 40000u, 44100u, 48000u}) {
        for (uint16_t channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s)");
            WaveBuilder().Pcm(channels, rate).Data(ToneFrames(rate, channels)).WriteTo(dir / "in.wav");
            const DecodedSource source = PrepareRecording(dir / "in.wav", dir / "decoded.wav");
            ASSERT_TRUE(source.ok()) << source.error;
            EXPECT_FALSE(source.decoded);
            // Untouched means that the path handed back is the input's own. No turn of the loop
            // may write decoded.wav, so a copy made by any of them would show up here.
            EXPECT_EQ(source.path, dir / "in.wav");
            EXPECT_FALSE(std::filesystem::exists(dir / "decoded.wav"));
        }
    }
}

TEST_F(SourceDecoding, MoreThanTwoChannelsAreAveragedToMono)
{
    // Six channels with the tone only in the first: the average is a sixth.
    const std::vector<int16_t> written = ToneFrames(44100, 6, true);
    ASSERT_TRUE(WriteWithSndfile(dir / "surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 6, written));
    const DecodedSource source = PrepareRecording(dir / "surround.wav", dir / "decoded.wav");
    ASSERT_TRUE(source.ok()) << source.error;
    EXPECT_TRUE(source.decoded);
    EXPECT_TRUE(source.mixedDown);
    // 44100 Hz is a rate the chain takes, so only the channels change and each output sample can
    // be compared with one input frame.
    EXPECT_FALSE(source.resampled);
    const Decoded d = ReadDecoded(source.path);
    EXPECT_EQ(d.channels, 1u);
    EXPECT_EQ(d.rate, 44100u);
    // This must stop the test on a mismatch, as the loop below uses the decoded length to index
    // `written`.
    ASSERT_EQ(d.samples.size(), written.size() / 6);
    // Half a step is the most that rounding to a whole sample can add: a peak of 16384 gives
    // 2730.67, and 2731 is 0.33 away from it.
    for (size_t i = 0; i < d.samples.size(); ++i)
        ASSERT_NEAR(d.samples[i], written[6 * i] / 6.0, 0.5) << "frame " << i;
}

TEST_F(SourceDecoding, A16BitWaveWithFourChannelsIsMixedDownToo)
{
    // The wave library opens it, but the chain has no way for four channels.
    WaveBuilder().Pcm(4, 16000).Data(ToneFrames(16000, 4)).WriteTo(dir / "quad.wav");
    EXPECT_FALSE(ChainTakesAsIs(dir / "quad.wav"));
    const DecodedSource source = PrepareRecording(dir / "quad.wav", dir / "decoded.wav");
    ASSERT_TRUE(source.ok()) << source.error;
    EXPECT_TRUE(source.mixedDown);
    const Decoded d = ReadDecoded(source.path);
    EXPECT_EQ(d.channels, 1u);
    // All four channels carry the same value, so their average is that value again and the mono
    // tone must come back exactly.
    EXPECT_EQ(d.samples, ToneFrames(16000, 1));
}

TEST_F(SourceDecoding, ResamplingGivesTheSameBytesEveryTime)
{
    // 37800 Hz is not a rate the chain takes, which forces both runs through the resampler.
    ASSERT_TRUE(WriteWithSndfile(dir / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 37800, 2, ToneFrames(37800, 2)));
    ASSERT_TRUE(PrepareRecording(dir / "in.flac", dir / "first.wav").ok());
    ASSERT_TRUE(PrepareRecording(dir / "in.flac", dir / "second.wav").ok());
    // Whole files are compared, header included. The length below divides by 4 because a stereo
    // frame has two samples of two bytes: 56700 frames at 37800 Hz should become about 72000.
    const Bytes first = ReadFile(dir / "first.wav");
    EXPECT_EQ(first, ReadFile(dir / "second.wav"));
    // 1.5 s at 48000 Hz, give or take the filter's edges.
    EXPECT_NEAR(static_cast<double>(ChunkBody(first, "data").size()) / 4, kSeconds * 48000, 4);
}

// Beyond full scale clipped, halves rounded to even, what is no number
// silence.
TEST_F(SourceDecoding, FullScaleFloatIsClippedNotWrapped)
{
    // Written directly with libsndfile, since WriteWithSndfile starts from 16-bit values and could
    // not carry anything beyond full scale or a NaN. The rate is one the chain takes, so no
    // resampling filter alters the values.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((dir / "loud.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // One 16-bit step. The values at 1.5 and 2.5 steps lie exactly between two integers and tell
    // the rounding rules apart: both must give 2, where rounding halves upwards would give 3 for
    // the second.
    const float step = 1.0f / 32768.0f;
    const float values[] = {1.0f,
                            1.5f,
                            -1.0f,
                            -2.0f,
                            0.5f,
                            -0.5f,
                            0.999f,
                            0.0f,
                            1.5f * step,
                            2.5f * step,
                            -2.5f * step,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    sf_write_float(file, values, std::size(values));
    sf_close(file);
    const DecodedSource source = PrepareRecording(dir / "loud.wav", dir / "decoded.wav");
    ASSERT_TRUE(source.ok()) << source.error;
    // In the order written: 1.0 would be 32768, one more than fits, and becomes 32767, while -1.0
    // fits as -32768. 0.999 times 32768 is 32735.2 and gives 32735. The NaN gives 0, and the
    // infinities end at the two limits.
    EXPECT_EQ(ReadDecoded(source.path).samples, (std::vector<int16_t>{32767, 32767, -32768, -32768, 16384, -16384,
                                                                      32735, 0, 2, 2, -2, 0, 32767, -32768}));
}

TEST_F(SourceDecoding, RefusesWhatCannotBeReadWithTheReason)
{
    // A proper body, so that the files with a repeated chunk have nothing wrong with them but the
    // repetition.
    const Bytes data = SampleBytes(ToneFrames(8000, 1));
    WriteFile(dir / "text.wav", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteFile(dir / "broken.wav", WaveBuilder().Chunk("junk", Bytes(20, 7)).Build());
    WriteFile(dir / "two-formats.wav", WaveBuilder().Pcm(1, 8000).Pcm(1, 8000).DataBytes(data).Build());
    WriteFile(dir / "two-data.wav", WaveBuilder().Pcm(1, 8000).DataBytes(data).DataBytes(data).Build());
    // An MPEG frame header and zeros: 100 bytes of what looks like MP3.
    Bytes mp3(100, 0);
    mp3[0] = 0xFF;
    mp3[1] = 0xFB;
    mp3[2] = 0x90;
    mp3[3] = 0x64;
    WriteFile(dir / "cut.mp3", mp3);
    const std::pair<std::string, const char*> cases[] = {
        {dir / "missing.flac", "cannot open: No such file or directory"},
        {dir / "text.wav", "not a recording that can be read (libsndfile: "},
        {dir / "broken.wav", "not a usable WAVE file: it has no format chunk (Open: Chunk positioning failed (7))"},
        {dir / "two-formats.wav",
         "not a usable WAVE file: it has 2 format chunks, where one belongs (Open: Chunk positioning failed (7))"},
        {dir / "two-data.wav",
         "not a usable WAVE file: it has 2 data chunks, where one belongs (Open: Secondary data chunk detected (6))"},
        {dir / "cut.mp3", "not a recording that can be read: no sound found in it, or it is cut short"},
    };
    // The expected text is matched as a part of the message, because what follows "libsndfile: "
    // is that library's own wording.
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path);
        const DecodedSource source = PrepareRecording(path, dir / "decoded.wav");
        EXPECT_FALSE(source.ok());
        EXPECT_THAT(source.error, HasSubstr(says));
        EXPECT_THAT(source.error, Not(HasSubstr("pipe")));
    }
}

// What the window shows of a refusal comes from its kind; the words are
// said of the recording the user chose, never of a decoded copy.
TEST_F(SourceDecoding, EveryRefusalHasAKindAndSpeaksOfTheRecording)
{
    WriteFile(dir / "text.wav", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteFile(dir / "broken.wav", WaveBuilder().Chunk("junk", Bytes(20, 7)).Build());
    // One below the lowest rate taken.
    WriteFile(dir / "low.wav", WaveBuilder().Pcm(1, 999).DataBytes(Bytes(4000, 1)).Build());
    // No samples at all: the file opens and its rate is fine, so the refusal can only come from
    // finding nothing to decode.
    ASSERT_TRUE(WriteWithSndfile(dir / "empty.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 1, {}));
    // An AIFF file whose common chunk gives a rate of 0 (an extended
    // number of all zeros): libsndfile reads it as 1 Hz.
    Bytes aiff = {'F', 'O', 'R', 'M', 0, 0,  0, 0, 'A', 'I', 'F',  'F',  'C', 'O',
                  'M', 'M', 0,   0,   0, 18, 0, 1, 0,   0,   0x1F, 0x40, 0,   16};
    // These ten zero bytes are the rate, the last field of the common chunk. Its declared size of
    // 18 is made of the 8 bytes before them and these 10.
    aiff.resize(aiff.size() + 10, 0);
    const Bytes sound = {'S', 'S', 'N', 'D', 0, 0, 0x3E, 0x88, 0, 0, 0, 0, 0, 0, 0, 0};
    aiff.insert(aiff.end(), sound.begin(), sound.end());
    // The sound chunk declares 0x3E88, or 16008 bytes: the 8 zero bytes that end `sound` and these
    // 16000.
    aiff.resize(aiff.size() + 16000, 0);
    // The size of the outer chunk leaves out its own name and size field, 8 bytes. The file has
    // 16054 bytes by now, which gives 16046.
    const auto formSize = static_cast<uint32_t>(aiff.size() - 8);
    // AIFF numbers are big-endian, so the highest byte goes first into bytes 4 to 7: 16046 is
    // stored as 0, 0, 0x3E, 0xAE. It can be filled in only now that the length is final.
    for (int i = 0; i < 4; ++i)
        aiff[4 + i] = static_cast<uint8_t>(formSize >> (24 - 8 * i));
    WriteFile(dir / "zero.aiff", aiff);

    const struct {
        const char* name;
        DecodeRefusal refusal;
        const char* says;
    } cases[] = {
        {"missing.flac", DecodeRefusal::CannotOpen, "cannot open: No such file or directory"},
        {"text.wav", DecodeRefusal::Unreadable, "not a recording that can be read"},
        {"broken.wav", DecodeRefusal::DamagedWave, "not a usable WAVE file: it has no format chunk"},
        {"low.wav", DecodeRefusal::Rate, "a sample rate of 999 Hz is no recording's"},
        {"empty.aiff", DecodeRefusal::NoSound, "holds no sound: it decodes to no samples"},
        {"zero.aiff", DecodeRefusal::Rate, "a sample rate of 0 Hz is no recording's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedSource source = PrepareRecording(dir / c.name, dir / "decoded.wav");
        EXPECT_THAT(source.error, HasSubstr(c.says));
        // The kind is checked apart from the words, since a right message with a wrong kind would
        // still show the wrong text in the window.
        EXPECT_EQ(source.refusal, c.refusal);
        EXPECT_THAT(source.error, Not(HasSubstr("Empty data or format chunk")));
    }
    // The message must say 0 Hz although libsndfile reports 1, so the rate has to be taken from
    // the file's own field.
    EXPECT_THAT(RateRefusalOf(dir / "zero.aiff"), HasSubstr("of 0 Hz"));
}

// A recording whose header gives more than a 16-bit WAVE file can hold is
// refused from the header before anything is decoded: here 2.2 GB of 8-bit
// samples (a sparse file, taking no room) that would be 4.4 GB decoded.
TEST_F(SourceDecoding, ARecordingTooLongForTheDecodedCopyIsRefusedBeforeDecoding)
{
    // The size fits the 32-bit field of a WAVE header, but twice as much, 4400000000, is beyond
    // 4294967295.
    const uint32_t dataBytes = 2'200'000'000u;
    // Only two bytes of sound are written while the header declares them all. The next line
    // stretches the file to the declared size behind its 44 bytes of header, so it is not taken
    // for one cut short.
    WaveBuilder().Format(1, 1, 8000, 8).DataBytes(Bytes(2, 128), dataBytes).WriteTo(dir / "long.wav");
    std::filesystem::resize_file(dir / "long.wav", 44 + uint64_t{dataBytes});
    const DecodedSource source = PrepareRecording(dir / "long.wav", dir / "decoded.wav");
    EXPECT_EQ(source.error, "too long: more than 4 GB as a 16-bit WAVE file");
    EXPECT_EQ(source.refusal, DecodeRefusal::TooLong);
    // Not even the beginning of a copy may be left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "decoded.wav"));
}

TEST(RateRefusal, OnlyRatesThatRecordingsHave)
{
    // Both limits, 1000 and 768000, are themselves taken. Passing here only means that the rate is
    // plausible: 11025 and 96000 Hz pass and are still resampled, because ChainTakesRate refuses
    // them.
    for (uint64_t rate : {1000ull, 8000ull, 11025ull, 96000ull, 768000ull})
        EXPECT_EQ(RateRefusal(rate), "") << rate;
    // 999 and 768001 lie just outside the limits, and the message has to repeat the number exactly
    // as it was given.
    for (uint64_t rate : {0ull, 1ull, 999ull, 768001ull, 4000000000ull})
        EXPECT_EQ(RateRefusal(rate), "a sample rate of " + std::to_string(rate) +
                                         " Hz is no recording's; rates from 1000 to 768000 Hz are taken")
            << rate;
}

// A few hundred bytes declaring a rate no recording has would be hours of
// sound at 48000 Hz: refused from the header, before anything is decoded.
TEST_F(SourceDecoding, ARateNoRecordingHasIsRefusedFromTheHeader)
{
    // As 8-bit stereo at 1 Hz, these 200 bytes are 100 frames and so 100 s of sound, which would
    // grow to 4.8 million frames at 48000 Hz.
    Bytes bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // 4000000000 is more than a signed 32-bit number holds, so the rate must stay unsigned all the
    // way into the message. The streamed case declares the largest possible data size, which must
    // not hide the refusal of its rate.
    struct Case {
        const char* name;
        Bytes file;
        const char* says;
    } cases[] = {
        {"8-bit stereo at 1 Hz", WaveBuilder().Format(1, 2, 1, 8).DataBytes(bytes).Build(), "of 1 Hz"},
        {"16-bit at 999 Hz", WaveBuilder().Pcm(1, 999).DataBytes(bytes).Build(), "of 999 Hz"},
        {"16-bit at 4 GHz", WaveBuilder().Pcm(1, 4000000000u).DataBytes(bytes).Build(), "of 4000000000 Hz"},
        {"streamed at 2 MHz", WaveBuilder().Pcm(2, 2000000).DataBytes(bytes, 0xFFFFFFFF).Build(), "of 2000000 Hz"},
    };
    // The same in.wav is overwritten on each turn, and both entry points must refuse it: the check
    // of the rate alone and the whole preparation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "in.wav", c.file);
        EXPECT_THAT(RateRefusalOf(dir / "in.wav"), HasSubstr(c.says));
        const DecodedSource source = PrepareRecording(dir / "in.wav", dir / "decoded.wav");
        EXPECT_FALSE(source.ok());
        EXPECT_FALSE(std::filesystem::exists(dir / "decoded.wav"));
    }
    // Other formats through libsndfile's header.
    ASSERT_TRUE(WriteWithSndfile(dir / "low.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 500, 1, ToneFrames(500, 1)));
    EXPECT_THAT(RateRefusalOf(dir / "low.aiff"), HasSubstr("a sample rate of 500 Hz is no recording's"));
    EXPECT_THAT(PrepareRecording(dir / "low.aiff", dir / "decoded.wav").error, HasSubstr("of 500 Hz"));
    // Taken: a rate recordings have, and a file whose rate cannot be read.
    WaveBuilder().Pcm(1, 8000).Data(ToneFrames(8000, 1)).WriteTo(dir / "good.wav");
    // An empty string means no objection to the rate. A missing file gets one too, because failing
    // to open is reported by PrepareRecording with its own kind.
    EXPECT_EQ(RateRefusalOf(dir / "good.wav"), "");
    EXPECT_EQ(RateRefusalOf(dir / "missing.wav"), "");
}

// The lowest rate taken is resampled 48-fold; the resampler works through a
// buffer of one block whatever the ratio, so many calls cover one input block.
TEST_F(SourceDecoding, TheLowestRateIsResampledExactlyThroughOneBlock)
{
    // At 1000 Hz the tone of 440 Hz is just below half the rate, the highest that can be
    // represented. The 1500 frames written should become 72000.
    ASSERT_TRUE(WriteWithSndfile(dir / "low.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1000, 2, ToneFrames(1000, 2)));
    const DecodedSource source = PrepareRecording(dir / "low.wav", dir / "decoded.wav");
    ASSERT_TRUE(source.ok()) << source.error;
    EXPECT_TRUE(source.resampled);
    const Decoded d = ReadDecoded(source.path);
    EXPECT_EQ(d.rate, 48000u);
    EXPECT_EQ(d.channels, 2u);
    EXPECT_NEAR(static_cast<double>(d.samples.size()) / 2, kSeconds * 48000, 4);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<int16_t> one = Channel(d.samples, 2, channel);
        const size_t quarter = one.size() / 4;
        // The tolerance is half of that in the format table, as no lossy coder takes part: only
        // the 8-bit source and the resampler can change the amplitude.
        EXPECT_NEAR(ToneAmplitude(one, quarter, 3 * quarter, kHertz, d.rate), kAmplitude, 0.03 * kAmplitude);
    }
}

TEST(ChainTakesRate, TheRatesOfThePreparation)
{
    for (uint32_t rate : {8000u, 16000u, 22050u, 24000u, 32000u, 40000u, 44100u, 48000u})
        EXPECT_TRUE(ChainTakesRate(rate)) << rate;
    // 7999 is just below the lowest rate taken, and 11025 and 12000 lie between taken ones, so a
    // mere check of the range would fail here.
    for (uint32_t rate : {0u, 7999u, 11025u, 12000u, 88200u, 96000u, 192000u})
        EXPECT_FALSE(ChainTakesRate(rate)) << rate;
}

} // namespace

// The body read through the decoder is the decoded copy's body, on every
// reading: every 16-bit value of a lossless recording as it is (the extremes
// too), resampled and mixed-down samples as the copy has them.
TEST_F(SourceDecoding, TheDecodedBodyIsTheDecodedCopysBodyOnEveryReading)
{
    // The counter is wider than the samples on purpose: a 16-bit one could not go past 32767, and
    // the loop would not end.
    std::vector<int16_t> everyValue;
    for (int32_t v = -32768; v <= 32767; ++v)
        everyValue.push_back(static_cast<int16_t>(v));
    // `asWritten` is false where the rate or the number of channels changes; there the decoded
    // copy alone says what is right. With three channels, 65536 values make 21845 frames and the
    // one left over is not written.
    struct BodyCase {
        const char* file;
        int format;
        uint32_t rate;
        int channels;
        // The samples come out as they went in.
        bool asWritten;
    };
    for (const BodyCase& c : {BodyCase{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, true},
                              BodyCase{"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1, true},
                              BodyCase{"x.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 2, true},
                              BodyCase{"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 32000, 2, true},
                              BodyCase{"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 11025, 1, false},
                              BodyCase{"q.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 3, false}}) {
        SCOPED_TRACE(c.file);
        const std::string path = dir / c.file;
        ASSERT_TRUE(WriteWithSndfile(path, c.format, c.rate, c.channels, everyValue));
        const DecodedSource copy = PrepareRecording(path, dir / "copy.wav");
        ASSERT_TRUE(copy.ok()) << copy.error;
        const Bytes copyBody = ChunkBody(ReadFile(copy.path), "data");
        if (c.asWritten) {
            EXPECT_EQ(SamplesOf(copyBody), everyValue);
        }

        // Takes the error of Open and later that of Survey, so a failed step can be reported with
        // its reason.
        DecodedSource opened;
        const std::unique_ptr<DecodedBody> body = DecodedBody::Open(path, opened);
        ASSERT_TRUE(body) << opened.error;
        Bytes surveyed;
        ASSERT_TRUE(body->Survey(
            [&](const int16_t* samples, size_t count) {
                // WAVE samples are little-endian, so the low byte goes first. The cast to unsigned
                // before the shift keeps the sign out of the high byte: -2 is 0xFFFE and gives
                // 0xFE, 0xFF.
                for (size_t i = 0; i < count; ++i) {
                    surveyed.push_back(static_cast<uint8_t>(samples[i] & 0xFF));
                    surveyed.push_back(static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8));
                }
                return true;
            },
            {}, opened))
            << opened.error;
        EXPECT_EQ(body->BodyBytes(), copyBody.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of more than a
        // hundred thousand bytes.
        EXPECT_TRUE(surveyed == copyBody);
        // The second reading shows whether rewinding really starts afresh: anything left over from
        // the first, in the resampled case too, would change the bytes.
        for (int reading = 0; reading < 2; ++reading) {
            ASSERT_TRUE(body->RewindBody());
            // In odd pieces, and one more byte than there is.
            Bytes read(copyBody.size() + 1);
            size_t got = 0;
            // The pieces grow by 2, as 998, 1000, 1002, and so end at ever different places. 998
            // is no multiple of 4, so a stereo frame is split between two calls. Since the buffer
            // is one byte longer than the body, the loop ends at the call that returns 0.
            for (size_t piece = 998; got < read.size(); piece += 2) {
                const size_t n = body->ReadBody(read.data() + got, std::min(piece, read.size() - got));
                got += n;
                if (n == 0)
                    break;
            }
            // Cut to what was delivered, so that the comparison covers the length as well as the
            // bytes.
            read.resize(got);
            EXPECT_TRUE(read == copyBody) << "reading " << reading;
        }
    }
}
