#pragma once

// Recordings that the chain does not take as they are: decoded with
// libsndfile and, at a rate the chain has no conversion for, resampled with
// libsoxr to 48000 Hz, into a 16-bit PCM WAVE file that the chain takes.

#include "wave/PcmBody.h"
#include "wave/WaveLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonaris {

// The rate that recordings at other rates are resampled to.
inline constexpr uint32_t ResampleRate = 48000;

// The rates that recordings have. Outside them a header is broken or hostile:
// at 1 Hz a few bytes would be resampled into hours of sound.
inline constexpr uint32_t LowestRecordingRate = 1000;
inline constexpr uint32_t HighestRecordingRate = 768000;

// Why a recording at `rate` samples per second is refused; empty when its
// rate is one that recordings have.
std::string RateRefusal(uint64_t rate);

// The same for a recording file, from its header alone (the format chunk of
// a WAVE file, what libsndfile reads of another); empty also when the rate
// cannot be read, which leaves the refusal to the decoding.
std::string RateRefusalOf(const std::string& path);
// The same from the layout of a WAVE file, read already.
std::string RateRefusalOf(const WaveLayout& layout);

// Whether the preparation has a way from `rate` to 8000 Hz.
bool ChainTakesRate(uint32_t rate);

// Whether the wizard takes the file as it is: a WAVE file that the wave
// library opens and accepts (16-bit PCM at one of the chain's rates) with one
// or two channels. Such a file goes into the chain untouched.
bool ChainTakesAsIs(const std::string& path);

// What kind of reason a refusal has, for a message in the user's language.
enum class DecodeRefusal {
    None,
    Unreadable,
    CannotOpen,
    DamagedWave,
    Rate,
    TooLong,
    NoSound,
    CannotWrite,
    TooManyFiles,
    Other
};

struct DecodedSource {
    // The file that goes into the chain: the recording itself, or the
    // decoded file.
    std::string path;
    bool decoded = false;
    uint32_t sourceRate = 0;
    uint32_t sourceChannels = 0;
    bool resampled = false;
    bool mixedDown = false;
    // Why the recording cannot be used; empty when it can.
    std::string error;
    DecodeRefusal refusal = DecodeRefusal::None;
    bool ok() const { return error.empty(); }
};

// Called now and then with the share of the recording decoded, 0 … 1.
using DecodeProgress = std::function<void(double share)>;

// A WAVE file whose data runs to the end of the file, to be read as if its
// sizes said so: the offset of its data chunk's header and the bytes of the
// body used (whole frames).
struct DataRunningToEnd {
    uint64_t dataHeader = 0;
    uint32_t used = 0;
};

// A recording that the chain does not take as it is, read through its
// decoder as the body of the 16-bit PCM WAVE file that PrepareRecording
// writes: the same samples, decoded again each time the body is read from
// its start, so that no decoded copy is written. Its length is known once
// it has been read to its end (Survey); only then can it be read again.
class DecodedBody final : public PcmBody {
public:
    // Opens `path` with the checks PrepareRecording makes before it decodes;
    // nothing when the recording is refused, with `result` saying why.
    // `result` describes the recording as PrepareRecording does.
    // A WAVE file given `toEnd` is read as a copy whose sizes say what is
    // used of it would be, in place.
    static std::unique_ptr<DecodedBody> Open(const std::string& path, DecodedSource& result,
                                             const std::optional<DataRunningToEnd>& toEnd = std::nullopt);
    ~DecodedBody() override;
    DecodedBody(const DecodedBody&) = delete;
    DecodedBody& operator=(const DecodedBody&) = delete;

    // Takes the next samples, interleaved; false stops the reading.
    using Samples = std::function<bool(const int16_t* samples, size_t count)>;
    // Reads the body once, from its start to its end, passing its samples to
    // `sink`. False when `sink` stopped it, or with `result` saying why as
    // PrepareRecording would: too long, no samples, a decoding error.
    bool Survey(const Samples& sink, const DecodeProgress& progress, DecodedSource& result);

    const WaveFormat& BodyFormat() const override { return format_; }
    uint32_t BodyBytes() const override { return bytes_; }
    // The format chunk of the decoded copy.
    uint32_t FormatChunkBytes() const override { return 16; }
    // Opens the recording again for another reading.
    [[nodiscard]] bool RewindBody() override;
    // No more than the survey found, and fewer when the recording now
    // decodes to less.
    size_t ReadBody(uint8_t* bytes, size_t size) override;

private:
    class Reading;
    explicit DecodedBody(std::string path);

    std::string path_;
    std::optional<DataRunningToEnd> toEnd_;
    std::unique_ptr<Reading> reading_;
    WaveFormat format_;
    uint32_t bytes_ = 0;
    bool surveyed_ = false;
    // Decoded samples not yet read, from `used_` on, and the body's bytes
    // still to read in this reading.
    std::vector<int16_t> pending_;
    size_t used_ = 0;
    uint32_t left_ = 0;
};

// Passes a recording the chain takes as it is; decodes any other into
// `decodedPath`: samples as 16-bit PCM rounded to the nearest value (no
// dither), the rate kept where the chain takes it and otherwise resampled to
// 48000 Hz (soxr, high quality, one thread: the same bytes on every run), one
// or two channels kept, more mixed down to mono as their average.
DecodedSource PrepareRecording(const std::string& path, const std::string& decodedPath,
                               const DecodeProgress& progress = {});

} // namespace sonaris
