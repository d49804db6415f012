/*
 * Turns a sound file into one set of speech and loudness figures, whatever its encoding. The first
 * bytes choose the path: a KOR header, an A-law WAVE, or else whatever libsndfile can read. Each
 * path decodes to 16-bit frames and feeds them to a SignalMeasure, which passes them on to a
 * speech meter and a loudness meter. The caller's result is assigned only after the whole sound
 * has been read, so a failure leaves it as it was and fills in the error text.
 */
#include "FileMeasure.h"

#include "coders/Tessel.h"
#include "wave/ALaw.h"
#include "wave/FileHandle.h"
#include "wave/Level.h"
#include "wave/WaveFile.h"
#include "workflow/KorHeader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace sonaris {

namespace {

constexpr size_t kBlockFrames = 8192;
constexpr uint64_t kLongestKorSamples = uint64_t{TesselSampleRate} * 3600;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Reads `count` bytes from the handle's position into `bytes`, a block at a
// time, handing each block on; false when the file ends first.
template <typename Sink>
bool ReadBlocks(FileHandle& in, uint64_t count, size_t unit, Sink&& sink)
{
    // The block is a multiple of `unit`, so no sample is split between two calls of the sink as
    // long as `count` is a multiple too. A count of 0 succeeds without calling the sink; on
    // failure the sink may already have taken earlier blocks.
    std::vector<uint8_t> block(kBlockFrames * unit);
    while (count > 0) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, block.size()));
        if (in.Read(block.data(), wanted) != static_cast<int64_t>(wanted))
            return false;
        sink(block.data(), wanted);
        count -= wanted;
    }
    return true;
}

