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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sonaris {

namespace {

constexpr size_t kBlockFrames = 8192;
constexpr size_t kWaveHeaderSize = 44;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
struct SoxrDeleter {
    void operator()(soxr* resampler) const { soxr_delete(resampler); }
};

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

    // Interleaved float samples on the scale ±1.0.
    bool Write(const float* samples, size_t count)
    {
        buffer_.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const double scaled = std::clamp(static_cast<double>(samples[i]) * 32768.0, -32768.0, 32767.0);
            WriteU16(&buffer_[2 * i], static_cast<uint16_t>(static_cast<int16_t>(std::lrint(scaled))));
        }
        dataBytes_ += buffer_.size();
        if (dataBytes_ > std::numeric_limits<uint32_t>::max() - kWaveHeaderSize) {
            tooLong_ = true;
            return false;
        }
        return Noted(file_.Write(buffer_.data(), buffer_.size()));
    }

    bool tooLong() const { return tooLong_; }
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
        if (!ok && failure_ == 0)
            failure_ = errno != 0 ? errno : EIO;
        return ok;
    }

    FileHandle file_;
    uint32_t rate_;
    uint16_t channels_;
    uint64_t dataBytes_ = 0;
    bool tooLong_ = false;
    int failure_ = 0;
    std::vector<uint8_t> buffer_;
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
std::string RefusalReason(const std::string& path, const char* sndfileMessage)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open: ") + std::strerror(errno);
    const bool regular = IsRegularFile(fd);
    ::close(fd);
    if (StartsAsRiffWave(path)) {
        WaveFile wave;
        int formatRead = 0;
        if (!wave.Open(path) || !wave.Analyse(formatRead)) {
            const auto layout = ReadWaveLayout(path);
            const std::string fault = layout ? LayoutFault(*layout) : std::string();
            return "not a usable WAVE file: " + (fault.empty() ? wave.lastError : fault + " (" + wave.lastError + ")");
        }
    }
    if (regular && std::strstr(sndfileMessage, "regular file"))
        return "not a recording that can be read: no sound found in it, or it is cut short";
    return std::string("not a recording that can be read (libsndfile: ") + sndfileMessage + ")";
}

// Reads blocks of interleaved float frames, mixed down to mono when there
// are more than two channels.
class FrameReader {
public:
    FrameReader(SNDFILE* file, int channels) : file_(file), channels_(channels)
    {
        block_.resize(kBlockFrames * static_cast<size_t>(channels));
    }
    int outputChannels() const { return channels_ > 2 ? 1 : channels_; }

