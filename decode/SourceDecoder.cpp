#include "SourceDecoder.h"

#include "wave/WaveFile.h"
#include "wave/WaveLayout.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sonaris {

namespace {

constexpr size_t kBlockFrames = 8192;
constexpr const char* kTooLong = "too long: more than 4 GB as a 16-bit WAVE file";
// The longest body a WAVE file holds after its 44 bytes of headers.
constexpr uint64_t LongestBodyBytes = std::numeric_limits<uint32_t>::max() - 44;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
struct SoxrDeleter {
    void operator()(soxr* resampler) const { soxr_delete(resampler); }
};

// Interleaved float samples on the scale ±1.0 as 16-bit samples, rounded to
// the nearest value, halves to even. Adding and taking away 1.5 × 2^52
// leaves a double of this size rounded to a whole number as the hardware
// rounds (to nearest, as the program never changes it): what lrint gives,
// without a call per sample. A sample that is no number (a damaged float
// recording) is silence, as lrint's result for it always gave.
void ToPcm16(const float* samples, size_t count, int16_t* out)
{
    constexpr double kRounder = 6755399441055744.0;
    for (size_t i = 0; i < count; ++i) {
        const double scaled = std::clamp(static_cast<double>(samples[i]) * 32768.0, -32768.0, 32767.0);
        out[i] = std::isnan(scaled) ? int16_t{0} : static_cast<int16_t>((scaled + kRounder) - kRounder);
    }
}

// A canonical 16-bit PCM WAVE file, written as the samples come; the sizes
// are filled in at the end.
class PcmWaveWriter {
public:
    PcmWaveWriter(const std::string& path, uint32_t rate, uint16_t channels)
        : file_(FileHandle::OpenForWriting(path)), rate_(rate), channels_(channels)
    {
        if (file_.IsOpen() && !file_.Truncate())
            file_ = FileHandle();
        if (file_.IsOpen())
            WriteHeader(0);
    }

    bool IsOpen() const { return file_.IsOpen(); }

    bool Write(const uint8_t* bytes, size_t size)
    {
        dataBytes_ += size;
        return Noted(file_.Write(bytes, size));
    }

    uint64_t dataBytes() const { return dataBytes_; }
    // The system's reason for the first failed write, or 0.
    int failure() const { return failure_; }

    bool Finish()
    {
        const bool ok = Noted(file_.Seek(0)) && WriteHeader(static_cast<uint32_t>(dataBytes_));
        return Noted(file_.Close()) && ok;
    }

private:
    bool WriteHeader(uint32_t dataBytes)
    {
        const std::vector<uint8_t> header = PlainWaveHeaders(WaveFormat::Pcm16(channels_, rate_), 16, {}, dataBytes);
        return Noted(file_.Write(header.data(), header.size()));
    }

    bool Noted(bool ok)
    {
        // Keeps the first failure, since later ones are often its consequences. A short write need
        // not set errno, so EIO stands in and a failure never reads as 0.
        if (!ok && failure_ == 0)
            failure_ = errno != 0 ? errno : EIO;
        return ok;
    }