// The bytes are joined as an int and then narrowed, which restores the sign: FF FF gives 65535 and
// becomes -1.
int16_t LittleEndianSample(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

// KOR_HQ holds 16-bit samples; KOR holds Tessel words, decoded as
// sonaris-wave decodes them: the whole payload through one decoder, whose
// state runs from word to word. A KOR file holds at most minutes of sound.
bool MeasureKor(FileHandle& in, uint64_t length, const uint8_t* header, FileMeasurement& result, std::string& error)
{
    // The length must be at least the header's size, as the unsigned subtraction below would wrap
    // otherwise.
    const std::string codec = KorCodec(header);
    const bool tessel = codec == KorCodecTessel;
    if (!tessel && codec != KorCodecPpcm16) {
        error = "a KOR file with the unknown codec \"" + codec + "\"";
        return false;
    }
    // The Tessel words are decoded in one piece: a payload of more than an
    // hour, far more than any KOR announcement holds, is not read into
    // memory.
    const uint64_t payload = length - KorFileHeader::Size;
    // Two bytes make a word and each word yields several codes, so the limit is compared in
    // samples; exactly an hour still passes. KOR_HQ needs no limit because it is measured block by
    // block.
    if (tessel && payload / 2 * TesselCodesPerWord(TesselDefaultBitRate) > kLongestKorSamples) {
        error = "longer than an hour: no KOR announcement is";
        return false;
    }
    SignalMeasure measure(1, TesselSampleRate);
    std::vector<uint16_t> words;
    std::vector<int16_t> samples;
    // The seek makes the start independent of what the caller has read. Halving and doubling drops
    // an odd last byte, so a payload of 5 bytes is read as 4.
    const bool read =
        in.Seek(KorFileHeader::Size) && ReadBlocks(in, payload / 2 * 2, 2, [&](const uint8_t* bytes, size_t n) {
            if (tessel) {
                for (size_t i = 0; i + 1 < n; i += 2)
                    words.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
                // Words are only collected here; measuring has to wait until all of them can be
                // decoded together.
                return;
            }
            samples.resize(n / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = LittleEndianSample(bytes + 2 * i);
            measure.Add(samples.data(), samples.size());
        });
    if (!read) {
        error = "cannot read the file";
        return false;
    }
    if (tessel) {
        if (!TesselDecode(words.data(), words.size(), TesselDefaultBitRate, samples)) {
            error = "the Tessel codec cannot start";
            return false;
        }
        measure.Add(samples.data(), samples.size());
    }
    result = measure.Result(tessel ? "KOR" : "KOR_HQ");
    return true;
}

// An A-law WAVE file as Sonaris writes it (8 kHz mono); MOH carries the
// version chunk, LUN does not. Nothing when the file is another WAVE file.
std::optional<bool> MeasureALaw(const std::string& path, FileMeasurement& result, std::string& error)
{
    // There are three outcomes: nothing lets the caller try libsndfile, false is a final failure
    // with `error` set, and true means measured. Analyse must run before the format is looked at,
    // and formatRead, not its return value, tells whether the fields are filled in.
    WaveFile wave;
    int formatRead = 0;
    // The library refuses to analyse A-law, but has read its format by then.
    if (!wave.Open(path) || (static_cast<void>(wave.Analyse(formatRead)), formatRead == 0) ||
        wave.format.formatTag != WaveFormat::kALaw)
        return std::nullopt;
    if (wave.format.channels != 1 || wave.format.samplesPerSec != 8000 || wave.format.bitsPerSample != 8) {
        error = "an A-law WAVE file, but not 8-bit mono at 8000 Hz";
        return false;
    }
    // An entry counts only with a non-zero offset, so an id alone does not make the file a MOH.
    bool versioned = false;
    for (const ChunkEntry& chunk : wave.chunkDirectory)
        versioned = versioned || (chunk.offset != 0 && std::memcmp(chunk.id.data(), "RAZA", 4) == 0);
    FileHandle in = FileHandle::OpenForReading(path);
    SignalMeasure measure(1, 8000);
    std::vector<int16_t> samples;
    // The 8 bytes skipped are the data chunk's id and size. dataHeld is what the file really holds
    // of the body, so a header that claims more does not make the read fail.
    const bool read = in.IsOpen() && in.Seek(uint64_t{wave.dataPos} + 8) &&
                      ReadBlocks(in, wave.dataHeld, 1, [&](const uint8_t* bytes, size_t n) {
                          // One A-law byte decodes to one sample, so in mono n is bytes, samples
                          // and frames alike.
                          samples.resize(n);
                          DecodeALaw(bytes, samples.data(), n);
                          measure.Add(samples.data(), n);
                      });
    if (!read) {
        error = "cannot read the file";
        return false;
    }
    result = measure.Result(versioned ? "MOH" : "LUN");
    return true;
}

// Any recording libsndfile reads, its samples rounded to 16 bits as the
// converter's decoder rounds them, at its own rate and channels.
bool MeasureRecording(const std::string& path, FileMeasurement& result, std::string& error)
{
    // libsndfile expects this structure zeroed before a file is opened for reading.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> in(sf_open(path.c_str(), SFM_READ, &info));
    if (!in) {
        error = std::string("not a recording that can be read (libsndfile: ") + sf_strerror(nullptr) + ")";
        return false;
    }
    // Checked while still signed, since a negative value would turn into a huge unsigned one
    // below.
    if (info.samplerate <= 0 || info.channels <= 0) {
        error = "the recording gives no rate or no channels";
        return false;
    }
    const auto channels = static_cast<unsigned>(info.channels);
    SignalMeasure measure(channels, static_cast<uint32_t>(info.samplerate));
    std::vector<float> block(kBlockFrames * channels);
    std::vector<int16_t> samples(block.size());
    for (;;) {
        // The return value counts frames, not single samples, hence the multiplication by the
        // channels below.
        const sf_count_t got = sf_readf_float(in.get(), block.data(), static_cast<sf_count_t>(kBlockFrames));
        if (got <= 0)
            break;
        const size_t count = static_cast<size_t>(got) * channels;
        for (size_t i = 0; i < count; ++i) {
            // Full scale 1.0 gives 32768, one more than 16 bits hold, and is clamped to 32767;
            // -1.0 gives -32768 and 0.5 gives 16384.
            const double scaled = std::clamp(static_cast<double>(block[i]) * 32768.0, -32768.0, 32767.0);
            samples[i] = static_cast<int16_t>(std::lrint(scaled));
        }
        measure.Add(samples.data(), static_cast<size_t>(got));
    }
    // A read of 0 frames ends the loop both at the end of the file and on a decoding error; only
    // this tells them apart.
    if (sf_error(in.get()) != SF_ERR_NO_ERROR) {
        error = std::string("cannot decode: ") + sf_strerror(in.get());
        return false;
    }
    result = measure.Result("recording");
    return true;
}

} // namespace

SignalMeasure::SignalMeasure(unsigned channels, uint32_t rate)
    : channels_(channels), rate_(rate), speech_(rate), loudness_(channels, rate)
{
}

// Can be called repeatedly with consecutive blocks. Loudness takes the interleaved channels, while
// the speech meter takes one channel, so several are averaged into mono_, which is kept between
// calls to reuse its memory.
void SignalMeasure::Add(const int16_t* samples, size_t frames)
{
    loudness_.Add(samples, frames);
    frames_ += frames;
    if (channels_ == 1) {
        speech_.Add(samples, frames);
        return;
    }
    mono_.resize(frames);
    if (channels_ == 2) {
        StereoToMono(samples, frames, mono_.data());
    } else {
        for (size_t i = 0; i < frames; ++i) {
            int32_t sum = 0;
            for (unsigned c = 0; c < channels_; ++c)
                sum += samples[i * channels_ + c];
            // Samples 100, 200 and 202 sum to 502 and give 167. A mean never leaves the 16-bit
            // range, so the cast loses nothing.
            mono_[i] = static_cast<int16_t>(std::lround(static_cast<double>(sum) / channels_));
        }
    }
    speech_.Add(mono_.data(), frames);
}

FileMeasurement SignalMeasure::Result(std::string kind) const
{
    FileMeasurement result;
    result.kind = std::move(kind);
    result.rate = rate_;
    result.channels = channels_;
    result.frames = frames_;
    result.speech = speech_.Result();
    result.loudness = loudness_.Result();
    return result;
}

bool MeasureFile(const std::string& path, FileMeasurement& result, std::string& error)
{
    FileHandle in = FileHandle::OpenForReading(path);
    const int64_t length = in.IsOpen() ? in.Size() : -1;
    if (length < 0) {
        error = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> start(static_cast<size_t>(std::min<int64_t>(length, KorFileHeader::Size)));
    const int64_t got = in.Read(start.data(), start.size());
    if (got < 0) {
        error = "cannot read the file";
        return false;
    }
    // A short file or a short read leaves fewer bytes than a header, and the tests below must see
    // only those.
    start.resize(static_cast<size_t>(got));
    if (IsKorFile(start.data(), start.size()))
        return MeasureKor(in, static_cast<uint64_t>(length), start.data(), result, error);
    // Twelve bytes cover "RIFF", the size and "WAVE". The inner test asks whether there is an
    // answer, not whether it is true, so a failed A-law file is not tried again as a recording.
    if (start.size() >= 12 && std::memcmp(start.data(), "RIFF", 4) == 0 &&
        std::memcmp(start.data() + 8, "WAVE", 4) == 0)
        if (const auto alaw = MeasureALaw(path, result, error))
            return *alaw;
    return MeasureRecording(path, result, error);
}

} // namespace sonaris