    // Frames read into `frames` (interleaved), 0 at the end.
    size_t Read(std::vector<float>& frames)
    {
        const sf_count_t got = sf_readf_float(file_, block_.data(), static_cast<sf_count_t>(kBlockFrames));
        const size_t count = got > 0 ? static_cast<size_t>(got) : 0;
        if (channels_ <= 2) {
            frames.assign(block_.begin(), block_.begin() + static_cast<long>(count * static_cast<size_t>(channels_)));
            return count;
        }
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
    if (rate >= LowestRecordingRate && rate <= HighestRecordingRate)
        return {};
    return "a sample rate of " + std::to_string(rate) + " Hz is no recording's; rates from " +
           std::to_string(LowestRecordingRate) + " to " + std::to_string(HighestRecordingRate) + " Hz are taken";
}

std::string RateRefusalOf(const std::string& path)
{
    if (const auto layout = ReadWaveLayout(path)) {
        // A format chunk that cannot be read leaves the refusal to the reader.
        return layout->formatRead && layout->formatChunks == 1 ? RateRefusal(layout->sampleRate) : std::string();
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> in(sf_open(path.c_str(), SFM_READ, &info));
    return in && info.samplerate > 0 ? RateRefusal(static_cast<uint64_t>(info.samplerate)) : std::string();
}

bool ChainTakesRate(uint32_t rate) { return IsAcceptedRate(rate); }

bool ChainTakesAsIs(const std::string& path)
{
    WaveFile wave;
    int formatRead = 0;
    return wave.Open(path) && wave.Analyse(formatRead) && (wave.format.channels == 1 || wave.format.channels == 2);
}

DecodedSource PrepareRecording(const std::string& path, const std::string& decodedPath, const DecodeProgress& progress)
{
    DecodedSource result;
    if (ChainTakesAsIs(path)) {
        result.path = path;
        return result;
    }

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> in(sf_open(path.c_str(), SFM_READ, &info));
    if (!in) {
        result.error = RefusalReason(path, sf_strerror(nullptr));
        return result;
    }
    result.decoded = true;
    result.path = decodedPath;
    result.sourceRate = static_cast<uint32_t>(info.samplerate);
    result.sourceChannels = static_cast<uint32_t>(info.channels);
    result.mixedDown = info.channels > 2;
    if (info.samplerate <= 0 || info.channels <= 0) {
        result.error = "the recording gives no rate or no channels";
        return result;
    }
    if (std::string refusal = RateRefusal(result.sourceRate); !refusal.empty()) {
        result.error = std::move(refusal);
        return result;
    }

    FrameReader reader(in.get(), info.channels);
    const int channels = reader.outputChannels();
    result.resampled = !ChainTakesRate(result.sourceRate);
    const uint32_t rate = result.resampled ? ResampleRate : result.sourceRate;

    std::unique_ptr<soxr, SoxrDeleter> resampler;
    if (result.resampled) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        resampler.reset(
            soxr_create(info.samplerate, rate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime));
        if (!resampler) {
            result.error = std::string("cannot resample: ") + (error ? error : "soxr failed");
            return result;
        }
    }

    PcmWaveWriter out(decodedPath, rate, static_cast<uint16_t>(channels));
    if (!out.IsOpen()) {
        result.error = std::string("cannot write the decoded recording: ") + std::strerror(errno);
        return result;
    }

    const size_t perFrame = static_cast<size_t>(channels);
    std::vector<float> frames;
    // One block of output, whatever the ratio: soxr takes no more input in
    // one call than fills the room it is given.
    std::vector<float> resampled(kBlockFrames * perFrame);
    // Hands `count` frames (none: the end, which drains the resampler) on.
    auto deliver = [&](const float* input, size_t count) {
        if (!resampler)
            return out.Write(input, count * perFrame);
        const size_t capacity = resampled.size() / perFrame;
        size_t used = 0;
        do {
            size_t taken = 0;
            size_t made = 0;
            if (soxr_process(resampler.get(), input ? input + used * perFrame : nullptr, count - used, &taken,
                             resampled.data(), capacity, &made))
                return false;
            if (input && taken == 0 && made == 0)
                return false; // no way forward; never expected of soxr
            used += taken;
            if (made > 0 && !out.Write(resampled.data(), made * perFrame))
                return false;
            if (!input && made == 0)
                return true;
        } while (used < count || !input);
        return true;
    };

    sf_count_t done = 0;
    bool ok = true;
    while (ok) {
        const size_t count = reader.Read(frames);
        if (count == 0)
            break;
        ok = deliver(frames.data(), count);
        done += static_cast<sf_count_t>(count);
        if (progress && info.frames > 0)
            progress(std::min(1.0, static_cast<double>(done) / static_cast<double>(info.frames)));
    }
    if (ok && sf_error(in.get()) != SF_ERR_NO_ERROR) {
        result.error = std::string("cannot decode: ") + sf_strerror(in.get());
        return result;
    }
    ok = ok && deliver(nullptr, 0);
    const bool finished = out.Finish();
    if (!ok || !finished)
        result.error = out.tooLong() ? "too long: more than 4 GB as a 16-bit WAVE file"
                                     : std::string("cannot write the decoded recording: ") +
                                           std::strerror(out.failure() != 0 ? out.failure() : EIO);
    return result;
}

} // namespace sonaris