    FileHandle file_;
    uint32_t rate_;
    uint16_t channels_;
    uint64_t dataBytes_ = 0;
    int failure_ = 0;
};

bool StartsAsRiffWave(const std::string& path)
{
    char head[12] = {};
    FileHandle file = FileHandle::OpenForReading(path);
    return file.IsOpen() && file.Read(head, sizeof head) == static_cast<int64_t>(sizeof head) &&
           std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool IsRegularFile(int fd)
{
    struct stat status { };
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Why a file that libsndfile cannot read is refused: the system's reason when
// it cannot be opened at all, the wave library's message for a damaged WAVE
// file with what it means, libsndfile's otherwise. libsndfile blames a pipe
// for a file it finds nothing in, so a regular file gets a truer reason.
std::string RefusalReason(const std::string& path, const char* sndfileMessage, DecodeRefusal& kind)
{
    kind = DecodeRefusal::Unreadable;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        kind = errno == EMFILE || errno == ENFILE ? DecodeRefusal::TooManyFiles : DecodeRefusal::CannotOpen;
        return std::string("cannot open: ") + std::strerror(errno);
    }
    const bool regular = IsRegularFile(fd);
    ::close(fd);
    if (regular && StartsAsRiffWave(path)) {
        WaveFile wave;
        int formatRead = 0;
        if (!wave.Open(path) || !wave.Analyse(formatRead)) {
            const auto layout = ReadWaveLayout(path);
            const std::string fault = layout ? LayoutFault(*layout) : std::string();
            kind =
                layout && layout->dataChunks == 1 && layout->dataHeld == 0 && fault.rfind("it holds no sound", 0) == 0
                    ? DecodeRefusal::NoSound
                    : DecodeRefusal::DamagedWave;
            return "not a usable WAVE file: " + (fault.empty() ? wave.lastError : fault + " (" + wave.lastError + ")");
        }
    }
    if (regular && std::strstr(sndfileMessage, "regular file"))
        return "not a recording that can be read: no sound found in it, or it is cut short";
    return std::string("not a recording that can be read (libsndfile: ") + sndfileMessage + ")";
}

// The sample rate an AIFF file's header declares, in whole hertz; nothing
// for other files. libsndfile takes a rate below 1 Hz as 1 Hz, which would
// give a refusal for a rate the file never named.
std::optional<uint64_t> AiffRate(const std::string& path)
{
    FileHandle file = FileHandle::OpenForReading(path);
    uint8_t head[12];
    if (!file.IsOpen() || file.Read(head, sizeof head) != sizeof head || std::memcmp(head, "FORM", 4) != 0 ||
        (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
        return std::nullopt;
    // The chunks in turn, up to the common chunk; a few of them at most.
    uint64_t at = sizeof head;
    for (int chunk = 0; chunk < 64; ++chunk) {
        uint8_t header[8];
        if (!file.Seek(at) || file.Read(header, sizeof header) != sizeof header)
            return std::nullopt;
        uint64_t size = 0;
        for (int i = 4; i < 8; ++i)
            size = size << 8 | header[i];
        if (std::memcmp(header, "COMM", 4) != 0) {
            at += sizeof header + size + (size & 1);
            continue;
        }
        uint8_t common[18];
        if (size < sizeof common || file.Read(common, sizeof common) != sizeof common)
            return std::nullopt;
        // An 80-bit extended number: sign and 15-bit exponent, 64-bit mantissa.
        const unsigned exponent = (common[8] & 0x7Fu) << 8 | common[9];
        uint64_t mantissa = 0;
        for (int i = 10; i < 18; ++i)
            mantissa = mantissa << 8 | common[i];
        const int shift = static_cast<int>(exponent) - 16383 - 63;
        if ((common[8] & 0x80) || mantissa == 0 || shift < -63)
            return 0;
        if (shift > 0)
            return shift >= 64 || (mantissa >> (64 - shift)) != 0 ? UINT64_MAX : mantissa << shift;
        return mantissa >> -shift;
    }
    return std::nullopt;
}

// A WAVE file whose data runs to the end of the file, as libsndfile reads it
// in place: its bytes up to the end of the data used, the RIFF and data
// sizes saying so, a pad byte after an odd body; what a copy with those
// sizes would hold, without the copy.
class WaveToEnd {
public:
    WaveToEnd(const std::string& path, const DataRunningToEnd& toEnd)
        : file_(FileHandle::OpenForReading(path)),
          sizeAt_(toEnd.dataHeader + 4),
          bodyEnd_(toEnd.dataHeader + 8 + toEnd.used),
          length_(bodyEnd_ + toEnd.used % 2)
    {
        WriteU32(riffSize_, static_cast<uint32_t>(toEnd.dataHeader + toEnd.used + toEnd.used % 2));
        WriteU32(dataSize_, toEnd.used);
    }

    bool IsOpen() const { return file_.IsOpen(); }

    static SF_VIRTUAL_IO Calls()
    {
        SF_VIRTUAL_IO calls{};
        calls.get_filelen = [](void* self) { return static_cast<sf_count_t>(Of(self).length_); };
        calls.seek = [](sf_count_t offset, int whence, void* self) { return Of(self).Seek(offset, whence); };
        calls.read = [](void* into, sf_count_t count, void* self) { return Of(self).Read(into, count); };
        calls.write = [](const void*, sf_count_t, void*) { return sf_count_t{0}; };
        calls.tell = [](void* self) { return static_cast<sf_count_t>(Of(self).at_); };
        return calls;
    }

private:
    static WaveToEnd& Of(void* self) { return *static_cast<WaveToEnd*>(self); }

    sf_count_t Seek(sf_count_t offset, int whence)
    {
        const int64_t from = whence == SEEK_CUR   ? static_cast<int64_t>(at_)
                             : whence == SEEK_END ? static_cast<int64_t>(length_)
                                                  : 0;
        const int64_t to = from + offset;
        if (to < 0)
            return -1;
        at_ = static_cast<uint64_t>(to);
        return to;
    }

    sf_count_t Read(void* into, sf_count_t count)
    {
        auto* bytes = static_cast<uint8_t*>(into);
        const uint64_t end = std::min<uint64_t>(length_, at_ + static_cast<uint64_t>(std::max<sf_count_t>(count, 0)));
        uint64_t got = 0;
        // The file's own bytes as far as the body goes, the pad byte a zero.
        const uint64_t fromFile = end > at_ ? std::min(end, bodyEnd_) - std::min(at_, bodyEnd_) : 0;
        if (fromFile > 0) {
            if (!file_.Seek(at_))
                return 0;
            const int64_t read = file_.Read(bytes, static_cast<size_t>(fromFile));
            if (read <= 0)
                return 0;
            got = static_cast<uint64_t>(read);
        }
        if (got == fromFile && end > bodyEnd_ && at_ + got >= bodyEnd_) {
            const uint64_t padding = end - std::max(at_ + got, bodyEnd_);
            std::fill_n(bytes + got, padding, uint8_t{0});
            got += padding;
        }
        // The two sizes as they are meant, wherever a read covers them.
        for (const auto& [offset, value] : {std::pair{uint64_t{4}, riffSize_}, std::pair{sizeAt_, dataSize_}})
            for (uint64_t i = 0; i < 4; ++i)
                if (offset + i >= at_ && offset + i < at_ + got)
                    bytes[offset + i - at_] = value[i];
        at_ += got;
        return static_cast<sf_count_t>(got);
    }

    FileHandle file_;
    uint64_t sizeAt_;
    uint64_t bodyEnd_;
    uint64_t length_;
    uint64_t at_ = 0;
    uint8_t riffSize_[4]{};
    uint8_t dataSize_[4]{};
};

// Reads blocks of interleaved float frames, mixed down to mono when there
// are more than two channels.
class FrameReader {
public:
    FrameReader(SNDFILE* file, int channels) : file_(file), channels_(channels)
    {
        if (channels > 2)
            block_.resize(kBlockFrames * static_cast<size_t>(channels));
    }
    int outputChannels() const { return channels_ > 2 ? 1 : channels_; }

    // Frames read into `frames` (interleaved), 0 at the end.
    size_t Read(std::vector<float>& frames)
    {
        if (channels_ <= 2) {
            frames.resize(kBlockFrames * static_cast<size_t>(channels_));
            const sf_count_t got = sf_readf_float(file_, frames.data(), static_cast<sf_count_t>(kBlockFrames));
            const size_t count = got > 0 ? static_cast<size_t>(got) : 0;
            frames.resize(count * static_cast<size_t>(channels_));
            return count;
        }
        const sf_count_t got = sf_readf_float(file_, block_.data(), static_cast<sf_count_t>(kBlockFrames));
        const size_t count = got > 0 ? static_cast<size_t>(got) : 0;
        frames.resize(count);
        for (size_t i = 0; i < count; ++i) {
            double sum = 0.0;
            for (int c = 0; c < channels_; ++c)
                sum += block_[i * static_cast<size_t>(channels_) + static_cast<size_t>(c)];
            frames[i] = static_cast<float>(sum / channels_);
        }
        return count;
    }

private:
    SNDFILE* file_;
    int channels_;
    std::vector<float> block_;
};

} // namespace

std::string RateRefusal(uint64_t rate)
{
    // An empty string means the rate is accepted; both bounds are included.
    if (rate >= LowestRecordingRate && rate <= HighestRecordingRate)
        return {};
    return "a sample rate of " + std::to_string(rate) + " Hz is no recording's; rates from " +
           std::to_string(LowestRecordingRate) + " to " + std::to_string(HighestRecordingRate) + " Hz are taken";
}

std::string RateRefusalOf(const WaveLayout& layout)
{
    // A format chunk that cannot be read leaves the refusal to the reader.
    return layout.formatRead && layout.formatChunks == 1 ? RateRefusal(layout.sampleRate) : std::string();
}

std::string RateRefusalOf(const std::string& path)
{
    if (const auto layout = ReadWaveLayout(path))
        return RateRefusalOf(*layout);
    if (const auto rate = AiffRate(path))
        return RateRefusal(*rate);
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> in(sf_open(path.c_str(), SFM_READ, &info));
    return in && info.samplerate > 0 ? RateRefusal(static_cast<uint64_t>(info.samplerate)) : std::string();
}

bool ChainTakesRate(uint32_t rate) { return IsAcceptedRate(rate); }

bool ChainTakesAsIs(const std::string& path)
{
    WaveFile wave;
    int formatRead = 0;
    // More than two channels sends even a valid WAVE file through the decoder, where it is mixed
    // down.
    return wave.Open(path) && wave.Analyse(formatRead) && (wave.format.channels == 1 || wave.format.channels == 2);
}

// One reading of a recording through libsndfile, and libsoxr at a rate the
// chain has no conversion for: its samples as 16 bits, interleaved, a block
// at a time, from the first to the last.
class DecodedBody::Reading {
public:
    // Opens `path` with every check that needs no decoding; false with
    // `result` saying why.
    bool Open(const std::string& path, const std::optional<DataRunningToEnd>& toEnd, DecodedSource& result)
    {
        if (toEnd) {
            toEnd_.emplace(path, *toEnd);
            SF_VIRTUAL_IO calls = WaveToEnd::Calls();
            if (toEnd_->IsOpen())
                in_.reset(sf_open_virtual(&calls, SFM_READ, &info_, &*toEnd_));
        } else {
            in_.reset(sf_open(path.c_str(), SFM_READ, &info_));
        }
        if (!in_) {
            result.error = RefusalReason(path, sf_strerror(nullptr), result.refusal);
            return false;
        }
        result.decoded = true;
        result.sourceRate = static_cast<uint32_t>(info_.samplerate);
        result.sourceChannels = static_cast<uint32_t>(info_.channels);
        result.mixedDown = info_.channels > 2;
        if (info_.samplerate <= 0 || info_.channels <= 0)
            return Refuse(result, DecodeRefusal::DamagedWave, "the recording gives no rate or no channels");
        if (const auto declared = AiffRate(path); declared && *declared != result.sourceRate) {
            if (std::string refusal = RateRefusal(*declared); !refusal.empty()) {
                result.sourceRate = static_cast<uint32_t>(std::min<uint64_t>(*declared, UINT32_MAX));
                return Refuse(result, DecodeRefusal::Rate, std::move(refusal));
            }
        }
        if (std::string refusal = RateRefusal(result.sourceRate); !refusal.empty())
            return Refuse(result, DecodeRefusal::Rate, std::move(refusal));

        reader_.emplace(in_.get(), info_.channels);
        channels_ = static_cast<size_t>(reader_->outputChannels());
        result.resampled = !ChainTakesRate(result.sourceRate);
        // 16-bit samples of one or two channels at a rate the chain takes
        // are the samples as they are: read so, instead of by way of floats
        // (s / 32768, exact) and back.
        direct_ = !result.resampled && info_.channels <= 2 && (info_.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
        rate_ = result.resampled ? ResampleRate : result.sourceRate;
        // A recording whose header gives more frames than a WAVE file holds
        // is refused before anything is decoded, not after gigabytes of it.
        if (info_.frames > 0) {
            // 2^40 frames are too many at any rate; fewer fit the products.
            const auto frames = static_cast<uint64_t>(info_.frames);
            const uint64_t bytes =
                frames > (uint64_t{1} << 40) ? UINT64_MAX : frames * rate_ / result.sourceRate * channels_ * 2;
            if (bytes > LongestBodyBytes)
                return Refuse(result, DecodeRefusal::TooLong, kTooLong);
        }
        if (result.resampled) {
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
            soxr_error_t error = nullptr;
            resampler_.reset(soxr_create(info_.samplerate, rate_, static_cast<unsigned>(channels_), &error, &io,
                                         &quality, &runtime));
            if (!resampler_)
                return Refuse(result, DecodeRefusal::Other,
                              std::string("cannot resample: ") + (error ? error : "soxr failed"));
        }
        // One block of output, whatever the ratio: soxr takes no more input
        // in one call than fills the room it is given.
        resampled_.resize(kBlockFrames * channels_);
        return true;
    }

    uint32_t rate() const { return rate_; }
    size_t channels() const { return channels_; }
    // The share of the frames its header gives that have been read, 0 … 1;
    // none when the header gives none.
    std::optional<double> Share() const
    {
        if (info_.frames <= 0)
            return std::nullopt;
        return std::min(1.0, static_cast<double>(framesRead_) / static_cast<double>(info_.frames));
    }

    // The next samples into `samples`: none at the end. False on a decoding
    // error, with `error` set.
    bool Next(std::vector<int16_t>& samples, std::string& error)
    {
        samples.clear();
        if (direct_ && !finished_) {
            samples.resize(kBlockFrames * channels_);
            const sf_count_t got = sf_readf_short(in_.get(), samples.data(), static_cast<sf_count_t>(kBlockFrames));
            const size_t count = got > 0 ? static_cast<size_t>(got) : 0;
            samples.resize(count * channels_);
            framesRead_ += static_cast<sf_count_t>(count);
            if (count == 0) {
                finished_ = true;
                if (sf_error(in_.get()) != SF_ERR_NO_ERROR) {
                    error = std::string("cannot decode: ") + sf_strerror(in_.get());
                    return false;
                }
            }
            return true;
        }
        while (samples.empty() && !finished_) {
            const size_t count = reader_->Read(frames_);
            framesRead_ += static_cast<sf_count_t>(count);
            if (count == 0) {
                if (sf_error(in_.get()) != SF_ERR_NO_ERROR) {
                    error = std::string("cannot decode: ") + sf_strerror(in_.get());
                    return false;
                }
                finished_ = true;
            }
            if (!Deliver(count == 0 ? nullptr : frames_.data(), count, samples)) {
                error = "cannot resample: soxr failed";
                return false;
            }
        }
        return true;
    }

private:
    static bool Refuse(DecodedSource& result, DecodeRefusal kind, std::string error)
    {
        result.error = std::move(error);
        result.refusal = kind;
        return false;
    }

    // Hands `count` frames (none: the end, which drains the resampler) on
    // into `samples`.
    bool Deliver(const float* input, size_t count, std::vector<int16_t>& samples)
    {
        auto append = [&](const float* from, size_t n) {
            const size_t at = samples.size();
            samples.resize(at + n);
            ToPcm16(from, n, samples.data() + at);
        };
        if (!resampler_) {
            append(input, count * channels_);
            return true;
        }
        const size_t capacity = resampled_.size() / channels_;
        size_t used = 0;
        do {
            size_t taken = 0;
            size_t made = 0;
            if (soxr_process(resampler_.get(), input ? input + used * channels_ : nullptr, count - used, &taken,
                             resampled_.data(), capacity, &made))
                return false;
            if (input && taken == 0 && made == 0)
                return false; // no way forward; never expected of soxr
            used += taken;
            append(resampled_.data(), made * channels_);
            if (!input && made == 0)
                return true;
        } while (used < count || !input);
        return true;
    }

    SF_INFO info_{};
    // Read before the file it reads is closed.
    std::optional<WaveToEnd> toEnd_;
    std::unique_ptr<SNDFILE, SndfileCloser> in_;
    std::optional<FrameReader> reader_;
    std::unique_ptr<soxr, SoxrDeleter> resampler_;
    uint32_t rate_ = 0;
    size_t channels_ = 1;
    std::vector<float> frames_;
    std::vector<float> resampled_;
    sf_count_t framesRead_ = 0;
    bool direct_ = false;
    bool finished_ = false;
};

DecodedBody::DecodedBody(std::string path) : path_(std::move(path)), reading_(std::make_unique<Reading>()) { }

DecodedBody::~DecodedBody() = default;

std::unique_ptr<DecodedBody> DecodedBody::Open(const std::string& path, DecodedSource& result,
                                               const std::optional<DataRunningToEnd>& toEnd)
{
    std::unique_ptr<DecodedBody> body(new DecodedBody(path));
    body->toEnd_ = toEnd;
    if (!body->reading_->Open(path, toEnd, result))
        return nullptr;
    body->format_ = WaveFormat::Pcm16(static_cast<uint16_t>(body->reading_->channels()), body->reading_->rate());
    return body;
}

bool DecodedBody::Survey(const Samples& sink, const DecodeProgress& progress, DecodedSource& result)
{
    uint64_t bytes = 0;
    std::string error;
    while (reading_->Next(pending_, error) && !pending_.empty()) {
        bytes += 2 * pending_.size();
        if (bytes > LongestBodyBytes) {
            result.error = kTooLong;
            result.refusal = DecodeRefusal::TooLong;
            return false;
        }
        if (!sink(pending_.data(), pending_.size()))
            return false;
        if (progress)
            if (const auto share = reading_->Share())
                progress(*share);
    }
    if (!error.empty()) {
        result.error = error;
        result.refusal = error.rfind("cannot decode", 0) == 0 ? DecodeRefusal::Unreadable : DecodeRefusal::Other;
        return false;
    }
    if (bytes == 0) {
        // Said of the recording, not of the empty body that the chain would
        // refuse in its own words.
        result.error = "holds no sound: it decodes to no samples";
        result.refusal = DecodeRefusal::NoSound;
        return false;
    }
    bytes_ = static_cast<uint32_t>(bytes);
    surveyed_ = true;
    return true;
}

bool DecodedBody::RewindBody()
{
    pending_.clear();
    used_ = 0;
    left_ = surveyed_ ? bytes_ : 0;
    reading_ = std::make_unique<Reading>();
    DecodedSource ignored;
    return surveyed_ && reading_->Open(path_, toEnd_, ignored);
}

size_t DecodedBody::ReadBody(uint8_t* bytes, size_t size)
{
    size_t got = 0;
    std::string error;
    while (got + 1 < size && left_ > 0) {
        if (used_ == pending_.size()) {
            used_ = 0;
            if (!reading_->Next(pending_, error) || pending_.empty()) {
                left_ = 0;
                break;
            }
        }
        // Whole samples, no more than the first reading found.
        const size_t n = std::min({pending_.size() - used_, (size - got) / 2, size_t{left_ / 2}});
        for (size_t i = 0; i < n; ++i)
            WriteU16(bytes + got + 2 * i, static_cast<uint16_t>(pending_[used_ + i]));
        used_ += n;
        got += 2 * n;
        left_ -= static_cast<uint32_t>(2 * n);
    }
    return got;
}

DecodedSource PrepareRecording(const std::string& path, const std::string& decodedPath, const DecodeProgress& progress)
{
    DecodedSource result;
    if (ChainTakesAsIs(path)) {
        result.path = path;
        return result;
    }
    const std::unique_ptr<DecodedBody> body = DecodedBody::Open(path, result);
    if (!body)
        return result;
    result.path = decodedPath;

    const WaveFormat& format = body->BodyFormat();
    PcmWaveWriter out(decodedPath, format.samplesPerSec, format.channels);
    if (!out.IsOpen()) {
        result.error = std::string("cannot write the decoded recording: ") + std::strerror(errno);
        result.refusal = DecodeRefusal::CannotWrite;
        return result;
    }
    std::vector<uint8_t> bytes;
    bool written = true;
    const bool surveyed = body->Survey(
        [&](const int16_t* samples, size_t count) {
            bytes.resize(2 * count);
            for (size_t i = 0; i < count; ++i)
                WriteU16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
            return written = out.Write(bytes.data(), bytes.size());
        },
        progress, result);
    const bool finished = out.Finish();
    if (!written || !finished) {
        result.error = std::string("cannot write the decoded recording: ") +
                       std::strerror(out.failure() != 0 ? out.failure() : EIO);
        result.refusal = DecodeRefusal::CannotWrite;
    } else if (!surveyed && result.error.empty()) {
        result.error = "cannot decode: the decoding stopped";
        result.refusal = DecodeRefusal::Other;
    }
    return result;
}

} // namespace sonaris
